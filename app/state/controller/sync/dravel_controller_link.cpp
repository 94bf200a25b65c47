// The live event link: the subscription and the dispatch of its events,
// the reconnect back-off, the lifecycle resume and the echo tests.
#include <QCoreApplication>
#include <QTimer>
#include <algorithm>

#include "app/data/queue/durable_queue.h"
#include "app/platform/diagnostics.h"
#include "app/state/controller/dravel_controller.h"
#include "app/state/controller/dravel_controller_private.h"
#include "app/state/groups/group_document_tags_controller.h"
#include "app/state/signals/task_signals_controller.h"

namespace dravel {

using namespace controller_detail;

namespace {

constexpr std::int64_t kReconnectFirstMs = 250;
constexpr std::int64_t kReconnectMaxMs = 5000;

const QString kConnected = QStringLiteral("connected");
const QString kTaskSignal = QStringLiteral("task:signal");
const QString kGroupPolicyUpdated = QStringLiteral("group-policy:updated");
const QString kShareUpdated = QStringLiteral("share:updated");
const QString kShareRevoked = QStringLiteral("share:revoked");
const QString kTaskUpdated = QStringLiteral("task:updated");
const QString kDocumentUpdated = QStringLiteral("document:updated");
const QString kWorkflowUpdated = QStringLiteral("workflow:updated");
const QString kNoteCreated = QStringLiteral("note:created");
const QString kNoteDeleted = QStringLiteral("note:deleted");
const QString kFlashcardsUpdated = QStringLiteral("flashcards:updated");
const QString kFlashcardsKeyPrefix = QStringLiteral("flashcards:");
const QString kWatchSection = QStringLiteral("watch");

// The object payload of an event, or null.
const Json* objectData(const ApiEvent& event) {
  return event.data && event.data->is_object() ? &*event.data : nullptr;
}

// The data's `id` for the diagnostics line.
QString eventIdText(const ApiEvent& event) {
  const Json* data = objectData(event);
  const Json* id = data ? json::find(*data, "id") : nullptr;
  if (!id || id->is_null()) return {};
  return id->is_string() ? QString::fromStdString(id->get<std::string>())
                         : QString::fromStdString(id->dump());
}

// How a closed stream's error appears in "ws closed code=...".
QString closeCode(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const DravelException& refusal) {
    return refusal.statusCode() ? QString::number(*refusal.statusCode()) : QStringLiteral("refused");
  } catch (const std::exception&) {
    return QStringLiteral("platform");
  } catch (...) {
    return QStringLiteral("unknown");
  }
}

// A deletion is applied the same whoever made it, so it is never held back as an echo.
bool isDeletion(const QString& name) { return name.endsWith(QLatin1String(":deleted")); }

// Another account's access changed: what this user saw through it goes.
void dropForeignRecords(DravelController& c) {
  const QString own = c.user ? c.user->id : QString();
  c.tasks = c.tasks.without([&](const TaskItem& task) { return task.userId != own; });
  c.groups = c.groups.without([&](const TaskGroup& group) { return group.userId != own; });
  c._serverGroups = c._serverGroups.without([&](const TaskGroup& group) { return group.userId != own; });
  QSet<QString> groupIds;
  for (const TaskGroup& group : c.groups) groupIds.insert(group.id);
  c.sprints = c.sprints.without([&](const Sprint& sprint) { return !groupIds.contains(sprint.groupId); });
  c.documents = c.documents.without([&](const TaskDocument& document) { return document.userId != own; });
  c.calendarItems = c.calendarItems.without([&](const CalendarItem& item) { return item.userId != own; });
  c._pruneWorkflowToVisible();
  c.decks = {};
  c.cards = {};
}

QCoro::Task<> observeRemoteQuietly(std::shared_ptr<DurableQueue> queue, PendingKind kind, QString id,
                                   Json remote) {
  try {
    co_await queue->observeRemote(kind, std::move(id), std::move(remote));
  } catch (...) {
    // The queue's own retry settles the operation later.
  }
}

QCoro::Task<> applyEntityEventThenRefresh(DravelController* self, std::weak_ptr<bool> alive, ApiEvent event,
                                          std::uint64_t epoch) {
  bool applied = false;
  try {
    auto applying = self->_applyEntityEvent(std::move(event), epoch);
    applied = co_await std::move(applying);
  } catch (...) {
    applied = false;
  }
  if (alive.expired() || self->epoch != epoch) co_return;
  if (!applied) self->_scheduleEventRefresh(epoch);
}

QCoro::Task<> refreshThenReconnect(DravelController* self, std::weak_ptr<bool> alive, std::uint64_t epoch) {
  co_await self->refresh();
  if (alive.expired() || self->epoch != epoch) co_return;
  if (self->offline) {
    self->_scheduleReconnect(epoch);
  } else {
    self->_connectEvents(epoch);
  }
}

}  // namespace

// ---- Subscription ----

void DravelController::_connectEvents(std::uint64_t epoch_) {
  auto* api = _apiClient();
  if (!api || epoch_ != epoch || offline || _eventSubscription) return;
  _observeLifecycle();
  linkState = _connectedOnce ? WsLinkState::reconnecting : WsLinkState::connecting;
  perf(QStringLiteral("ws connect"));
  _eventConnectAt = _clock.nowMs();
  _eventSubscription = api->events();
  ApiEventStream* stream = _eventSubscription.get();

  // Both endings forget the stream and reconnect; the stream is still
  // emitting, so it is deleted on a later turn.
  const auto closed = [this, epoch_, stream](const QString& code) {
    if (_eventSubscription.get() != stream) return;
    _eventSubscription.release()->deleteLater();
    if (epoch_ != epoch) return;
    perf(QStringLiteral("ws closed code=") + code);
    linkState = WsLinkState::reconnecting;
    _refreshOnConnect = true;
    _notify();
    _scheduleReconnect(epoch_);
  };
  connect(stream, &ApiEventStream::eventReceived, this,
          [this, epoch_](const ApiEvent& event) { _onEvent(epoch_, event); });
  connect(stream, &ApiEventStream::failed, this,
          [closed](std::exception_ptr failure) { closed(closeCode(failure)); });
  connect(stream, &ApiEventStream::finishedNormally, this, [closed] { closed(QStringLiteral("done")); });
  stream->listen();
}

void DravelController::_onEvent(std::uint64_t epoch_, const ApiEvent& event) {
  if (epoch_ != epoch) return;
  const auto listeners = realtimeListeners;
  for (const auto& [handle, listener] : listeners) {
    try {
      listener(event);
    } catch (const std::exception& failure) {
      syncDiag(QStringLiteral("realtime listener failed: %1").arg(QString::fromUtf8(failure.what())));
    } catch (...) {
      syncDiag(QStringLiteral("realtime listener failed"));
    }
  }
  // A listener may have ended the session.
  if (epoch_ != epoch) return;

  const QString& name = event.event;
  const Json* data = objectData(event);
  const auto now = _clock.nowMs();

  if (name == kConnected) {
    const bool refreshAfter = std::exchange(_refreshOnConnect, false);
    _reconnectDelayMs = kReconnectFirstMs;
    _connectedOnce = true;
    linkState = WsLinkState::connected;
    perf(QStringLiteral("ws connected after=%1ms").arg(now - _eventConnectAt));
    if (refreshAfter) _scheduleEventRefresh(epoch_);
    _start(taskSignals().load(), "signals load");
    _notify();
    return;
  }

  lastEventAt = now;
  lastEventName = name;
  if (name == kTaskSignal) {
    taskSignals().applyEvent(event.data.value_or(Json()));
    return;
  }
  if (name == kGroupPolicyUpdated) {
    const auto groupId = data ? json::stringIfString(*data, "groupId") : std::nullopt;
    if (groupId && !groupId->isEmpty()) {
      ++_groupPolicyVersions[*groupId];
      _notify();
    }
    _scheduleEventRefresh(epoch_);
    return;
  }

  perf(QStringLiteral("ws recv event=%1 id=%2").arg(name, eventIdText(event)));
  if (name.startsWith(QLatin1String("task:")) || name.startsWith(QLatin1String("share:"))) ++taskEventCount;

  if ((name == kShareUpdated || name == kShareRevoked) && !_isOwnAccessEcho(event)) {
    _accessChanged = true;
    if (_groupDocumentTags) _groupDocumentTags->invalidate();
    dropForeignRecords(*this);
    _notify();
    _start(loadShares(), "shares after access change");
  }

  if ((name == kTaskUpdated || name == kDocumentUpdated) && data && queue) {
    if (const auto id = json::stringIfString(*data, "id")) {
      const auto kind = name == kTaskUpdated ? PendingKind::task : PendingKind::document;
      _start(observeRemoteQuietly(queue, kind, *id, *data), "observe remote");
    }
  }

  bool changed = false;
  if (name == kWorkflowUpdated) {
    ++_workflowEventCount;
    workflowReviewReady = false;
    changed = true;
  } else if (name == kNoteCreated || name == kNoteDeleted) {
    ++noteEventCount;
    _reviewedNotesKeys.clear();
    changed = true;
  }

  if (name.startsWith(QLatin1String("group:")) || name.startsWith(QLatin1String("sprint:"))) {
    _start(applyEntityEventThenRefresh(this, aliveToken(), event, epoch_), "entity event");
  }

  if (_isEchoEvent(event)) {
    perf(QStringLiteral("ws applied mode=echo-ignored"));
    if (changed) _notify();
    return;
  }

  switch (_applyRemoteEvent(event)) {
    case Remote::refresh:
      perf(QStringLiteral("ws applied mode=refresh"));
      _scheduleEventRefresh(epoch_);
      if (!changed) return;
      break;
    case Remote::ignored:
      perf(QStringLiteral("ws applied mode=ignored"));
      if (!changed) return;
      break;
    case Remote::applied:
      perf(QStringLiteral("ws applied mode=direct"));
      break;
  }
  _notify();
  _perfPainted();
}

// ---- Reconnect ----

void DravelController::_scheduleReconnect(std::uint64_t epoch_) {
  if (epoch_ != epoch || _reconnectTimer.active()) return;
  const auto wait = _reconnectDelayMs;
  _reconnectDelayMs = std::clamp(2 * wait, kReconnectFirstMs, kReconnectMaxMs);
  perf(QStringLiteral("ws retry in=%1ms").arg(wait));
  _reconnectTimer = _clock.callAfter(wait, [this, epoch_, alive = aliveToken()] {
    if (alive.expired()) return;
    // The handle fired; let it go without cancelling anything.
    _reconnectTimer = ClockTimer();
    if (epoch_ != epoch) return;
    if (offline) {
      _start(refreshThenReconnect(this, aliveToken(), epoch_), "reconnect refresh");
    } else {
      _connectEvents(epoch_);
    }
  });
}

void DravelController::_reconnectEventsNow(std::uint64_t epoch_) {
  if (epoch_ != epoch || offline) return;
  _reconnectTimer.cancel();
  _reconnectDelayMs = kReconnectFirstMs;
  if (auto subscription = std::move(_eventSubscription)) {
    subscription->cancel();
    // This may run from inside one of its own handlers.
    subscription.release()->deleteLater();
  }
  _connectEvents(epoch_);
}

// ---- Application lifecycle ----

void DravelController::_observeLifecycle() {
  if (_lifecycleObserved || !QCoreApplication::instance()) return;
  connect(&AppLifecycleSource::instance(), &AppLifecycleSource::changed, this,
          [this](AppLifecycleState state) { didChangeAppLifecycleState(state); });
  _lifecycleObserved = true;
}

void DravelController::didChangeAppLifecycleState(AppLifecycleState state) {
  switch (state) {
    case AppLifecycleState::paused:
    case AppLifecycleState::hidden:
      if (!_backgroundedAt) _backgroundedAt = _clock.nowMs();
      return;
    case AppLifecycleState::resumed:
      break;
    case AppLifecycleState::inactive:
    case AppLifecycleState::detached:
      return;
  }
  const auto since = std::exchange(_backgroundedAt, std::nullopt);
  if (!since || phase != DravelPhase::ready) return;
  if (offline) {
    _offlineRetryAttempt = 0;
    _start(refresh(), "resume refresh");
    return;
  }
  if (_clock.nowMs() - *since >= _resumeThresholdMs) {
    _eventRefreshTimer.cancel();
    _eventRefreshWindowStart.reset();
    _reconnectEventsNow(epoch);
    _start(refresh(), "resume refresh");
  } else if (!_eventSubscription) {
    _reconnectEventsNow(epoch);
  }
}

// ---- Echo tests ----

bool DravelController::_isEchoEvent(const ApiEvent& event) {
  const QString& name = event.event;
  if (name == kWorkflowUpdated) return _workflowEchoUntil && _clock.nowMs() < *_workflowEchoUntil;
  const Json* data = objectData(event);
  if (!data) return false;
  if (name.startsWith(QLatin1String("task:")) || name.startsWith(QLatin1String("document:"))) {
    if (isDeletion(name)) return false;
    const auto id = json::stringIfString(*data, "id");
    return id && _isRecentLocal(*id);
  }
  if (name == kFlashcardsUpdated) {
    const auto groupId = json::stringIfString(*data, "groupId");
    return groupId && _isRecentLocal(kFlashcardsKeyPrefix + *groupId);
  }
  return false;
}

bool DravelController::_isOwnAccessEcho(const ApiEvent& event) {
  if (event.event != kShareUpdated) return false;
  if (const Json* data = objectData(event)) {
    const Json* id = json::find(*data, "id");
    if (id && !id->is_null()) return false;
  }
  return _accessMoveUntil && _clock.nowMs() < *_accessMoveUntil;
}

bool DravelController::_workflowEchoKeepsWatch(const Json& answer,
                                               const std::unordered_set<WorkflowRef>& watched) {
  const Json* items = answer.is_object() ? json::find(answer, "items") : nullptr;
  if (!items || !items->is_array()) return true;
  std::unordered_set<WorkflowRef> kept;
  for (const Json& item : *items) {
    if (!item.is_object()) return true;
    if (json::stringIfString(item, "section") != kWatchSection) continue;
    try {
      kept.insert(WorkflowRef::fromJson(item));
    } catch (const FormatError&) {
      return true;
    }
  }
  return std::all_of(watched.begin(), watched.end(),
                     [&](const WorkflowRef& ref) { return kept.contains(ref); });
}

// ---- Small queries ----

std::int64_t DravelController::groupPolicyVersion(const QString& groupId) const {
  return _groupPolicyVersions.value(groupId, 0);
}

void DravelController::_perfPainted() {
  // Posted behind the repaint that the notification asked for.
  QTimer::singleShot(0, this, [] { perf(QStringLiteral("ws painted")); });
}

}  // namespace dravel
