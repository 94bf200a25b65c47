// Diagnostic lines on standard output and the application-support folder.
#pragma once

#include <QCoro/QCoroTask>
#include <QString>

namespace dravel {

// "SYNCDIAG <message>" on standard output, and the same message appended
// with a local timestamp to sync_diag.log; never throws, never waits.
void syncDiag(const QString& message);

// Starts `task` without waiting; what it throws is written to the diagnostic
// output with `what`, never rethrown (nothing reaches the event loop).
void startCaught(QCoro::Task<> task, const char* what);

// "PERF <message> t=<ms since epoch>" on standard output; never throws.
void perf(const QString& message);

// The folder "dravel" in the platform's application-support folder, created
// with its parents; a failure passes to the caller.
[[nodiscard]] QCoro::Task<QString> appStorageDirectory();

// Points appStorageDirectory (and so sync_diag.log) at `path` instead of the
// platform's folder; an empty path restores the platform's folder. For tests.
void setAppStorageDirectoryOverride(const QString& path);

// Blocks until every sync_diag.log append started so far has finished.
void waitForSyncDiagLog();

}  // namespace dravel
