#include "app/state/timers/shared_timer_controller.h"

#include <QDateTime>
#include <QDebug>
#include <QPointer>
#include <exception>

#include "app/models/base/errors.h"
#include "app/state/prefs/timer_sound_prefs.h"

namespace dravel {

namespace {

const auto kTimerPath = QStringLiteral("/api/timer");

// Runs `task` on without waiting for it; nothing it throws escapes.
void detach(QCoro::Task<> task) {
  auto run = [](QCoro::Task<> inner) -> QCoro::Task<> {
    try {
      co_await std::move(inner);
    } catch (const std::exception& failure) {
      qWarning() << "SharedTimer:" << failure.what();
    } catch (...) {
      qWarning() << "SharedTimer: unknown failure";
    }
  };
  auto running = run(std::move(task));
  Q_UNUSED(running);
}

std::optional<SharedTimerState> parsedState(const Json* value) {
  if (!value) return std::nullopt;
  try {
    return SharedTimerState::parse(*value);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

std::optional<int> statusOf(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const DravelException& dravel) {
    return dravel.statusCode();
  } catch (...) {
    return std::nullopt;
  }
}

bool isDravelException(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const DravelException&) {
    return true;
  } catch (...) {
    return false;
  }
}

// The title and body of the notification for a phase end.
std::pair<QString, QString> notificationTexts(const PomodoroPhaseEnd& end, const SharedTimerConfig& config) {
  if (end.last) return {QStringLiteral("Pomodoro completado"), QStringLiteral("¿Cómo te fue?")};
  if (end.kind == PomodoroPhaseKind::work) {
    return {QStringLiteral("Sesión terminada"),
            QStringLiteral("¿Cómo te fue? Descansa %1 min.").arg(config.breakMs / 60'000)};
  }
  return {
      QStringLiteral("Descanso terminado"),
      QStringLiteral("¿Cómo te fue? Sigue la sesión %1 de %2.").arg(end.session + 1).arg(config.sessions)};
}

}  // namespace

SharedTimerController::SharedTimerController(SharedTimerControllerOptions options, QObject* parent)
    : QObject(parent),
      _request(std::move(options.request)),
      _clock(options.clock ? options.clock : &SystemClock::instance()),
      _notifications(std::move(options.notifications)),
      _store(std::move(options.store)),
      _player(std::move(options.player)),
      _prefs(options.prefs ? options.prefs : &TimerSoundPrefs::instance()) {
  _prefsConnection = connect(_prefs, &TimerSoundPrefs::changed, this, [this] { _onSoundPrefs(); });
}

SharedTimerController::~SharedTimerController() { dispose(); }

QCoro::Task<> SharedTimerController::start() {
  if (_player) detach(_player->preload());
  co_await refresh();
}

QCoro::Task<> SharedTimerController::refresh() {
  if (_disposed) co_return;
  if (!_request) {
    co_await _useLocal();
    co_return;
  }
  QPointer<SharedTimerController> self(this);
  auto request = *_request;
  _bestRoundTripMs.reset();
  const std::int64_t t0 = _clock->nowMs();
  Json answer;
  std::exception_ptr failure;
  try {
    answer = co_await request(QStringLiteral("GET"), kTimerPath, std::nullopt);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self || _disposed) co_return;
  if (!failure) {
    const std::int64_t t1 = _clock->nowMs();
    if (_adoptEnvelope(answer, t0, t1, !_synced, false)) co_return;
    co_await _useLocal();
    co_return;
  }
  if (statusOf(failure) == 404 || !_synced) co_await _useLocal();
}

QCoro::Task<> SharedTimerController::act(QString action, Json arguments) {
  if (_disposed || _busy || !decided()) co_return;
  QPointer<SharedTimerController> self(this);
  if (action == QLatin1String(kTimerActionStart) && _timer.mode == SharedTimerMode::pomodoro &&
      !_permissionAsked) {
    _permissionAsked = true;
    if (_notifications) detach(_notifications->requestPermission());
  }
  _error.reset();
  if (!(_synced && _request)) {
    _applyLocal(action, arguments);
    co_return;
  }
  _busy = true;
  _notify();
  auto request = *_request;
  Json body = Json::object();
  body["action"] = action.toStdString();
  body["expectedVersion"] = _timer.version;
  if (arguments.is_object())
    for (const auto& [key, value] : arguments.items()) body[key] = value;
  const std::int64_t t0 = _clock->nowMs();
  Json answer;
  std::exception_ptr failure;
  try {
    answer = co_await request(QStringLiteral("POST"), kTimerPath, std::move(body));
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return;
  if (_disposed) {
    _busy = false;
    co_return;
  }
  if (!failure) {
    _adoptEnvelope(answer, t0, _clock->nowMs());
  } else if (statusOf(failure) == 404) {
    _busy = false;
    co_await _useLocal();
    if (!self || _disposed) co_return;
    _applyLocal(action, arguments);
    _notify();
    co_return;
  } else {
    const bool conflict = isDravelException(failure) && statusOf(failure) == 409;
    _error = conflict ? kTimerConflictText : kTimerFailedText;
    detach(refresh());
    if (!self) co_return;
  }
  _busy = false;
  _notify();
}

void SharedTimerController::applyRemote(const ApiEvent& event) {
  if (_disposed) return;
  if (event.event == QLatin1String("connected")) {
    detach(refresh());
    return;
  }
  if (event.event != QLatin1String("timer:updated")) return;
  if (!event.data || !event.data->is_object()) return;
  const auto state = parsedState(json::find(*event.data, "timer"));
  if (!state) return;
  if (_synced && state->version <= _timer.version) return;
  _synced = true;
  _decided = true;
  _timer = *state;
  _error.reset();
  _changed(true);
}

void SharedTimerController::setLifecycle(AppLifecycleState state) {
  if (_disposed || state == _lifecycle) return;
  if (state == AppLifecycleState::paused || state == AppLifecycleState::hidden) _wasAway = true;
  _lifecycle = state;
  _syncNotifications();
  if (state == AppLifecycleState::resumed && _wasAway) {
    _wasAway = false;
    if (_request) detach(refresh());
  }
}

void SharedTimerController::previewSound() { _play(TimerSound::sessionEnd); }

void SharedTimerController::dispose() {
  if (_disposed) return;
  _disposed = true;
  _ticker.cancel();
  disconnect(_prefsConnection);
  emit gone();
}

bool SharedTimerController::_adoptEnvelope(const Json& envelope, std::int64_t t0, std::int64_t t1, bool force,
                                           bool live) {
  if (!envelope.is_object()) return false;
  const auto state = parsedState(json::find(envelope, "timer"));
  const Json* serverNow = json::find(envelope, "serverNow");
  if (!state || !serverNow || !serverNow->is_number()) return false;
  const std::int64_t roundTrip = t1 - t0;
  if (!_bestRoundTripMs || roundTrip <= *_bestRoundTripMs) {
    _bestRoundTripMs = roundTrip;
    _offsetMs = static_cast<std::int64_t>(serverNow->get<double>()) - (t0 + t1) / 2;
  }
  _synced = true;
  _decided = true;
  if (force || state->version >= _timer.version) _timer = *state;
  _changed(live);
  return true;
}

QCoro::Task<> SharedTimerController::_useLocal() {
  if (_disposed) co_return;
  QPointer<SharedTimerController> self(this);
  const bool wasSynced = _synced;
  _synced = false;
  _offsetMs = 0;
  if (!_localLoaded || wasSynced) {
    _localLoaded = true;
    _decided = false;
    const auto stored = co_await _readLocal();
    if (!self || _disposed) co_return;
    const auto state = stored ? parsedState(&*stored) : std::nullopt;
    if (state) {
      _timer = *state;
    } else if (wasSynced) {
      _timer = SharedTimerState{};
    }
  }
  _decided = true;
  _changed(false);
}

QCoro::Task<std::optional<Json>> SharedTimerController::_readLocal() {
  if (!_store) co_return std::nullopt;
  auto store = _store;
  try {
    co_return co_await store->read();
  } catch (const std::exception& failure) {
    qWarning() << "SharedTimer: the local record could not be read:" << failure.what();
    co_return std::nullopt;
  }
}

void SharedTimerController::_applyLocal(const QString& action, const Json& arguments) {
  const auto next = _timer.apply(action, arguments, _clock->nowMs());
  if (!next) return;
  _timer = *next;
  _changed(true);
  if (_store) {
    auto store = _store;
    detach([](std::shared_ptr<WorkspaceSharedTimerStore> kept, Json map) -> QCoro::Task<> {
      co_await kept->write(std::move(map));
    }(store, _timer.toJson()));
  }
}

void SharedTimerController::_changed(bool live) {
  _observeSound(live);
  _syncTicker();
  _syncNotifications();
  _notify();
}

std::optional<TimerSound> SharedTimerController::_observeSound(bool live) {
  const auto sound = _tracker.observe(_timer, serverNow(), live);
  if (sound) _play(*sound);
  return sound;
}

void SharedTimerController::_syncTicker() {
  const bool run =
      !_disposed && _timer.status == SharedTimerStatus::running && !_timer.finishedAt(serverNow());
  if (run && !_ticker.active()) {
    _scheduleTick();
  } else if (!run) {
    _ticker.cancel();
  }
}

void SharedTimerController::_scheduleTick() {
  _ticker = _clock->callAfter(kTickMs, [this] {
    // The timer has fired: forget it before the tick decides whether to go on.
    static_cast<void>(std::exchange(_ticker, ClockTimer()));
    _scheduleTick();
    _tick();
  });
}

void SharedTimerController::_tick() {
  if (_disposed) return;
  const bool finished = _timer.finishedAt(serverNow());
  if (finished) _syncTicker();
  const auto sound = _observeSound(true);
  if (sound && !finished) _syncNotifications();
  if (!sound && !finished && _timer.status == SharedTimerStatus::running) _playTick();
  _notify();
}

void SharedTimerController::_syncNotifications() {
  if (_disposed) return;
  const std::int64_t now = serverNow();
  const auto ends = _timer.upcomingPhaseEnds(now);
  const bool inFront = _lifecycle == AppLifecycleState::resumed || _lifecycle == AppLifecycleState::inactive;
  QStringList parts;
  QList<TimerNotification> list;
  for (std::size_t i = 0; i < ends.size(); ++i) {
    const PomodoroPhaseEnd& end = ends[i];
    std::optional<TimerSound> sound;
    if (_prefs->enabled() && (i > 0 || !inFront)) {
      sound = end.last
                  ? TimerSound::complete
                  : (end.kind == PomodoroPhaseKind::work ? TimerSound::sessionEnd : TimerSound::breakEnd);
    }
    parts << QStringLiteral("%1:%2:%3")
                 .arg(end.phaseIndex)
                 .arg(end.endsAtMs)
                 .arg(sound ? timerSoundName(*sound) : QStringLiteral("null"));
    const auto [title, body] = notificationTexts(end, _timer.config);
    TimerNotification notification;
    notification.id = static_cast<int>(end.phaseIndex);
    notification.title = title;
    notification.body = body;
    notification.instant = QDateTime::fromMSecsSinceEpoch(end.endsAtMs - _offsetMs);
    notification.sound = sound;
    list << notification;
  }
  const QString key = parts.join(QLatin1Char(','));
  if (key == _notificationKey.value_or(QString())) return;
  _notificationKey = key;
  if (_notifications) detach(_notifications->replaceAll(std::move(list)));
}

void SharedTimerController::_play(TimerSound sound) {
  if (!_prefs->enabled() || _prefs->volume() <= 0) return;
  if (_lifecycle != AppLifecycleState::resumed && _lifecycle != AppLifecycleState::inactive) return;
  if (_player) detach(_player->play(sound, _prefs->volume()));
}

void SharedTimerController::_playTick() {
  if (!_prefs->tick() || _lifecycle != AppLifecycleState::resumed) return;
  _play(_tockNext ? TimerSound::tock : TimerSound::tick);
  _tockNext = !_tockNext;
}

void SharedTimerController::_onSoundPrefs() {
  if (_disposed) return;
  _syncNotifications();
  _notify();
}

void SharedTimerController::_notify() {
  if (!_disposed) emit changed();
}

}  // namespace dravel
