#include "app/ui/ai/dv_ai_text.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <cmath>
#include <cstdint>

#include <memory>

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

// The alphabet the character `c` resolves through; none for a blank, which stays.
const char* alphabetOf(const QString& c) {
  if (isBlank(c)) return nullptr;
  const QString upper = c.toUpper();
  const QString lower = c.toLower();
  return c == upper && c == lower ? kSigns : c == upper ? kCapitals : kSmall;
}

char glyphIn(const char* alphabet, int i, int k) {
  const auto length = static_cast<std::int64_t>(std::char_traits<char>::length(alphabet));
  const std::int64_t index =
      ((static_cast<std::int64_t>(i) + 1) * kIndexPrime + static_cast<std::int64_t>(k) * kStepPrime) %
      kIndexModulus;
  return alphabet[index % length];
}

int commonPrefix(const QString& a, const QString& b) {
  const int n = static_cast<int>(std::min(a.size(), b.size()));
  int i = 0;
  while (i < n && a[i] == b[i]) ++i;
  return i;
}

}  // namespace

QString dvAiGlyphFor(const QString& c, int i, int k) {
  const char* alphabet = alphabetOf(c);
  return alphabet ? QString(QLatin1Char(glyphIn(alphabet, i, k))) : c;
}

DvAiText::DvAiText(const QString& text, std::optional<DvTextStyle> style, int maxLines,
                   Qt::TextElideMode overflow, QWidget* parent)
    : QWidget(parent),
      _text(text),
      _style(std::move(style)),
      _maxLines(std::max(0, maxLines)),
      _overflow(overflow),
      _phase(std::make_unique<DvAiPhase>(this, textEnd, [this] { onPhase(); })) {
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
  for (const auto& glyph : glyphs(frame())) out << QString(QLatin1Char(glyph.glyph));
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
  _alphabets.clear();
  _alphabets.reserve(_clusters.size() - 1);
  for (size_t i = 0; i + 1 < _clusters.size(); ++i)
    _alphabets.push_back(alphabetOf(_text.mid(_clusters[i], _clusters[i + 1] - _clusters[i])));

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
  _lineRuns.assign(static_cast<size_t>(_layout.lineCount()), std::nullopt);
}

int DvAiText::cachedLines() const {
  ensureLayout();
  return static_cast<int>(
      std::count_if(_lineRuns.begin(), _lineRuns.end(), [](const auto& r) { return r.has_value(); }));
}

const QList<QGlyphRun>& DvAiText::lineRuns(int line) const {
  auto& runs = _lineRuns[static_cast<size_t>(line)];
  if (!runs) runs = _layout.lineAt(line).glyphRuns();
  return *runs;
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
  out.reserve(static_cast<size_t>(std::max(0, count - frame.revealed)));
  for (int i = frame.revealed; i < count; ++i) {
    // Characters cut off by the ellipsis have no place to show a glyph.
    if (_clusters[static_cast<size_t>(i) + 1] > _kept) break;
    const char* alphabet = _alphabets[static_cast<size_t>(i)];
    if (!alphabet) continue;
    out.push_back({i, glyphIn(alphabet, i, frame.step)});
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

void DvAiText::paintEvent(QPaintEvent* event) {
  ensureLayout();
  QPainter painter(this);
  painter.setRenderHint(QPainter::TextAntialiasing);
  painter.setClipRect(rect());
  const DvTextStyle style = shownStyle();
  painter.setPen(style.color);
  if (!_phase->active()) {
    if (_cachedGlyphs > 0) {
      _glyphCache = {};
      _cachedGlyphs = 0;
    }
    _layout.draw(&painter, QPointF(0, 0));
    return;
  }
  const Frame f = frame();
  painter.setOpacity(std::clamp(f.phase / kFadeShare, 0.0, 1.0));
  paintRevealed(painter, f, event->rect());
  paintGlyphs(painter, glyphs(f), event->rect());
}

// Only the revealed characters are drawn, the layout staying where it is:
// whole lines from their kept glyphs, the line being revealed up to its last
// shown character.
void DvAiText::paintRevealed(QPainter& painter, const Frame& frame, const QRect& exposed) const {
  const int length = static_cast<int>(_layout.text().size());
  const int count = static_cast<int>(_clusters.size()) - 1;
  const int shown =
      frame.revealed < count ? std::min(_clusters[static_cast<size_t>(frame.revealed)], length) : length;
  // Accents and descenders may reach a little past a line's box.
  const double reach = lineHeight();
  for (int i = 0; i < _layout.lineCount(); ++i) {
    const QTextLine line = _layout.lineAt(i);
    if (line.textStart() >= shown) break;
    if (line.y() + line.height() + reach < exposed.top() || line.y() - reach > exposed.bottom() + 1) continue;
    const int end = line.textStart() + line.textLength();
    if (end <= shown) {
      for (const QGlyphRun& run : lineRuns(i)) painter.drawGlyphRun(QPointF(0, 0), run);
    } else {
      for (const QGlyphRun& run : line.glyphRuns(line.textStart(), shown - line.textStart()))
        painter.drawGlyphRun(QPointF(0, 0), run);
    }
  }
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

void DvAiText::paintGlyphs(QPainter& painter, const std::vector<Glyph>& glyphs, const QRect& exposed) {
  const auto& palette = DravelPalette::of(this);
  const QColor color = dvWithAlpha(palette.accent, palette.isDark ? kGlyphAlphaDark : kGlyphAlphaLight);
  const QFont font = _layout.font();
  const auto& env = DvEnvironment::of(this);
  const double scale = env.scale() * env.textScale();
  const double dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1;
  if (font != _glyphFont || color != _glyphColor || scale != _glyphScale || dpr != _glyphDpr) {
    _glyphCache = {};
    _cachedGlyphs = 0;
    _glyphFont = font;
    _glyphColor = color;
    _glyphScale = scale;
    _glyphDpr = dpr;
  }
  const QFontMetricsF metrics(font);
  const double height = metrics.height();
  const QRectF visible = QRectF(exposed).adjusted(-1, -1, 1, 1);
  // Glyphs of one font go out as one run; the rest one by one.
  QRawFont batchFont;
  QList<quint32> indexes;
  QList<QPointF> positions;
  painter.setPen(color);
  for (const auto& glyph : glyphs) {
    const QRectF box = boxOf(glyph.cluster);
    if (box.width() <= 0 || box.height() <= 0) continue;
    auto& face = _glyphCache[static_cast<unsigned char>(glyph.glyph) & 0x7f];
    if (!face) {
      // Laid out once per glyph text, left to right.
      QTextLayout layout(QString(QLatin1Char(glyph.glyph)), font);
      QTextOption option;
      option.setTextDirection(Qt::LeftToRight);
      layout.setTextOption(option);
      layout.beginLayout();
      QTextLine line = layout.createLine();
      layout.endLayout();
      face = GlyphFace{layout.glyphRuns(), line.isValid() ? line.horizontalAdvance() : 0, {}};
      for (auto& run : face->runs) {
        QList<QPointF> at = run.positions();
        for (auto& p : at) p.ry() -= line.ascent();
        run.setPositions(at);
      }
      ++_cachedGlyphs;
    }
    const double width = face->advance;
    const double top = box.top() + (box.height() - height) / 2;
    if (width > box.width()) {
      // Squeezed to the box's width: an image per glyph and width, on whole device pixels.
      const QRectF target(box.left(), top, box.width(), height);
      if (!target.intersects(visible)) continue;
      const int key = static_cast<int>(std::lround(box.width() * 64));
      auto image = face->squeezed.find(key);
      if (image == face->squeezed.end()) {
        QImage made(QSizeF(box.width() * dpr, height * dpr).toSize().expandedTo(QSize(1, 1)),
                    QImage::Format_ARGB32_Premultiplied);
        made.setDevicePixelRatio(dpr);
        made.fill(Qt::transparent);
        QPainter squeeze(&made);
        squeeze.setRenderHint(QPainter::TextAntialiasing);
        squeeze.setPen(color);
        squeeze.scale(box.width() / width, 1);
        for (const auto& run : face->runs) squeeze.drawGlyphRun(QPointF(0, metrics.ascent()), run);
        squeeze.end();
        image = face->squeezed.insert(key, made);
      }
      const QPointF at(std::round(target.left() * dpr) / dpr, std::round(target.top() * dpr) / dpr);
      painter.drawImage(at, *image);
      continue;
    }
    const QPointF origin(box.left() + (box.width() - width) / 2, top + metrics.ascent());
    if (!QRectF(origin.x(), top, width, height).intersects(visible)) continue;
    for (const auto& run : face->runs) {
      if (face->runs.size() == 1 && run.glyphIndexes().size() == 1 &&
          (indexes.isEmpty() || run.rawFont() == batchFont)) {
        if (indexes.isEmpty()) batchFont = run.rawFont();
        indexes << run.glyphIndexes().front();
        positions << origin + run.positions().front();
      } else {
        painter.drawGlyphRun(origin, run);
      }
    }
  }
  if (!indexes.isEmpty()) {
    QGlyphRun run;
    run.setRawFont(batchFont);
    run.setGlyphIndexes(indexes);
    run.setPositions(positions);
    painter.drawGlyphRun(QPointF(0, 0), run);
  }
}

}  // namespace dravel
