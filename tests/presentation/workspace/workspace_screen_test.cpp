// The workspace screen's frame, start-up and tear-down, and the opening of
// tasks, documents and quick open, on a signed-in demo controller.
#include <gtest/gtest.h>

#include <QGraphicsOpacityEffect>
#include <QWindow>

#include "app/presentation/features/documents/documents_screen.h"
#include "app/presentation/workspace/entity_tab_layer.h"
#include "app/presentation/workspace/workspace_page_host.h"
#include "app/state/local/recent_items.h"
#include "app/state/signals/ai_signal_notifications.h"
#include "app/state/signals/task_signals_controller.h"
#include "app/ui/controls/dv_zoom_dock.h"
#include "app/ui/foundation/dv_tokens.h"
#include "app/windows/task_window_hub.h"
#include "tests/presentation/workspace/workspace_screen_fixture.h"

namespace dravel::test {
namespace {

using WorkspaceScreenTest = WorkspaceScreenFixture;

// Counts the receivers of a signal of any object (QObject keeps it protected).
struct Receivers : QObject {
  static int of(const QObject& object, const char* signal) {
    return (object.*(&Receivers::receivers))(signal);
  }
};

TEST_F(WorkspaceScreenTest, WhatTheWindowWidthDecides) {
  open();
  // A second tab, not active: the strip shows from 640.
  session().tabs().open(WorkspaceTabKind::focus, controller->groups[0].id);
  session().tabs().activate(session().tabs().home().uid);
  struct Case {
    int width;
    double top, mobileNav, bottom;
    bool bottomNav, strip;
    double floatingBottom;
  };
  const Case cases[] = {
      // Narrow: the navigation's 90 and the floating reserve 84 + 62 + 12.
      {639, 60, 90, 158, true, false, 84}, {640, 60, 0, 138, false, true, 64},
      {859, 60, 0, 138, false, true, 64},  {860, 60, 0, 138, false, true, 64},
      {1023, 60, 0, 138, false, true, 64}, {1024, 68, 0, 138, false, true, 64},
      {1099, 68, 0, 138, false, true, 64}, {1100, 68, 0, 138, false, true, 64},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    resizeTo(c.width);
    EXPECT_EQ(screen->topInset(), c.top);
    EXPECT_EQ(screen->mobileNavInset(), c.mobileNav);
    EXPECT_EQ(screen->bottomInset(), c.bottom);
    EXPECT_EQ(find<DvTopInset>("workspace-inset")->bottom(), c.bottom);
    EXPECT_EQ(shown("workspace-bottom-overlay"), c.bottomNav);
    EXPECT_TRUE(shown("workspace-top-overlay"));
    EXPECT_EQ(shown("workspace-tab-bar"), c.strip);
    EXPECT_EQ(find("workspace-tab-strip")->height(), c.strip ? 40 : 0);
    QWidget* stack = find("workspace-view-stack");
    QWidget* floating = find("workspace-floating");
    EXPECT_EQ(stack->height() - floating->geometry().bottom() - 1, c.floatingBottom);
    EXPECT_EQ(floating->geometry().right(), stack->width() - 16 - 1);
    EXPECT_EQ(UiZoomDock::lift(), c.mobileNav) << "the zoom control stands above the navigation";
  }
}

TEST_F(WorkspaceScreenTest, AnActiveEntityTabCoversTheViewsFrom640AndStaysAliveBelow) {
  open();
  for (const int width : {1280, 640, 639, 600}) {
    SCOPED_TRACE(width);
    resizeTo(width);
    session().tabs().open(WorkspaceTabKind::task, task().id);
    screen->sync();
    auto* layer = find<EntityTabLayer>("entity-tab-layer");
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->isVisibleTo(screen.get()), width >= 640);
    EXPECT_EQ(shown("workspace-view-stack"), width < 640);
    session().tabs().activate(session().tabs().home().uid);
    settle();
  }
}

TEST(WorkspaceStartView, ComesFromTheSharedDefaultViewExactly) {
  const std::pair<Json, int> cases[] = {
      {Json{{"defaultView", "calendar"}}, 3},
      {Json{{"defaultView", "workflow"}}, 1},
      {Json{{"defaultView", "blocks"}}, 4},
      {Json{{"defaultView", "documents"}}, 5},
      {Json{{"defaultView", "Calendar"}}, 0},
      {Json{{"defaultView", "canvas"}}, 0},
      {Json{{"defaultView", "flashcards"}}, 0},
      {Json::object(), 0},
      {Json{{"defaultView", 3}}, 0},
      {Json{{"defaultView", nullptr}}, 0},
      {Json::array(), 0},
  };
  for (const auto& [config, view] : cases)
    EXPECT_EQ(WorkspaceScreen::startViewFor(config), view) << config.dump();
}

TEST_F(WorkspaceScreenTest, StartsOnTheDefaultViewAndReadsItOnce) {
  controller->sharedConfig["defaultView"] = "blocks";
  open();
  EXPECT_EQ(fields().view, 4);
  EXPECT_TRUE(shown("workspace-page-4"));
  controller->sharedConfig["defaultView"] = "calendar";
  emit controller->changed();
  settle();
  EXPECT_EQ(fields().view, 4);
}

TEST_F(WorkspaceScreenTest, TheFlashcardsViewFillsPageSixAndKeepsItsContentClearOfTheChrome) {
  open();
  screen->onTopLink(6);
  settle();
  QWidget* page = find("workspace-page-6");
  ASSERT_TRUE(page);
  QWidget* flashcards = page->findChild<QWidget*>(QStringLiteral("flashcards-screen"));
  ASSERT_TRUE(flashcards);
  EXPECT_TRUE(flashcards->isVisibleTo(screen.get()));
  // It scrolls beneath the chrome; its first line starts below it.
  EXPECT_EQ(flashcards->height(), page->height());
  QWidget* subtitle = flashcards->findChild<QWidget*>(QStringLiteral("flashcards-subtitle"));
  EXPECT_GE(subtitle->mapTo(page, QPoint(0, 0)).y(), screen->topInset());
}

TEST_F(WorkspaceScreenTest, TheDocumentsViewFillsPageFiveAndOpensDocumentsThroughTheScreen) {
  open();
  screen->onTopLink(5);
  settle();
  QWidget* page = find("workspace-page-5");
  ASSERT_TRUE(page);
  auto* documents = page->findChild<DocumentsScreen*>(QStringLiteral("documents-screen"));
  ASSERT_TRUE(documents);
  EXPECT_EQ(documents->height(), page->height());
  QWidget* title = documents->findChild<QWidget*>(QStringLiteral("documents-title"));
  EXPECT_GE(title->mapTo(page, QPoint(0, 0)).y(), screen->topInset());
  documents->syncNow();
  ASSERT_FALSE(documents->visible().empty());
  const TaskDocument first = documents->visible().front();
  auto* tile = documents->findChild<DvPressable*>(QStringLiteral("document-tile-") + first.id);
  ASSERT_TRUE(tile);
  tile->activate();
  settle();
  EXPECT_TRUE(recorded.opened.contains(QStringLiteral("document:") + first.id));
  // "Abrir en pestaña" follows the window across 640.
  const auto hasTabEntry = [&] {
    for (const DocumentAction& action : documents->actions(first))
      if (action.label == QStringLiteral("Abrir en pestaña")) return true;
    return false;
  };
  EXPECT_TRUE(hasTabEntry());
  resizeTo(639);
  settle();
  EXPECT_FALSE(hasTabEntry());
  resizeTo(640);
  settle();
  EXPECT_TRUE(hasTabEntry());
}

TEST_F(WorkspaceScreenTest, EveryViewHasItsPageAndTheFocusPageNamesItsGroupAndSprint) {
  open();
  for (const int view : {0, 1, 2, 3, 4, 5, 6, 9, -1}) {
    SCOPED_TRACE(view);
    screen->onTopLink(view);
    settle();
    const int page = view >= 0 && view <= 6 ? view : 0;
    EXPECT_TRUE(shown(QStringLiteral("workspace-page-%1").arg(page)));
    EXPECT_EQ(shown("workspace-grid"), page == 0);
    // The focus board has its own header: no chrome over it.
    EXPECT_EQ(shown("workspace-top-overlay"), view != 2);
    EXPECT_EQ(screen->topInset(), view == 2 ? 0 : 68);
  }
  screen->onTopLink(2);
  settle();
  EXPECT_EQ(find("workspace-page-2")->accessibleName(), QStringLiteral("focus:null:inicio"));
  ASSERT_FALSE(controller->sprints.empty());
  const Sprint sprint = controller->sprints[0];
  fields().focusGroupId = sprint.groupId;
  fields().focusSprintId = sprint.id;
  screen->sync();
  EXPECT_EQ(find("workspace-page-2")->accessibleName(),
            QStringLiteral("focus:%1:%2").arg(sprint.groupId, sprint.id));
}

TEST_F(WorkspaceScreenTest, AWorkflowSelectionRaisesTheNarrowNavigationInset) {
  open(600);
  screen->onTopLink(1);
  settle();
  EXPECT_EQ(screen->mobileNavInset(), 90);
  screen->workflowSelection().insert(WorkflowRef{QStringLiteral("task"), task().id});
  screen->sync();
  settle();
  EXPECT_EQ(screen->mobileNavInset(), 166);
  EXPECT_EQ(UiZoomDock::lift(), 166);
  EXPECT_EQ(screen->bottomInset(), 166);
}

TEST_F(WorkspaceScreenTest, TheFloatingReserveLeavesRoomForTheButtonsShown) {
  open();
  struct Case {
    int view;
    bool desktop, ai;
    FloatingSlot slot;
    double reserve;
  };
  const Case cases[] = {
      {0, true, true, {64, 16, true}, 192},
      {0, true, false, {64, 16, true}, 138},
      {0, false, true, {84, 16, true}, 212},
      {0, false, false, {84, 16, true}, 158},
      // The narrow focus board: the AI button alone, 12 above the bottom, no timer.
      {2, false, true, {12, 16, false}, 68},
      // The board's own timer bar holds the corner at every width: no timer button there.
      {2, true, true, {64, 16, false}, 120},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.view << " " << c.desktop << " " << c.ai);
    fields().view = c.view;
    EXPECT_EQ(screen->floatingSlot(c.desktop), c.slot);
    EXPECT_EQ(screen->floatingReserve(c.desktop, c.ai), c.reserve);
  }
  EXPECT_TRUE(screen->timerVisible());
}

TEST_F(WorkspaceScreenTest, TheAiButtonCountsOnlySignalsOfTasksTheControllerHolds) {
  open();
  EXPECT_FALSE(screen->aiFabShown().value());
  auto& taskSignals = controller->taskSignals();
  taskSignals.applyEvent(
      Json{{"taskId", "gone"}, {"signal", {{"id", "s1"}, {"taskId", "gone"}, {"kind", "working"}}}});
  EXPECT_FALSE(screen->aiFabShown().value());
  const std::string held = task().id.toStdString();
  taskSignals.applyEvent(
      Json{{"taskId", held}, {"signal", {{"id", "s2"}, {"taskId", held}, {"kind", "working"}}}});
  EXPECT_TRUE(screen->aiFabShown().value());
  settle();
  EXPECT_EQ(screen->bottomInset(), 192) << "the views leave room for the button";
}

TEST_F(WorkspaceScreenTest, ContentScrollingTellsTheDirection) {
  open();
  struct Step {
    ContentScroll scroll;
    bool down;
  };
  using K = ContentScroll::Kind;
  const Step steps[] = {
      {{K::update, true, 0.4, 100}, false}, {{K::update, true, 3, 100}, true},
      {{K::update, false, -9, 100}, true},  {{K::update, true, 3, 0}, true},
      {{K::update, true, -0.4, 100}, true}, {{K::update, true, -2, 100}, false},
      {{K::update, true, 5, 0}, false},     {{K::update, true, 5, 10}, true},
      {{K::end, false, 0, 0}, true},        {{K::end, true, 0, 0}, false},
  };
  for (const Step& step : steps) {
    EXPECT_FALSE(screen->onContentScroll(step.scroll)) << "never consumed";
    EXPECT_EQ(screen->scrollingDown().value(), step.down);
  }
}

TEST_F(WorkspaceScreenTest, ATopLinkKeepsTheFocusSearchAndTheBottomNavigationClearsIt) {
  open();
  // Through the window, past the scrims that take no input.
  const auto click = [&](const char* key) {
    QWidget* target = find(QString::fromUtf8(key));
    ASSERT_NE(target, nullptr) << key;
    QTest::mouseClick(screen->windowHandle(), Qt::LeftButton, {},
                      target->mapTo(screen.get(), target->rect().center()));
    settle();
  };
  fields().focusQuery = QStringLiteral("informe");
  click("workspace-top-link-3");
  EXPECT_EQ(fields().view, 3);
  EXPECT_TRUE(shown("workspace-page-3"));
  EXPECT_EQ(fields().focusQuery, QStringLiteral("informe"));
  resizeTo(600);
  click("workspace-nav-slot-1");
  EXPECT_EQ(fields().view, 1);
  EXPECT_TRUE(fields().focusQuery.isEmpty());
}

TEST_F(WorkspaceScreenTest, ThePageEntersFadingAndRisingOnTheKitClock) {
  open();
  DvEnvironment::of(screen.get()).setReducedMotion(false);
  screen->onTopLink(3);
  settle();
  QWidget* page = find("workspace-page-3");
  ASSERT_NE(page, nullptr);
  auto* fade = qobject_cast<QGraphicsOpacityEffect*>(page->graphicsEffect());
  ASSERT_NE(fade, nullptr);
  EXPECT_EQ(fade->opacity(), 0);
  EXPECT_EQ(page->y(), 8);
  clock.advance(110);
  settle();
  // About half the time: well past half the way on the ease-out curve.
  EXPECT_GT(fade->opacity(), 0.75);
  EXPECT_LT(fade->opacity(), 0.95);
  EXPECT_EQ(page->y(), 1);
  clock.advance(120);
  settle();
  EXPECT_EQ(page->y(), 0);
  EXPECT_EQ(page->graphicsEffect(), nullptr) << "no layer once it stands";

  // The same view again keeps its page; under reduced motion a new one stands at once.
  screen->onTopLink(3);
  settle();
  EXPECT_EQ(find("workspace-page-3"), page);
  DvEnvironment::of(screen.get()).setReducedMotion(true);
  screen->onTopLink(5);
  settle();
  EXPECT_EQ(find("workspace-page-5")->y(), 0);
  EXPECT_EQ(find("workspace-page-5")->graphicsEffect(), nullptr);
}

TEST_F(WorkspaceScreenTest, TheEndUndoesEveryListenerTheStartAdded) {
  const auto counts = [&] {
    return std::vector<int>{
        Receivers::of(*controller, SIGNAL(changed())),
        Receivers::of(controller->taskSignals(), SIGNAL(changed())),
        Receivers::of(externalActions, SIGNAL(changed())),
        static_cast<int>(controller->realtimeListeners.size()),
    };
  };
  const std::vector<int> before = counts();
  open(600);
  EXPECT_NE(counts(), before);
  EXPECT_EQ(UiZoomDock::lift(), 90);
  screen.reset();
  EXPECT_EQ(counts(), before);
  settle();
  EXPECT_EQ(UiZoomDock::lift(), 0) << "the zoom control is back at the bottom";
}

TEST_F(WorkspaceScreenTest, TheAiSignalNotifierIsInstalledWithTheDevicesPreference) {
  open();
  EXPECT_NE(dynamic_cast<LocalAiSignalNotifications*>(controller->aiSignalNotifications.get()), nullptr);
  EXPECT_EQ(controller->aiSignalPrefs.get(), &deviceFiles.aiSignalPrefs);
}

TEST_F(WorkspaceScreenTest, ExternalActionsWaitForTheFrameAndForQuickOpen) {
  const auto receive = [&](const char* id, const char* kind, const char* text, bool trusted) {
    Json map{{"id", id}, {"kind", kind}, {"trusted", trusted}};
    if (text) map["text"] = text;
    externalActions.receive(map);
  };
  receive("a1", "search", "informe", true);
  open();
  EXPECT_EQ(recorded.opened, QStringList{QStringLiteral("quick:informe")}) << "handled after the first frame";
  recorded.opened.clear();
  screen->setQuickOpenShown(true);
  receive("a2", "create_task", "Llamar a Rosa", false);
  settle();
  EXPECT_TRUE(recorded.opened.isEmpty());
  EXPECT_TRUE(externalActions.hasPending()) << "put back while quick open is on screen";
  // Closing quick open handles what waited.
  screen->setQuickOpenShown(false);
  EXPECT_TRUE(recorded.opened.isEmpty()) << "nothing before the frame";
  settle();
  EXPECT_EQ(recorded.opened, QStringList{QStringLiteral("quick:Llamar a Rosa")});
  receive("a3", "create_task", nullptr, true);
  settle();
  EXPECT_EQ(recorded.opened, (QStringList{QStringLiteral("quick:Llamar a Rosa"), QStringLiteral("form")}));
  EXPECT_FALSE(externalActions.hasPending());
}

TEST_F(WorkspaceScreenTest, ClicksOpenByTheKeysHeld) {
  open();
  const TaskItem first = task(0);
  QWindow* window = screen->windowHandle();
  const auto clickWith = [&](Qt::KeyboardModifiers keys, std::function<void()> onSelect = {}) {
    recorded.opened.clear();
    for (const Qt::Key key : {Qt::Key_Control, Qt::Key_Shift, Qt::Key_Alt}) {
      const Qt::KeyboardModifier flag = key == Qt::Key_Control ? Qt::ControlModifier
                                        : key == Qt::Key_Shift ? Qt::ShiftModifier
                                                               : Qt::AltModifier;
      if (keys & flag) QTest::keyPress(window, key, keys);
    }
    screen->clickTask(first, std::move(onSelect));
    for (const Qt::Key key : {Qt::Key_Control, Qt::Key_Shift, Qt::Key_Alt}) QTest::keyRelease(window, key);
    settle();
  };

  clickWith(Qt::NoModifier);
  EXPECT_EQ(recorded.opened, QStringList{QStringLiteral("task-with-tab:") + first.id});
  ASSERT_FALSE(deviceFiles.recent.items().empty());
  EXPECT_EQ(deviceFiles.recent.items().front(), (RecentItem{QStringLiteral("task"), first.id}));

  // Ctrl alone asks for the task's window; without a hub the dialog opens.
  clickWith(Qt::ControlModifier);
  EXPECT_EQ(recorded.opened, QStringList{QStringLiteral("task-with-tab:") + first.id});
  int selected = 0;
  clickWith(Qt::ControlModifier, [&] { ++selected; });
  EXPECT_EQ(selected, 1);
  EXPECT_TRUE(recorded.opened.isEmpty());

  // Ctrl+Shift opens a tab on desktop, the dialog below 640.
  clickWith(Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_TRUE(recorded.opened.isEmpty());
  resizeTo(600);
  clickWith(Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(recorded.opened, QStringList{QStringLiteral("task:") + first.id}) << "no tab action below 640";
  resizeTo(1200);

  // Documents have no window: Ctrl opens the reader.
  ASSERT_FALSE(controller->documents.empty());
  const TaskDocument document = controller->documents[0];
  recorded.opened.clear();
  QTest::keyPress(window, Qt::Key_Control, Qt::ControlModifier);
  screen->clickDocument(document);
  QTest::keyRelease(window, Qt::Key_Control);
  EXPECT_EQ(recorded.opened, QStringList{QStringLiteral("document:") + document.id});
  EXPECT_EQ(deviceFiles.recent.items().front(), (RecentItem{QStringLiteral("document"), document.id}));
}

// A hub of task windows that opens a window when told to.
class FakeHub final : public TaskWindowHub {
 public:
  bool opens = true;
  QStringList asked;
  OpenTaskCallback callback;
  QCoro::Task<bool> openTaskWindow(QString taskId) override {
    asked << taskId;
    co_return opens;
  }
  void setOpenTaskCallback(OpenTaskCallback fn) override { callback = std::move(fn); }
};

TEST_F(WorkspaceScreenTest, TaskWindowsOpenThroughTheHubAndAskTheMainWindowBack) {
  auto hub = std::make_shared<FakeHub>();
  installTaskWindowHub(hub);
  open();
  const TaskItem first = task(0);
  QWindow* window = screen->windowHandle();
  QTest::keyPress(window, Qt::Key_Control, Qt::ControlModifier);
  screen->clickTask(first);
  hub->opens = false;
  screen->clickTask(first);
  QTest::keyRelease(window, Qt::Key_Control);
  settle();
  EXPECT_EQ(hub->asked, (QStringList{first.id, first.id}));
  EXPECT_EQ(recorded.opened, QStringList{QStringLiteral("task-with-tab:") + first.id})
      << "only the window that failed falls back to the dialog";

  recorded.opened.clear();
  ASSERT_TRUE(hub->callback);
  hub->callback(first.id);
  hub->callback(QStringLiteral("no-such-task"));
  settle();
  EXPECT_EQ(recorded.opened, QStringList{QStringLiteral("task-with-tab:") + first.id});
  screen.reset();
  hub->callback(first.id);
  settle();
  EXPECT_EQ(recorded.opened.size(), 1) << "nothing opens once the screen is gone";
  installTaskWindowHub(nullptr);
}

TEST_F(WorkspaceScreenTest, CtrlOOpensQuickOpenOnceAndNotWithAlt) {
  open();
  QWindow* window = screen->windowHandle();
  QTest::keyClick(window, Qt::Key_O, Qt::ControlModifier);
  EXPECT_EQ(recorded.opened, QStringList{QStringLiteral("quick:")});
  screen->setQuickOpenShown(true);
  QTest::keyClick(window, Qt::Key_O, Qt::ControlModifier);
  screen->setQuickOpenShown(false);
  QTest::keyClick(window, Qt::Key_O, Qt::ControlModifier | Qt::AltModifier);
  QTest::keyClick(window, Qt::Key_O, Qt::NoModifier);
  EXPECT_EQ(recorded.opened.size(), 1);
  QTest::keyClick(window, Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
  QTest::keyClick(window, Qt::Key_O, Qt::MetaModifier);
  EXPECT_EQ(recorded.opened.size(), 3) << "Shift does not matter; Command counts as Ctrl";
}

}  // namespace
}  // namespace dravel::test
