// The shared timer's button and panel for a person to look at (not a test):
// timer_screenshots OUT_DIR writes, light and dark, 1280 and 600 wide, the
// idle button beside the running pill, and the panel of a running pomodoro
// and of a stopwatch.
#include <QApplication>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "app/presentation/features/timers/shared_timer_button.h"
#include "app/ui/overlays/dv_overlay.h"
#include "tests/presentation/features/timers/timer_view_fixture.h"
#include "tests/support/screenshot_support.h"

namespace dravel {
namespace {

constexpr int kHeight = 760;

// Turns of the event loop without waiting: the timer runs on its test clock.
void settle() {
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

struct Shots : test::TimerViewFixture {
  void write(test::ShotWriter& shoot, const QString& theme, int width) {
    test::themeForShot(window, theme);
    window.resize(width, kHeight);

    server.state.taskIds = QStringList{QStringLiteral("t1"), QStringLiteral("t2")};
    server.state.config.breakMs = 5 * 60'000;
    makeTimer();
    ManualClock idleClock;
    SharedTimerControllerOptions idleOptions;
    idleOptions.prefs = &prefs;
    idleOptions.clock = &idleClock;
    SharedTimerController idle(std::move(idleOptions));
    test::await(idle.start());

    TimerOpenSignal openSignal;
    SharedTimerPanelSources sources;
    sources.tasks = [] {
      TaskItem first;
      first.id = QStringLiteral("t1");
      first.title = QStringLiteral("Redactar el informe trimestral de ventas para la reunión del lunes");
      first.status = QStringLiteral("in_progress");
      TaskItem second;
      second.id = QStringLiteral("t2");
      second.title = QStringLiteral("Revisar presupuesto");
      return std::vector<TaskItem>{first, second};
    };
    auto* idleButton = new SharedTimerButton(idle, nullptr, sources, &window);
    auto* button = new SharedTimerButton(*controller, &openSignal, sources, &window);
    window.show();
    test::await(controller->act(QStringLiteral("start")));
    clock.advance(10 * 60'000 + 12'000);
    settle();
    button->move(width - 16 - button->width(), kHeight - 64 - button->height());
    idleButton->move(button->x() - 24 - idleButton->width(), button->y());

    const auto shot = shoot.of(window, theme, width);
    shot(QStringLiteral("timer-buttons"));
    openSignal.raise();
    test::waitUntil([&] { return button->panelOpen(); });
    shot(QStringLiteral("timer-panel-pomodoro"));
    if (DvRoute* route = button->panelRoute()) route->dismiss();
    settle();

    test::await(controller->act(QStringLiteral("reset")));
    test::await(controller->act(QStringLiteral("setMode"), Json{{"mode", "stopwatch"}}));
    test::await(controller->act(QStringLiteral("start")));
    clock.advance(90 * 60'000);
    settle();
    openSignal.raise();
    test::waitUntil([&] { return button->panelOpen(); });
    shot(QStringLiteral("timer-panel-stopwatch"));
    if (DvRoute* route = button->panelRoute()) route->dismiss();
    settle();
    delete button;
    delete idleButton;
  }
};

}  // namespace
}  // namespace dravel

int main(int argc, char** argv) {
  dravel::test::ScreenshotApplication application(argc, argv);
  dravel::test::ShotWriter shoot(dravel::test::screenshotFolder(argc, argv));
  for (const QString& theme : dravel::test::screenshotThemes()) {
    for (const int width : dravel::test::screenshotWidths()) {
      dravel::Shots shots;
      shots.write(shoot, theme, width);
    }
  }
  return shoot.exitCode();
}
