#include "app/presentation/workspace/workspace_shared_timer.h"

#include <QEvent>
#include <QLayout>
#include <QWidget>

#include "app/platform/app_lifecycle.h"
#include "app/platform/sounds/loaded_timer_sound_player.h"
#include "app/platform/local_timer_notifications.h"
#include "app/presentation/features/timers/shared_timer_button.h"
#include "app/presentation/view_support.h"
#include "app/state/prefs/timer_sound_prefs.h"
#include "app/state/timers/shared_timer_controller.h"

namespace dravel {

WorkspaceSharedTimer::WorkspaceSharedTimer(DravelController& controller, bool demo, Host host,
                                           QObject* parent)
    : QObject(parent),
      _controller(controller),
      _openSignal(new TimerOpenSignal(this)),
      _relayout(std::move(host.relayout)) {
  SharedTimerControllerOptions options;
  if (!demo) options.request = controller.sharedTimerRequest();
  options.notifications = std::make_shared<LocalTimerNotifications>(
      host.notifications ? host.notifications : LocalNotificationService::shared());
  if (controller.workspaceStore && controller.workspaceOrigin && controller.user) {
    options.store = std::make_shared<WorkspaceSharedTimerStore>(
        controller.workspaceStore, WorkspaceScope{*controller.workspaceOrigin, controller.user->id});
  }
  options.player = platformTimerSoundPlayer();
  options.prefs = &TimerSoundPrefs::instance();
  options.clock = host.clock;
  _timer = std::make_unique<SharedTimerController>(std::move(options));

  AppLifecycleSource& lifecycle = AppLifecycleSource::instance();
  _timer->setLifecycle(lifecycle.state());
  _lifecycle = connect(&lifecycle, &AppLifecycleSource::changed, _timer.get(),
                       [timer = _timer.get()](AppLifecycleState state) { timer->setLifecycle(state); });
  startCaught(TimerSoundPrefs::instance().load(), "timer sound preferences load");
  _listener = controller.addRealtimeListener(
      [timer = QPointer<SharedTimerController>(_timer.get())](const ApiEvent& event) {
        if (timer) timer->applyRemote(event);
      });
  startCaught(_timer->start(), "shared timer start");

  if (host.floating) {
    SharedTimerPanelSources sources;
    sources.tasks = [&controller] { return controller.tasks.values(); };
    sources.statuses = [&controller] { return controller.statuses.values(); };
    sources.groups = [&controller] { return controller.groups.values(); };
    sources.onOpenTask = std::move(host.openTask);
    _button = new SharedTimerButton(*_timer, _openSignal, std::move(sources));
    _button->installEventFilter(this);
    if (QLayout* column = host.floating->layout()) column->addWidget(_button);
  }
}

WorkspaceSharedTimer::~WorkspaceSharedTimer() {
  _controller.removeRealtimeListener(_listener);
  disconnect(_lifecycle);
  _timer->dispose();
  if (_button) _button->removeEventFilter(this);
}

void WorkspaceSharedTimer::setShown(bool shown) {
  if (_button && _button->isVisibleTo(_button->parentWidget()) != shown) _button->setVisible(shown);
}

bool WorkspaceSharedTimer::eventFilter(QObject* watched, QEvent* event) {
  // Once the button's new size hint is known, after the resize itself.
  if (watched == _button && event->type() == QEvent::Resize && _relayout)
    QMetaObject::invokeMethod(
        this, [this] { _relayout(); }, Qt::QueuedConnection);
  return QObject::eventFilter(watched, event);
}

}  // namespace dravel
