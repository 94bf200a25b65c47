// The tab row bound to a controller signed in at the local workspace server:
// the saved row comes back once the workspace loaded, even when part of it
// failed to load, less the tabs of entities deleted meanwhile; a file that
// cannot be read is never written over; and
// temporary ids become server ids in the row and in the saved views.
#include "app/presentation/workspace/workspace_tabs_binding.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroTimer>
#include <QFileInfo>

#include "app/presentation/workspace/view_snapshot.h"
#include "tests/presentation/workspace/tabs_fixture.h"
#include "tests/state/controller/drain_fixture.h"

namespace dravel::test {
namespace {

using Kind = WorkspaceTabKind;

// What the screen wires up: the row, its binding, a sync per notification.
struct TabsScreen {
  TabsScreen(DravelController& controller, std::shared_ptr<WorkspaceTabsStore> store)
      : tabs(std::move(store)), binding(tabs, controller) {
    QObject::connect(&controller, &DravelController::changed, &binding, [this] { binding.sync(); });
    QObject::connect(&binding, &WorkspaceTabsBinding::tabsRestored, &binding, [this] { ++restores; });
    binding.sync();
  }
  WorkspaceTabs tabs;
  WorkspaceTabsBinding binding;
  int restores = 0;
};

// Holds every read until `release()`.
class HeldReadStore final : public WorkspaceTabsStore {
 public:
  explicit HeldReadStore(std::shared_ptr<WorkspaceTabsStore> inner) : _inner(std::move(inner)) {}
  QCoro::Task<SavedTabsRead> read(QString key) override {
    auto inner = _inner;
    auto open = _open;
    while (!*open) co_await QCoro::sleepFor(std::chrono::milliseconds(1));
    auto reading = inner->read(std::move(key));
    SavedTabsRead read = co_await std::move(reading);
    co_return read;
  }
  QCoro::Task<> write(QString key, QString text) override {
    return _inner->write(std::move(key), std::move(text));
  }
  void release() { *_open = true; }

 private:
  std::shared_ptr<WorkspaceTabsStore> _inner;
  std::shared_ptr<bool> _open = std::make_shared<bool>(false);
};

class WorkspaceTabsBindingTest : public DrainFixture, protected TabFiles {
 protected:
  [[nodiscard]] QString documentId(int n) const {
    return userId + QStringLiteral("-doc-") + QString::number(n);
  }
  [[nodiscard]] QString savedRow(const QString& body) const {
    return QStringLiteral(R"({"active":%1})").arg(body);
  }
  [[nodiscard]] QString taskAndDocument() const {
    return savedRow(QStringLiteral(R"(1,"tabs":[{"kind":"task","id":"%1"},{"kind":"document","id":"%2"}])")
                        .arg(taskId(0), documentId(0)));
  }
};

TEST_F(WorkspaceTabsBindingTest, ADocumentTabSurvivesASignInWhoseDocumentsFailedToLoad) {
  writeSaved(userId, taskAndDocument());
  server.fail("GET", QStringLiteral("/api/documents"),
              Fault{.answer = HttpAnswer::error(500, QStringLiteral("Error.")), .times = -1});
  auto controller = makeController(makeRepository());
  TabsScreen screen(*controller, makeStore());
  await(controller->login(kAnaEmail, kAnaPassword));
  ASSERT_EQ(controller->phase, DravelPhase::ready);
  ASSERT_TRUE(controller->documentsError);
  ASSERT_TRUE(controller->documents.empty());

  ASSERT_TRUE(waitUntil([&] { return screen.tabs.restored(); }));
  EXPECT_EQ(screen.restores, 1);
  EXPECT_EQ(describe(screen.tabs), QStringLiteral("home | t:%1 | *d:%2").arg(taskId(0), documentId(0)));
  expectSaved(userId, taskAndDocument());
}

TEST_F(WorkspaceTabsBindingTest, ATabWhoseEntityWasDeletedElsewhereIsDroppedAtSignIn) {
  const QString row =
      savedRow(QStringLiteral(R"(2,"tabs":[{"kind":"task","id":"%1"},{"kind":"focus","id":"%2"},)"
                              R"({"kind":"document","id":"%3"},{"kind":"focus","id":"gone"}])")
                   .arg(taskId(0), groupId(0), documentId(0)));
  writeSaved(userId, row);
  // Deleted on another device since the row was saved.
  server.collection(QStringLiteral("tasks")).erase(taskId(0).toStdString());
  auto controller = makeController(makeRepository());
  TabsScreen screen(*controller, makeStore());
  await(controller->login(kAnaEmail, kAnaPassword));
  ASSERT_EQ(controller->phase, DravelPhase::ready);
  ASSERT_FALSE(controller->tasks.empty());

  ASSERT_TRUE(waitUntil([&] { return screen.tabs.restored(); }));
  EXPECT_EQ(describe(screen.tabs), QStringLiteral("home | f:%1 | *d:%2").arg(groupId(0), documentId(0)));
  expectSaved(userId, QStringLiteral(
                          R"({"active":1,"tabs":[{"kind":"focus","id":"%1"},{"kind":"document","id":"%2"}]})")
                          .arg(groupId(0), documentId(0)));
}

TEST_F(WorkspaceTabsBindingTest, AnUnreadableFileIsNeverWrittenOverAndIsReadAgainLater) {
  // A folder where the file should be: every read of it fails.
  ASSERT_TRUE(QDir().mkpath(filePath(userId)));
  auto controller = signedIn();
  TabsScreen screen(*controller, makeStore());
  settle();
  EXPECT_EQ(screen.tabs.accountKey(), userId);
  EXPECT_FALSE(screen.tabs.restored());
  screen.tabs.open(Kind::task, taskId(1));
  controller->_notify();
  settle();
  EXPECT_FALSE(screen.tabs.restored());
  EXPECT_TRUE(QFileInfo(filePath(userId)).isDir());

  // The error passes; the next notification reads the file again.
  ASSERT_TRUE(QDir(filePath(userId)).removeRecursively());
  writeSaved(userId, taskAndDocument());
  controller->_notify();
  ASSERT_TRUE(waitUntil([&] { return screen.tabs.restored(); }));
  EXPECT_EQ(describe(screen.tabs),
            QStringLiteral("home | t:%1 | d:%2 | *t:%3").arg(taskId(0), documentId(0), taskId(1)));
  expectSaved(userId, QString::fromStdString(json::compact(screen.tabs.savedRow())));
}

TEST_F(WorkspaceTabsBindingTest, AReadThatEndsInAnotherSessionWaitsForTheNextNotification) {
  writeSaved(userId, taskAndDocument());
  auto controller = signedIn();
  auto held = std::make_shared<HeldReadStore>(makeStore());
  TabsScreen screen(*controller, held);
  // A session restore while the read is on its way: its lists are not the
  // ones the read was waited for.
  ++controller->epoch;
  held->release();
  settle();
  EXPECT_FALSE(screen.tabs.restored());
  EXPECT_EQ(screen.restores, 0);

  controller->_notify();
  EXPECT_TRUE(screen.tabs.restored());
  EXPECT_EQ(screen.restores, 1);
  EXPECT_EQ(describe(screen.tabs), QStringLiteral("home | t:%1 | *d:%2").arg(taskId(0), documentId(0)));
}

TEST_F(WorkspaceTabsBindingTest, AnAccountsRowWaitsForItsWorkspaceAndIsItsOwn) {
  writeSaved(userId, taskAndDocument());
  auto controller = signedIn();
  TabsScreen screen(*controller, makeStore());
  ASSERT_TRUE(waitUntil([&] { return screen.tabs.restored(); }));
  const int lastUid = screen.tabs.tabs().back().uid;

  // Another user whose workspace is empty: a row of its own, not restored
  // (and not saved) until the workspace holds something.
  await(controller->logout());
  await(controller->login(QStringLiteral("beto@example.com"), QStringLiteral("secreto2")));
  ASSERT_EQ(controller->phase, DravelPhase::ready);
  settle();
  EXPECT_EQ(screen.tabs.accountKey(), otherUserId);
  EXPECT_EQ(describe(screen.tabs), QStringLiteral("*home"));
  EXPECT_FALSE(screen.tabs.restored());
  const WorkspaceTab opened = screen.tabs.open(Kind::focus, QStringLiteral("g-beto"));
  EXPECT_GT(opened.uid, lastUid);
  settle();
  EXPECT_EQ(saved(otherUserId), QStringLiteral("-"));

  seedSampleWorkspace(server, otherUserId, 2);
  await(controller->refresh());
  ASSERT_TRUE(waitUntil([&] { return screen.tabs.restored(); }));
  expectSaved(otherUserId, QStringLiteral(R"({"active":0,"tabs":[{"kind":"focus","id":"g-beto"}]})"));
  EXPECT_EQ(saved(userId), taskAndDocument());
}

TEST_F(WorkspaceTabsBindingTest, AFocusTabOpenedOnAPendingGroupKeepsTheGroupAfterItsReceipt) {
  auto controller = ready();
  TabsScreen screen(*controller, makeStore());
  ASSERT_TRUE(waitUntil([&] { return screen.tabs.restored(); }));
  serverDown();
  GroupDraft draft;
  draft.title = QStringLiteral("Pendiente");
  const auto created = await(controller->createGroupNow(draft));
  ASSERT_TRUE(created);
  const QString temporary = created->id;
  const WorkspaceTab focus = screen.tabs.open(Kind::focus, temporary);

  // The screen left the focus tab for home: its view is kept as a snapshot.
  ViewSnapshots snapshots;
  ViewSnapshot left = ViewSnapshot::freshFor(focus);
  left.query = QStringLiteral("informe");
  left.layout = 1;
  snapshots[focus.uid] = left;
  snapshots[0] = ViewSnapshot::freshFor(screen.tabs.home());
  std::optional<QString> focusGroupId = temporary;

  back(*controller);
  ASSERT_TRUE(waitUntil([&] { return controller->reboundIds.contains(temporary); }));
  const QString serverId = controller->resolveId(temporary);
  const IdResolver resolve = [&](const QString& id) { return controller->resolveId(id); };
  screen.tabs.remapIds(resolve);
  EXPECT_TRUE(remapViewSnapshots(snapshots, resolve));
  EXPECT_TRUE(remapId(focusGroupId, resolve));
  EXPECT_FALSE(remapViewSnapshots(snapshots, resolve)) << "nothing left to rewrite";

  EXPECT_EQ(screen.tabs.byUid(focus.uid)->id, serverId);
  ViewSnapshot expected = left;
  expected.groupId = serverId;
  EXPECT_EQ(snapshots[focus.uid], expected);
  EXPECT_EQ(snapshots[0], ViewSnapshot{});
  EXPECT_EQ(focusGroupId, serverId);
  EXPECT_TRUE(controller->groups.find([&](const TaskGroup& g) { return g.id == *expected.groupId; }));
  expectSaved(userId, QStringLiteral(R"({"active":0,"tabs":[{"kind":"focus","id":"%1"}]})").arg(serverId));
}

TEST(ViewSnapshotIds, TemporaryIdsAreRewrittenInSnapshotsAndSets) {
  const IdResolver resolve = [](const QString& id) {
    return id.startsWith(QLatin1String("tmp_")) ? id.mid(4) : id;
  };
  ViewSnapshot withSprint;
  withSprint.groupId = QStringLiteral("g1");
  withSprint.sprintId = QStringLiteral("tmp_s1");
  ViewSnapshot final = withSprint;
  final.sprintId = QStringLiteral("s1");
  EXPECT_EQ(withSprint.remapped(resolve), final);
  EXPECT_EQ(final.remapped(resolve), std::nullopt);
  EXPECT_EQ(ViewSnapshot{}.remapped(resolve), std::nullopt);

  // The focus selection holds task ids; the one confirmed is kept under its server id.
  QSet<QString> selection{QStringLiteral("tmp_t1"), QStringLiteral("t2")};
  EXPECT_TRUE(remapIdSet(selection, resolve));
  EXPECT_EQ(selection, (QSet<QString>{QStringLiteral("t1"), QStringLiteral("t2")}));
  EXPECT_FALSE(remapIdSet(selection, resolve));
  std::optional<QString> none;
  EXPECT_FALSE(remapId(none, resolve));
}

}  // namespace
}  // namespace dravel::test
