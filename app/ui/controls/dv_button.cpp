#include "app/ui/controls/dv_button.h"

#include <QPainter>
#include <QResizeEvent>
#include <cmath>

#include "app/ui/foundation/dv_environment.h"
#include "app/ui/foundation/dv_tokens.h"

namespace dravel {

namespace {

constexpr double kDisabledIconAlpha = 0.4;
constexpr double kHoverShade = 0.06;
constexpr double kPressShade = 0.10;
constexpr double kSpinnerStroke = 2;

// A filled face darkens (light themes) or brightens (dark themes) under the pointer.
QColor active(const QColor& fill, const DravelPalette& p, double hover, bool pressed) {
  const double sign = p.isDark ? 1 : -1;
  const double amount = pressed ? kPressShade : kHoverShade * hover;
  return dvShade(fill, sign * amount);
}

}  // namespace

DvButtonColors dvButtonColors(DvButtonVariant variant, const DravelPalette& p, double hover, bool pressed) {
  const QColor danger = dvToneColor(DvTone::danger);
  const double softAlpha = p.isDark ? 0.16 : 0.10;
  const double emphasis = pressed ? 1.0 : hover;
  switch (variant) {
    case DvButtonVariant::primary:
      return {active(p.accent, p, hover, pressed), QColor(), dvOnColor(p.accent)};
    case DvButtonVariant::secondary:
      return {dvMix(p.surface, p.surfaceHover, emphasis), p.border, p.text};
    case DvButtonVariant::soft:
      return {dvWithAlpha(p.accent, softAlpha * (1 + emphasis * 0.6)), QColor(), p.accent};
    case DvButtonVariant::ghost:
      return {dvWithAlpha(p.surfaceHover, emphasis), QColor(), p.text};
    case DvButtonVariant::danger:
      return {active(danger, p, hover, pressed), QColor(), dvOnColor(danger)};
    case DvButtonVariant::dangerSoft:
      return {dvWithAlpha(danger, softAlpha * (1 + emphasis * 0.6)), QColor(), danger};
  }
  return {p.accent, QColor(), dvOnColor(p.accent)};
}

DvButton::DvButton(const QString& label, Action onPressed, DvButtonVariant variant, DvButtonSize size,
                   QWidget* parent)
    : DvPressable(parent), _label(label), _variant(variant), _size(size), _spin([this] { update(); }, this) {
  setSemanticLabel(label);
  setOnTap(std::move(onPressed));
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void DvButton::setLabel(const QString& label) {
  setSemanticLabel(label);
  // Screens set their buttons on every sync: an equal value repaints nothing.
  if (label == _label) return;
  _label = label;
  updateGeometry();
  update();
}

void DvButton::setVariant(DvButtonVariant variant) {
  if (variant == _variant) return;
  _variant = variant;
  update();
}

void DvButton::setSize(DvButtonSize size) {
  _size = size;
  updateGeometry();
  update();
}

void DvButton::setIcon(const DvIconRef& icon) {
  if (icon == _icon) return;
  _icon = icon;
  updateGeometry();
  update();
}

void DvButton::setLeading(QWidget* leading) {
  adoptFaceView(_leading, leading);
  placeLeading();
  updateGeometry();
}

void DvButton::setLoading(bool loading) {
  if (loading == _loading) return;
  _loading = loading;
  _spin.setRunning(loading);
  if (_leading) _leading->setVisible(!loading);
  setInert(loading);
  updateGeometry();
  update();
}

void DvButton::setExpand(bool expand) {
  _expand = expand;
  setSizePolicy(expand ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Fixed);
  updateGeometry();
}

void DvButton::setPill(bool pill) {
  _pill = pill;
  update();
}

DvButton::Metrics DvButton::metrics() const {
  switch (_size) {
    case DvButtonSize::sm:
      return {static_cast<double>(DvTokens::hSm(this)), 10, 14, DvTokens::gapSm, DvTokens::rSm};
    case DvButtonSize::md:
      return {static_cast<double>(DvTokens::hMd(this)), 14, 16, DvTokens::gapMd, DvTokens::rMd};
    case DvButtonSize::lg:
      return {static_cast<double>(DvTokens::hLg(this)), 18, 18, DvTokens::gapMd, DvTokens::rMd};
  }
  return {32, 14, 16, 8, 8};
}

DvTextStyle DvButton::textStyle(const QColor& color) const {
  return _size == DvButtonSize::sm ? DvText::small(color, 500) : DvText::label(color, 500);
}

double DvButton::leadingWidth(const Metrics& m) const {
  if (_loading || !_icon.isNull()) return m.icon;
  if (_leading) return _leading->sizeHint().width() / DvEnvironment::of(this).scale();
  return 0;
}

QSize DvButton::sizeHint() const {
  const Metrics m = metrics();
  const double s = DvEnvironment::of(this).scale();
  const double lead = leadingWidth(m);
  const double text = dvTextWidth(this, _label, textStyle(Qt::black));
  double w = m.padX * 2 * s + text + (lead > 0 ? (lead + (_label.isEmpty() ? 0 : m.gap)) * s : 0);
  return {static_cast<int>(std::ceil(w)), static_cast<int>(std::lround(m.height * s))};
}

QSize DvButton::minimumSizeHint() const {
  const Metrics m = metrics();
  const double s = DvEnvironment::of(this).scale();
  return {static_cast<int>(std::ceil((m.padX * 2 + leadingWidth(m)) * s)),
          static_cast<int>(std::lround(m.height * s))};
}

void DvButton::resizeEvent(QResizeEvent* event) {
  DvPressable::resizeEvent(event);
  placeLeading();
}

void DvButton::placeLeading() {
  if (!_leading || !_icon.isNull()) {
    if (_leading) _leading->hide();
    return;
  }
  const Metrics m = metrics();
  const double s = DvEnvironment::of(this).scale();
  const QSize hint = _leading->sizeHint();
  const double text = dvTextWidth(this, _label, textStyle(Qt::black));
  const double content = hint.width() + (_label.isEmpty() ? 0 : m.gap * s + text);
  const double x = std::max(m.padX * s, (width() - content) / 2);
  _leading->setGeometry(static_cast<int>(x), (height() - hint.height()) / 2, hint.width(), hint.height());
  _leading->setVisible(!_loading);
}

void DvButton::paintEvent(QPaintEvent*) {
  const auto& p = DravelPalette::of(this);
  const auto st = state();
  const Metrics m = metrics();
  const double s = DvEnvironment::of(this).scale();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  if (!st.enabled) painter.setOpacity(DvTokens::disabledOpacity);
  const auto colors = dvButtonColors(_variant, p, hoverAmount(), st.pressed);
  const QRectF face = QRectF(rect());
  const double radius = _pill ? face.height() / 2 : m.radius * s;
  dvFillRounded(painter, face, radius, colors.fill, colors.border);

  const auto style = textStyle(colors.content);
  const double lead = leadingWidth(m) * s;
  const double text = std::min(dvTextWidth(this, _label, style), face.width() - m.padX * 2 * s - lead);
  const double gap = lead > 0 && !_label.isEmpty() ? m.gap * s : 0;
  const double content = lead + gap + std::max(0.0, text);
  double x = std::max(m.padX * s, (face.width() - content) / 2);
  if (lead > 0) {
    const QRectF slot(x, 0, lead, face.height());
    if (_loading) {
      const double side = m.icon * s;
      dvPaintSpinner(painter, QRectF(slot.center().x() - side / 2, slot.center().y() - side / 2, side, side),
                     colors.content, DvTicker::phase(), kSpinnerStroke * s);
    } else if (!_icon.isNull()) {
      dvPaintIcon(painter, slot, _icon, m.icon * s, colors.content);
    }
    x += lead + gap;
  }
  dvDrawText(painter, this, QRectF(x, 0, std::max(0.0, text) + 1, face.height()), _label, style);
  painter.setOpacity(1);
  dvPaintFocusRing(painter, this, face, radius, st.focused);
}

DvIconButton::DvIconButton(const DvIconRef& icon, Action onPressed, const QString& tooltip, QWidget* parent)
    : DvPressable(parent), _icon(icon) {
  setTooltip(tooltip);
  setOnTap(std::move(onPressed));
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void DvIconButton::setIcon(const DvIconRef& icon) {
  if (icon == _icon) return;
  _icon = icon;
  update();
}

void DvIconButton::setIconView(QWidget* view) {
  adoptFaceView(_view, view);
  if (view) {
    const QSize hint = view->sizeHint();
    view->setGeometry((width() - hint.width()) / 2, (height() - hint.height()) / 2, hint.width(),
                      hint.height());
  }
  update();
}

void DvIconButton::setTooltip(const QString& tooltip) {
  if (tooltip == toolTip() && tooltip == accessibleName()) return;
  setToolTip(tooltip);
  setSemanticLabel(tooltip);
}

void DvIconButton::setTone(DvTone tone) {
  if (tone == _tone) return;
  _tone = tone;
  update();
}

void DvIconButton::setBoxSize(double size) {
  _box = size;
  updateGeometry();
}

void DvIconButton::setIconSize(double size) {
  _iconSize = size;
  update();
}

void DvIconButton::setFilled(bool filled) {
  _filled = filled;
  update();
}

double DvIconButton::box() const { return _box > 0 ? _box : DvTokens::hMd(this); }

QSize DvIconButton::sizeHint() const {
  const int side = static_cast<int>(std::lround(box() * DvEnvironment::of(this).scale()));
  return {side, side};
}

void DvIconButton::resizeEvent(QResizeEvent* event) {
  DvPressable::resizeEvent(event);
  if (_view) {
    const QSize hint = _view->sizeHint();
    _view->setGeometry((width() - hint.width()) / 2, (height() - hint.height()) / 2, hint.width(),
                       hint.height());
  }
}

void DvIconButton::setIconColor(const QColor& color) {
  if (color == _iconColor) return;
  _iconColor = color;
  update();
}

QColor DvIconButton::iconColor() const {
  if (_iconColor.isValid()) return _iconColor;
  const auto& p = DravelPalette::of(this);
  const auto st = state();
  QColor c = _tone == DvTone::neutral ? (st.hovered ? p.text : p.textMuted) : dvToneAccent(_tone, p);
  if (!st.enabled) c = dvWithAlpha(c, kDisabledIconAlpha);
  return c;
}

void DvIconButton::paintEvent(QPaintEvent*) {
  const auto& p = DravelPalette::of(this);
  const auto st = state();
  const double s = DvEnvironment::of(this).scale();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF face = QRectF(rect());
  const double radius = DvTokens::rMd * s;
  const double emphasis = st.pressed ? 1.0 : hoverAmount();
  QColor fill;
  if (_filled) {
    fill = _tone == DvTone::neutral ? p.surfaceAlt : dvToneSoft(_tone, p);
    if (emphasis > 0)
      fill = _tone == DvTone::neutral ? dvMix(p.surfaceAlt, p.surfaceHover, emphasis)
                                      : dvWithAlpha(fill, 1 + emphasis * 0.6);
  } else if (emphasis > 0) {
    fill = _tone == DvTone::neutral ? dvWithAlpha(p.surfaceHover, emphasis)
                                    : dvWithAlpha(dvToneSoft(_tone, p), emphasis);
  }
  dvFillRounded(painter, face, radius, fill);
  if (!_view) dvPaintIcon(painter, face, _icon, _iconSize * s, iconColor());
  dvPaintFocusRing(painter, this, face, radius, st.focused);
}

}  // namespace dravel
