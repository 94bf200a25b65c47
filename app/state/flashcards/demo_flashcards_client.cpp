#include "app/state/flashcards/demo_flashcards_client.h"

#include <algorithm>
#include <set>
#include <vector>

#include "app/data/demo/fixture_dravel_repository.h"
#include "app/data/flashcards/flashcards_repository.h"
#include "app/models/base/errors.h"
#include "app/state/controller/dravel_controller.h"

namespace dravel {

namespace {

using namespace flashcards;

constexpr int kBadRequest = 400;
constexpr int kForbidden = 403;
constexpr int kNotFound = 404;
constexpr int kConflict = 409;
const auto kInvalidAction = QStringLiteral("Acción inválida.");
const auto kNoGroupRight = QStringLiteral("Sin permiso para el grupo.");
const auto kDeckUnavailable = QStringLiteral("Mazo no disponible.");
const auto kCardUnavailable = QStringLiteral("Tarjeta no disponible.");
const auto kCollectionChanged = QStringLiteral("La colección cambió.");
const auto kBadOrder = QStringLiteral("Orden inválido.");
const auto kMainDeckTitle = QStringLiteral("Principal");
const auto kDeckPrefix = QStringLiteral("demo-deck");
const auto kCardPrefix = QStringLiteral("demo-card");

[[noreturn]] void refuse(const QString& message, int status) {
  throw DravelException(message, status, false, false);
}

// The body's `expectedRevision` must be the object's revision, which must exist.
void checkRevision(const std::optional<std::int64_t>& revision, const Json& body) {
  const Json* expected = json::find(body, kExpectedRevision);
  const auto sent = expected ? json::truncatedInteger(*expected) : std::nullopt;
  if (!revision || sent != revision) refuse(kCollectionChanged, kConflict);
}

FlashcardDeck copyDeck(const FlashcardDeck& deck, std::optional<QString> title = std::nullopt,
                       std::optional<std::int64_t> revision = std::nullopt) {
  FlashcardDeck copy = deck;
  if (title) copy.title = *title;
  if (revision) copy.revision = revision;
  return copy;
}

// The working lists one request changes.
struct Working {
  std::vector<FlashcardDeck> decks;
  std::vector<FlashcardItem> cards;
  std::set<QString> hidden;

  [[nodiscard]] FlashcardDeck* deck(const QString& id) {
    auto it = std::find_if(decks.begin(), decks.end(), [&](const FlashcardDeck& d) { return d.id == id; });
    return it == decks.end() ? nullptr : &*it;
  }
  [[nodiscard]] FlashcardItem* card(const QString& id) {
    auto it = std::find_if(cards.begin(), cards.end(), [&](const FlashcardItem& c) { return c.id == id; });
    return it == cards.end() ? nullptr : &*it;
  }
  [[nodiscard]] bool idInUse(const QString& id) const {
    return std::any_of(decks.begin(), decks.end(), [&](const FlashcardDeck& d) { return d.id == id; }) ||
           std::any_of(cards.begin(), cards.end(), [&](const FlashcardItem& c) { return c.id == id; });
  }
  void advanceDeck(const QString& id) {
    if (FlashcardDeck* found = deck(id))
      *found = copyDeck(*found, std::nullopt, found->revision.value_or(0) + 1);
  }
};

}  // namespace

DemoFlashcardsClient::DemoFlashcardsClient(DravelController& controller,
                                           std::shared_ptr<FixtureDravelRepository> fixture)
    : _controller(&controller), _fixture(std::move(fixture)) {}

RequestFunction DemoFlashcardsClient::asFunction(std::shared_ptr<DemoFlashcardsClient> client) {
  return [client](QString method, QString path, std::optional<Json> body) -> QCoro::Task<Json> {
    auto held = client;
    co_return co_await held->request(std::move(method), std::move(path), std::move(body));
  };
}

QCoro::Task<Json> DemoFlashcardsClient::request(QString method, QString path, std::optional<Json> body) {
  if (method != kMethod || path != kPath || !body || !body->is_object()) refuse(kInvalidAction, kBadRequest);
  _apply(*body);
  co_return Json();
}

void DemoFlashcardsClient::_apply(const Json& body) {
  if (!_controller) refuse(kInvalidAction, kBadRequest);
  const DravelController& c = *_controller;
  Working w{c.decks.values(), c.cards.values(), c.hiddenDeckIds};
  const QString action = json::stringIfString(body, kAction).value_or(QString());
  const auto deckId = json::stringIfString(body, kDeckId);
  const auto cardId = json::stringIfString(body, kCardId);
  const FlashcardDeck* foundDeck = deckId ? w.deck(*deckId) : nullptr;
  const FlashcardItem* foundCard = cardId ? w.card(*cardId) : nullptr;

  // Ownership comes before the action: the named group, and also the group
  // of a named deck or card, so that no body reaches another group's deck.
  const QString userId = c.user ? c.user->id : QString();
  const auto owned = [&](const QString& groupId) {
    return c.user && c.groups.find([&](const TaskGroup& g) { return g.id == groupId && g.userId == userId; });
  };
  QString groupId;
  if (const auto named = json::stringIfString(body, kGroupId)) {
    groupId = *named;
  } else if (foundDeck) {
    groupId = foundDeck->groupId;
  } else if (foundCard) {
    groupId = foundCard->groupId;
  }
  if (!owned(groupId) || (foundDeck && !owned(foundDeck->groupId)) ||
      (foundCard && !owned(foundCard->groupId))) {
    refuse(kNoGroupRight, kForbidden);
  }
  const QString mainDeck = mainDeckId(groupId);

  if (action == kCreateDeck) {
    FlashcardDeck deck;
    do deck.id = QStringLiteral("%1-%2").arg(kDeckPrefix).arg(++_idCounter);
    while (w.idInUse(deck.id));
    deck.groupId = groupId;
    deck.title = json::stringIfString(body, kTitle).value_or(QString());
    deck.revision = 0;
    deck.collaborative = false;
    w.decks.push_back(std::move(deck));
  } else if (action == kUpdateDeck) {
    FlashcardDeck* deck = deckId ? w.deck(*deckId) : nullptr;
    if (!deck || deck->id == mainDeck) refuse(kDeckUnavailable, kBadRequest);
    checkRevision(deck->revision, body);
    *deck = copyDeck(*deck, json::stringIfString(body, kTitle).value_or(deck->title), *deck->revision + 1);
  } else if (action == kSetDeckHidden) {
    if (!foundDeck) refuse(kDeckUnavailable, kNotFound);
    const Json* hidden = json::find(body, kHidden);
    if (hidden && hidden->is_boolean() && hidden->get<bool>()) {
      w.hidden.insert(foundDeck->id);
    } else {
      w.hidden.erase(foundDeck->id);
    }
  } else if (action == kCreateCards) {
    FlashcardDeck* target = deckId ? w.deck(*deckId) : nullptr;
    if (!target && !deckId) {
      target = w.deck(mainDeck);
      if (!target) {
        w.decks.push_back(FlashcardDeck{mainDeck, groupId, kMainDeckTitle, std::nullopt, 0, false});
        target = &w.decks.back();
      }
    }
    if (!target || target->groupId != groupId) refuse(kDeckUnavailable, kNotFound);
    const QString targetId = target->id;
    const Json* list = json::find(body, kCards);
    for (const Json& sent : list && list->is_array() ? *list : Json::array()) {
      FlashcardItem card;
      do card.id = QStringLiteral("%1-%2").arg(kCardPrefix).arg(++_idCounter);
      while (w.idInUse(card.id));
      card.groupId = groupId;
      card.deckId = targetId;
      card.front = json::stringIfString(sent, kFront).value_or(QString());
      card.back = json::stringIfString(sent, kBack).value_or(QString());
      card.hint = json::stringIfString(sent, kHint);
      card.due = true;
      card.revision = 0;
      card.position = std::count_if(w.cards.begin(), w.cards.end(),
                                    [&](const FlashcardItem& other) { return other.deckId == targetId; });
      w.cards.push_back(std::move(card));
    }
    w.advanceDeck(targetId);
  } else if (action == kUpdateCard) {
    FlashcardItem* card = cardId ? w.card(*cardId) : nullptr;
    if (!card) refuse(kCardUnavailable, kNotFound);
    checkRevision(card->revision, body);
    card->front = json::stringIfString(body, kFront).value_or(QString());
    card->back = json::stringIfString(body, kBack).value_or(QString());
    if (const auto hint = json::stringIfString(body, kHint)) card->hint = hint;
    card->revision = *card->revision + 1;
    w.advanceDeck(card->deckId);
  } else if (action == kDeleteCard) {
    if (!foundCard) refuse(kCardUnavailable, kNotFound);
    checkRevision(foundCard->revision, body);
    const QString removedDeck = foundCard->deckId;
    const QString removedId = foundCard->id;
    w.cards.erase(std::find_if(w.cards.begin(), w.cards.end(),
                               [&](const FlashcardItem& item) { return item.id == removedId; }));
    w.advanceDeck(removedDeck);
  } else if (action == kDeleteDeck) {
    if (!foundDeck || foundDeck->id == mainDeck || foundDeck->collaborative != false) {
      refuse(kDeckUnavailable, kForbidden);
    }
    checkRevision(foundDeck->revision, body);
    const QString removedId = foundDeck->id;
    std::erase_if(w.cards, [&](const FlashcardItem& item) { return item.deckId == removedId; });
    std::erase_if(w.decks, [&](const FlashcardDeck& deck) { return deck.id == removedId; });
    w.hidden.erase(removedId);
  } else if (action == kReorder) {
    if (!foundDeck) refuse(kDeckUnavailable, kNotFound);
    checkRevision(foundDeck->revision, body);
    const QString orderedDeck = foundDeck->id;
    const QStringList order = json::stringItems(body, kCardIds);
    const Json* sentIds = json::find(body, kCardIds);
    std::set<QString> deckCards;
    for (const FlashcardItem& card : w.cards)
      if (card.deckId == orderedDeck) deckCards.insert(card.id);
    const std::set<QString> named(order.begin(), order.end());
    // Every card of the deck once, and only those (non-text items count as wrong).
    if (!sentIds || !sentIds->is_array() || sentIds->size() != deckCards.size() ||
        static_cast<std::size_t>(order.size()) != deckCards.size() || named != deckCards) {
      refuse(kBadOrder, kBadRequest);
    }
    for (qsizetype i = 0; i < order.size(); ++i) w.card(order[i])->position = i;
    w.advanceDeck(orderedDeck);
    std::stable_sort(w.cards.begin(), w.cards.end(), [](const FlashcardItem& a, const FlashcardItem& b) {
      return a.position.value_or(0) < b.position.value_or(0);
    });
  } else {
    refuse(kInvalidAction, kBadRequest);
  }
  _fixture->replaceFlashcards(w.decks, w.cards, w.hidden);
}

}  // namespace dravel
