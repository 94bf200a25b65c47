// The application's lifecycle as the controllers and screens see it: a small
// source they hold a reference to, driven by Qt's application state in the
// application (qt_app_lifecycle.h) and by hand in tests.
#pragma once

#include <QObject>

namespace dravel {

// `detached`: the view is gone while the engine runs; Qt never reports it.
enum class AppLifecycleState { resumed, inactive, hidden, paused, detached };

// The application leaves the foreground when it stops being resumed.
[[nodiscard]] constexpr bool leavesForeground(AppLifecycleState from, AppLifecycleState to) {
  return from == AppLifecycleState::resumed && to != AppLifecycleState::resumed;
}

class AppLifecycleSource final : public QObject {
  Q_OBJECT

 public:
  explicit AppLifecycleSource(AppLifecycleState initial = AppLifecycleState::resumed,
                              QObject* parent = nullptr)
      : QObject(parent), _state(initial) {}

  [[nodiscard]] AppLifecycleState state() const { return _state; }

  // Moves to `state`; nothing happens when it is the present one.
  void setState(AppLifecycleState state);

  // The process-wide source, resumed until something drives it.
  static AppLifecycleSource& instance();

 signals:
  void changed(AppLifecycleState state);
  // After `changed`, on each change from resumed to any other state.
  void leftForeground();

 private:
  AppLifecycleState _state;
};

}  // namespace dravel
