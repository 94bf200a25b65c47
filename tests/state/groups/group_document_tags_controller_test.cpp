#include "app/state/groups/group_document_tags_controller.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroSignal>
#include <QTemporaryDir>
#include <deque>

#include "app/models/base/errors.h"
#include "app/platform/memory_secret_store.h"
#include "tests/support/test_support.h"

namespace dravel {

// Holds a tag read until the test releases it.
class TagsGate : public QObject {
  Q_OBJECT
 signals:
  void opened();
};

namespace {

// Answers each group's tags from a table; a status in `failWith` fails the
// read instead, and `hold` keeps reads waiting until `release`.
class ScriptedTagsApi final : public GroupDocumentTagsApi {
 public:
  QCoro::Task<std::vector<FocusTag>> loadGroupDocumentTags(QString groupId) override {
    ++calls;
    while (hold) co_await qCoro(&gate, &TagsGate::opened);
    if (failWith) {
      if (*failWith == 0) throw DravelException(QStringLiteral("sin red"));
      throw DravelException(QStringLiteral("rechazado"), *failWith);
    }
    std::vector<FocusTag> tags = answers[groupId];
    co_return tags;
  }
  void release() {
    hold = false;
    emit gate.opened();
  }

  std::map<QString, std::vector<FocusTag>> answers;
  // 0 for a transport failure.
  std::optional<int> failWith;
  bool hold = false;
  int calls = 0;
  TagsGate gate;
};

FocusTag tag(const char* id, std::optional<QString> owner = QStringLiteral("u1")) {
  return FocusTag{QString::fromLatin1(id), QString::fromLatin1(id).toUpper(), QStringLiteral("#fff"),
                  std::move(owner)};
}

TaskDocument document(const char* id, QStringList groups, std::optional<QStringList> tags,
                      const char* owner = "u1") {
  TaskDocument doc;
  doc.id = QString::fromLatin1(id);
  doc.userId = QString::fromLatin1(owner);
  doc.linkedGroupIdsKnown = true;
  doc.linkedGroupIds = std::move(groups);
  doc.tagIds = std::move(tags);
  return doc;
}

TaskGroup group(const char* id, const char* owner = "u1") {
  TaskGroup g;
  g.id = QString::fromLatin1(id);
  g.userId = QString::fromLatin1(owner);
  return g;
}

QStringList tagIds(const std::vector<FocusTag>& tags) {
  QStringList ids;
  for (const FocusTag& t : tags) ids << t.id;
  return ids;
}

const WorkspaceScope kScope{QUrl(QStringLiteral("https://example.test")), QStringLiteral("u1")};

class GroupDocumentTagsTest : public ::testing::Test {
 protected:
  GroupDocumentTagsTest() {
    api->answers[QStringLiteral("g1")] = {tag("a"), tag("b"), tag("noowner", std::nullopt),
                                          tag("other", "u2")};
    workspace.groups = {group("g1"), group("g2")};
    workspace.documents = {document("d1", {"g1"}, QStringList{"a", "other"}),
                           document("d2", {"g1", "g2"}, QStringList{"b", "noowner"}),
                           document("hidden", {"g1"}, QStringList{"c"})};
    api->answers[QStringLiteral("g1")].push_back(tag("c"));
  }

  std::unique_ptr<GroupDocumentTagsController> make(std::shared_ptr<ScriptedTagsApi> repository) {
    auto controller = std::make_unique<GroupDocumentTagsController>(
        [this] { return signedIn ? std::optional(QStringLiteral("u1")) : std::nullopt; }, repository,
        [this] { return std::optional(QStringLiteral("client:") + QString::number(epoch)); },
        [this](const QString& kind, const QString& id) { return !denied.contains(kind + u':' + id); },
        [this] { ++notified; }, [this] { return offline; }, kScope.origin, store,
        [this]() -> QCoro::Task<> {
          ++logouts;
          co_return;
        });
    controller->updateProjection(workspace);
    return controller;
  }

  Json cacheRecord() {
    return test::await(store->read(kScope, QString::fromLatin1(kGroupDocumentTagsRecord))).value_or(Json());
  }
  bool cached(const char* groupId) {
    const Json record = cacheRecord();
    return record.contains("entries") && record["entries"].contains(groupId);
  }

  QTemporaryDir dir;
  std::shared_ptr<EncryptedWorkspaceStore> store =
      std::make_shared<EncryptedWorkspaceStore>(dir.path(), std::make_shared<MemorySecretStore>());
  std::shared_ptr<ScriptedTagsApi> api = std::make_shared<ScriptedTagsApi>();
  Workspace workspace;
  QSet<QString> denied{QStringLiteral("document:hidden")};
  bool signedIn = true;
  bool offline = false;
  int epoch = 1;
  int notified = 0;
  int logouts = 0;
};

TEST_F(GroupDocumentTagsTest, LoadPublishesTheReadableOwnedTagsAndKeepsACopy) {
  auto controller = make(api);
  test::await(controller->load(QStringLiteral("g1")));
  const GroupDocumentTagsView& view = controller->view(QStringLiteral("g1"));
  EXPECT_EQ(tagIds(view.tags), (QStringList{"a", "b"}))
      << "no owner, another owner and an unreadable document drop out";
  EXPECT_EQ(view.state, kTagsStateCurrent);
  EXPECT_FALSE(view.refreshing);
  EXPECT_FALSE(view.error);
  ASSERT_TRUE(cached("g1"));
  EXPECT_EQ(cacheRecord()["entries"]["g1"]["tags"].size(), 2u);

  // Another window of the same account without a connection shows the copy.
  auto unreachable = std::make_shared<ScriptedTagsApi>();
  unreachable->failWith = 0;
  auto offlineController = make(unreachable);
  test::await(offlineController->load(QStringLiteral("g1")));
  const GroupDocumentTagsView& copy = offlineController->view(QStringLiteral("g1"));
  EXPECT_EQ(tagIds(copy.tags), (QStringList{"a", "b"}));
  EXPECT_EQ(copy.state, kTagsStateOffline);
  EXPECT_EQ(copy.error, kTagsRefreshFailedMessage);
}

TEST_F(GroupDocumentTagsTest, FailuresWithoutACopyAndRefusals) {
  auto controller = make(api);
  api->failWith = 500;
  test::await(controller->load(QStringLiteral("g2")));
  EXPECT_EQ(controller->view(QStringLiteral("g2")).state, kTagsStateStale);
  EXPECT_EQ(controller->view(QStringLiteral("g2")).error, kTagsAndCopyFailedMessage);

  api->failWith = 403;
  test::await(controller->load(QStringLiteral("g2")));
  EXPECT_EQ(controller->view(QStringLiteral("g2")).state, kTagsStateDenied);

  api->failWith = 401;
  test::await(controller->load(QStringLiteral("g1")));
  EXPECT_EQ(logouts, 1);
  EXPECT_FALSE(controller->view(QStringLiteral("g1")).refreshing);
}

TEST_F(GroupDocumentTagsTest, UpdateProjectionDropsGoneGroupsReloadsChangedDocumentsAndDeniesNewOwners) {
  auto controller = make(api);
  test::await(controller->load(QStringLiteral("g1")));
  test::await(controller->load(QStringLiteral("g2")));
  ASSERT_EQ(api->calls, 2);

  // Same documents: republished, nothing read again.
  controller->updateProjection(workspace);
  EXPECT_EQ(api->calls, 2);
  EXPECT_EQ(tagIds(controller->view(QStringLiteral("g1")).tags), (QStringList{"a", "b"}));

  // d1 loses tag "a": republished at once without it, then read again.
  workspace.documents[0].tagIds = QStringList{"other"};
  api->hold = true;
  controller->updateProjection(workspace);
  EXPECT_EQ(tagIds(controller->view(QStringLiteral("g1")).tags), QStringList{"b"});
  EXPECT_TRUE(controller->view(QStringLiteral("g1")).refreshing);
  EXPECT_EQ(api->calls, 3) << "only g1 links d1";
  api->release();
  ASSERT_TRUE(test::waitUntil([&] { return !controller->view(QStringLiteral("g1")).refreshing; }));

  // g2 now belongs to someone else: denied and its copy removed; g1 is gone.
  workspace.groups = {group("g2", "u2")};
  controller->updateProjection(workspace);
  EXPECT_EQ(controller->viewGroupIds(), std::vector<QString>{QStringLiteral("g2")});
  EXPECT_EQ(controller->view(QStringLiteral("g2")).state, kTagsStateDenied);
  ASSERT_TRUE(test::waitUntil([&] { return !cached("g2"); }));
}

TEST_F(GroupDocumentTagsTest, InvalidateEmptiesViewsRemovesCopiesAndTellsTheOtherControllers) {
  auto controller = make(api);
  auto other = make(api);
  test::await(controller->load(QStringLiteral("g1")));
  test::await(controller->load(QStringLiteral("g2")));
  test::await(other->load(QStringLiteral("g1")));
  controller->select(QStringLiteral("g1"), tag("a"), true);
  const std::int64_t epochBefore = cacheRecord()["epoch"].get<std::int64_t>();

  const int before = notified;
  controller->invalidate(QStringLiteral("g1"));
  EXPECT_GT(notified, before);
  const GroupDocumentTagsView& view = controller->view(QStringLiteral("g1"));
  EXPECT_TRUE(view.tags.empty());
  EXPECT_TRUE(view.selected.isEmpty());
  EXPECT_EQ(view.state, kTagsStateDenied);
  EXPECT_EQ(other->view(QStringLiteral("g1")).state, kTagsStateDenied) << "told through the shared cache";
  EXPECT_EQ(controller->view(QStringLiteral("g2")).state, kTagsStateCurrent);
  ASSERT_TRUE(test::waitUntil([&] { return !cached("g1"); }));
  EXPECT_TRUE(cached("g2"));
  EXPECT_EQ(cacheRecord()["epoch"].get<std::int64_t>(), epochBefore + 1);

  // A detached controller is no longer told (until it uses the cache again).
  test::await(other->load(QStringLiteral("g2")));
  other->detach();
  controller->invalidate();
  EXPECT_EQ(controller->view(QStringLiteral("g2")).state, kTagsStateDenied);
  EXPECT_EQ(other->view(QStringLiteral("g2")).state, kTagsStateCurrent);
  ASSERT_TRUE(test::waitUntil([&] { return !cached("g2"); }));
}

TEST_F(GroupDocumentTagsTest, AReadOvertakenByAnInvalidationIsDropped) {
  auto controller = make(api);
  api->hold = true;
  auto loading = controller->load(QStringLiteral("g1"));
  controller->invalidate(QStringLiteral("g1"));
  api->release();
  test::await(std::move(loading));
  EXPECT_EQ(controller->view(QStringLiteral("g1")).state, kTagsStateDenied);
  EXPECT_TRUE(controller->view(QStringLiteral("g1")).tags.empty());
  EXPECT_FALSE(cached("g1")) << "nothing written over the invalidation";

  // A session change under a read of another group tells the view to retry.
  api->hold = true;
  loading = controller->load(QStringLiteral("g2"));
  ++epoch;
  api->release();
  test::await(std::move(loading));
  EXPECT_EQ(controller->view(QStringLiteral("g2")).state, kTagsStateStale);
  EXPECT_EQ(controller->view(QStringLiteral("g2")).error, kTagsChangedMessage);
}

TEST_F(GroupDocumentTagsTest, SelectionMatchesDocumentsByOwnerTagAndReference) {
  auto controller = make(api);
  test::await(controller->load(QStringLiteral("g1")));
  const TaskDocument& d1 = workspace.documents[0];
  const TaskDocument& d2 = workspace.documents[1];
  EXPECT_EQ(tagIds(controller->tagsForDocument(QStringLiteral("g1"), d1)), QStringList{"a"});
  EXPECT_TRUE(controller->matchesSelection(QStringLiteral("g1"), d2)) << "nothing selected";

  controller->select(QStringLiteral("g1"), tag("a"), true);
  controller->select(QStringLiteral("g1"), tag("noowner", std::nullopt), true);
  EXPECT_TRUE(controller->selected(QStringLiteral("g1"), tag("a")));
  EXPECT_FALSE(controller->selected(QStringLiteral("g1"), tag("a", "u2")));
  EXPECT_FALSE(controller->selected(QStringLiteral("g1"), tag("noowner", std::nullopt)));
  EXPECT_TRUE(controller->matchesSelection(QStringLiteral("g1"), d1));
  EXPECT_FALSE(controller->matchesSelection(QStringLiteral("g1"), d2));

  // A document the projection does not know has no tags there.
  TaskDocument stranger = document("new", {"g1"}, QStringList{"a"});
  EXPECT_FALSE(controller->matchesSelection(QStringLiteral("g1"), stranger));
  controller->select(QStringLiteral("g1"), tag("a"), false);
  EXPECT_TRUE(controller->matchesSelection(QStringLiteral("g1"), stranger));
}

TEST_F(GroupDocumentTagsTest, ReloadAllReadsEveryViewAgain) {
  auto controller = make(api);
  (void)controller->view(QStringLiteral("g1"));
  (void)controller->view(QStringLiteral("g2"));
  controller->reloadAll();
  ASSERT_TRUE(test::waitUntil([&] {
    return controller->view(QStringLiteral("g1")).state == kTagsStateCurrent &&
           controller->view(QStringLiteral("g2")).state == kTagsStateCurrent &&
           !controller->view(QStringLiteral("g2")).refreshing;
  }));
  EXPECT_EQ(api->calls, 2);
}

}  // namespace
}  // namespace dravel

#include "group_document_tags_controller_test.moc"
