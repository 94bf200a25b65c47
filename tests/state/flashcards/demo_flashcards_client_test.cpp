// The demo server of flashcards: its refusals in order with their statuses,
// and what each write leaves in the demo repository's next load.
#include "app/state/flashcards/demo_flashcards_client.h"

#include <gtest/gtest.h>

#include <memory>

#include "app/data/demo/fixture_dravel_repository.h"
#include "app/models/base/errors.h"
#include "app/platform/clock.h"
#include "app/state/controller/dravel_controller.h"
#include "tests/support/test_support.h"

namespace dravel::test {
namespace {

const QString kPath = QStringLiteral("/api/flashcards");

class DemoFlashcardsClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fixture = std::make_shared<FixtureDravelRepository>(clock);
    controller = std::make_unique<DravelController>(fixture, DravelControllerOptions{.clock = &clock});
    await(controller->login(QStringLiteral("demo@example.com"), QStringLiteral("demo")));
    ASSERT_EQ(controller->phase, DravelPhase::ready);
    client = std::make_unique<DemoFlashcardsClient>(*controller, fixture);
  }

  // Sends one write and reloads, as the feature controller does.
  void send(const Json& body) {
    await(client->request(QStringLiteral("POST"), kPath, body));
    await(controller->refresh());
  }
  // The refusal of a write, with the lists unchanged.
  [[nodiscard]] std::optional<DravelException> refusal(const Json& body, const QString& method = "POST",
                                                       const QString& path = kPath) {
    const auto decks = controller->decks.values();
    const auto cards = controller->cards.values();
    try {
      await(client->request(method, path, body));
    } catch (const DravelException& e) {
      await(controller->refresh());
      EXPECT_EQ(controller->decks.values(), decks);
      EXPECT_EQ(controller->cards.values(), cards);
      return e;
    }
    return std::nullopt;
  }
  [[nodiscard]] const FlashcardDeck* deck(const QString& id) const {
    return controller->decks.find([&](const FlashcardDeck& d) { return d.id == id; });
  }
  [[nodiscard]] const FlashcardItem* card(const QString& id) const {
    return controller->cards.find([&](const FlashcardItem& c) { return c.id == id; });
  }
  [[nodiscard]] std::vector<FlashcardItem> cardsOf(const QString& deckId) const {
    std::vector<FlashcardItem> out;
    for (const FlashcardItem& c : controller->cards)
      if (c.deckId == deckId) out.push_back(c);
    return out;
  }
  [[nodiscard]] std::int64_t deckRevision(const QString& id) const { return deck(id)->revision.value_or(-1); }

  ManualClock clock;
  std::shared_ptr<FixtureDravelRepository> fixture;
  std::unique_ptr<DravelController> controller;
  std::unique_ptr<DemoFlashcardsClient> client;
};

struct RefusalCase {
  const char* name;
  const char* body;
  const char* message;
  int status;
  friend void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }
};

// The demo data: group-1 and group-2 are the user's, group-shared-1 is
// another's; deck-1 (group-1, revision 0, not shared) holds card-1 and card-2.
class DemoFlashcardsRefusalTest : public DemoFlashcardsClientTest,
                                  public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(DemoFlashcardsRefusalTest, RefusesWithTheMessageAndStatusAndChangesNothing) {
  const RefusalCase& c = GetParam();
  const auto refused = refusal(Json::parse(c.body));
  ASSERT_TRUE(refused) << c.name;
  EXPECT_EQ(refused->message(), QString::fromUtf8(c.message));
  EXPECT_EQ(refused->statusCode(), c.status);
  EXPECT_FALSE(refused->unconfirmed());
  EXPECT_FALSE(refused->retriable());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DemoFlashcardsRefusalTest,
    ::testing::Values(
        RefusalCase{"foreign_group", R"({"action":"create-deck","groupId":"group-shared-1","title":"X"})",
                    "Sin permiso para el grupo.", 403},
        RefusalCase{
            "foreign_group_hide",
            R"({"action":"set-deck-hidden","groupId":"group-shared-1","deckId":"deck-1","hidden":true})",
            "Sin permiso para el grupo.", 403},
        RefusalCase{"no_group_at_all", R"({"action":"update-card","cardId":"nope","expectedRevision":0})",
                    "Sin permiso para el grupo.", 403},
        RefusalCase{"ownership_before_action", R"({"action":"review","groupId":"group-shared-1"})",
                    "Sin permiso para el grupo.", 403},
        RefusalCase{"unknown_action", R"({"action":"review","cardId":"card-1","grade":3})",
                    "Acción inválida.", 400},
        RefusalCase{
            "rename_missing_deck",
            R"({"action":"update-deck","groupId":"group-1","deckId":"x","expectedRevision":0,"title":"T"})",
            "Mazo no disponible.", 400},
        RefusalCase{
            "rename_main_deck",
            R"({"action":"update-deck","groupId":"group-1","deckId":"main:group-1","expectedRevision":0,"title":"T"})",
            "Mazo no disponible.", 400},
        RefusalCase{
            "rename_stale",
            R"({"action":"update-deck","groupId":"group-1","deckId":"deck-1","expectedRevision":3,"title":"T"})",
            "La colección cambió.", 409},
        RefusalCase{"hide_missing_deck",
                    R"({"action":"set-deck-hidden","groupId":"group-1","deckId":"x","hidden":true})",
                    "Mazo no disponible.", 404},
        RefusalCase{"cards_into_missing_deck",
                    R"({"action":"create-cards","groupId":"group-1","deckId":"x","cards":[]})",
                    "Mazo no disponible.", 404},
        RefusalCase{"update_missing_card",
                    R"({"action":"update-card","groupId":"group-1","cardId":"x","expectedRevision":0})",
                    "Tarjeta no disponible.", 404},
        RefusalCase{
            "update_stale_card",
            R"({"action":"update-card","cardId":"card-1","expectedRevision":1,"front":"a","back":"b","hint":""})",
            "La colección cambió.", 409},
        RefusalCase{"delete_missing_card",
                    R"({"action":"delete-card","groupId":"group-1","cardId":"x","expectedRevision":0})",
                    "Tarjeta no disponible.", 404},
        RefusalCase{"delete_card_without_revision", R"({"action":"delete-card","cardId":"card-1"})",
                    "La colección cambió.", 409},
        RefusalCase{"delete_missing_deck",
                    R"({"action":"delete-deck","groupId":"group-1","deckId":"x","expectedRevision":0})",
                    "Mazo no disponible.", 403},
        RefusalCase{
            "delete_main_deck",
            R"({"action":"delete-deck","groupId":"group-1","deckId":"main:group-1","expectedRevision":0})",
            "Mazo no disponible.", 403},
        RefusalCase{"delete_stale_deck",
                    R"({"action":"delete-deck","groupId":"group-1","deckId":"deck-1","expectedRevision":9})",
                    "La colección cambió.", 409},
        RefusalCase{
            "reorder_missing_deck",
            R"({"action":"reorder","groupId":"group-1","deckId":"x","expectedRevision":0,"cardIds":[]})",
            "Mazo no disponible.", 404},
        RefusalCase{
            "reorder_stale",
            R"({"action":"reorder","groupId":"group-1","deckId":"deck-1","expectedRevision":5,"cardIds":["card-2","card-1"]})",
            "La colección cambió.", 409},
        RefusalCase{
            "reorder_omits",
            R"({"action":"reorder","groupId":"group-1","deckId":"deck-1","expectedRevision":0,"cardIds":["card-2"]})",
            "Orden inválido.", 400},
        RefusalCase{
            "reorder_repeats",
            R"({"action":"reorder","groupId":"group-1","deckId":"deck-1","expectedRevision":0,"cardIds":["card-2","card-2"]})",
            "Orden inválido.", 400},
        RefusalCase{
            "reorder_borrows",
            R"({"action":"reorder","groupId":"group-1","deckId":"deck-1","expectedRevision":0,"cardIds":["card-2","other"]})",
            "Orden inválido.", 400}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DemoFlashcardsClientTest, AnOwnedGroupInTheBodyReachesNoDeckOfAnotherGroup) {
  // A deck of a group the user does not own, named next to an owned group.
  std::vector<FlashcardDeck> decks = controller->decks.values();
  decks.push_back(FlashcardDeck{QStringLiteral("deck-shared"), QStringLiteral("group-shared-1"),
                                QStringLiteral("Ajeno"), std::nullopt, 4, false});
  fixture->replaceFlashcards(decks, controller->cards.values(), controller->hiddenDeckIds);
  await(controller->refresh());
  for (
      const char* body :
      {R"({"action":"update-deck","groupId":"group-1","deckId":"deck-shared","expectedRevision":4,"title":"Mío"})",
       R"({"action":"delete-deck","groupId":"group-1","deckId":"deck-shared","expectedRevision":4})",
       R"({"action":"set-deck-hidden","groupId":"group-1","deckId":"deck-shared","hidden":true})",
       R"({"action":"reorder","groupId":"group-1","deckId":"deck-shared","expectedRevision":4,"cardIds":[]})"}) {
    const auto refused = refusal(Json::parse(body));
    ASSERT_TRUE(refused) << body;
    EXPECT_EQ(refused->message(), QStringLiteral("Sin permiso para el grupo."));
    EXPECT_EQ(refused->statusCode(), 403);
  }
  EXPECT_EQ(deck(QStringLiteral("deck-shared"))->title, QStringLiteral("Ajeno"));
  EXPECT_FALSE(controller->hiddenDeckIds.contains(QStringLiteral("deck-shared")));
}

TEST_F(DemoFlashcardsClientTest, OnlyPostsOfThePathWithABodyAreServed) {
  for (const auto& [method, path] :
       {std::pair{"PUT", kPath}, std::pair{"POST", QStringLiteral("/api/other")}}) {
    const auto refused = refusal(Json{{"action", "create-deck"}, {"groupId", "group-1"}, {"title", "X"}},
                                 QString::fromLatin1(method), path);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->message(), QStringLiteral("Acción inválida."));
    EXPECT_EQ(refused->statusCode(), 400);
  }
  EXPECT_THROW(await(client->request(QStringLiteral("POST"), kPath, std::nullopt)), DravelException);
}

TEST_F(DemoFlashcardsClientTest, TheFirstCardWithoutADeckMakesTheMainDeckAndCardsGoAfterTheOthers) {
  send(Json::parse(
      R"({"action":"create-cards","groupId":"group-2","cards":[{"front":"a","back":"b","hint":""}]})"));
  const FlashcardDeck* main = deck(QStringLiteral("main:group-2"));
  ASSERT_TRUE(main);
  EXPECT_EQ(main->title, QStringLiteral("Principal"));
  EXPECT_EQ(main->revision, 1);
  EXPECT_EQ(main->collaborative, false);
  send(Json::parse(R"({"action":"create-cards","groupId":"group-2","cards":[{"front":"c","back":"d"}]})"));
  const auto made = cardsOf(QStringLiteral("main:group-2"));
  ASSERT_EQ(made.size(), 2u);
  EXPECT_EQ(made[0].position, 0);
  EXPECT_EQ(made[1].position, 1);
  EXPECT_EQ(made[0].hint, QString());
  EXPECT_EQ(made[1].hint, std::nullopt);
  EXPECT_TRUE(made[0].due && made[1].due);
  EXPECT_EQ(made[0].revision, 0);
  EXPECT_EQ(deckRevision(QStringLiteral("main:group-2")), 2);

  send(Json::parse(
      R"({"action":"create-cards","groupId":"group-1","deckId":"deck-1","cards":[{"front":"e","back":"f"}]})"));
  const auto inDeck = cardsOf(QStringLiteral("deck-1"));
  ASSERT_EQ(inDeck.size(), 3u);
  EXPECT_EQ(inDeck[2].position, 2) << "after the deck's two sample cards";
}

TEST_F(DemoFlashcardsClientTest, IdsRiseAcrossDecksAndCardsAndSkipThoseInUse) {
  // A card already carries the next number.
  std::vector<FlashcardItem> cards = controller->cards.values();
  FlashcardItem taken = cards[0];
  taken.id = QStringLiteral("demo-deck-1");
  cards.push_back(taken);
  fixture->replaceFlashcards(controller->decks.values(), cards, controller->hiddenDeckIds);
  await(controller->refresh());
  send(Json::parse(R"({"action":"create-deck","groupId":"group-1","title":"Uno"})"));
  send(Json::parse(
      R"({"action":"create-cards","groupId":"group-1","deckId":"deck-1","cards":[{"front":"a","back":"b"}]})"));
  EXPECT_TRUE(deck(QStringLiteral("demo-deck-2")));
  EXPECT_TRUE(card(QStringLiteral("demo-card-3")));
  EXPECT_EQ(client->idCounter(), 3);
  const FlashcardDeck* made = deck(QStringLiteral("demo-deck-2"));
  EXPECT_EQ(made->revision, 0);
  EXPECT_EQ(made->collaborative, false);
  EXPECT_EQ(made->groupId, QStringLiteral("group-1"));

  // A client made afresh starts at 0 and relies on the skipping.
  DemoFlashcardsClient fresh(*controller, fixture);
  await(fresh.request(QStringLiteral("POST"), kPath,
                      Json::parse(R"({"action":"create-deck","groupId":"group-1","title":"Dos"})")));
  await(controller->refresh());
  EXPECT_TRUE(deck(QStringLiteral("demo-deck-3")));
}

TEST_F(DemoFlashcardsClientTest, ChangingACardRaisesItsAndItsDecksRevisionAndKeepsItsSchedule) {
  send(Json::parse(
      R"({"action":"update-card","cardId":"card-1","expectedRevision":0,"front":"F","back":"B","hint":"H"})"));
  EXPECT_EQ(card(QStringLiteral("card-1"))->revision, 1);
  EXPECT_EQ(card(QStringLiteral("card-1"))->hint, QStringLiteral("H"));
  EXPECT_EQ(card(QStringLiteral("card-1"))->position, 0);
  EXPECT_TRUE(card(QStringLiteral("card-1"))->due);
  EXPECT_EQ(deckRevision(QStringLiteral("deck-1")), 1);
  // A hint that is not a text keeps the old one.
  send(Json::parse(
      R"({"action":"update-card","cardId":"card-1","expectedRevision":1,"front":"F","back":"B","hint":null})"));
  EXPECT_EQ(card(QStringLiteral("card-1"))->hint, QStringLiteral("H"));
  EXPECT_EQ(deckRevision(QStringLiteral("deck-1")), 2);
  // Renaming then needs the deck's latest revision.
  EXPECT_TRUE(refusal(Json::parse(
      R"({"action":"update-deck","groupId":"group-1","deckId":"deck-1","expectedRevision":0,"title":"T"})")));
  send(Json::parse(
      R"({"action":"update-deck","groupId":"group-1","deckId":"deck-1","expectedRevision":2,"title":"T"})"));
  EXPECT_EQ(deck(QStringLiteral("deck-1"))->title, QStringLiteral("T"));
  EXPECT_EQ(deckRevision(QStringLiteral("deck-1")), 3);
}

TEST_F(DemoFlashcardsClientTest, ReorderingRaisesOnlyTheDecksRevisionAndSortsByPosition) {
  send(Json::parse(
      R"({"action":"reorder","groupId":"group-1","deckId":"deck-1","expectedRevision":0,"cardIds":["card-2","card-1"]})"));
  const auto ordered = cardsOf(QStringLiteral("deck-1"));
  ASSERT_EQ(ordered.size(), 2u);
  EXPECT_EQ(ordered[0].id, QStringLiteral("card-2"));
  EXPECT_EQ(ordered[0].position, 0);
  EXPECT_EQ(ordered[1].position, 1);
  EXPECT_EQ(ordered[0].revision, 0);
  EXPECT_EQ(deckRevision(QStringLiteral("deck-1")), 1);
}

TEST_F(DemoFlashcardsClientTest, HidingNeedsNoRevisionAndDeletingAHiddenDeckUnhidesIt) {
  send(Json::parse(R"({"action":"set-deck-hidden","groupId":"group-1","deckId":"deck-1","hidden":true})"));
  EXPECT_TRUE(controller->hiddenDeckIds.contains(QStringLiteral("deck-1")));
  EXPECT_EQ(deckRevision(QStringLiteral("deck-1")), 0);
  send(Json::parse(R"({"action":"delete-card","cardId":"card-2","expectedRevision":0})"));
  EXPECT_FALSE(card(QStringLiteral("card-2")));
  EXPECT_EQ(deckRevision(QStringLiteral("deck-1")), 1);
  send(Json::parse(R"({"action":"delete-deck","groupId":"group-1","deckId":"deck-1","expectedRevision":1})"));
  EXPECT_FALSE(deck(QStringLiteral("deck-1")));
  EXPECT_TRUE(cardsOf(QStringLiteral("deck-1")).empty());
  EXPECT_TRUE(controller->hiddenDeckIds.empty());
}

TEST_F(DemoFlashcardsClientTest, OnlyADeckThatIsNotSharedMayBeDeleted) {
  std::vector<FlashcardDeck> decks = controller->decks.values();
  decks.push_back(FlashcardDeck{QStringLiteral("shared"), QStringLiteral("group-1"), QStringLiteral("Común"),
                                std::nullopt, 0, true});
  decks.push_back(FlashcardDeck{QStringLiteral("unknown"), QStringLiteral("group-1"),
                                QStringLiteral("Sin dato"), std::nullopt, 0, std::nullopt});
  fixture->replaceFlashcards(decks, controller->cards.values(), controller->hiddenDeckIds);
  await(controller->refresh());
  for (const char* id : {"shared", "unknown"}) {
    const auto refused = refusal(
        Json{{"action", "delete-deck"}, {"groupId", "group-1"}, {"deckId", id}, {"expectedRevision", 0}});
    ASSERT_TRUE(refused) << id;
    EXPECT_EQ(refused->statusCode(), 403);
  }
}

}  // namespace
}  // namespace dravel::test
