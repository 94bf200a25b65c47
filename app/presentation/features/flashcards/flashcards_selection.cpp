#include "app/presentation/features/flashcards/flashcards_selection.h"

#include <array>
#include <utility>

#include "app/data/flashcards/flashcards_repository.h"
#include "app/models/json/json.h"

namespace dravel {

bool flashcardMatches(const FlashcardItem& card, const QString& query) {
  if (query.isEmpty()) return true;
  // Case-folded search in place: no joined or lowered copy per card. A query
  // with a blank may span the end of the front and the start of the back.
  if (card.front.contains(query, Qt::CaseInsensitive) || card.back.contains(query, Qt::CaseInsensitive)) {
    return true;
  }
  // Split at each blank: the front ends with what is before it and the back
  // starts with what follows.
  const QStringView q(query);
  for (qsizetype i = q.indexOf(u' '); i >= 0; i = q.indexOf(u' ', i + 1)) {
    if (QStringView(card.front).endsWith(q.left(i), Qt::CaseInsensitive) &&
        QStringView(card.back).startsWith(q.mid(i + 1), Qt::CaseInsensitive)) {
      return true;
    }
  }
  return false;
}

FlashcardsSelection selectFlashcards(const RowList<TaskGroup>& groups, const RowList<FlashcardDeck>& decks,
                                     const RowList<FlashcardItem>& cards,
                                     const std::set<QString>& hiddenDeckIds, const FlashcardsFilter& filter) {
  FlashcardsSelection out;
  if (filter.groupId && groups.find([&](const TaskGroup& g) { return g.id == *filter.groupId; })) {
    out.groupId = filter.groupId;
  }
  QSet<QString> visible;
  for (const FlashcardDeck& deck : decks) {
    const bool inGroup = !out.groupId || deck.groupId == *out.groupId;
    if (inGroup) out.editDecks.push_back(&deck);
    if (inGroup && !hiddenDeckIds.contains(deck.id)) {
      out.visibleDecks.push_back(&deck);
      visible.insert(deck.id);
    }
  }
  if (filter.deckId && visible.contains(*filter.deckId)) out.deckId = filter.deckId;
  const QString query = filter.search.trimmed().toLower();
  for (const FlashcardItem& card : cards) {
    if (out.deckId ? card.deckId != *out.deckId : !visible.contains(card.deckId)) continue;
    if (!flashcardMatches(card, query)) continue;
    out.shownCards.push_back(&card);
    if (card.due) out.dueCards.push_back(&card);
  }
  return out;
}

QHash<QString, DeckCounts> countCardsByDeck(const RowList<FlashcardItem>& cards) {
  QHash<QString, DeckCounts> counts;
  for (const FlashcardItem& card : cards) {
    DeckCounts& c = counts[card.deckId];
    ++c.cards;
    if (card.due) ++c.due;
  }
  return counts;
}

QString flashcardActionLabel(const QString& action) {
  using namespace flashcards;
  static const std::array<std::pair<const QString*, const char*>, 9> kLabels{{
      {&kReview, "Repaso de tarjeta"},
      {&kCreateDeck, "Crear mazo"},
      {&kUpdateDeck, "Editar mazo"},
      {&kSetDeckHidden, "Visibilidad de mazo"},
      {&kCreateCards, "Crear tarjetas"},
      {&kUpdateCard, "Editar tarjeta"},
      {&kDeleteCard, "Eliminar tarjeta"},
      {&kDeleteDeck, "Eliminar mazo"},
      {&kReorder, "Ordenar tarjetas"},
  }};
  for (const auto& [name, label] : kLabels)
    if (*name == action) return QString::fromUtf8(label);
  return QStringLiteral("Acción pendiente");
}

QString flashcardActionDescription(const PendingOperation& operation, const RowList<FlashcardItem>& cards,
                                   const RowList<FlashcardDeck>& decks, const RowList<TaskGroup>& groups) {
  const Json& body = operation.patch;
  QString text = flashcardActionLabel(json::stringIfString(body, flashcards::kAction).value_or(QString()));
  std::optional<QString> detail;
  if (const auto cardId = json::stringIfString(body, flashcards::kCardId))
    if (const auto* card = cards.find([&](const FlashcardItem& c) { return c.id == *cardId; }))
      detail = card->front;
  if (!detail)
    if (const auto deckId = json::stringIfString(body, flashcards::kDeckId))
      if (const auto* deck = decks.find([&](const FlashcardDeck& d) { return d.id == *deckId; }))
        detail = deck->title;
  if (!detail)
    if (const auto groupId = json::stringIfString(body, flashcards::kGroupId))
      if (const auto* group = groups.find([&](const TaskGroup& g) { return g.id == *groupId; }))
        detail = group->title;
  if (detail) text += QStringLiteral(" · ") + *detail;
  return text;
}

bool isFlashcardOperation(const PendingOperation& operation) {
  return json::stringIfString(operation.base, "path") == flashcards::kPath;
}

}  // namespace dravel
