// The window's one shared timer as the workspace screen owns it: built,
// wired to the lifecycle, the sound preferences and the live events, and
// started with the screen; released in reverse when the screen goes. Its
// button stands in the screen's floating column.
#pragma once

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

#include "app/presentation/features/timers/shared_timer_button.h"
#include "app/state/controller/dravel_controller.h"

class QWidget;

namespace dravel {

class LocalNotificationService;
class SharedTimerController;
class TaskItem;

class WorkspaceSharedTimer final : public QObject {
  Q_OBJECT

 public:
  struct Host {
    QWidget* floating = nullptr;
    std::function<void(const TaskItem&)> openTask;
    // Called when the button changes size, so the column is laid out again.
    std::function<void()> relayout;
    std::shared_ptr<LocalNotificationService> notifications;
    Clock* clock = nullptr;
  };

  WorkspaceSharedTimer(DravelController& controller, bool demo, Host host, QObject* parent = nullptr);
  ~WorkspaceSharedTimer() override;

  [[nodiscard]] SharedTimerController& controller() const { return *_timer; }
  [[nodiscard]] SharedTimerButton* button() const { return _button; }
  // Raised by whoever asks the button to open its panel (the native timer
  // display does on its platforms).
  [[nodiscard]] TimerOpenSignal& openSignal() const { return *_openSignal; }

  void setShown(bool shown);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  DravelController& _controller;
  std::unique_ptr<SharedTimerController> _timer;
  TimerOpenSignal* _openSignal;
  QPointer<SharedTimerButton> _button;
  std::function<void()> _relayout;
  DravelController::ListenerHandle _listener = 0;
  QMetaObject::Connection _lifecycle;
};

}  // namespace dravel
