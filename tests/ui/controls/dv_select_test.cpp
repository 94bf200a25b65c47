#include "app/ui/controls/dv_select.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <functional>

#include "app/ui/controls/dv_combo_row.h"
#include "app/ui/controls/dv_text_field.h"
#include "app/ui/controls/dv_toggles.h"
#include "app/ui/overlays/dv_menu.h"
#include "app/ui/overlays/dv_overlay.h"
#include "tests/support/test_support.h"
#include "tests/ui/event_counter.h"
#include "tests/ui/ui_fixture.h"

namespace dravel {
namespace {

DvMenuItem entry(const QString& id, const QString& label) {
  DvMenuItem item;
  item.id = id;
  item.label = label;
  return item;
}

const std::vector<DvMenuItem> kSprints = {entry("", "Sin sprint"), entry("s1", "Sprint 1"),
                                          entry("s2", "  Lanzamiento ")};

TEST(DvComboboxCreate, OfferedOnlyWhenTheTrimmedTextMatchesNoLabelIgnoringCase) {
  const std::vector<std::pair<QString, bool>> cases = {
      {"", false},              // nothing typed
      {"   ", false},           // blanks only
      {"Sprint 1", false},      // an existing label
      {"sprint 1", false},      // any case
      {"  SPRINT 1  ", false},  // surrounding blanks ignored
      {"lanzamiento", false},   // the label's own blanks ignored too
      {"Sprint", true},         // a prefix is a new name
      {"Sprint 3", true},
      {"Sin sprint ", false},
  };
  for (const auto& [text, offered] : cases) {
    EXPECT_EQ(dvOffersCreate(text, kSprints), offered) << text.toStdString();
  }
  EXPECT_EQ(dvCreateLabel("  Sprint 3 "), QStringLiteral("Crear \"Sprint 3\""));
}

class DvSelectTest : public test::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    env->setReducedMotion(true);
    showWindow();
  }
  [[nodiscard]] DvRoute* top() const { return DvOverlayStack::of(window.get())->top(); }
};

TEST_F(DvSelectTest, EmptyValueShowsTheItemWithAnEmptyIdElseThePlaceholder) {
  auto* select = new DvSelect(window.get());
  select->setItems({entry("a", "Uno"), entry("b", "Dos")});
  EXPECT_EQ(select->shownText(), QStringLiteral("Seleccionar"));
  select->setValue("zz");
  EXPECT_EQ(select->shownText(), QStringLiteral("Seleccionar"));
  select->setItems({entry("", "Ninguno"), entry("a", "Uno")});
  select->setValue("");
  EXPECT_EQ(select->shownText(), QStringLiteral("Ninguno"));
  select->setValue("a");
  EXPECT_EQ(select->shownText(), QStringLiteral("Uno"));
}

TEST_F(DvSelectTest, WithoutAChangeActionTheSelectTakesNoChoice) {
  auto* select = new DvSelect(window.get());
  select->setGeometry(20, 20, 200, 40);
  select->show();
  select->setItems({entry("a", "Uno"), entry("b", "Dos")});
  QTest::mouseClick(select->face(), Qt::LeftButton);
  EXPECT_EQ(top(), nullptr);

  QStringList chosen;
  select->setOnChanged([&](const QString& id) { chosen << id; });
  select->setEnabledFlag(false);
  QTest::mouseClick(select->face(), Qt::LeftButton);
  EXPECT_EQ(top(), nullptr);

  select->setEnabledFlag(true);
  QTest::mouseClick(select->face(), Qt::LeftButton);
  auto* panel = top() ? qobject_cast<DvMenuPanel*>(top()->card()) : nullptr;
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->width(), select->face()->width());
  QTest::mouseClick(panel, Qt::LeftButton, {}, panel->rowRect(1).center());
  QApplication::processEvents();
  EXPECT_EQ(chosen, QStringList{"b"});
}

TEST_F(DvSelectTest, TheFaceRepaintsOnlyWhenWhatItShowsChanges) {
  auto* select = new DvSelect(window.get());
  select->setItems({entry("a", "Uno"), entry("b", "Dos")});
  select->setValue("a");
  select->setOnChanged([](const QString&) {});
  select->setGeometry(20, 20, 200, 40);
  select->show();
  const auto settle = [] {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  };
  settle();
  test::EventCounter counter({select->face()});
  struct Step {
    const char* name;
    std::function<void()> set;
    bool repaints;
    QString shown;
  };
  DvMenuItem withIcon = entry("b", "Dos");
  withIcon.icon = QStringLiteral("star");
  const Step steps[] = {
      {"the same items and value", [&] {
         select->setItems({entry("a", "Uno"), entry("b", "Dos")});
         select->setValue("a");
       }, false, "Uno"},
      {"an item's icon, which only the menu shows", [&] { select->setItems({entry("a", "Uno"), withIcon}); },
       false, "Uno"},
      {"the shown item renamed", [&] { select->setItems({entry("a", "Uno bis"), withIcon}); }, true, "Uno bis"},
      {"another item wider", [&] { select->setItems({entry("a", "Uno bis"), entry("b", "Dos, más largo")}); },
       true, "Uno bis"},
      {"another value", [&] { select->setValue("b"); }, true, "Dos, más largo"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    const int before = counter.paints(select->face());
    step.set();
    settle();
    EXPECT_EQ(counter.paints(select->face()) > before, step.repaints);
    EXPECT_EQ(select->shownText(), step.shown);
  }
}

TEST_F(DvSelectTest, ComboboxFiltersPicksWithTheKeyboardAndCreatesFromTheSearchText) {
  auto* combo = new DvCombobox(window.get());
  combo->setGeometry(20, 20, 240, 40);
  combo->show();
  combo->setItems(kSprints);
  combo->setNoneLabel("Sin sprint");
  combo->setEmptyText("Sin sprints");
  QStringList changed, created;
  combo->setOnChanged([&](const QString& id) { changed << id; });
  EXPECT_EQ(combo->shownText(), QStringLiteral("Sin sprint"));

  combo->open();
  DvComboList* list = combo->openList();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->rows().size(), 3u);
  // The card is as tall as its list asks, under the field.
  EXPECT_GE(top()->card()->height(), list->sizeHint().height());
  EXPECT_GE(top()->card()->y(), combo->geometry().bottom());
  QLineEdit* search = list->search()->lineEdit();
  EXPECT_EQ(QApplication::focusWidget(), search);
  QTest::keyClicks(search, "sprint 9");
  EXPECT_TRUE(list->rows().empty());
  EXPECT_TRUE(list->emptyShown());  // no create action: only the empty text
  for (int i = 0; i < 8; ++i) QTest::keyClick(search, Qt::Key_Backspace);
  QTest::keyClicks(search, "lanz");
  ASSERT_EQ(list->rows().size(), 1u);
  QTest::keyClick(search, Qt::Key_Return);
  QApplication::processEvents();
  EXPECT_EQ(changed, QStringList{"s2"});
  EXPECT_EQ(top(), nullptr);

  combo->setOnCreate([&](const QString& text) { created << text; });
  combo->open();
  list = combo->openList();
  search = list->search()->lineEdit();
  QTest::keyClicks(search, "SPRINT 1");
  // An exact label: no create entry.
  ASSERT_EQ(list->rows().size(), 1u);
  EXPECT_EQ(list->rows().back()->item().id, QStringLiteral("s1"));
  QTest::keyClicks(search, "0 ");
  ASSERT_EQ(list->rows().size(), 1u);
  EXPECT_EQ(list->rows().back()->item().label, QStringLiteral("Crear \"SPRINT 10\""));
  QTest::keyClick(search, Qt::Key_Return);
  QApplication::processEvents();
  EXPECT_EQ(created, QStringList{"SPRINT 10"});
  EXPECT_EQ(changed.size(), 1);
}

}  // namespace
}  // namespace dravel

namespace dravel {
namespace {

class DvMultiComboboxTest : public test::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    env->setReducedMotion(true);
    combo = new DvMultiCombobox(window.get());
    combo->setGeometry(20, 20, 240, 40);
    combo->setTitle("Responsables");
    combo->setSummary("Agregar o quitar…");
    combo->setItems([this] {
      return std::vector<DvMenuItem>{entry("ana", "Ana"), entry("luis", "Luis"), entry("eva", "Eva")};
    });
    combo->setSelection([this] { return chosen; });
    combo->setSelectedItems([this] {
      std::vector<DvMenuItem> out;
      for (const QString& id : chosen) out.push_back(entry(id, id.toUpper()));
      return out;
    });
    combo->setOnToggle([this](const QString& id) {
      if (!chosen.removeOne(id)) chosen << id;
    });
  }

  DvMultiCombobox* combo = nullptr;
  QStringList chosen = {"luis"};
};

TEST_F(DvMultiComboboxTest, ChoosingAndRemovingChipsToggleAndTheListIsASheetOnNarrowWindows) {
  window->resize(1000, 700);
  showWindow();
  combo->open();
  ASSERT_NE(combo->openList(), nullptr);
  EXPECT_FALSE(combo->openAsSheet());
  EXPECT_GE(DvOverlayStack::of(window.get())->top()->card()->height(),
            combo->openList()->sizeHint().height());
  ASSERT_EQ(combo->openChips().size(), 1u);
  const auto rows = combo->openList()->rows();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_TRUE(rows[1]->selected());
  QTest::mouseClick(rows[0], Qt::LeftButton);
  QApplication::processEvents();
  EXPECT_EQ(chosen, (QStringList{"luis", "ana"}));
  EXPECT_EQ(combo->openChips().size(), 2u);  // still open, refreshed
  DvChip* luis = combo->openChips()[0];
  ASSERT_NE(luis->removeControl(), nullptr);
  QTest::mouseClick(luis->removeControl(), Qt::LeftButton);
  QApplication::processEvents();
  EXPECT_EQ(chosen, QStringList{"ana"});
  EXPECT_EQ(combo->openChips().size(), 1u);
  DvOverlayStack::of(window.get())->closeRoutesAboveFirst();
  QApplication::processEvents();

  window->resize(600, 700);
  QApplication::processEvents();
  combo->open();
  EXPECT_TRUE(combo->openAsSheet());
  ASSERT_NE(combo->openList(), nullptr);
  const QRect sheet = DvOverlayStack::of(window.get())->top()->card()->geometry();
  EXPECT_GT(sheet.height(), combo->openList()->sizeHint().height());
  EXPECT_EQ(sheet.bottom(), window->height() - 1);
}

}  // namespace
}  // namespace dravel
