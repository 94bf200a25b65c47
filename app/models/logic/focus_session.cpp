#include "app/models/logic/focus_session.h"

#include <algorithm>

#include "app/models/base/errors.h"
#include "app/models/base/saturating.h"

namespace dravel {

namespace {

[[noreturn]] void invalid() { throw FormatError(kInvalidFocusSession); }

QString oneOf(const Json& map, std::string_view key, const char* first, const char* second) {
  const Json* value = json::find(map, key);
  if (value == nullptr || !value->is_string()) invalid();
  const auto& text = value->get_ref<const std::string&>();
  if (text != first && text != second) invalid();
  return json::toQString(text);
}

std::int64_t counter(const Json& map, std::string_view key) {
  const Json* value = json::find(map, key);
  const auto number = value == nullptr ? std::nullopt : json::integerOnly(*value);
  if (!number || *number < 0) invalid();
  return *number;
}

// now − last within 0..the largest 64-bit integer: a clock that went back counts as no time.
std::int64_t elapsedSince(std::int64_t lastMs, std::int64_t nowMs) {
  return nowMs <= lastMs ? 0 : saturatingSub(nowMs, lastMs);
}

}  // namespace

FocusSession FocusSession::fromJson(const Json& map) {
  if (!map.is_object()) invalid();
  FocusSession session;
  session.mode = oneOf(map, "mode", kFocusModeFree, kFocusModePomodoro);
  session.phase = oneOf(map, "phase", kFocusPhaseWork, kFocusPhaseBreak);
  const Json* running = json::find(map, "running");
  if (running == nullptr || !running->is_boolean()) invalid();
  session.running = running->get<bool>();
  const Json* taskId = json::find(map, "taskId");
  if (taskId == nullptr || !taskId->is_string()) invalid();
  session.taskId = json::toQString(taskId->get_ref<const std::string&>());
  session.remainingMs = counter(map, "remainingMs");
  session.workMs = counter(map, "workMs");
  session.lastTickMs = counter(map, "lastTickMs");
  session.rounds = counter(map, "rounds");
  session.version = counter(map, "version");
  return session;
}

Json FocusSession::toJson() const {
  Json out = Json::object();
  out["mode"] = json::toStd(mode);
  out["phase"] = json::toStd(phase);
  out["running"] = running;
  out["remainingMs"] = remainingMs;
  out["workMs"] = workMs;
  out["lastTickMs"] = lastTickMs;
  out["taskId"] = json::toStd(taskId);
  out["rounds"] = rounds;
  out["version"] = version;
  return out;
}

FocusSession FocusSession::copy(const FocusSessionChanges& changes) const {
  FocusSession next = *this;
  if (changes.lastTickMs) next.lastTickMs = *changes.lastTickMs;
  if (changes.phase) next.phase = *changes.phase;
  if (changes.remainingMs) next.remainingMs = *changes.remainingMs;
  if (changes.rounds) next.rounds = *changes.rounds;
  if (changes.running) next.running = *changes.running;
  if (changes.taskId) next.taskId = *changes.taskId;
  if (changes.version) next.version = *changes.version;
  if (changes.workMs) next.workMs = *changes.workMs;
  return next;
}

std::optional<FocusSession> advanceFocusSession(const FocusSession& session, std::int64_t nowMs) {
  if (!session.running) return std::nullopt;
  const std::int64_t elapsed = elapsedSince(session.lastTickMs, nowMs);
  if (session.mode == QLatin1String(kFocusModeFree)) {
    return session.copy({.lastTickMs = nowMs, .workMs = saturatingAdd(session.workMs, elapsed)});
  }
  const std::int64_t step = std::min(elapsed, session.remainingMs);
  const std::int64_t left = session.remainingMs - step;
  const bool working = session.phase == QLatin1String(kFocusPhaseWork);
  FocusSession next = session.copy({
      .lastTickMs = nowMs,
      .remainingMs = left,
      .workMs = working ? saturatingAdd(session.workMs, step) : session.workMs,
  });
  if (left > 0) return next;
  next.running = false;
  if (working) {
    next.phase = QString::fromLatin1(kFocusPhaseBreak);
    next.remainingMs = kFocusBreakMs;
    next.rounds = saturatingAdd(session.rounds, 1);
  } else {
    next.phase = QString::fromLatin1(kFocusPhaseWork);
    next.remainingMs = kFocusWorkMs;
  }
  return next;
}

}  // namespace dravel
