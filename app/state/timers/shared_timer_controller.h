// The user's one shared timer (pomodoro or stopwatch), mirrored from the
// server and kept on this device when the server keeps none: its actions,
// its 1 s ticker, its sounds and the desktop notifications of its phase ends.
#pragma once

#include <QObject>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>

#include "app/data/api_event_stream.h"
#include "app/data/dravel_repository.h"
#include "app/models/records/shared_timer.h"
#include "app/platform/app_lifecycle.h"
#include "app/platform/clock.h"
#include "app/platform/local_timer_notifications.h"
#include "app/platform/sounds/timer_sound_player.h"
#include "app/state/timers/timer_sound_tracker.h"
#include "app/state/timers/workspace_shared_timer_store.h"

namespace dravel {

class TimerSoundPrefs;

inline const QString kTimerConflictText = QStringLiteral("Otro dispositivo cambió el temporizador.");
inline const QString kTimerFailedText = QStringLiteral("No se pudo actualizar el temporizador.");

struct SharedTimerControllerOptions {
  std::shared_ptr<WorkspaceSharedTimerStore> store;
  std::shared_ptr<LocalTimerNotifications> notifications;
  // None: the timer stays on this device.
  std::optional<RequestFunction> request;
  std::shared_ptr<TimerSoundPlayer> player;
  TimerSoundPrefs* prefs = nullptr;
  // The system clock when none is given.
  Clock* clock = nullptr;
};

class SharedTimerController final : public QObject {
  Q_OBJECT

 public:
  static constexpr std::int64_t kTickMs = 1000;

  explicit SharedTimerController(SharedTimerControllerOptions options, QObject* parent = nullptr);
  ~SharedTimerController() override;

  QCoro::Task<> start();
  QCoro::Task<> refresh();
  // Failures land in `error()`; a call while an action is in flight, or
  // before the first refresh has decided where the timer lives, is dropped.
  QCoro::Task<> act(QString action, Json arguments = Json::object());
  void applyRemote(const ApiEvent& event);
  void setLifecycle(AppLifecycleState state);
  void previewSound();
  void dispose();

  [[nodiscard]] const SharedTimerState& timer() const { return _timer; }
  [[nodiscard]] bool synced() const { return _synced; }
  [[nodiscard]] bool busy() const { return _busy; }
  // False until the first refresh took a server state or entered local
  // mode; actions wait for it.
  [[nodiscard]] bool decided() const { return _decided; }
  [[nodiscard]] const std::optional<QString>& error() const { return _error; }
  [[nodiscard]] std::int64_t offsetMs() const { return _offsetMs; }
  [[nodiscard]] std::int64_t serverNow() const { return _clock->nowMs() + _offsetMs; }
  [[nodiscard]] bool active() const { return _timer.activeAt(serverNow()); }
  [[nodiscard]] bool disposed() const { return _disposed; }
  [[nodiscard]] bool ticking() const { return _ticker.active(); }
  [[nodiscard]] TimerSoundPrefs& prefs() const { return *_prefs; }
  [[nodiscard]] const std::optional<QString>& notificationKey() const { return _notificationKey; }

 signals:
  void changed();
  // Once, when the controller is disposed of: whoever waits on it stops.
  void gone();

 private:
  bool _adoptEnvelope(const Json& envelope, std::int64_t t0, std::int64_t t1, bool force = false,
                      bool live = true);
  QCoro::Task<> _useLocal();
  QCoro::Task<std::optional<Json>> _readLocal();
  void _applyLocal(const QString& action, const Json& arguments);
  void _changed(bool live = true);
  std::optional<TimerSound> _observeSound(bool live = true);
  void _syncTicker();
  void _scheduleTick();
  void _tick();
  void _syncNotifications();
  void _play(TimerSound sound);
  void _playTick();
  void _onSoundPrefs();
  void _notify();

  std::optional<RequestFunction> _request;
  Clock* _clock;
  std::shared_ptr<LocalTimerNotifications> _notifications;
  std::shared_ptr<WorkspaceSharedTimerStore> _store;
  std::shared_ptr<TimerSoundPlayer> _player;
  TimerSoundPrefs* _prefs;
  SharedTimerState _timer;
  bool _synced = false;
  bool _busy = false;
  bool _decided = false;
  std::optional<QString> _error;
  std::int64_t _offsetMs = 0;
  std::optional<std::int64_t> _bestRoundTripMs;
  ClockTimer _ticker;
  bool _disposed = false;
  bool _localLoaded = false;
  bool _permissionAsked = false;
  bool _wasAway = false;
  bool _tockNext = false;
  AppLifecycleState _lifecycle = AppLifecycleState::resumed;
  std::optional<QString> _notificationKey;
  TimerSoundTracker _tracker;
  QMetaObject::Connection _prefsConnection;
};

}  // namespace dravel
