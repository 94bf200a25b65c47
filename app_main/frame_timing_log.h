// Frame timings of a window on standard output: how long its repaints take,
// summed up at most once every 3 s.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <vector>

namespace dravel {

struct FrameSummary {
  int frames = 0;
  double averageMs = 0;
  double p90Ms = 0;
  int slowFrames = 0;  // slower than one frame at 60 Hz

  bool operator==(const FrameSummary&) const = default;
};

inline constexpr double kSlowFrameMs = 16.7;
inline constexpr qint64 kFrameLogIntervalMs = 3000;

[[nodiscard]] FrameSummary summarizeFrames(std::vector<double> frameMs);

// Times each repaint of the watched window and prints "PERF frames ..." when
// frames were drawn and 3 s have passed since the last line.
class FrameTimingLog final : public QObject {
  Q_OBJECT

 public:
  explicit FrameTimingLog(QObject* window);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::vector<double> _frames;
  QElapsedTimer _sinceLine;
  bool _inFrame = false;
};

}  // namespace dravel
