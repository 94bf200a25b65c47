// The workspace screen with its tabs: what a narrow window does with an
// open task tab, the tab bar it shows again when wide, and focus fields the
// controller no longer backs.
#include <gtest/gtest.h>

#include <QWindow>

#include "app/presentation/workspace/entity_tab_layer.h"
#include "app/presentation/workspace/workspace_tab_bar.h"
#include "app/ui/overlays/dv_overlay.h"
#include "app/ui/overlays/dv_toast.h"
#include "tests/presentation/workspace/workspace_screen_fixture.h"

namespace dravel::test {
namespace {

using WorkspaceScreenTabsTest = WorkspaceScreenFixture;

TEST_F(WorkspaceScreenTabsTest, NarrowingFallsBackToHomeAndKeepsTheTaskTabAlive) {
  open();
  const TaskItem first = task(0);
  session().openTaskTab(first);
  settle();
  const int uid = session().tabs().active().uid;
  ASSERT_EQ(session().tabs().active().kind, WorkspaceTabKind::task);
  auto* layer = find<EntityTabLayer>("entity-tab-layer");
  QWidget* entry = layer->entryFor(uid);
  ASSERT_NE(entry, nullptr);
  EXPECT_TRUE(entry->isVisibleTo(screen.get()));
  EXPECT_FALSE(shown("workspace-view-stack"));

  screen->resize(600, kHeight);
  QCoreApplication::processEvents();
  // The narrow frame shows the home tab's views at once; the tab follows
  // after that frame.
  EXPECT_TRUE(shown("workspace-view-stack"));
  settle();
  EXPECT_EQ(session().tabs().active().uid, session().tabs().home().uid);
  ASSERT_TRUE(session().tabs().byUid(uid).has_value()) << "the task tab stays in the row";
  EXPECT_EQ(layer->entryFor(uid), entry) << "its view is kept, hidden";
  EXPECT_FALSE(entry->isVisibleTo(screen.get()));
  EXPECT_FALSE(shown("workspace-tab-bar"));

  resizeTo(1280);
  auto* bar = find<WorkspaceTabBar>("workspace-tab-bar");
  ASSERT_TRUE(shown("workspace-tab-bar"));
  ASSERT_EQ(bar->items().size(), 2u);
  EXPECT_EQ(bar->items()[1].uid, uid);
  EXPECT_EQ(bar->items()[1].title, first.title);
  EXPECT_EQ(bar->activeUid(), session().tabs().home().uid);
  EXPECT_EQ(layer->entryFor(uid), entry);
}

TEST_F(WorkspaceScreenTabsTest, CtrlShiftClickOpensATabOnDesktop) {
  open(1200);
  const TaskItem first = task(0);
  QWindow* window = screen->windowHandle();
  QTest::keyPress(window, Qt::Key_Control, Qt::ControlModifier);
  QTest::keyPress(window, Qt::Key_Shift, Qt::ControlModifier | Qt::ShiftModifier);
  screen->clickTask(first);
  QTest::keyRelease(window, Qt::Key_Shift, Qt::ControlModifier);
  QTest::keyRelease(window, Qt::Key_Control);
  settle();
  EXPECT_TRUE(recorded.opened.isEmpty());
  EXPECT_EQ(session().tabs().active().kind, WorkspaceTabKind::task);
  EXPECT_EQ(session().tabs().active().id, first.id);
  EXPECT_TRUE(shown("workspace-tab-bar"));
}

TEST_F(WorkspaceScreenTabsTest, AFocusGroupTheControllerLostEmptiesTheBoard) {
  open(600);
  ASSERT_FALSE(controller->groups.empty());
  const TaskGroup group = controller->groups[0];
  screen->openFocus(group.id);
  settle();
  EXPECT_EQ(fields().view, 2);
  EXPECT_EQ(find("workspace-page-2")->accessibleName(), QStringLiteral("focus:%1:inicio").arg(group.id));
  std::vector<TaskGroup> kept;
  for (const TaskGroup& g : controller->groups)
    if (g.id != group.id) kept.push_back(g);
  controller->groups = RowList<TaskGroup>::of(std::move(kept));
  emit controller->changed();
  settle();
  EXPECT_FALSE(fields().focusGroupId.has_value());
  EXPECT_EQ(find("workspace-page-2")->accessibleName(), QStringLiteral("focus:null:inicio"));
}

TEST_F(WorkspaceScreenTabsTest, TheWindowsKeysReachTheTabsAlsoUnderADialog) {
  open();
  session().openTaskTab(task(0));
  settle();
  const int uid = session().tabs().active().uid;
  auto guard = session().guardFor(uid);
  guard->canClose = [] { return false; };
  QWindow* window = screen->windowHandle();
  QTest::keyClick(window, Qt::Key_W, Qt::ControlModifier);
  settle();
  EXPECT_TRUE(session().tabs().byUid(uid).has_value()) << "the guard keeps it";
  DvToastCard* toast = DvToast::current(screen.get());
  ASSERT_NE(toast, nullptr);
  EXPECT_EQ(toast->message(), QString::fromUtf8(WorkspaceTabSession::kCloseRefused));

  guard->canClose = [] { return true; };
  DvRoute* dialog = DvRoute::push(
      screen.get(), [](DvRoute*) { return new QWidget; }, DvRouteOptions{});
  ASSERT_NE(dialog, nullptr);
  QTest::keyClick(window, Qt::Key_W, Qt::ControlModifier);
  settle();
  EXPECT_TRUE(session().tabs().byUid(uid).has_value()) << "swallowed while a dialog is open";
  QTest::keyClick(window, Qt::Key_O, Qt::ControlModifier);
  EXPECT_EQ(recorded.opened, QStringList{QStringLiteral("quick:")}) << "quick open also over a dialog";
  dialog->dismiss();
  settle();
  QTest::keyClick(window, Qt::Key_W, Qt::ControlModifier);
  settle();
  EXPECT_FALSE(session().tabs().byUid(uid).has_value());
  EXPECT_EQ(session().tabs().active().uid, session().tabs().home().uid);
}

}  // namespace
}  // namespace dravel::test
