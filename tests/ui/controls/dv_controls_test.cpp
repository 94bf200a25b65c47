#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <QSignalSpy>
#include <QTest>
#include <functional>

#include "app/ui/controls/dv_button.h"
#include "app/ui/controls/dv_flow_layout.h"
#include "app/ui/controls/dv_label.h"
#include "app/ui/controls/dv_lazy_column.h"
#include "app/ui/controls/dv_status.h"
#include "app/ui/controls/dv_surface.h"
#include "app/ui/controls/dv_toggles.h"
#include "app/ui/controls/dv_zoom_dock.h"
#include "app/ui/foundation/dv_style.h"
#include "app/ui/foundation/dv_tokens.h"
#include "tests/ui/event_counter.h"
#include "tests/ui/ui_fixture.h"

namespace dravel {
namespace {

class DvControlsTest : public test::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    showWindow();
  }
  template <typename W>
  W* place(W* w) {
    w->setParent(window.get());
    w->setGeometry(QRect(QPoint(20, 20), w->sizeHint().expandedTo(QSize(24, 24))));
    w->show();
    return w;
  }
};

// A wrapping label's height follows its text, width, size and line limit, however often it is asked.
TEST_F(DvControlsTest, AWrappingLabelsHeightFollowsWhatItWraps) {
  auto* label = place(new DvLabel(QStringLiteral("uno dos tres cuatro cinco seis siete ocho nueve diez"),
                                  DvTextRole::body, DvColorRole::text));
  label->setMaxLines(0);
  const int line = label->heightForWidth(4000);
  const int narrow = label->heightForWidth(60);
  EXPECT_GT(narrow, 2 * line);
  EXPECT_EQ(label->heightForWidth(60), narrow);
  EXPECT_EQ(label->heightForWidth(4000), line);
  label->setMaxLines(2);
  // Two lines at the line height, rounded once.
  EXPECT_NEAR(label->heightForWidth(60), 2 * line, 1);
  label->setMaxLines(0);
  label->setText(QStringLiteral("uno"));
  EXPECT_EQ(label->heightForWidth(60), line);
  label->setText(QStringLiteral("uno dos tres cuatro cinco seis siete ocho nueve diez"));
  EXPECT_EQ(label->heightForWidth(60), narrow);
  label->setSize(40);
  EXPECT_GT(label->heightForWidth(60), narrow);
}

// A card of a lazy column that changes but keeps its height leaves the other
// cards and the column's height alone; one that grows moves the cards below
// it and the column asks for its new height.
TEST_F(DvControlsTest, ALazyColumnFollowsACardsHeight) {
  auto* host = new QWidget(window.get());
  auto* layout = new QVBoxLayout(host);
  layout->setContentsMargins(0, 0, 0, 0);
  // Each card as high as the block in its layout.
  std::vector<QWidget*> cards;
  std::vector<QWidget*> blocks;
  auto* column = new DvLazyColumn(
      [&](int) {
        auto* card = new QWidget;
        auto* inside = new QVBoxLayout(card);
        inside->setContentsMargins(0, 0, 0, 0);
        auto* block = new QWidget;
        block->setFixedHeight(40);
        inside->addWidget(block);
        cards.push_back(card);
        blocks.push_back(block);
        return card;
      },
      [](QWidget*, int) {});
  column->setSpacing(0);
  layout->addWidget(column);
  layout->addStretch(1);
  host->setGeometry(0, 0, 400, 600);
  host->show();
  column->setItems({{QStringLiteral("a"), QStringLiteral("g")}, {QStringLiteral("b"), QStringLiteral("g")}});
  QCoreApplication::processEvents();
  column->materialize();
  QCoreApplication::processEvents();
  ASSERT_EQ(cards.size(), 2u);
  EXPECT_EQ(cards[1]->y(), 40);
  // The same height: the card lays out again, nothing moves.
  struct MoveCounter final : QObject {
    int moves = 0;
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() == QEvent::Move) ++moves;
      return false;
    }
  } filter;
  const int& moves = filter.moves;
  cards[1]->installEventFilter(&filter);
  blocks[0]->setMinimumWidth(10);
  QCoreApplication::processEvents();
  EXPECT_EQ(moves, 0);
  EXPECT_EQ(column->sizeHint().height(), 80);
  // Taller: the card below moves down and the column asks for more.
  blocks[0]->setFixedHeight(70);
  QCoreApplication::processEvents();
  EXPECT_EQ(cards[1]->y(), 70);
  EXPECT_EQ(moves, 1);
  EXPECT_EQ(column->sizeHint().height(), 110);
  cards[1]->removeEventFilter(&filter);
}

// Every pressable control: a click, Enter and Space each call once; disabled, never.
TEST_F(DvControlsTest, EveryPressableControlActivatesByMouseAndKeyboardAndNeverWhenDisabled) {
  struct Case {
    const char* name;
    std::function<DvPressable*(std::function<void()> onCall, bool withAction)> make;
  };
  const Case cases[] = {
      {"button",
       [](auto call, bool on) { return new DvButton("Guardar", on ? DvPressable::Action(call) : nullptr); }},
      {"icon button",
       [](auto call, bool on) {
         return new DvIconButton(DvIconRef("plus"), on ? DvPressable::Action(call) : nullptr, "Agregar");
       }},
      {"chip",
       [](auto call, bool on) { return new DvChip("Pendiente", on ? DvPressable::Action(call) : nullptr); }},
      {"checkbox",
       [](auto call, bool on) {
         return new DvCheckbox(false, on ? DvCheckbox::OnChanged([call](bool) { call(); }) : nullptr,
                               "Marcar");
       }},
      {"switch",
       [](auto call, bool on) {
         return new DvSwitch(false, on ? DvSwitch::OnChanged([call](bool) { call(); }) : nullptr);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (bool disabledByFlag : {false, true}) {
      int calls = 0;
      DvPressable* live = place(c.make([&] { ++calls; }, true));
      if (disabledByFlag) live->setEnabled(false);
      QTest::mouseClick(live, Qt::LeftButton);
      live->setFocus(Qt::TabFocusReason);
      QTest::keyClick(live, Qt::Key_Return);
      QTest::keyClick(live, Qt::Key_Space);
      EXPECT_EQ(calls, disabledByFlag ? 0 : 3);
      delete live;
    }
    int calls = 0;
    DvPressable* inert = place(c.make([&] { ++calls; }, false));
    QTest::mouseClick(inert, Qt::LeftButton);
    inert->setFocus(Qt::TabFocusReason);
    QTest::keyClick(inert, Qt::Key_Space);
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(inert->state().enabled);
    delete inert;
  }
}

TEST_F(DvControlsTest, FlowLayoutStandsShortItemsAtTheTopMiddleOrBottomOfTheirLine) {
  QWidget host;
  auto* flow = new DvFlowLayout(&host, 8);
  auto* tall = new QWidget;
  tall->setFixedSize(40, 50);
  auto* shortOne = new QWidget;
  shortOne->setFixedSize(40, 20);
  auto* next = new QWidget;
  next->setFixedSize(100, 10);
  flow->addWidget(tall);
  flow->addWidget(shortOne);
  flow->addWidget(next);  // wraps onto a line of its own at 120 wide
  for (const auto& [alignment, top] : {std::pair{Qt::AlignTop, 0}, {Qt::AlignVCenter, 15}, {Qt::AlignBottom, 30}}) {
    flow->setLineAlignment(alignment);
    flow->setGeometry(QRect(0, 0, 120, 200));
    EXPECT_EQ(shortOne->geometry(), QRect(48, top, 40, 20));
    EXPECT_EQ(next->geometry(), QRect(0, 58, 100, 10)) << "a line of one item";
  }
}

TEST_F(DvControlsTest, LoadingButtonTakesNoInputButKeepsItsEnabledFace) {
  int calls = 0;
  auto* button = place(new DvButton("Guardar", [&] { ++calls; }));
  button->setLoading(true);
  QTest::mouseClick(button, Qt::LeftButton);
  button->setFocus(Qt::TabFocusReason);
  QTest::keyClick(button, Qt::Key_Return);
  EXPECT_EQ(calls, 0);
  EXPECT_TRUE(button->state().enabled);
  button->setLoading(false);
  QTest::mouseClick(button, Qt::LeftButton);
  EXPECT_EQ(calls, 1);
}

TEST_F(DvControlsTest, ButtonSizesFollowTheDensity) {
  auto* sm = place(new DvButton(
      "A", [] {}, DvButtonVariant::primary, DvButtonSize::sm));
  auto* md = place(new DvButton(
      "A", [] {}, DvButtonVariant::primary, DvButtonSize::md));
  auto* lg = place(new DvButton(
      "A", [] {}, DvButtonVariant::primary, DvButtonSize::lg));
  window->resize(720, 600);
  EXPECT_EQ((std::array{sm->sizeHint().height(), md->sizeHint().height(), lg->sizeHint().height()}),
            (std::array{28, 32, 38}));
  window->resize(719, 600);
  EXPECT_EQ((std::array{sm->sizeHint().height(), md->sizeHint().height(), lg->sizeHint().height()}),
            (std::array{34, 40, 46}));
  env->setScale(2.0);  // 719 / 2 is narrow too; sizes double
  EXPECT_EQ(md->sizeHint().height(), 80);
}

TEST_F(DvControlsTest, IconButtonDimsItsIconWithoutActionAndReadsItsTooltip) {
  auto* on = place(new DvIconButton(
      DvIconRef("trash-2"), [] {}, "Eliminar"));
  auto* off = place(new DvIconButton(DvIconRef("trash-2"), nullptr, "Eliminar"));
  EXPECT_EQ(on->iconColor().alphaF(), 1.0f);
  EXPECT_NEAR(off->iconColor().alphaF(), 0.4, 0.01);
  EXPECT_EQ(off->toolTip(), "Eliminar");
  QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(off);
  EXPECT_EQ(iface->text(QAccessible::Name), "Eliminar");
  on->setTone(DvTone::danger);
  EXPECT_EQ(on->iconColor().rgb(), dvToneColor(DvTone::danger).rgb());
  // A colour of its own holds whatever the tone and the state, until it is cleared.
  const QColor own(QStringLiteral("#12a150"));
  on->setIconColor(own);
  off->setIconColor(own);
  EXPECT_EQ(on->iconColor(), own);
  EXPECT_EQ(off->iconColor(), own);
  on->setIconColor(QColor());
  EXPECT_EQ(on->iconColor().rgb(), dvToneColor(DvTone::danger).rgb());
}

TEST_F(DvControlsTest, ChipRemoveControlCallsOnlyOnRemove) {
  int taps = 0, removes = 0;
  auto* chip = place(new DvChip("Diseño", [&] { ++taps; }));
  chip->setOnRemove([&] { ++removes; });
  chip->setGeometry(QRect(QPoint(20, 20), chip->sizeHint()));
  ASSERT_NE(chip->removeControl(), nullptr);
  QTest::mouseClick(chip->removeControl(), Qt::LeftButton);
  EXPECT_EQ(std::pair(taps, removes), std::pair(0, 1));
  QTest::mouseClick(chip, Qt::LeftButton, {}, QPoint(6, chip->height() / 2));
  EXPECT_EQ(std::pair(taps, removes), std::pair(1, 1));
  chip->setFocus(Qt::TabFocusReason);
  QTest::keyClick(chip, Qt::Key_Delete);
  EXPECT_EQ(std::pair(taps, removes), std::pair(1, 2));

  // A chip that cannot be tapped can still be removed.
  int removed = 0;
  auto* label = place(new DvChip("Rosa"));
  label->setOnRemove([&] { ++removed; });
  QTest::mouseClick(label->removeControl(), Qt::LeftButton);
  EXPECT_EQ(removed, 1);
  EXPECT_TRUE(label->removeControl()->interactive());
}

TEST_F(DvControlsTest, TogglesReportTheNewValueAndShowOnlyWhatTheOwnerSets) {
  std::vector<bool> reported;
  auto* box = place(new DvCheckbox(
      false, [&](bool v) { reported.push_back(v); }, "Marcar"));
  auto* sw = place(new DvSwitch(true, [&](bool v) { reported.push_back(v); }));
  sw->move(20, 80);
  QTest::mouseClick(box, Qt::LeftButton);
  QTest::mouseClick(sw, Qt::LeftButton);
  EXPECT_EQ(reported, (std::vector<bool>{true, false}));
  EXPECT_FALSE(box->value());
  EXPECT_TRUE(sw->value());
  box->setValue(true);
  QTest::mouseClick(box, Qt::LeftButton);
  EXPECT_EQ(reported.back(), false);
  QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(box);
  EXPECT_EQ(iface->role(), QAccessible::CheckBox);
  EXPECT_TRUE(iface->state().checked);
}

TEST_F(DvControlsTest, SegmentedReportsAnotherSegmentOnly) {
  std::vector<QString> reported;
  auto* seg = place(new DvSegmented({{"a", "Uno", {}}, {"b", "Dos", {}}, {"c", "Tres", DvIconRef("list")}},
                                    "a", [&](const QString& v) { reported.push_back(v); }));
  QTest::mouseClick(seg->segmentAt(0), Qt::LeftButton);
  QTest::mouseClick(seg->segmentAt(2), Qt::LeftButton);
  seg->segmentAt(1)->setFocus(Qt::TabFocusReason);
  QTest::keyClick(seg->segmentAt(1), Qt::Key_Space);
  EXPECT_EQ(reported, (std::vector<QString>{"c", "b"}));
  EXPECT_EQ(seg->value(), "a");
  EXPECT_TRUE(QAccessible::queryAccessibleInterface(seg->segmentAt(0))->state().checked);
  seg->setOnChanged(nullptr);
  QTest::mouseClick(seg->segmentAt(1), Qt::LeftButton);
  EXPECT_EQ(reported.size(), 2u);
}

void settleFrames() {
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

TEST_F(DvControlsTest, SegmentedRepaintsOnlyTheSegmentsAValueChanges) {
  auto* seg = place(new DvSegmented({{"a", "Uno", {}}, {"b", "Dos", {}}, {"c", "Tres", {}}}, "a", nullptr));
  settleFrames();
  const test::EventCounter counter({seg->segmentAt(0), seg->segmentAt(1), seg->segmentAt(2)});
  seg->setValue("a");
  settleFrames();
  EXPECT_TRUE(counter.nonePainted()) << "the same value repaints nothing";
  seg->setValue("c");
  settleFrames();
  EXPECT_EQ(seg->value(), "c");
  EXPECT_GT(counter.paints(seg->segmentAt(0)), 0);
  EXPECT_GT(counter.paints(seg->segmentAt(2)), 0);
  EXPECT_EQ(counter.paints(seg->segmentAt(1)), 0) << "a segment that stays as it was";
  EXPECT_TRUE(QAccessible::queryAccessibleInterface(seg->segmentAt(2))->state().checked);
  EXPECT_FALSE(QAccessible::queryAccessibleInterface(seg->segmentAt(0))->state().checked);
}

TEST_F(DvControlsTest, AChipRepaintsOnlyWhenItsSelectionChanges) {
  auto* chip = place(new DvChip("Pendientes"));
  EXPECT_FALSE(chip->accessibleChecked().has_value()) << "a plain chip is no toggle";
  settleFrames();
  const test::EventCounter counter({chip});
  chip->setSelected(false);
  settleFrames();
  EXPECT_GT(counter.paints(chip), 0) << "it becomes a toggle";
  EXPECT_EQ(chip->accessibleChecked(), false);
  const int before = counter.paints(chip);
  chip->setSelected(false);
  settleFrames();
  EXPECT_EQ(counter.paints(chip), before);
  chip->setSelected(true);
  settleFrames();
  EXPECT_GT(counter.paints(chip), before);
  EXPECT_EQ(chip->accessibleChecked(), true);
}

// Whether some pixel of the chip drawn on its own is `color` (give or take the
// antialiasing of the label's strokes).
bool chipShows(DvChip* chip, const QColor& color) {
  QImage image(chip->size(), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  chip->render(&image, {}, {}, QWidget::DrawChildren);
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QColor at = QColor::fromRgba(image.pixel(x, y));
      if (std::abs(at.red() - color.red()) + std::abs(at.green() - color.green()) +
              std::abs(at.blue() - color.blue()) <
          40)
        return true;
    }
  return false;
}

TEST_F(DvControlsTest, AnUnselectedChipKeepsAStatusToneButNotTheChoiceTone) {
  struct Case {
    DvTone tone;
    bool selected;
    bool toneShown;
  };
  for (const char* theme : {"light", "dark"}) {
    env->setTheme(QString::fromLatin1(theme));
    const DravelPalette& palette = DravelPalette::of(window.get());
    for (const Case& c : {Case{DvTone::success, false, true}, Case{DvTone::danger, false, true},
                          Case{DvTone::violet, false, false}, Case{DvTone::violet, true, true},
                          Case{DvTone::success, true, true}}) {
      SCOPED_TRACE(std::string(theme) + " tone " + std::to_string(static_cast<int>(c.tone)) +
                   (c.selected ? " selected" : ""));
      auto* chip = place(new DvChip("Activo"));
      chip->setTone(c.tone);
      chip->setSelected(c.selected);
      chip->resize(chip->sizeHint());
      EXPECT_EQ(chipShows(chip, dvToneAccent(c.tone, palette)), c.toneShown);
      delete chip;
    }
  }
}

TEST_F(DvControlsTest, AButtonRepaintsOnlyWhenWhatItShowsChanges) {
  auto* button = place(new DvButton("Favoritos", {}, DvButtonVariant::ghost));
  button->setIcon(DvIconRef("star"));
  settleFrames();
  const test::EventCounter counter({button});
  struct Step {
    const char* name;
    std::function<void()> set;
    bool repaints;
  };
  const Step steps[] = {
      {"the same label", [&] { button->setLabel("Favoritos"); }, false},
      {"the same variant", [&] { button->setVariant(DvButtonVariant::ghost); }, false},
      {"the same icon", [&] { button->setIcon(DvIconRef("star")); }, false},
      {"another variant", [&] { button->setVariant(DvButtonVariant::soft); }, true},
      {"another label", [&] { button->setLabel("Sin flujo"); }, true},
      {"another icon", [&] { button->setIcon(DvIconRef("alert-triangle")); }, true},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    const int before = counter.paints(button);
    step.set();
    settleFrames();
    EXPECT_EQ(counter.paints(button) > before, step.repaints);
  }
  EXPECT_EQ(button->accessibleName(), "Sin flujo");
}

TEST_F(DvControlsTest, RowStatusArmsItsSpinnerAfter300Ms) {
  auto* status = place(new DvRowStatus);
  EXPECT_EQ(status->sizeHint(), QSize(20, 20));
  status->setBusy(true);
  clock.advance(299);
  EXPECT_FALSE(status->spinnerShown());
  clock.advance(1);
  EXPECT_TRUE(status->spinnerShown());
  EXPECT_EQ(status->semanticLabel(), "Guardando");
  // A save shorter than the delay never shows it.
  status->setBusy(false);
  status->setBusy(true);
  clock.advance(200);
  status->setBusy(false);
  clock.advance(1000);
  EXPECT_FALSE(status->spinnerShown());
  // A message wins over busy.
  status->setBusy(true);
  clock.advance(300);
  status->setMessage("Sin conexión");
  EXPECT_FALSE(status->spinnerShown());
}

TEST_F(DvControlsTest, RowStatusIconByToneAndItsDetail) {
  const std::pair<DvTone, const char*> tones[] = {{DvTone::danger, "alert-circle"},
                                                  {DvTone::warning, "alert-triangle"},
                                                  {DvTone::neutral, "info"},
                                                  {DvTone::success, "info"}};
  auto* status = place(new DvRowStatus);
  EXPECT_TRUE(status->shownIcon().isEmpty());
  EXPECT_FALSE(status->interactive());
  status->setMessage("No se pudo guardar");
  for (auto [tone, icon] : tones) {
    status->setTone(tone);
    EXPECT_EQ(status->shownIcon(), icon);
  }
  EXPECT_EQ(status->toolTip(), "No se pudo guardar");

  auto plain = status->detail();
  EXPECT_EQ(plain.title, "Detalle");
  ASSERT_EQ(plain.buttons.size(), 1u);
  EXPECT_EQ(plain.buttons[0].label, "Cerrar");
  EXPECT_TRUE(plain.buttons[0].secondary);

  int retried = 0;
  status->setLabel("Título");
  status->setActions({{"Descartar", [] {}}, {"Reintentar", [&] { ++retried; }}});
  const auto d = status->detail();
  EXPECT_EQ(d.title, "Título");
  ASSERT_EQ(d.buttons.size(), 3u);
  EXPECT_EQ((std::vector<QString>{d.buttons[0].label, d.buttons[1].label, d.buttons[2].label}),
            (std::vector<QString>{"Cerrar", "Descartar", "Reintentar"}));
  EXPECT_EQ((std::vector<bool>{d.buttons[0].secondary, d.buttons[1].secondary, d.buttons[2].secondary}),
            (std::vector<bool>{false, false, true}));
  d.buttons[2].onPressed();
  EXPECT_EQ(retried, 1);

  // A tap hands the detail to the shared presenter, or to this status's own hook.
  std::vector<QString> shown;
  DvRowStatus::setDetailPresenter(
      [&](QWidget*, const DvRowStatusDetail& detail) { shown.push_back(detail.title); });
  QTest::mouseClick(status, Qt::LeftButton);
  status->setOnDetail(
      [&](QWidget*, const DvRowStatusDetail& detail) { shown.push_back("own " + detail.title); });
  status->setFocus(Qt::TabFocusReason);
  QTest::keyClick(status, Qt::Key_Return);
  DvRowStatus::setDetailPresenter(nullptr);
  EXPECT_EQ(shown, (std::vector<QString>{"Título", "own Título"}));
}

TEST_F(DvControlsTest, AutosaveIndicatorShowsSavingErrorTextOrFailureWithActions) {
  struct Row {
    AutosaveStatus status;
    QString errorText;
    QString message;
    size_t actions;
    bool busy;
  };
  const Row rows[] = {
      {AutosaveStatus::idle, "", "", 0, false},
      {AutosaveStatus::saved, "", "", 0, false},
      {AutosaveStatus::saving, "", "", 0, true},
      {AutosaveStatus::error, "", "Sin guardar", 1, false},
      {AutosaveStatus::error, "El servidor rechazó el texto", "El servidor rechazó el texto", 0, false},
      {AutosaveStatus::idle, "Sin permiso", "Sin permiso", 0, false},
  };
  auto* indicator = place(new DvAutosaveIndicator);
  indicator->setActions({{"Reintentar", [] {}}});
  for (const auto& row : rows) {
    SCOPED_TRACE(row.message.toStdString());
    indicator->setErrorText(row.errorText);
    indicator->setStatus(row.status);
    clock.advance(300);
    DvRowStatus* status = indicator->rowStatus();
    const auto d = status->detail();
    EXPECT_EQ(d.message, row.message);
    EXPECT_EQ(d.buttons.size() - 1, row.actions);
    EXPECT_EQ(status->spinnerShown(), row.busy);
    if (!row.message.isEmpty()) {
      EXPECT_EQ(d.title, "Sin guardar");
      EXPECT_EQ(status->shownIcon(), "alert-triangle");
    }
  }
  indicator->setErrorText({});
  indicator->setFailureText("No se guardó la nota");
  indicator->setStatus(AutosaveStatus::error);
  EXPECT_EQ(indicator->rowStatus()->detail().message, "No se guardó la nota");
}

TEST_F(DvControlsTest, SubtaskProgressAnimatesOnlyForTheSameTask) {
  auto* progress = place(new DvSubtaskProgress);
  progress->setProgress("t1", 1, 4);
  EXPECT_DOUBLE_EQ(progress->shownFraction(), 0.25);
  progress->setProgress("t1", 3, 4);
  EXPECT_DOUBLE_EQ(progress->shownFraction(), 0.25);
  clock.advance(475);
  EXPECT_GT(progress->shownFraction(), 0.25);
  EXPECT_LT(progress->shownFraction(), 0.75);
  clock.advance(475);
  EXPECT_DOUBLE_EQ(progress->shownFraction(), 0.75);
  EXPECT_EQ(progress->shownDone(), 3);
  EXPECT_EQ(progress->accessibleValue(), "75%");
  QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(progress);
  EXPECT_EQ(iface->role(), QAccessible::ProgressBar);
  EXPECT_EQ(iface->text(QAccessible::Name), "Avance");
  EXPECT_EQ(iface->text(QAccessible::Value), "75%");

  progress->setProgress("t2", 1, 3);  // another task jumps
  EXPECT_EQ(progress->shownDone(), 1);
  env->setReducedMotion(true);
  progress->setProgress("t2", 2, 3);
  EXPECT_EQ(progress->shownDone(), 2);
  progress->setProgress("t2", 9, 0);  // no subtasks: nothing done, no division by zero
  EXPECT_EQ(progress->accessibleValue(), "0%");
}

TEST_F(DvControlsTest, SliderMovesByKeyboardWithinItsRange) {
  std::vector<double> reported;
  auto* slider = place(new DvSlider(0.5, [&](double v) { reported.push_back(v); }));
  slider->resize(200, 24);
  slider->setFocus(Qt::TabFocusReason);
  QTest::keyClick(slider, Qt::Key_Right);
  QTest::keyClick(slider, Qt::Key_End);
  QTest::keyClick(slider, Qt::Key_Home);
  ASSERT_EQ(reported.size(), 3u);
  EXPECT_NEAR(reported[0], 0.6, 1e-9);
  EXPECT_DOUBLE_EQ(reported[1], 1.0);
  EXPECT_DOUBLE_EQ(reported[2], 0.0);
  slider->setValue(1.0);
  QTest::keyClick(slider, Qt::Key_Right);  // already at the end
  EXPECT_EQ(reported.size(), 3u);
  QTest::mouseClick(slider, Qt::LeftButton, {}, QPoint(8, 12));
  EXPECT_DOUBLE_EQ(reported.back(), 0.0);
  slider->setOnChanged(nullptr);
  QTest::mouseClick(slider, Qt::LeftButton, {}, QPoint(190, 12));
  EXPECT_EQ(reported.size(), 4u);
}

TEST_F(DvControlsTest, ExpansionStartsClosedAndItsHeaderToggles) {
  auto* body = new QWidget;
  auto* exp = place(new DvExpansion("Avanzado", body));
  exp->resize(300, 200);
  EXPECT_FALSE(exp->expanded());
  EXPECT_FALSE(body->isVisibleTo(exp));
  QTest::mouseClick(exp->header(), Qt::LeftButton);
  EXPECT_TRUE(exp->expanded());
  EXPECT_TRUE(body->isVisibleTo(exp));
  exp->header()->setFocus(Qt::TabFocusReason);
  QTest::keyClick(exp->header(), Qt::Key_Space);
  EXPECT_FALSE(exp->expanded());
}

TEST_F(DvControlsTest, PageHeaderUpperCasesItsEyebrowAndLabelsFollowTheTheme) {
  auto* header = place(new DvPageHeader("Ajustes"));
  header->setEyebrow("Espacio de trabajo");
  EXPECT_EQ(header->eyebrowShown(), "ESPACIO DE TRABAJO");
  auto* label = place(new DvLabel("Hola", DvTextRole::body, DvColorRole::textMuted));
  env->setTheme("light");
  EXPECT_EQ(label->style().color, DravelPalette::named("light").textMuted);
  env->setTheme("dark-github");
  EXPECT_EQ(label->style().color, DravelPalette::named("dark-github").textMuted);
}

TEST_F(DvControlsTest, ZoomDockReserveAndLift) {
  window->resize(640, 600);
  EXPECT_DOUBLE_EQ(UiZoomDock::reserve(window.get()), 138);
  window->resize(639, 600);
  EXPECT_DOUBLE_EQ(UiZoomDock::reserve(window.get()), 0);
  window->resize(1280, 600);
  env->setScale(2.0);  // 640 logical times 2
  EXPECT_DOUBLE_EQ(UiZoomDock::reserve(window.get()), 69);

  std::vector<double> zooms;
  auto* dock = new UiZoomDock(window.get(), [&](double f) { zooms.push_back(f); });
  EXPECT_TRUE(dock->isVisible());
  const int bottom = dock->geometry().bottom();
  QSignalSpy lifted(UiZoomDock::liftSource(), SIGNAL(liftChanged(double)));
  UiZoomDock::setLift(90);
  EXPECT_EQ(lifted.count(), 1);
  EXPECT_EQ(dock->geometry().bottom(), bottom - 180);  // raised by the lift times the scale
  UiZoomDock::setLift(0);
  window->resize(600, 600);
  EXPECT_FALSE(dock->isVisible());
}

// The toolkit's own scroll areas, given no bar of the kit, still show the
// kit's: a thin thumb in the palette on a clear track, in light and dark
// alike, which presses and pages where it is drawn.
TEST_F(DvControlsTest, ToolkitScrollBarsDrawTheKitThumbFromThePaletteWhereTheyAreHit) {
  ASSERT_NE(qobject_cast<DvStyle*>(QApplication::style()), nullptr);
  struct Case {
    const char* name;
    std::function<QAbstractScrollArea*()> make;
  };
  const Case cases[] = {
      {"scroll area",
       [] {
         auto* area = new QScrollArea;
         auto* content = new QWidget;
         content->setFixedSize(200, 2000);
         area->setWidget(content);
         return area;
       }},
      {"plain text box",
       [] {
         auto* box = new QPlainTextEdit;
         for (int i = 0; i < 200; ++i) box->appendPlainText(QStringLiteral("Línea %1").arg(i));
         return box;
       }},
  };
  for (const char* theme : {"dark", "light"}) {
    env->setTheme(QString::fromLatin1(theme));
    const DravelPalette& palette = DravelPalette::of(window.get());
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(theme) + " " + c.name);
      QAbstractScrollArea* area = c.make();
      area->setParent(window.get());
      area->setGeometry(20, 20, 300, 240);
      area->show();
      QApplication::processEvents();
      QScrollBar* bar = area->verticalScrollBar();
      ASSERT_TRUE(bar->isVisible());
      EXPECT_EQ(bar->width(), DvTokens::ipx(bar, kDvScrollBarThickness));
      bar->setValue(bar->maximum() / 3);

      QStyleOptionSlider option;
      option.initFrom(bar);
      option.orientation = Qt::Vertical;
      option.minimum = bar->minimum();
      option.maximum = bar->maximum();
      option.pageStep = bar->pageStep();
      option.sliderPosition = bar->sliderPosition();
      const QRect thumb = bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, bar);
      ASSERT_GT(thumb.top(), 0);
      ASSERT_LT(thumb.bottom(), bar->height() - 1);

      QImage image(bar->size(), QImage::Format_ARGB32_Premultiplied);
      image.fill(palette.bg);
      bar->render(&image, {}, {}, QWidget::DrawChildren);
      EXPECT_EQ(QColor(image.pixel(thumb.center())), QColor(palette.borderStrong().rgb()));
      int outside = 0;
      for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
          if (!thumb.contains(x, y) && image.pixel(x, y) != palette.bg.rgb()) ++outside;
      EXPECT_EQ(outside, 0) << "the track is painted";

      // The drawn thumb is what a press takes hold of; the track below it pages.
      QTest::mousePress(bar, Qt::LeftButton, {}, thumb.center());
      EXPECT_TRUE(bar->isSliderDown());
      QTest::mouseRelease(bar, Qt::LeftButton, {}, thumb.center());
      const int before = bar->value();
      QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() / 2, (thumb.bottom() + bar->height()) / 2));
      // A page down (the text box lands on a whole line, one past the page).
      EXPECT_GE(bar->value(), before + bar->pageStep());
      EXPECT_LE(bar->value(), before + bar->pageStep() + 1);
      delete area;
    }
  }
}


}  // namespace
}  // namespace dravel
