#include "app_main/frame_timing_log.h"

#include <QEvent>
#include <algorithm>
#include <cmath>
#include <numeric>

#include "app/platform/diagnostics.h"

namespace dravel {

FrameSummary summarizeFrames(std::vector<double> frameMs) {
  FrameSummary summary;
  if (frameMs.empty()) return summary;
  std::sort(frameMs.begin(), frameMs.end());
  summary.frames = static_cast<int>(frameMs.size());
  summary.averageMs =
      std::accumulate(frameMs.begin(), frameMs.end(), 0.0) / static_cast<double>(frameMs.size());
  // Nearest rank: the smallest value at or above 90 % of the frames.
  const auto rank = static_cast<std::size_t>(std::ceil(0.9 * static_cast<double>(frameMs.size())));
  summary.p90Ms = frameMs[std::max<std::size_t>(rank, 1) - 1];
  summary.slowFrames = static_cast<int>(
      std::count_if(frameMs.begin(), frameMs.end(), [](double ms) { return ms > kSlowFrameMs; }));
  return summary;
}

FrameTimingLog::FrameTimingLog(QObject* window) : QObject(window) {
  window->installEventFilter(this);
  _sinceLine.start();
}

bool FrameTimingLog::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::UpdateRequest || _inFrame) return false;
  // The repaint runs here, inside the measurement, instead of after the filter.
  _inFrame = true;
  QElapsedTimer frame;
  frame.start();
  watched->event(event);
  _frames.push_back(static_cast<double>(frame.nsecsElapsed()) / 1e6);
  _inFrame = false;
  if (_sinceLine.elapsed() >= kFrameLogIntervalMs) {
    const FrameSummary s = summarizeFrames(std::move(_frames));
    _frames.clear();
    _sinceLine.restart();
    perf(QStringLiteral("frames n=%1 avg=%2ms p90=%3ms slow=%4")
             .arg(s.frames)
             .arg(s.averageMs, 0, 'f', 2)
             .arg(s.p90Ms, 0, 'f', 2)
             .arg(s.slowFrames));
  }
  return true;
}

}  // namespace dravel
