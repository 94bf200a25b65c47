// The zen subtask list and its chevron on the kit clock: the status cycle,
// overrides while the caller works, the menu, opening and closing, the
// chevron's widened hit area and the taps the list keeps from its row.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoro/QCoroSignal>
#include <QTest>
#include <QVBoxLayout>

#include "app/presentation/features/workflow/zen_subtasks.h"
#include "app/ui/controls/dv_label.h"
#include "app/ui/controls/dv_pressable.h"
#include "app/ui/foundation/dv_palette.h"
#include "app/ui/overlays/dv_menu.h"
#include "app/ui/foundation/dv_tokens.h"
#include "app/ui/overlays/dv_overlay.h"
#include "tests/ui/ui_fixture.h"

namespace dravel {

// Holds a status change until the test lets it complete.
class ChangeGate : public QObject {
  Q_OBJECT
 signals:
  void opened();
};

namespace {

struct Change {
  QString subtaskId;
  QString status;
};

class ZenSubtasksTest : public test::UiTest {
 protected:
  static Subtask sub(const char* id, const char* status) {
    Subtask s;
    s.id = QString::fromLatin1(id);
    s.title = QStringLiteral("Subtarea ") + s.id;
    s.status = QString::fromLatin1(status);
    s.parentTaskId = QStringLiteral("t1");
    return s;
  }

  // A list in the window whose changes wait for their gate.
  ZenSubtasks* make(std::vector<Subtask> subtasks, bool editable = true, bool open = true) {
    auto* list = new ZenSubtasks(
        QStringLiteral("t1"), std::move(subtasks), open, 38, editable,
        [this](Subtask subtask, QString status) -> QCoro::Task<> {
          changes.push_back({subtask.id, status});
          auto gate = std::make_shared<ChangeGate>();
          gates.push_back(gate);
          co_await qCoro(gate.get(), &ChangeGate::opened);
        },
        nullptr, window.get());
    list->setGeometry(0, 0, 400, list->heightForWidth(400));
    showWindow();
    return list;
  }
  void release(std::size_t i) {
    emit gates.at(i)->opened();
    settle();
  }
  static void settle() {
    for (int i = 0; i < 4; ++i) QCoreApplication::processEvents();
  }
  static void click(QWidget* widget, QPoint at) {
    QTest::mousePress(widget, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseRelease(widget, Qt::LeftButton, Qt::NoModifier, at);
  }
  static void click(QWidget* widget) { click(widget, widget->rect().center()); }
  DvPressable* button(const char* id) const {
    return window->findChild<DvPressable*>(QStringLiteral("zen-subtask-status-") + QString::fromLatin1(id));
  }
  int routes() const { return DvOverlayStack::of(window.get())->depth(); }

  std::vector<Change> changes;
  std::vector<std::shared_ptr<ChangeGate>> gates;
};

TEST(ZenSubtasksCycle, PendingInProgressCompletedThenPendingForAnythingElse) {
  const std::pair<QString, QString> cases[] = {
      {"pending", "in_progress"}, {"in_progress", "completed"}, {"completed", "pending"},
      {"blocked", "pending"},     {"", "pending"},              {"trash", "pending"},
  };
  for (const auto& [from, to] : cases) EXPECT_EQ(ZenSubtasks::next(from), to) << from.toStdString();
}

TEST_F(ZenSubtasksTest, TwoQuickTapsAdvanceFromTheFirstChoiceAndTheLatestOverrideWins) {
  ZenSubtasks* list = make({sub("a", "pending")});
  click(button("a"));
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0].status, QStringLiteral("in_progress"));
  click(button("a"));
  ASSERT_EQ(changes.size(), 2u);
  EXPECT_EQ(changes[1].status, QStringLiteral("completed")) << "the second tap starts from the first choice";
  EXPECT_EQ(list->effectiveStatus(sub("a", "pending")), QStringLiteral("completed"));

  release(0);
  EXPECT_EQ(list->effectiveStatus(sub("a", "pending")), QStringLiteral("completed"))
      << "the first completion leaves the later override";
  // The caller confirms the second change, then completes it.
  list->setSubtasks({sub("a", "completed")});
  release(1);
  EXPECT_EQ(list->effectiveStatus(sub("a", "pending")), QStringLiteral("pending")) << "no override is left";
  EXPECT_EQ(button("a")->semanticLabel(), QStringLiteral("Estado: Completada. Marcar pendiente"));
}

TEST_F(ZenSubtasksTest, ARefusedChangeShowsTheNewStatusWhileTheCallerWorksThenTheOldOne) {
  ZenSubtasks* list = make({sub("a", "in_progress")});
  auto* title = list->findChild<DvLabel*>();
  ASSERT_NE(title, nullptr);
  const DravelPalette& palette = DravelPalette::of(list);
  EXPECT_EQ(title->style().color, palette.text);
  click(button("a"));
  EXPECT_EQ(button("a")->semanticLabel(), QStringLiteral("Estado: Completada. Marcar pendiente"));
  clock.advance(200);
  settle();
  EXPECT_EQ(title->style().color, palette.textFaint) << "a completed title turns faint";
  release(0);
  EXPECT_EQ(button("a")->semanticLabel(), QStringLiteral("Estado: En progreso. Completar subtarea"));
  EXPECT_EQ(list->effectiveStatus(sub("a", "in_progress")), QStringLiteral("in_progress"));
}

TEST_F(ZenSubtasksTest, AnUnknownStatusReadsPendingAndGoesToPending) {
  make({sub("a", "blocked")});
  EXPECT_EQ(button("a")->semanticLabel(), QStringLiteral("Estado: Pendiente. Iniciar subtarea"));
  click(button("a"));
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0].status, QStringLiteral("pending"));
}

TEST_F(ZenSubtasksTest, AReadOnlyListChangesNothingAndOpensNoMenu) {
  ZenSubtasks* list = make({sub("a", "pending")}, false);
  DvPressable* status = button("a");
  ASSERT_NE(status, nullptr);
  EXPECT_FALSE(status->interactive());
  click(status);
  QTest::mouseClick(status, Qt::RightButton);
  list->openMenu(QStringLiteral("a"));
  settle();
  EXPECT_TRUE(changes.empty());
  EXPECT_EQ(routes(), 0);
}

TEST_F(ZenSubtasksTest, TheMenuMarksTheStatusAndChoosingItAgainCallsNobody) {
  make({sub("a", "in_progress")});
  QTest::mouseClick(button("a"), Qt::RightButton);
  settle();
  ASSERT_EQ(routes(), 1);
  auto* panel = DvOverlayStack::of(window.get())->top()->findChild<DvMenuPanel*>();
  ASSERT_NE(panel, nullptr);
  ASSERT_EQ(panel->entries().size(), 3u);
  EXPECT_EQ(panel->entries()[1].id, QStringLiteral("in_progress"));
  EXPECT_EQ(panel->width(), ZenSubtasks::kMenuWidth);
  panel->setHighlighted(1);
  panel->activateHighlighted();
  settle();
  EXPECT_TRUE(changes.empty()) << "the same status";

  QTest::mouseClick(button("a"), Qt::RightButton);
  settle();
  ASSERT_EQ(routes(), 1);
  panel = DvOverlayStack::of(window.get())->top()->findChild<DvMenuPanel*>();
  ASSERT_NE(panel, nullptr);
  panel->setHighlighted(0);
  panel->activateHighlighted();
  settle();
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0].status, QStringLiteral("pending"));
}

TEST_F(ZenSubtasksTest, ClosingFadesToNothingAndOpeningGrowsOnTheKitClock) {
  ZenSubtasks* list = make({sub("a", "pending"), sub("b", "completed")});
  const int full = list->heightForWidth(400);
  ASSERT_NE(list->list(), nullptr);
  EXPECT_EQ(list->list()->objectName(), QStringLiteral("zen-subtasks-list-t1"));
  EXPECT_EQ(list->list()->x(), 38 - DvTokens::hRow(list) / 2) << "the buttons' centres stand at the indent";

  list->setOpen(false);
  clock.advance(110);
  settle();
  const int half = list->heightForWidth(400);
  EXPECT_GT(half, 0);
  EXPECT_LT(half, full);
  ASSERT_NE(list->list(), nullptr) << "still built while it closes";
  clock.advance(200);
  settle();
  EXPECT_EQ(list->list(), nullptr) << "nothing is built once fully closed";
  EXPECT_EQ(list->heightForWidth(400), 0);
  EXPECT_EQ(list->objectName(), QStringLiteral("zen-subtasks-t1"));
  EXPECT_EQ(button("a"), nullptr);

  list->setOpen(true);
  ASSERT_NE(list->list(), nullptr) << "built before the first frame";
  std::vector<double> curve;
  for (int i = 0; i < 5; ++i) {
    clock.advance(55);
    settle();
    curve.push_back(list->curve());
  }
  EXPECT_TRUE(std::is_sorted(curve.begin(), curve.end()));
  EXPECT_DOUBLE_EQ(curve.back(), 1.0);
  EXPECT_EQ(list->heightForWidth(400), full);
}

TEST_F(ZenSubtasksTest, ReducedMotionOpensAndClosesAtOnce) {
  env->setReducedMotion(true);
  ZenSubtasks* list = make({sub("a", "pending")}, true, false);
  EXPECT_EQ(list->list(), nullptr);
  list->setOpen(true);
  EXPECT_DOUBLE_EQ(list->curve(), 1.0);
  list->setOpen(false);
  settle();
  EXPECT_EQ(list->list(), nullptr);
}

TEST_F(ZenSubtasksTest, TapsOnTheListNeverReachTheRowBehindIt) {
  auto* row = new DvPressable(window.get());
  int rowTaps = 0;
  row->setOnTap([&rowTaps] { ++rowTaps; });
  row->setGeometry(0, 0, 500, 200);
  auto* list = new ZenSubtasks(QStringLiteral("t1"), {sub("a", "pending")}, true, 38, true,
                               [](Subtask, QString) -> QCoro::Task<> { co_return; }, nullptr, row);
  list->setGeometry(0, 50, 500, list->heightForWidth(500));
  showWindow();
  QWidget* title = list->list()->childAt(list->list()->width() - 20, 10);
  ASSERT_NE(title, nullptr);
  click(title, QPoint(2, 2));
  click(list, QPoint(2, 1));
  EXPECT_EQ(rowTaps, 0);
  click(row, QPoint(200, 20));
  EXPECT_EQ(rowTaps, 1) << "the row itself still answers";
}

class ZenChevronTest : public test::UiTest {
 protected:
  static void click(QWidget* widget, QPoint at) {
    QTest::mousePress(widget, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseRelease(widget, Qt::LeftButton, Qt::NoModifier, at);
  }
};

TEST_F(ZenChevronTest, WithoutAToggleOnlyTheSlotIsKept) {
  ZenSubtasksChevron chevron(QStringLiteral("t1"), 0, 0, false, {}, 4, 18);
  EXPECT_EQ(chevron.sizeHint(), QSize(20, 22));
  EXPECT_EQ(chevron.button(), nullptr);
  EXPECT_EQ(chevron.findChild<DvPressable*>(), nullptr);
}

TEST_F(ZenChevronTest, TheButtonIsCentredOnTheLineAndReadsItsCounts) {
  auto* chevron = new ZenSubtasksChevron(QStringLiteral("t1"), 1, 3, true, [] {}, 0, 24, window.get());
  showWindow();
  ASSERT_NE(chevron->button(), nullptr);
  EXPECT_EQ(chevron->button()->objectName(), QStringLiteral("zen-subtasks-chevron-t1"));
  EXPECT_DOUBLE_EQ(chevron->buttonTop(), 3);
  EXPECT_EQ(chevron->button()->semanticLabel(), QStringLiteral("Subtareas: 1 de 3 completadas"));
  EXPECT_EQ(chevron->button()->toolTip(), QStringLiteral("Plegar subtareas"));
  EXPECT_EQ(chevron->button()->accessibleExpanded(), std::optional<bool>(true));
  chevron->setState(1, 3, false, [] {}, 0, 10);
  EXPECT_DOUBLE_EQ(chevron->buttonTop(), 0) << "never above the slot's top";
  EXPECT_EQ(chevron->button()->toolTip(), QStringLiteral("Ver subtareas"));
}

TEST_F(ZenChevronTest, TheSlopFollowsTheRowHeightAndIsNoneOnCompactDensity) {
  EXPECT_EQ(ZenSubtasksChevron::slopFor(44), QMarginsF(20, 13, 6, 13));
  EXPECT_EQ(ZenSubtasksChevron::slopFor(18), QMarginsF());
  EXPECT_EQ(ZenSubtasksChevron::slopFor(0), QMarginsF());

  struct Case {
    int width;
    bool reaches;
  };
  // Below 720 the density is regular (rows 44 high); from 720 it is compact.
  for (const Case c : {Case{600, true}, Case{1000, false}}) {
    SCOPED_TRACE(c.width);
    window->resize(c.width, 300);
    auto* row = new DvPressable(window.get());
    int rowTaps = 0;
    int toggles = 0;
    row->setOnTap([&rowTaps] { ++rowTaps; });
    row->setGeometry(0, 0, 300, 44);
    auto* chevron = new ZenSubtasksChevron(QStringLiteral("t1"), 0, 2, false, [&toggles] { ++toggles; }, 0, 44, row);
    chevron->setGeometry(100, 0, 20, 44);
    showWindow();
    row->show();
    chevron->show();
    QCoreApplication::processEvents();
    const QPoint button = chevron->button()->mapTo(row, QPoint(0, 9));
    click(row, button - QPoint(10, 0));
    EXPECT_EQ(toggles, c.reaches ? 1 : 0);
    EXPECT_EQ(rowTaps, c.reaches ? 0 : 1);
    delete row;
  }
}

}  // namespace
}  // namespace dravel

#include "zen_subtasks_test.moc"
