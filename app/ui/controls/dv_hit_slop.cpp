#include "app/ui/controls/dv_hit_slop.h"

#include <QApplication>
#include <QMouseEvent>
#include <algorithm>

#include "app/ui/controls/dv_pressable.h"
#include "app/ui/foundation/dv_tokens.h"

namespace dravel {

namespace {

const char* const kHostName = "dv-hit-slop-host";

DvHitSlopHost* hostOf(const QWidget* widget) {
  return widget->findChild<DvHitSlopHost*>(QString::fromLatin1(kHostName), Qt::FindDirectChildrenOnly);
}

bool isMouse(QEvent::Type type) {
  return type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick ||
         type == QEvent::MouseMove || type == QEvent::MouseButtonRelease;
}

}  // namespace

DvHitSlopHost::DvHitSlopHost(QWidget* widget) : QObject(widget), _widget(widget) {
  setObjectName(QString::fromLatin1(kHostName));
  widget->installEventFilter(this);
}

DvHitSlopHost& DvHitSlopHost::install(QWidget* widget) {
  if (DvHitSlopHost* existing = hostOf(widget)) return *existing;
  return *new DvHitSlopHost(widget);
}

DvHitSlopHost* DvHitSlopHost::forDescendant(QWidget* widget) {
  if (!widget) return nullptr;
  QWidget* pressable = nullptr;
  for (QWidget* up = widget->parentWidget(); up; up = up->parentWidget()) {
    if (DvHitSlopHost* host = hostOf(up)) return host;
    if (!pressable && qobject_cast<DvPressable*>(up)) pressable = up;
    if (up->isWindow()) break;
  }
  return &install(pressable ? pressable : widget->window());
}

void DvHitSlopHost::add(DvHitSlop* slop) {
  if (std::find(_slops.begin(), _slops.end(), slop) == _slops.end()) _slops.emplace_back(slop);
}

void DvHitSlopHost::remove(DvHitSlop* slop) {
  std::erase_if(_slops, [slop](const QPointer<DvHitSlop>& item) { return !item || item == slop; });
}

DvHitSlop* DvHitSlopHost::slopAt(QPointF at) const {
  if (!_widget) return nullptr;
  // The last registered wins, as it paints on top.
  for (auto it = _slops.rbegin(); it != _slops.rend(); ++it) {
    DvHitSlop* slop = *it;
    if (!slop || !slop->isVisible() || !slop->child() || !_widget->isAncestorOf(slop)) continue;
    QRectF reach = slop->reachIn(_widget);
    reach.setTop(std::max<qreal>(reach.top(), 0));
    reach.setBottom(std::min<qreal>(reach.bottom(), _widget->height()));
    if (reach.contains(at)) return slop;
  }
  return nullptr;
}

void DvHitSlopHost::forward(QEvent::Type type, QWidget* target, QPointF local, const QMouseEvent& source) {
  QMouseEvent copy(type, local, target->mapToGlobal(local), source.button(), source.buttons(),
                   source.modifiers(), source.pointingDevice());
  QApplication::sendEvent(target, &copy);
}

bool DvHitSlopHost::eventFilter(QObject* watched, QEvent* event) {
  if (watched != _widget || !isMouse(event->type())) return QObject::eventFilter(watched, event);
  auto* mouse = static_cast<QMouseEvent*>(event);
  const QPointF at = _widget->mapFromGlobal(mouse->globalPosition());
  const bool down = event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick;
  if (down) {
    DvHitSlop* slop = slopAt(at);
    if (!slop) return false;
    QWidget* target = slop->child();
    const QPointF inTarget = target->mapFrom(_widget, at);
    const QPointF clamped(std::clamp<qreal>(inTarget.x(), 0, std::max(0, target->width() - 1)),
                          std::clamp<qreal>(inTarget.y(), 0, std::max(0, target->height() - 1)));
    _target = target;
    _shift = clamped - inTarget;
    forward(event->type(), target, clamped, *mouse);
    return true;
  }
  if (!_target) return false;
  QWidget* target = _target;
  if (event->type() == QEvent::MouseButtonRelease && mouse->buttons() == Qt::NoButton) _target = nullptr;
  forward(event->type(), target, target->mapFrom(_widget, at) + _shift, *mouse);
  return true;
}

DvHitSlop::DvHitSlop(QMarginsF slop, QWidget* child, QWidget* parent)
    : QWidget(parent), _slop(slop), _child(child) {
  if (_child) _child->setParent(this);
}

DvHitSlop::~DvHitSlop() {
  if (_host) _host->remove(this);
}

void DvHitSlop::setSlop(QMarginsF slop) { _slop = slop; }

QRectF DvHitSlop::reachIn(const QWidget* host) const {
  const QWidget* inner = _child ? _child.data() : this;
  const QRectF box(inner->mapTo(host, QPoint(0, 0)), inner->size());
  const auto px = [this](double logical) { return DvTokens::px(this, logical); };
  return box.adjusted(-px(_slop.left()), -px(_slop.top()), px(_slop.right()), px(_slop.bottom()));
}

QSize DvHitSlop::sizeHint() const { return _child ? _child->sizeHint() : QSize(); }

QSize DvHitSlop::minimumSizeHint() const { return _child ? _child->minimumSizeHint() : QSize(); }

void DvHitSlop::resizeEvent(QResizeEvent*) {
  if (_child) _child->setGeometry(rect());
}

void DvHitSlop::attach() {
  DvHitSlopHost* host = DvHitSlopHost::forDescendant(this);
  if (host == _host) return;
  if (_host) _host->remove(this);
  _host = host;
  if (_host) _host->add(this);
}

bool DvHitSlop::event(QEvent* event) {
  if (event->type() == QEvent::Show || event->type() == QEvent::ParentChange) attach();
  return QWidget::event(event);
}

}  // namespace dravel
