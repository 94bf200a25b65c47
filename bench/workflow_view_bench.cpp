// The workflow view on a workspace of 10,000 tasks with 2,000 of them in the
// flow, in the cards and in the list layout: a round of live changes of tasks
// in the flow, each followed by the screen's rebuild with the view's sync,
// timed in pairs with the same round on a controller without a screen; and a
// scroll step (the column building what comes into view, then the view's
// frame painted into an image) beside one QPainter drawing the same visible
// boxes or rows and titles into an image of the same size, also in pairs.
// Prints each pair of medians and its ratio.
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/presentation/features/workflow/workflow_view.h"
#include "app/presentation/workspace/workspace_screen.h"
#include "app/presentation/workspace/workspace_tab_session.h"
#include "app/ui/controls/dv_lazy_column.h"
#include "app/ui/foundation/dv_palette.h"
#include "app/ui/foundation/dv_text.h"
#include "bench/bench_support.h"
#include "bench/sample_controller.h"
#include "bench/sample_screen.h"

namespace dravel {
namespace {

constexpr int kTaskCount = 10'000;
constexpr int kWorkflowCount = 2'000;
constexpr int kChanges = 200;
// Pairs of rounds, enough that the medians of two runs agree within a tenth
// on a busy machine (a few seconds).
constexpr int kSyncRounds = 160;
constexpr int kWidth = 1280;
constexpr int kHeight = 800;
constexpr int kStep = 120;
// Steps down, then as many up, within the first screens of the list.
constexpr int kSteps = 24;
// A sync leaves unchanged cards alone: it costs less than the change it follows.
constexpr double kSyncTarget = 2.0;
// Scrolling moves cards that are already built and measured.
constexpr double kScrollTarget = 3.0;
// Pairs of a few steps each, in turn with the baseline's frames, so a slow
// spell of the machine falls on both alike.
constexpr int kScrollRounds = 300;
constexpr int kPairSteps = 4;
constexpr auto kCards = "cards";
constexpr auto kList = "list";

struct Sample {
  Workspace workspace = bench::sampleTaskWorkspace(kTaskCount, kWorkflowCount);
  std::vector<std::vector<std::string>> rounds = {bench::taskUpdatedFrames(kChanges, kTaskCount, 0),
                                                  bench::taskUpdatedFrames(kChanges, kTaskCount, 1)};
};

const Sample& sample() {
  static const Sample made;
  return made;
}

// The controller on the sample; with `watched`, the workspace screen on it showing the flow.
class Shown {
 public:
  explicit Shown(bool watched, const char* layout = kCards) : _sample(sample().workspace) {
    _sample.controller().workflowLayout = QString::fromLatin1(layout);
    if (!watched) return;
    _host = std::make_unique<bench::SampleScreen>(_sample.controller(), QSize(kWidth, kHeight));
    _host->screen().session().fields().view = 1;
    _host->screen().sync();
    for (int i = 0; i < 4; ++i) QCoreApplication::processEvents();
  }

  bool round() {
    for (const auto& text : sample().rounds[_round % 2]) {
      if (!_sample.apply(text)) return false;
      QCoreApplication::sendPostedEvents();
    }
    ++_round;
    return true;
  }

  [[nodiscard]] WorkflowView* view() const { return _host ? _host->screen().workflowView() : nullptr; }

 private:
  // The controller outlives its screen.
  bench::SampleController _sample;
  std::unique_ptr<bench::SampleScreen> _host;
  std::size_t _round = 0;
};

// A round on the shown view of `layout`, paired with the same round on a
// controller of its own without a screen; medians in milliseconds.
std::optional<bench::PairMedians> timeSyncs(const char* layout) {
  Shown alone(false);
  Shown shown(true, layout);
  if (!shown.view()) {
    std::fprintf(stderr, "the workflow view is not shown\n");
    return std::nullopt;
  }
  bool failed = false;
  const auto medians = bench::timeInPairs(kSyncRounds, [&](int) { failed = !alone.round() || failed; },
                                          [&](int) { failed = !shown.round() || failed; });
  if (failed) {
    std::fprintf(stderr, "a change was not applied\n");
    return std::nullopt;
  }
  return bench::PairMedians{medians.bareUs / 1000, medians.measuredUs / 1000};
}

// One step of the page, then its frame: the view painted whole into an image
// of its size, as the baseline paints its boxes and titles. The cards of the
// steps' range are built and measured once before it is timed.
std::function<void()> scrollStep(WorkflowView* view, QImage& frame) {
  QScrollBar* bar = view->scrollArea()->verticalScrollBar();
  const QList<DvLazyColumn*> columns = view->findChildren<DvLazyColumn*>();
  auto step = std::make_shared<int>(0);
  auto once = [view, bar, columns, step, &frame] {
    const int phase = (*step)++ % (2 * kSteps);
    bar->setValue(phase < kSteps ? bar->value() + kStep : bar->value() - kStep);
    // The column builds the cards that come into view (on the next turn in the window).
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    for (DvLazyColumn* column : columns) column->materialize();
    QPainter painter(&frame);
    view->render(&painter);
  };
  for (int i = 0; i < 4 * kSteps; ++i) once();
  return once;
}

// The same frame drawn by hand: the background, and per visible card its box,
// its glyph box, its type line and its title.
std::function<void()> cardsPainter(const WorkflowView* view, QImage& frame) {
  const DravelPalette& palette = DravelPalette::of(view);
  const QFont title = DvText::title(palette.text).fontFor(view);
  const QFont overline = DvText::overline(palette.textFaint).fontFor(view);
  constexpr int kCardHeight = 130;
  const int visible = frame.height() / kCardHeight + 2;
  auto offset = std::make_shared<int>(0);
  return [&palette, title, overline, visible, offset, &frame] {
    *offset = (*offset + kStep) % kCardHeight;
    QPainter painter(&frame);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(frame.rect(), palette.bg);
    for (int i = 0; i < visible; ++i) {
      const QRectF box(300, i * kCardHeight - *offset, 680, kCardHeight - 16);
      painter.setPen(QPen(palette.border, 1));
      painter.setBrush(palette.surface);
      painter.drawRoundedRect(box, 12, 12);
      painter.setPen(Qt::NoPen);
      painter.setBrush(palette.accentSoft());
      painter.drawRoundedRect(QRectF(box.left() + 14, box.top() + 14, 24, 24), 7, 7);
      painter.setFont(overline);
      painter.setPen(palette.textFaint);
      painter.drawText(QPointF(box.left() + 68, box.top() + 24), QStringLiteral("TAREA"));
      painter.setFont(title);
      painter.setPen(palette.text);
      painter.drawText(QPointF(box.left() + 68, box.top() + 44), QStringLiteral("Informe revisado %1").arg(i));
    }
  };
}

// The list's frame drawn by hand: the background, the surface, and per
// visible row its line, glyph box, title, group chip, progress track, bar and
// count, and the notes icon; every other row a deadline pill.
std::function<void()> rowsPainter(const WorkflowView* view, QImage& frame) {
  const DravelPalette& palette = DravelPalette::of(view);
  const QFont title = DvText::body(palette.text, 500).fontFor(view);
  const QFont chip = DvText::caption(palette.text, 500).fontFor(view);
  constexpr int kRowHeight = 56;
  // The notes icon as the kit draws icons: a picture made once.
  QPixmap notes(15, 15);
  notes.fill(Qt::transparent);
  {
    QPainter icon(&notes);
    icon.setRenderHint(QPainter::Antialiasing);
    icon.setPen(QPen(palette.textMuted, 1.5));
    icon.drawRoundedRect(QRectF(1.5, 2.5, 12, 9), 2, 2);
  }
  const int visible = frame.height() / kRowHeight + 2;
  auto offset = std::make_shared<int>(0);
  return [&palette, title, chip, notes, visible, offset, &frame] {
    *offset = (*offset + kStep) % kRowHeight;
    QPainter painter(&frame);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(frame.rect(), palette.bg);
    painter.setPen(QPen(palette.border, 1));
    painter.setBrush(palette.surface);
    painter.drawRoundedRect(QRectF(160, -*offset, 960, visible * kRowHeight), 12, 12);
    for (int i = 0; i < visible; ++i) {
      const double top = i * kRowHeight - *offset;
      painter.fillRect(QRectF(160, top, 960, 1), palette.rowLine());
      painter.setPen(Qt::NoPen);
      painter.setBrush(palette.accentSoft());
      painter.drawRoundedRect(QRectF(232, top + 16, 24, 24), 7, 7);
      painter.drawRoundedRect(QRectF(640, top + 18, 90, 20), 6, 6);
      painter.fillRect(QRectF(800, top + 26, 56, 4), palette.border);
      painter.fillRect(QRectF(800, top + 26, 20, 4), palette.accent);
      painter.drawPixmap(QPointF(1090, top + 20), notes);
      if (i % 2 == 0) painter.drawRoundedRect(QRectF(918, top + 18, 110, 20), 6, 6);
      painter.setFont(title);
      painter.setPen(palette.text);
      painter.drawText(QPointF(290, top + 33), QStringLiteral("Informe revisado %1").arg(i));
      painter.setFont(chip);
      painter.drawText(QPointF(648, top + 32), QStringLiteral("Proyecto %1").arg(i));
      painter.drawText(QPointF(862, top + 32), QStringLiteral("%1/8").arg(i % 8));
      if (i % 2 == 0) painter.drawText(QPointF(932, top + 32), QStringLiteral("En %1 días").arg(i + 2));
    }
  };
}

// Scroll steps on the view of `layout` paired with the baseline's frames of
// the same size, each pair `kPairSteps` of each; medians per step in
// milliseconds.
std::optional<bench::PairMedians> timeScroll(
    const char* layout, const std::function<std::function<void()>(const WorkflowView*, QImage&)>& baseline) {
  Shown shown(true, layout);
  WorkflowView* view = shown.view();
  if (!view) {
    std::fprintf(stderr, "the workflow view is not shown\n");
    return std::nullopt;
  }
  QImage frame(view->size(), QImage::Format_ARGB32_Premultiplied);
  QImage painted(view->size(), QImage::Format_ARGB32_Premultiplied);
  const std::function<void()> step = scrollStep(view, frame);
  const std::function<void()> paint = baseline(view, painted);
  const auto steps = [](const std::function<void()>& one) {
    return [&one](int) {
      for (int i = 0; i < kPairSteps; ++i) one();
    };
  };
  const auto medians = bench::timeInPairs(kScrollRounds, steps(paint), steps(step));
  return bench::PairMedians{medians.bareUs / 1000 / kPairSteps, medians.measuredUs / 1000 / kPairSteps};
}

}  // namespace
}  // namespace dravel

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  std::printf("workspace: %d tasks, %d in the flow; %d changes of one task in the flow per round, %d pairs of rounds; "
              "%d pairs of %d scroll steps\n",
              dravel::kTaskCount, dravel::kWorkflowCount, dravel::kChanges, dravel::kSyncRounds, dravel::kScrollRounds,
              dravel::kPairSteps);
  const auto print = [](const std::optional<dravel::bench::PairMedians>& medians, const char* measured,
                        const char* baseline, double target) {
    if (medians) dravel::bench::printRatio(measured, medians->measuredUs, baseline, medians->bareUs, "ms", target);
  };
  print(dravel::timeSyncs(dravel::kCards), "change and workflow sync", "change alone", dravel::kSyncTarget);
  print(dravel::timeScroll(dravel::kCards, dravel::cardsPainter), "scroll step of the cards",
        "one painter drawing the cards", dravel::kScrollTarget);
  print(dravel::timeSyncs(dravel::kList), "change and workflow sync of the list", "change alone",
        dravel::kSyncTarget);
  print(dravel::timeScroll(dravel::kList, dravel::rowsPainter), "scroll step of the list",
        "one painter drawing the rows", dravel::kScrollTarget);
  return 0;
}
