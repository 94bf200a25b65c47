// The focus board of a group of 2,000 tasks (tags and an assignee on each,
// subtasks on a third) at 1280 x 800: the board's rebuild after a live change
// of one task beside the same change applied to a controller no screen
// watches, and a frame of one wheel step down the fullest column, run to its
// end and painted, beside a bare fill of an image of the window's size. Each
// pair runs one right after the other; prints the medians and their ratio.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QWheelEvent>
#include <array>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/platform/external_actions.h"
#include "app/platform/local_notification_service.h"
#include "app/presentation/features/focus/focus_board.h"
#include "app/presentation/workspace/workspace_screen.h"
#include "app/state/local/file_workspace_tabs_store.h"
#include "app/state/local/recent_items.h"
#include "app/state/prefs/workflow_zen_prefs.h"
#include "app/state/signals/ai_signal_prefs.h"
#include "app/ui/foundation/dv_environment.h"
#include "bench/bench_support.h"
#include "bench/sample_controller.h"

namespace dravel {
namespace {

constexpr int kTasks = 2'000;
constexpr int kChanges = 20;
constexpr QSize kWindow{1280, 800};
constexpr int kWheelStep = 120;
constexpr double kRebuildTarget = 3;
constexpr double kFrameTarget = 120;
// Pairs of rounds and of frames, enough for medians two runs agree on.
constexpr int kRebuildRounds = 1000;
constexpr int kWheelRounds = 600;
constexpr int kWheelWarmups = 20;
constexpr auto kGroup = "group-0";

Json groupTaskRow(int n, int round = -1) {
  Json row = bench::sampleTaskRow(n);
  row["groupId"] = kGroup;
  row["sprintId"] = "sprint-" + std::to_string(n % 4);
  row["status"] = n % 3 == 0 ? "completed" : n % 3 == 1 ? "in_progress" : "pending";
  row["tagIds"] = Json::array({"tag-" + std::to_string(n % 7), "tag-" + std::to_string((n + 1) % 7)});
  if (n % 3 != 0) row["subtasks"] = Json::array();
  if (round >= 0) row["title"] = "Informe revisado " + std::to_string(n) + (round == 0 ? " (a)" : " (b)");
  return row;
}

Workspace groupWorkspace() {
  Workspace w;
  TaskGroup group;
  group.id = QString::fromLatin1(kGroup);
  group.userId = bench::sampleScope().userId;
  group.title = QStringLiteral("Proyecto grande");
  group.updatedAt = QStringLiteral("2024-04-01T08:00:00.000Z");
  w.groups.push_back(group);
  for (int s = 0; s < 4; ++s) {
    Sprint sprint;
    sprint.id = QStringLiteral("sprint-%1").arg(s);
    sprint.groupId = group.id;
    sprint.name = QStringLiteral("Sprint %1").arg(s + 1);
    sprint.updatedAt = group.updatedAt;
    w.sprints.push_back(sprint);
  }
  for (int n = 0; n < kTasks; ++n) w.tasks.push_back(TaskItem::fromJson(groupTaskRow(n)));
  return w;
}

std::array<std::vector<std::string>, 2> frames() {
  std::array<std::vector<std::string>, 2> out;
  for (int round = 0; round < 2; ++round)
    for (int i = 0; i < kChanges; ++i)
      out[static_cast<std::size_t>(round)].push_back(
          Json{{"event", "task:updated"}, {"data", groupTaskRow(i * (kTasks / kChanges), round)}}.dump());
  return out;
}

// A controller on the group; with `watched`, the workspace screen showing its board.
class Board {
 public:
  explicit Board(bool watched) : _sample(groupWorkspace()), _frames(frames()) {
    if (!watched) return;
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
    _screen = std::make_unique<WorkspaceScreen>(_sample.controller(), false, _actions, WorkspacePresenters{},
                                                services);
    DvEnvironment::of(_screen.get()).setReducedMotion(true);
    _screen->resize(kWindow);
    _screen->show();
    QCoreApplication::processEvents();
    _screen->openFocus(QString::fromLatin1(kGroup));
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  }
  ~Board() { _screen.reset(); }

  bool round() {
    for (const auto& text : _frames[_round % 2]) {
      if (!_sample.apply(text)) return false;
      QCoreApplication::sendPostedEvents();
    }
    ++_round;
    return true;
  }
  [[nodiscard]] WorkspaceScreen* screen() const { return _screen.get(); }

 private:
  QTemporaryDir _folder;
  std::unique_ptr<RecentItems> _recent;
  std::unique_ptr<WorkflowZenPrefs> _zen;
  std::unique_ptr<AiSignalPrefs> _ai;
  ExternalActions _actions;
  bench::SampleController _sample;
  std::array<std::vector<std::string>, 2> _frames;
  std::unique_ptr<WorkspaceScreen> _screen;
  std::size_t _round = 0;
};

// A round of changes on the shown board, paired with the same round on a
// controller no screen watches; medians of a round in milliseconds.
std::optional<bench::PairMedians> timeRebuilds() {
  Board alone(false);
  Board shown(true);
  if (!shown.screen()->focusBoard()) {
    std::fprintf(stderr, "no focus board\n");
    return std::nullopt;
  }
  bool failed = false;
  const auto medians = bench::timeInPairs(
      kRebuildRounds, [&](int) { failed = !alone.round() || failed; },
      [&](int) { failed = !shown.round() || failed; });
  if (failed) {
    std::fprintf(stderr, "a change was not applied\n");
    return std::nullopt;
  }
  return bench::PairMedians{medians.bareUs / 1000, medians.measuredUs / 1000};
}

// A wheel step down the fullest column (up again at its end), run to its end
// and painted, paired with a bare fill of an image of the window's size;
// medians in microseconds.
std::optional<bench::PairMedians> timeWheel() {
  Board board(true);
  FocusBoard* focus = board.screen()->focusBoard();
  if (!focus) {
    std::fprintf(stderr, "no focus board\n");
    return std::nullopt;
  }
  // The fullest column: the one whose cards scroll furthest.
  QScrollArea* fullest = nullptr;
  for (QScrollArea* area : focus->findChildren<QScrollArea*>())
    if (area->widget() && area->widget()->objectName().startsWith(QStringLiteral("focus-cards-")) &&
        (!fullest || area->verticalScrollBar()->maximum() > fullest->verticalScrollBar()->maximum()))
      fullest = area;
  if (!fullest || fullest->verticalScrollBar()->maximum() <= 0) {
    std::fprintf(stderr, "no scrolling column\n");
    return std::nullopt;
  }
  QWidget* viewport = fullest->viewport();
  const QPointF at(viewport->width() / 2.0, viewport->height() / 2.0);
  int direction = -1;
  const auto wheel = [&](int) {
    QScrollBar* bar = fullest->verticalScrollBar();
    if (bar->value() + kWheelStep > bar->maximum()) direction = 1;
    if (bar->value() - kWheelStep < 0) direction = -1;
    QWheelEvent event(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, direction * kWheelStep),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(viewport, &event);
    // Run to its end (a jump under reduced motion), then a frame.
    QCoreApplication::processEvents();
    board.screen()->repaint();
  };
  QImage image(kWindow, QImage::Format_ARGB32_Premultiplied);
  int shade = 0;
  const auto fill = [&](int) {
    image.fill(QColor(shade, shade, shade));
    shade = (shade + 1) % 256;
    benchmark::DoNotOptimize(image.constBits());
  };
  return bench::timeInPairs(kWheelRounds, fill, wheel, kWheelWarmups);
}

}  // namespace
}  // namespace dravel

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  std::printf(
      "focus board: one group of %d tasks at %dx%d; %d changes of one task each per round, %d pairs of "
      "rounds; %d pairs of a wheel frame and a fill\n",
      dravel::kTasks, dravel::kWindow.width(), dravel::kWindow.height(), dravel::kChanges,
      dravel::kRebuildRounds, dravel::kWheelRounds);
  if (const auto rebuilds = dravel::timeRebuilds())
    dravel::bench::printRatio("change and board rebuild", rebuilds->measuredUs, "change alone",
                              rebuilds->bareUs, "ms", dravel::kRebuildTarget);
  if (const auto frames = dravel::timeWheel())
    dravel::bench::printRatio("wheel frame", frames->measuredUs, "bare fill", frames->bareUs, "us",
                              dravel::kFrameTarget);
  return 0;
}
