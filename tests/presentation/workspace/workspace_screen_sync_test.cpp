// What the screen's frame repaints on a live change: a change of one task
// leaves the timer button, the floating column and the bars alone, while a
// change they do show (a timer update, a renamed task's tab) still shows.
#include <gtest/gtest.h>

#include "app/models/records/shared_timer.h"
#include "app/presentation/features/timers/shared_timer_button.h"
#include "app/presentation/workspace/workspace_chrome_parts.h"
#include "app/presentation/workspace/workspace_shared_timer.h"
#include "app/presentation/workspace/workspace_tab_bar.h"
#include "app/presentation/workspace/zen_chrome.h"
#include "app/state/timers/shared_timer_controller.h"
#include "tests/presentation/workspace/workspace_screen_fixture.h"
#include "tests/ui/event_counter.h"

namespace dravel::test {
namespace {

class WorkspaceScreenSyncTest : public WorkspaceScreenFixture {
 protected:
  // A live update of one task, as the link applies it.
  void remoteTaskUpdate(const Json& row) {
    ASSERT_EQ(controller->_applyRemoteEvent(ApiEvent::make(QStringLiteral("task:updated"), row, nullptr)),
              DravelController::Remote::applied);
    controller->_notify();
  }
  void remoteTimer(const SharedTimerState& state) {
    const ApiEvent event =
        ApiEvent::make(QStringLiteral("timer:updated"), Json{{"timer", state.toJson()}}, nullptr);
    for (const auto& [handle, listener] : controller->realtimeListeners) listener(event);
  }
  // Lets the rebuild, its layouts and the window's frame run.
  static void paintThrough() {
    for (int i = 0; i < 4; ++i) {
      QCoreApplication::sendPostedEvents();
      QCoreApplication::processEvents();
    }
  }
  [[nodiscard]] SharedTimerButton* timerButton() const {
    return screen->sharedTimer() ? screen->sharedTimer()->button() : nullptr;
  }
  // The `n`-th task of the user's own, which a live update changes in place.
  [[nodiscard]] const TaskItem& ownTask(int n) const {
    for (const TaskItem& item : controller->tasks)
      if (!item.sharedWithMe && !controller->pendingTaskWrites.contains(item.id) && n-- == 0) return item;
    ADD_FAILURE() << "too few tasks of the user's own";
    return task(0);
  }
  // The task of the flow's first task entry.
  [[nodiscard]] QString workflowTaskId() const {
    for (const WorkflowItem& item : controller->workflowItems)
      if (item.workflowType == QLatin1String("task") && controller->tasks.byId(item.id)) return item.id;
    return {};
  }
};

TEST_F(WorkspaceScreenSyncTest, ATaskChangeTheChromeDoesNotShowRepaintsNoneOfIt) {
  struct Case {
    const char* name;
    int view;
    // Whether the changed task is one the flow shows (else any task).
    bool inFlow;
    bool zen = false;
  };
  const Case cases[] = {
      {"the flow, a task it shows", 1, true},
      {"the flow in zen mode, under its strip", 1, true, true},
      {"the canvas", 0, false},
      {"the calendar", WorkspaceScreen::kCalendarView, false},
  };
  open();
  ASSERT_NE(timerButton(), nullptr);
  int round = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fields().view = c.view;
    if (c.zen) screen->enterZen();
    if (!c.zen && screen->zen()) screen->_exitZen();
    screen->sync();
    paintThrough();
    ASSERT_EQ(shown("workspace-zen-strip") && !find<ZenChrome>("workspace-zen-strip")->chromeHidden(), c.zen);
    const QString id = c.inFlow ? workflowTaskId() : ownTask(0).id;
    ASSERT_FALSE(id.isEmpty());
    // The same task renamed twice first: whatever the first change of a
    // view does once is behind.
    remoteTaskUpdate(Json{{"id", id.toStdString()}, {"title", "Renombrada " + std::to_string(++round)}});
    paintThrough();

    EventCounter counter;
    const QStringList chrome{"workspace-floating",   "shared-timer-button", "workspace-top-chrome",
                             "workspace-top-overlay", "workspace-zen-strip", "workspace-tab-strip"};
    for (const QString& key : chrome) {
      ASSERT_NE(find(key), nullptr) << key.toStdString();
      counter.watch(find(key));
    }
    counter.watch(find("workspace-view-stack"));
    remoteTaskUpdate(Json{{"id", id.toStdString()}, {"title", "Renombrada " + std::to_string(++round)}});
    paintThrough();
    ASSERT_EQ(controller->tasks.byId(id)->title, QString::fromStdString("Renombrada " + std::to_string(round)));
    for (const QString& key : chrome) {
      EXPECT_EQ(counter.paints(find(key)), 0) << key.toStdString();
      EXPECT_EQ(counter.layouts(find(key)), 0) << key.toStdString();
    }
    EXPECT_EQ(counter.layouts(find("workspace-view-stack")), 0);
  }
}

TEST_F(WorkspaceScreenSyncTest, ATimerUpdateShowsOnTheButtonAndTheColumnFollowsItsWidth) {
  open();
  SharedTimerButton* button = timerButton();
  ASSERT_NE(button, nullptr);
  QWidget* floating = find("workspace-floating");
  ASSERT_FALSE(button->preview().has_value());
  const int idleWidth = floating->width();

  EventCounter counter;
  counter.watch(button);
  SharedTimerState paused;
  paused.version = 1'000;
  paused.status = SharedTimerStatus::paused;
  paused.accumulatedMs = 5 * 60'000;
  remoteTimer(paused);
  paintThrough();
  ASSERT_TRUE(button->preview().has_value());
  EXPECT_EQ(button->preview()->clock, QStringLiteral("20:00")) << "25 minutes of work with 5 behind";
  EXPECT_GT(counter.paints(button), 0);
  EXPECT_EQ(button->width(), SharedTimerButton::kActiveWidth);
  EXPECT_EQ(floating->width(), SharedTimerButton::kActiveWidth) << "the column grows with its pill";
  EXPECT_EQ(floating->geometry().right(), find("workspace-view-stack")->width() - 16 - 1);

  // The same state again shows nothing new; the next minute does.
  counter.reset();
  remoteTimer(paused);
  paintThrough();
  EXPECT_EQ(counter.paints(button), 0);
  SharedTimerState later = paused;
  later.version = 1'001;
  later.accumulatedMs = 6 * 60'000;
  remoteTimer(later);
  paintThrough();
  EXPECT_EQ(button->preview()->clock, QStringLiteral("19:00"));
  EXPECT_GT(counter.paints(button), 0);

  SharedTimerState idle;
  idle.version = 1'002;
  remoteTimer(idle);
  paintThrough();
  EXPECT_FALSE(button->preview().has_value());
  EXPECT_EQ(floating->width(), idleWidth);
}

TEST_F(WorkspaceScreenSyncTest, ARenamedTaskRetitlesItsTabAndOtherChangesLeaveTheBarAlone) {
  open();
  const TaskItem first = ownTask(0);
  const TaskItem other = ownTask(1);
  session().openTaskTab(first);
  session().selectTab(session().tabs().home().uid);
  settle();
  auto* bar = find<WorkspaceTabBar>("workspace-tab-bar");
  ASSERT_TRUE(shown("workspace-tab-bar"));
  ASSERT_EQ(bar->items().size(), 2u);
  paintThrough();

  EventCounter counter;
  counter.watch(bar);
  remoteTaskUpdate(Json{{"id", other.id.toStdString()}, {"title", "Otra cosa"}});
  paintThrough();
  EXPECT_EQ(counter.paints(bar), 0) << "the tabs show no other task";
  EXPECT_EQ(bar->items()[1].title, first.title);

  remoteTaskUpdate(Json{{"id", first.id.toStdString()}, {"title", "Pestaña renombrada"}});
  paintThrough();
  EXPECT_EQ(bar->items()[1].title, QStringLiteral("Pestaña renombrada"));
  EXPECT_GT(counter.paints(bar), 0);
}

TEST_F(WorkspaceScreenSyncTest, TheBarsShowWhatChangedWhileTheyWereHidden) {
  open(1280);
  fields().view = 1;
  screen->sync();
  paintThrough();
  ASSERT_FALSE(shown("workspace-error-strip"));
  // The focus board hides the top bar; what it shows changes meanwhile.
  fields().view = WorkspaceScreen::kFocusView;
  screen->sync();
  paintThrough();
  ASSERT_FALSE(shown("workspace-top-chrome"));
  controller->error = QStringLiteral("Sin conexión con el servidor");
  controller->_notify();
  paintThrough();
  screen->onNavigate(1);
  paintThrough();
  ASSERT_TRUE(shown("workspace-top-chrome"));
  EXPECT_TRUE(shown("workspace-error-strip"));
  EXPECT_TRUE(shown("workspace-error-retry"));
  // And below 640 wide the bottom bar, hidden on the desktop, shows the view now shown.
  screen->onNavigate(WorkspaceScreen::kCalendarView);
  paintThrough();
  resizeTo(600);
  paintThrough();
  ASSERT_TRUE(shown("workspace-bottom-chrome"));
  auto* calendar = find<ChromeNavSlot>("workspace-nav-slot-3");
  auto* workflow = find<ChromeNavSlot>("workspace-nav-slot-1");
  ASSERT_NE(calendar, nullptr);
  ASSERT_NE(workflow, nullptr);
  EXPECT_TRUE(calendar->current());
  EXPECT_FALSE(workflow->current());
}

}  // namespace
}  // namespace dravel::test
