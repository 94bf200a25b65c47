#include "app/ui/controls/dv_animated_list.h"

#include <QApplication>
#include <QEvent>
#include <QLayout>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>

#include "app/ui/foundation/dv_paint.h"

namespace dravel {

// ---- ghost ----

DvGhost::DvGhost(QWidget* host, QPixmap picture, QPoint from)
    : QWidget(host), _picture(std::move(picture)), _from(from), _to(from), _t(0) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  const QSize size = (QSizeF(_picture.size()) / _picture.devicePixelRatio()).toSize();
  setGeometry(QRect(from, size));
  connect(&_t, &DvAnimation::valueChanged, this, [this](double t) {
    move(_from + (_to - _from) * t);
    update();
  });
  connect(&_t, &DvAnimation::finished, this, [this] { deleteLater(); });
  show();
  raise();
}

void DvGhost::run(QPoint to, double opacity, int durationMs) {
  _to = to;
  _endOpacity = opacity;
  if (durationMs <= 0) {
    deleteLater();
    return;
  }
  _t.animateTo(1, durationMs, QEasingCurve::OutCubic);
}

void DvGhost::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const double t = _t.value();
  p.setOpacity(_startOpacity + (_endOpacity - _startOpacity) * t);
  p.drawPixmap(0, 0, _picture);
}

// ---- column ----

DvAnimatedColumn::DvAnimatedColumn(QWidget* parent) : QWidget(parent) {
  setProperty(kDvGlidesChildren, true);
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

void DvAnimatedColumn::setChildren(std::vector<DvKeyedChild> children) {
  std::map<QString, std::unique_ptr<Slot>> old;
  for (auto& slot : _slots) old[slot->key] = std::move(slot);
  _slots.clear();
  const bool settled = width() > 0;
  for (DvKeyedChild& c : children) {
    auto it = old.find(c.key);
    std::unique_ptr<Slot> slot;
    if (it != old.end()) {
      slot = std::move(it->second);
      old.erase(it);
      if (slot->widget != c.widget) {
        if (slot->widget) slot->widget->deleteLater();
        slot->widget = c.widget;
        slot->placed = false;
      }
    } else {
      slot = std::make_unique<Slot>();
      slot->key = c.key;
      slot->widget = c.widget;
      slot->y = std::make_unique<DvAnimation>(0);
      slot->opacity = std::make_unique<DvAnimation>(1);
      QWidget* w = c.widget;
      QObject::connect(slot->opacity.get(), &DvAnimation::valueChanged, this,
                       [w = QPointer<QWidget>(w)](double v) { dvSetOpacity(w, v); });
      // Arrivals after the first layout fade in.
      if (settled && !holding() && DvMotion::d(this) > 0) {
        slot->opacity->setValue(0);
        dvSetOpacity(w, 0);
        slot->opacity->animateTo(1, DvMotion::d(this), QEasingCurve::OutCubic);
      }
    }
    Slot* raw = slot.get();
    QObject::disconnect(slot->y.get(), nullptr, this, nullptr);
    QObject::connect(slot->y.get(), &DvAnimation::valueChanged, this, [raw](double y) {
      if (raw->widget) raw->widget->move(raw->target.x(), static_cast<int>(std::lround(y)));
    });
    if (c.widget && c.widget->parentWidget() != this) c.widget->setParent(this);
    if (c.widget) c.widget->show();
    _slots.push_back(std::move(slot));
  }
  for (auto& [key, slot] : old) {
    QWidget* w = slot->widget;
    if (!w) continue;
    if (_onRemoved) {
      _onRemoved(key, w);
    } else {
      w->deleteLater();
    }
  }
  updateGeometry();
  relayout(true);
}

QWidget* DvAnimatedColumn::child(const QString& key) const {
  for (const auto& slot : _slots) {
    if (slot->key == key) return slot->widget;
  }
  return nullptr;
}

QStringList DvAnimatedColumn::keys() const {
  QStringList out;
  for (const auto& slot : _slots) out << slot->key;
  return out;
}

void DvAnimatedColumn::setAlignment(Qt::Alignment alignment) {
  _alignment = alignment;
  relayout(false);
}

void DvAnimatedColumn::setSpacing(int spacing) {
  _spacing = spacing;
  updateGeometry();
  relayout(false);
}

void DvAnimatedColumn::setFillHeight(bool fill) {
  QSizePolicy policy = sizePolicy();
  policy.setVerticalPolicy(fill ? QSizePolicy::Expanding : QSizePolicy::Preferred);
  setSizePolicy(policy);
}

QRect DvAnimatedColumn::targetGeometry(const QString& key) const {
  for (const auto& slot : _slots) {
    if (slot->key == key) return slot->target;
  }
  return {};
}

void DvAnimatedColumn::finishFade(const QWidget* widget) {
  for (const auto& slot : _slots) {
    if (slot->widget != widget) continue;
    slot->opacity->setValue(1);
    dvSetOpacity(slot->widget, 1);
    return;
  }
}

int DvAnimatedColumn::childHeight(QWidget* w, int width) const {
  if (!w) return 0;
  const QSize hint = w->sizeHint().expandedTo(w->minimumSizeHint());
  const int cw = _alignment & Qt::AlignJustify ? width : std::min(width, hint.width());
  int h = w->hasHeightForWidth() ? w->heightForWidth(cw) : hint.height();
  // A widget without a size hint keeps the height it was given.
  if (h < 0) h = w->height();
  return std::clamp(h, w->minimumHeight(), w->maximumHeight());
}

QRect DvAnimatedColumn::place(QWidget* w, int y, int width) const {
  const int h = childHeight(w, width);
  if (_alignment & Qt::AlignJustify) return QRect(0, y, width, h);
  const int cw = std::min(width, w->sizeHint().width());
  int x = 0;
  if (_alignment & Qt::AlignHCenter) x = (width - cw) / 2;
  if (_alignment & Qt::AlignRight) x = width - cw;
  return QRect(x, y, cw, h);
}

void DvAnimatedColumn::relayout(bool animate) {
  const int w = width();
  int y = 0;
  const int duration = animate && !holding() ? DvMotion::d(this, DvMotion::kHover) : 0;
  for (const auto& slot : _slots) {
    if (!slot->widget) continue;
    const QRect target = place(slot->widget, y, w);
    const bool moved = slot->placed && target.y() != slot->target.y();
    slot->target = target;
    slot->widget->resize(target.size());
    if (moved && duration > 0) {
      slot->y->animateTo(target.y(), duration, QEasingCurve::OutCubic);
    } else if (!slot->y->running() || duration == 0) {
      // In place, or held while the user drags: no glide.
      slot->y->setValue(target.y());
      slot->widget->move(target.topLeft());
    } else {
      slot->widget->move(target.x(), static_cast<int>(std::lround(slot->y->value())));
    }
    slot->placed = w > 0;
    y += target.height() + _spacing;
  }
}

QSize DvAnimatedColumn::sizeHint() const {
  int w = 0;
  for (const auto& slot : _slots) {
    if (slot->widget) w = std::max(w, slot->widget->sizeHint().width());
  }
  return QSize(w, heightForWidth(w));
}

QSize DvAnimatedColumn::minimumSizeHint() const {
  return QSize(0, heightForWidth(width() > 0 ? width() : 0));
}

int DvAnimatedColumn::heightForWidth(int width) const {
  int h = 0;
  int n = 0;
  for (const auto& slot : _slots) {
    if (!slot->widget) continue;
    h += childHeight(slot->widget, width);
    ++n;
  }
  return h + std::max(0, n - 1) * _spacing;
}

void DvAnimatedColumn::resizeEvent(QResizeEvent*) { relayout(false); }

bool DvAnimatedColumn::event(QEvent* event) {
  if (event->type() == QEvent::LayoutRequest) {
    updateGeometry();
    relayout(true);
  }
  return QWidget::event(event);
}

// ---- builder-made list ----

DvAnimatedChildren::DvAnimatedChildren(Builder builder, QWidget* parent)
    : QWidget(parent), _builder(std::move(builder)), _column(new DvAnimatedColumn(this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(_column);
  _column->setOnRemoved([this](const QString&, QWidget* w) {
    const bool fade = !(_dragging && _dragging()) && DvMotion::d(this) > 0 && w->isVisible();
    if (fade) {
      auto* ghost = new DvGhost(this, w->grab(), _column->mapTo(this, w->pos()));
      ghost->setObjectName(QStringLiteral("dv-fading-copy"));
      ghost->run(ghost->pos(), 0, DvMotion::d(this));
    }
    w->deleteLater();
  });
  rebuild();
}

void DvAnimatedChildren::setIsUserDragging(DvDraggingTest test) {
  _dragging = test;
  _column->setIsUserDragging(std::move(test));
}

void DvAnimatedChildren::rebuild() {
  const Reuse reuse = [this](const QString& key) { return _column->child(key); };
  _column->setChildren(_builder(reuse));
}

int DvAnimatedChildren::fadingCopies() const {
  int n = 0;
  for (const auto* ghost : findChildren<DvGhost*>(QString(), Qt::FindDirectChildrenOnly)) {
    if (ghost->isVisible()) ++n;
  }
  return n;
}

// ---- reorder scope ----

DvReorderKey::DvReorderKey(QString key, QWidget* widget) : QObject(widget), _key(std::move(key)) {}

void DvReorderKey::set(QWidget* widget, const QString& key) {
  if (auto* had = widget->findChild<DvReorderKey*>(QString(), Qt::FindDirectChildrenOnly)) {
    had->_key = key;
    return;
  }
  new DvReorderKey(key, widget);
}

DvReorderItem::DvReorderItem(QString key, QWidget* child, QWidget* parent)
    : QWidget(parent), _key(std::move(key)), _child(child), _opacity(1) {
  new DvReorderKey(_key, this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  if (child) layout->addWidget(child);
  connect(&_opacity, &DvAnimation::valueChanged, this, [this](double v) { dvSetOpacity(this, v); });
}

void DvReorderItem::fade(double to) { _opacity.animateTo(to, DvMotion::d(this), QEasingCurve::OutCubic); }

void DvReorderItem::setExiting(bool exiting) {
  if (exiting) fade(0);
}

void DvReorderItem::setEntering(bool entering) {
  if (!entering) return;
  _opacity.setValue(0);
  dvSetOpacity(this, 0);
  fade(1);
}

QSize DvReorderItem::sizeHint() const { return layout()->sizeHint(); }
bool DvReorderItem::hasHeightForWidth() const { return layout()->hasHeightForWidth(); }
int DvReorderItem::heightForWidth(int width) const { return layout()->totalHeightForWidth(width); }

DvReorderScope::DvReorderScope(QWidget* child, QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  if (child) layout->addWidget(child);
}

QSize DvReorderScope::sizeHint() const { return layout()->sizeHint(); }
bool DvReorderScope::hasHeightForWidth() const { return layout()->hasHeightForWidth(); }
int DvReorderScope::heightForWidth(int width) const { return layout()->totalHeightForWidth(width); }

std::vector<std::pair<QString, QWidget*>> DvReorderScope::shownItems() const {
  std::vector<std::pair<QString, QWidget*>> out;
  for (const DvReorderKey* key : findChildren<DvReorderKey*>()) {
    auto* widget = static_cast<QWidget*>(key->parent());
    if (widget->isVisibleTo(this)) out.emplace_back(key->key(), widget);
  }
  return out;
}

void DvReorderScope::setIds(QStringList ids) {
  if (ids == _ids) return;
  _ids = std::move(ids);
  // Nothing moves while the user drags, nor when motion is reduced.
  if ((_dragging && _dragging()) || DvMotion::d(this) <= 0 || !isVisible()) return;
  // A second build before the glide keeps the places noted first.
  const bool queued = !_before.empty();
  for (const auto& [key, widget] : shownItems())
    _before.try_emplace(key, Place{widget->mapTo(this, QPoint(0, 0)), widget});
  if (queued || _before.empty()) return;
  QMetaObject::invokeMethod(
      this, [this] { glide(); }, Qt::QueuedConnection);
}

void DvReorderScope::glide() {
  // Let the layouts below apply the new order first.
  QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  const std::map<QString, Place> before = std::move(_before);
  _before.clear();
  const int duration = (_dragging && _dragging()) ? 0 : DvMotion::d(this);
  if (duration <= 0) return;
  for (const auto& [key, widget] : shownItems()) {
    const auto was = before.find(key);
    if (was == before.end()) continue;
    // The list it stays in glides it.
    const QWidget* list = widget->parentWidget();
    if (was->second.widget == widget && list && list->property(kDvGlidesChildren).toBool()) continue;
    const QPoint now = widget->mapTo(this, QPoint(0, 0));
    if (now == was->second.at) continue;
    if (auto* column = qobject_cast<DvAnimatedColumn*>(widget->parentWidget())) column->finishFade(widget);
    auto* ghost = new DvGhost(this, widget->grab(), was->second.at);
    ghost->setObjectName(QStringLiteral("dv-gliding-copy"));
    dvSetOpacity(widget, 0);
    ++_gliding;
    QPointer<QWidget> target(widget);
    connect(ghost, &QObject::destroyed, this, [this, target] {
      --_gliding;
      if (!target) return;
      auto* item = qobject_cast<DvReorderItem*>(target);
      dvSetOpacity(target, item ? item->opacity() : 1);
    });
    ghost->run(now, 1, duration);
  }
}

}  // namespace dravel
