#include "app_main/app_main.h"

#include <QApplication>
#include <QPointer>
#include <cstdio>
#include <memory>

#include "app/platform/diagnostics.h"
#include "app/platform/external_actions.h"
#include "app/platform/native_method_channel.h"
#include "app/presentation/dravel_app.h"
#include "app/presentation/ui_scale.h"
#include "app/presentation/view_support.h"
#include "app/state/create_dravel_controller.h"
#include "app/ui/dv_environment.h"
#include "app/windows/task_window_hub.h"
#include "app_main/frame_timing_log.h"
#include "app_main/start_arguments.h"
#include "app_main/start_platform.h"

namespace dravel {

namespace {

constexpr int kWindowWidth = 1280;
constexpr int kWindowHeight = 720;

// What the main window holds for as long as it runs.
struct MainWindow {
  std::unique_ptr<DravelController> controller;
  std::unique_ptr<DravelApp> root;
  // This platform has no native side for the channel yet; the inbox is
  // handed to the workspace screen once it exists.
  std::shared_ptr<NativeMethodChannel> externalChannel;
  std::unique_ptr<ExternalActions> externalActions = std::make_unique<ExternalActions>();
};

QCoro::Task<> startMainWindow(MainWindow* window, bool demo) {
  auto building = createDravelController(demo);
  window->controller = co_await std::move(building);
  auto loadingScale = UiScale::instance().load();
  co_await std::move(loadingScale);
  // The task windows' hub is installed here once task windows exist; until
  // then openTaskWindow() answers false.
  window->root = std::make_unique<DravelApp>(*window->controller, demo);
  UiScale::instance().follow(DvEnvironment::of(window->root.get()));
  window->root->setWindowTitle(QStringLiteral("dravel"));
  window->root->resize(kWindowWidth, kWindowHeight);
  new FrameTimingLog(window->root.get());
  window->root->show();
  window->externalChannel = std::make_shared<AbsentNativeChannel>(QString::fromUtf8(kExternalChannelName));
  auto attaching = window->externalActions->takeInitial(*window->externalChannel);
  co_await std::move(attaching);
}

}  // namespace

int runApplication(const QStringList& arguments, bool demo) {
  // The toolkit reads no arguments of ours: it gets the program name alone.
  static int toolkitArgc = 1;
  static char programName[] = "dravel";
  static char* toolkitArgv[] = {programName, nullptr};
  QApplication application(toolkitArgc, toolkitArgv);
  QApplication::setApplicationName(QStringLiteral("dravel"));

  if (const auto taskWindow = parseTaskWindowStart(arguments)) {
    std::fprintf(stderr, "Las ventanas de tarea todavía no están disponibles (tarea %s).\n",
                 qPrintable(taskWindow->taskId));
    return 0;
  }
  startPlatformServices(application);
  MainWindow window;
  startCaught(startMainWindow(&window, demo), "start of the main window");
  const int code = QApplication::exec();
  // The views go before the controller they read.
  window.root.reset();
  window.controller.reset();
  return code;
}

}  // namespace dravel

int dravel_app_main(int argc, char** argv) {
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << QString::fromUtf8(argv[i]);
  return dravel::runApplication(arguments, false);
}
