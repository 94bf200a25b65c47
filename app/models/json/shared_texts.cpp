#include "app/models/json/shared_texts.h"

#include <cstring>

#include "app/models/json/same_bytes.h"

namespace dravel::json {

namespace {

// A power of two: the slot is the hash's low bits.
constexpr std::size_t kSlotCount = 2048;
constexpr std::uint8_t kEmpty = 0xff;
static_assert(SharedTexts::kMaxSharedBytes < kEmpty);

std::uint64_t wordAt(const char* bytes) {
  std::uint64_t word = 0;
  std::memcpy(&word, bytes, sizeof word);
  return word;
}

// Three words of the value (its start, middle and end) and its length: a
// few instructions for any short value, where a byte-wise hash costs one
// multiplication per byte.
std::uint64_t hashOf(std::string_view text) {
  const std::size_t n = text.size();
  std::uint64_t head = 0;
  std::uint64_t middle = 0;
  std::uint64_t tail = 0;
  if (n >= sizeof head) {
    head = wordAt(text.data());
    middle = wordAt(text.data() + n / 2 - sizeof head / 2);
    tail = wordAt(text.data() + n - sizeof head);
  } else if (n > 0) {
    std::memcpy(&head, text.data(), n);
  }
  std::uint64_t hash =
      (head * 0x9e3779b97f4a7c15ull) ^ (middle * 0xc2b2ae3d27d4eb4full) ^ (tail * 0x165667b19e3779f9ull) ^ n;
  hash ^= hash >> 31;
  return hash * 0x94d049bb133111ebull >> 32;
}

}  // namespace

thread_local SharedTexts* SharedTexts::_current = nullptr;

SharedTexts::SharedTexts() : _slots(kSlotCount), _outer(_current) {
  for (Slot& slot : _slots) slot.length = kEmpty;
  _current = this;
}

SharedTexts::~SharedTexts() { _current = _outer; }

QString SharedTexts::text(std::string_view utf8) {
  const std::uint64_t hash = hashOf(utf8);
  Slot& slot = _slots[hash & (kSlotCount - 1)];
  if (slot.length == utf8.size() && sameBytes(std::string_view(slot.bytes, utf8.size()), utf8)) return slot.value;
  QString value = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
  // A value takes its slot over only when met there twice in a row: the
  // ids every row has once would otherwise keep pushing out the shared
  // values, each time releasing the old one from memory long since cold.
  const auto sighting = static_cast<std::uint32_t>(hash);
  if (slot.sighting != sighting) {
    slot.sighting = sighting;
    return value;
  }
  if (!utf8.empty()) std::memcpy(slot.bytes, utf8.data(), utf8.size());
  slot.length = static_cast<std::uint8_t>(utf8.size());
  slot.value = value;
  return value;
}

}  // namespace dravel::json
