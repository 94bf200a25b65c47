#include "app/state/signals/task_signals_controller.h"

#include <QPointer>
#include <QUrl>
#include <algorithm>
#include <limits>

#include "app/models/base/errors.h"

namespace dravel {

namespace {

constexpr int kNotFound = 404;

int kindPriority(TaskSignalKind kind) {
  switch (kind) {
    case TaskSignalKind::needsReview:
      return 0;
    case TaskSignalKind::waitingReply:
      return 1;
    case TaskSignalKind::blocked:
      return 2;
    case TaskSignalKind::working:
      return 3;
    case TaskSignalKind::doneFyi:
      return 4;
  }
  return 5;
}

bool needsAttention(TaskSignalKind kind) {
  return kind == TaskSignalKind::needsReview || kind == TaskSignalKind::waitingReply;
}

bool isNotFound(const DravelException& error) { return error.statusCode() == kNotFound; }

std::optional<QString> nonEmpty(const std::optional<QString>& text) {
  if (!text || text->isEmpty()) return std::nullopt;
  return text;
}

// The list of an answer: {"data": {"signals": [...]}}, {"signals": [...]} or [...].
Json signalItems(const Json& answer) {
  const Json* current = &answer;
  if (current->is_object()) {
    const Json* signalsValue = json::find(*current, "signals");
    const Json* data = json::find(*current, "data");
    if ((signalsValue == nullptr || signalsValue->is_null()) && data != nullptr && data->is_object())
      current = data;
  }
  if (current->is_object()) {
    const Json* signalsValue = json::find(*current, "signals");
    current = signalsValue;
  }
  if (current != nullptr && current->is_array()) return *current;
  return Json::array();
}

}  // namespace

TaskSignalsController::TaskSignalsController(AttentionCallback onAttention, RequestProvider requestProvider,
                                             Clock& clock, QObject* parent)
    : QObject(parent),
      _onAttention(std::move(onAttention)),
      _requestProvider(std::move(requestProvider)),
      _clock(clock) {}

TaskSignalsController::~TaskSignalsController() = default;

TaskSignalKey TaskSignalsController::_key(const QString& taskId, const std::optional<QString>& subtaskId) {
  return TaskSignalKey{taskId, nonEmpty(subtaskId)};
}

QCoro::Task<> TaskSignalsController::load() {
  RequestFunction request = _requestProvider ? _requestProvider() : RequestFunction();
  if (!request) co_return;
  const std::int64_t generation = ++_loadGeneration;
  if (!_loading) _touchedDuringLoad.clear();
  _loading = true;

  QPointer<TaskSignalsController> self(this);
  std::optional<Json> answer;
  bool failed = false;
  try {
    auto pending = request(QStringLiteral("GET"), QStringLiteral("/api/task-signals"), std::nullopt);
    answer = co_await std::move(pending);
  } catch (const DravelException& error) {
    if (isNotFound(error)) {
      answer = Json::array();
    } else {
      failed = true;
    }
  } catch (...) {
    failed = true;
  }
  if (!self || _loadGeneration != generation) co_return;
  _loading = false;
  if (failed) co_return;

  const std::int64_t now = _clock.nowMs();
  std::map<TaskSignalKey, TaskSignal> next;
  for (const Json& item : signalItems(*answer)) {
    std::optional<TaskSignal> signal = TaskSignal::tryParse(item);
    if (!signal || signal->isExpired(now)) continue;
    next.insert_or_assign(_key(signal->taskId, signal->subtaskId), std::move(*signal));
  }
  // Live changes made during the load win over its answer.
  for (const TaskSignalKey& key : _touchedDuringLoad) {
    const auto current = _signalsByKey.find(key);
    if (current != _signalsByKey.end()) {
      next.insert_or_assign(key, current->second);
    } else {
      next.erase(key);
    }
  }
  for (const TaskSignalKey& key : _dismissing) next.erase(key);
  _touchedDuringLoad.clear();
  _signalsByKey = std::move(next);
  // Loaded signals are never fresh and raise no notification.
  for (const auto& [key, signal] : _signalsByKey) _seenVersions.insert(signal.versionKey());
  _dropOrphans();
  _scheduleExpiry();
  emit changed();
}

void TaskSignalsController::applyEvent(const Json& payload) {
  if (!payload.is_object()) return;
  const Json* signalValue = json::find(payload, "signal");
  const bool hasSignal = signalValue != nullptr && !signalValue->is_null();
  std::optional<TaskSignal> signal = hasSignal ? TaskSignal::tryParse(*signalValue) : std::nullopt;
  if (hasSignal && !signal) return;

  std::optional<QString> taskId = json::stringIfString(payload, "taskId");
  if (!taskId && signal) taskId = signal->taskId;
  if (!taskId || taskId->isEmpty()) return;

  std::optional<QString> subtaskId;
  if (json::has(payload, "subtaskId")) {
    subtaskId = nonEmpty(json::stringIfString(payload, "subtaskId"));
  } else if (signal) {
    subtaskId = signal->subtaskId;
  }
  const TaskSignalKey key = _key(*taskId, subtaskId);
  if (_loading) _touchedDuringLoad.insert(key);

  if (!signal) {
    _remove(key);
    return;
  }
  if (signal->taskId == key.taskId && !nonEmpty(signal->subtaskId))
    *signal = signal->forSubtask(key.subtaskId);
  if (_key(signal->taskId, signal->subtaskId) != key) return;
  const std::int64_t now = _clock.nowMs();
  if (signal->isExpired(now)) {
    _remove(key);
    return;
  }

  const QString version = signal->versionKey();
  const bool isNewVersion = !_seenVersions.contains(version);
  _seenVersions.insert(version);
  const auto previous = _signalsByKey.find(key);
  const bool kindChanged = previous == _signalsByKey.end() || previous->second.kind != signal->kind;
  _signalsByKey.insert_or_assign(key, *signal);
  _dismissErrors.erase(key);
  if (isNewVersion && kindChanged) {
    _freshAt[key] = now;
    if (key.subtaskId) _freshRowByTask.insert_or_assign(key.taskId, std::make_pair(now, key));
  }
  _scheduleExpiry();
  // The listeners and the attention callback may reach back into this controller.
  const TaskSignal stored = *signal;
  emit changed();
  if (isNewVersion && needsAttention(stored.kind) && _onAttention) _onAttention(stored);
}

void TaskSignalsController::clear() {
  ++_loadGeneration;
  ++_clearGeneration;
  _loading = false;
  _touchedDuringLoad.clear();
  _expiryTimer.cancel();
  const bool hadContent = !_signalsByKey.empty() || !_dismissErrors.empty();
  _signalsByKey.clear();
  _freshAt.clear();
  _freshRowByTask.clear();
  _dismissErrors.clear();
  _seenVersions.clear();
  _dismissing.clear();
  if (hadContent) emit changed();
}

std::vector<TaskSignal> TaskSignalsController::_sorted(std::vector<TaskSignal> items) const {
  std::stable_sort(items.begin(), items.end(), [](const TaskSignal& a, const TaskSignal& b) {
    const int pa = kindPriority(a.kind);
    const int pb = kindPriority(b.kind);
    if (pa != pb) return pa < pb;
    const bool subA = a.subtaskId.has_value();
    const bool subB = b.subtaskId.has_value();
    if (subA != subB) return !subA;
    // Plain text order, newest first; a signal without a time sorts last.
    const QString timeA = a.updatedAt.value_or(a.createdAt.value_or(QString()));
    const QString timeB = b.updatedAt.value_or(b.createdAt.value_or(QString()));
    return QString::compare(timeA, timeB) > 0;
  });
  return items;
}

std::vector<TaskSignal> TaskSignalsController::signalList() const {
  std::vector<TaskSignal> items;
  items.reserve(_signalsByKey.size());
  for (const auto& [key, signal] : _signalsByKey) items.push_back(signal);
  return _sorted(std::move(items));
}

std::vector<TaskSignal> TaskSignalsController::signalsForTask(const QString& taskId) const {
  std::vector<TaskSignal> items;
  for (auto it = _signalsByKey.lower_bound(TaskSignalKey{taskId, std::nullopt});
       it != _signalsByKey.end() && it->first.taskId == taskId; ++it) {
    items.push_back(it->second);
  }
  return _sorted(std::move(items));
}

std::optional<TaskSignal> TaskSignalsController::signalFor(const QString& taskId) const {
  const auto found = _signalsByKey.find(TaskSignalKey{taskId, std::nullopt});
  if (found == _signalsByKey.end()) return std::nullopt;
  return found->second;
}

std::optional<TaskSignal> TaskSignalsController::subtaskSignal(const QString& taskId,
                                                               const QString& subtaskId) const {
  const auto found = _signalsByKey.find(TaskSignalKey{taskId, subtaskId});
  if (found == _signalsByKey.end()) return std::nullopt;
  return found->second;
}

QCoro::Task<bool> TaskSignalsController::dismiss(QString taskId, std::optional<QString> subtaskId) {
  const TaskSignalKey key = _key(taskId, subtaskId);
  const auto found = _signalsByKey.find(key);
  if (found == _signalsByKey.end() || _dismissing.contains(key)) co_return false;

  RequestFunction request = _requestProvider ? _requestProvider() : RequestFunction();
  const TaskSignal removed = found->second;
  const std::int64_t clearGeneration = _clearGeneration;
  _dismissing.insert(key);
  _signalsByKey.erase(found);
  _dismissErrors.erase(key);
  _freshAt.erase(key);
  _dropOrphans();
  if (_loading) _touchedDuringLoad.insert(key);
  _scheduleExpiry();
  emit changed();

  if (!request) {
    _dismissing.erase(key);
    co_return true;
  }
  QPointer<TaskSignalsController> self(this);
  bool notFound = false;
  try {
    auto pending = request(QStringLiteral("DELETE"), taskPath(key.taskId, key.subtaskId), std::nullopt);
    co_await std::move(pending);
    if (self) _dismissing.erase(key);
    co_return true;
  } catch (const DravelException& error) {
    notFound = isNotFound(error);
  } catch (...) {
  }
  if (!self) co_return notFound;
  _dismissing.erase(key);
  if (notFound) co_return true;
  if (_clearGeneration == clearGeneration && !_signalsByKey.contains(key) &&
      !removed.isExpired(_clock.nowMs())) {
    _signalsByKey.insert_or_assign(key, removed);
    _dismissErrors.insert_or_assign(key, kSignalDismissFailedMessage);
    _scheduleExpiry();
    emit changed();
  }
  co_return false;
}

std::optional<QString> TaskSignalsController::dismissError(const QString& taskId,
                                                           const std::optional<QString>& subtaskId) const {
  const auto found = _dismissErrors.find(_key(taskId, subtaskId));
  if (found == _dismissErrors.end()) return std::nullopt;
  return found->second;
}

bool TaskSignalsController::takeFresh(const QString& taskId, const std::optional<QString>& subtaskId) {
  const auto found = _freshAt.find(_key(taskId, subtaskId));
  if (found == _freshAt.end()) return false;
  const std::int64_t markedAt = found->second;
  _freshAt.erase(found);
  return _clock.nowMs() - markedAt <= kFreshLifetimeMs;
}

std::optional<TaskSignalKey> TaskSignalsController::takeFreshRowKey(const QString& taskId) {
  const auto found = _freshRowByTask.find(taskId);
  if (found == _freshRowByTask.end()) return std::nullopt;
  const auto [markedAt, key] = found->second;
  _freshRowByTask.erase(found);
  if (_clock.nowMs() - markedAt > kFreshLifetimeMs) return std::nullopt;
  return key;
}

void TaskSignalsController::pruneExpired() {
  const std::int64_t now = _clock.nowMs();
  const size_t before = _signalsByKey.size();
  std::erase_if(_signalsByKey, [&](const auto& entry) { return entry.second.isExpired(now); });
  const bool countChanged = _signalsByKey.size() != before;
  _dropOrphans();
  _scheduleExpiry();
  if (countChanged) emit changed();
}

QString TaskSignalsController::taskPath(const QString& taskId, const std::optional<QString>& subtaskId) {
  QString path = QStringLiteral("/api/tasks/") + QString::fromLatin1(QUrl::toPercentEncoding(taskId)) +
                 QStringLiteral("/signal");
  if (subtaskId) {
    // A query component: a blank is written as "+".
    QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(*subtaskId, " ")).replace(u' ', u'+');
    path += QStringLiteral("?subtaskId=") + encoded;
  }
  return path;
}

void TaskSignalsController::_remove(const TaskSignalKey& key) {
  const bool removedSignal = _signalsByKey.erase(key) > 0;
  const bool removedError = _dismissErrors.erase(key) > 0;
  _freshAt.erase(key);
  if (!removedSignal && !removedError) return;
  _dropOrphans();
  _scheduleExpiry();
  emit changed();
}

void TaskSignalsController::_dropOrphans() {
  std::erase_if(_dismissErrors, [&](const auto& entry) { return !_signalsByKey.contains(entry.first); });
  std::erase_if(_freshAt, [&](const auto& entry) { return !_signalsByKey.contains(entry.first); });
  std::erase_if(_freshRowByTask,
                [&](const auto& entry) { return !_signalsByKey.contains(entry.second.second); });
}

void TaskSignalsController::_scheduleExpiry() {
  _expiryTimer.cancel();
  std::optional<std::int64_t> earliest;
  for (const auto& [key, signal] : _signalsByKey) {
    if (signal.expiresAtMs && (!earliest || *signal.expiresAtMs < *earliest)) earliest = signal.expiresAtMs;
  }
  if (!earliest) return;
  const std::int64_t delay = std::max<std::int64_t>(*earliest - _clock.nowMs(), 0) + kExpirySlackMs;
  QPointer<TaskSignalsController> self(this);
  _expiryTimer = _clock.callAfter(delay, [self] {
    if (self) self->pruneExpired();
  });
}

}  // namespace dravel
