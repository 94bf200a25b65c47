// Flashcards of a group: decks and the cards in them.
#pragma once

#include <QString>
#include <cstdint>
#include <optional>

#include "app/models/json/json.h"
#include "app/models/json/json_value.h"

namespace dravel {

struct FlashcardDeck {
  QString id;
  QString groupId;
  QString title;
  std::optional<QString> description;
  std::optional<std::int64_t> revision;
  std::optional<bool> collaborative;

  // Throws FormatError on a malformed row.
  [[nodiscard]] static FlashcardDeck fromJson(const Json& row);
  template <json::JsonValue V>
  [[nodiscard]] static FlashcardDeck read(const V& row);

  friend bool operator==(const FlashcardDeck&, const FlashcardDeck&) = default;
};

struct FlashcardItem {
  QString id;
  QString groupId;
  QString deckId;
  QString front;
  QString back;
  std::optional<QString> hint;
  // When the card is next due; `due` says whether it is due now.
  std::optional<QString> dueAt;
  bool due = false;
  std::optional<std::int64_t> revision;
  std::optional<std::int64_t> position;

  // Throws FormatError on a malformed row.
  [[nodiscard]] static FlashcardItem fromJson(const Json& row);
  template <json::JsonValue V>
  [[nodiscard]] static FlashcardItem read(const V& row);

  friend bool operator==(const FlashcardItem&, const FlashcardItem&) = default;
};

}  // namespace dravel
