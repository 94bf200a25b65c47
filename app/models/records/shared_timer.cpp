#include "app/models/records/shared_timer.h"

#include <algorithm>
#include <limits>

#include "app/models/base/errors.h"
#include "app/models/base/saturating.h"

namespace dravel {

namespace {

constexpr std::int64_t kMsPerSecond = 1000;
constexpr std::int64_t kMsPerMinute = 60'000;
constexpr std::int64_t kMsPerHour = 3'600'000;
// After a reconfiguration the timer stays at least this long before the end of its phase.
constexpr std::int64_t kConfigureMarginMs = 1000;

constexpr char kStopwatchName[] = "stopwatch";
constexpr char kPomodoroName[] = "pomodoro";
constexpr char kIdleName[] = "idle";
constexpr char kRunningName[] = "running";
constexpr char kPausedName[] = "paused";

std::optional<SharedTimerMode> parseMode(const Json* value) {
  if (value == nullptr || !value->is_string()) return std::nullopt;
  const auto& text = value->get_ref<const std::string&>();
  if (text == kStopwatchName) return SharedTimerMode::stopwatch;
  if (text == kPomodoroName) return SharedTimerMode::pomodoro;
  return std::nullopt;
}

std::optional<SharedTimerStatus> parseStatus(const Json* value) {
  if (value == nullptr || !value->is_string()) return std::nullopt;
  const auto& text = value->get_ref<const std::string&>();
  if (text == kIdleName) return SharedTimerStatus::idle;
  if (text == kRunningName) return SharedTimerStatus::running;
  if (text == kPausedName) return SharedTimerStatus::paused;
  return std::nullopt;
}

std::optional<std::int64_t> numberAt(const Json& row, std::string_view key) {
  const Json* value = json::find(row, key);
  return value == nullptr ? std::nullopt : json::truncatedInteger(*value);
}

std::int64_t clampedField(const Json& row, std::string_view key, std::int64_t fallback, std::int64_t low,
                          std::int64_t high) {
  const auto value = numberAt(row, key);
  return value ? std::clamp(*value, low, high) : fallback;
}

// The start of a phase counted from the start of the cycle.
std::int64_t phaseStart(const SharedTimerConfig& config, std::int64_t phaseIndex) {
  return config.workMs * ((phaseIndex + 1) / 2) + config.breakMs * (phaseIndex / 2);
}

QString twoDigits(std::int64_t value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); }

}  // namespace

QString sharedTimerModeName(SharedTimerMode mode) {
  return QString::fromLatin1(mode == SharedTimerMode::stopwatch ? kStopwatchName : kPomodoroName);
}

QString sharedTimerStatusName(SharedTimerStatus status) {
  switch (status) {
    case SharedTimerStatus::idle:
      return QString::fromLatin1(kIdleName);
    case SharedTimerStatus::running:
      return QString::fromLatin1(kRunningName);
    case SharedTimerStatus::paused:
      break;
  }
  return QString::fromLatin1(kPausedName);
}

QString pomodoroPhaseKindName(PomodoroPhaseKind kind) {
  return kind == PomodoroPhaseKind::work ? QStringLiteral("work") : QStringLiteral("rest");
}

SharedTimerConfig SharedTimerConfig::parse(const Json& value) {
  SharedTimerConfig config;
  if (!value.is_object()) return config;
  config.workMs = clampedField(value, "workMs", kDefaultTimerWorkMs, kMinTimerWorkMs, kMaxTimerWorkMs);
  config.breakMs = clampedField(value, "breakMs", kDefaultTimerBreakMs, kMinTimerBreakMs, kMaxTimerBreakMs);
  config.sessions =
      clampedField(value, "sessions", kDefaultTimerSessions, kMinTimerSessions, kMaxTimerSessions);
  return config;
}

Json SharedTimerConfig::toJson() const {
  Json out = Json::object();
  out["workMs"] = workMs;
  out["breakMs"] = breakMs;
  out["sessions"] = sessions;
  return out;
}

std::int64_t SharedTimerConfig::durationOf(std::int64_t phaseIndex) const {
  return phaseIndex % 2 != 0 ? breakMs : workMs;
}

std::int64_t SharedTimerConfig::totalMs() const { return sessions * workMs + (sessions - 1) * breakMs; }

std::int64_t SharedTimerConfig::lastPhaseIndex() const { return 2 * sessions - 2; }

double PomodoroPosition::progress() const {
  if (durationMs <= 0) return 1.0;
  return std::clamp(static_cast<double>(elapsedMs) / static_cast<double>(durationMs), 0.0, 1.0);
}

PomodoroPosition pomodoroPositionAt(const SharedTimerConfig& config, std::int64_t elapsedMs) {
  const std::int64_t elapsed = std::max<std::int64_t>(elapsedMs, 0);
  PomodoroPosition position;
  if (elapsed < config.totalMs()) {
    const std::int64_t cycle = config.workMs + config.breakMs;
    const std::int64_t c = elapsed / cycle;
    const std::int64_t r = elapsed - c * cycle;
    if (r < config.workMs) {
      position.phaseIndex = 2 * c;
      position.kind = PomodoroPhaseKind::work;
      position.durationMs = config.workMs;
      position.elapsedMs = r;
    } else {
      position.phaseIndex = 2 * c + 1;
      position.kind = PomodoroPhaseKind::rest;
      position.durationMs = config.breakMs;
      position.elapsedMs = r - config.workMs;
    }
    position.session = c + 1;
    position.finished = false;
    return position;
  }
  position.phaseIndex = config.lastPhaseIndex();
  position.kind = PomodoroPhaseKind::work;
  position.durationMs = config.workMs;
  position.elapsedMs = config.workMs;
  position.session = config.sessions;
  position.finished = true;
  return position;
}

QString formatTimerClock(std::int64_t ms) {
  const std::int64_t value = std::max<std::int64_t>(ms, 0);
  const std::int64_t h = value / kMsPerHour;
  const std::int64_t m = (value % kMsPerHour) / kMsPerMinute;
  const std::int64_t s = (value % kMsPerMinute) / kMsPerSecond;
  if (h == 0) return twoDigits(m) + QLatin1Char(':') + twoDigits(s);
  return QString::number(h) + QLatin1Char(':') + twoDigits(m) + QLatin1Char(':') + twoDigits(s);
}

std::optional<SharedTimerState> SharedTimerState::parse(const Json& value) {
  if (!value.is_object()) return std::nullopt;
  const auto version = numberAt(value, "version");
  const auto mode = parseMode(json::find(value, "mode"));
  const auto status = parseStatus(json::find(value, "status"));
  const auto accumulated = numberAt(value, "accumulatedMs");
  if (!version || !mode || !status || !accumulated) return std::nullopt;
  const auto startedAt = numberAt(value, "startedAt");
  if (*status == SharedTimerStatus::running && !startedAt) return std::nullopt;

  SharedTimerState state;
  state.version = *version;
  state.mode = *mode;
  state.status = *status;
  state.accumulatedMs = *accumulated;
  if (*status == SharedTimerStatus::running) state.startedAt = startedAt;
  const Json* config = json::find(value, "config");
  state.config = SharedTimerConfig::parse(config == nullptr ? Json() : *config);
  state.taskIds = json::stringItems(value, "taskIds");
  state.stopReason = json::stringOrNull(value, "stopReason");
  return state;
}

Json SharedTimerState::toJson() const {
  Json out = Json::object();
  out["version"] = version;
  out["mode"] = json::toStd(sharedTimerModeName(mode));
  out["status"] = json::toStd(sharedTimerStatusName(status));
  out["startedAt"] = startedAt ? Json(*startedAt) : Json();
  out["accumulatedMs"] = accumulatedMs;
  out["config"] = config.toJson();
  out["taskIds"] = json::stringList(taskIds);
  out["stopReason"] = stopReason ? Json(json::toStd(*stopReason)) : Json();
  return out;
}

SharedTimerState SharedTimerState::copyWith(const SharedTimerChanges& changes) const {
  SharedTimerState copy = *this;
  if (changes.version) copy.version = *changes.version;
  if (changes.mode) copy.mode = *changes.mode;
  if (changes.status) copy.status = *changes.status;
  if (changes.startedAt) copy.startedAt = *changes.startedAt;
  if (changes.accumulatedMs) copy.accumulatedMs = *changes.accumulatedMs;
  if (changes.config) copy.config = *changes.config;
  if (changes.taskIds) copy.taskIds = *changes.taskIds;
  if (changes.stopReason) copy.stopReason = *changes.stopReason;
  return copy;
}

std::int64_t SharedTimerState::elapsedAt(std::int64_t nowMs) const {
  std::int64_t elapsed = accumulatedMs;
  if (status == SharedTimerStatus::running && startedAt) {
    elapsed = saturatingAdd(elapsed, saturatingSub(nowMs, *startedAt));
  }
  elapsed = std::max<std::int64_t>(elapsed, 0);
  if (mode == SharedTimerMode::pomodoro) elapsed = std::min(elapsed, config.totalMs());
  return elapsed;
}

PomodoroPosition SharedTimerState::positionAt(std::int64_t nowMs) const {
  return pomodoroPositionAt(config, elapsedAt(nowMs));
}

bool SharedTimerState::finishedAt(std::int64_t nowMs) const {
  return mode == SharedTimerMode::pomodoro && positionAt(nowMs).finished;
}

bool SharedTimerState::activeAt(std::int64_t nowMs) const {
  return status != SharedTimerStatus::idle && !finishedAt(nowMs);
}

std::vector<PomodoroPhaseEnd> SharedTimerState::upcomingPhaseEnds(std::int64_t nowMs) const {
  std::vector<PomodoroPhaseEnd> ends;
  if (mode != SharedTimerMode::pomodoro || status != SharedTimerStatus::running || !startedAt) return ends;
  const std::int64_t base = saturatingSub(*startedAt, accumulatedMs);
  const std::int64_t last = config.lastPhaseIndex();
  for (std::int64_t i = 0; i <= last; ++i) {
    const std::int64_t end = saturatingAdd(base, phaseStart(config, i) + config.durationOf(i));
    if (end <= nowMs) continue;
    ends.push_back(PomodoroPhaseEnd{
        .phaseIndex = i,
        .endsAtMs = end,
        .session = i / 2 + 1,
        .kind = i % 2 != 0 ? PomodoroPhaseKind::rest : PomodoroPhaseKind::work,
        .last = i == last,
    });
  }
  return ends;
}

std::optional<SharedTimerState> SharedTimerState::apply(const QString& action, const Json& arguments,
                                                        std::int64_t nowMs) const {
  SharedTimerChanges changes{.version = saturatingAdd(version, 1), .stopReason = std::optional<QString>()};
  const bool running = status == SharedTimerStatus::running;

  if (action == QLatin1String(kTimerActionStart)) {
    const bool finished = finishedAt(nowMs);
    if (running && !finished) return std::nullopt;
    changes.status = SharedTimerStatus::running;
    changes.startedAt = nowMs;
    if (finished) changes.accumulatedMs = 0;
  } else if (action == QLatin1String(kTimerActionPause)) {
    if (!running) return std::nullopt;
    changes.status = SharedTimerStatus::paused;
    changes.accumulatedMs = elapsedAt(nowMs);
    changes.startedAt = std::optional<std::int64_t>();
  } else if (action == QLatin1String(kTimerActionReset)) {
    changes.status = SharedTimerStatus::idle;
    changes.startedAt = std::optional<std::int64_t>();
    changes.accumulatedMs = 0;
  } else if (action == QLatin1String(kTimerActionSetMode)) {
    if (status != SharedTimerStatus::idle) return std::nullopt;
    const Json* wanted = json::find(arguments, "mode");
    const bool stopwatch =
        wanted != nullptr && wanted->is_string() && wanted->get_ref<const std::string&>() == kStopwatchName;
    changes.mode = stopwatch ? SharedTimerMode::stopwatch : SharedTimerMode::pomodoro;
  } else if (action == QLatin1String(kTimerActionConfigure)) {
    const SharedTimerConfig next = SharedTimerConfig::parse(arguments);
    const PomodoroPosition position = pomodoroPositionAt(config, elapsedAt(nowMs));
    const std::int64_t phase =
        position.finished ? 0 : std::clamp<std::int64_t>(position.phaseIndex, 0, next.lastPhaseIndex());
    const std::int64_t intoPhase = position.finished ? 0 : position.elapsedMs;
    if (mode == SharedTimerMode::pomodoro && status != SharedTimerStatus::idle) {
      changes.accumulatedMs =
          phaseStart(next, phase) + std::min(intoPhase, next.durationOf(phase) - kConfigureMarginMs);
      if (running) changes.startedAt = nowMs;
    } else if (running) {
      changes.accumulatedMs = elapsedAt(nowMs);
      changes.startedAt = nowMs;
    }
    changes.config = next;
  } else if (action == QLatin1String(kTimerActionAdjust)) {
    const Json* delta = json::find(arguments, "deltaMs");
    if (mode != SharedTimerMode::stopwatch || delta == nullptr || !delta->is_number()) return std::nullopt;
    const std::int64_t deltaMs = json::truncatedInteger(*delta).value_or(0);
    changes.accumulatedMs = std::max<std::int64_t>(0, saturatingAdd(elapsedAt(nowMs), deltaMs));
    if (running) changes.startedAt = nowMs;
  } else if (action == QLatin1String(kTimerActionSetTasks)) {
    const Json* ids = json::find(arguments, "taskIds");
    if (ids == nullptr || !ids->is_array()) return std::nullopt;
    QStringList kept;
    for (const QString& id : json::stringItems(*ids)) {
      if (kept.size() >= kMaxTimerTasks) break;
      if (!kept.contains(id)) kept.append(id);
    }
    changes.taskIds = kept;
  } else {
    return std::nullopt;
  }
  return copyWith(changes);
}

}  // namespace dravel
