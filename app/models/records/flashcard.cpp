#include "app/models/records/flashcard.h"

#include "app/models/json/record_keys.h"
#include "app/models/json/row_fields.h"
#include "app/models/json/simd_json.h"

namespace dravel {

using namespace json;

template <JsonValue V>
FlashcardDeck FlashcardDeck::read(const V& row) {
  FlashcardDeck deck;
  deck.id = requiredString(row, keys::id);
  deck.groupId = requiredString(row, keys::groupId);
  deck.title = requiredString(row, keys::title);
  deck.description = stringOrNull(row, keys::description);
  deck.revision = truncatedOrNull(row, keys::revision);
  deck.collaborative = boolOrNull(row, keys::collaborative);
  return deck;
}

FlashcardDeck FlashcardDeck::fromJson(const Json& row) { return read(JsonRef(row)); }

template <JsonValue V>
FlashcardItem FlashcardItem::read(const V& row) {
  FlashcardItem card;
  card.id = requiredString(row, keys::id);
  card.groupId = requiredString(row, keys::groupId);
  card.deckId = requiredString(row, keys::deckId);
  card.front = requiredString(row, keys::front);
  card.back = requiredString(row, keys::back);
  card.hint = stringOrNull(row, keys::hint);
  card.dueAt = stringOrNull(row, keys::dueAt);
  card.due = onlyTrue(row, keys::due);
  card.revision = truncatedOrNull(row, keys::revision);
  card.position = truncatedOrNull(row, keys::position);
  return card;
}

FlashcardItem FlashcardItem::fromJson(const Json& row) { return read(JsonRef(row)); }

// The readers over both parsers' values.
DRAVEL_READ_FROM_BOTH(FlashcardDeck, FlashcardDeck::read);
DRAVEL_READ_FROM_BOTH(FlashcardItem, FlashcardItem::read);

}  // namespace dravel
