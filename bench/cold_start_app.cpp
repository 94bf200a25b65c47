// The application library that cold_start_bench's copy of the runner loads as
// its data/app.so: the application's own start, against the origin that
// DRAVEL_BENCH_ORIGIN names. Once a frame of the main window has been painted
// with the workspace screen's canvas shown on a ready controller, it prints
//   first-frame t=<CLOCK_MONOTONIC ns> hwm=<VmHWM kB> tasks=<n> groups=<n> documents=<n> offline=<0|1>
// and ends the program at once.
#include <QApplication>
#include <QFile>
#include <QPointer>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

#include "app/presentation/features/canvas/canvas_view.h"
#include "app/presentation/workspace/workspace_screen.h"
#include "app/state/controller/dravel_controller.h"
#include "app_main/app_main.h"
#include "bench/first_frame_marker.h"

namespace dravel {
namespace {

// Watches the frames of the main window; the first one that paints the
// canvas is reported once it has ended.
class WorkspaceFrameWatch final : public QObject {
 public:
  WorkspaceFrameWatch(DravelController& controller, QWidget& root)
      : QObject(root.window()), _controller(controller), _root(&root) {
    root.window()->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::UpdateRequest || _reported || !_root || !workspaceShown()) return false;
    _reported = true;
    // Queued: the frame this request starts is painted and flushed first.
    QTimer::singleShot(0, this, [this] { report(); });
    return QObject::eventFilter(watched, event);
  }

 private:
  [[nodiscard]] bool workspaceShown() const {
    if (_controller.phase != DravelPhase::ready) return false;
    const auto* screen = _root->findChild<WorkspaceScreen*>();
    if (screen == nullptr || !screen->isVisible()) return false;
    const auto* canvas = screen->findChild<CanvasView*>();
    return canvas != nullptr && canvas->isVisible() && !canvas->size().isEmpty();
  }

  void report() {
    bench::printFirstFrame(QStringLiteral("tasks=%1 groups=%2 documents=%3 offline=%4")
                               .arg(_controller.tasks.size())
                               .arg(_controller.groups.size())
                               .arg(_controller.documents.size())
                               .arg(_controller.offline ? 1 : 0));
    // Ends here: what the program does after its first frame is not timed,
    // and a profile of the start then holds the start alone.
    std::_Exit(0);
  }

  DravelController& _controller;
  QPointer<QWidget> _root;
  bool _reported = false;
};

}  // namespace
}  // namespace dravel

DRAVEL_APP_EXPORT int dravel_app_main(int argc, char** argv) {
  dravel::AppStartOptions options;
  options.origin = qEnvironmentVariable("DRAVEL_BENCH_ORIGIN");
  options.mainWindowShown = [](dravel::DravelController& controller, QWidget& root) {
    new dravel::WorkspaceFrameWatch(controller, root);
  };
  return dravel::appMain(argc, argv, options);
}
