#include "app/presentation/features/timers/shared_timer_button.h"

#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <algorithm>

#include "app/state/timers/shared_timer_controller.h"
#include "app/ui/foundation/dv_icon.h"
#include "app/ui/foundation/dv_palette.h"
#include "app/ui/foundation/dv_text.h"
#include "app/ui/overlays/dv_overlay.h"

namespace dravel {

namespace {

constexpr double kRadius = SharedTimerButton::kHeight / 2.0;
constexpr double kPillPadding = 13;
constexpr double kPillRing = 30;
constexpr double kPillGap = 9;
constexpr double kIconSize = 22;
constexpr int kEdge = 12;
constexpr int kAboveButton = 8;

QColor withAlpha(QColor color, double alpha) {
  color.setAlphaF(static_cast<float>(color.alphaF() * alpha));
  return color;
}

QString accessibleLabel(const std::optional<TimerPreview>& preview) {
  if (!preview) return QStringLiteral("Temporizador");
  return QStringLiteral("Temporizador, %1, %2").arg(preview->clock, preview->caption);
}

}  // namespace

QRect TimerPanelPlacement::place(QSize screen, const std::function<int(int)>& heightForWidth) const {
  const int width = std::min(SharedTimerPanel::kWidth, maxWidth);
  const int height = std::min(heightForWidth(width), maxHeight);
  return {screen.width() - right - width, screen.height() - bottom - height, width, height};
}

TimerPanelPlacement timerPanelPlacement(QSize screen, QRect button, int bottomInset, int topInset) {
  TimerPanelPlacement placement;
  placement.right = std::max(kEdge, screen.width() - (button.x() + button.width()));
  placement.bottom = std::max(bottomInset + kEdge, screen.height() - button.y() + kAboveButton);
  placement.maxWidth = std::min(SharedTimerPanel::kWidth, screen.width() - 2 * kEdge);
  placement.maxHeight = std::max(240, screen.height() - placement.bottom - topInset - kEdge);
  return placement;
}

SharedTimerButton::SharedTimerButton(SharedTimerController& controller, TimerOpenSignal* openSignal,
                                     SharedTimerPanelSources sources, QWidget* parent)
    : DvPressable(parent),
      _controller(&controller),
      _sources(std::move(sources)),
      _width(kHeight),
      _fade(1) {
  setObjectName(QStringLiteral("shared-timer-button"));
  setToolTip(QStringLiteral("Temporizador"));
  setOnTap([this] { _openPanel(); });
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  connect(&_width, &DvAnimation::valueChanged, this, [this] {
    setFixedWidth(static_cast<int>(std::lround(_width.value())));
    updateGeometry();
    update();
  });
  connect(&_fade, &DvAnimation::valueChanged, this, [this] { update(); });
  connect(&controller, &SharedTimerController::changed, this, &SharedTimerButton::sync);
  setFixedSize(kHeight, kHeight);
  setOpenSignal(openSignal);
  setSemanticLabel(accessibleLabel(std::nullopt));
  sync();
  // The first state shows at once.
  _width.setValue(_preview ? kActiveWidth : kHeight);
  _fade.setValue(1);
  _previous = _preview;
}

void SharedTimerButton::setOpenSignal(TimerOpenSignal* openSignal) {
  if (openSignal == _openSignal) return;
  disconnect(_openConnection);
  _openSignal = openSignal;
  if (openSignal)
    _openConnection = connect(openSignal, &TimerOpenSignal::changed, this, [this] { _onOpenSignal(); });
}

QSize SharedTimerButton::sizeHint() const { return {static_cast<int>(std::lround(_width.value())), kHeight}; }

DvRoute* SharedTimerButton::panelRoute() const { return _route; }

void SharedTimerButton::sync() {
  if (!_controller) return;
  const std::int64_t now = _controller->serverNow();
  std::optional<TimerPreview> next;
  if (_controller->active()) next = timerPreview(_controller->timer(), now);
  _ringColor = timerPhaseColor(DravelPalette::of(this), _controller->timer(), now);
  if (next.has_value() != _preview.has_value()) {
    _previous = _preview;
    _fade.setValue(0);
    _fade.animateTo(1, DvMotion::d(this, kFadeMs));
    _width.animateTo(next ? kActiveWidth : kHeight, DvMotion::d(this, kWidthMs), QEasingCurve::InOutCubic);
  }
  if (next != _preview) {
    _preview = next;
    setSemanticLabel(accessibleLabel(_preview));
    update();
  }
}

void SharedTimerButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const DravelPalette& palette = DravelPalette::of(this);
  const QRectF face = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  dvPaintShadows(painter, face, kRadius,
                 {DvShadow{withAlpha(palette.border, palette.isDark ? 0.9 : 0.5), 0, 3}});
  const QColor fill = state().pressed ? palette.surfaceHover : withAlpha(palette.surface, 0.96);
  painter.setPen(QPen(withAlpha(palette.border, 0.8), 1));
  painter.setBrush(fill);
  painter.drawRoundedRect(face, kRadius, kRadius);
  dvPaintFocusRing(painter, this, face, kRadius, state().focused);

  painter.save();
  QPainterPath clip;
  clip.addRoundedRect(face, kRadius, kRadius);
  painter.setClipPath(clip);
  const double t = std::clamp(_fade.value(), 0.0, 1.0);
  if (t < 1) _paintContent(painter, _previous, _ringColor, 1 - t);
  _paintContent(painter, _preview, _ringColor, t);
  painter.restore();
}

void SharedTimerButton::_paintContent(QPainter& painter, const std::optional<TimerPreview>& preview,
                                      const QColor& ring, double opacity) {
  if (opacity <= 0) return;
  const DravelPalette& palette = DravelPalette::of(this);
  painter.setOpacity(opacity);
  if (!preview) {
    const QRectF box((width() - kIconSize) / 2, (height() - kIconSize) / 2, kIconSize, kIconSize);
    dvPaintIcon(painter, box, "clock", kIconSize, palette.text);
    painter.setOpacity(1);
    return;
  }
  // The pill's row is exactly its full width, laid from the left.
  const QRectF ringBox(kPillPadding, (height() - kPillRing) / 2, kPillRing, kPillRing);
  paintTimerRing(painter, ringBox, preview->progress, 3, ring, palette.border);
  const double textLeft = kPillPadding + kPillRing + kPillGap;
  const double textWidth = kActiveWidth - textLeft - kPillPadding;
  const DvTextStyle clockStyle = DvText::body(palette.text, 600);
  DvTextStyle captionStyle = DvText::caption(palette.textMuted);
  captionStyle.size = 10;
  const QFont clockFont = clockStyle.fontFor(this);
  const QFont captionFont = captionStyle.fontFor(this);
  const double clockHeight = QFontMetricsF(clockFont).height();
  const double captionHeight = QFontMetricsF(captionFont).height();
  const double top = (height() - clockHeight - captionHeight) / 2;
  painter.setFont(clockFont);
  painter.setPen(clockStyle.color);
  painter.drawText(QRectF(textLeft, top, textWidth, clockHeight), Qt::AlignLeft | Qt::AlignVCenter,
                   preview->clock);
  painter.setFont(captionFont);
  painter.setPen(captionStyle.color);
  painter.drawText(QRectF(textLeft, top + clockHeight, textWidth, captionHeight),
                   Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetricsF(captionFont).elidedText(preview->caption, Qt::ElideRight, textWidth));
  painter.setOpacity(1);
}

void SharedTimerButton::_onOpenSignal() {
  if (_openScheduled) return;
  _openScheduled = true;
  // After the frame in which the request came.
  QTimer::singleShot(0, this, [this] {
    _openScheduled = false;
    if (isVisible() && !_open) _openPanel();
  });
}

void SharedTimerButton::_openPanel() {
  if (_open || !_controller || _controller->disposed() || !isVisible()) return;
  QWidget* window = this->window();
  const QRect button(mapTo(window, QPoint(0, 0)), size());
  const TimerPanelPlacement placement = timerPanelPlacement(window->size(), button);
  _open = true;
  DvRouteOptions options;
  options.placement = DvRoutePlacement::heldByCorner;
  options.dimmed = false;
  options.dismissible = true;
  options.anchor = button;
  options.margin = 0;
  options.enterMs = kPanelMs;
  options.enterScale = kPanelScale;
  options.barrierLabel = QStringLiteral("Cerrar temporizador");
  QPointer<SharedTimerController> controller = _controller;
  SharedTimerPanelSources sources = _sources;
  // The placement reads the card through the route, known once it is made.
  auto holder = std::make_shared<QPointer<DvRoute>>();
  options.place = [placement, holder](QSize screen) {
    QWidget* card = *holder ? (*holder)->card() : nullptr;
    return placement.place(screen, [card](int width) { return card ? card->heightForWidth(width) : 0; });
  };
  DvRoute* route = DvRoute::push(
      this,
      [controller, sources, holder](DvRoute* self) -> QWidget* {
        *holder = self;
        SharedTimerPanelSources wrapped = sources;
        QPointer<DvRoute> closing(self);
        wrapped.onOpenTask = [closing, open = sources.onOpenTask](const TaskItem& task) {
          if (closing) closing->dismiss();
          if (open) open(task);
        };
        return new SharedTimerPanel(*controller, std::move(wrapped));
      },
      options);
  if (!route) {
    _open = false;
    return;
  }
  _route = route;
  dvWhenClosed(this, route, [this](const std::optional<QString>&) { _open = false; });
}

}  // namespace dravel
