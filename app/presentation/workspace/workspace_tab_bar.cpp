#include "app/presentation/workspace/workspace_tab_bar.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "app/presentation/entity_open.h"
#include "app/ui/controls/dv_button.h"
#include "app/ui/foundation/dv_environment.h"
#include "app/ui/foundation/dv_icon.h"
#include "app/ui/foundation/dv_motion.h"
#include "app/ui/foundation/dv_paint.h"
#include "app/ui/foundation/dv_tokens.h"
#include "app/ui/overlays/dv_tooltip.h"

namespace dravel {

namespace {

// The row of tabs inside the bar, in logical pixels.
constexpr double kRowLeft = 8;
constexpr double kRowTop = 6;
constexpr double kRowRightReserve = 32;
constexpr double kRowHeight = 34;

// One tab's face.
constexpr double kRadius = 8;
constexpr double kGapRight = 2;
constexpr double kPadLeft = 10;
constexpr double kPadRight = 10;
constexpr double kPadRightClosable = 4;
constexpr double kIconSize = 14;
constexpr double kIconGap = 6;
constexpr double kBorderWidth = 1;

constexpr char32_t kCloseGlyph = 0xE1B2;
constexpr double kCloseBox = 20;
constexpr double kCloseIcon = 12;

// Logical pixels the row scrolls for one notch of a mouse wheel.
constexpr double kWheelNotch = 120;
constexpr double kWheelStep = 48;

QString closeTooltip() {
  return QStringLiteral("Cerrar pestaña (") + entityShortcut(QStringLiteral("W")) + QStringLiteral(")");
}

QString tabKey(int uid) { return QStringLiteral("workspace-tab-%1").arg(uid); }
QString closeKey(int uid) { return QStringLiteral("workspace-tab-close-%1").arg(uid); }

// The bar's free area: it takes the pointer so nothing below reacts to it.
class FreeArea final : public QWidget {
 public:
  explicit FreeArea(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("workspace-tab-bar-drag"));
  }

 protected:
  void mousePressEvent(QMouseEvent* event) override { event->accept(); }
  void mouseReleaseEvent(QMouseEvent* event) override { event->accept(); }
  void mouseMoveEvent(QMouseEvent* event) override { event->accept(); }
  void mouseDoubleClickEvent(QMouseEvent* event) override { event->accept(); }
};

}  // namespace

// ---- one tab

class WorkspaceTabBar::Tab final : public DvPressable {
 public:
  Tab(WorkspaceTabBar& bar, QWidget* parent) : DvPressable(parent), _bar(bar), _x(0), _width(0) {
    connect(&_x, &DvAnimation::valueChanged, this, [this] { applyGeometry(); });
    connect(&_width, &DvAnimation::valueChanged, this, [this] { applyGeometry(); });
    connect(&_fade, &DvAnimation::valueChanged, this, [this] {
      applyCloseOpacity();
      update();
    });
    connect(&_closeShown, &DvAnimation::valueChanged, this, [this] { applyCloseOpacity(); });
    connect(this, &DvPressable::stateChanged, this, [this] { refreshClose(); });
    setOnTap([this] { _bar.select(_item.uid); });
    _fade.animateTo(1, DvMotion::d(this, DvMotion::kHover), QEasingCurve::OutCubic);
  }

  void setItem(const WorkspaceTabBarItem& item, bool active) {
    const bool changed = !(item == _item) || active != _active;
    _item = item;
    _active = active;
    setObjectName(tabKey(item.uid));
    setSemanticLabel(item.title);
    if (item.closable && !_close) {
      _close = new DvIconButton(
          DvIconRef(kCloseGlyph), [this] { _bar.close(_item.uid); }, closeTooltip(), this);
      _close->setTone(DvTone::neutral);
      _close->setBoxSize(kCloseBox);
      _close->setIconSize(kCloseIcon);
      placeClose();
      applyCloseOpacity();
    } else if (!item.closable && _close) {
      DvTooltip::hideFor(_close);
      _close->hide();
      _close->deleteLater();
      _close = nullptr;
    }
    if (_close) _close->setObjectName(closeKey(item.uid));
    refreshClose();
    if (changed) update();
  }

  // Moves to `x` within the row at `width` (logical pixels); a tab placed for
  // the first time, or without `animate`, goes there at once.
  void place(double x, double width, bool animate) {
    if (!_placed || !animate) {
      _placed = true;
      _x.setValue(x);
      _width.setValue(width);
      applyGeometry();
      return;
    }
    const int ms = DvMotion::d(this, DvMotion::kHover);
    _x.animateTo(x, ms, QEasingCurve::InOutCubic);
    _width.animateTo(width, ms, QEasingCurve::InOutCubic);
  }

  // Leaves the bar. Deleted later: the call may come from this tab's own
  // handler. It gives up its keys at once, for a tab reopened with its uid.
  void retire() {
    setObjectName(QString());
    if (_close) {
      DvTooltip::hideFor(_close);
      _close->setObjectName(QString());
    }
    hide();
    deleteLater();
  }

  // Re-measures after a change of scale.
  void applyGeometry() {
    const double s = DvEnvironment::of(this).scale();
    const int left = static_cast<int>(std::lround(_x.value() * s));
    const int right = static_cast<int>(std::lround((_x.value() + _width.value()) * s));
    setGeometry(left, 0, std::max(0, right - left), DvTokens::ipx(this, kRowHeight));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    const auto& p = DravelPalette::of(this);
    const double s = DvEnvironment::of(this).scale();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(_fade.value());
    const QRectF face(0, 0, std::max(0.0, width() - kGapRight * s), height());
    const double r = std::min(kRadius * s, face.width() / 2);

    QColor fill;
    if (_active) {
      fill = p.surface;
    } else if (const double hover = hoverAmount(); hover > 0) {
      fill = dvWithAlpha(p.surfaceHover, hover);
    }
    // A dragged tab lies over the others: the one sliding beneath must not
    // show through a hover fill that is still fading in.
    if (_dragging) painter.fillPath(topRounded(face, r), p.bg);
    if (fill.isValid()) painter.fillPath(topRounded(face, r), fill);
    if (_active) {
      // Top, left and right only: the open bottom joins the view below.
      const double half = kBorderWidth * s / 2;
      const QRectF edge = face.adjusted(half, half, -half, 0);
      painter.strokePath(topRounded(edge, r, false), QPen(p.border, kBorderWidth * s));
    }

    const QColor content = _active ? p.text : p.textMuted;
    double x = kPadLeft * s;
    dvPaintIcon(painter, QRectF(x, 0, kIconSize * s, face.height()), DvIconRef(_item.icon), kIconSize * s,
                content);
    x += (kIconSize + kIconGap) * s;
    const double right = _close ? _close->x() : face.right() - kPadRight * s;
    dvDrawText(painter, this, QRectF(x, 0, std::max(0.0, right - x), face.height()), _item.title,
               DvText::small(content));
    dvPaintFocusRing(painter, this, face, r, state().focused);
  }

  void resizeEvent(QResizeEvent* event) override {
    DvPressable::resizeEvent(event);
    placeClose();
  }

  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() == Qt::MiddleButton) {
      // On the press, as browsers close tabs; the home tab takes it and does nothing.
      event->accept();
      if (_item.closable) _bar.close(_item.uid);
      return;
    }
    if (event->button() == Qt::LeftButton) {
      _suppressTap = false;
      _dragging = false;
      _dragArmed = _item.closable;
      _pressX = _lastX = event->globalPosition().x();
    }
    DvPressable::mousePressEvent(event);
  }

  void mouseMoveEvent(QMouseEvent* event) override {
    if (!_dragArmed || !(event->buttons() & Qt::LeftButton)) {
      DvPressable::mouseMoveEvent(event);
      return;
    }
    const double x = event->globalPosition().x();
    if (!_dragging) {
      if (std::abs(x - _pressX) < QApplication::startDragDistance()) {
        DvPressable::mouseMoveEvent(event);
        return;
      }
      _dragging = true;
      _suppressTap = true;
      _bar.startDrag(_item.uid);
    }
    // The first step carries the movement since the press, so the tab stays under the pointer.
    const double dx = (x - _lastX) / DvEnvironment::of(this).scale();
    _lastX = x;
    event->accept();
    _bar.updateDrag(_item.uid, dx);
  }

  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() != Qt::LeftButton) {
      DvPressable::mouseReleaseEvent(event);
      return;
    }
    const bool wasDragging = _dragging;
    _dragging = false;
    _dragArmed = false;
    DvPressable::mouseReleaseEvent(event);
    if (wasDragging) _bar.endDrag(_item.uid);
  }

  // A drag ends without a tap.
  void tapped() override {
    if (_suppressTap) {
      _suppressTap = false;
      return;
    }
    DvPressable::tapped();
  }

 private:
  // The face's outline with its two top corners rounded; open leaves out the bottom side.
  static QPainterPath topRounded(const QRectF& rect, double r, bool closed = true) {
    QPainterPath path;
    path.moveTo(rect.bottomLeft());
    path.lineTo(rect.left(), rect.top() + r);
    path.arcTo(QRectF(rect.left(), rect.top(), 2 * r, 2 * r), 180, -90);
    path.lineTo(rect.right() - r, rect.top());
    path.arcTo(QRectF(rect.right() - 2 * r, rect.top(), 2 * r, 2 * r), 90, -90);
    path.lineTo(rect.bottomRight());
    if (closed) path.closeSubpath();
    return path;
  }

  void placeClose() {
    if (!_close) return;
    const double s = DvEnvironment::of(this).scale();
    const QSize size = _close->sizeHint();
    const double right = width() - (kGapRight + kPadRightClosable) * s;
    _close->setGeometry(static_cast<int>(std::lround(right)) - size.width(), (height() - size.height()) / 2,
                        size.width(), size.height());
  }

  void refreshClose() {
    if (!_close) return;
    const bool shown = _active || state().hovered;
    _closeShown.animateTo(shown ? 1 : 0, DvMotion::d(this, DvMotion::kHover));
    applyCloseOpacity();
  }

  // The close button shows while the tab is active or hovered, and fades in with the tab.
  void applyCloseOpacity() {
    if (!_close) return;
    const double opacity = _closeShown.value() * _fade.value();
    if (opacity <= 0) {
      DvTooltip::hideFor(_close);
      _close->hide();
      return;
    }
    _close->show();
    dvSetOpacity(_close, opacity);
  }

  WorkspaceTabBar& _bar;
  WorkspaceTabBarItem _item;
  bool _active = false;
  bool _placed = false;
  DvIconButton* _close = nullptr;
  DvAnimation _x;
  DvAnimation _width;
  DvAnimation _fade{0, this};
  DvAnimation _closeShown{0, this};

  // Pointer state of a drag: armed by a left press on a closable tab, started
  // once the pointer has moved far enough sideways.
  bool _dragArmed = false;
  bool _dragging = false;
  bool _suppressTap = false;
  double _pressX = 0;
  double _lastX = 0;
};

// ---- the bar

WorkspaceTabBar::WorkspaceTabBar(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("workspace-tab-bar"));
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  // The row lies on the free area, so the gaps between tabs fall to it.
  _freeArea = new FreeArea(this);
  _rowBox = new QWidget(_freeArea);
  _rowBox->setObjectName(QStringLiteral("workspace-tab-bar-row"));
  _rowContent = new QWidget(_rowBox);
  _rowContent->setObjectName(QStringLiteral("workspace-tab-bar-content"));
  setFixedHeight(DvTokens::ipx(this, kHeight));
  dvFollowEnvironment(this, [this] {
    setFixedHeight(DvTokens::ipx(this, kHeight));
    relayout(false);
  });
}

void WorkspaceTabBar::setItems(std::vector<WorkspaceTabBarItem> items, int activeUid) {
  // The screen hands the items on every sync: the same tabs leave the bar as drawn.
  if (!_draggingUid && !_items.empty() && items == _items && activeUid == _activeUid) return;
  _items = std::move(items);
  _activeUid = activeUid;
  std::map<int, Tab*> kept;
  std::vector<Tab*> fresh;
  for (const auto& item : _items) {
    if (kept.count(item.uid)) continue;
    Tab* tab = nullptr;
    if (auto found = _tabs.find(item.uid); found != _tabs.end()) {
      tab = found->second;
      _tabs.erase(found);
    } else {
      tab = new Tab(*this, _rowContent);
      fresh.push_back(tab);
    }
    tab->setItem(item, item.uid == activeUid);
    kept.emplace(item.uid, tab);
  }
  for (auto& [uid, tab] : _tabs) tab->retire();
  _tabs = std::move(kept);

  if (_draggingUid && indexOf(*_draggingUid) <= 0) {
    // The dragged tab is gone: nothing is dragged any more.
    _draggingUid.reset();
    _reorderPending = false;
  }
  relayout(true);
  // Shown once in their slots: shown where they were made, under the pointer,
  // they would take its hover with them.
  for (Tab* tab : fresh) tab->show();
  if (_draggingUid) {
    // The asked-for order has come back (or another one): go on from where the pointer is.
    _reorderPending = false;
    updateDrag(*_draggingUid, 0);
  }
  update();
}

double WorkspaceTabBar::rowWidthFor(double barWidth) {
  return std::max(0.0, barWidth - kRowLeft - kRowRightReserve);
}

double WorkspaceTabBar::tabWidthFor(int count, double rowWidth) {
  if (count < 2) return kMaxTabWidth;
  return std::clamp((rowWidth - kHomeWidth) / (count - 1), kMinTabWidth, kMaxTabWidth);
}

double WorkspaceTabBar::contentWidthFor(int count, double tabWidth) {
  return kHomeWidth + std::max(0, count - 1) * tabWidth;
}

double WorkspaceTabBar::slotX(int index, double tabWidth) {
  return index <= 0 ? 0 : kHomeWidth + (index - 1) * tabWidth;
}

int WorkspaceTabBar::indexOf(int uid) const {
  for (size_t i = 0; i < _items.size(); ++i) {
    if (_items[i].uid == uid) return static_cast<int>(i);
  }
  return -1;
}

double WorkspaceTabBar::tabWidth() const {
  const double s = DvEnvironment::of(this).scale();
  return tabWidthFor(static_cast<int>(_items.size()), rowWidthFor(width() / s));
}

void WorkspaceTabBar::relayout(bool animate) {
  const double s = DvEnvironment::of(this).scale();
  const int count = static_cast<int>(_items.size());
  const double row = rowWidthFor(width() / s);
  const double w = tabWidthFor(count, row);
  const double content = contentWidthFor(count, w);
  _freeArea->setGeometry(rect());
  _rowBox->setGeometry(DvTokens::ipx(this, kRowLeft), DvTokens::ipx(this, kRowTop),
                       static_cast<int>(std::lround(std::min(row, content) * s)),
                       DvTokens::ipx(this, kRowHeight));
  _rowContent->resize(static_cast<int>(std::lround(content * s)), DvTokens::ipx(this, kRowHeight));
  scrollBy(0);

  Tab* dragged = nullptr;
  for (int i = 0; i < count; ++i) {
    const int uid = _items[static_cast<size_t>(i)].uid;
    Tab* tab = _tabs.at(uid);
    const double tabW = i == 0 ? kHomeWidth : w;
    if (_draggingUid == uid) {
      dragged = tab;
      tab->place(_dragX, tabW, false);
    } else {
      tab->place(slotX(i, w), tabW, animate);
    }
    tab->applyGeometry();
  }
  if (dragged) dragged->raise();
}

void WorkspaceTabBar::scrollBy(double logical) {
  const double s = DvEnvironment::of(this).scale();
  const double overflow = std::max(0.0, (_rowContent->width() - _rowBox->width()) / s);
  _scroll = std::clamp(_scroll + logical, 0.0, overflow);
  _rowContent->move(-static_cast<int>(std::lround(_scroll * s)), 0);
}

void WorkspaceTabBar::select(int uid) {
  OnSelect fn = _onSelect;
  if (fn) fn(uid);
}

void WorkspaceTabBar::close(int uid) {
  OnClose fn = _onClose;
  if (fn) fn(uid);
}

void WorkspaceTabBar::startDrag(int uid) {
  const int index = indexOf(uid);
  if (index <= 0) return;
  _draggingUid = uid;
  _dragX = slotX(index, tabWidth());
  _reorderPending = false;
  relayout(true);
}

void WorkspaceTabBar::updateDrag(int uid, double dx) {
  if (_draggingUid != uid) return;
  const int from = indexOf(uid);
  if (from <= 0) return;
  const int count = static_cast<int>(_items.size());
  const double w = tabWidth();
  _dragX = std::clamp(_dragX + dx, kHomeWidth, kHomeWidth + (count - 2) * w);
  relayout(true);
  if (_reorderPending || !_onReorder) return;
  // The nearest slot, halves going up.
  const int to = std::clamp(1 + static_cast<int>(std::floor((_dragX - kHomeWidth) / w + 0.5)), 1, count - 1);
  if (to == from) return;
  _reorderPending = true;
  OnReorder fn = _onReorder;
  fn(from, to);
}

void WorkspaceTabBar::endDrag(int uid) {
  if (_draggingUid != uid) return;
  _draggingUid.reset();
  _reorderPending = false;
  // The dropped tab slides from where it was let go into its slot.
  relayout(true);
}

void WorkspaceTabBar::paintEvent(QPaintEvent*) {
  const auto& p = DravelPalette::of(this);
  QPainter painter(this);
  painter.fillRect(rect(), p.bg);
  const double line = DvTokens::px(this, 1);
  painter.fillRect(QRectF(0, height() - line, width(), line), p.rowLine());
}

void WorkspaceTabBar::resizeEvent(QResizeEvent*) { relayout(false); }

void WorkspaceTabBar::wheelEvent(QWheelEvent* event) {
  const QPoint pixels = event->pixelDelta();
  const QPoint notches = event->angleDelta();
  const double s = DvEnvironment::of(this).scale();
  double delta = 0;
  if (!pixels.isNull()) {
    delta = (pixels.x() != 0 ? pixels.x() : pixels.y()) / s;
  } else {
    delta = (notches.x() != 0 ? notches.x() : notches.y()) / kWheelNotch * kWheelStep;
  }
  const double before = _scroll;
  scrollBy(-delta);
  event->setAccepted(_scroll != before);
}

}  // namespace dravel
