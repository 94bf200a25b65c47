// One keystroke in the status picker's icon search: typing "energia" and
// deleting it again, each key from the edit to the picker painted again
// offscreen, against a bare fold-and-match of the same text over the 114
// labels plus a paint of the same picker area in the same state, the two
// timed in turn within one run; prints the ratio.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QTest>
#include <cstdio>
#include <memory>

#include "app/presentation/features/settings/status_appearance_picker.h"
#include "app/ui/controls/dv_text_field.h"
#include "app/ui/foundation/dv_environment.h"
#include "bench/bench_support.h"

namespace dravel {
namespace {

constexpr double kTarget = 3;
const QString kWord = QStringLiteral("energia");

struct Sample {
  std::unique_ptr<QWidget> window;
  StatusAppearancePicker* picker = nullptr;
  QImage canvas;
  // The labels folded once, as the picker keeps them.
  std::vector<QString> folded;
  double keystrokeNs = 0;
  double bareNs = 0;
  std::int64_t keys = 0;

  Sample() {
    window = std::make_unique<QWidget>();
    DvEnvironment::attach(window.get()).setReducedMotion(true);
    window->resize(700, 900);
    picker = new StatusAppearancePicker(
        QStringLiteral("#7C3AED"), QStringLiteral("circle"), [](const StatusAppearanceChange&) {}, [] {},
        window.get());
    picker->setGeometry(0, 0, 560, picker->heightForWidth(560));
    window->show();
    QApplication::setActiveWindow(window.get());
    QCoreApplication::processEvents();
    picker->searchField()->lineEdit()->setFocus();
    canvas = QImage(picker->size() * picker->devicePixelRatioF(), QImage::Format_ARGB32_Premultiplied);
    canvas.setDevicePixelRatio(picker->devicePixelRatioF());
    for (const StatusIconLabel& icon : StatusAppearancePicker::iconLabels())
      folded.push_back(StatusAppearancePicker::fold(icon.label + QLatin1Char(' ') + icon.name));
  }
  void paint() {
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    picker->render(&painter);
  }
};

Sample& sample() {
  static Sample made;
  return made;
}

// Each iteration: one key through the picker (timed as the result), then the
// bare work for the text it left, so a slow spell of the machine falls on both.
void keystroke(benchmark::State& state) {
  Sample& s = sample();
  QLineEdit* edit = s.picker->searchField()->lineEdit();
  const int typed = static_cast<int>(kWord.size());
  int turn = 0;
  QElapsedTimer clock;
  for (auto _ : state) {
    const int at = turn++ % (2 * typed);
    clock.start();
    // Seven letters typed, then seven backspaces.
    if (at < typed) {
      QTest::keyClick(edit, kWord[at].toLatin1());
    } else {
      QTest::keyClick(edit, Qt::Key_Backspace);
    }
    // The layout pass the event loop would run next, then the paint.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    s.paint();
    const qint64 key = clock.nsecsElapsed();
    state.SetIterationTime(static_cast<double>(key) / 1e9);
    s.keystrokeNs += static_cast<double>(key);

    clock.start();
    const QString q = StatusAppearancePicker::fold(edit->text().trimmed());
    int found = 0;
    for (const QString& haystack : s.folded)
      if (q.isEmpty() || haystack.contains(q)) ++found;
    benchmark::DoNotOptimize(found);
    s.paint();
    s.bareNs += static_cast<double>(clock.nsecsElapsed());
    ++s.keys;
  }
}

}  // namespace
}  // namespace dravel

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  dravel::sample();
  benchmark::RegisterBenchmark("PickerKeystroke", dravel::keystroke)
      ->UseManualTime()
      ->Unit(benchmark::kMicrosecond);
  benchmark::RunSpecifiedBenchmarks();
  const dravel::Sample& s = dravel::sample();
  if (s.bareNs <= 0 || s.keys <= 0) return 1;
  const auto perKeyUs = [&](double totalNs) { return totalNs / static_cast<double>(s.keys) / 1e3; };
  const double ratio = dravel::bench::printRatio("keystroke", perKeyUs(s.keystrokeNs), "bare",
                                                 perKeyUs(s.bareNs), "us", dravel::kTarget);
  dravel::sample().window.reset();
  return ratio <= dravel::kTarget ? 0 : 1;
}
