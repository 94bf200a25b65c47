// A frame of the canvas with 200 groups of 20 tasks in 10 columns at
// 1280 x 800: while scrolling (a step sideways and one down a column, then
// a paint of the window) and while dragging (one pointer move of a group
// drag, then a paint), each beside a bare fill of an image of that size.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>

#include "app/data/demo/fixture_dravel_repository.h"
#include "app/platform/external_actions.h"
#include "app/platform/local_notification_service.h"
#include "app/presentation/features/canvas/canvas_column.h"
#include "app/presentation/features/canvas/canvas_view.h"
#include "app/presentation/workspace/workspace_screen.h"
#include "app/state/controller/dravel_controller.h"
#include "app/state/local/file_workspace_tabs_store.h"
#include "app/state/local/recent_items.h"
#include "app/state/prefs/workflow_zen_prefs.h"
#include "app/state/signals/ai_signal_prefs.h"
#include "app/ui/drag/dv_drag_manager.h"
#include "app/ui/foundation/dv_environment.h"
#include "bench/bench_support.h"
#include "tests/support/test_support.h"
#include "tests/ui/drag/drag_driver.h"

namespace dravel {

namespace {

constexpr int kGroups = 200;
constexpr int kTasksPerGroup = 20;
constexpr int kColumns = 10;
constexpr QSize kWindow{1280, 800};
constexpr double kTarget = 120;
constexpr int kStep = 40;
constexpr auto kFill = "BareFill";
constexpr auto kScroll = "ScrollFrame";
constexpr auto kDrag = "DragFrame";

// The demo account with a canvas of `kGroups` groups in `kColumns` columns.
class Canvas {
 public:
  Canvas()
      : _controller(std::make_shared<FixtureDravelRepository>(_clock),
                    DravelControllerOptions{.clock = &_clock}) {
    test::await(_controller.login(QStringLiteral("demo@example.com"), QStringLiteral("demo")));
    const QString user = _controller.user->id;
    Workspace w;
    for (int c = 0; c < kColumns; ++c) {
      CanvasColumn column;
      column.id = QStringLiteral("column-%1").arg(c);
      column.title = QStringLiteral("Columna %1").arg(c + 1);
      column.index = c;
      w.columns.push_back(column);
    }
    for (int g = 0; g < kGroups; ++g) {
      TaskGroup group;
      group.id = QStringLiteral("group-%1").arg(g);
      group.userId = user;
      group.title = QStringLiteral("Proyecto %1").arg(g + 1);
      group.color = QStringLiteral("#6D5AE6");
      group.columnIndex = g % kColumns;
      group.positionInColumn = g / kColumns;
      group.updatedAt = QStringLiteral("2024-05-01T09:30:00.000Z");
      w.groups.push_back(group);
      for (int t = 0; t < kTasksPerGroup; ++t) {
        TaskItem task;
        task.id = QStringLiteral("task-%1-%2").arg(g).arg(t);
        task.userId = user;
        task.title = QStringLiteral("Tarea %1 del proyecto %2").arg(t + 1).arg(g + 1);
        task.groupId = group.id;
        task.status = t % 3 == 0 ? QStringLiteral("completed") : QStringLiteral("pending");
        w.tasks.push_back(task);
      }
    }
    (void)_controller._apply(w, false);
    const QString path = _folder.path();
    const StorageFolderProvider folder = [path]() -> QCoro::Task<QString> { co_return path; };
    _recent = std::make_unique<RecentItems>(folder);
    _zen = std::make_unique<WorkflowZenPrefs>(folder);
    _ai = std::make_unique<AiSignalPrefs>(folder);
    WorkspaceServices services;
    services.recent = _recent.get();
    services.zenPrefs = _zen.get();
    services.aiSignalPrefs = _ai.get();
    services.notifications = std::make_shared<LocalNotificationService>(
        std::make_shared<UnavailableDesktopNotifier>(), SystemClock::instance());
    services.tabsStore = std::make_shared<FileWorkspaceTabsStore>(folder);
    _screen = std::make_unique<WorkspaceScreen>(_controller, true, _actions, WorkspacePresenters{}, services);
    DvEnvironment::of(_screen.get()).setReducedMotion(true);
    _screen->resize(kWindow);
    _screen->show();
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  }
  ~Canvas() { _screen.reset(); }

  [[nodiscard]] WorkspaceScreen& screen() { return *_screen; }
  [[nodiscard]] DravelController& controller() { return _controller; }
  [[nodiscard]] CanvasView* canvas() { return _screen->canvas(); }
  // Paints the window into its backing store, as a frame on screen does.
  void paint() { _screen->repaint(); }

 private:
  ManualClock _clock;
  QTemporaryDir _folder;
  std::unique_ptr<RecentItems> _recent;
  std::unique_ptr<WorkflowZenPrefs> _zen;
  std::unique_ptr<AiSignalPrefs> _ai;
  ExternalActions _actions;
  DravelController _controller;
  std::unique_ptr<WorkspaceScreen> _screen;
};

std::unique_ptr<Canvas>& made() {
  static std::unique_ptr<Canvas> canvas;
  return canvas;
}

Canvas& canvas() {
  if (!made()) made() = std::make_unique<Canvas>();
  return *made();
}

void BareFill(benchmark::State& state) {
  QImage image(kWindow, QImage::Format_ARGB32_Premultiplied);
  int shade = 0;
  for (auto _ : state) {
    image.fill(QColor(shade, shade, shade));
    shade = (shade + 1) % 256;
    benchmark::DoNotOptimize(image.constBits());
  }
}

void ScrollFrame(benchmark::State& state) {
  Canvas& c = canvas();
  CanvasView* view = c.canvas();
  CanvasColumnGroups* column = view ? view->column(1) : nullptr;
  if (!view || !column) {
    state.SkipWithError("no canvas");
    return;
  }
  QScrollBar* sideways = view->strip()->horizontalScrollBar();
  QScrollBar* down = column->verticalScrollBar();
  int direction = 1;
  for (auto _ : state) {
    if (sideways->value() + kStep > sideways->maximum() || down->value() + kStep > down->maximum())
      direction = -1;
    if (sideways->value() - kStep < 0 || down->value() - kStep < 0) direction = 1;
    sideways->setValue(sideways->value() + direction * kStep);
    down->setValue(down->value() + direction * kStep);
    c.paint();
  }
}

void DragFrame(benchmark::State& state) {
  Canvas& c = canvas();
  CanvasView* view = c.canvas();
  CanvasColumnGroups* from = view ? view->column(0) : nullptr;
  CanvasColumnGroups* to = view ? view->column(1) : nullptr;
  QWidget* card = from ? from->cardOf(QStringLiteral("group-0")) : nullptr;
  if (!card || !to) {
    state.SkipWithError("no card to drag");
    return;
  }
  view->strip()->horizontalScrollBar()->setValue(0);
  from->verticalScrollBar()->setValue(0);
  QCoreApplication::processEvents();
  test::DragDriver pointer(&c.screen());
  pointer.press(card, {60, 14});
  pointer.moveTo(to, {100, 300});
  if (!DvDragManager::of(&c.screen())->active()) {
    state.SkipWithError("the group drag did not start");
    return;
  }
  QWindow* window = c.screen().windowHandle();
  const QPoint base = to->mapTo(&c.screen(), QPoint(100, 200));
  int y = 0;
  for (auto _ : state) {
    y = (y + 7) % 300;
    // One move as the window system hands it over, the layout it asks for, a paint.
    QTest::mouseMove(window, base + QPoint(0, y));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    c.paint();
  }
  // Let go without a drop, so every run starts from the same canvas.
  DvDragManager::of(&c.screen())->cancel();
  pointer.releaseHere();
}

BENCHMARK(BareFill)->Name(kFill)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(ScrollFrame)->Name(kScroll)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(DragFrame)->Name(kDrag)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(2.0);

}  // namespace
}  // namespace dravel

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  std::printf("canvas: %d groups of %d tasks in %d columns at %dx%d\n", dravel::kGroups,
              dravel::kTasksPerGroup, dravel::kColumns, dravel::kWindow.width(), dravel::kWindow.height());
  dravel::bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const auto fill = reporter.timeOf(dravel::kFill);
  for (const char* name : {dravel::kScroll, dravel::kDrag}) {
    const auto frame = reporter.timeOf(name);
    if (frame && fill && *fill > 0) {
      dravel::bench::printRatio(name, *frame, "bare fill", *fill, "us", dravel::kTarget);
    }
  }
  // The screen goes before the application does.
  dravel::made().reset();
  benchmark::Shutdown();
  return 0;
}
