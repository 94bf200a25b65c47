// The repository's bodies: their key order, the durable queue's admission of
// each under the guarded client's key, and the local server's answers the
// queue confirms, followed by the reloaded lists.
#include <gtest/gtest.h>

#include "app/data/flashcards/flashcards_repository.h"
#include "app/data/queue/durable_queue.h"
#include "tests/state/flashcards/flashcards_fixture.h"

namespace dravel::test {
namespace {

FlashcardDeck aDeck() {
  return FlashcardDeck{
      QStringLiteral("d1"), QStringLiteral("g1"), QStringLiteral("Verbos"), std::nullopt, 7, false};
}
FlashcardItem aCard() {
  FlashcardItem card;
  card.id = QStringLiteral("c1");
  card.groupId = QStringLiteral("g1");
  card.deckId = QStringLiteral("d1");
  card.revision = 3;
  return card;
}

struct BodyCase {
  const char* name;
  Json body;
  const char* text;
  const char* key;
};

TEST(FlashcardsRepositoryBodies, KeysInOrderAndAdmittedUnderTheGuardedKey) {
  using R = FlashcardsFeatureRepository;
  const std::vector<BodyCase> cases = {
      {"create_deck", R::createDeckBody("g1", "Nuevo"),
       R"({"action":"create-deck","groupId":"g1","title":"Nuevo"})", "flashcards:create-deck:g1"},
      {"rename_deck", R::renameDeckBody(aDeck(), "Otro"),
       R"({"action":"update-deck","groupId":"g1","deckId":"d1","expectedRevision":7,"title":"Otro"})",
       "flashcards:update-deck:d1"},
      {"delete_deck", R::deleteDeckBody(aDeck()),
       R"({"action":"delete-deck","groupId":"g1","deckId":"d1","expectedRevision":7})",
       "flashcards:delete-deck:d1"},
      {"hide_deck", R::hideDeckBody(aDeck(), true),
       R"({"action":"set-deck-hidden","groupId":"g1","deckId":"d1","hidden":true})",
       "flashcards:set-deck-hidden:d1"},
      {"create_card_in_main_deck", R::createCardBody("g1", std::nullopt, "P", "R", ""),
       R"({"action":"create-cards","groupId":"g1","cards":[{"front":"P","back":"R","hint":""}]})",
       "flashcards:create-cards:g1"},
      {"create_card_in_deck", R::createCardBody("g1", QStringLiteral("d1"), "P", "R", "H"),
       R"({"action":"create-cards","groupId":"g1","deckId":"d1","cards":[{"front":"P","back":"R","hint":"H"}]})",
       "flashcards:create-cards:d1"},
      {"update_card", R::updateCardBody(aCard(), "P", "R", ""),
       R"({"action":"update-card","cardId":"c1","expectedRevision":3,"front":"P","back":"R","hint":""})",
       "flashcards:update-card:c1"},
      {"delete_card", R::deleteCardBody(aCard()),
       R"({"action":"delete-card","cardId":"c1","expectedRevision":3})", "flashcards:delete-card:c1"},
      {"reorder", R::reorderBody(aDeck(), {QStringLiteral("c2"), QStringLiteral("c1")}),
       R"({"action":"reorder","groupId":"g1","deckId":"d1","expectedRevision":7,"cardIds":["c2","c1"]})",
       "flashcards:reorder:d1"},
  };
  for (const BodyCase& c : cases) {
    EXPECT_EQ(json::compact(c.body), c.text) << c.name;
    EXPECT_TRUE(DurableQueue::isAcceptedAction(QString::fromLatin1(c.key), flashcards::kPath, c.body,
                                               flashcards::kMethod, std::nullopt, QStringLiteral("u1")))
        << c.name;
  }
}

TEST(FlashcardsRepositoryBodies, EachOperationSendsItsBodyOnceAsAPost) {
  std::vector<std::tuple<QString, QString, Json>> sent;
  FlashcardsFeatureRepository repository(
      [&](QString method, QString path, std::optional<Json> body) -> QCoro::Task<Json> {
        sent.emplace_back(method, path, body.value_or(Json()));
        co_return Json::object({{"ignored", true}});
      });
  await(repository.createCard(QStringLiteral("g1"), std::nullopt, QStringLiteral("P"), QStringLiteral("R"),
                              {}));
  await(repository.reorder(aDeck(), {QStringLiteral("c1")}));
  ASSERT_EQ(sent.size(), 2u);
  for (const auto& [method, path, body] : sent) {
    EXPECT_EQ(method, QStringLiteral("POST"));
    EXPECT_EQ(path, QStringLiteral("/api/flashcards"));
  }
  EXPECT_EQ(std::get<2>(sent[0]),
            FlashcardsFeatureRepository::createCardBody("g1", std::nullopt, "P", "R", ""));
}

TEST(FlashcardsRepositoryBodies, TheClientsFailurePassesThrough) {
  FlashcardsFeatureRepository repository([](QString, QString, std::optional<Json>) -> QCoro::Task<Json> {
    throw DravelException(QStringLiteral("No."), 409);
    co_return Json();
  });
  try {
    await(repository.deleteDeck(aDeck()));
    FAIL() << "no failure";
  } catch (const DravelException& e) {
    EXPECT_EQ(e.statusCode(), 409);
  }
}

class FlashcardsProtocolServerTest : public FlashcardsServerFixture {
 protected:
  void run(QCoro::Task<> write) {
    await(std::move(write));
    await(controller->refresh());
  }
};

TEST_F(FlashcardsProtocolServerTest, EveryWriteTravelsUnderItsKeyAndTheQueueConfirmsTheAnswer) {
  auto client = controller->guardedApiClient();
  ASSERT_TRUE(client);
  FlashcardsFeatureRepository repository(client->asFunction());
  const QString group = id("group-", 0);
  const QString mainDeck = QStringLiteral("main:") + group;

  run(repository.createDeck(group, QStringLiteral("Nuevo mazo")));
  const FlashcardDeck* made =
      controller->decks.find([](const FlashcardDeck& d) { return d.title == QStringLiteral("Nuevo mazo"); });
  ASSERT_TRUE(made);
  const FlashcardDeck created = *made;
  run(repository.renameDeck(created, QStringLiteral("Renombrado")));
  EXPECT_EQ(deck(created.id)->title, QStringLiteral("Renombrado"));
  run(repository.createCard(group, std::nullopt, QStringLiteral("Sin mazo"),
                            QStringLiteral("Va al principal"), {}));
  ASSERT_TRUE(deck(mainDeck));
  EXPECT_EQ(deck(mainDeck)->title, QStringLiteral("Principal"));
  run(repository.createCard(group, created.id, QStringLiteral("Uno"), QStringLiteral("1"),
                            QStringLiteral("h")));
  run(repository.createCard(group, created.id, QStringLiteral("Dos"), QStringLiteral("2"), {}));
  const auto byFront = [this](const char* front) {
    const FlashcardItem* found =
        controller->cards.find([&](const FlashcardItem& c) { return c.front == QString::fromUtf8(front); });
    return found ? std::optional(*found) : std::nullopt;
  };
  const auto first = byFront("Uno");
  const auto second = byFront("Dos");
  ASSERT_TRUE(first && second);
  run(repository.updateCard(*first, QStringLiteral("Uno bis"), QStringLiteral("1"), {}));
  run(repository.reorder(*deck(created.id), {second->id, first->id}));
  QStringList order;
  for (const FlashcardItem& c : controller->cards)
    if (c.deckId == created.id) order << c.front;
  EXPECT_EQ(order, (QStringList{QStringLiteral("Dos"), QStringLiteral("Uno bis")}));
  run(repository.hideDeck(*deck(created.id), true));
  EXPECT_TRUE(controller->hiddenDeckIds.contains(created.id));
  run(repository.deleteCard(*card(second->id)));
  EXPECT_FALSE(card(second->id));
  run(repository.deleteDeck(*deck(created.id)));
  EXPECT_FALSE(deck(created.id));

  QStringList keys;
  for (const auto& [key, body] : controller->guarded) keys << key;
  EXPECT_EQ(keys, (QStringList{
                      QStringLiteral("flashcards:create-deck:") + group,
                      QStringLiteral("flashcards:update-deck:") + created.id,
                      QStringLiteral("flashcards:create-cards:") + group,
                      QStringLiteral("flashcards:create-cards:") + created.id,
                      QStringLiteral("flashcards:create-cards:") + created.id,
                      QStringLiteral("flashcards:update-card:") + first->id,
                      QStringLiteral("flashcards:reorder:") + created.id,
                      QStringLiteral("flashcards:set-deck-hidden:") + created.id,
                      QStringLiteral("flashcards:delete-card:") + second->id,
                      QStringLiteral("flashcards:delete-deck:") + created.id,
                  }));
  EXPECT_EQ(writes().size(), 10);
  EXPECT_TRUE(controller->uncertainActions().empty());
  EXPECT_TRUE(controller->queue->operations().empty()) << "every answer was confirmed";
}

TEST_F(FlashcardsProtocolServerTest, RenamingADeckAfterAnotherChangedOneOfItsCardsIsAConflict) {
  auto client = controller->guardedApiClient();
  FlashcardsFeatureRepository repository(client->asFunction());
  const FlashcardDeck before = *deck(id("deck-", 0));
  // Another device changes a card of the deck: the deck's revision rises.
  server.collection(QStringLiteral("flashcard-decks"))[id("deck-", 0).toStdString()]["revision"] = 5;
  try {
    await(repository.renameDeck(before, QStringLiteral("Tarde")));
    FAIL() << "no conflict";
  } catch (const DravelException& e) {
    EXPECT_EQ(e.statusCode(), 409);
  }
}

}  // namespace
}  // namespace dravel::test
