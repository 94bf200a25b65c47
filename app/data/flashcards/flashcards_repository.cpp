#include "app/data/flashcards/flashcards_repository.h"

namespace dravel {

namespace {

using namespace flashcards;

Json withAction(const QString& action) {
  Json body = Json::object();
  body[kAction] = json::toStd(action);
  return body;
}

// A write without a revision is never offered; null keeps the key in place.
Json revisionOf(const std::optional<std::int64_t>& revision) { return revision ? Json(*revision) : Json(); }

}  // namespace

Json FlashcardsFeatureRepository::createDeckBody(const QString& groupId, const QString& title) {
  Json body = withAction(kCreateDeck);
  body[kGroupId] = json::toStd(groupId);
  body[kTitle] = json::toStd(title);
  return body;
}

Json FlashcardsFeatureRepository::renameDeckBody(const FlashcardDeck& deck, const QString& title) {
  Json body = withAction(kUpdateDeck);
  body[kGroupId] = json::toStd(deck.groupId);
  body[kDeckId] = json::toStd(deck.id);
  body[kExpectedRevision] = revisionOf(deck.revision);
  body[kTitle] = json::toStd(title);
  return body;
}

Json FlashcardsFeatureRepository::deleteDeckBody(const FlashcardDeck& deck) {
  Json body = withAction(kDeleteDeck);
  body[kGroupId] = json::toStd(deck.groupId);
  body[kDeckId] = json::toStd(deck.id);
  body[kExpectedRevision] = revisionOf(deck.revision);
  return body;
}

Json FlashcardsFeatureRepository::hideDeckBody(const FlashcardDeck& deck, bool hidden) {
  Json body = withAction(kSetDeckHidden);
  body[kGroupId] = json::toStd(deck.groupId);
  body[kDeckId] = json::toStd(deck.id);
  body[kHidden] = hidden;
  return body;
}

Json FlashcardsFeatureRepository::createCardBody(const QString& groupId, const std::optional<QString>& deckId,
                                                 const QString& front, const QString& back,
                                                 const QString& hint) {
  Json body = withAction(kCreateCards);
  body[kGroupId] = json::toStd(groupId);
  if (deckId) body[kDeckId] = json::toStd(*deckId);
  Json card = Json::object();
  card[kFront] = json::toStd(front);
  card[kBack] = json::toStd(back);
  card[kHint] = json::toStd(hint);
  body[kCards] = Json::array({std::move(card)});
  return body;
}

Json FlashcardsFeatureRepository::updateCardBody(const FlashcardItem& card, const QString& front,
                                                 const QString& back, const QString& hint) {
  Json body = withAction(kUpdateCard);
  body[kCardId] = json::toStd(card.id);
  body[kExpectedRevision] = revisionOf(card.revision);
  body[kFront] = json::toStd(front);
  body[kBack] = json::toStd(back);
  body[kHint] = json::toStd(hint);
  return body;
}

Json FlashcardsFeatureRepository::deleteCardBody(const FlashcardItem& card) {
  Json body = withAction(kDeleteCard);
  body[kCardId] = json::toStd(card.id);
  body[kExpectedRevision] = revisionOf(card.revision);
  return body;
}

Json FlashcardsFeatureRepository::reorderBody(const FlashcardDeck& deck, const QStringList& cardIds) {
  Json body = withAction(kReorder);
  body[kGroupId] = json::toStd(deck.groupId);
  body[kDeckId] = json::toStd(deck.id);
  body[kExpectedRevision] = revisionOf(deck.revision);
  body[kCardIds] = json::stringList(cardIds);
  return body;
}

QCoro::Task<> FlashcardsFeatureRepository::createDeck(QString groupId, QString title) {
  return _send(createDeckBody(groupId, title));
}
QCoro::Task<> FlashcardsFeatureRepository::renameDeck(FlashcardDeck deck, QString title) {
  return _send(renameDeckBody(deck, title));
}
QCoro::Task<> FlashcardsFeatureRepository::deleteDeck(FlashcardDeck deck) {
  return _send(deleteDeckBody(deck));
}
QCoro::Task<> FlashcardsFeatureRepository::hideDeck(FlashcardDeck deck, bool hidden) {
  return _send(hideDeckBody(deck, hidden));
}
QCoro::Task<> FlashcardsFeatureRepository::createCard(QString groupId, std::optional<QString> deckId,
                                                      QString front, QString back, QString hint) {
  return _send(createCardBody(groupId, deckId, front, back, hint));
}
QCoro::Task<> FlashcardsFeatureRepository::updateCard(FlashcardItem card, QString front, QString back,
                                                      QString hint) {
  return _send(updateCardBody(card, front, back, hint));
}
QCoro::Task<> FlashcardsFeatureRepository::deleteCard(FlashcardItem card) {
  return _send(deleteCardBody(card));
}
QCoro::Task<> FlashcardsFeatureRepository::reorder(FlashcardDeck deck, QStringList cardIds) {
  return _send(reorderBody(deck, cardIds));
}

QCoro::Task<> FlashcardsFeatureRepository::_send(Json body) {
  // The client is copied so the request outlives a repository that goes meanwhile.
  RequestFunction client = _client;
  co_await client(kMethod, kPath, std::move(body));
}

}  // namespace dravel
