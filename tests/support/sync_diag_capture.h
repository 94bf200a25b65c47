// The synchronisation diagnostics a step prints, written to a folder of the
// test's own while the capture lives.
#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include "app/platform/diagnostics.h"

namespace dravel::test {

class SyncDiagCapture {
 public:
  SyncDiagCapture() { setAppStorageDirectoryOverride(_dir.path()); }
  ~SyncDiagCapture() {
    waitForSyncDiagLog();
    setAppStorageDirectoryOverride(QString());
  }
  SyncDiagCapture(const SyncDiagCapture&) = delete;
  SyncDiagCapture& operator=(const SyncDiagCapture&) = delete;

  // The SYNCDIAG lines that `action` prints, without their prefix.
  template <typename F>
  QStringList linesOf(F action) {
    ::testing::internal::CaptureStdout();
    action();
    const QString out = QString::fromStdString(::testing::internal::GetCapturedStdout());
    QStringList lines;
    for (const QString& line : out.split(u'\n', Qt::SkipEmptyParts))
      if (line.startsWith(QStringLiteral("SYNCDIAG "))) lines << line.mid(9);
    return lines;
  }

 private:
  QTemporaryDir _dir;
};

}  // namespace dravel::test
