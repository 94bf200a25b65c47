#include "app/ui/controls/dv_toggles.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "app/ui/foundation/dv_environment.h"
#include "app/ui/foundation/dv_paint.h"
#include "app/ui/foundation/dv_tokens.h"

namespace dravel {

namespace {

constexpr double kBox = 16, kBoxRadius = 4, kCheckIcon = 12;
constexpr double kTrackW = 34, kTrackH = 20, kKnobInset = 2;
constexpr double kChipHeightCompact = 26, kChipHeight = 30, kChipPadX = 10, kRemoveIcon = 12;
constexpr double kSegmentedInset = 3, kSegmentedRadius = 10, kSegmentRadius = 7, kSegmentPadX = 12,
                 kSegmentIcon = 15;

const QString kRemoveLabel = QStringLiteral("Quitar");

}  // namespace

// ---- DvToggle

DvToggle::DvToggle(bool value, OnChanged onChanged, int durationMs, QWidget* parent)
    : DvPressable(parent), _value(value), _durationMs(durationMs), _on(value ? 1 : 0) {
  connect(&_on, &DvAnimation::valueChanged, this, [this] { update(); });
  setOnChanged(std::move(onChanged));
}

void DvToggle::setValue(bool value) {
  if (value == _value) return;
  _value = value;
  _on.animateTo(value ? 1 : 0, DvMotion::visible(this, _durationMs));
  update();
}

void DvToggle::setOnChanged(OnChanged onChanged) {
  _onChanged = std::move(onChanged);
  // The base runs `tapped` only with a tap action; the report happens there.
  setOnTap(_onChanged ? Action([] {}) : Action());
}

void DvToggle::tapped() {
  OnChanged report = _onChanged;
  if (report) report(!_value);
}

// ---- DvCheckbox

DvCheckbox::DvCheckbox(bool value, OnChanged onChanged, const QString& label, QWidget* parent)
    : DvToggle(value, std::move(onChanged), DvMotion::kSmall, parent), _label(label) {
  setSemanticLabel(label);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void DvCheckbox::setLabel(const QString& label) {
  _label = label;
  setSemanticLabel(label);
  updateGeometry();
  update();
}

void DvCheckbox::setLabelView(QWidget* view) {
  adoptFaceView(_labelView, view);
  updateGeometry();
  resizeEvent(nullptr);
}

void DvCheckbox::setTone(DvTone tone) {
  _tone = tone;
  update();
}

QSize DvCheckbox::sizeHint() const {
  const double s = DvEnvironment::of(this).scale();
  double w = kBox * s;
  if (_labelView) {
    w += DvTokens::gapMd * s + _labelView->sizeHint().width();
  } else if (!_label.isEmpty()) {
    w += DvTokens::gapMd * s + dvTextWidth(this, _label, DvText::body(Qt::black));
  }
  const double h = std::max<double>(DvTokens::hSm(this) * s, kBox * s);
  return {static_cast<int>(std::ceil(w)) + 2, static_cast<int>(std::lround(h))};
}

void DvCheckbox::resizeEvent(QResizeEvent*) {
  if (!_labelView) return;
  const double s = DvEnvironment::of(this).scale();
  const int x = static_cast<int>(std::ceil((kBox + DvTokens::gapMd) * s));
  const QSize hint = _labelView->sizeHint();
  _labelView->setGeometry(x, (height() - hint.height()) / 2, std::max(0, width() - x), hint.height());
}

void DvCheckbox::paintEvent(QPaintEvent*) {
  const auto& p = DravelPalette::of(this);
  const auto st = state();
  const double s = DvEnvironment::of(this).scale();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  if (!st.enabled) painter.setOpacity(DvTokens::disabledOpacity);
  const double side = kBox * s;
  const QRectF box(0.5, std::round((height() - side) / 2), side, side);
  const double t = onAmount();
  const QColor tone = dvToneAccent(_tone, p);
  const QColor idleBorder = st.hovered ? p.textFaint : p.borderStrong();
  dvFillRounded(painter, box, kBoxRadius * s, p.surface, idleBorder);
  if (t > 0) {
    painter.save();
    painter.setOpacity(painter.opacity() * t);
    dvFillRounded(painter, box, kBoxRadius * s, tone);
    dvPaintIcon(painter, box, DvIconRef("check"), kCheckIcon * s, dvOnColor(tone));
    painter.restore();
  }
  if (!_labelView && !_label.isEmpty()) {
    const double x = side + DvTokens::gapMd * s;
    dvDrawText(painter, this, QRectF(x, 0, width() - x, height()), _label, DvText::body(p.text));
  }
  painter.setOpacity(1);
  const double ring = DvTokens::focusRing * s;
  dvPaintFocusRing(painter, this, box.adjusted(-ring, -ring, ring, ring).intersected(QRectF(rect())),
                   (kBoxRadius + DvTokens::focusRing) * s, st.focused);
}

// ---- DvSwitch

DvSwitch::DvSwitch(bool value, OnChanged onChanged, QWidget* parent)
    : DvToggle(value, std::move(onChanged), DvMotion::kHover, parent) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize DvSwitch::sizeHint() const {
  const double s = DvEnvironment::of(this).scale();
  // Room for the focus ring around the track.
  const double ring = DvTokens::focusRing * 2 * s;
  return {static_cast<int>(std::ceil(kTrackW * s + ring)), static_cast<int>(std::ceil(kTrackH * s + ring))};
}

void DvSwitch::paintEvent(QPaintEvent*) {
  const auto& p = DravelPalette::of(this);
  const auto st = state();
  const double s = DvEnvironment::of(this).scale();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  if (!st.enabled) painter.setOpacity(DvTokens::disabledOpacity);
  const double t = onAmount();
  const QRectF track((width() - kTrackW * s) / 2, (height() - kTrackH * s) / 2, kTrackW * s, kTrackH * s);
  const QColor off = st.hovered ? dvShade(p.borderStrong(), p.isDark ? 0.06 : -0.06) : p.borderStrong();
  QColor fill = off;
  if (t > 0) {
    const QColor on = st.hovered ? dvShade(p.accent, p.isDark ? 0.05 : -0.05) : p.accent;
    fill = QColor::fromRgbF(static_cast<float>(off.redF() + (on.redF() - off.redF()) * t),
                            static_cast<float>(off.greenF() + (on.greenF() - off.greenF()) * t),
                            static_cast<float>(off.blueF() + (on.blueF() - off.blueF()) * t));
  }
  dvFillRounded(painter, track, track.height() / 2, fill);
  const double knob = track.height() - kKnobInset * 2 * s;
  const double x = track.left() + kKnobInset * s + (track.width() - knob - kKnobInset * 2 * s) * t;
  painter.setPen(Qt::NoPen);
  painter.setBrush(t > 0.5 ? dvOnColor(p.accent) : (p.isDark ? p.text : QColor(Qt::white)));
  painter.drawEllipse(QRectF(x, track.top() + kKnobInset * s, knob, knob));
  painter.setOpacity(1);
  const double ring = DvTokens::focusRing * s;
  dvPaintFocusRing(painter, this, track.adjusted(-ring, -ring, ring, ring), track.height() / 2 + ring,
                   st.focused);
}

// ---- DvChip

namespace {

// The chip's small remove control: a round "x" with its own hit area.
class ChipRemove final : public DvPressable {
 public:
  explicit ChipRemove(QWidget* parent) : DvPressable(parent) {}
  QColor color;

 protected:
  void paintEvent(QPaintEvent*) override {
    const auto& p = DravelPalette::of(this);
    const auto st = state();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect());
    if (st.hovered || st.pressed) {
      painter.setPen(Qt::NoPen);
      painter.setBrush(dvWithAlpha(color, p.isDark ? 0.22 : 0.14));
      painter.drawEllipse(r);
    }
    dvPaintIcon(painter, r, DvIconRef("x"), DvTokens::px(this, kRemoveIcon), color);
    dvPaintFocusRing(painter, this, r, r.height() / 2, st.focused);
  }
};

}  // namespace

DvChip::DvChip(const QString& label, Action onTap, QWidget* parent) : DvPressable(parent), _label(label) {
  setSemanticLabel(label);
  setOnTap(std::move(onTap));
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void DvChip::setLabel(const QString& label) {
  _label = label;
  setSemanticLabel(label);
  if (_remove) _remove->setSemanticLabel(kRemoveLabel + QLatin1Char(' ') + label);
  updateGeometry();
  update();
}

void DvChip::setSelected(bool selected) {
  if (_selectable && _selected == selected) return;
  _selectable = true;
  _selected = selected;
  update();
}

void DvChip::setInvertedWhenSelected(bool inverted) {
  _inverted = inverted;
  update();
}

std::optional<bool> DvChip::accessibleChecked() const {
  return _selectable ? std::optional<bool>(_selected) : std::nullopt;
}

void DvChip::setTone(DvTone tone) {
  _tone = tone;
  update();
}

void DvChip::setIcon(const DvIconRef& icon) {
  _icon = icon;
  updateGeometry();
  update();
}

void DvChip::setLeading(QWidget* leading) {
  adoptFaceView(_leading, leading);
  updateGeometry();
  layoutChildren();
}

void DvChip::setOnRemove(Action onRemove) {
  _onRemove = std::move(onRemove);
  if (_onRemove && !_remove) {
    _remove = new ChipRemove(this);
    _remove->setSemanticLabel(kRemoveLabel + QLatin1Char(' ') + _label);
    _remove->setToolTip(kRemoveLabel);
    _remove->show();
  }
  if (_remove) {
    _remove->setOnTap(_onRemove ? Action([this] {
      Action remove = _onRemove;
      if (remove) remove();
    })
                                : Action());
    _remove->setVisible(static_cast<bool>(_onRemove));
  }
  updateGeometry();
  layoutChildren();
}

DvChip::Metrics DvChip::metrics() const {
  return {DvTokens::compact(this) ? kChipHeightCompact : kChipHeight, kChipPadX, DvTokens::gapSm, 14,
          _onRemove ? 18.0 : 0.0};
}

double DvChip::leadWidth(const Metrics& m) const {
  if (!_icon.isNull()) return m.icon;
  if (_leading) return _leading->sizeHint().width() / DvEnvironment::of(this).scale();
  return 0;
}

QSize DvChip::sizeHint() const {
  const Metrics m = metrics();
  const double s = DvEnvironment::of(this).scale();
  const double lead = leadWidth(m);
  double w = m.padX * 2 * s + dvTextWidth(this, _label, DvText::small(Qt::black, 500));
  if (lead > 0) w += (lead + m.gap) * s;
  if (m.remove > 0) w += (m.remove + DvTokens::gapXs - m.padX / 2) * s;
  return {static_cast<int>(std::ceil(w)), static_cast<int>(std::lround(m.height * s))};
}

void DvChip::resizeEvent(QResizeEvent* event) {
  DvPressable::resizeEvent(event);
  layoutChildren();
}

void DvChip::layoutChildren() {
  const Metrics m = metrics();
  const double s = DvEnvironment::of(this).scale();
  if (_remove && _onRemove) {
    const int side = static_cast<int>(std::lround(m.remove * s));
    _remove->setGeometry(width() - side - static_cast<int>(std::lround((m.padX / 2) * s)),
                         (height() - side) / 2, side, side);
  }
  if (_leading) {
    const QSize hint = _leading->sizeHint();
    _leading->setGeometry(static_cast<int>(m.padX * s), (height() - hint.height()) / 2, hint.width(),
                          hint.height());
    _leading->setVisible(_icon.isNull());
  }
}

void DvChip::keyPressEvent(QKeyEvent* event) {
  if ((event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) && _onRemove && isEnabled()) {
    Action remove = _onRemove;
    remove();
    return;
  }
  DvPressable::keyPressEvent(event);
}

void DvChip::paintEvent(QPaintEvent*) {
  const auto& p = DravelPalette::of(this);
  const auto st = state();
  const Metrics m = metrics();
  const double s = DvEnvironment::of(this).scale();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // A chip without a tap action is a plain label, not a disabled control.
  if (!isEnabled()) painter.setOpacity(DvTokens::disabledOpacity);
  const QRectF face = QRectF(rect());
  const double radius = face.height() / 2;
  const QColor tone = dvToneAccent(_tone, p);
  QColor fill, border, content;
  if (_selected && _inverted) {
    fill = p.text;
    border = p.text;
    content = p.bg;
  } else if (_selected) {
    fill = dvWithAlpha(tone, (p.isDark ? 0.16 : 0.10) * (1 + hoverAmount() * 0.5));
    border = dvWithAlpha(tone, 0.45);
    content = tone;
  } else {
    fill = hoverAmount() > 0 ? dvWithAlpha(p.surfaceHover, hoverAmount()) : QColor();
    if (!fill.isValid() || fill.alpha() == 0) fill = p.surface;
    // The violet and neutral tones mark a choice, shown only while selected;
    // a status tone is what the chip says and stays ("Activo" in green).
    const bool statusTone = _tone == DvTone::success || _tone == DvTone::warning || _tone == DvTone::danger;
    border = statusTone ? dvWithAlpha(tone, 0.45) : p.border;
    content = statusTone ? tone : st.hovered ? p.text : p.textMuted;
  }
  dvFillRounded(painter, face, radius, fill, border);
  if (_remove) static_cast<ChipRemove*>(_remove)->color = content;
  double x = m.padX * s;
  const double lead = leadWidth(m);
  if (!_icon.isNull())
    dvPaintIcon(painter, QRectF(x, 0, m.icon * s, face.height()), _icon, m.icon * s, content);
  if (lead > 0) x += (lead + m.gap) * s;
  const double right =
      m.remove > 0 ? _remove->geometry().left() - DvTokens::gapXs * s : face.width() - m.padX * s;
  dvDrawText(painter, this, QRectF(x, 0, std::max(0.0, right - x), face.height()), _label,
             DvText::small(content, 500));
  painter.setOpacity(1);
  dvPaintFocusRing(painter, this, face, radius, st.focused);
}

// ---- DvSegmented

namespace {

class SegmentButton final : public DvPressable {
 public:
  SegmentButton(const DvSegment& segment, QWidget* parent) : DvPressable(parent), segment(segment) {
    setSemanticLabel(segment.label);
  }
  DvSegment segment;
  bool selected = false;

  [[nodiscard]] QAccessible::Role accessibleRole() const override { return QAccessible::RadioButton; }
  [[nodiscard]] std::optional<bool> accessibleChecked() const override { return selected; }

  [[nodiscard]] QSize sizeHint() const override {
    const double s = DvEnvironment::of(this).scale();
    double w = kSegmentPadX * 2 * s + dvTextWidth(this, segment.label, DvText::small(Qt::black, 600));
    if (!segment.icon.isNull()) w += (kSegmentIcon + (segment.label.isEmpty() ? 0 : DvTokens::gapSm)) * s;
    return {static_cast<int>(std::ceil(w)),
            static_cast<int>(std::lround((DvTokens::hMd(this) - 2 * kSegmentedInset) * s))};
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    const auto& p = DravelPalette::of(this);
    const auto st = state();
    const double s = DvEnvironment::of(this).scale();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF face = QRectF(rect());
    const double radius = kSegmentRadius * s;
    if (!st.enabled) painter.setOpacity(DvTokens::disabledOpacity);
    if (selected) {
      dvFillRounded(painter, face, radius, p.surface, p.border);
    } else if (hoverAmount() > 0) {
      dvFillRounded(painter, face, radius, dvWithAlpha(p.surfaceHover, hoverAmount()));
    }
    const QColor content = selected ? p.text : (st.hovered ? p.text : p.textMuted);
    const auto style = DvText::small(content, selected ? 600 : 500);
    const double iconW = segment.icon.isNull() ? 0 : kSegmentIcon * s;
    const double gap = iconW > 0 && !segment.label.isEmpty() ? DvTokens::gapSm * s : 0;
    const double textW =
        std::min(dvTextWidth(this, segment.label, style), face.width() - 2 * kSegmentPadX * s - iconW - gap);
    double x = std::max(kSegmentPadX * s / 2, (face.width() - iconW - gap - textW) / 2);
    if (iconW > 0) {
      dvPaintIcon(painter, QRectF(x, 0, iconW, face.height()), segment.icon, iconW,
                  selected ? p.accent : content);
      x += iconW + gap;
    }
    dvDrawText(painter, this, QRectF(x, 0, std::max(0.0, textW) + 1, face.height()), segment.label, style);
    dvPaintFocusRing(painter, this, face, radius, st.focused);
  }
};

}  // namespace

DvSegmented::DvSegmented(std::vector<DvSegment> segments, const QString& value, OnChanged onChanged,
                         QWidget* parent)
    : QWidget(parent), _segments(std::move(segments)), _value(value) {
  dvFollowEnvironment(this, [this] { relayout(); });
  for (const auto& segment : _segments) {
    auto* button = new SegmentButton(segment, this);
    _buttons.push_back(button);
  }
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  setOnChanged(std::move(onChanged));
  setValue(value);
}

void DvSegmented::setValue(const QString& value) {
  _value = value;
  // Screens set their value on every sync: only the segments that change look repaint.
  for (auto* b : _buttons) {
    auto* button = static_cast<SegmentButton*>(b);
    const bool selected = button->segment.value == value;
    if (button->selected == selected) continue;
    button->selected = selected;
    button->update();
  }
}

void DvSegmented::setOnChanged(OnChanged onChanged) {
  _onChanged = std::move(onChanged);
  for (auto* b : _buttons) {
    auto* button = static_cast<SegmentButton*>(b);
    if (!_onChanged) {
      button->setOnTap({});
      continue;
    }
    button->setOnTap([this, value = button->segment.value] {
      OnChanged report = _onChanged;
      if (report && value != _value) report(value);
    });
  }
  update();
}

DvPressable* DvSegmented::segmentAt(int index) const {
  return index >= 0 && index < count() ? _buttons[static_cast<size_t>(index)] : nullptr;
}

QSize DvSegmented::sizeHint() const {
  const double s = DvEnvironment::of(this).scale();
  int w = static_cast<int>(std::ceil(kSegmentedInset * 2 * s));
  for (auto* b : _buttons) w += b->sizeHint().width();
  return {w, static_cast<int>(std::lround(DvTokens::hMd(this) * s))};
}

void DvSegmented::resizeEvent(QResizeEvent*) { relayout(); }

void DvSegmented::changeEvent(QEvent* event) {
  if (event->type() == QEvent::EnabledChange) update();
  QWidget::changeEvent(event);
}

void DvSegmented::relayout() {
  const double s = DvEnvironment::of(this).scale();
  const int inset = static_cast<int>(std::lround(kSegmentedInset * s));
  int natural = 0;
  for (auto* b : _buttons) natural += b->sizeHint().width();
  const int room = width() - inset * 2;
  int x = inset;
  for (auto* b : _buttons) {
    // Extra width is shared out evenly; too little shrinks every segment alike.
    int w = natural > 0 ? b->sizeHint().width() * room / natural : 0;
    b->setGeometry(x, inset, w, height() - inset * 2);
    x += w;
  }
}

void DvSegmented::paintEvent(QPaintEvent*) {
  const auto& p = DravelPalette::of(this);
  const double s = DvEnvironment::of(this).scale();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  dvFillRounded(painter, QRectF(rect()), kSegmentedRadius * s, p.surfaceAlt, p.border);
}

}  // namespace dravel
