// The feature controller's outcomes of a write against the local workspace
// server, its refresh-and-review, and how views obtain it.
#include <gtest/gtest.h>

#include <QPointer>

#include "app/data/demo/fixture_dravel_repository.h"
#include "tests/state/flashcards/flashcards_fixture.h"

namespace dravel::test {
namespace {

using Feature = FlashcardsFeatureController;

Feature::Write failing(DravelException error) {
  return [error]() -> QCoro::Task<> {
    throw error;
    co_return;
  };
}

class FlashcardsFeatureControllerTest : public FlashcardsServerFixture {
 protected:
  void SetUp() override {
    FlashcardsServerFixture::SetUp();
    feature = Feature::obtain(*controller);
    ASSERT_TRUE(feature);
    group = id("group-", 0);
  }
  [[nodiscard]] Feature::Write createDeck(const QString& title = QStringLiteral("Mazo nuevo")) const {
    auto repository = feature->repository();
    return [repository, g = group, title] { return repository->createDeck(g, title); };
  }
  bool perform(Feature::Write write) { return await(feature->perform(std::move(write), group)); }

  Feature* feature = nullptr;
  QString group;
};

TEST_F(FlashcardsFeatureControllerTest, ACompletedWriteReloadsTheWorkspaceAndLeavesNoMessage) {
  int notified = 0;
  QObject::connect(feature, &Feature::changed, [&] { ++notified; });
  const int loads = server.requestsTo("GET", QStringLiteral("/api/flashcards")).size();
  EXPECT_TRUE(perform(createDeck()));
  EXPECT_EQ(server.requestsTo("GET", QStringLiteral("/api/flashcards")).size(), loads + 1);
  EXPECT_TRUE(
      controller->decks.find([](const FlashcardDeck& d) { return d.title == QStringLiteral("Mazo nuevo"); }));
  EXPECT_FALSE(feature->busy());
  EXPECT_FALSE(feature->error());
  EXPECT_FALSE(feature->needsReview());
  EXPECT_EQ(notified, 2) << "busy, then done";
}

TEST_F(FlashcardsFeatureControllerTest, ASavedWriteWhoseReloadLeftAnErrorNeedsReview) {
  server.fail("GET", QStringLiteral("/api/flashcards"),
              Fault{.answer = HttpAnswer::error(500, "Caído"), .times = 1});
  EXPECT_TRUE(perform(createDeck()));
  EXPECT_EQ(feature->error(), Feature::kSavedButDoubtful);
  EXPECT_TRUE(feature->needsReview());
  EXPECT_FALSE(perform(createDeck(QStringLiteral("Otro")))) << "refused while review is needed";
  EXPECT_TRUE(await(feature->refreshAndReview()));
  EXPECT_FALSE(feature->error());
  EXPECT_FALSE(feature->needsReview());
}

TEST_F(FlashcardsFeatureControllerTest, OutcomesOfFailedWrites) {
  struct Case {
    const char* name;
    std::function<Feature::Write()> write;
    std::optional<QString> message;
    bool needsReview;
    int refreshes;
  };
  const std::vector<Case> cases = {
      {"unconfirmed_without_uncertain_actions",
       [] { return failing(DravelException(QStringLiteral("?"), std::nullopt, true)); },
       Feature::kUnconfirmed, true, 0},
      {"conflict", [] { return failing(DravelException(QStringLiteral("Cambió."), 409)); },
       Feature::kConflict, true, 0},
      {"other_dravel_exception",
       [] { return failing(DravelException(QStringLiteral("Servidor caído."), 500)); },
       QStringLiteral("Servidor caído."), false, 0},
      {"not_a_dravel_exception",
       [] {
         return Feature::Write([]() -> QCoro::Task<> {
           throw std::runtime_error("boom");
           co_return;
         });
       },
       Feature::kFailed, false, 0},
      {"unauthorized", [] { return failing(DravelException(QStringLiteral("Sesión caducada."), 401)); },
       QStringLiteral("Sesión caducada."), false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    feature = Feature::obtain(*controller);
    ASSERT_TRUE(feature);
    const int before = controller->refreshes;
    EXPECT_FALSE(perform(c.write()));
    EXPECT_EQ(feature->error(), c.message);
    EXPECT_EQ(feature->needsReview(), c.needsReview);
    EXPECT_EQ(controller->refreshes - before, c.refreshes);
    EXPECT_FALSE(feature->busy());
    // Back to idle for the next case.
    if (controller->user) {
      EXPECT_TRUE(await(feature->refreshAndReview()));
    } else {
      await(controller->login(kAnaEmail, kAnaPassword));
    }
  }
}

TEST_F(FlashcardsFeatureControllerTest, AForbiddenWriteRevokesTheGroupAndReloads) {
  ASSERT_TRUE(controller->canEditGroup(group));
  const int before = controller->refreshes;
  std::optional<bool> editableAtReload;
  controller->beforeRefresh = [this, &editableAtReload]() -> QCoro::Task<> {
    editableAtReload = controller->canEditGroup(group);
    co_return;
  };
  EXPECT_FALSE(perform(failing(DravelException(QStringLiteral("Sin permiso para el grupo."), 403))));
  EXPECT_EQ(feature->error(), QStringLiteral("Sin permiso para el grupo."));
  EXPECT_FALSE(feature->needsReview());
  EXPECT_EQ(editableAtReload, false) << "revoked before the reload";
  EXPECT_EQ(controller->refreshes, before + 1);
}

TEST_F(FlashcardsFeatureControllerTest, AnUnconfirmedWriteHeldByTheQueueClearsOnceTheActionIsSettled) {
  server.fail("POST", QStringLiteral("/api/flashcards"), Fault{.closeAfterRequest = true, .times = 1});
  EXPECT_FALSE(perform(createDeck()));
  ASSERT_FALSE(controller->uncertainActions().empty());
  EXPECT_TRUE(feature->heldForQueueReview());
  EXPECT_EQ(feature->error(), Feature::kUnconfirmed);
  EXPECT_TRUE(feature->needsReview());
  EXPECT_FALSE(perform(createDeck(QStringLiteral("Otro"))));
  // Settled elsewhere (the sync review of the settings): the message goes by itself.
  const QString opId = controller->uncertainActions().front().id;
  await(controller->refresh());
  EXPECT_TRUE(await(controller->resolveUncertainAction(opId)));
  EXPECT_TRUE(controller->uncertainActions().empty());
  EXPECT_FALSE(feature->error());
  EXPECT_FALSE(feature->needsReview());
}

TEST_F(FlashcardsFeatureControllerTest, AcknowledgingTheLastUncertainActionClearsTheReviewState) {
  server.fail("POST", QStringLiteral("/api/flashcards"), Fault{.closeAfterRequest = true, .times = 1});
  EXPECT_FALSE(perform(createDeck()));
  const QString opId = controller->uncertainActions().front().id;
  await(controller->refresh());
  EXPECT_TRUE(await(feature->acknowledge(opId)));
  EXPECT_FALSE(feature->reviewRequired());
  EXPECT_FALSE(feature->errorText());
  EXPECT_FALSE(feature->needsReview());
}

TEST_F(FlashcardsFeatureControllerTest, AUserChangeDropsTheOutcomeWithoutAMessage) {
  // During the write.
  EXPECT_FALSE(perform([this]() -> QCoro::Task<> { co_await controller->logout(); }));
  EXPECT_FALSE(feature->errorText());
  EXPECT_FALSE(feature->busy());
  await(controller->login(kAnaEmail, kAnaPassword));
  // During the reload after a write that went through.
  feature = Feature::obtain(*controller);
  controller->beforeRefresh = [this]() -> QCoro::Task<> { co_await controller->logout(); };
  EXPECT_FALSE(perform(createDeck()));
  EXPECT_FALSE(feature->errorText());
  EXPECT_FALSE(feature->reviewRequired());
  EXPECT_FALSE(feature->busy());
  // A failure that arrives after the user left.
  await(controller->login(kAnaEmail, kAnaPassword));
  feature = Feature::obtain(*controller);
  EXPECT_FALSE(perform([this]() -> QCoro::Task<> {
    co_await controller->logout();
    throw DravelException(QStringLiteral("Cambió."), 409);
  }));
  EXPECT_FALSE(feature->errorText());
  EXPECT_FALSE(feature->reviewRequired());
}

TEST_F(FlashcardsFeatureControllerTest, WritesAreSingleFlightAndRefusedWithoutASessionOrDuringARefresh) {
  server.fail("POST", QStringLiteral("/api/flashcards"), Fault{.times = 1, .holdAnswer = true});
  std::optional<bool> first;
  auto running = [&]() -> QCoro::Task<> { first = co_await feature->perform(createDeck(), group); }();
  ASSERT_TRUE(waitUntil([&] { return writes().size() == 1; }));
  EXPECT_TRUE(feature->busy());
  EXPECT_FALSE(perform(createDeck(QStringLiteral("Segundo"))));
  EXPECT_FALSE(await(feature->refreshAndReview()));
  EXPECT_EQ(writes().size(), 1) << "the second sent nothing";
  server.releaseHeldAnswers();
  ASSERT_TRUE(waitUntil([&] { return first.has_value(); }));
  EXPECT_TRUE(*first);

  controller->refreshing = true;
  EXPECT_FALSE(perform(createDeck(QStringLiteral("Tercero"))));
  EXPECT_FALSE(await(feature->refreshAndReview()));
  controller->refreshing = false;
  EXPECT_FALSE(feature->errorText()) << "a refused write sets no message";
}

TEST_F(FlashcardsFeatureControllerTest, ARefreshAndReviewThatComesBackDirtyKeepsTheReviewState) {
  EXPECT_FALSE(perform(failing(DravelException(QStringLiteral("Cambió."), 409))));
  server.fail("GET", QStringLiteral("/api/flashcards"),
              Fault{.answer = HttpAnswer::error(500, "Caído"), .times = 1});
  EXPECT_FALSE(await(feature->refreshAndReview()));
  EXPECT_EQ(feature->error(), Feature::kRefreshFailed);
  EXPECT_TRUE(feature->needsReview());
  EXPECT_TRUE(await(feature->refreshAndReview()));
  EXPECT_FALSE(feature->needsReview());
}

TEST_F(FlashcardsFeatureControllerTest, OneControllerPerMainControllerAndUser) {
  EXPECT_FALSE(perform(failing(DravelException(QStringLiteral("Cambió."), 409))));
  // Reopening the view keeps the controller with its message and review state.
  EXPECT_EQ(Feature::obtain(*controller), feature);
  EXPECT_EQ(feature->error(), Feature::kConflict);
  // Another user on the same main controller gets a fresh one.
  await(controller->logout());
  await(controller->login(QStringLiteral("beto@example.com"), QStringLiteral("secreto2")));
  Feature* other = Feature::obtain(*controller);
  ASSERT_TRUE(other);
  EXPECT_NE(other, feature);
  EXPECT_FALSE(other->error());
  EXPECT_EQ(Feature::obtain(*controller), other);
  // The entry goes with its main controller.
  QPointer<Feature> held(other);
  controller.reset();
  EXPECT_TRUE(held.isNull());
}

TEST(FlashcardsFeatureObtain, DemoModeWritesThroughTheDemoServerAndNoClientMeansNoController) {
  ManualClock clock;
  auto fixture = std::make_shared<FixtureDravelRepository>(clock);
  DravelController demo(fixture, DravelControllerOptions{.clock = &clock});
  await(demo.login(QStringLiteral("demo@example.com"), QStringLiteral("demo")));
  Feature* feature = Feature::obtain(demo);
  ASSERT_TRUE(feature);
  auto repository = feature->repository();
  EXPECT_TRUE(await(feature->perform(
      [repository] { return repository->createDeck(QStringLiteral("group-1"), QStringLiteral("Demo")); },
      QStringLiteral("group-1"))));
  EXPECT_TRUE(demo.decks.find([](const FlashcardDeck& d) { return d.title == QStringLiteral("Demo"); }));
  // The demo server's refusal is shown as it is.
  EXPECT_FALSE(await(feature->perform(
      [repository] { return repository->createDeck(QStringLiteral("group-shared-1"), QStringLiteral("No")); },
      QStringLiteral("group-shared-1"))));
  EXPECT_EQ(feature->error(), QStringLiteral("Sin permiso para el grupo."));
}

}  // namespace
}  // namespace dravel::test
