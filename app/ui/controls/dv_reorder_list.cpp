#include "app/ui/controls/dv_reorder_list.h"

#include <QEvent>
#include <QPainter>
#include <QPixmap>
#include <algorithm>
#include <cmath>

#include "app/ui/drag/dv_drag_manager.h"
#include "app/ui/foundation/dv_paint.h"
#include "app/ui/foundation/dv_palette.h"
#include "app/ui/foundation/dv_tokens.h"

namespace dravel {

namespace {

// Room around a lifted row for its shadow, in logical pixels.
constexpr double kShadowRoom = 6;
// How far the lifted face reaches above and below the row (the list's
// width bounds it on the sides).
constexpr double kFacePadY = 3;
constexpr double kShadowLight = 0.05;
constexpr double kShadowDark = 0.16;

}  // namespace

// The surface a lifted row is drawn on: under the row, over its neighbours.
class DvReorderList::Backing final : public QWidget {
 public:
  explicit Backing(DvReorderList* list) : QWidget(list), _list(list) {
    setObjectName(QStringLiteral("dv-reorder-lift"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    const DravelPalette& pal = DravelPalette::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double room = DvTokens::px(this, kShadowRoom);
    const double radius = DvTokens::px(this, kLiftRadius);
    const QRectF face = QRectF(rect()).adjusted(room, room, -room, -room);
    const double e = std::clamp(_list->elevation() / kLiftElevation, 0.0, 1.0);
    // Widening, fading outlines a little below the face: a soft shadow that
    // grows with the elevation.
    const double strength = (pal.isDark ? kShadowDark : kShadowLight) * e;
    const int steps = std::max(1, static_cast<int>(std::lround(room * e)));
    p.setPen(Qt::NoPen);
    for (int k = steps; k >= 1; --k) {
      QColor shade(0, 0, 0);
      shade.setAlphaF(std::clamp(strength * (1.0 - double(k - 1) / steps), 0.0, 1.0));
      p.setBrush(shade);
      p.drawRoundedRect(face.adjusted(-k, -k + e, k, k + e), radius + k, radius + k);
    }
    dvFillRounded(p, face, radius, pal.surface, pal.border);
  }

 private:
  DvReorderList* _list;
};

DvReorderList::DvReorderList(QWidget* parent) : QWidget(parent), _lift(0), _backing(new Backing(this)) {
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  auto* target = new DvDropTarget(this, payloadType(), {});
  // The drop itself is read when the drag ends; the target only says the
  // pointer was let go over the list.
  target->setOnDrop([](const DvDragEvent&) {});
  connect(&_lift, &DvAnimation::valueChanged, this, [this] {
    placeBacking();
    _backing->update();
  });
  connect(&_lift, &DvAnimation::finished, this, [this] {
    if (!_drag && _lift.value() <= 0) _backing->hide();
  });
}

DvReorderList::~DvReorderList() = default;

QString DvReorderList::payloadType() const {
  return QStringLiteral("dv-reorder-row:") + QString::number(reinterpret_cast<quintptr>(this));
}

void DvReorderList::setRows(std::vector<DvKeyedChild> rows) {
  ++_generation;
  std::vector<std::unique_ptr<Slot>> old = std::move(_slots);
  _slots.clear();
  for (DvKeyedChild& row : rows) {
    auto it = std::find_if(old.begin(), old.end(), [&](const auto& s) { return s && s->key == row.key; });
    std::unique_ptr<Slot> slot;
    if (it != old.end()) {
      slot = std::move(*it);
      if (slot->widget != row.widget) {
        if (slot->widget) slot->widget->deleteLater();
        slot->widget = row.widget;
        slot->placed = false;
      }
    } else {
      slot = std::make_unique<Slot>();
      slot->key = row.key;
      slot->widget = row.widget;
      slot->y = std::make_unique<DvAnimation>(0);
    }
    Slot* raw = slot.get();
    QObject::disconnect(slot->y.get(), nullptr, this, nullptr);
    connect(slot->y.get(), &DvAnimation::valueChanged, this, [this, raw](double y) {
      if (!raw->widget || (_drag && _drag->key == raw->key)) return;
      raw->widget->move(0, static_cast<int>(std::lround(y)));
    });
    if (row.widget) {
      if (row.widget->parentWidget() != this) row.widget->setParent(this);
      row.widget->show();
    }
    _slots.push_back(std::move(slot));
  }
  for (auto& slot : old) {
    if (slot && slot->widget) slot->widget->deleteLater();
  }
  if (_drag) {
    // The rows changed under the drag: it goes on from the row's new place,
    // or ends when its row is gone.
    const QStringList now = keys();
    const int from = static_cast<int>(now.indexOf(_drag->key));
    if (from < 0) {
      _drag.reset();
      _lift.setValue(0);
      _backing->hide();
      if (DvDragManager* manager = DvDragManager::of(this); manager && manager->active()) manager->cancel();
    } else {
      _drag->from = from;
      _drag->to = std::clamp(_drag->to, 0, static_cast<int>(_slots.size()) - 1);
    }
  }
  updateGeometry();
  relayout(true);
}

QWidget* DvReorderList::row(const QString& key) const {
  Slot* slot = slotOf(key);
  return slot ? slot->widget.data() : nullptr;
}

QStringList DvReorderList::keys() const {
  QStringList out;
  for (const auto& slot : _slots) out << slot->key;
  return out;
}

void DvReorderList::setRowMargin(int margin) {
  _margin = margin;
  updateGeometry();
  relayout(false);
}

std::optional<QString> DvReorderList::draggedKey() const {
  if (!_drag) return std::nullopt;
  return _drag->key;
}

int DvReorderList::dropIndex() const { return _drag ? _drag->to : -1; }

void DvReorderList::addGrip(QWidget* grip, const QString& key) {
  QPointer<QWidget> guard(grip);
  auto* source = new DvDragSource(grip, [this, guard, key](QPoint pressed) -> std::optional<DvDragStart> {
    if (!guard || !slotOf(key) || _drag) return std::nullopt;
    // The row itself moves inside the list; the manager's image stays empty.
    QPixmap none(1, 1);
    none.fill(Qt::transparent);
    _pendingGrab = guard->mapTo(this, pressed);
    return DvDragStart{{payloadType(), key}, none, DvFeedbackAnchor::pointer};
  });
  connect(source, &DvDragSource::started, this, [this, key] { startDrag(key, _pendingGrab); });
  connect(source, &DvDragSource::moved, this, [this, key](QPoint global) {
    if (_drag && _drag->key == key) moveDrag(global);
  });
  connect(source, &DvDragSource::ended, this, [this, key](bool dropped) {
    if (_drag && _drag->key == key) endDrag(dropped);
  });
}

DvReorderList::Slot* DvReorderList::slotOf(const QString& key) const {
  for (const auto& slot : _slots)
    if (slot->key == key) return slot.get();
  return nullptr;
}

int DvReorderList::slotHeight(const Slot& slot, int width) const {
  QWidget* w = slot.widget;
  if (!w) return 0;
  int h = w->hasHeightForWidth() ? w->heightForWidth(width) : w->sizeHint().height();
  if (h < 0) h = w->height();
  return std::max(h, w->minimumSizeHint().height());
}

void DvReorderList::startDrag(const QString& key, QPoint pressed) {
  Slot* slot = slotOf(key);
  if (!slot || !slot->widget) return;
  const int from = static_cast<int>(keys().indexOf(key));
  _drag = Drag{key, from, from, pressed.y() - slot->target, slot->target};
  slot->y->setValue(slot->target);
  _backing->show();
  _backing->raise();
  slot->widget->raise();
  placeBacking();
  _lift.animateTo(kLiftElevation, DvMotion::d(this, kLiftMs), QEasingCurve::OutCubic);
}

void DvReorderList::moveDrag(QPoint global) {
  Slot* dragged = _drag ? slotOf(_drag->key) : nullptr;
  if (!dragged) return;
  const int w = width();
  const int h = slotHeight(*dragged, w) + 2 * _margin;
  const int y = mapFromGlobal(global).y() - _drag->grabY;
  // The row stays inside the list.
  _drag->y = std::clamp(y, 0, std::max(0, height() - h));
  const int centre = _drag->y + h / 2;
  int to = 0;
  int top = 0;
  for (const auto& slot : _slots) {
    if (slot.get() == dragged) continue;
    const int sh = slotHeight(*slot, w) + 2 * _margin;
    if (top + sh / 2 < centre) ++to;
    top += sh;
  }
  _drag->to = to;
  relayout(true);
}

void DvReorderList::endDrag(bool dropped) {
  if (!_drag) return;
  const Drag drag = *_drag;
  _drag.reset();
  if (Slot* slot = slotOf(drag.key)) slot->y->setValue(drag.y + _margin);
  _lift.animateTo(0, DvMotion::d(this, kLiftMs), QEasingCurve::OutCubic);
  if (DvMotion::d(this, kLiftMs) == 0) _backing->hide();
  const int to = dropped ? drag.to : drag.from;
  if (to == drag.from || !_onReorder) {
    relayout(true);
    return;
  }
  // The new order shows at once; the owner answers with its rows, and
  // when it does not, the rows go back to where they were.
  auto it = std::next(_slots.begin(), drag.from);
  std::unique_ptr<Slot> moving = std::move(*it);
  _slots.erase(it);
  _slots.insert(std::next(_slots.begin(), to), std::move(moving));
  const int generation = _generation;
  relayout(true);
  QPointer<DvReorderList> self(this);
  _onReorder(drag.from, to);
  if (!self || generation != _generation) return;
  it = std::next(_slots.begin(), to);
  moving = std::move(*it);
  _slots.erase(it);
  _slots.insert(std::next(_slots.begin(), drag.from), std::move(moving));
  relayout(true);
}

void DvReorderList::relayout(bool animate) {
  const int w = width();
  const int duration = animate ? DvMotion::d(this, DvMotion::kHover) : 0;
  // Shown order: the dragged row taken out and put where it would land.
  std::vector<Slot*> order;
  Slot* dragged = _drag ? slotOf(_drag->key) : nullptr;
  for (const auto& slot : _slots)
    if (slot.get() != dragged) order.push_back(slot.get());
  if (dragged)
    order.insert(order.begin() + std::clamp(_drag->to, 0, static_cast<int>(order.size())), dragged);
  int y = 0;
  for (Slot* slot : order) {
    if (!slot->widget) continue;
    const int h = slotHeight(*slot, w);
    const int target = y + _margin;
    const double heading = slot->y->running() ? slot->y->target() : slot->y->value();
    const bool moved = slot->placed && target != static_cast<int>(std::lround(heading));
    slot->target = target;
    slot->widget->resize(w, h);
    if (slot == dragged) {
      slot->widget->move(0, _drag->y + _margin);
    } else if (moved && duration > 0) {
      slot->y->animateTo(target, duration, QEasingCurve::OutCubic);
    } else if (!slot->y->running() || duration == 0) {
      slot->y->setValue(target);
      slot->widget->move(0, target);
    }
    slot->placed = w > 0;
    y += h + 2 * _margin;
  }
  placeBacking();
}

void DvReorderList::placeBacking() {
  if (!_backing->isVisible()) return;
  QWidget* lifted = nullptr;
  if (_drag) {
    lifted = row(_drag->key);
  } else {
    // Settling after the drop: the row that is still gliding home.
    for (const auto& slot : _slots)
      if (slot->widget && slot->y->running()) lifted = slot->widget;
  }
  if (!lifted) {
    if (!_lift.running()) _backing->hide();
    return;
  }
  const int room = DvTokens::ipx(this, kShadowRoom);
  const int padY = DvTokens::ipx(this, kFacePadY);
  _backing->setGeometry(lifted->geometry().adjusted(-room, -room - padY, room, room + padY));
  _backing->stackUnder(lifted);
}

QSize DvReorderList::sizeHint() const {
  int w = 0;
  for (const auto& slot : _slots)
    if (slot->widget) w = std::max(w, slot->widget->sizeHint().width());
  return {w, heightForWidth(width() > 0 ? width() : w)};
}

QSize DvReorderList::minimumSizeHint() const { return {0, heightForWidth(width())}; }

int DvReorderList::heightForWidth(int width) const {
  int h = 0;
  for (const auto& slot : _slots)
    if (slot->widget) h += slotHeight(*slot, width) + 2 * _margin;
  return h;
}

void DvReorderList::resizeEvent(QResizeEvent*) { relayout(false); }

bool DvReorderList::event(QEvent* event) {
  if (event->type() == QEvent::LayoutRequest) {
    updateGeometry();
    relayout(true);
  }
  return QWidget::event(event);
}

}  // namespace dravel
