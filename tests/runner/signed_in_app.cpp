// The application library of the runner's signed-in test, loaded by a copy of
// the runner as its data/app.so: the real start against the local workspace
// server that DRAVEL_TEST_ORIGIN names, driven as its user would drive it.
// The main window signs in with the sample account, a Ctrl+click on a task
// asks the hub for its window, the second window shows titled with the task,
// its close ends it, the modules the start leaves for later are loaded, and
// the main window's close ends the program. Each step
// prints a line for the test script; a step that does not come in time prints
// "FAILED" and the main window closes anyway.
#include <QApplication>
#include <QCoro/QCoroTimer>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <cstdio>

#include "app/editor/host/loaded_editor_web_view_backend.h"
#include "app/platform/diagnostics.h"
#include "app/platform/sounds/loaded_timer_sound_player.h"
#include "app/presentation/dravel_app.h"
#include "app/presentation/features/task_detail/task_detail.h"
#include "app/presentation/workspace/workspace_screen.h"
#include "app/state/controller/dravel_controller.h"
#include "app/ui/controls/dv_text_field.h"
#include "app/windows/task_window_hub.h"
#include "app_main/app_main.h"

namespace dravel {
namespace {

constexpr auto kEmail = "ana@example.com";
constexpr auto kPassword = "secreto";
constexpr std::chrono::milliseconds kPoll{50};
constexpr int kStepLimitMs = 30'000;

void say(const QString& line) {
  std::printf("%s\n", qPrintable(line));
  std::fflush(stdout);
}

template <typename T = QWidget>
T* shownChild(QWidget& root, const char* name) {
  for (T* widget : root.findChildren<T*>(QString::fromUtf8(name)))
    if (widget->isVisible()) return widget;
  return nullptr;
}

// Polls `done` on the event loop; false after the step's limit.
QCoro::Task<bool> reached(std::function<bool()> done) {
  for (int waited = 0; waited < kStepLimitMs; waited += static_cast<int>(kPoll.count())) {
    if (done()) co_return true;
    co_await QCoro::sleepFor(kPoll);
  }
  co_return done();
}

// A shown window of the multi-window plug-in (an engine's view) other than
// `main`, titled `title`, with the task's detail.
QWidget* taskWindow(const QWidget* main, const QString& title) {
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (window == main || !window->isVisible() || window->windowTitle() != title) continue;
    if (window->metaObject()->className() != main->metaObject()->className()) continue;
    for (auto* detail : window->findChildren<TaskDetail*>())
      if (detail->isVisible()) return window;
  }
  return nullptr;
}

QCoro::Task<> drive(DravelController& controller, QPointer<QWidget> root) {
  const QPointer<QWidget> main = root ? root->window() : nullptr;
  const auto failed = [&](const char* step) {
    say(QStringLiteral("FAILED: ") + QString::fromUtf8(step));
    // What there is instead, for the test's log.
    for (QWidget* window : QApplication::topLevelWidgets())
      say(QStringLiteral("  window %1 \"%2\" %3 %4x%5 detail=%6")
              .arg(QString::fromUtf8(window->metaObject()->className()), window->windowTitle(),
                   window->isVisible() ? QStringLiteral("shown") : QStringLiteral("hidden"))
              .arg(window->width())
              .arg(window->height())
              .arg(window->findChildren<TaskDetail*>().size()));
    if (main) main->close();
  };

  auto signInShown = reached([&] { return root && shownChild<DvTextField>(*root, "login-email"); });
  if (!co_await std::move(signInShown)) co_return failed("the sign-in form");
  QTest::keyClicks(shownChild<DvTextField>(*root, "login-email")->lineEdit(), QString::fromUtf8(kEmail));
  QTest::keyClicks(shownChild<DvTextField>(*root, "login-password")->lineEdit(),
                   QString::fromUtf8(kPassword));
  QTest::mouseClick(shownChild(*root, "login-submit"), Qt::LeftButton);

  WorkspaceScreen* screen = nullptr;
  auto signedIn = reached([&] {
    screen = root ? root->findChild<WorkspaceScreen*>() : nullptr;
    return screen && screen->isVisible() && controller.user && !controller.tasks.values().empty();
  });
  if (!co_await std::move(signedIn)) co_return failed("the signed-in workspace");
  say(QStringLiteral("signed in as ") + controller.user->email);

  const TaskItem task = controller.tasks.values().front();
  // The call every click on a task makes, with Ctrl held: the task's window.
  // Offscreen the held keys are those of the events sent; a display server
  // answers from its own keyboard state, which sent events never reach, so
  // there the window is asked of the hub as that click would.
  if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
    QWindow* handle = main->windowHandle();
    QTest::keyPress(handle, Qt::Key_Control, Qt::ControlModifier);
    screen->clickTask(task);
    QTest::keyRelease(handle, Qt::Key_Control);
  } else {
    startCaught(
        [](QString id) -> QCoro::Task<> {
          auto opening = openTaskWindow(id);
          if (!co_await std::move(opening)) say(QStringLiteral("the hub opened no window"));
        }(task.id),
        "task window");
  }

  QPointer<QWidget> opened;
  auto shown = reached([&] {
    opened = taskWindow(main, task.title);
    return opened != nullptr;
  });
  if (!co_await std::move(shown)) co_return failed("the task window");
  say(QStringLiteral("task window shown: ") + opened->windowTitle());
  // For a person to look at: both windows side by side, when a file is named.
  if (const QString shot = qEnvironmentVariable("DRAVEL_TEST_SHOT"); !shot.isEmpty()) {
    co_await QCoro::sleepFor(std::chrono::milliseconds(500));
    if (!opened || !main) co_return failed("the windows for the picture");
    const QImage left = main->grab().toImage();
    const QImage right = opened->grab().toImage();
    QImage both(left.width() + 24 + right.width(), std::max(left.height(), right.height()),
                QImage::Format_RGB32);
    both.fill(Qt::gray);
    QPainter painter(&both);
    painter.drawImage(0, 0, left);
    painter.drawImage(left.width() + 24, 0, right);
    painter.end();
    say(both.save(shot) ? QStringLiteral("picture: ") + shot : QStringLiteral("no picture"));
  }

  opened->close();
  auto closed = reached([&] { return !opened || !opened->isVisible(); });
  if (!co_await std::move(closed)) co_return failed("the task window's close");
  say(QStringLiteral("task window closed"));
  // The runner's copy finds the modules beside its data/app.so, and the
  // start loads them once the workspace is up.
  auto warmedUp = reached([] { return editorWebViewModule().loaded() && timerSoundModule().loaded(); });
  if (!co_await std::move(warmedUp)) co_return failed("the modules' load after the first frame");
  say(QStringLiteral("modules loaded"));
  if (main) main->close();
}

}  // namespace
}  // namespace dravel

DRAVEL_APP_EXPORT int dravel_app_main(int argc, char** argv) {
  dravel::AppStartOptions options;
  options.origin = qEnvironmentVariable("DRAVEL_TEST_ORIGIN");
  options.mainWindowShown = [](dravel::DravelController& controller, QWidget& root) {
    dravel::startCaught(dravel::drive(controller, QPointer<QWidget>(&root)), "runner test driver");
  };
  return dravel::appMain(argc, argv, options);
}
