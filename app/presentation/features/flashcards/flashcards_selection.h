// What the flashcards view derives from the main controller's lists on every
// update (the chosen group and deck as they still stand, the decks shown,
// the cards shown and due), and the texts of pending flashcard actions.
#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <optional>
#include <set>
#include <vector>

#include "app/data/queue/pending_operation.h"
#include "app/models/records/flashcard.h"
#include "app/models/records/task_group.h"
#include "app/state/controller/row_list.h"

namespace dravel {

struct FlashcardsFilter {
  std::optional<QString> groupId;
  std::optional<QString> deckId;
  QString search;
};

struct FlashcardsSelection {
  // A stale choice counts as none: all groups, mixed.
  std::optional<QString> groupId;
  std::vector<const FlashcardDeck*> visibleDecks;
  std::optional<QString> deckId;
  // The chosen group's decks (all decks without one), hidden ones included.
  std::vector<const FlashcardDeck*> editDecks;
  std::vector<const FlashcardItem*> shownCards;
  std::vector<const FlashcardItem*> dueCards;
};

// The pointers stay valid as long as the given lists do.
[[nodiscard]] FlashcardsSelection selectFlashcards(const RowList<TaskGroup>& groups,
                                                   const RowList<FlashcardDeck>& decks,
                                                   const RowList<FlashcardItem>& cards,
                                                   const std::set<QString>& hiddenDeckIds,
                                                   const FlashcardsFilter& filter);

// Whether "front back", lowercased, holds the query (already trimmed and lowercased).
[[nodiscard]] bool flashcardMatches(const FlashcardItem& card, const QString& query);

// Per deck id: all its cards and those of them due.
struct DeckCounts {
  int cards = 0;
  int due = 0;
};
[[nodiscard]] QHash<QString, DeckCounts> countCardsByDeck(const RowList<FlashcardItem>& cards);

// The label of a pending flashcard action's "action".
[[nodiscard]] QString flashcardActionLabel(const QString& action);
// The label, then " · " and the front of its card, else the title of its
// deck, else the title of its group, when one is found.
[[nodiscard]] QString flashcardActionDescription(const PendingOperation& operation,
                                                 const RowList<FlashcardItem>& cards,
                                                 const RowList<FlashcardDeck>& decks,
                                                 const RowList<TaskGroup>& groups);
// Whether a queued operation is a flashcard write.
[[nodiscard]] bool isFlashcardOperation(const PendingOperation& operation);

}  // namespace dravel
