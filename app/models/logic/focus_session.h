// The personal focus timer of one user on one task: a stopwatch or a
// pomodoro cycle with the work time not yet booked, and how it moves forward.
#pragma once

#include <QString>
#include <cstdint>
#include <optional>

#include "app/models/json/json.h"

namespace dravel {

inline constexpr char kFocusModeFree[] = "free";
inline constexpr char kFocusModePomodoro[] = "pomodoro";
inline constexpr char kFocusPhaseWork[] = "work";
inline constexpr char kFocusPhaseBreak[] = "break";
// Lengths of the phase that starts when a pomodoro phase ends.
inline constexpr std::int64_t kFocusBreakMs = 300'000;
inline constexpr std::int64_t kFocusWorkMs = 1'500'000;
inline constexpr char kInvalidFocusSession[] = "Sesión de enfoque inválida";

// Fields a copy replaces; an empty member keeps the field. The mode is not
// among them: a session of the other mode is built whole.
struct FocusSessionChanges {
  std::optional<std::int64_t> lastTickMs{};
  std::optional<QString> phase{};
  std::optional<std::int64_t> remainingMs{};
  std::optional<std::int64_t> rounds{};
  std::optional<bool> running{};
  std::optional<QString> taskId{};
  std::optional<std::int64_t> version{};
  std::optional<std::int64_t> workMs{};
};

struct FocusSession {
  QString mode = QString::fromLatin1(kFocusModeFree);
  QString phase = QString::fromLatin1(kFocusPhaseWork);
  // Empty when no task was chosen.
  QString taskId;
  bool running = false;
  // Left in the current pomodoro phase; free mode leaves it alone.
  std::int64_t remainingMs = 0;
  // All running time in free mode, only work phases in pomodoro mode.
  std::int64_t workMs = 0;
  // The wall-clock time up to which the session has been advanced.
  std::int64_t lastTickMs = 0;
  std::int64_t rounds = 0;
  std::int64_t version = 0;

  // Throws FormatError "Sesión de enfoque inválida" unless the nine fields
  // have their types and the counters are non-negative JSON integers.
  [[nodiscard]] static FocusSession fromJson(const Json& map);
  [[nodiscard]] Json toJson() const;
  [[nodiscard]] FocusSession copy(const FocusSessionChanges& changes) const;

  friend bool operator==(const FocusSession&, const FocusSession&) = default;
};

// The session advanced to `nowMs`, or none for a stopped session, which
// stays exactly as it is. A pomodoro phase that ends stops the timer; time
// beyond its end is not carried into the next phase.
[[nodiscard]] std::optional<FocusSession> advanceFocusSession(const FocusSession& session,
                                                              std::int64_t nowMs);

}  // namespace dravel
