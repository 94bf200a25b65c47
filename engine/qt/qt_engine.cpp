// The embedding library on Linux, over Qt: every engine runs on Qt's one GUI
// thread, its view is a widget, and its application is the library named by
// the project, loaded with QLibrary and started from the event loop.
#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QLibrary>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "dravel_engine.h"
#include "engine_view.h"
#include "plugin_registry.h"
#include "project_copy.h"

struct DravelView {
  QPointer<dravel::engine::EngineView> widget;
  DravelVoidCallback closed = nullptr;
  void* closedData = nullptr;
};

struct DravelEngine {
  explicit DravelEngine(const DravelEngineProject& source) : project(source) {}
  DravelViewController* controller = nullptr;
  dravel::engine::ProjectCopy project;
  dravel::engine::PluginRegistry plugins;
  DravelVoidCallback nextFrame = nullptr;
  void* nextFrameData = nullptr;
  std::unique_ptr<QLibrary> app;
};

struct DravelViewController {
  explicit DravelViewController(const DravelEngineProject& project) : engine(project) {}
  DravelEngine engine;
  DravelView view;
  // Guards the queued steps against a controller released before they run.
  std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};

namespace {

DravelEngine* currentEngine = nullptr;

QApplication* EnsureApplication() {
  if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) return app;
  static int argc = 1;
  static char name[] = "dravel";
  static char* argv[] = {name, nullptr};
  // The editor's web view shares the toolkit's GL contexts; set before the application.
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  auto* app = new QApplication(argc, argv);
  // Only the host decides when the program ends (its main window's close).
  app->setQuitOnLastWindowClosed(false);
  return app;
}

// Paths come with the runner's separators and relative to the program folder.
QString ResolvePath(const std::u16string& path) {
  QString text = QString::fromStdU16String(path);
  text.replace(QLatin1Char('\\'), QLatin1Char('/'));
  return QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(text);
}

void StartApplication(DravelEngine& engine) {
  const QString path = ResolvePath(engine.project.appLibraryPath());
  engine.app = std::make_unique<QLibrary>(path);
  auto main =
      reinterpret_cast<DravelAppEntryPoint>(engine.app->resolve(engine.project.entryPointName().c_str()));
  if (main == nullptr) {
    std::fprintf(stderr, "dravel: cannot start %s: %s\n", qPrintable(path),
                 qPrintable(engine.app->errorString()));
    return;
  }
  currentEngine = &engine;
  engine.project.runEntryPoint(main);
  currentEngine = nullptr;
}

// The signal handler only writes a byte; the loop reads it and does the rest.
int terminationPipe[2] = {-1, -1};

void OnTerminationSignal(int) {
  const char byte = 1;
  (void)!write(terminationPipe[1], &byte, 1);
}

// A termination request (the session ending, Ctrl+C) closes the shown views
// as their user would, so the host ends as after its main window's close;
// with no view shown yet the loop just ends.
void WatchTerminationSignals() {
  if (terminationPipe[0] >= 0 || pipe2(terminationPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  auto* notifier =
      new QSocketNotifier(terminationPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
  QObject::connect(notifier, &QSocketNotifier::activated, [] {
    char byte = 0;
    while (read(terminationPipe[0], &byte, 1) > 0) {
    }
    bool closing = false;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      if (qobject_cast<dravel::engine::EngineView*>(widget) == nullptr || !widget->isVisible()) continue;
      closing = true;
      widget->close();
    }
    if (!closing) QCoreApplication::quit();
  });
  struct sigaction action = {};
  action.sa_handler = &OnTerminationSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
}

}  // namespace

extern "C" {

DravelViewControllerRef DravelViewControllerCreate(int width, int height,
                                                   const DravelEngineProject* project) {
  if (project == nullptr || width <= 0 || height <= 0) return nullptr;
  EnsureApplication();
  auto* controller = new DravelViewController(*project);
  controller->engine.controller = controller;
  controller->view.widget = new dravel::engine::EngineView();
  controller->view.widget->resize(width, height);
  controller->view.widget->setClosedHandler(
      [view = &controller->view, alive = std::weak_ptr(controller->alive)] {
        if (!alive.expired() && view->closed != nullptr) view->closed(view->closedData);
      });
  // The application starts from the event loop, once the host has registered
  // the plug-ins.
  QTimer::singleShot(0, controller->view.widget, [controller, alive = std::weak_ptr(controller->alive)] {
    if (!alive.expired()) StartApplication(controller->engine);
  });
  return controller;
}

void DravelViewControllerDestroy(DravelViewControllerRef controller) {
  if (controller == nullptr) return;
  *controller->alive = false;
  // Released from the view's own close handling too, so the widget goes at
  // the next turn of the loop, hidden at once.
  if (QWidget* widget = controller->view.widget) {
    widget->hide();
    widget->deleteLater();
  }
  delete controller;
}

DravelEngineRef DravelViewControllerGetEngine(DravelViewControllerRef controller) {
  return &controller->engine;
}

DravelViewRef DravelViewControllerGetView(DravelViewControllerRef controller) { return &controller->view; }

void DravelViewControllerForceRedraw(DravelViewControllerRef controller) {
  QWidget* widget = controller->view.widget;
  if (widget == nullptr) return;
  // A hidden widget is never painted by Qt, so the frame is drawn offscreen:
  // the window appears with its content, not empty.
  QTimer::singleShot(0, widget, [controller, widget, alive = std::weak_ptr(controller->alive)] {
    if (alive.expired()) return;
    (void)widget->grab();
    widget->update();
    DravelEngine& engine = controller->engine;
    if (DravelVoidCallback callback = engine.nextFrame) {
      engine.nextFrame = nullptr;
      callback(engine.nextFrameData);
    }
  });
}

DravelNativeWindow DravelViewGetNativeWindow(DravelViewRef view) { return view->widget.data(); }

DravelViewRef DravelEngineGetView(DravelEngineRef engine) { return &engine->controller->view; }

const DravelEngineProject* DravelEngineGetProject(DravelEngineRef engine) { return engine->project.get(); }

DravelPluginRegistrarRef DravelEngineGetRegistrarForPlugin(DravelEngineRef engine, const char* plugin_name) {
  return engine->plugins.registrarFor(engine, plugin_name);
}

DravelEngineRef DravelPluginRegistrarGetEngine(DravelPluginRegistrarRef registrar) {
  return registrar->engine;
}

void DravelPluginRegistrarMarkRegistered(DravelPluginRegistrarRef registrar) {
  registrar->engine->plugins.markRegistered(*registrar);
}

const char* DravelEngineGetRegisteredPlugins(DravelEngineRef engine) { return engine->plugins.registered(); }

void DravelEngineSetNextFrameCallback(DravelEngineRef engine, DravelVoidCallback callback, void* user_data) {
  engine->nextFrame = callback;
  engine->nextFrameData = user_data;
}

void DravelEngineReloadSystemFonts(DravelEngineRef engine) {
  if (QWidget* widget = engine->controller->view.widget) {
    QEvent change(QEvent::ApplicationFontChange);
    QCoreApplication::sendEvent(widget, &change);
  }
}

void DravelEngineResyncOutputStreams(void) { std::fflush(stdout); }

DravelEngineRef DravelEngineGetCurrent(void) { return currentEngine; }

void DravelViewSetTitle(DravelViewRef view, const char* title_utf8) {
  if (view->widget != nullptr) view->widget->setWindowTitle(QString::fromUtf8(title_utf8));
}

void DravelViewShow(DravelViewRef view) {
  if (view->widget != nullptr) view->widget->show();
}

void DravelViewSetClosedCallback(DravelViewRef view, DravelVoidCallback callback, void* user_data) {
  view->closed = callback;
  view->closedData = user_data;
}

int DravelRunMessageLoop(void) {
  QApplication* app = EnsureApplication();
  WatchTerminationSignals();
  return app->exec();
}

void DravelQuitMessageLoop(void) {
  if (QCoreApplication::instance() != nullptr) QCoreApplication::quit();
}

}  // extern "C"
