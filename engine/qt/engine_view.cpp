#include "engine_view.h"

#include <QCloseEvent>
#include <QVBoxLayout>

namespace dravel::engine {

EngineView::EngineView(QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
}

void EngineView::closeEvent(QCloseEvent* event) {
  event->accept();
  // The handler may release this view's controller, so it runs after the
  // close has been handled.
  if (closed_) QMetaObject::invokeMethod(this, closed_, Qt::QueuedConnection);
}

}  // namespace dravel::engine
