#include "app/ui/controls/dv_lazy_column.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "app/ui/controls/dv_animated_list.h"
#include "app/ui/foundation/dv_tokens.h"

namespace dravel {

DvLazyColumn::DvLazyColumn(Build build, Refresh refresh, QWidget* parent)
    : QWidget(parent), _build(std::move(build)), _refresh(std::move(refresh)) {
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  // A reorder scope above leaves the glides of kept cards to the column.
  setProperty(kDvGlidesChildren, true);
  connect(&_glide, &DvAnimation::valueChanged, this, [this] { place(); });
  connect(&_glide, &DvAnimation::finished, this, [this] { endGlides(); });
}

void DvLazyColumn::setItems(std::vector<Item> items) {
  std::vector<Slot> next;
  next.reserve(items.size());
  QHash<QString, int> index;
  index.reserve(static_cast<qsizetype>(items.size()));
  for (auto& item : items) {
    Slot slot;
    slot.item = std::move(item);
    auto group = _groups.constFind(slot.item.group);
    if (group == _groups.constEnd()) {
      group = _groups.insert(slot.item.group, static_cast<int>(_typical.size()));
      _typical.push_back(-1);
    }
    slot.group = *group;
    if (const auto found = _index.constFind(slot.item.key); found != _index.constEnd()) {
      Slot& old = _items[*found];
      if (old.item.group == slot.item.group) {
        slot.widget = old.widget;
        slot.height = old.height;
        slot.measuredWidth = old.measuredWidth;
        slot.wasY = old.widget ? old.widget->y() : 0;
        old.widget = nullptr;
      }
    }
    index.insert(slot.item.key, static_cast<int>(next.size()));
    next.push_back(std::move(slot));
  }
  for (Slot& old : _items) {
    if (!old.widget) continue;
    // Gone on a later turn: a card may be in the middle of handling its own click.
    old.widget->hide();
    old.widget->deleteLater();
  }
  _items = std::move(next);
  _index = std::move(index);
  _built.clear();
  for (int i = 0; i < count(); ++i)
    if (_items[static_cast<std::size_t>(i)].widget) _built.push_back(i);
  _total = -1;
  for (int i = 0; i < count(); ++i) {
    if (_items[i].widget) _refresh(_items[i].widget, i);
  }
  announce();
  // Places noted before this build go with their items.
  _gliding.clear();
  place();
  startGlides();
  scheduleMaterialize();
}

void DvLazyColumn::startGlides() {
  // Reduced motion, a hidden column or a drag: every card stands in its place at once.
  const int duration = DvMotion::visible(this);
  if (duration <= 0 || _built.empty() || (_dragging && _dragging())) {
    _glide.setValue(1);
    return;
  }
  // Only what is shown glides: a card out of view in both places just stands in the new one.
  const QRect seen = visibleRegion().boundingRect();
  int farthest = -1;
  for (const int i : _built) {
    Slot& slot = _items[static_cast<std::size_t>(i)];
    QWidget* widget = slot.widget;
    if (!widget || widget->y() == slot.wasY) continue;
    const QRect now = widget->geometry();
    if (!seen.intersects(now) && !seen.intersects(now.translated(0, slot.wasY - now.y()))) continue;
    slot.glideFrom = slot.wasY - now.y();
    _gliding.push_back(i);
    if (farthest < 0 ||
        std::abs(slot.glideFrom) > std::abs(_items[static_cast<std::size_t>(farthest)].glideFrom))
      farthest = i;
  }
  if (_gliding.empty()) {
    _glide.setValue(1);
    return;
  }
  // The card that travels farthest (the one moved) passes over those making room for it.
  _items[static_cast<std::size_t>(farthest)].widget->raise();
  _glide.setValue(0);
  place();
  _glide.animateTo(1, duration, QEasingCurve::OutCubic);
}

void DvLazyColumn::endGlides() {
  if (_gliding.empty()) return;
  for (const int i : _gliding) _items[static_cast<std::size_t>(i)].glideFrom = 0;
  _gliding.clear();
  place();
}

int DvLazyColumn::builtCount() const {
  return static_cast<int>(
      std::count_if(_items.begin(), _items.end(), [](const Slot& s) { return s.widget; }));
}

std::vector<int> DvLazyColumn::builtIndexes() const {
  std::sort(_built.begin(), _built.end());
  _built.erase(std::unique(_built.begin(), _built.end()), _built.end());
  std::erase_if(_built, [this](int i) { return !_items[static_cast<std::size_t>(i)].widget; });
  return _built;
}

QWidget* DvLazyColumn::card(const QString& key) const {
  const auto found = _index.constFind(key);
  return found == _index.constEnd() ? nullptr : _items[*found].widget.data();
}

void DvLazyColumn::rebuildCard(const QString& key) {
  const auto found = _index.constFind(key);
  if (found == _index.constEnd()) return;
  Slot& slot = _items[*found];
  if (!slot.widget) return;
  // Gone on a later turn: the card may be in the middle of handling its own click.
  slot.widget->removeEventFilter(this);
  slot.widget->hide();
  // Nothing looking a card up by its key finds the one on its way out.
  slot.widget->setObjectName(QString());
  slot.widget->deleteLater();
  slot.widget = nullptr;
  build(*found);
  announce();
  place();
}

QWidget* DvLazyColumn::ensureBuilt(const QString& key) {
  const auto found = _index.constFind(key);
  if (found == _index.constEnd()) return nullptr;
  QWidget* made = build(*found);
  announce();
  place();
  return made;
}

QWidget* DvLazyColumn::build(int index) {
  Slot& slot = _items[index];
  if (slot.widget) return slot.widget;
  QWidget* made = _build(index);
  made->setParent(this);
  made->installEventFilter(this);
  slot.widget = made;
  _built.push_back(index);
  slot.height = -1;
  _total = -1;
  made->show();
  return made;
}

int DvLazyColumn::measure(QWidget* widget, int width) const {
  return widget->hasHeightForWidth() ? widget->heightForWidth(width) : widget->sizeHint().height();
}

int DvLazyColumn::heightOf(const Slot& slot, int width, int fallback) const {
  if (slot.widget) {
    if (slot.height < 0 || slot.measuredWidth != width) {
      auto& mutableSlot = const_cast<Slot&>(slot);
      mutableSlot.height = measure(slot.widget, width);
      mutableSlot.measuredWidth = width;
      _total = -1;
      _typical[static_cast<std::size_t>(slot.group)] = slot.height;
    }
    return slot.height;
  }
  const int typical = _typical[static_cast<std::size_t>(slot.group)];
  return typical < 0 ? fallback : typical;
}

int DvLazyColumn::heightForWidth(int width) const {
  if (_items.empty()) return 0;
  if (_totalWidth == width && _total >= 0) return _total;
  const int fallback = DvTokens::ipx(this, kDefaultHeight);
  int total = DvTokens::ipx(this, _spacing) * (count() - 1);
  for (const Slot& slot : _items) total += heightOf(slot, width, fallback);
  _total = total;
  _totalWidth = width;
  return total;
}

QSize DvLazyColumn::sizeHint() const {
  const int w = width() > 0 ? width() : DvTokens::ipx(this, 480);
  return {w, heightForWidth(w)};
}

QSize DvLazyColumn::minimumSizeHint() const { return {0, 0}; }

void DvLazyColumn::place() {
  if (_placing) return;
  _placing = true;
  const int w = width();
  const int gap = DvTokens::ipx(this, _spacing);
  const int fallback = DvTokens::ipx(this, kDefaultHeight);
  // Still on their way: as far from their places as the glide has left them.
  const double left = _gliding.empty() ? 0 : 1 - _glide.value();
  int y = 0;
  for (Slot& slot : _items) {
    const int h = heightOf(slot, w, fallback);
    if (slot.widget) {
      const int off = slot.glideFrom == 0 ? 0 : static_cast<int>(std::lround(slot.glideFrom * left));
      slot.widget->setGeometry(0, y + off, w, h);
    }
    y += h + gap;
  }
  _placing = false;
}

void DvLazyColumn::materialize() {
  _materializeQueued = false;
  if (!isVisible() || _items.empty()) return;
  const QRect seen = visibleRegion().boundingRect();
  if (seen.isEmpty()) return;
  // Half a screen of room on each side, so a scroll shows cards already made.
  const int room = std::max(seen.height() / 2, DvTokens::ipx(this, 200));
  const int top = seen.top() - room;
  const int bottom = seen.bottom() + room;
  const int w = width();
  const int gap = DvTokens::ipx(this, _spacing);
  const int fallback = DvTokens::ipx(this, kDefaultHeight);
  bool built = false;
  int y = 0;
  for (int i = 0; i < count() && y <= bottom; ++i) {
    int h = heightOf(_items[i], w, fallback);
    if (y + h >= top && !_items[i].widget) {
      build(i);
      h = heightOf(_items[i], w, fallback);
      built = true;
    }
    y += h + gap;
  }
  if (built) {
    announce();
    place();
  }
}

void DvLazyColumn::scheduleMaterialize() {
  if (_materializeQueued) return;
  _materializeQueued = true;
  QTimer::singleShot(0, this, [this] {
    if (_materializeQueued) materialize();
  });
}

void DvLazyColumn::watchScrolling() {
  for (QWidget* up = parentWidget(); up; up = up->parentWidget()) {
    if (auto* area = qobject_cast<QAbstractScrollArea*>(up)) {
      QScrollBar* bar = area->verticalScrollBar();
      if (_watchedBar == bar) return;
      _watchedBar = bar;
      connect(bar, &QScrollBar::valueChanged, this, [this] { scheduleMaterialize(); });
      return;
    }
    // A column laid out under others moves into view when they shrink, with
    // no resize or scroll of its own.
    up->installEventFilter(this);
  }
}

void DvLazyColumn::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  place();
  scheduleMaterialize();
}

void DvLazyColumn::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  watchScrolling();
  scheduleMaterialize();
}

void DvLazyColumn::announce() {
  // Unknown until the next change is measured.
  _announcedHeight = -1;
  updateGeometry();
}

void DvLazyColumn::heightsChanged() {
  _total = -1;
  // A card that changed but kept its height moves nothing around the column.
  const int w = width();
  const int total = heightForWidth(w);
  if (total != _announcedHeight || w != _announcedWidth) {
    _announcedHeight = total;
    _announcedWidth = w;
    updateGeometry();
  }
  place();
}

bool DvLazyColumn::event(QEvent* event) {
  if (event->type() == QEvent::LayoutRequest) {
    for (Slot& slot : _items) slot.height = -1;
    heightsChanged();
  }
  return QWidget::event(event);
}

bool DvLazyColumn::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Move && watched != this && watched->isWidgetType() &&
      static_cast<QWidget*>(watched)->isAncestorOf(this)) {
    scheduleMaterialize();
    return false;
  }
  // A card that changed its content asks for a new height.
  if (event->type() == QEvent::LayoutRequest && watched->parent() == this) {
    const auto found =
        std::find_if(_items.begin(), _items.end(), [&](const Slot& slot) { return slot.widget == watched; });
    if (found != _items.end()) found->height = -1;
    heightsChanged();
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace dravel
