#include "app/presentation/view_support.h"

#include <QDebug>
#include <exception>

namespace dravel {

SyncScheduler::SyncScheduler(QObject* view, std::function<void()> sync)
    : QObject(view), _sync(std::move(sync)) {}

void SyncScheduler::schedule() {
  if (_pending) return;
  _pending = true;
  // Queued on this object: a view destroyed meanwhile takes the call with it.
  QMetaObject::invokeMethod(
      this,
      [this] {
        _pending = false;
        _sync();
      },
      Qt::QueuedConnection);
}

namespace {

QCoro::Task<> caught(QCoro::Task<> task, const char* what) {
  try {
    co_await std::move(task);
  } catch (const std::exception& failure) {
    qWarning().noquote() << QStringLiteral("%1: %2").arg(QLatin1String(what),
                                                         QString::fromUtf8(failure.what()));
  } catch (...) {
    qWarning().noquote() << QLatin1String(what);
  }
}

}  // namespace

void startCaught(QCoro::Task<> task, const char* what) {
  // The wrapper starts at once and owns `task`.
  auto running = caught(std::move(task), what);
  Q_UNUSED(running);
}

}  // namespace dravel
