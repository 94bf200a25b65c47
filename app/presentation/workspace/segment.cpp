#include "app/presentation/workspace/segment.h"

#include <QPainter>
#include <cmath>

#include "app/ui/foundation/dv_environment.h"
#include "app/ui/foundation/dv_icon.h"
#include "app/ui/foundation/dv_paint.h"
#include "app/ui/foundation/dv_tokens.h"

namespace dravel {

namespace {

constexpr double kRowPadding = 3;
constexpr double kRowBorder = 1;
constexpr double kRowRadius = 11;
constexpr double kPadY = 6;
constexpr double kPadX = 7;
constexpr double kPadXCompact = 6;
constexpr double kRadius = 8;
constexpr double kIcon = 15;
constexpr double kLabelGap = 6;
constexpr int kLabelWeight = 500;
// The selected icon in light themes: an off-white that reads on the dark fill.
const QColor kSelectedContentLight(0xFA, 0xFA, 0xF7);

constexpr char32_t kBoardGlyph = 0xE099;
constexpr char32_t kListGlyph = 0xE106;
constexpr char32_t kCalendarGlyph = 0xE063;

DvTextStyle labelStyle(const QColor& color) { return DvText::small(color, kLabelWeight); }

}  // namespace

std::vector<SegmentChoice> focusLayoutChoices() {
  return {{kBoardGlyph, QStringLiteral("Tablero")},
          {kListGlyph, QStringLiteral("Lista")},
          {kCalendarGlyph, QStringLiteral("Calendario")}};
}

// ---- SegmentOptionButton

SegmentOptionButton::SegmentOptionButton(SegmentChoice choice, QWidget* parent)
    : DvPressable(parent), _choice(std::move(choice)) {
  setToolTip(_choice.label);
  setSemanticLabel(_choice.label);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void SegmentOptionButton::setSelected(bool selected) {
  if (selected == _selected) return;
  _selected = selected;
  update();
}

void SegmentOptionButton::setCompact(bool compact) {
  if (compact == _compact) return;
  _compact = compact;
  updateGeometry();
  update();
}

SegmentOptionButton::Look SegmentOptionButton::look() const {
  const auto& p = DravelPalette::of(this);
  if (_selected) return {p.text, p.isDark ? p.bg : kSelectedContentLight};
  const double hover = hoverAmount();
  return {hover > 0 ? dvWithAlpha(p.surfaceHover, hover) : QColor(), p.textMuted};
}

QSize SegmentOptionButton::sizeHint() const {
  const auto& env = DvEnvironment::of(this);
  const double s = env.scale();
  double w = ((_compact ? kPadXCompact : kPadX) * 2 + kIcon) * s;
  double content = kIcon * s;
  if (!_compact) {
    const DvTextStyle style = labelStyle(Qt::black);
    w += kLabelGap * s + dvTextWidth(this, _choice.label, style);
    content = std::max(content, style.lineHeightPx(s * env.textScale()));
  }
  return {static_cast<int>(std::ceil(w)), static_cast<int>(std::ceil(content + kPadY * 2 * s))};
}

void SegmentOptionButton::paintEvent(QPaintEvent*) {
  const double s = DvEnvironment::of(this).scale();
  const Look l = look();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF face(rect());
  const double radius = kRadius * s;
  dvFillRounded(painter, face, radius, l.fill);
  const double padX = (_compact ? kPadXCompact : kPadX) * s;
  const double icon = kIcon * s;
  dvPaintIcon(painter, QRectF(padX, 0, icon, face.height()), DvIconRef(_choice.glyph), icon, l.content);
  if (!_compact) {
    const double x = padX + icon + kLabelGap * s;
    dvDrawText(painter, this, QRectF(x, 0, std::max(0.0, face.width() - x - padX + 1), face.height()),
               _choice.label, labelStyle(l.content));
  }
  dvPaintFocusRing(painter, this, face, radius, state().focused);
}

// ---- Segment

Segment::Segment(bool compact, std::vector<SegmentChoice> options, int selected, OnChanged onChanged,
                 QWidget* parent)
    : QWidget(parent), _compact(compact), _selected(selected), _onChanged(std::move(onChanged)) {
  for (int i = 0; i < static_cast<int>(options.size()); ++i) {
    auto* option = new SegmentOptionButton(options[static_cast<size_t>(i)], this);
    option->setCompact(compact);
    option->setSelected(i == selected);
    // Reported also for the chosen option: the owner decides what a repeat means.
    if (_onChanged) {
      option->setOnTap([this, i] {
        OnChanged report = _onChanged;
        report(i);
      });
    }
    _options.push_back(option);
  }
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  dvFollowEnvironment(this, [this] { relayout(); });
}

void Segment::setCompact(bool compact) {
  if (compact == _compact) return;
  _compact = compact;
  for (auto* option : _options) option->setCompact(compact);
  updateGeometry();
  relayout();
}

void Segment::setSelected(int selected) {
  _selected = selected;
  for (int i = 0; i < count(); ++i) _options[static_cast<size_t>(i)]->setSelected(i == selected);
}

SegmentOptionButton* Segment::optionAt(int index) const {
  return index >= 0 && index < count() ? _options[static_cast<size_t>(index)] : nullptr;
}

int Segment::inset() const { return DvTokens::ipx(this, kRowPadding + kRowBorder); }

QSize Segment::sizeHint() const {
  int w = 0, h = 0;
  for (auto* option : _options) {
    const QSize hint = option->sizeHint();
    w += hint.width();
    h = std::max(h, hint.height());
  }
  return {w + inset() * 2, h + inset() * 2};
}

void Segment::resizeEvent(QResizeEvent*) { relayout(); }

void Segment::relayout() {
  const int in = inset();
  const int h = std::max(0, height() - in * 2);
  int x = in;
  for (auto* option : _options) {
    const int w = option->sizeHint().width();
    option->setGeometry(x, in, w, h);
    x += w;
  }
}

void Segment::paintEvent(QPaintEvent*) {
  const auto& p = DravelPalette::of(this);
  QPainter painter(this);
  dvFillRounded(painter, QRectF(rect()), DvTokens::px(this, kRowRadius), p.surface, p.border);
}

}  // namespace dravel
