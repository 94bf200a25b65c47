// Texts read from one large document share one QString per distinct short
// value: a workspace repeats its user, group and sprint ids, statuses and
// dates thousands of times, and each copy would cost an allocation, a
// conversion and its memory for as long as the workspace is held.
#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace dravel::json {

// Open on this thread while it lives: text() (json_value.h) then answers
// short values through it. A pool opened inside another takes over until
// it closes.
class SharedTexts {
 public:
  SharedTexts();
  ~SharedTexts();
  SharedTexts(const SharedTexts&) = delete;
  SharedTexts& operator=(const SharedTexts&) = delete;

  // Longer values are rarely repeated; they are converted each time.
  static constexpr std::size_t kMaxSharedBytes = 48;

  [[nodiscard]] static SharedTexts* current() { return _current; }
  [[nodiscard]] QString text(std::string_view utf8);

 private:
  // One value per slot, by hash, with a copy of its bytes; a colliding
  // value met twice in a row takes the slot over. A slot's parts lie
  // together: a lookup touches one slot's memory, not four tables.
  struct Slot {
    // The hash of the last value that missed the slot.
    std::uint32_t sighting = 0;
    // kEmpty while the slot holds no value.
    std::uint8_t length;
    char bytes[kMaxSharedBytes];
    QString value;
  };
  std::vector<Slot> _slots;
  SharedTexts* _outer;
  static thread_local SharedTexts* _current;
};

}  // namespace dravel::json
