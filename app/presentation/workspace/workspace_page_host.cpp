#include "app/presentation/workspace/workspace_page_host.h"

#include <QGraphicsOpacityEffect>
#include <cmath>

namespace dravel {

WorkspacePageHost::WorkspacePageHost(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("workspace-pages"));
  connect(&_enter, &DvAnimation::valueChanged, this, [this] { _place(); });
}

void WorkspacePageHost::show(std::pair<int, int> key, const std::function<QWidget*()>& make) {
  if (_page && key == _key) return;
  _key = key;
  if (_page) {
    // Out of the window at once: until it is deleted it would still paint
    // under the new page (through its own entering fade).
    _page->hide();
    _page->setParent(nullptr);
    _page->deleteLater();
  }
  _page = make();
  _page->setParent(this);
  // The fade costs a layer per frame: it is only there while the page enters.
  _fade = new QGraphicsOpacityEffect(_page);
  _page->setGraphicsEffect(_fade);
  _page->show();
  _enter.setValue(0);
  _enter.animateTo(1, DvMotion::d(this), QEasingCurve::OutCubic);
  _place();
}

void WorkspacePageHost::resizeEvent(QResizeEvent*) { _place(); }

void WorkspacePageHost::_place() {
  if (!_page) return;
  const double t = _enter.value();
  _page->setGeometry(0, static_cast<int>(std::lround((1 - t) * kRise)), width(), height());
  if (!_fade) return;
  if (t >= 1) {
    _page->setGraphicsEffect(nullptr);
    return;
  }
  _fade->setOpacity(t);
}

}  // namespace dravel
