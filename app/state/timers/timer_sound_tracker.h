// Which sound, if any, a change of the shared timer deserves: each
// transition sounds once, and only close to the moment it happened.
#pragma once

#include <QString>
#include <cstdint>
#include <optional>

#include "app/models/records/shared_timer.h"
#include "app/platform/sounds/timer_sound.h"

namespace dravel {

class TimerSoundTracker {
 public:
  static constexpr std::int64_t kRecentWindowMs = 5000;
  static constexpr std::int64_t kBreakStartDelayMs = 1500;

  // `now` is server time; `live` is false for a fetched or stored state.
  [[nodiscard]] std::optional<TimerSound> observe(const SharedTimerState& state, std::int64_t now, bool live);

 private:
  [[nodiscard]] std::optional<TimerSound> _transition(const SharedTimerState& state, bool finished,
                                                      std::int64_t now, bool live) const;
  [[nodiscard]] static bool _endedRecently(const SharedTimerState& state, std::int64_t phase,
                                           std::int64_t now);

  std::optional<std::int64_t> _lastVersion;
  QString _lastConfigKey;
  std::optional<SharedTimerStatus> _lastStatus;
  bool _lastFinished = false;
  std::int64_t _lastPhase = 0;
  std::optional<std::int64_t> _pendingBreakPhase;
};

}  // namespace dravel
