#include "app/ui/controls/dv_status.h"

#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>

#include "app/platform/diagnostics.h"
#include "app/ui/foundation/dv_ai_paint.h"
#include "app/ui/foundation/dv_environment.h"
#include "app/ui/foundation/dv_tokens.h"
#include "app/ui/overlays/dv_dialog.h"

namespace dravel {

namespace {

constexpr double kSpinnerStroke = 2, kRowIcon = 16, kRowSpinner = 14;
constexpr double kSliderTrack = 4, kSliderThumb = 14, kSliderHeight = 24;
const QString kDetailTitle = QStringLiteral("Detalle");
const QString kClose = QStringLiteral("Cerrar");
const QString kBusyLabel = QStringLiteral("Guardando");
const QString kUnsaved = QStringLiteral("Sin guardar");
const QString kProgressLabel = QStringLiteral("Avance");
// The AI pulse's sparkle sits at the bar's right end.
constexpr QPointF kPulseSparkle(1, 0);

DvRowStatus::DetailPresenter& sharedPresenter() {
  static DvRowStatus::DetailPresenter presenter = showDvRowStatusDetail;
  return presenter;
}

double finiteOr0(double v) { return std::isfinite(v) ? v : 0; }

QString percentText(double fraction) {
  return QString::number(static_cast<int>(std::lround(std::clamp(fraction, 0.0, 1.0) * 100))) +
         QLatin1Char('%');
}

void paintBar(QPainter& painter, const QRectF& area, double fraction, const QColor& color,
              const QColor& track, double thickness) {
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF bar(area.left(), area.center().y() - thickness / 2, area.width(), thickness);
  dvFillRounded(painter, bar, thickness / 2, track);
  const double f = std::clamp(finiteOr0(fraction), 0.0, 1.0);
  if (f > 0)
    dvFillRounded(painter, QRectF(bar.left(), bar.top(), std::max(thickness, bar.width() * f), thickness),
                  thickness / 2, color);
}

// Roles and values of the kit's non-pressable controls for assistive technologies.
class ValueAccessible final : public QAccessibleWidget {
 public:
  ValueAccessible(QWidget* w, QAccessible::Role role, std::function<QString()> value)
      : QAccessibleWidget(w, role), _value(std::move(value)) {}
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Value) return _value();
    return QAccessibleWidget::text(t);
  }

 private:
  std::function<QString()> _value;
};

QAccessibleInterface* statusFactory(const QString&, QObject* object) {
  if (auto* w = qobject_cast<DvSubtaskProgress*>(object)) {
    return new ValueAccessible(w, QAccessible::ProgressBar, [w] { return w->accessibleValue(); });
  }
  if (auto* w = qobject_cast<DvProgressBar*>(object)) {
    return new ValueAccessible(w, QAccessible::ProgressBar, [w] { return percentText(w->value()); });
  }
  if (auto* w = qobject_cast<DvSlider*>(object)) {
    return new ValueAccessible(w, QAccessible::Slider, [w] { return QString::number(w->value()); });
  }
  if (auto* w = qobject_cast<DvSpinner*>(object)) {
    return new ValueAccessible(w, QAccessible::Animation, [] { return QString(); });
  }
  return nullptr;
}

void installStatusAccessibility() {
  static const bool installed = [] {
    QAccessible::installFactory(statusFactory);
    return true;
  }();
  (void)installed;
}

}  // namespace

// ---- DvSpinner

DvSpinner::DvSpinner(double size, QWidget* parent)
    : QWidget(parent), _size(size), _ticker([this] { update(); }, this) {
  installStatusAccessibility();
  dvFollowEnvironment(this);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void DvSpinner::setColor(const QColor& color) {
  _color = color;
  update();
}

void DvSpinner::setLabel(const QString& label) { setAccessibleName(label); }

QSize DvSpinner::sizeHint() const {
  const int side = static_cast<int>(std::ceil(DvTokens::px(this, _size)));
  return {side, side};
}

void DvSpinner::showEvent(QShowEvent*) { _ticker.setRunning(true); }
void DvSpinner::hideEvent(QHideEvent*) { _ticker.setRunning(false); }

void DvSpinner::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QColor color = _color.isValid() ? _color : DravelPalette::of(this).accent;
  const double side = DvTokens::px(this, _size);
  dvPaintSpinner(painter, QRectF((width() - side) / 2, (height() - side) / 2, side, side), color,
                 DvTicker::phase(), DvTokens::px(this, kSpinnerStroke));
}

// ---- DvProgressBar

DvProgressBar::DvProgressBar(double value, QWidget* parent) : QWidget(parent), _value(0) {
  installStatusAccessibility();
  dvFollowEnvironment(this);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setValue(value);
}

void DvProgressBar::setValue(double value) {
  _value = std::clamp(finiteOr0(value), 0.0, 1.0);
  update();
}

void DvProgressBar::setColor(const QColor& color) {
  _color = color;
  update();
}

void DvProgressBar::setTrackColor(const QColor& color) {
  _track = color;
  update();
}

void DvProgressBar::setThickness(double thickness) {
  _thickness = thickness;
  updateGeometry();
  update();
}

QSize DvProgressBar::sizeHint() const {
  return {120, static_cast<int>(std::ceil(DvTokens::px(this, _thickness)))};
}

void DvProgressBar::paintEvent(QPaintEvent*) {
  const auto& p = DravelPalette::of(this);
  QPainter painter(this);
  paintBar(painter, QRectF(rect()), _value, _color.isValid() ? _color : p.accent,
           _track.isValid() ? _track : p.surfaceHover, DvTokens::px(this, _thickness));
}

// ---- DvSlider

DvSlider::DvSlider(double value, OnChanged onChanged, double min, double max, QWidget* parent)
    : QWidget(parent), _value(value), _min(min), _max(max > min ? max : min + 1), _step((_max - _min) / 10) {
  installStatusAccessibility();
  dvFollowEnvironment(this);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setOnChanged(std::move(onChanged));
  setValue(value);
}

void DvSlider::setValue(double value) {
  _value = std::clamp(finiteOr0(value), _min, _max);
  update();
}

void DvSlider::setOnChanged(OnChanged onChanged) {
  _onChanged = std::move(onChanged);
  setFocusPolicy(_onChanged ? Qt::StrongFocus : Qt::NoFocus);
  if (_onChanged) {
    setCursor(Qt::PointingHandCursor);
  } else {
    unsetCursor();
  }
  update();
}

QSize DvSlider::sizeHint() const { return {160, DvTokens::ipx(this, kSliderHeight)}; }

QRectF DvSlider::track() const {
  const double thumb = DvTokens::px(this, kSliderThumb);
  return QRectF(thumb / 2 + 1, height() / 2.0, std::max(0.0, width() - thumb - 2), 0);
}

void DvSlider::report(double value) {
  value = std::clamp(finiteOr0(value), _min, _max);
  // During a drag the owner may not have applied the last value yet.
  const double current = _dragging && _reportedInDrag ? _lastReported : _value;
  if (value == current) return;
  if (_dragging) {
    _reportedInDrag = true;
    _lastReported = value;
  }
  OnChanged notify = _onChanged;
  if (notify) notify(value);
}

void DvSlider::moveTo(double x) {
  const QRectF t = track();
  const double f = t.width() > 0 ? std::clamp((x - t.left()) / t.width(), 0.0, 1.0) : 0;
  report(_min + f * (_max - _min));
}

void DvSlider::mousePressEvent(QMouseEvent* event) {
  if (!_onChanged || !isEnabled() || event->button() != Qt::LeftButton) {
    event->ignore();
    return;
  }
  _dragging = true;
  _reportedInDrag = false;
  _focusVisible = false;
  moveTo(event->position().x());
}

void DvSlider::mouseMoveEvent(QMouseEvent* event) {
  if (_dragging) moveTo(event->position().x());
}

void DvSlider::mouseReleaseEvent(QMouseEvent* event) {
  if (!_dragging) return;
  moveTo(event->position().x());
  _dragging = false;
  OnChanged end = _onChangeEnd;
  if (end) end(_value);
}

void DvSlider::keyPressEvent(QKeyEvent* event) {
  if (!_onChanged || !isEnabled()) return QWidget::keyPressEvent(event);
  switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Down:
      report(_value - _step);
      break;
    case Qt::Key_Right:
    case Qt::Key_Up:
      report(_value + _step);
      break;
    case Qt::Key_Home:
      report(_min);
      break;
    case Qt::Key_End:
      report(_max);
      break;
    default:
      return QWidget::keyPressEvent(event);
  }
  _focusVisible = true;
  update();
}

void DvSlider::focusInEvent(QFocusEvent* event) {
  _focusVisible = event->reason() != Qt::MouseFocusReason;
  update();
}

void DvSlider::focusOutEvent(QFocusEvent*) {
  _focusVisible = false;
  update();
}

void DvSlider::paintEvent(QPaintEvent*) {
  const auto& p = DravelPalette::of(this);
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const bool on = _onChanged && isEnabled();
  if (!on) painter.setOpacity(DvTokens::disabledOpacity);
  const QRectF t = track();
  const double f = (_value - _min) / (_max - _min);
  const double thick = DvTokens::px(this, kSliderTrack);
  paintBar(painter, QRectF(t.left(), 0, t.width(), height()), f, p.accent, p.surfaceHover, thick);
  const double thumb = DvTokens::px(this, kSliderThumb);
  const QRectF knob(t.left() + t.width() * f - thumb / 2, (height() - thumb) / 2, thumb, thumb);
  painter.setPen(QPen(p.accent, DvTokens::px(this, 2)));
  painter.setBrush(p.surface);
  painter.drawEllipse(knob.adjusted(1, 1, -1, -1));
  painter.setOpacity(1);
  const double ring = DvTokens::px(this, DvTokens::focusRing);
  dvPaintFocusRing(painter, this, knob.adjusted(-ring, -ring, ring, ring).intersected(QRectF(rect())),
                   thumb / 2 + ring, _focusVisible && hasFocus());
}

// ---- DvRowStatus

DvRowStatus::DvRowStatus(QWidget* parent)
    : DvPressable(parent), _busyLabel(kBusyLabel), _ticker([this] { update(); }, this) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  setOnTap([this] {
    const DvRowStatusDetail d = detail();
    DetailPresenter show = _onDetail ? _onDetail : sharedPresenter();
    if (show) show(this, d);
  });
  refresh();
}

void DvRowStatus::setDetailPresenter(DetailPresenter presenter) {
  sharedPresenter() = presenter ? std::move(presenter) : DetailPresenter(showDvRowStatusDetail);
}

void DvRowStatus::setBusy(bool busy) {
  if (busy == _busy) return;
  _busy = busy;
  _armed = false;
  _arm.cancel();
  if (busy) {
    // A short save never flashes a spinner.
    QPointer<DvRowStatus> self(this);
    _arm = DvMotion::clock().callAfter(_armDelayMs, [self] {
      if (!self) return;
      self->_armed = true;
      self->refresh();
    });
  }
  refresh();
}

void DvRowStatus::setMessage(const QString& message) {
  _message = message;
  refresh();
}

void DvRowStatus::setLabel(const QString& label) {
  _label = label;
  refresh();
}

void DvRowStatus::setTone(DvTone tone) {
  _tone = tone;
  refresh();
}

void DvRowStatus::setActions(std::vector<DvRowStatusAction> actions) { _actions = std::move(actions); }

void DvRowStatus::setBusyLabel(const QString& label) {
  _busyLabel = label;
  refresh();
}

QString DvRowStatus::shownIcon() const {
  if (_message.isEmpty()) return {};
  switch (_tone) {
    case DvTone::danger:
      return QStringLiteral("alert-circle");
    case DvTone::warning:
      return QStringLiteral("alert-triangle");
    default:
      return QStringLiteral("info");
  }
}

DvRowStatusDetail DvRowStatus::detail() const {
  DvRowStatusDetail d;
  d.title = _label.isEmpty() ? kDetailTitle : _label;
  d.message = _message;
  d.tone = _tone;
  d.buttons.push_back({kClose, _actions.empty(), {}});
  for (size_t i = 0; i < _actions.size(); ++i) {
    d.buttons.push_back({_actions[i].label, i + 1 == _actions.size(), _actions[i].onPressed});
  }
  return d;
}

void DvRowStatus::refresh() {
  const bool hasMessage = !_message.isEmpty();
  setEnabled(hasMessage);
  setToolTip(hasMessage ? _message : QString());
  setSemanticLabel(hasMessage ? _message : (spinnerShown() ? _busyLabel : QString()));
  _ticker.setRunning(spinnerShown());
  update();
}

QSize DvRowStatus::sizeHint() const {
  const int side = DvTokens::ipx(this, kSlot);
  return {side, side};
}

void DvRowStatus::paintEvent(QPaintEvent*) {
  const auto& p = DravelPalette::of(this);
  const auto st = state();
  const double s = DvEnvironment::of(this).scale();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF r = QRectF(rect());
  if (!_message.isEmpty()) {
    if (st.hovered || st.pressed)
      dvFillRounded(painter, r, DvTokens::rSm * s, dvWithAlpha(p.surfaceHover, hoverAmount()));
    const QColor color =
        _tone == DvTone::neutral || _tone == DvTone::violet ? p.textMuted : dvToneColor(_tone);
    dvPaintIcon(painter, r, DvIconRef(shownIcon()), kRowIcon * s, color);
    dvPaintFocusRing(painter, this, r, DvTokens::rSm * s, st.focused);
  } else if (spinnerShown()) {
    const double side = kRowSpinner * s;
    dvPaintSpinner(painter, QRectF(r.center().x() - side / 2, r.center().y() - side / 2, side, side),
                   p.textMuted, DvTicker::phase(), kSpinnerStroke * s);
  }
}

// ---- DvAutosaveIndicator

DvAutosaveIndicator::DvAutosaveIndicator(QWidget* parent)
    : QWidget(parent), _row(new DvRowStatus(this)), _failureText(kUnsaved) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  _row->setLabel(kUnsaved);
  _row->setTone(DvTone::warning);
  refresh();
}

void DvAutosaveIndicator::setStatus(AutosaveStatus status) {
  _status = status;
  refresh();
}

void DvAutosaveIndicator::setFailureText(const QString& text) {
  _failureText = text.isEmpty() ? kUnsaved : text;
  refresh();
}

void DvAutosaveIndicator::setErrorText(const QString& text) {
  _errorText = text;
  refresh();
}

void DvAutosaveIndicator::setActions(std::vector<DvRowStatusAction> actions) {
  _actions = std::move(actions);
  refresh();
}

void DvAutosaveIndicator::refresh() {
  _row->setBusy(_status == AutosaveStatus::saving);
  if (!_errorText.isEmpty()) {
    _row->setMessage(_errorText);
    _row->setActions({});
  } else if (_status == AutosaveStatus::error) {
    _row->setMessage(_failureText);
    _row->setActions(_actions);
  } else {
    _row->setMessage({});
    _row->setActions({});
  }
}

QSize DvAutosaveIndicator::sizeHint() const { return _row->sizeHint(); }

void DvAutosaveIndicator::resizeEvent(QResizeEvent*) { _row->setGeometry(rect()); }

// ---- DvSubtaskProgress

DvSubtaskProgress::DvSubtaskProgress(QWidget* parent)
    : QWidget(parent), _done(0), _fraction(0), _pulse(0) {
  connect(&_pulse, &DvAnimation::valueChanged, this, qOverload<>(&QWidget::update));
  installStatusAccessibility();
  dvFollowEnvironment(this);
  setAccessibleName(kProgressLabel);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  connect(&_fraction, &DvAnimation::valueChanged, this, [this] {
    update();
    emit shownChanged(shownDone(), shownFraction());
  });
}

void DvSubtaskProgress::setProgress(const QString& id, int done, int total) {
  total = std::max(0, total);
  done = std::clamp(done, 0, std::max(total, 0));
  const double fraction = total > 0 ? static_cast<double>(done) / total : 0;
  const bool sameId = _hasId && id == _id;
  const bool doneChanged = sameId && std::lround(_done.target()) != done;
  _id = id;
  _hasId = true;
  _total = total;
  const int duration = doneChanged ? DvMotion::d(this, kAnimationMs) : 0;
  _done.animateTo(done, duration, QEasingCurve::OutCubic);
  _fraction.animateTo(fraction, duration, QEasingCurve::OutCubic);
  if (doneChanged) takeMark();
  update();
}

void DvSubtaskProgress::setEffectMark(const QString& key, MarkTaker taker) {
  _effectKey = key;
  _takeMark = std::move(taker);
}

void DvSubtaskProgress::takeMark() {
  if (_effectKey.isEmpty() || !_takeMark || !_takeMark(_effectKey)) return;
  if (DvMotion::reduced(this)) {
    syncDiag(QStringLiteral("ai skipped key=") + _effectKey + QStringLiteral(" reason=reduced-motion"));
    return;
  }
  _pulse.setValue(0);
  _pulse.animateTo(1, DvAiEffectSpec::subtaskProgress().lengthMs, QEasingCurve::Linear);
}

void DvSubtaskProgress::setColor(const QColor& color) {
  _color = color;
  update();
}

void DvSubtaskProgress::setTrackColor(const QColor& color) {
  _track = color;
  update();
}

void DvSubtaskProgress::setThickness(double thickness) {
  _thickness = thickness;
  updateGeometry();
  update();
}

int DvSubtaskProgress::shownDone() const { return static_cast<int>(std::lround(_done.value())); }
double DvSubtaskProgress::shownFraction() const { return _fraction.value(); }
QString DvSubtaskProgress::accessibleValue() const { return percentText(_fraction.target()); }

QSize DvSubtaskProgress::sizeHint() const {
  return {120, static_cast<int>(std::ceil(DvTokens::px(this, _thickness)))};
}

void DvSubtaskProgress::paintEvent(QPaintEvent*) {
  const auto& p = DravelPalette::of(this);
  QPainter painter(this);
  paintBar(painter, QRectF(rect()), shownFraction(), _color.isValid() ? _color : p.accent,
           _track.isValid() ? _track : p.surfaceHover, DvTokens::px(this, _thickness));
  if (_pulse.running()) {
    const double scale = DvEnvironment::of(this).scale();
    DvAiGlowPainter{
        &DvAiEffectSpec::subtaskProgress(), p.accent, p.isDark, height() / scale / 2, kPulseSparkle, scale}
        .paint(painter, QRectF(rect()), _pulse.value());
  }
}

}  // namespace dravel
