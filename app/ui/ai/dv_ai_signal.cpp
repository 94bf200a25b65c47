#include "app/ui/ai/dv_ai_signal.h"

#include <QFontMetricsF>
#include <QGraphicsEffect>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <limits>

#include "app/state/signals/task_signals_controller.h"
#include "app/ui/foundation/dv_ai_paint.h"
#include "app/ui/foundation/dv_environment.h"
#include "app/ui/foundation/dv_tokens.h"
#include "app/ui/overlays/dv_tooltip.h"

namespace dravel {

namespace {

constexpr double kHeight = 20, kCompactHeight = 18;
constexpr double kIcon = 11, kCompactIcon = 10;
constexpr double kPad = 7, kCompactPad = 6, kIconOnlyPad = 3, kIconOnlyCountPad = 5;
constexpr double kLabelGap = 4, kCompactLabelGap = 3, kCountGap = 3, kWarningGap = 4, kIconOnlyWarningGap = 2;
constexpr double kBorder = 1;
constexpr double kTextSize = 11, kCompactTextSize = 10.5, kTextLineHeight = 1.2;
constexpr double kHoverTint = 0.08;
const QColor kWarningColor = QColor::fromRgba(0xFFC98A1B);
// The arrival: fade and growth over its first 30 %, from 0.86 of the size.
constexpr double kEnterShare = 0.3, kEnterScale = 0.86;
// The exit after a hold: shrinks by 0.4 and fades.
constexpr double kExitShrink = 0.4;
// The hold fill and its outline, dark and light.
constexpr double kHoldFillDark = 0.3, kHoldFillLight = 0.2, kHoldLineDark = 0.7, kHoldLineLight = 0.55;
const QString kSemanticPrefix = QStringLiteral("Aviso de IA: ");
const QString kHoldHint = QStringLiteral(". Mantén pulsado para descartar");

double scaleOf(const QWidget* widget) { return DvEnvironment::of(widget).scale(); }

// Width of digits drawn in equal cells, as tabular figures set them.
double tabularWidth(const QFontMetricsF& metrics, const QString& text) {
  double cell = 0;
  for (char d = '0'; d <= '9'; ++d) cell = std::max(cell, metrics.horizontalAdvance(QLatin1Char(d)));
  double width = 0;
  for (QChar ch : text) width += ch.isDigit() ? cell : metrics.horizontalAdvance(ch);
  return width;
}

struct Measure {
  double icon, pad, gap, height;
};

Measure measureOf(bool compact, bool iconOnly, int count) {
  const double pad =
      iconOnly ? (count < 2 ? kIconOnlyPad : kIconOnlyCountPad) : (compact ? kCompactPad : kPad);
  return {compact ? kCompactIcon : kIcon, pad, compact ? kCompactLabelGap : kLabelGap,
          compact ? kCompactHeight : kHeight};
}

// The natural width in logical pixels, the label's width given.
double naturalWidth(const Measure& m, bool iconOnly, double labelWidth, int count, double countWidth,
                    bool warning) {
  double width = 2 * m.pad + 2 * kBorder + m.icon;
  if (!iconOnly) width += m.gap + labelWidth;
  if (count >= 2) width += kCountGap + countWidth;
  if (warning) width += (iconOnly ? kIconOnlyWarningGap : kWarningGap) + m.icon;
  return width;
}

double countWidthOf(const QWidget* context, const DvTextStyle& style, int count) {
  if (count < 2) return 0;
  return tabularWidth(QFontMetricsF(style.fontFor(context)), QString::number(count)) / scaleOf(context);
}

}  // namespace

// ---- DvAiSignalIcon

DvAiSignalIcon::DvAiSignalIcon(const DvSignalStyle& style, double size, QWidget* parent)
    : QWidget(parent), _style(style), _size(size), _ticker([this] { update(); }, this) {
  setObjectName(QStringLiteral("ai-signal-icon"));
  setAttribute(Qt::WA_TransparentForMouseEvents);
  dvFollowEnvironment(this, [this] { decide(); });
}

void DvAiSignalIcon::setStyle(const DvSignalStyle& style) {
  const bool spinsChanged = style.spins != _style.spins;
  _style = style;
  if (spinsChanged) decide();
  update();
}

void DvAiSignalIcon::setIconSize(double size) {
  if (size == _size) return;
  _size = size;
  updateGeometry();
  update();
}

double DvAiSignalIcon::angle() const {
  if (!_turning) return 0;
  const std::int64_t elapsed = DvMotion::clock().nowMs() - _startMs;
  return static_cast<double>(((elapsed % kTurnMs) + kTurnMs) % kTurnMs) / kTurnMs * 360;
}

void DvAiSignalIcon::decide() {
  const bool turn = _style.spins && !DvMotion::reduced(this);
  if (turn != _turning) {
    _turning = turn;
    if (turn) _startMs = DvMotion::clock().nowMs();
  }
  _ticker.setRunning(_turning && isVisible());
  update();
}

void DvAiSignalIcon::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  decide();
}

void DvAiSignalIcon::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  _ticker.setRunning(false);
}

QSize DvAiSignalIcon::sizeHint() const {
  const int side = static_cast<int>(std::ceil(_size * scaleOf(this)));
  return {side, side};
}

void DvAiSignalIcon::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  const QRectF area(rect());
  if (_turning) {
    painter.translate(area.center());
    painter.rotate(angle());
    painter.translate(-area.center());
  }
  dvPaintIcon(painter, area, _style.icon, _size * scaleOf(this), _style.color);
}

// ---- The pill's parts

// One line of plain text in a kit style, cut with an ellipsis; figures in
// equal cells when tabular.
class DvAiSignalPill::Text final : public QWidget {
 public:
  Text(QWidget* parent, bool tabular) : QWidget(parent), _tabular(tabular) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }
  void set(const QString& text, const DvTextStyle& style) {
    _text = text;
    _style = style;
    update();
  }
  [[nodiscard]] QString text() const { return _text; }
  // The text as painted now.
  [[nodiscard]] QString shown() const {
    if (_tabular) return _text;
    return QFontMetricsF(_style.fontFor(this)).elidedText(_text, Qt::ElideRight, width());
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QFont font = _style.fontFor(this);
    painter.setFont(font);
    painter.setPen(_style.color);
    if (!_tabular) {
      painter.drawText(QRectF(rect()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown());
      return;
    }
    const QFontMetricsF metrics(font);
    double cell = 0;
    for (char d = '0'; d <= '9'; ++d) cell = std::max(cell, metrics.horizontalAdvance(QLatin1Char(d)));
    double x = 0;
    for (QChar ch : _text) {
      const double w = ch.isDigit() ? cell : metrics.horizontalAdvance(ch);
      painter.drawText(QRectF(x, 0, w, height()), Qt::AlignCenter | Qt::TextSingleLine, QString(ch));
      x += w;
    }
  }

 private:
  bool _tabular;
  QString _text;
  DvTextStyle _style;
};

// The warning icon: its tooltip and accessible name are the warning; presses
// pass through to the pill.
class DvAiSignalPill::Warning final : public QWidget {
 public:
  explicit Warning(QWidget* parent) : QWidget(parent) { setObjectName(QStringLiteral("ai-signal-warning")); }
  void set(const QString& text, double size) {
    _text = text;
    _size = size;
    setToolTip(text);
    setAccessibleName(text);
    update();
  }

 protected:
  bool event(QEvent* event) override {
    if (event->type() == QEvent::ToolTip) {
      if (!_text.isEmpty()) DvTooltip::showFor(this, _text);
      return true;
    }
    if (event->type() == QEvent::Leave) DvTooltip::hideFor(this);
    return QWidget::event(event);
  }
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    dvPaintIcon(painter, QRectF(rect()), DvSignalIcons::warning(), _size, kWarningColor);
  }

 private:
  QString _text;
  double _size = kIcon;
};

// The fill that grows while the pill is held.
class DvAiSignalPill::HoldFill final : public QWidget {
 public:
  explicit HoldFill(DvAiSignalPill* pill) : QWidget(pill), _pill(pill) {
    setObjectName(QStringLiteral("ai-signal-hold"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    const double progress = std::clamp(_pill->holdProgress(), 0.0, 1.0);
    const bool dark = DravelPalette::of(this).isDark;
    const QColor color = _pill->_style.color;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double s = scaleOf(this);
    painter.scale(s, s);
    const double w = width() / s, h = height() / s;
    QPainterPath outline;
    outline.addRoundedRect(QRectF(0, 0, w, h), h / 2, h / 2);
    painter.save();
    painter.setClipPath(outline);
    painter.fillRect(QRectF(0, 0, w * progress, h),
                     dvWithAlpha(color, dark ? kHoldFillDark : kHoldFillLight));
    painter.restore();
    painter.setPen(QPen(dvWithAlpha(color, (dark ? kHoldLineDark : kHoldLineLight) * progress), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(0.5, 0.5, w - 1, h - 1), h / 2 - 0.5, h / 2 - 0.5);
  }

 private:
  DvAiSignalPill* _pill;
};

// Fades and scales the whole pill (children included) about its centre, and
// lays the shimmer over it while it arrives.
class DvAiSignalPill::Motion final : public QGraphicsEffect {
 public:
  explicit Motion(DvAiSignalPill* pill) : QGraphicsEffect(pill), _pill(pill) {}

 protected:
  void draw(QPainter* painter) override {
    QPoint offset;
    const QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
    if (pixmap.isNull()) return;
    const QRectF box = _pill->boxRect();
    const double scale = _pill->motionScale();
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->setOpacity(painter->opacity() * _pill->motionOpacity());
    painter->translate(box.center());
    painter->scale(scale, scale);
    painter->translate(-box.center());
    painter->drawPixmap(offset, pixmap);
    if (_pill->_enter) {
      const auto& palette = DravelPalette::of(_pill);
      DvAiShimmerPainter{palette.accent, palette.isDark, scaleOf(_pill)}.paint(*painter, box,
                                                                               _pill->_enter->value());
    }
    painter->restore();
  }

 private:
  DvAiSignalPill* _pill;
};

// ---- DvAiSignalPill

DvAiSignalPill::DvAiSignalPill(DvAiSignalPillOptions options, QWidget* parent)
    : DvPressable(parent),
      _options(std::move(options)),
      _hold(new DvAnimation(0, this)),
      _exit(new DvAnimation(0, this)),
      _icon(new DvAiSignalIcon(DvSignalStyle{}, kIcon, this)),
      _label(new Text(this, false)),
      _count(new Text(this, true)),
      _warning(new Warning(this)),
      _holdView(new HoldFill(this)) {
  _count->setObjectName(QStringLiteral("ai-signal-count"));
  _label->setObjectName(QStringLiteral("ai-signal-label"));
  setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
  // A long press must never also count as a tap; its release opens the pill.
  setOnLongPress([] {});
  setOnLongPressUp([this] { onLongPressUp(); });
  connect(_hold, &DvAnimation::valueChanged, this, [this] { refreshHoldView(); });
  connect(_hold, &DvAnimation::finished, this, [this] { onHold(); });
  connect(_exit, &DvAnimation::valueChanged, this, [this] { refreshMotion(); });
  connect(_exit, &DvAnimation::finished, this, [this] {
    if (_dismissing) onExitDone();
  });
  dvFollowEnvironment(this, [this] { restyle(); });
  restyle();
}

DvAiSignalPill::~DvAiSignalPill() = default;

void DvAiSignalPill::setOptions(DvAiSignalPillOptions options) {
  const bool pulseAgain = options.pulse && !_options.pulse;
  _options = std::move(options);
  restyle();
  if (pulseAgain && _dependenciesSeen) startEnter();
}

DvSignalStyle DvAiSignalPill::styleOf(const DravelPalette& palette) const {
  if (_options.group) return DvSignalStyle::group(palette, *_options.group);
  return DvSignalStyle::of(palette, _options.signal ? _options.signal->kind : TaskSignalKind::needsReview);
}

DvTextStyle DvAiSignalPill::textStyle(const DvSignalStyle& style, bool compact) {
  DvTextStyle text = DvText::caption(style.color, style.emphasis ? 600 : 500);
  text.size = compact ? kCompactTextSize : kTextSize;
  text.lineHeight = kTextLineHeight;
  return text;
}

DvTextStyle DvAiSignalPill::countStyle(const DvSignalStyle& style, bool compact) {
  return textStyle(style, compact).withWeight(600);
}

int DvAiSignalPill::widthOf(const QWidget* context, const DvSignalStyle& style, bool compact, int count,
                            bool warning, bool iconOnly) {
  return widthFor(context, style, style.label, compact, count, warning, iconOnly);
}

int DvAiSignalPill::widthFor(const QWidget* context, const DvSignalStyle& style, const QString& label,
                             bool compact, int count, bool warning, bool iconOnly) {
  const double labelWidth =
      iconOnly ? 0 : dvTextWidth(context, label, textStyle(style, compact)) / scaleOf(context);
  const double countWidth = countWidthOf(context, countStyle(style, compact), count);
  const Measure m = measureOf(compact, iconOnly, count);
  return static_cast<int>(std::ceil(naturalWidth(m, iconOnly, labelWidth, count, countWidth, warning))) + 1;
}

DvAiSignalPill::Layout DvAiSignalPill::layoutFor(double available) const {
  const double s = scaleOf(this);
  const bool compact = _options.compact;
  const int count = _options.count;
  const bool warning = _options.warning.has_value();
  Layout out;
  const QString label = compact ? _style.shortLabel : _style.label;
  const auto widthWith = [&](bool iconOnly) {
    return widthFor(this, _style, label, compact, count, warning, iconOnly) * s;
  };
  // A compact pill keeps its label while it is given its whole width or at
  // least the minimum; narrower, it shows only its icon.
  out.iconOnly =
      _options.iconOnly || (compact && available < kCompactMinWidth * s && available < widthWith(false));
  out.width = widthWith(out.iconOnly);
  const Measure m = measureOf(compact, out.iconOnly, count);
  const double labelWidth = out.iconOnly ? 0 : dvTextWidth(this, label, textStyle(_style, compact)) / s;
  const double countWidth = countWidthOf(this, countStyle(_style, compact), count);
  const double natural = naturalWidth(m, out.iconOnly, labelWidth, count, countWidth, warning);

  const double boxWidth = std::min(available, out.width) / s;
  const double top = (height() / s - m.height) / 2;
  const auto at = [&](double x, double w, double h) {
    return QRectF(x * s, (top + (m.height - h) / 2) * s, w * s, h * s);
  };
  double x = kBorder + m.pad;
  out.icon = at(x, m.icon, m.icon);
  x += m.icon;
  if (!out.iconOnly) {
    // The label gives way when space is short; what follows it stays whole.
    const double shown = std::clamp(boxWidth - (natural - labelWidth), 0.0, labelWidth);
    out.label = at(x + m.gap, shown, m.height);
    x += m.gap + shown;
  }
  if (count >= 2) {
    out.count = at(x + kCountGap, countWidth, m.height);
    x += kCountGap + countWidth;
  }
  if (warning) {
    out.warning = at(x + (out.iconOnly ? kIconOnlyWarningGap : kWarningGap), m.icon, m.icon);
  }
  return out;
}

QRectF DvAiSignalPill::boxRect() const {
  const double s = scaleOf(this);
  const Layout l = layoutFor(width());
  const double h = (_options.compact ? kCompactHeight : kHeight) * s;
  return QRectF(0, (height() - h) / 2, std::min<double>(width(), l.width), h);
}

bool DvAiSignalPill::iconOnlyShown() const { return layoutFor(width()).iconOnly; }

QSize DvAiSignalPill::sizeHint() const {
  const double s = scaleOf(this);
  const Layout l = layoutFor(std::numeric_limits<double>::infinity());
  const double h = (_options.compact ? kCompactHeight : kHeight) * s;
  return {static_cast<int>(std::ceil(std::max(l.width, h) - 1e-9)), static_cast<int>(std::ceil(h))};
}

QSize DvAiSignalPill::minimumSizeHint() const {
  const double s = scaleOf(this);
  const double h = (_options.compact ? kCompactHeight : kHeight) * s;
  const Layout l = layoutFor(_options.compact ? 0 : std::numeric_limits<double>::infinity());
  const double least = _options.compact || _options.iconOnly ? l.width : h;
  return {static_cast<int>(std::ceil(std::max(least, h) - 1e-9)), static_cast<int>(std::ceil(h))};
}

void DvAiSignalPill::restyle() {
  _style = styleOf(DravelPalette::of(this));
  const bool compact = _options.compact;
  _icon->setStyle(_style);
  _icon->setIconSize(compact ? kCompactIcon : kIcon);
  _label->set(compact ? _style.shortLabel : _style.label, textStyle(_style, compact));
  _count->set(QString::number(_options.count), countStyle(_style, compact));
  _count->setVisible(_options.count >= 2);
  _warning->set(_options.warning.value_or(QString()), (compact ? kCompactIcon : kIcon) * scaleOf(this));
  _warning->setVisible(_options.warning.has_value());
  setOnTap(_options.onTap);
  QString counted = _style.label;
  if (_options.count >= 2) counted += QStringLiteral(", ") + QString::number(_options.count);
  setSemanticLabel(kSemanticPrefix + counted + (_options.onDismiss ? kHoldHint : QString()));
  updateGeometry();
  placeContent();
  update();
}

void DvAiSignalPill::placeContent() {
  const Layout l = layoutFor(width());
  _icon->setGeometry(l.icon.toAlignedRect());
  _label->setVisible(!l.iconOnly);
  if (!l.iconOnly) _label->setGeometry(l.label.toAlignedRect());
  if (_options.count >= 2) _count->setGeometry(l.count.toAlignedRect());
  if (_options.warning) _warning->setGeometry(l.warning.toAlignedRect());
  // The icon-only box names its signal on hover.
  setToolTip(l.iconOnly ? _style.label : QString());
  _holdView->setGeometry(boxRect().toAlignedRect());
  _holdView->raise();
}

void DvAiSignalPill::resizeEvent(QResizeEvent* event) {
  DvPressable::resizeEvent(event);
  placeContent();
}

void DvAiSignalPill::showEvent(QShowEvent* event) {
  DvPressable::showEvent(event);
  if (_dependenciesSeen) return;
  _dependenciesSeen = true;
  restyle();
  if (_options.pulse) startEnter();
}

void DvAiSignalPill::hideEvent(QHideEvent* event) {
  DvPressable::hideEvent(event);
  cancelHold();
}

void DvAiSignalPill::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF box = boxRect();
  const double radius = box.height() / 2;
  dvFillRounded(painter, box, radius, _style.background);
  const DvPressState state = this->state();
  if (state.hovered || state.pressed)
    dvFillRounded(painter, box, radius, dvWithAlpha(_style.color, kHoverTint));
  dvFillRounded(painter, box, radius, QColor(), _style.border, kBorder * scaleOf(this));
  dvPaintFocusRing(painter, this, box, radius, state.focused);
}

// ---- Arrival pulse

void DvAiSignalPill::startEnter() {
  if (DvMotion::reduced(this)) return;
  if (_enter) {
    _enter->disconnect();
    _enter->deleteLater();
  }
  auto* enter = new DvAnimation(0, this);
  _enter = enter;
  connect(enter, &DvAnimation::valueChanged, this, [this] { refreshMotion(); });
  connect(enter, &DvAnimation::finished, this, [this, enter] { endEnter(enter); });
  enter->animateTo(1, kPulseMs, QEasingCurve::Linear);
  refreshMotion();
}

void DvAiSignalPill::endEnter(DvAnimation* animation) {
  if (animation != _enter) return;
  _enter = nullptr;
  animation->disconnect();
  animation->deleteLater();
  refreshMotion();
}

double DvAiSignalPill::motionOpacity() const {
  double opacity = 1;
  if (_enter) opacity *= DvAiEase::outCubic(std::clamp(_enter->value() / kEnterShare, 0.0, 1.0));
  if (_dismissing) opacity *= 1 - DvAiEase::inCubic(_exit->value());
  return opacity;
}

double DvAiSignalPill::motionScale() const {
  double scale = 1;
  if (_enter) {
    const double t = DvAiEase::outCubic(std::clamp(_enter->value() / kEnterShare, 0.0, 1.0));
    scale *= kEnterScale + (1 - kEnterScale) * t;
  }
  if (_dismissing) scale *= 1 - kExitShrink * DvAiEase::inCubic(_exit->value());
  return scale;
}

void DvAiSignalPill::refreshMotion() {
  // Under reduced motion the exit is instant: the pill is never drawn faded.
  const bool moving = _enter || (_dismissing && _exitMs > 0 && _exit->value() > 0);
  if (!moving) {
    if (_motion) setGraphicsEffect(nullptr);
    return;
  }
  if (!_motion) {
    _motion = new Motion(this);
    setGraphicsEffect(_motion);
  }
  _motion->update();
}

// ---- Hold to dismiss

double DvAiSignalPill::holdProgress() const { return _shownHold ? *_shownHold : _hold->value(); }

void DvAiSignalPill::showHold(std::optional<double> progress) {
  _shownHold = progress;
  refreshHoldView();
}

void DvAiSignalPill::refreshHoldView() {
  const bool shown = _shownHold || (_hold->value() > 0 && !DvMotion::reduced(this) && !_dismissing);
  _holdView->setVisible(shown);
  if (shown) {
    _holdView->raise();
    _holdView->update();
  }
}

void DvAiSignalPill::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && _options.onDismiss && !_dismissing && !_tracking) {
    _tracking = true;
    _downAt = event->position();
    _movedAway = false;
    _held = false;
    _hold->setValue(0);
    _hold->animateTo(1, kHoldMs, QEasingCurve::Linear);
  }
  DvPressable::mousePressEvent(event);
  // Without a tap action the pressable lets the press go; the hold keeps it.
  if (_tracking) event->accept();
}

void DvAiSignalPill::mouseMoveEvent(QMouseEvent* event) {
  if (_tracking) {
    const QPointF moved = event->position() - _downAt;
    if (std::hypot(moved.x(), moved.y()) / scaleOf(this) > kHoldTolerance) {
      _movedAway = true;
      cancelHold();
    }
  }
  DvPressable::mouseMoveEvent(event);
}

void DvAiSignalPill::mouseReleaseEvent(QMouseEvent* event) {
  const bool tracked = _tracking;
  if (tracked && event->button() == Qt::LeftButton) cancelHold();
  DvPressable::mouseReleaseEvent(event);
  if (tracked) event->accept();
}

void DvAiSignalPill::cancelHold() {
  _tracking = false;
  if (_dismissing) return;
  _hold->setValue(0);
  refreshHoldView();
}

void DvAiSignalPill::onHold() {
  if (_dismissing || _hold->value() < 1) return;
  _tracking = false;
  _dismissing = true;
  _held = true;
  refreshHoldView();
  _exit->setValue(0);
  _exitMs = DvMotion::d(this, kExitMs);
  _exit->animateTo(1, _exitMs, QEasingCurve::Linear);
}

void DvAiSignalPill::onExitDone() {
  QPointer<DvAiSignalPill> self(this);
  const auto dismiss = _options.onDismiss;
  if (dismiss) dismiss();
  if (!self) return;
  _idleAgain = DvMotion::clock().callAfter(DvMotion::kFrameMs, [self] {
    if (!self) return;
    self->_exit->setValue(0);
    self->_hold->setValue(0);
    self->_dismissing = false;
    self->refreshMotion();
    self->refreshHoldView();
  });
}

void DvAiSignalPill::onLongPressUp() {
  if (_dismissing || _held || _movedAway) return;
  const auto tap = _options.onTap;
  if (tap) tap();
}

}  // namespace dravel
