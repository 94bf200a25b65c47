// A signed-in controller against the local workspace server whose guarded
// actions are recorded and whose next refresh can run a step first (a
// sign-out, another user), for the flashcard writes' tests.
#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "app/state/flashcards/flashcards_feature_controller.h"
#include "tests/state/controller/controller_fixture.h"

namespace dravel::test {

class HookedController final : public DravelController {
 public:
  using DravelController::DravelController;

  QCoro::Task<> refresh() override {
    ++refreshes;
    if (beforeRefresh) {
      auto hook = std::exchange(beforeRefresh, {});
      co_await hook();
    }
    co_await DravelController::refresh();
  }
  QCoro::Task<Json> performGuardedAction(QString key, QString path, Json body, QString method,
                                         std::optional<Json> receipt) override {
    guarded.emplace_back(key, body);
    co_return co_await DravelController::performGuardedAction(
        std::move(key), std::move(path), std::move(body), std::move(method), std::move(receipt));
  }

  std::function<QCoro::Task<>()> beforeRefresh;
  std::vector<std::pair<QString, Json>> guarded;
  int refreshes = 0;
};

class FlashcardsServerFixture : public ControllerFixture {
 protected:
  void SetUp() override {
    ControllerFixture::SetUp();
    DravelControllerOptions options;
    options.workspaceOrigin = origin;
    options.workspaceStore = store;
    options.clock = &clock;
    controller = std::make_unique<HookedController>(makeRepository(), std::move(options));
    await(controller->login(kAnaEmail, kAnaPassword));
    ASSERT_EQ(controller->phase, DravelPhase::ready);
    server.clearRequests();
  }
  void TearDown() override { controller.reset(); }

  [[nodiscard]] QString id(const char* kind, int n) const {
    return userId + u'-' + QString::fromLatin1(kind) + QString::number(n);
  }
  [[nodiscard]] const FlashcardDeck* deck(const QString& deckId) const {
    return controller->decks.find([&](const FlashcardDeck& d) { return d.id == deckId; });
  }
  [[nodiscard]] const FlashcardItem* card(const QString& cardId) const {
    return controller->cards.find([&](const FlashcardItem& c) { return c.id == cardId; });
  }
  [[nodiscard]] QList<RecordedRequest> writes() const {
    return server.requestsTo("POST", QStringLiteral("/api/flashcards"));
  }

  std::unique_ptr<HookedController> controller;
};

}  // namespace dravel::test
