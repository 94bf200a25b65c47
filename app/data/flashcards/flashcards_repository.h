// The flashcard collection's writes on the server: the action names and body
// keys of POST /api/flashcards, and the repository that builds each write's
// body and sends it through an API client (the guarded client, or the demo
// client in demo mode).
#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>
#include <optional>

#include "app/data/dravel_repository.h"
#include "app/models/json/json.h"
#include "app/models/records/flashcard.h"

namespace dravel {

namespace flashcards {

inline const QString kPath = QStringLiteral("/api/flashcards");
inline const QString kMethod = QStringLiteral("POST");

// Values of the body's "action".
inline const QString kCreateDeck = QStringLiteral("create-deck");
inline const QString kUpdateDeck = QStringLiteral("update-deck");
inline const QString kDeleteDeck = QStringLiteral("delete-deck");
inline const QString kSetDeckHidden = QStringLiteral("set-deck-hidden");
inline const QString kCreateCards = QStringLiteral("create-cards");
inline const QString kUpdateCard = QStringLiteral("update-card");
inline const QString kDeleteCard = QStringLiteral("delete-card");
inline const QString kReorder = QStringLiteral("reorder");
inline const QString kReview = QStringLiteral("review");

// Body keys.
inline constexpr const char* kAction = "action";
inline constexpr const char* kGroupId = "groupId";
inline constexpr const char* kDeckId = "deckId";
inline constexpr const char* kCardId = "cardId";
inline constexpr const char* kTitle = "title";
inline constexpr const char* kExpectedRevision = "expectedRevision";
inline constexpr const char* kHidden = "hidden";
inline constexpr const char* kCards = "cards";
inline constexpr const char* kFront = "front";
inline constexpr const char* kBack = "back";
inline constexpr const char* kHint = "hint";
inline constexpr const char* kCardIds = "cardIds";

// The group's main deck, where cards created without a deck go.
[[nodiscard]] inline QString mainDeckId(const QString& groupId) { return QStringLiteral("main:") + groupId; }

}  // namespace flashcards

class FlashcardsFeatureRepository final {
 public:
  explicit FlashcardsFeatureRepository(RequestFunction client) : _client(std::move(client)) {}

  // Each completes when the request has, failing with the client's error;
  // the answer is not read. Texts come trimmed from the caller.
  QCoro::Task<> createDeck(QString groupId, QString title);
  QCoro::Task<> renameDeck(FlashcardDeck deck, QString title);
  QCoro::Task<> deleteDeck(FlashcardDeck deck);
  QCoro::Task<> hideDeck(FlashcardDeck deck, bool hidden);
  // Without a deck the card goes to the group's main deck.
  QCoro::Task<> createCard(QString groupId, std::optional<QString> deckId, QString front, QString back,
                           QString hint);
  QCoro::Task<> updateCard(FlashcardItem card, QString front, QString back, QString hint);
  QCoro::Task<> deleteCard(FlashcardItem card);
  QCoro::Task<> reorder(FlashcardDeck deck, QStringList cardIds);

  // The bodies the operations above send, in their key order.
  [[nodiscard]] static Json createDeckBody(const QString& groupId, const QString& title);
  [[nodiscard]] static Json renameDeckBody(const FlashcardDeck& deck, const QString& title);
  [[nodiscard]] static Json deleteDeckBody(const FlashcardDeck& deck);
  [[nodiscard]] static Json hideDeckBody(const FlashcardDeck& deck, bool hidden);
  [[nodiscard]] static Json createCardBody(const QString& groupId, const std::optional<QString>& deckId,
                                           const QString& front, const QString& back, const QString& hint);
  [[nodiscard]] static Json updateCardBody(const FlashcardItem& card, const QString& front,
                                           const QString& back, const QString& hint);
  [[nodiscard]] static Json deleteCardBody(const FlashcardItem& card);
  [[nodiscard]] static Json reorderBody(const FlashcardDeck& deck, const QStringList& cardIds);

 private:
  QCoro::Task<> _send(Json body);

  RequestFunction _client;
};

}  // namespace dravel
