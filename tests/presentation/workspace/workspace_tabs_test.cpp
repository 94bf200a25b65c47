// The workspace tab row: its operations as tables, and its saved file per
// account on real files (what is written, when, and what comes back).
#include "app/presentation/workspace/workspace_tabs.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <functional>
#include <map>
#include <vector>

#include "tests/presentation/workspace/tabs_fixture.h"

namespace dravel {
namespace {

using Kind = WorkspaceTabKind;
using test::describe;

class WorkspaceTabsTest : public ::testing::Test, protected test::TabFiles {
 protected:
  // A row bound to `key` and restored from its file.
  std::unique_ptr<WorkspaceTabs> restoredRow(const QString& key, const IdResolver& resolve = {},
                                             const TabEntityExists& exists = {}) {
    auto tabs = std::make_unique<WorkspaceTabs>(makeStore());
    tabs->switchAccount(key);
    const SavedTabsRead read = test::await(tabs->readSaved());
    lastRestore = tabs->restore(read, resolve, exists);
    return tabs;
  }

  WorkspaceTabs::Restore lastRestore = WorkspaceTabs::Restore::already;
};

TEST(WorkspaceTabKinds, NamesAreTheSavedOnes) {
  for (const Kind kind : {Kind::home, Kind::task, Kind::document, Kind::focus})
    EXPECT_EQ(workspaceTabKindFromName(workspaceTabKindName(kind)), kind);
  EXPECT_EQ(workspaceTabKindName(Kind::document), QStringLiteral("document"));
  EXPECT_FALSE(workspaceTabKindFromName(QStringLiteral("Task")));
  EXPECT_FALSE(workspaceTabKindFromName(QString()));
}

TEST_F(WorkspaceTabsTest, OperationsOnTheRow) {
  // Every case starts from home | t:a | d:b | f:c (uids 0 to 3) with the tab
  // at `activeIndex` active.
  struct Case {
    const char* name;
    int activeIndex;
    std::function<void(WorkspaceTabs&)> operation;
    const char* row;
    int notifications;
  };
  const Case cases[] = {
      {"open a new tab: appended and active", 0, [](auto& t) { t.open(Kind::task, QStringLiteral("e")); },
       "home | t:a | d:b | f:c | *t:e", 1},
      {"open an existing tab: activated, not added", 0,
       [](auto& t) { t.open(Kind::document, QStringLiteral("b")); }, "home | t:a | *d:b | f:c", 1},
      {"open the active tab: still notified", 2, [](auto& t) { t.open(Kind::document, QStringLiteral("b")); },
       "home | t:a | *d:b | f:c", 1},
      {"open the same id as another kind: a tab of its own", 0,
       [](auto& t) { t.open(Kind::focus, QStringLiteral("a")); }, "home | t:a | d:b | f:c | *f:a", 1},
      {"activate a tab", 0, [](auto& t) { t.activate(3); }, "home | t:a | d:b | *f:c", 1},
      {"activate the active tab", 1, [](auto& t) { t.activate(1); }, "home | *t:a | d:b | f:c", 0},
      {"activate an unknown uid", 1, [](auto& t) { t.activate(42); }, "home | *t:a | d:b | f:c", 0},
      {"activate index 0: home", 2, [](auto& t) { t.activateIndex(0); }, "*home | t:a | d:b | f:c", 1},
      {"activate an index past the end", 2, [](auto& t) { t.activateIndex(4); }, "home | t:a | *d:b | f:c",
       0},
      {"activate a negative index", 2, [](auto& t) { t.activateIndex(-1); }, "home | t:a | *d:b | f:c", 0},
      {"activate the last", 0, [](auto& t) { t.activateLast(); }, "home | t:a | d:b | *f:c", 1},
      {"cycle right", 1, [](auto& t) { t.cycle(+1); }, "home | t:a | *d:b | f:c", 1},
      {"cycle right from the last: home", 3, [](auto& t) { t.cycle(+1); }, "*home | t:a | d:b | f:c", 1},
      {"cycle left from home: the last", 0, [](auto& t) { t.cycle(-1); }, "home | t:a | d:b | *f:c", 1},
      {"close the active middle tab: its right neighbour", 2, [](auto& t) { EXPECT_TRUE(t.close(2)); },
       "home | t:a | *f:c", 1},
      {"close the active last tab: the one before", 3, [](auto& t) { EXPECT_TRUE(t.close(3)); },
       "home | t:a | *d:b", 1},
      {"close an inactive tab: the active stays", 3, [](auto& t) { EXPECT_TRUE(t.close(1)); },
       "home | d:b | *f:c", 1},
      {"close the home tab: refused", 0, [](auto& t) { EXPECT_FALSE(t.close(0)); }, "*home | t:a | d:b | f:c",
       0},
      {"close an unknown uid: refused", 1, [](auto& t) { EXPECT_FALSE(t.close(9)); },
       "home | *t:a | d:b | f:c", 0},
      {"reorder to index 0: lands at 1", 1, [](auto& t) { t.reorder(3, 0); }, "home | f:c | *t:a | d:b", 1},
      {"reorder past the end: lands last", 1, [](auto& t) { t.reorder(1, 9); }, "home | d:b | f:c | *t:a", 1},
      {"reorder the home tab: nothing", 1, [](auto& t) { t.reorder(0, 2); }, "home | *t:a | d:b | f:c", 0},
      {"reorder from past the end: nothing", 1, [](auto& t) { t.reorder(4, 1); }, "home | *t:a | d:b | f:c",
       0},
      {"reorder onto itself: nothing", 1, [](auto& t) { t.reorder(2, 2); }, "home | *t:a | d:b | f:c", 0},
      {"retarget a focus tab", 3, [](auto& t) { t.retarget(3, QStringLiteral("g")); },
       "home | t:a | d:b | *f:g", 1},
      {"retarget to the same id", 3, [](auto& t) { t.retarget(3, QStringLiteral("c")); },
       "home | t:a | d:b | *f:c", 0},
      {"retarget the home tab: it keeps its id", 0, [](auto& t) { t.retarget(0, QStringLiteral("x")); },
       "*home | t:a | d:b | f:c", 0},
      {"retarget an unknown uid", 0, [](auto& t) { t.retarget(7, QStringLiteral("x")); },
       "*home | t:a | d:b | f:c", 0},
      {"remap temporary ids: one notification", 1,
       [](auto& t) {
         t.remapIds([](const QString& id) {
           return id == QLatin1String("c") || id == QLatin1String("a") ? id + u'9' : id;
         });
       },
       "home | *t:a9 | d:b | f:c9", 1},
      {"remap without a temporary id", 1, [](auto& t) { t.remapIds([](const QString& id) { return id; }); },
       "home | *t:a | d:b | f:c", 0},
      {"remap leaves the home tab's empty id", 0,
       [](auto& t) { t.remapIds([](const QString& id) { return id + u'!'; }); }, "*home | t:a! | d:b! | f:c!",
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WorkspaceTabs tabs(makeStore());
    tabs.open(Kind::task, QStringLiteral("a"));
    tabs.open(Kind::document, QStringLiteral("b"));
    tabs.open(Kind::focus, QStringLiteral("c"));
    tabs.activateIndex(c.activeIndex);
    QSignalSpy notified(&tabs, &WorkspaceTabs::changed);
    c.operation(tabs);
    EXPECT_EQ(describe(tabs), QString::fromLatin1(c.row));
    EXPECT_EQ(notified.count(), c.notifications);
    EXPECT_EQ(tabs.home(), (WorkspaceTab{0, Kind::home, QString()}));
  }
}

TEST_F(WorkspaceTabsTest, CycleWithTheHomeTabAloneChangesNothing) {
  WorkspaceTabs tabs(makeStore());
  QSignalSpy notified(&tabs, &WorkspaceTabs::changed);
  tabs.cycle(+1);
  tabs.cycle(-1);
  EXPECT_EQ(describe(tabs), QStringLiteral("*home"));
  EXPECT_EQ(notified.count(), 0);
}

TEST_F(WorkspaceTabsTest, UidsAreNeverReusedNotEvenAfterAnAccountSwitch) {
  WorkspaceTabs tabs(makeStore());
  EXPECT_EQ(tabs.open(Kind::task, QStringLiteral("a")).uid, 1);
  EXPECT_TRUE(tabs.close(1));
  EXPECT_EQ(tabs.open(Kind::task, QStringLiteral("a")).uid, 2);
  tabs.switchAccount(QStringLiteral("u2"));
  EXPECT_EQ(describe(tabs), QStringLiteral("*home"));
  EXPECT_EQ(tabs.open(Kind::task, QStringLiteral("a")).uid, 3);
  EXPECT_FALSE(tabs.byUid(2));
  EXPECT_EQ(tabs.byUid(3)->id, QStringLiteral("a"));
}

TEST_F(WorkspaceTabsTest, NothingIsSavedBeforeTheAccountsRowWasReadBack) {
  writeSaved(QStringLiteral("u1"), R"({"active":0,"tabs":[{"kind":"task","id":"t1"}]})");
  WorkspaceTabs tabs(makeStore());
  tabs.open(Kind::task, QStringLiteral("before-account"));
  tabs.switchAccount(QStringLiteral("u1"));
  tabs.open(Kind::focus, QStringLiteral("g1"));
  tabs.reorder(1, 1);
  settle();
  EXPECT_EQ(saved(QStringLiteral("u1")),
            QStringLiteral(R"({"active":0,"tabs":[{"kind":"task","id":"t1"}]})"));

  // The saved row goes first; the tab opened meanwhile stays active after it.
  EXPECT_EQ(tabs.restore(test::await(tabs.readSaved()), {}), WorkspaceTabs::Restore::restored);
  EXPECT_EQ(describe(tabs), QStringLiteral("home | t:t1 | *f:g1"));
  expectSaved(QStringLiteral("u1"),
              R"({"active":1,"tabs":[{"kind":"task","id":"t1"},{"kind":"focus","id":"g1"}]})");
  // A second restore does nothing.
  EXPECT_EQ(tabs.restore(SavedTabsRead::missing(), {}), WorkspaceTabs::Restore::already);
  EXPECT_EQ(describe(tabs), QStringLiteral("home | t:t1 | *f:g1"));
}

TEST_F(WorkspaceTabsTest, EachAccountsRowSurvivesARestart) {
  {
    auto ana = restoredRow(QStringLiteral("ana"));
    EXPECT_EQ(lastRestore, WorkspaceTabs::Restore::started);
    ana->open(Kind::task, QStringLiteral("t1"));
    ana->open(Kind::document, QStringLiteral("d1"));
    ana->open(Kind::focus, QStringLiteral("g1"));
    ana->activateIndex(2);
    ana->reorder(3, 1);
    expectSaved(
        QStringLiteral("ana"),
        R"({"active":2,"tabs":[{"kind":"focus","id":"g1"},{"kind":"task","id":"t1"},{"kind":"document","id":"d1"}]})");
    auto beto = restoredRow(QStringLiteral("beto"));
    beto->open(Kind::task, QStringLiteral("b1"));
    expectSaved(QStringLiteral("beto"), R"({"active":0,"tabs":[{"kind":"task","id":"b1"}]})");
  }
  // A new process: fresh rows and stores over the same folder.
  auto ana = restoredRow(QStringLiteral("ana"));
  EXPECT_EQ(lastRestore, WorkspaceTabs::Restore::restored);
  EXPECT_EQ(describe(*ana), QStringLiteral("home | f:g1 | t:t1 | *d:d1"));
  auto beto = restoredRow(QStringLiteral("beto"));
  EXPECT_EQ(describe(*beto), QStringLiteral("home | *t:b1"));
  auto carla = restoredRow(QStringLiteral("carla"));
  EXPECT_EQ(describe(*carla), QStringLiteral("*home"));
}

TEST_F(WorkspaceTabsTest, RestoreReadsWhatTheFileHolds) {
  const auto resolve = [](const QString& id) {
    return id == QLatin1String("tmp_1") ? QStringLiteral("t9") : id;
  };
  // Every entity is there but the task "gone"; the server id "t9" of "tmp_1" is.
  const auto exists = [](Kind kind, const QString& id) {
    return !(kind == Kind::task && id == QLatin1String("gone")) && id != QLatin1String("tmp_1");
  };
  using R = WorkspaceTabs::Restore;
  struct Case {
    const char* name;
    const char* file;
    R outcome;
    const char* row;
    const char* written;
  };
  const Case cases[] = {
      {"a tab whose entity is gone is dropped; active counts it",
       R"({"active":1,"tabs":[{"kind":"task","id":"gone"},{"kind":"document","id":"d1"}]})", R::restored,
       "home | *d:d1", R"({"active":0,"tabs":[{"kind":"document","id":"d1"}]})"},
      {"only the kind named is asked about", R"({"active":0,"tabs":[{"kind":"document","id":"gone"}]})",
       R::restored, "home | *d:gone", R"({"active":0,"tabs":[{"kind":"document","id":"gone"}]})"},
      {"unknown kinds, the home kind and entries of the wrong shape are dropped; active counts them",
       R"({"active":5,"tabs":[{"kind":"home","id":""},{"kind":"Task","id":"t1"},7,{"kind":"task","id":3},)"
       R"({"kind":"task"},{"kind":"focus","id":"g1"},{"kind":"task","id":""}]})",
       R::restored, "home | *f:g1", R"({"active":0,"tabs":[{"kind":"focus","id":"g1"}]})"},
      {"duplicates are dropped, after their temporary ids are resolved",
       R"({"active":1,"tabs":[{"kind":"task","id":"t9"},{"kind":"task","id":"tmp_1"},{"kind":"document","id":"t9"}]})",
       R::restored, "*home | t:t9 | d:t9",
       R"({"active":-1,"tabs":[{"kind":"task","id":"t9"},{"kind":"document","id":"t9"}]})"},
      {"an active index written as a fraction",
       R"({"active":1.0,"tabs":[{"kind":"task","id":"a"},{"kind":"task","id":"b"}]})", R::restored,
       "home | t:a | *t:b", R"({"active":1,"tabs":[{"kind":"task","id":"a"},{"kind":"task","id":"b"}]})"},
      {"an active index that is text", R"({"active":"0","tabs":[{"kind":"task","id":"a"}]})", R::restored,
       "*home | t:a", R"({"active":-1,"tabs":[{"kind":"task","id":"a"}]})"},
      {"not JSON: replaced", "{tabs", R::replaced, "*home", R"({"active":-1,"tabs":[]})"},
      {"an empty file: replaced", "", R::replaced, "*home", R"({"active":-1,"tabs":[]})"},
      {"not an object: replaced", R"([{"kind":"task","id":"a"}])", R::replaced, "*home",
       R"({"active":-1,"tabs":[]})"},
      {"tabs that are not a list: replaced", R"({"active":0,"tabs":{"kind":"task"}})", R::replaced, "*home",
       R"({"active":-1,"tabs":[]})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeSaved(QStringLiteral("u1"), c.file);
    auto tabs = restoredRow(QStringLiteral("u1"), resolve, exists);
    EXPECT_EQ(lastRestore, c.outcome);
    EXPECT_EQ(describe(*tabs), QString::fromUtf8(c.row));
    expectSaved(QStringLiteral("u1"), QString::fromUtf8(c.written));
  }
}

TEST_F(WorkspaceTabsTest, AReadErrorRestoresNothingAndNeverOverwritesTheFile) {
  // A folder where the file should be: the store cannot read it.
  ASSERT_TRUE(QDir().mkpath(filePath(QStringLiteral("u1"))));
  auto tabs = restoredRow(QStringLiteral("u1"));
  EXPECT_EQ(lastRestore, WorkspaceTabs::Restore::unreadable);
  EXPECT_FALSE(tabs->restored());
  tabs->open(Kind::task, QStringLiteral("t1"));
  settle();
  EXPECT_TRUE(QFileInfo(filePath(QStringLiteral("u1"))).isDir());

  // Once the file reads again, its row comes back ahead of the open tab.
  ASSERT_TRUE(QDir(filePath(QStringLiteral("u1"))).removeRecursively());
  writeSaved(QStringLiteral("u1"), R"({"active":0,"tabs":[{"kind":"document","id":"d1"}]})");
  EXPECT_EQ(tabs->restore(test::await(tabs->readSaved()), {}), WorkspaceTabs::Restore::restored);
  EXPECT_EQ(describe(*tabs), QStringLiteral("home | d:d1 | *t:t1"));
  expectSaved(QStringLiteral("u1"),
              R"({"active":1,"tabs":[{"kind":"document","id":"d1"},{"kind":"task","id":"t1"}]})");
}

TEST_F(WorkspaceTabsTest, EveryChangeAfterTheRestoreIsSavedTheLastOneWinning) {
  auto tabs = restoredRow(QStringLiteral("u1"));
  for (int i = 0; i < 20; ++i) tabs->open(Kind::task, QStringLiteral("t%1").arg(i));
  EXPECT_TRUE(tabs->close(tabs->active().uid));
  tabs->open(Kind::task, QStringLiteral("t0"));
  EXPECT_EQ(tabs->savedRow()["active"], 0);
  expectSaved(QStringLiteral("u1"), QString::fromStdString(json::compact(tabs->savedRow())));
}

}  // namespace
}  // namespace dravel
