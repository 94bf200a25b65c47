#include <gtest/gtest.h>

#include "app/data/queue/durable_queue.h"
#include "tests/state/controller/controller_fixture.h"

namespace dravel::test {
namespace {

const QString kNotReady = QStringLiteral("Espera o revisa las acciones pendientes.");

class ControllerShareWritesTest : public ControllerFixture {
 protected:
  // A share row as the server keeps it.
  Json& seedShare(const char* id, const QString& ownerId, const QString& email, const char* status,
                  const char* type, const QString& resourceId) {
    Json row = Json{{"id", id},
                    {"ownerUserId", ownerId.toStdString()},
                    {"granteeEmail", email.toStdString()},
                    {"status", status},
                    {"resourceType", type},
                    {"resourceId", resourceId.toStdString()},
                    {"role", "editor"}};
    Json& shares = server.collection(QStringLiteral("shares"));
    shares[id] = row;
    return shares[id];
  }

  [[nodiscard]] std::unique_ptr<DravelController> withShares() {
    auto controller = signedIn();
    EXPECT_TRUE(waitUntil([&] { return !controller->_flushInFlight && !controller->_sharesLoading; }));
    await(controller->loadShares());
    return controller;
  }

  [[nodiscard]] static const ShareInvitation* shareOf(const std::vector<ShareInvitation>& list,
                                                      const char* id) {
    for (const auto& share : list)
      if (share.id == QLatin1String(id)) return &share;
    return nullptr;
  }

  [[nodiscard]] QString groupId(int n) const {
    return userId + QStringLiteral("-group-") + QString::number(n);
  }
};

TEST_F(ControllerShareWritesTest, ANewShareSendsTheTrimmedAddressAndIsListedAfterwards) {
  auto controller = withShares();
  ASSERT_TRUE(await(controller->createShare(QStringLiteral("  beto@example.com "), QStringLiteral("task"),
                                            taskId(1), QStringLiteral("editor"))))
      << controller->error.value_or(QString()).toStdString();
  const auto posts = server.requestsTo("POST", QStringLiteral("/api/shares"));
  ASSERT_EQ(posts.size(), 1);
  EXPECT_EQ(posts[0].json().value(), (Json{{"granteeEmail", "beto@example.com"},
                                           {"resourceType", "task"},
                                           {"resourceId", taskId(1).toStdString()},
                                           {"role", "editor"}}));
  ASSERT_EQ(controller->_ownedShares.size(), 1u);
  EXPECT_EQ(controller->_ownedShares[0].granteeEmail, QStringLiteral("beto@example.com"));
  EXPECT_FALSE(controller->hasPendingWrites());
}

struct RefusedShare {
  const char* name;
  const char* email;
  const char* type;
  const char* resourceId;
  const char* role;
};

class RefusedShares : public ControllerShareWritesTest, public ::testing::WithParamInterface<RefusedShare> {};

TEST_P(RefusedShares, SendNothing) {
  auto controller = withShares();
  const auto& c = GetParam();
  EXPECT_FALSE(await(controller->createShare(QString::fromUtf8(c.email), QString::fromUtf8(c.type),
                                             QString::fromUtf8(c.resourceId), QString::fromUtf8(c.role))));
  EXPECT_TRUE(server.requestsTo("POST", QStringLiteral("/api/shares")).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Table, RefusedShares,
                         ::testing::Values(RefusedShare{"no_at", "beto.example.com", "task", "t", "viewer"},
                                           RefusedShare{"unknown_type", "b@x", "note", "t", "viewer"},
                                           RefusedShare{"empty_resource", "b@x", "group", "", "viewer"},
                                           RefusedShare{"owner_role", "b@x", "group", "g", "owner"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ControllerShareWritesTest, AnOwnedShareIsUpdatedAndRevoked) {
  seedShare("share-9", userId, QStringLiteral("beto@example.com"), "active", "task", taskId(1));
  auto controller = withShares();
  const auto* share = shareOf(controller->_ownedShares, "share-9");
  ASSERT_TRUE(share);
  const ShareInvitation owned = *share;

  EXPECT_FALSE(await(controller->updateShare(owned)));
  EXPECT_FALSE(await(controller->updateShare(owned, QStringLiteral("owner"))));
  EXPECT_TRUE(server.requestsTo("PUT", QStringLiteral("/api/shares/share-9")).isEmpty());

  ASSERT_TRUE(await(controller->updateShare(owned, QStringLiteral("viewer"))));
  EXPECT_EQ(server.requestsTo("PUT", QStringLiteral("/api/shares/share-9"))[0].json().value(),
            (Json{{"role", "viewer"}}));
  EXPECT_EQ(shareOf(controller->_ownedShares, "share-9")->role, QStringLiteral("viewer"));

  ASSERT_TRUE(await(controller->revokeShare(owned)));
  EXPECT_EQ(server.collection(QStringLiteral("shares"))["share-9"]["status"], "revoked");

  ShareInvitation foreign = owned;
  foreign.id = QStringLiteral("share-x");
  EXPECT_FALSE(await(controller->revokeShare(foreign)));
  EXPECT_TRUE(server.requestsTo("DELETE", QStringLiteral("/api/shares/share-x")).isEmpty());
}

TEST_F(ControllerShareWritesTest, AnInvitationIsAnsweredByItsGranteeOnly) {
  seedShare("share-1", otherUserId, kAnaEmail, "pending", "group", QStringLiteral("g-beto"));
  seedShare("share-2", otherUserId, kAnaEmail, "pending", "group", QStringLiteral("g-otro"));
  auto controller = withShares();
  ASSERT_EQ(controller->pendingInvitations().size(), 2u);
  const ShareInvitation invitation = *shareOf(controller->_receivedShares, "share-1");

  ShareInvitation upperCase = invitation;
  upperCase.granteeEmail = QStringLiteral("ANA@Example.COM");
  EXPECT_TRUE(controller->canRespondToShare(upperCase));
  ShareInvitation blank = invitation;
  blank.granteeEmail = QStringLiteral(" ana@example.com");
  EXPECT_FALSE(controller->canRespondToShare(blank));
  EXPECT_FALSE(await(controller->respondToShare(blank, true)));
  EXPECT_TRUE(server.requestsTo("POST", QStringLiteral("/api/shares/share-1/respond")).isEmpty());

  ASSERT_TRUE(await(controller->respondToShare(invitation, true)));
  EXPECT_EQ(server.requestsTo("POST", QStringLiteral("/api/shares/share-1/respond"))[0].json().value(),
            (Json{{"decision", "accept"}}));
  EXPECT_EQ(server.collection(QStringLiteral("shares"))["share-1"]["status"], "active");
  EXPECT_EQ(controller->pendingInvitations().size(), 1u);
}

TEST_F(ControllerShareWritesTest, WhileAnActionIsUncertainShareWritesWait) {
  seedShare("share-1", otherUserId, kAnaEmail, "pending", "group", QStringLiteral("g-beto"));
  auto controller = withShares();
  const QString opId = await(controller->queue->enqueueAction(
      QStringLiteral("share:create"), QStringLiteral("/api/shares"),
      Json{{"granteeEmail", "c@x"}, {"resourceType", "task"}, {"resourceId", "t"}, {"role", "viewer"}}));
  await(controller->queue->_setPhase(opId, PendingPhase::uncertain));
  EXPECT_FALSE(await(controller->createShare(QStringLiteral("beto@example.com"), QStringLiteral("task"),
                                             taskId(1), QStringLiteral("viewer"))));
  EXPECT_EQ(controller->error, kNotReady);
  EXPECT_FALSE(controller->canRespondToShare(*shareOf(controller->_receivedShares, "share-1")));
  EXPECT_TRUE(server.requestsTo("POST", QStringLiteral("/api/shares")).isEmpty());
}

TEST_F(ControllerShareWritesTest, AnUnchangedReloadOfSharesDoesNotNotify) {
  seedShare("share-9", userId, QStringLiteral("beto@example.com"), "active", "task", taskId(1));
  auto controller = withShares();
  ASSERT_EQ(controller->_ownedShares.size(), 1u);
  const int before = notifications;
  await(controller->loadShares());
  EXPECT_EQ(notifications, before);
  server.collection(QStringLiteral("shares"))["share-9"]["role"] = "viewer";
  await(controller->loadShares());
  EXPECT_GT(notifications, before);
}

TEST_F(ControllerShareWritesTest, CandidatesOfAnOwnGroupAreTheUserThenItsActiveGrantees) {
  seedShare("share-1", userId, QStringLiteral("beto@example.com"), "active", "group",
            groupId(0))["granteeUserId"] = otherUserId.toStdString();
  seedShare("share-2", userId, QStringLiteral("carla@example.com"), "pending", "group",
            groupId(0))["granteeUserId"] = "carla";
  auto controller = signedIn();
  ASSERT_TRUE(waitUntil([&] { return !controller->_sharesLoading; }));
  controller->_ownedShares.clear();
  controller->_receivedShares.clear();

  const auto candidates = await(controller->createAssigneeCandidates(groupId(0)));
  ASSERT_EQ(candidates.size(), 2u);
  EXPECT_EQ(candidates[0], (FocusAssignee{userId, QStringLiteral("Ana"), kAnaEmail, std::nullopt}));
  EXPECT_EQ(candidates[1], (FocusAssignee{otherUserId, QStringLiteral("Beto"),
                                          QStringLiteral("beto@example.com"), std::nullopt}));

  static_cast<void>(await(controller->createAssigneeCandidates(groupId(0))));
  EXPECT_EQ(server.requestsTo("GET", QStringLiteral("/api/shares/contacts")).size(), 1);
  EXPECT_TRUE(await(controller->createAssigneeCandidates(QStringLiteral("unknown"))).empty());
}

}  // namespace
}  // namespace dravel::test
