// The tab session over a signed-in controller: what each tab brings back
// when it becomes active, the tab keys, focus opening and validation,
// temporary ids rewritten everywhere the screen keeps them, and what the
// tab bar draws.
#include "app/presentation/workspace/workspace_tab_session.h"

#include <gtest/gtest.h>

#include <functional>

#include "tests/presentation/workspace/session_fixture.h"

namespace dravel::test {
namespace {

using Kind = WorkspaceTabKind;

class WorkspaceTabSessionTest : public SessionFixture {
 protected:
  // The row with the sample's ids cut short: "home | t:0 | *f:2".
  [[nodiscard]] QString shortRow() const {
    QString text = row();
    for (const char* kind : {"-task-", "-doc-", "-group-"})
      text.replace(userId + QString::fromLatin1(kind), QString());
    return text;
  }
  [[nodiscard]] int activeIndex() const {
    const auto tabs = session->tabs().tabs();
    for (std::size_t i = 0; i < tabs.size(); ++i)
      if (tabs[i].uid == activeUid()) return static_cast<int>(i);
    return -1;
  }
  [[nodiscard]] int tabCount() const { return static_cast<int>(session->tabs().tabs().size()); }

  // Filters that differ from a fresh view in every field a snapshot keeps.
  void setFilters(const QString& sprint, const QString& query) {
    fields().focusSprintId = sprint;
    fields().focusQuery = query;
    fields().focusPeople = {userId};
    fields().focusTags = {userId + QStringLiteral("-tag-1")};
    fields().focusDateScope = FocusDateScope::dated;
    fields().focusWorkflowScope = FocusWorkflowScope::excluded;
    fields().focusLayout = 1;
  }
  void expectFilters(const QString& sprint, const QString& query) {
    EXPECT_EQ(fields().focusSprintId, sprint);
    EXPECT_EQ(fields().focusQuery, query);
    EXPECT_EQ(fields().focusPeople, QSet<QString>{userId});
    EXPECT_EQ(fields().focusTags, QSet<QString>{userId + QStringLiteral("-tag-1")});
    EXPECT_EQ(fields().focusDateScope, FocusDateScope::dated);
    EXPECT_EQ(fields().focusWorkflowScope, FocusWorkflowScope::excluded);
    EXPECT_EQ(fields().focusLayout, 1);
  }
  void expectFreshFilters() {
    EXPECT_EQ(fields().focusSprintId, std::nullopt);
    EXPECT_EQ(fields().focusQuery, QString());
    EXPECT_TRUE(fields().focusPeople.isEmpty());
    EXPECT_TRUE(fields().focusTags.isEmpty());
    EXPECT_EQ(fields().focusDateScope, FocusDateScope::all);
    EXPECT_EQ(fields().focusWorkflowScope, FocusWorkflowScope::all);
    EXPECT_EQ(fields().focusLayout, 0);
  }
};

// ---- Opening, selecting and closing

TEST_F(WorkspaceTabSessionTest, OpenSelectAndCloseAsATable) {
  struct Case {
    const char* name;
    std::function<void()> act;
    const char* row;
  };
  const Case cases[] = {
      {"a task opened twice keeps one tab",
       [this] {
         openTask(0);
         openTask(1);
         openTask(0);
       },
       "home | *t:0 | t:1"},
      {"a document tab", [this] { session->openDocumentTab(document(0)); }, "home | *d:0"},
      {"a focus board on a wide window is a tab", [this] { openFocus(2); }, "home | *f:2"},
      {"selecting a tab",
       [this] {
         const int first = openTask(0);
         openTask(1);
         session->selectTab(first);
       },
       "home | *t:0 | t:1"},
      {"selecting a uid no tab has changes nothing",
       [this] {
         openTask(0);
         session->selectTab(99);
       },
       "home | *t:0"},
      {"closing the active middle tab activates its right neighbour",
       [this] {
         openTask(0);
         const int middle = openTask(1);
         openTask(2);
         session->selectTab(middle);
         session->requestCloseTab(middle);
       },
       "home | t:0 | *t:2"},
      {"closing the active last tab activates the one before",
       [this] {
         openTask(0);
         session->requestCloseTab(openFocus(1));
       },
       "home | *t:0"},
      {"closing an inactive tab keeps the active one",
       [this] {
         const int first = openTask(0);
         openTask(1);
         session->closeTab(first);
       },
       "home | *t:1"},
      {"the home tab never closes",
       [this] {
         openTask(0);
         session->selectTab(0);
         session->requestCloseTab(0);
         session->closeTab(0);
       },
       "*home | t:0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    freshSession();
    c.act();
    EXPECT_EQ(shortRow(), QString::fromLatin1(c.row));
  }
}

TEST_F(WorkspaceTabSessionTest, EachOperationRebuildsOnceAndRecordsWhatItOpened) {
  session->openTaskTab(task(0));
  EXPECT_EQ(rebuilds, 1);
  EXPECT_EQ(recent.items().front(), (RecentItem{QStringLiteral("task"), taskId(0)}));
  session->openDocumentTab(document(1));
  EXPECT_EQ(recent.items().front(), (RecentItem{QStringLiteral("document"), documentId(1)}));
  session->openFocus(groupId(3), std::nullopt, true);
  EXPECT_EQ(recent.items().front(), (RecentItem{QStringLiteral("group"), groupId(3)}));
  EXPECT_EQ(rebuilds, 3);
  session->selectTab(0);
  EXPECT_EQ(rebuilds, 4);
  EXPECT_TRUE(key(Qt::Key_Tab));
  EXPECT_EQ(rebuilds, 5);
  session->requestCloseTab(activeUid());
  EXPECT_EQ(rebuilds, 6);
  // A change of the row made elsewhere (the bar's drag) rebuilds as well.
  session->tabs().reorder(2, 1);
  EXPECT_EQ(rebuilds, 7);
  // Nothing to do: no rebuild.
  session->closeTab(0);
  session->reconcileTempIds();
  EXPECT_EQ(rebuilds, 7);
}

TEST_F(WorkspaceTabSessionTest, ADirtyInlineFormBlocksOpenSelectCloseAndTheKeys) {
  openTask(0);
  const int focus = openFocus(1);
  fields().inlineFormDirty = true;
  const QString before = shortRow();
  const WorkspaceViewFields shown = fields();
  rebuilds = 0;

  session->openTaskTab(task(2));
  EXPECT_EQ(recent.items().front(), (RecentItem{QStringLiteral("task"), taskId(2)}));
  session->openDocumentTab(document(0));
  EXPECT_EQ(recent.items().front(), (RecentItem{QStringLiteral("document"), documentId(0)}));
  session->openFocus(groupId(4), sprintOf(4), true);
  EXPECT_EQ(recent.items().front(), (RecentItem{QStringLiteral("group"), groupId(4)}));
  session->openTab(Kind::task, taskId(3));
  session->selectTab(0);
  session->requestCloseTab(focus);
  EXPECT_TRUE(key(Qt::Key_W));
  EXPECT_TRUE(key(Qt::Key_Tab));
  EXPECT_TRUE(key(Qt::Key_1));
  EXPECT_TRUE(key(Qt::Key_9, Qt::MetaModifier));

  EXPECT_EQ(shortRow(), before);
  EXPECT_EQ(fields().view, shown.view);
  EXPECT_EQ(fields().focusGroupId, shown.focusGroupId);
  EXPECT_EQ(rebuilds, 0);
  EXPECT_TRUE(refusals.isEmpty());
}

TEST_F(WorkspaceTabSessionTest, AGuardThatRefusesKeepsTheTabAndReportsWhy) {
  const int uid = openTask(0);
  bool saving = true;
  session->guardFor(uid)->canClose = [&saving] { return !saving; };
  rebuilds = 0;

  session->requestCloseTab(uid);
  EXPECT_TRUE(key(Qt::Key_W));
  EXPECT_EQ(refusals, QStringList(2, QString::fromUtf8(WorkspaceTabSession::kCloseRefused)));
  EXPECT_EQ(shortRow(), QStringLiteral("home | *t:0"));
  EXPECT_TRUE(session->hasGuard(uid));
  EXPECT_EQ(rebuilds, 0);

  saving = false;
  session->requestCloseTab(uid);
  EXPECT_EQ(shortRow(), QStringLiteral("*home"));
  EXPECT_FALSE(session->hasGuard(uid));
  EXPECT_EQ(session->visitedEntityTabs().count(uid), 0u);
}

TEST_F(WorkspaceTabSessionTest, TheViewsOwnCloseDoesNotAskTheGuard) {
  const int uid = openTask(0);
  session->guardFor(uid)->canClose = [] { return false; };
  session->closeTab(uid);
  EXPECT_EQ(shortRow(), QStringLiteral("*home"));
  EXPECT_TRUE(refusals.isEmpty());
}

// ---- View snapshots

TEST_F(WorkspaceTabSessionTest, HomeThenAFocusTabThenHomeEachComeBackAsLeft) {
  // The home tab on the canvas.
  fields().view = 0;
  const int focus = openFocus(2);
  EXPECT_EQ(fields().view, 2);
  EXPECT_EQ(fields().focusGroupId, groupId(2));
  EXPECT_EQ(fields().focusOrigin, 0);
  expectFreshFilters();
  setFilters(sprintOf(2, 1), QStringLiteral("informe"));
  fields().focusSelection = {taskId(2)};
  fields().focusDrawerOpen = true;

  session->selectTab(0);
  EXPECT_EQ(fields().view, 0);
  EXPECT_EQ(fields().focusGroupId, std::nullopt);
  expectFreshFilters();
  EXPECT_TRUE(fields().focusSelection.isEmpty());
  EXPECT_FALSE(fields().focusDrawerOpen);

  // The same focus tab, from quick open: its own filters, sprint and layout.
  openFocus(2);
  EXPECT_EQ(activeUid(), focus);
  EXPECT_EQ(fields().view, 2);
  EXPECT_EQ(fields().focusGroupId, groupId(2));
  expectFilters(sprintOf(2, 1), QStringLiteral("informe"));
  EXPECT_TRUE(fields().focusSelection.isEmpty());
  session->selectTab(0);
  EXPECT_EQ(fields().view, 0);
}

TEST_F(WorkspaceTabSessionTest, FromAFocusTabToATaskTabAndBackNothingIsSavedInBetween) {
  fields().view = 4;
  const int focus = openFocus(1);
  setFilters(sprintOf(1), QStringLiteral("pendiente"));
  fields().focusSelection = {taskId(1)};
  const auto saved = session->viewSnapshots();

  openTask(0);
  EXPECT_EQ(session->viewTabUid(), focus);
  EXPECT_EQ(session->viewSnapshots(), saved);
  session->selectTab(focus);
  EXPECT_EQ(session->viewSnapshots(), saved);
  EXPECT_EQ(fields().view, 2);
  expectFilters(sprintOf(1), QStringLiteral("pendiente"));
  // The board underneath was never left: its selection stays.
  EXPECT_EQ(fields().focusSelection, QSet<QString>{taskId(1)});
  EXPECT_EQ(fields().focusOrigin, 4);
}

TEST_F(WorkspaceTabSessionTest, ClosingTheLoadedFocusTabUnderATaskTabBringsHomeBackWithItsOwnView) {
  fields().view = 3;
  const int focus = openFocus(1);
  setFilters(sprintOf(1), QStringLiteral("x"));
  const int taskTab = openTask(0);

  session->closeTab(focus);
  // The task tab stays on top; underneath, the home tab's view.
  EXPECT_EQ(activeUid(), taskTab);
  EXPECT_EQ(session->viewTabUid(), 0);
  EXPECT_EQ(session->viewSnapshots().count(focus), 0u);
  EXPECT_EQ(fields().view, 3);

  session->closeTab(taskTab);
  EXPECT_EQ(shortRow(), QStringLiteral("*home"));
  EXPECT_EQ(fields().view, 3);
  EXPECT_EQ(fields().focusGroupId, std::nullopt);
  expectFreshFilters();
}

TEST_F(WorkspaceTabSessionTest, ARestoredRowShowsItsActiveTab) {
  startSessionWithSaved(1, {{"task", taskId(0)}, {"focus", groupId(3)}});
  EXPECT_EQ(shortRow(), QStringLiteral("home | t:0 | *f:3"));
  EXPECT_EQ(fields().view, 2);
  EXPECT_EQ(fields().focusGroupId, groupId(3));
  EXPECT_EQ(session->viewTabUid(), activeUid());
  // The task tab was never shown.
  EXPECT_TRUE(session->visitedEntityTabs().empty());
}

TEST_F(WorkspaceTabSessionTest, AnAccountSwitchForgetsTheShownTabsAndKeepsTheFieldsAsHome) {
  openTask(0);
  openFocus(1);
  ASSERT_FALSE(session->visitedEntityTabs().empty());
  await(controller->logout());
  seedSampleWorkspace(server, otherUserId, 2);
  await(controller->login(QStringLiteral("beto@example.com"), QStringLiteral("secreto2")));
  ASSERT_EQ(controller->phase, DravelPhase::ready);
  ASSERT_TRUE(waitUntil([&] { return session->tabs().restored(); }));
  EXPECT_EQ(session->tabs().accountKey(), otherUserId);
  EXPECT_EQ(row(), QStringLiteral("*home"));
  EXPECT_TRUE(session->visitedEntityTabs().empty());
  EXPECT_EQ(session->viewTabUid(), 0);
  // What was on screen now counts as the new account's home view.
  EXPECT_EQ(fields().view, 2);
}

// ---- Keys

TEST_F(WorkspaceTabSessionTest, TabKeysAsATable) {
  constexpr auto ctrl = Qt::ControlModifier;
  constexpr auto meta = Qt::MetaModifier;
  constexpr auto shift = Qt::ShiftModifier;
  constexpr auto alt = Qt::AltModifier;
  struct Case {
    const char* name;
    int key;
    Qt::KeyboardModifiers mods;
    bool handled;
    // Of the row home, task, document, focus, with the task active.
    int activeIndex;
    int count = 4;
    bool repeat = false;
    bool dialogAbove = false;
    QEvent::Type type = QEvent::KeyPress;
    double width = 1280;
  };
  const Case cases[] = {
      {"Ctrl+1 selects home", Qt::Key_1, ctrl, true, 0},
      {"Meta+3 selects the third tab", Qt::Key_3, meta, true, 2},
      {"Ctrl+9 selects the last tab", Qt::Key_9, ctrl, true, 3},
      {"Ctrl+5 past the end changes nothing", Qt::Key_5, ctrl, true, 1},
      {"Ctrl+Shift+2 is no tab key", Qt::Key_2, ctrl | shift, false, 1},
      {"Ctrl+Alt+2 is no tab key", Qt::Key_2, ctrl | alt, false, 1},
      {"Ctrl and the keypad's 2 is no tab key", Qt::Key_2, ctrl | Qt::KeypadModifier, false, 1},
      {"a digit alone is no tab key", Qt::Key_2, Qt::NoModifier, false, 1},
      {"Ctrl+Tab cycles right", Qt::Key_Tab, ctrl, true, 2},
      {"Ctrl+Shift+Tab cycles left", Qt::Key_Backtab, ctrl | shift, true, 0},
      {"Ctrl+Tab held keeps cycling", Qt::Key_Tab, ctrl, true, 2, 4, true},
      {"Ctrl+Alt+Tab cycles too", Qt::Key_Tab, ctrl | alt, true, 2},
      {"Meta+Tab is no tab key", Qt::Key_Tab, meta, false, 1},
      {"Ctrl+W closes the active tab", Qt::Key_W, ctrl, true, 1, 3},
      {"Meta+W closes it too", Qt::Key_W, meta, true, 1, 3},
      {"Ctrl+W held never closes", Qt::Key_W, ctrl, true, 1, 4, true},
      {"Ctrl+Shift+W is no tab key", Qt::Key_W, ctrl | shift, false, 1},
      {"Ctrl+Alt+W is no tab key", Qt::Key_W, ctrl | alt, false, 1},
      {"a release is no tab key", Qt::Key_W, ctrl, false, 1, 4, false, false, QEvent::KeyRelease},
      {"a dialog above swallows Ctrl+W", Qt::Key_W, ctrl, true, 1, 4, false, true},
      {"a dialog above passes Ctrl+Tab on", Qt::Key_Tab, ctrl, false, 1, 4, false, true},
      {"a dialog above passes Ctrl+1 on", Qt::Key_1, ctrl, false, 1, 4, false, true},
      {"below 640 there are no tab keys", Qt::Key_1, ctrl, false, 1, 4, false, false, QEvent::KeyPress, 639},
      {"at 640 there are", Qt::Key_1, ctrl, true, 0, 4, false, false, QEvent::KeyPress, 640},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    freshSession();
    const int taskTab = openTask(0);
    session->openDocumentTab(document(0));
    openFocus(1);
    session->selectTab(taskTab);
    session->setWidth(c.width);
    EXPECT_EQ(key(c.key, c.mods, c.repeat, c.dialogAbove, c.type), c.handled);
    EXPECT_EQ(tabCount(), c.count);
    EXPECT_EQ(activeIndex(), c.activeIndex);
  }
}

TEST_F(WorkspaceTabSessionTest, CtrlWOnTheHomeTabIsTakenAndDoesNothing) {
  // Home alone: the tab keys are not in play at all.
  EXPECT_FALSE(key(Qt::Key_W));
  openTask(0);
  EXPECT_TRUE(key(Qt::Key_1));
  rebuilds = 0;
  EXPECT_TRUE(key(Qt::Key_W));
  EXPECT_EQ(shortRow(), QStringLiteral("*home | t:0"));
  EXPECT_EQ(rebuilds, 0);
}

TEST_F(WorkspaceTabSessionTest, TheNumberAndCycleKeysLoadTheTabsView) {
  fields().view = 5;
  openFocus(2);
  EXPECT_TRUE(key(Qt::Key_1));
  EXPECT_EQ(fields().view, 5);
  EXPECT_TRUE(key(Qt::Key_Tab));
  EXPECT_EQ(fields().view, 2);
  EXPECT_EQ(fields().focusGroupId, groupId(2));
}

// ---- Focus boards

TEST_F(WorkspaceTabSessionTest, OpenFocusOnWideAndNarrowWindows) {
  enum class Before { nothing, leftForHome, shown };
  struct Case {
    const char* name;
    double width;
    Before before;
    bool resetView;
    int view;
    int origin;
    std::optional<int> sprint;  // 0 or 1 of group 1's sprints
    const char* query;
    int layout;
    bool selectionKept;
    int tabs;
  };
  const Case cases[] = {
      {"wide, new tab: a fresh view, the sprint ignored", 1280, Before::nothing, false, 2, 4, std::nullopt,
       "", 0, false, 2},
      {"wide, new tab with reset: the sprint asked for", 1280, Before::nothing, true, 2, 4, 0, "", 0, false,
       2},
      {"wide, a tab left before: its own saved view", 1280, Before::leftForHome, false, 2, 4, 1, "informe", 1,
       false, 2},
      {"wide, a tab left before, with reset", 1280, Before::leftForHome, true, 2, 4, 0, "", 0, false, 2},
      {"wide, the tab shown: unchanged", 1280, Before::shown, false, 2, 4, 1, "informe", 1, true, 2},
      {"wide, the tab shown, with reset: selection emptied", 1280, Before::shown, true, 2, 4, 0, "", 0, false,
       2},
      {"narrow: the board with the sprint and a way back", 600, Before::nothing, false, 2, 4, 0, "", 0, true,
       1},
      {"narrow from the board itself: the way back kept", 600, Before::shown, false, 2, 3, 0, "", 0, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    freshSession();
    session->setWidth(c.width);
    fields().view = 4;
    fields().focusMobileColumn = 2;
    if (c.before != Before::nothing) {
      if (c.width >= 640) {
        openFocus(1);
      } else {
        fields().focusGroupId = groupId(1);
        fields().focusOrigin = 3;
        fields().view = 2;
      }
      fields().focusSprintId = sprintOf(1, 1);
      fields().focusQuery = QStringLiteral("informe");
      fields().focusLayout = 1;
    }
    if (c.before == Before::leftForHome) session->selectTab(0);
    fields().focusSelection = {taskId(1)};
    rebuilds = 0;

    session->openFocus(groupId(1), sprintOf(1, 0), c.resetView);
    EXPECT_EQ(rebuilds, 1);
    EXPECT_EQ(tabCount(), c.tabs);
    EXPECT_EQ(fields().view, c.view);
    EXPECT_EQ(fields().focusOrigin, c.origin);
    EXPECT_EQ(fields().focusGroupId, groupId(1));
    EXPECT_EQ(fields().focusSprintId, c.sprint ? std::optional(sprintOf(1, *c.sprint)) : std::nullopt);
    EXPECT_EQ(fields().focusQuery, QString::fromLatin1(c.query));
    EXPECT_EQ(fields().focusLayout, c.layout);
    EXPECT_EQ(fields().focusSelection.isEmpty(), !c.selectionKept);
    EXPECT_EQ(fields().focusMobileColumn, 2);
  }
}

TEST_F(WorkspaceTabSessionTest, ValidateFocusDropsWhatTheControllerLacks) {
  struct Case {
    const char* name;
    std::optional<QString> group;
    std::optional<QString> sprint;
    std::optional<QString> groupAfter;
    std::optional<QString> sprintAfter;
  };
  const QString gone = QStringLiteral("grupo-borrado");
  const QString goneSprint = QStringLiteral("sprint-borrado");
  const Case cases[] = {
      {"a group and its own sprint stay", groupId(1), sprintOf(1), groupId(1), sprintOf(1)},
      {"a deleted group takes its sprint along", gone, sprintOf(1), std::nullopt, std::nullopt},
      {"a sprint of another group is dropped", groupId(1), sprintOf(2), groupId(1), std::nullopt},
      {"a sprint that is gone is dropped", groupId(1), goneSprint, groupId(1), std::nullopt},
      {"without a group any group's sprint stays", std::nullopt, sprintOf(2), std::nullopt, sprintOf(2)},
      {"without a group a sprint that is gone is dropped", std::nullopt, goneSprint, std::nullopt,
       std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fields().focusGroupId = c.group;
    fields().focusSprintId = c.sprint;
    session->validateFocus();
    EXPECT_EQ(fields().focusGroupId, c.groupAfter);
    EXPECT_EQ(fields().focusSprintId, c.sprintAfter);
  }
  // It runs inside a rebuild: it never asks for another.
  EXPECT_EQ(rebuilds, 0);
}

// ---- Temporary ids

TEST_F(WorkspaceTabSessionTest, AFocusTabOnAPendingGroupKeepsTheGroupAfterItsReceiptInItsSavedViewToo) {
  serverDown();
  GroupDraft group;
  group.title = QStringLiteral("Pendiente");
  const auto createdGroup = await(controller->createGroupNow(group));
  ASSERT_TRUE(createdGroup);
  const auto createdTask = await(controller->createTaskNow(draft("Nueva")));
  ASSERT_TRUE(createdTask);
  const QString tmpGroup = createdGroup->id;
  const QString tmpTask = createdTask->id;

  session->openFocus(tmpGroup);
  const int pendingTab = activeUid();
  fields().focusQuery = QStringLiteral("informe");
  // Left for home: the board's view is kept under the temporary id.
  session->selectTab(0);
  ASSERT_EQ(session->viewSnapshots().at(pendingTab).groupId, tmpGroup);
  fields().focusSelection = {tmpTask, taskId(1)};
  fields().expandedGroups = {tmpGroup};
  fields().editingGroupId = tmpGroup;

  back(*controller);
  ASSERT_TRUE(waitUntil(
      [&] { return controller->reboundIds.contains(tmpGroup) && controller->reboundIds.contains(tmpTask); }));
  const QString serverGroup = controller->resolveId(tmpGroup);
  const QString serverTask = controller->resolveId(tmpTask);
  ASSERT_NE(serverGroup, tmpGroup);
  EXPECT_EQ(session->tabs().byUid(pendingTab)->id, serverGroup);
  EXPECT_EQ(session->viewSnapshots().at(pendingTab).groupId, serverGroup);
  EXPECT_EQ(session->viewSnapshots().at(pendingTab).query, QStringLiteral("informe"));
  EXPECT_EQ(fields().focusSelection, (QSet<QString>{serverTask, taskId(1)}));
  EXPECT_EQ(fields().expandedGroups, QSet<QString>{serverGroup});
  EXPECT_EQ(fields().editingGroupId, serverGroup);
  files().expectSaved(
      userId, QStringLiteral(R"({"active":-1,"tabs":[{"kind":"focus","id":"%1"}]})").arg(serverGroup));

  // Shown again, the board keeps its group through the rebuild's checks.
  session->selectTab(pendingTab);
  session->validateFocus();
  EXPECT_EQ(fields().focusGroupId, serverGroup);
  EXPECT_EQ(fields().focusQuery, QStringLiteral("informe"));
  EXPECT_EQ(session->tabBarItem(session->tabs().active()).title, QStringLiteral("Pendiente"));
}

// ---- Tab bar items

TEST_F(WorkspaceTabSessionTest, TabBarItemsAsATable) {
  DocumentDraft plan;
  plan.title = QStringLiteral("Plan");
  plan.status = QStringLiteral("pending");
  plan.urgency = QStringLiteral("medium");
  plan.linkedGroupIds = QStringList{groupId(0)};
  const auto created = await(controller->createDocumentNow(plan));
  ASSERT_TRUE(created);
  ASSERT_TRUE(waitUntil([&] { return controller->reboundIds.contains(created->id); }));
  ASSERT_FALSE(controller->documents.indexOf(created->id));

  const QString gone = QString::fromUtf8(WorkspaceTabSession::kUnavailable);
  struct Case {
    const char* name;
    Kind kind;
    QString id;
    QString title;
    char32_t icon;
    bool closable;
  };
  const Case cases[] = {
      {"home", Kind::home, QString(), QStringLiteral("Inicio"), 0xE0F5, false},
      {"a task", Kind::task, taskId(0), task(0).title, 0xE226, true},
      {"a task that is gone", Kind::task, QStringLiteral("borrada"), gone, 0xE226, true},
      {"a document", Kind::document, documentId(1), QStringLiteral("Documento 2"), 0xE0CC, true},
      {"a document under its temporary id", Kind::document, created->id, QStringLiteral("Plan"), 0xE0CC,
       true},
      {"a document that is gone", Kind::document, QStringLiteral("borrado"), gone, 0xE0CC, true},
      {"a focus board", Kind::focus, groupId(2), QStringLiteral("Proyecto 3"), 0xE29E, true},
      {"a focus board whose group is gone", Kind::focus, QStringLiteral("borrado"), gone, 0xE29E, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const WorkspaceTab tab{7, c.kind, c.id};
    EXPECT_EQ(session->tabBarItem(tab), (WorkspaceTabBarItem{7, c.title, c.icon, c.closable}));
  }
}

}  // namespace
}  // namespace dravel::test
