// A shared timer for the widget tests: a scripted server answers its
// requests from the timer's own state machine on a hand-moved clock, and can
// hold its answers; the window it shows in has reduced motion.
#pragma once

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTask>
#include <QTemporaryDir>
#include <QWidget>
#include <memory>

#include "app/models/base/errors.h"
#include "app/platform/clock.h"
#include "app/state/prefs/timer_sound_prefs.h"
#include "app/state/timers/shared_timer_controller.h"
#include "app/ui/foundation/dv_environment.h"
#include "tests/support/test_support.h"
#include "tests/support/timer_recorders.h"

namespace dravel::test {

class TimerGate final : public QObject {
  Q_OBJECT
 signals:
  void opened();
};

class ScriptedTimerServer {
 public:
  explicit ScriptedTimerServer(Clock& clock) : _clock(clock) {}

  [[nodiscard]] RequestFunction function() {
    return [this](QString method, QString, std::optional<Json> body) -> QCoro::Task<Json> {
      auto* self = this;
      if (method == QLatin1String("POST")) self->posts.push_back(body.value_or(Json()));
      while (self->hold) co_await qCoro(&self->gate, &TimerGate::opened);
      if (method == QLatin1String("POST")) {
        const Json& sent = *body;
        const auto action = QString::fromStdString(sent["action"].get<std::string>());
        if (auto next = self->state.apply(action, sent, self->_clock.nowMs())) self->state = *next;
      }
      co_return Json{{"timer", self->state.toJson()}, {"serverNow", self->_clock.nowMs()}};
    };
  }

  void release() {
    hold = false;
    emit gate.opened();
  }

  [[nodiscard]] int postsOf(const char* action) const {
    int count = 0;
    for (const Json& post : posts) count += post.value("action", "") == action;
    return count;
  }

  SharedTimerState state;
  std::vector<Json> posts;
  bool hold = false;
  TimerGate gate;

 private:
  Clock& _clock;
};

class TimerViewFixture {
 protected:
  TimerViewFixture() {
    window.resize(1280, 800);
    DvEnvironment::attach(&window).setReducedMotion(true);
  }

  SharedTimerController& makeTimer(bool viaServer = true) {
    SharedTimerControllerOptions options;
    options.notifications = std::make_shared<RecordingTimerNotifications>(clock);
    if (viaServer) options.request = server.function();
    options.player = player;
    options.prefs = &prefs;
    options.clock = &clock;
    controller = std::make_unique<SharedTimerController>(std::move(options));
    await(controller->start());
    return *controller;
  }

  ManualClock clock;
  ScriptedTimerServer server{clock};
  QTemporaryDir prefsDir;
  TimerSoundPrefs prefs{[path = prefsDir.path()]() -> QCoro::Task<QString> { co_return path; }};
  std::shared_ptr<RecordingSoundPlayer> player = std::make_shared<RecordingSoundPlayer>();
  std::unique_ptr<SharedTimerController> controller;
  QWidget window;
};

}  // namespace dravel::test
