#include "app/ui/ai/dv_ai_text.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "app/ui/ai/dv_ai_effects.h"
#include "app/ui/ai/dv_ai_phase.h"
#include "app/ui/foundation/dv_environment.h"
#include "app/ui/foundation/dv_palette.h"

namespace dravel {

namespace {

constexpr char kSigns[] = "0123456789#%&*+<>/=";
constexpr char kCapitals[] = "ABCDEFGHKLMNPRSTUVXYZ";
constexpr char kSmall[] = "abcdefghkmnoprstuvxyz";
constexpr std::int64_t kIndexPrime = 7919, kStepPrime = 104729, kIndexModulus = std::int64_t{1} << 31;
// The glyph step advances this many times over the whole effect.
constexpr int kStepsPerEffect = 60;
// The text fades in over this share of its window.
constexpr double kFadeShare = 0.12;
constexpr double kGlyphAlphaDark = 1.0, kGlyphAlphaLight = 0.8;

bool isBlank(const QString& cluster) {
  return std::all_of(cluster.begin(), cluster.end(), [](QChar ch) { return ch.isSpace(); });
}

double textEnd(AiEffectKind kind) { return dvAiEffectSpec(kind).textEnd; }

QTextOption wrapOption(bool wrap) {
  QTextOption option;
  option.setWrapMode(wrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
  return option;
}

// Start offsets of the lines of `text` at `width`.
std::vector<std::pair<int, int>> lineRanges(const QString& text, const QFont& font, int width, bool wrap) {
  QTextLayout layout(text, font);
  layout.setTextOption(wrapOption(wrap));
  layout.beginLayout();
  std::vector<std::pair<int, int>> ranges;
  while (true) {
    QTextLine line = layout.createLine();
    if (!line.isValid()) break;
    line.setLineWidth(std::max(1, width));
    ranges.emplace_back(line.textStart(), line.textLength());
  }
  layout.endLayout();
  return ranges;
}

int commonPrefix(const QString& a, const QString& b) {
  const int n = static_cast<int>(std::min(a.size(), b.size()));
  int i = 0;
  while (i < n && a[i] == b[i]) ++i;
  return i;
}

}  // namespace

QString dvAiGlyphFor(const QString& c, int i, int k) {
  if (isBlank(c)) return c;
  const QString upper = c.toUpper();
  const QString lower = c.toLower();
  const char* alphabet = c == upper && c == lower ? kSigns : c == upper ? kCapitals : kSmall;
  const auto length = static_cast<std::int64_t>(std::char_traits<char>::length(alphabet));
  const std::int64_t index =
      ((static_cast<std::int64_t>(i) + 1) * kIndexPrime + static_cast<std::int64_t>(k) * kStepPrime) %
      kIndexModulus;
  return QString(QLatin1Char(alphabet[index % length]));
}

DvAiText::DvAiText(const QString& text, std::optional<DvTextStyle> style, int maxLines,
                   Qt::TextElideMode overflow, QWidget* parent)
    : QWidget(parent),
      _text(text),
      _style(std::move(style)),
      _maxLines(std::max(0, maxLines)),
      _overflow(overflow),
      _phase(new DvAiPhase(this, textEnd, [this] { onPhase(); })) {
  dvFollowEnvironment(this, [this] { invalidate(); });
  setAccessibleName(text);
  setMaxLines(_maxLines);
}

DvAiText::~DvAiText() = default;

void DvAiText::setText(const QString& text) {
  if (text == _text) return;
  _text = text;
  setAccessibleName(text);
  invalidate();
}

void DvAiText::setStyle(std::optional<DvTextStyle> style) {
  _style = std::move(style);
  invalidate();
}

void DvAiText::setMaxLines(int maxLines) {
  _maxLines = std::max(0, maxLines);
  QSizePolicy policy(QSizePolicy::Preferred, _maxLines == 1 ? QSizePolicy::Fixed : QSizePolicy::Minimum);
  policy.setHeightForWidth(_maxLines != 1);
  setSizePolicy(policy);
  invalidate();
}

void DvAiText::setOverflow(Qt::TextElideMode overflow) {
  _overflow = overflow;
  invalidate();
}

void DvAiText::invalidate() {
  _laidOut = false;
  updateGeometry();
  update();
}

DvTextStyle DvAiText::shownStyle() const {
  return _style ? *_style : DvText::body(DravelPalette::of(this).text);
}

double DvAiText::lineHeight() const {
  const auto& env = DvEnvironment::of(this);
  return shownStyle().lineHeightPx(env.scale() * env.textScale());
}

bool DvAiText::resolving() const { return _phase->active(); }

int DvAiText::characterCount() const {
  ensureLayout();
  return static_cast<int>(_clusters.size()) - 1;
}

int DvAiText::revealedCount() const { return frame().revealed; }

QStringList DvAiText::shownGlyphs() const {
  QStringList out;
  if (!_phase->active()) return out;
  for (const auto& glyph : glyphs(frame())) out << glyph.text;
  return out;
}

void DvAiText::ensureLayout() const {
  if (_laidOut && _layoutWidth == width()) return;
  _laidOut = true;
  _layoutWidth = width();

  _clusters.clear();
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, _text);
  _clusters.push_back(0);
  while (finder.toNextBoundary() > 0) _clusters.push_back(static_cast<int>(finder.position()));
  if (_clusters.back() != _text.size()) _clusters.push_back(static_cast<int>(_text.size()));

  const QFont font = shownStyle().fontFor(this);
  const QFontMetricsF metrics(font);
  const int w = std::max(1, width());
  const bool wrap = _maxLines != 1;
  const auto ranges = lineRanges(_text, font, w, wrap);
  const int allowed = _maxLines > 0 ? _maxLines : static_cast<int>(ranges.size());
  const bool tooMany = static_cast<int>(ranges.size()) > allowed;
  const bool tooWide = !wrap && metrics.horizontalAdvance(_text) > w;

  QString shown = _text;
  _kept = static_cast<int>(_text.size());
  if ((tooMany || tooWide) && !ranges.empty()) {
    const int last = std::min(allowed, static_cast<int>(ranges.size())) - 1;
    const int lastStart = ranges[static_cast<size_t>(last)].first;
    const QString rest = _text.mid(lastStart);
    QString cut;
    if (_overflow == Qt::ElideNone) {
      cut = wrap ? rest.left(ranges[static_cast<size_t>(last)].second) : rest;
    } else {
      cut = metrics.elidedText(rest, _overflow, w);
    }
    shown = _text.left(lastStart) + cut;
    _kept = lastStart + commonPrefix(rest, cut);
  }

  _layout.clearLayout();
  _layout.setFont(font);
  _layout.setText(shown);
  _layout.setTextOption(wrapOption(wrap));
  const double lineH = lineHeight();
  const double pad = (lineH - (metrics.ascent() + metrics.descent())) / 2;
  _layout.beginLayout();
  for (int i = 0; i < allowed; ++i) {
    QTextLine line = _layout.createLine();
    if (!line.isValid()) break;
    line.setLineWidth(w);
    line.setPosition(QPointF(0, i * lineH + pad));
  }
  _layout.endLayout();
  _boxes.clear();
}

DvAiText::Frame DvAiText::frame() const {
  ensureLayout();
  const int count = static_cast<int>(_clusters.size()) - 1;
  if (!_phase->active()) return {1, 0, count};
  const double t = _phase->t();
  const double phase = std::clamp(t / _phase->end(), 0.0, 1.0);
  const int step = static_cast<int>(std::floor(t * kStepsPerEffect));
  const int revealed = std::clamp(static_cast<int>(std::floor(count * DvAiEase::out(phase))), 0, count);
  return {phase, step, revealed};
}

std::vector<DvAiText::Glyph> DvAiText::glyphs(const Frame& frame) const {
  std::vector<Glyph> out;
  const int count = static_cast<int>(_clusters.size()) - 1;
  for (int i = frame.revealed; i < count; ++i) {
    const int start = _clusters[static_cast<size_t>(i)];
    const int end = _clusters[static_cast<size_t>(i) + 1];
    // Characters cut off by the ellipsis have no place to show a glyph.
    if (end > _kept) break;
    const QString cluster = _text.mid(start, end - start);
    if (isBlank(cluster)) continue;
    out.push_back({i, dvAiGlyphFor(cluster, i, frame.step)});
  }
  return out;
}

QSize DvAiText::sizeHint() const {
  const QFont font = shownStyle().fontFor(this);
  const double w = QFontMetricsF(font).horizontalAdvance(_text);
  return {static_cast<int>(std::ceil(w)) + 1, static_cast<int>(std::ceil(lineHeight()))};
}

QSize DvAiText::minimumSizeHint() const {
  const QSize hint = sizeHint();
  if (_maxLines != 1) return {24, heightForWidth(width() > 0 ? width() : hint.width())};
  return {std::min(hint.width(), 24), hint.height()};
}

int DvAiText::heightForWidth(int width) const {
  const QFont font = shownStyle().fontFor(this);
  const double lineH = lineHeight();
  if (_measured.width == width && _measured.maxLines == _maxLines && _measured.text == _text &&
      _measured.font == font)
    return static_cast<int>(std::ceil(_measured.height * lineH));
  const auto lines = lineRanges(_text, font, width, _maxLines != 1);
  int n = std::max(1, static_cast<int>(lines.size()));
  if (_maxLines > 0) n = std::min(n, _maxLines);
  _measured = {_text, font, width, _maxLines, n};
  return static_cast<int>(std::ceil(n * lineH));
}

bool DvAiText::event(QEvent* event) {
  if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show) _phase->refresh();
  return QWidget::event(event);
}

void DvAiText::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  _laidOut = false;
}

void DvAiText::onPhase() { update(); }

void DvAiText::paintEvent(QPaintEvent*) {
  ensureLayout();
  QPainter painter(this);
  painter.setRenderHint(QPainter::TextAntialiasing);
  painter.setClipRect(rect());
  const DvTextStyle style = shownStyle();
  painter.setPen(style.color);
  if (!_phase->active()) {
    if (!_glyphCache.isEmpty()) _glyphCache.clear();
    _layout.draw(&painter, QPointF(0, 0));
    return;
  }
  const Frame f = frame();
  painter.setOpacity(std::clamp(f.phase / kFadeShare, 0.0, 1.0));
  QList<QTextLayout::FormatRange> hidden;
  const int count = static_cast<int>(_clusters.size()) - 1;
  if (f.revealed < count) {
    QTextLayout::FormatRange rest;
    rest.start =
        std::min(_clusters[static_cast<size_t>(f.revealed)], static_cast<int>(_layout.text().size()));
    rest.length = static_cast<int>(_layout.text().size()) - rest.start;
    rest.format.setForeground(Qt::transparent);
    hidden << rest;
  }
  _layout.draw(&painter, QPointF(0, 0), hidden);
  paintGlyphs(painter, glyphs(f));
}

QRectF DvAiText::boxOf(int cluster) const {
  if (_boxes.empty()) {
    // The tight box of every character, measured once per layout.
    _boxes.resize(_clusters.size() - 1);
    for (size_t i = 0; i + 1 < _clusters.size(); ++i) {
      const int start = _clusters[i], end = _clusters[i + 1];
      if (end > _kept) break;
      const QTextLine line = _layout.lineForTextPosition(start);
      if (!line.isValid()) continue;
      const double x1 = line.cursorToX(start);
      const double x2 = line.cursorToX(end);
      _boxes[i] = QRectF(std::min(x1, x2), line.y(), std::abs(x2 - x1), line.ascent() + line.descent());
    }
  }
  return _boxes[static_cast<size_t>(cluster)];
}

void DvAiText::paintGlyphs(QPainter& painter, const std::vector<Glyph>& glyphs) {
  const auto& palette = DravelPalette::of(this);
  const QColor color = dvWithAlpha(palette.accent, palette.isDark ? kGlyphAlphaDark : kGlyphAlphaLight);
  const QFont font = _layout.font();
  const auto& env = DvEnvironment::of(this);
  const double scale = env.scale() * env.textScale();
  const double dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1;
  if (font != _glyphFont || color != _glyphColor || scale != _glyphScale || dpr != _glyphDpr) {
    _glyphCache.clear();
    _glyphFont = font;
    _glyphColor = color;
    _glyphScale = scale;
    _glyphDpr = dpr;
  }
  const QFontMetricsF metrics(font);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  for (const auto& glyph : glyphs) {
    const QRectF box = boxOf(glyph.cluster);
    if (box.width() <= 0 || box.height() <= 0) continue;
    auto cached = _glyphCache.find(glyph.text);
    if (cached == _glyphCache.end()) {
      // Laid out and drawn once per glyph text; a frame only places images.
      const QSizeF size(metrics.horizontalAdvance(glyph.text), metrics.height());
      QImage image((size * dpr).toSize().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
      image.setDevicePixelRatio(dpr);
      image.fill(Qt::transparent);
      QPainter face(&image);
      face.setRenderHint(QPainter::TextAntialiasing);
      face.setFont(font);
      face.setPen(color);
      face.drawText(QPointF(0, metrics.ascent()), glyph.text);
      face.end();
      cached = _glyphCache.insert(glyph.text, GlyphImage{image, size});
    }
    const QSizeF size = cached->size;
    const double sx = size.width() > box.width() ? box.width() / size.width() : 1;
    const QPointF at(box.left() + (box.width() - size.width() * sx) / 2,
                     box.top() + (box.height() - size.height()) / 2);
    painter.drawImage(QRectF(at, QSizeF(size.width() * sx, size.height())), cached->image);
  }
}

}  // namespace dravel
