#include "app/ui/controls/dv_label.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>
#include <cmath>

#include "app/ui/foundation/dv_environment.h"

namespace dravel {

DvTextStyle dvTextStyle(DvTextRole role, const QColor& color, int weight) {
  DvTextStyle s;
  switch (role) {
    case DvTextRole::heading:
      s = DvText::heading(color);
      break;
    case DvTextRole::title:
      s = DvText::title(color);
      break;
    case DvTextRole::label:
      s = DvText::label(color);
      break;
    case DvTextRole::body:
      s = DvText::body(color);
      break;
    case DvTextRole::small:
      s = DvText::small(color);
      break;
    case DvTextRole::caption:
      s = DvText::caption(color);
      break;
    case DvTextRole::overline:
      s = DvText::overline(color);
      break;
  }
  if (weight > 0) s.weight = weight;
  return s;
}

QColor dvColor(DvColorRole role, const DravelPalette& p) {
  switch (role) {
    case DvColorRole::text:
      return p.text;
    case DvColorRole::textMuted:
      return p.textMuted;
    case DvColorRole::textFaint:
      return p.textFaint;
    case DvColorRole::accent:
      return p.accent;
    case DvColorRole::bg:
      return p.bg;
    case DvColorRole::danger:
      return dvToneColor(DvTone::danger);
    case DvColorRole::warning:
      return dvToneColor(DvTone::warning);
    case DvColorRole::success:
      return dvToneColor(DvTone::success);
  }
  return p.text;
}

DvLabel::DvLabel(const QString& text, DvTextRole role, DvColorRole color, QWidget* parent)
    : QWidget(parent), _text(text), _role(role), _colorRole(color) {
  dvFollowEnvironment(this);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  setAccessibleName(text);
}

void DvLabel::setText(const QString& text) {
  if (text == _text) return;
  _text = text;
  setAccessibleName(text);
  updateGeometry();
  update();
}

void DvLabel::setRole(DvTextRole role) {
  _role = role;
  updateGeometry();
  update();
}

void DvLabel::setColorRole(DvColorRole color) {
  _colorRole = color;
  update();
}

void DvLabel::setColor(const QColor& color) {
  _color = color;
  update();
}

void DvLabel::setWeight(int weight) {
  _weight = weight;
  updateGeometry();
  update();
}

void DvLabel::setMaxLines(int maxLines) {
  _maxLines = std::max(0, maxLines);
  QSizePolicy policy(QSizePolicy::Preferred, _maxLines == 1 ? QSizePolicy::Fixed : QSizePolicy::Minimum);
  policy.setHeightForWidth(_maxLines != 1);
  setSizePolicy(policy);
  updateGeometry();
  update();
}

void DvLabel::setStrike(const QColor& color) {
  _strike = color;
  update();
}

void DvLabel::setAlignment(Qt::Alignment align) {
  _align = align;
  update();
}

DvTextStyle DvLabel::style() const {
  const QColor color = _color.isValid() ? _color : dvColor(_colorRole, DravelPalette::of(this));
  DvTextStyle out = dvTextStyle(_role, color, _weight);
  if (_size > 0) out.size = _size;
  return out;
}

void DvLabel::setSize(double size) {
  _size = size;
  updateGeometry();
  update();
}

int DvLabel::linesFor(int width) const {
  if (_maxLines == 1 || _text.isEmpty()) return 1;
  // Layouts ask a card's height several times a pass: the wrap is worked out once per text, width and font.
  const QFont font = style().fontFor(this);
  if (_wrap.lines > 0 && _wrap.width == width && _wrap.maxLines == _maxLines && _wrap.text == _text &&
      _wrap.font == font)
    return _wrap.lines;
  QTextLayout layout(_text, font);
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  layout.beginLayout();
  int lines = 0;
  while (true) {
    QTextLine line = layout.createLine();
    if (!line.isValid()) break;
    line.setLineWidth(std::max(1, width));
    ++lines;
  }
  layout.endLayout();
  const int shown = _maxLines > 0 ? std::min(lines, _maxLines) : std::max(lines, 1);
  _wrap = {_text, font, width, _maxLines, shown};
  return shown;
}

QSize DvLabel::sizeHint() const {
  const auto s = style();
  const auto& env = DvEnvironment::of(this);
  const QFont font = s.fontFor(this);
  if (_advance < 0 || _advanceText != _text || _advanceFont != font) {
    _advance = QFontMetricsF(font).horizontalAdvance(_text);
    _advanceText = _text;
    _advanceFont = font;
  }
  const double w = _advance;
  return {static_cast<int>(std::ceil(w)) + 1,
          static_cast<int>(std::ceil(s.lineHeightPx(env.scale() * env.textScale())))};
}

QSize DvLabel::minimumSizeHint() const {
  // A wrapping label laid out at its width needs no measure of its whole line.
  if (_maxLines != 1 && width() > 0) return {24, heightForWidth(width())};
  const QSize hint = sizeHint();
  if (_maxLines != 1) return {24, heightForWidth(hint.width())};
  return {std::min(hint.width(), 24), hint.height()};
}

int DvLabel::heightForWidth(int width) const {
  const auto& env = DvEnvironment::of(this);
  return static_cast<int>(std::ceil(linesFor(width) * style().lineHeightPx(env.scale() * env.textScale())));
}

void DvLabel::paintEvent(QPaintEvent*) {
  if (_text.isEmpty()) return;
  QPainter p(this);
  p.setRenderHint(QPainter::TextAntialiasing);
  const auto s = style();
  const QFont font = s.fontFor(this);
  p.setFont(font);
  p.setPen(s.color);
  const auto& env = DvEnvironment::of(this);
  const double lineH = s.lineHeightPx(env.scale() * env.textScale());
  const QFontMetricsF fm(font);
  if (_maxLines == 1) {
    Laid laid{font, width(), 1, 0, _text};
    if (!(laid == _shownFor)) {
      _shownFor = std::move(laid);
      const QString shown = fm.elidedText(_text, Qt::ElideRight, width());
      _shown.setText(shown);
      _shown.setTextFormat(Qt::PlainText);
      _shown.setPerformanceHint(QStaticText::AggressiveCaching);
      _shown.prepare(QTransform(), font);
      _shownWidth = fm.horizontalAdvance(shown);
    }
    double x = 0;
    if (_align & Qt::AlignRight) x = width() - _shownWidth;
    if (_align & Qt::AlignHCenter) x = (width() - _shownWidth) / 2;
    double y = (height() - fm.height()) / 2;
    if (_align & Qt::AlignTop) y = 0;
    if (_align & Qt::AlignBottom) y = height() - fm.height();
    p.drawStaticText(QPointF(x, y), _shown);
    if (_strike.isValid()) {
      // Through the middle of the lower-case letters, as far as the text goes.
      const double at = y + fm.ascent() - fm.xHeight() / 2;
      p.setPen(QPen(_strike, 1));
      p.drawLine(QPointF(x, at), QPointF(x + _shownWidth, at));
    }
    return;
  }
  // Lines at the style's line height; the last allowed line is elided.
  Laid laid{font, width(), _maxLines, lineH, _text};
  if (!(laid == _linesFor)) {
    _linesFor = std::move(laid);
    _lines.clear();
    QTextLayout layout(_text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    std::vector<std::pair<int, int>> ranges;
    while (true) {
      QTextLine line = layout.createLine();
      if (!line.isValid()) break;
      line.setLineWidth(width());
      ranges.emplace_back(line.textStart(), line.textLength());
    }
    layout.endLayout();
    const int shown = _maxLines > 0 ? std::min<int>(_maxLines, static_cast<int>(ranges.size()))
                                    : static_cast<int>(ranges.size());
    const double ascentPad = (lineH - fm.height()) / 2;
    for (int i = 0; i < shown; ++i) {
      QString piece = _text.mid(ranges[i].first, ranges[i].second);
      if (i == shown - 1 && shown < static_cast<int>(ranges.size())) {
        piece = fm.elidedText(_text.mid(ranges[i].first), Qt::ElideRight, width());
      }
      piece = piece.trimmed();
      double x = 0;
      if (_align & Qt::AlignHCenter) x = (width() - fm.horizontalAdvance(piece)) / 2;
      if (_align & Qt::AlignRight) x = width() - fm.horizontalAdvance(piece);
      QStaticText text(piece);
      text.setTextFormat(Qt::PlainText);
      text.prepare(QTransform(), font);
      _lines.push_back({QPointF(x, i * lineH + ascentPad), std::move(text)});
    }
  }
  for (const auto& [at, text] : _lines) {
    p.drawStaticText(at, text);
    if (!_strike.isValid()) continue;
    const double through = at.y() + fm.ascent() - fm.xHeight() / 2.0;
    p.setPen(QPen(_strike, 1));
    p.drawLine(QPointF(at.x(), through), QPointF(at.x() + text.size().width(), through));
  }
}

}  // namespace dravel
