// The clickable base of the kit: hover, press, keyboard focus, activation by
// pointer and keyboard, long press, secondary tap, tooltip and accessible
// name. Controls derive from it and paint from `state()`.
#pragma once

#include <QAccessible>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "app/platform/clock.h"
#include "app/ui/foundation/dv_motion.h"
#include "app/ui/foundation/dv_palette.h"

namespace dravel {

struct DvPressState {
  bool hovered = false;
  bool pressed = false;
  bool focused = false;  // keyboard focus: the focus ring shows
  bool enabled = true;
};

// One shadow of a painted outline: spread grows the outline, blur softens it.
struct DvShadow {
  QColor color;
  double spread = 0;
  double blur = 0;
};

// The kit's keyboard focus ring as shadows; none when not focused.
[[nodiscard]] std::vector<DvShadow> dvFocusRing(bool focused, const DravelPalette& palette);
// Paints `shadows` around `rect` (inside it, since widgets clip to their bounds).
void dvPaintShadows(QPainter& painter, const QRectF& rect, double radius,
                    const std::vector<DvShadow>& shadows);
// The focus ring of `widget` around `rect` when `focused`.
void dvPaintFocusRing(QPainter& painter, const QWidget* widget, const QRectF& rect, double radius,
                      bool focused);

class DvPressable : public QWidget {
  Q_OBJECT

 public:
  using Action = std::function<void()>;
  // Paints a standalone pressable's face from its state.
  using FacePainter = std::function<void(QPainter&, const QRect&, const DvPressState&)>;

  static constexpr int kLongPressMs = 500;

  explicit DvPressable(QWidget* parent = nullptr);
  ~DvPressable() override;

  // Without a tap action the pressable is inert: no tap, no long press, no
  // hover feedback, no focus.
  void setOnTap(Action action);
  void setOnLongPress(Action action);
  // Called when a long press is released.
  void setOnLongPressUp(Action action);
  // Right click (or the platform's secondary button).
  void setOnSecondaryTap(Action action);
  [[nodiscard]] bool hasTapAction() const { return static_cast<bool>(_onTap); }

  // The accessible name; an empty label leaves the one set by the control.
  void setSemanticLabel(const QString& label);
  [[nodiscard]] QString semanticLabel() const { return accessibleName(); }
  void setAutofocus(bool autofocus) { _autofocus = autofocus; }
  // Off: a tap never takes the focus (touch chrome over a page that keeps it).
  void setTakesFocus(bool takes);
  void setCursorShape(Qt::CursorShape shape);
  void setFacePainter(FacePainter painter);

  // Enabled and given a tap action.
  [[nodiscard]] bool interactive() const;
  [[nodiscard]] DvPressState state() const;
  // 0 at rest, 1 fully hovered; eases over the hover duration.
  [[nodiscard]] double hoverAmount() const;

  // What a click, Enter or Space does.
  void activate();

  // Draws `shown` whatever the pointer and focus do (the gallery shows every
  // state side by side); none returns to the live state.
  void showState(std::optional<DvPressState> shown);

  // For the accessibility bridge.
  [[nodiscard]] virtual QAccessible::Role accessibleRole() const { return QAccessible::Button; }
  // Checked state for toggles; none for plain buttons.
  [[nodiscard]] virtual std::optional<bool> accessibleChecked() const { return std::nullopt; }
  // Announced as selected (the chosen row of a list, an active tool).
  [[nodiscard]] virtual bool accessibleSelected() const { return false; }
  // Expanded or collapsed for what opens and folds a section; none otherwise.
  [[nodiscard]] virtual std::optional<bool> accessibleExpanded() const { return std::nullopt; }

 signals:
  void stateChanged();

 protected:
  // Runs the tap action; toggles override to change their value first.
  virtual void tapped();
  // Takes no input while set, without the disabled look (a button that is loading).
  void setInert(bool inert);
  // Puts `view` in `slot` as a part of the face (a leading view, a label
  // view): the old one goes, the new one passes the pointer to this control.
  void adoptFaceView(QPointer<QWidget>& slot, QWidget* view);

  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void changeEvent(QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void refreshInteractivity();
  void setHovered(bool hovered);
  void setPressed(bool pressed);
  void cancelPress();

  Action _onTap, _onLongPress, _onLongPressUp, _onSecondaryTap;
  FacePainter _face;
  bool _hovered = false;
  bool _pressed = false;
  bool _secondaryPressed = false;
  bool _longPressed = false;
  bool _focusVisible = false;
  bool _autofocus = false;
  bool _autofocusDone = false;
  bool _inert = false;
  bool _takesFocus = true;
  // Whether the face was last drawn as taking input.
  std::optional<bool> _shownInteractive;
  Qt::CursorShape _cursor = Qt::PointingHandCursor;
  std::optional<DvPressState> _shown;
  ClockTimer _longPressTimer;
  DvAnimation _hover;
};

}  // namespace dravel
