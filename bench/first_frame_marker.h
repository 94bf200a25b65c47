// The line that the children of cold_start_bench print once their first frame
// has been painted: when (CLOCK_MONOTONIC, which the bench reads just before
// it starts them) and the process's peak resident memory until then.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <cstdio>
#include <ctime>

namespace dravel::bench {

inline constexpr auto kFirstFramePrefix = "first-frame ";

[[nodiscard]] inline long long monotonicNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1'000'000'000LL + now.tv_nsec;
}

// VmHWM of this process in kB, 0 when /proc does not say.
[[nodiscard]] inline long long peakResidentKb() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (line.startsWith("VmHWM:")) return line.mid(6).simplified().split(' ').value(0).toLongLong();
  }
  return 0;
}

// "first-frame t=<ns> hwm=<kB> <details>", flushed.
inline void printFirstFrame(const QString& details) {
  const long long at = monotonicNs();
  std::printf("%st=%lld hwm=%lld %s\n", kFirstFramePrefix, at, peakResidentKb(), qPrintable(details));
  std::fflush(stdout);
}

}  // namespace dravel::bench
