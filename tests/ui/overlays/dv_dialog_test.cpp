#include "app/ui/overlays/dv_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include "app/ui/controls/dv_button.h"
#include "app/ui/controls/dv_combo_row.h"
#include "app/ui/controls/dv_status.h"
#include "app/ui/controls/dv_text_field.h"
#include "app/ui/overlays/dv_overlay.h"
#include "tests/support/test_support.h"
#include "tests/ui/ui_fixture.h"

namespace dravel {
namespace {

class DvDialogTest : public test::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    env->setReducedMotion(true);
    showWindow();
  }
  [[nodiscard]] DvDialog* shown() const {
    DvRoute* route = DvOverlayStack::of(window.get())->top();
    return route ? qobject_cast<DvDialog*>(route->card()) : nullptr;
  }
  [[nodiscard]] DvButton* button(const QString& name) const {
    return shown() ? shown()->findChild<DvButton*>(name) : nullptr;
  }
};

TEST_F(DvDialogTest, ConfirmIsTrueOnlyForTheConfirmButton) {
  enum class Act { confirm, cancel, barrier, escape };
  struct Case {
    Act act;
    bool destructive;
    bool want;
  };
  for (const Case c :
       {Case{Act::confirm, true, true}, Case{Act::cancel, true, false}, Case{Act::barrier, false, false},
        Case{Act::escape, false, false}, Case{Act::confirm, false, true}}) {
    DvConfirmOptions options;
    options.destructive = c.destructive;
    auto task = showDvConfirm(window.get(), "Eliminar documento", "¿Seguro?", "Eliminar", options);
    DvDialog* dialog = shown();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->width(), DvDialog::kDefaultWidth);
    EXPECT_EQ(dialog->tone(), c.destructive ? DvTone::danger : DvTone::violet);
    EXPECT_EQ(dialog->icon(), c.destructive ? DvIconRef("trash-2") : DvIconRef());
    EXPECT_EQ(button("dv-confirm")->variant(),
              c.destructive ? DvButtonVariant::danger : DvButtonVariant::primary);
    EXPECT_EQ(button("dv-cancel")->label(), QStringLiteral("Cancelar"));
    switch (c.act) {
      case Act::confirm:
        QTest::mouseClick(button("dv-confirm"), Qt::LeftButton);
        break;
      case Act::cancel:
        QTest::mouseClick(button("dv-cancel"), Qt::LeftButton);
        break;
      case Act::barrier:
        QTest::mouseClick(DvOverlayStack::of(window.get())->top(), Qt::LeftButton, {}, {2, 2});
        break;
      case Act::escape:
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        break;
    }
    EXPECT_EQ(test::await(std::move(task)), c.want) << static_cast<int>(c.act);
  }
}

TEST_F(DvDialogTest, RowStatusDetailClosesBeforeItsActionRuns) {
  auto* status = new DvRowStatus(window.get());
  status->setMessage(QStringLiteral("No se pudo guardar."));
  status->setTone(DvTone::danger);
  bool routeOpenWhenRun = true;
  int runs = 0;
  status->setActions({{QStringLiteral("Reintentar"), [&] {
                         ++runs;
                         routeOpenWhenRun = DvOverlayStack::of(window.get())->top() != nullptr;
                       }}});
  status->show();
  for (const bool chooseAction : {false, true}) {
    QTest::mouseClick(status, Qt::LeftButton);
    DvDialog* dialog = shown();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->title(), QStringLiteral("Detalle"));
    EXPECT_EQ(dialog->tone(), DvTone::danger);
    const auto buttons = dialog->findChildren<DvButton*>();
    ASSERT_EQ(buttons.size(), 2);
    QTest::mouseClick(buttons[chooseAction ? 1 : 0], Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(shown(), nullptr);
  }
  EXPECT_EQ(runs, 1);
  EXPECT_FALSE(routeOpenWhenRun);
}

TEST_F(DvDialogTest, ChoiceDialogReturnsTheTappedItemAndCancelReturnsNone) {
  std::vector<DvMenuItem> items(2);
  items[0].id = "star";
  items[0].label = "Estrella";
  items[1].id = "flag";
  items[1].label = "Bandera";
  auto task = showDvChoiceDialog(window.get(), items, "Cambiar icono");
  ASSERT_NE(shown(), nullptr);
  EXPECT_EQ(shown()->width(), 340);
  EXPECT_EQ(shown()->tone(), DvTone::violet);
  const auto rows = shown()->findChildren<DvComboRow*>();
  ASSERT_EQ(rows.size(), 2);
  QTest::mouseClick(rows[1], Qt::LeftButton);
  EXPECT_EQ(test::await(std::move(task)), std::optional<QString>("flag"));

  auto cancelled = showDvChoiceDialog(window.get(), items, "Cambiar icono");
  QTest::mouseClick(shown()->findChild<DvButton*>(), Qt::LeftButton);
  EXPECT_EQ(test::await(std::move(cancelled)), std::nullopt);
}

TEST_F(DvDialogTest, TimePickerStepsWrapsAndRefusesAnHourOutOfRange) {
  auto task = showDvTimePicker(window.get(), QTime(23, 5), "Hora del aviso");
  const auto fields = shown()->findChildren<DvTextField*>();
  ASSERT_EQ(fields.size(), 2);
  QTest::keyClick(fields[0]->editor(), Qt::Key_Up);  // 23 wraps to 00
  EXPECT_EQ(fields[0]->text(), QStringLiteral("00"));
  fields[0]->setText("25");
  QTest::mouseClick(button("dv-confirm"), Qt::LeftButton);
  EXPECT_NE(shown(), nullptr);
  EXPECT_FALSE(fields[0]->error().isEmpty());
  fields[0]->setText("7");
  QTest::keyClick(fields[1]->lineEdit(), Qt::Key_Return);
  EXPECT_EQ(test::await(std::move(task)), std::optional<QTime>(QTime(7, 5)));
}

}  // namespace
}  // namespace dravel
