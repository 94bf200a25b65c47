#include "app/presentation/view_support.h"

#include <QDebug>
#include <QWidget>
#include <exception>

#include "app/ui/foundation/dv_tokens.h"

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

void followPageInsets(QWidget* view, QEvent* event, QPointer<QWidget>& source, const std::function<void()>& apply) {
  if (event->type() != QEvent::ParentChange && event->type() != QEvent::Show) return;
  for (QWidget* w = view->parentWidget(); w; w = w->parentWidget()) {
    if (auto* inset = qobject_cast<DvTopInset*>(w)) {
      if (source != inset) {
        if (source) QObject::disconnect(source, nullptr, view, nullptr);
        source = inset;
        QObject::connect(inset, &DvTopInset::insetsChanged, view, apply);
      }
      break;
    }
  }
  apply();
}

}  // namespace dravel
