#include "app/ui/controls/dv_pressable.h"

#include <QAccessibleWidget>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "app/ui/foundation/dv_environment.h"
#include "app/ui/foundation/dv_tokens.h"
#include "app/ui/overlays/dv_tooltip.h"

namespace dravel {

namespace {

constexpr double kRingAlpha = 0.9;
constexpr double kGapAlpha = 0.9;

class PressableAccessible final : public QAccessibleWidget {
 public:
  explicit PressableAccessible(DvPressable* w) : QAccessibleWidget(w, w->accessibleRole()) {}

  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    auto* p = pressable();
    if (!p->interactive()) s.disabled = true;
    if (auto checked = p->accessibleChecked()) {
      s.checkable = true;
      s.checked = *checked;
    }
    if (p->accessibleSelected()) {
      s.selectable = true;
      s.selected = true;
    }
    if (auto expanded = p->accessibleExpanded()) {
      s.expandable = true;
      s.expanded = *expanded;
      s.collapsed = !*expanded;
    }
    return s;
  }
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name && pressable()->accessibleName().isEmpty()) return pressable()->toolTip();
    return QAccessibleWidget::text(t);
  }
  QStringList actionNames() const override {
    return pressable()->interactive() ? QStringList{pressAction()} : QStringList{};
  }
  void doAction(const QString& name) override {
    if (name == pressAction() && pressable()->interactive()) pressable()->activate();
  }

 private:
  DvPressable* pressable() const { return static_cast<DvPressable*>(widget()); }
};

QAccessibleInterface* pressableFactory(const QString&, QObject* object) {
  if (auto* p = qobject_cast<DvPressable*>(object)) return new PressableAccessible(p);
  return nullptr;
}

void installAccessibleFactory() {
  static const bool installed = [] {
    QAccessible::installFactory(pressableFactory);
    return true;
  }();
  (void)installed;
}

}  // namespace

std::vector<DvShadow> dvFocusRing(bool focused, const DravelPalette& palette) {
  if (!focused) return {};
  // The accent ring, with a band of the page colour inside it so the ring
  // also reads on faces filled with the accent.
  return {DvShadow{dvWithAlpha(palette.accent, kRingAlpha), DvTokens::focusRing, 0},
          DvShadow{dvWithAlpha(palette.bg, kGapAlpha), DvTokens::focusRing * 1.75, 0}};
}

void dvPaintShadows(QPainter& painter, const QRectF& rect, double radius,
                    const std::vector<DvShadow>& shadows) {
  if (shadows.empty()) return;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setBrush(Qt::NoBrush);
  // Widest first, so the strong inner ring stays on top.
  for (auto it = shadows.rbegin(); it != shadows.rend(); ++it) {
    QPen pen(it->color, it->spread);
    painter.setPen(pen);
    const double inset = it->spread / 2;
    painter.drawRoundedRect(rect.adjusted(inset, inset, -inset, -inset), std::max(0.0, radius - inset),
                            std::max(0.0, radius - inset));
  }
  painter.restore();
}

void dvPaintFocusRing(QPainter& painter, const QWidget* widget, const QRectF& rect, double radius,
                      bool focused) {
  auto ring = dvFocusRing(focused, DravelPalette::of(widget));
  const double s = DvEnvironment::of(widget).scale();
  for (auto& shadow : ring) shadow.spread *= s;
  dvPaintShadows(painter, rect, radius, ring);
}

DvPressable::DvPressable(QWidget* parent) : QWidget(parent), _hover(0) {
  installAccessibleFactory();
  setAttribute(Qt::WA_Hover);
  setMouseTracking(true);
  dvFollowEnvironment(this);
  connect(&_hover, &DvAnimation::valueChanged, this, [this] { update(); });
  refreshInteractivity();
}

DvPressable::~DvPressable() = default;

void DvPressable::setOnTap(Action action) {
  _onTap = std::move(action);
  refreshInteractivity();
}
void DvPressable::setOnLongPress(Action action) { _onLongPress = std::move(action); }
void DvPressable::setOnLongPressUp(Action action) { _onLongPressUp = std::move(action); }
void DvPressable::setOnSecondaryTap(Action action) { _onSecondaryTap = std::move(action); }

void DvPressable::setSemanticLabel(const QString& label) { setAccessibleName(label); }

void DvPressable::setCursorShape(Qt::CursorShape shape) {
  _cursor = shape;
  refreshInteractivity();
}

void DvPressable::setFacePainter(FacePainter painter) {
  _face = std::move(painter);
  update();
}

bool DvPressable::interactive() const { return isEnabled() && static_cast<bool>(_onTap) && !_inert; }

void DvPressable::adoptFaceView(QPointer<QWidget>& slot, QWidget* view) {
  if (slot && slot != view) {
    // Out of the face at once: until it is deleted it would still paint.
    slot->hide();
    slot->deleteLater();
  }
  slot = view;
  if (!view) return;
  view->setParent(this);
  view->setAttribute(Qt::WA_TransparentForMouseEvents);
  view->show();
}

void DvPressable::setInert(bool inert) {
  if (inert == _inert) return;
  _inert = inert;
  refreshInteractivity();
}

void DvPressable::showState(std::optional<DvPressState> shown) {
  _shown = shown;
  update();
}

double DvPressable::hoverAmount() const {
  if (_shown) return _shown->hovered || _shown->pressed ? 1.0 : 0.0;
  return _hover.value();
}

DvPressState DvPressable::state() const {
  if (_shown) return *_shown;
  const bool on = interactive();
  return DvPressState{on && _hovered, on && _pressed, on && _focusVisible && hasFocus(),
                      isEnabled() && static_cast<bool>(_onTap)};
}

void DvPressable::activate() {
  if (!interactive()) return;
  tapped();
}

void DvPressable::tapped() {
  // The action may destroy this widget: call a copy.
  Action action = _onTap;
  if (action) action();
}

void DvPressable::setTakesFocus(bool takes) {
  _takesFocus = takes;
  refreshInteractivity();
}

void DvPressable::refreshInteractivity() {
  const bool on = interactive();
  setFocusPolicy(on && _takesFocus ? Qt::StrongFocus : Qt::NoFocus);
  if (on) {
    setCursor(_cursor);
  } else {
    unsetCursor();
    cancelPress();
    _hover.setValue(0);
  }
  // Another action in place of one looks the same: a sync that hands the
  // control fresh callbacks repaints nothing.
  if (_shownInteractive == on) return;
  _shownInteractive = on;
  update();
  emit stateChanged();
}

void DvPressable::setHovered(bool hovered) {
  if (hovered == _hovered) return;
  _hovered = hovered;
  _hover.animateTo(hovered && interactive() ? 1 : 0, DvMotion::d(this, DvMotion::kHover));
  update();
  emit stateChanged();
}

void DvPressable::setPressed(bool pressed) {
  if (pressed == _pressed) return;
  _pressed = pressed;
  update();
  emit stateChanged();
}

void DvPressable::cancelPress() {
  _longPressTimer.cancel();
  _longPressed = false;
  _secondaryPressed = false;
  setPressed(false);
}

void DvPressable::paintEvent(QPaintEvent*) {
  if (!_face) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  _face(painter, rect(), state());
}

void DvPressable::enterEvent(QEnterEvent* event) {
  setHovered(true);
  QWidget::enterEvent(event);
}

void DvPressable::leaveEvent(QEvent* event) {
  setHovered(false);
  DvTooltip::hideFor(this);
  QWidget::leaveEvent(event);
}

void DvPressable::mousePressEvent(QMouseEvent* event) {
  DvTooltip::hideFor(this);
  if (!interactive()) {
    event->ignore();
    return;
  }
  if (event->button() == Qt::LeftButton) {
    setPressed(true);
    _longPressed = false;
    if (_onLongPress || _onLongPressUp) {
      QPointer<DvPressable> self(this);
      _longPressTimer = DvMotion::clock().callAfter(kLongPressMs, [self] {
        if (!self || !self->_pressed) return;
        self->_longPressed = true;
        Action action = self->_onLongPress;
        if (action) action();
      });
    }
    event->accept();
  } else if (event->button() == Qt::RightButton && _onSecondaryTap) {
    _secondaryPressed = true;
    event->accept();
  } else {
    event->ignore();
  }
}

void DvPressable::mouseMoveEvent(QMouseEvent* event) {
  if (_pressed && !rect().contains(event->position().toPoint())) cancelPress();
  QWidget::mouseMoveEvent(event);
}

void DvPressable::mouseReleaseEvent(QMouseEvent* event) {
  const bool inside = rect().contains(event->position().toPoint());
  if (event->button() == Qt::LeftButton && _pressed) {
    const bool wasLong = _longPressed;
    cancelPress();
    if (!inside || !interactive()) return;
    if (wasLong) {
      Action up = _onLongPressUp;
      if (up) up();
    } else {
      tapped();
    }
    event->accept();
    return;
  }
  if (event->button() == Qt::RightButton && _secondaryPressed) {
    _secondaryPressed = false;
    if (inside && interactive() && _onSecondaryTap) {
      Action action = _onSecondaryTap;
      action();
    }
    event->accept();
    return;
  }
  event->ignore();
}

void DvPressable::mouseDoubleClickEvent(QMouseEvent* event) { mousePressEvent(event); }

void DvPressable::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  const bool activates =
      key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space || key == Qt::Key_Select;
  if (activates && interactive() && event->modifiers() == Qt::NoModifier) {
    if (!event->isAutoRepeat()) {
      _focusVisible = true;
      activate();
    }
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

void DvPressable::focusInEvent(QFocusEvent* event) {
  // Clicks focus quietly; the ring is for keyboard and programmatic focus.
  _focusVisible = event->reason() != Qt::MouseFocusReason;
  update();
  emit stateChanged();
  QWidget::focusInEvent(event);
}

void DvPressable::focusOutEvent(QFocusEvent* event) {
  _focusVisible = false;
  update();
  emit stateChanged();
  QWidget::focusOutEvent(event);
}

void DvPressable::changeEvent(QEvent* event) {
  if (event->type() == QEvent::EnabledChange) refreshInteractivity();
  QWidget::changeEvent(event);
}

void DvPressable::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (_autofocus && !_autofocusDone && interactive()) {
    _autofocusDone = true;
    setFocus(Qt::OtherFocusReason);
  }
}

bool DvPressable::event(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    if (!toolTip().isEmpty()) DvTooltip::showFor(this, toolTip());
    return true;
  }
  // The press became a drag or a pan: its release is no tap.
  if (event->type() == QEvent::UngrabMouse) cancelPress();
  return QWidget::event(event);
}

}  // namespace dravel
