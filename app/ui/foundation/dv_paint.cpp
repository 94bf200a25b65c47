#include "app/ui/foundation/dv_paint.h"

#include <QFontMetricsF>
#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QTextLayout>
#include <QHash>
#include <QPaintEngine>
#include <QStaticText>
#include <QStyle>
#include <array>
#include <cmath>
#include <map>
#include <vector>

#include "app/ui/foundation/dv_environment.h"
#include "app/ui/foundation/dv_motion.h"

namespace dravel {

namespace {
constexpr int kSpinnerTurnMs = 1000;
constexpr double kSpinnerSweep = 270;
// Below this many device pixels a box is cheap enough to draw as a path.
constexpr double kPatchedArea = 8192;
constexpr std::size_t kPatchCacheLimit = 256;

void pathRounded(QPainter& painter, const QRectF& rect, double radius, const QColor& fill,
                 const QColor& border, double borderWidth) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  if (border.isValid() && border.alpha() > 0) {
    const double inset = borderWidth / 2;
    painter.setPen(QPen(border, borderWidth));
    painter.setBrush(fill.isValid() ? QBrush(fill) : QBrush(Qt::NoBrush));
    const double r = std::max(0.0, radius - inset);
    painter.drawRoundedRect(rect.adjusted(inset, inset, -inset, -inset), r, r);
  } else if (fill.isValid() && fill.alpha() > 0) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(rect, radius, radius);
  }
  painter.restore();
}

// A small copy of a box: two corners and one pixel wide and high along each
// side long enough to stretch (the box's own length along a short side),
// drawn at the box's offset within its first pixel.
struct PatchKey {
  double radius;
  QRgb fill;
  QRgb border;
  double borderWidth;
  double dx;
  double dy;
  int width;
  int height;
  auto operator<=>(const PatchKey&) const = default;
};

const QPixmap& patchFor(const PatchKey& key, const QColor& fill, const QColor& border) {
  static std::map<PatchKey, QPixmap> cache;
  if (auto found = cache.find(key); found != cache.end()) return found->second;
  if (cache.size() >= kPatchCacheLimit) cache.clear();
  QPixmap patch(key.width, key.height);
  patch.fill(Qt::transparent);
  {
    QPainter painter(&patch);
    // The same box, shortened by whole pixels: its edges and corners fall as the full box's do.
    pathRounded(painter, QRectF(key.dx, key.dy, key.width - key.dx * 2, key.height - key.dy * 2), key.radius,
                fill, border, key.borderWidth);
  }
  return cache.emplace(key, std::move(patch)).first->second;
}

// Pieces of one side of a box: where in the box, where in the patch.
struct Span {
  int at;
  int length;
  int from;
  int fromLength;
};

std::vector<Span> spansOf(int length, int corner, int patch) {
  if (patch == length) return {{0, length, 0, length}};
  return {{0, corner, 0, corner},
          {corner, length - 2 * corner, corner, 1},
          {length - corner, corner, corner + 1, corner}};
}

// Large boxes (cards, bars) cost their whole area in antialiased spans when
// drawn as paths, on every paint. Their corners and edges come from a cached
// patch and their inside is one plain fill. False when the painter or the box
// does not allow it (a scale or turn, a box not a whole number of pixels).
bool patchedRounded(QPainter& painter, const QRectF& rect, double radius, const QColor& fill,
                    const QColor& border, double borderWidth) {
  const QTransform& transform = painter.deviceTransform();
  if (transform.type() > QTransform::TxTranslate) return false;
  if (!painter.paintEngine() || painter.paintEngine()->type() != QPaintEngine::Raster) return false;
  if (painter.compositionMode() != QPainter::CompositionMode_SourceOver) return false;
  if (rect.width() * rect.height() < kPatchedArea) return false;
  const QRectF box = rect.translated(transform.dx(), transform.dy());
  const double left = std::floor(box.left());
  const double top = std::floor(box.top());
  const double dx = box.left() - left;
  const double dy = box.top() - top;
  // The far edges must sit in their pixels as the near ones do.
  const auto whole = [](double v) { return std::abs(v - std::round(v)) < 1e-6; };
  if (!whole(box.width()) || !whole(box.height()) || !whole(dx * 2) || !whole(dy * 2)) return false;
  if (!whole(transform.dx()) || !whole(transform.dy())) return false;
  const int corner = static_cast<int>(std::ceil(std::max(0.0, radius) + borderWidth)) + 2;
  const int width = static_cast<int>(std::ceil(box.right()) - left);
  const int height = static_cast<int>(std::ceil(box.bottom()) - top);
  const int stretched = 2 * corner + 1;
  const int patchW = width > stretched ? stretched : width;
  const int patchH = height > stretched ? stretched : height;
  // Nothing to stretch: the patch would be as big as the box.
  if (patchW == width && patchH == height) return false;
  const QColor shownBorder = border.isValid() && border.alpha() > 0 ? border : QColor();
  const QColor shownFill = fill.isValid() && fill.alpha() > 0 ? fill : QColor();
  const PatchKey key{radius,
                     shownFill.isValid() ? shownFill.rgba() : 0u,
                     shownBorder.isValid() ? shownBorder.rgba() : 0u,
                     shownBorder.isValid() ? borderWidth : 0,
                     dx,
                     dy,
                     patchW,
                     patchH};
  const QPixmap& patch = patchFor(key, shownFill, shownBorder);
  const int x0 = static_cast<int>(std::lround(left - transform.dx()));
  const int y0 = static_cast<int>(std::lround(top - transform.dy()));
  const std::vector<Span> columns = spansOf(width, corner, patchW);
  const std::vector<Span> rows = spansOf(height, corner, patchH);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
  // Only what lands on the device is drawn: a box far larger than it (a long
  // list's surface) would otherwise fill and stretch pieces it never shows.
  // The engine's device is what is painted into (a widget's painter draws into its window's image).
  const QPaintDevice* into = painter.paintEngine()->paintDevice();
  if (!into) into = painter.device();
  const QRect device(static_cast<int>(std::lround(-transform.dx())), static_cast<int>(std::lround(-transform.dy())),
                     into->width(), into->height());
  // One axis of a piece cut to what is shown: where it lands, and where in the patch it is read.
  const auto cut = [](int at, int length, int from, int fromLength, int lo, int hi) {
    const int start = std::max(at, lo);
    const int end = std::min(at + length, hi);
    // A stretched piece reads its one pixel wherever it lands.
    const int source = fromLength == length ? from + (start - at) : from;
    return std::array<int, 4>{start, end - start, source, fromLength == length ? end - start : fromLength};
  };
  for (std::size_t r = 0; r < rows.size(); ++r) {
    for (std::size_t c = 0; c < columns.size(); ++c) {
      const Span& column = columns[c];
      const Span& row = rows[r];
      const auto [x, w, sx, sw] = cut(x0 + column.at, column.length, column.from, column.fromLength, device.left(),
                                      device.left() + device.width());
      const auto [y, h, sy, sh] = cut(y0 + row.at, row.length, row.from, row.fromLength, device.top(),
                                      device.top() + device.height());
      if (w <= 0 || h <= 0) continue;
      const QRect target(x, y, w, h);
      if (columns.size() == 3 && rows.size() == 3 && r == 1 && c == 1) {
        // The inside: one plain fill.
        if (shownFill.isValid()) painter.fillRect(target, shownFill);
        continue;
      }
      painter.drawPixmap(target, patch, QRect(sx, sy, sw, sh));
    }
  }
  painter.restore();
  return true;
}

// One line of painted text, elided and laid out once per text, font and
// width: faces that paint their labels (quiet lines, chips, links) would
// otherwise shape them again on every frame.
struct LineKey {
  QString text;
  QFont font;
  qint64 width;
  bool operator==(const LineKey&) const = default;
};

size_t qHash(const LineKey& key, size_t seed = 0) {
  return qHashMulti(seed, key.text, key.font, key.width);
}

struct LaidLine {
  QStaticText text;
  double width = 0;
  double height = 0;
};

constexpr qsizetype kLineCacheLimit = 1024;

// False when the line must take the general path (breaks or tabs in it,
// an alignment other than the usual ones, a box lower than the font).
bool drawCachedLine(QPainter& painter, const QRectF& rect, const QString& text, const QFont& font,
                    Qt::Alignment align) {
  constexpr Qt::Alignment handled = Qt::AlignLeft | Qt::AlignRight | Qt::AlignHCenter | Qt::AlignTop |
                                    Qt::AlignBottom | Qt::AlignVCenter | Qt::AlignAbsolute;
  if ((align & ~handled) != 0 || (align & Qt::AlignJustify) == Qt::AlignJustify) return false;
  for (const QChar ch : text) {
    if (ch == u'\n' || ch == u'\r' || ch == u'\t' || ch == QChar::LineSeparator ||
        ch == QChar::ParagraphSeparator)
      return false;
  }
  static QHash<LineKey, LaidLine> cache;
  LineKey key{text, font, std::llround(rect.width() * 64)};
  auto found = cache.find(key);
  if (found == cache.end()) {
    if (cache.size() >= kLineCacheLimit) cache.clear();
    const QFontMetricsF fm(font);
    LaidLine laid;
    const QString shown = fm.elidedText(text, Qt::ElideRight, rect.width());
    laid.text.setText(shown);
    laid.text.setTextFormat(Qt::PlainText);
    laid.text.setPerformanceHint(QStaticText::AggressiveCaching);
    laid.text.prepare(QTransform(), font);
    laid.width = fm.horizontalAdvance(shown);
    laid.height = fm.height();
    found = cache.insert(std::move(key), std::move(laid));
  }
  const LaidLine& laid = found.value();
  if (laid.height > rect.height() || laid.width > rect.width() + 0.5) return false;
  const Qt::Alignment horizontal = QStyle::visualAlignment(painter.layoutDirection(), align);
  double x = rect.left();
  if (horizontal & Qt::AlignRight) x = rect.right() - laid.width;
  if (horizontal & Qt::AlignHCenter) x = rect.left() + (rect.width() - laid.width) / 2;
  double y = rect.top();
  if (align & Qt::AlignBottom) y = rect.bottom() - laid.height;
  if (align & Qt::AlignVCenter) y = rect.top() + (rect.height() - laid.height) / 2;
  painter.drawStaticText(QPointF(x, y), laid.text);
  return true;
}
}  // namespace

void dvFillRounded(QPainter& painter, const QRectF& rect, double radius, const QColor& fill,
                   const QColor& border, double borderWidth) {
  const bool bordered = border.isValid() && border.alpha() > 0;
  if (!bordered && !(fill.isValid() && fill.alpha() > 0)) return;
  if (patchedRounded(painter, rect, radius, fill, border, borderWidth)) return;
  pathRounded(painter, rect, radius, fill, border, borderWidth);
}

void dvDrawText(QPainter& painter, const QWidget* widget, const QRectF& rect, const QString& text,
                const DvTextStyle& style, Qt::Alignment align, bool wrap) {
  if (text.isEmpty()) return;
  painter.save();
  const QFont font = style.fontFor(widget);
  painter.setFont(font);
  painter.setPen(style.color);
  if (wrap) {
    painter.drawText(rect, static_cast<int>(align) | Qt::TextWordWrap, text);
  } else if (!drawCachedLine(painter, rect, text, font, align)) {
    const QFontMetricsF fm(font);
    painter.drawText(rect, static_cast<int>(align) | Qt::TextSingleLine,
                     fm.elidedText(text, Qt::ElideRight, rect.width()));
  }
  painter.restore();
}

double dvTextWidth(const QWidget* widget, const QString& text, const DvTextStyle& style) {
  return QFontMetricsF(style.fontFor(widget)).horizontalAdvance(text);
}

QColor dvOnColor(const QColor& fill) {
  // Relative luminance, so yellow accents get dark text and violet ones white.
  auto lin = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
  const double l = 0.2126 * lin(fill.redF()) + 0.7152 * lin(fill.greenF()) + 0.0722 * lin(fill.blueF());
  return l > 0.4 ? QColor(0x17, 0x15, 0x12) : QColor(Qt::white);
}

QColor dvShade(const QColor& color, double amount) {
  QColor hsl = color.toHsl();
  const double l = std::clamp(hsl.lightnessF() + amount, 0.0, 1.0);
  hsl.setHslF(hsl.hslHueF(), hsl.hslSaturationF(), static_cast<float>(l), color.alphaF());
  return hsl.toRgb();
}

void dvPaintSpinner(QPainter& painter, const QRectF& rect, const QColor& color, double phase,
                    double thickness) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  QPen pen(color, thickness);
  pen.setCapStyle(Qt::RoundCap);
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  const double side = std::min(rect.width(), rect.height()) - thickness;
  const QRectF box(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side);
  const int start = static_cast<int>(std::lround((90 - phase * 360) * 16));
  painter.drawArc(box, start, static_cast<int>(-kSpinnerSweep * 16));
  painter.restore();
}

DvTicker::DvTicker(std::function<void()> onFrame, QObject* parent)
    : QObject(parent), _onFrame(std::move(onFrame)) {}

void DvTicker::setRunning(bool running) {
  if (running == this->running()) return;
  if (running) {
    arm();
  } else {
    _timer.cancel();
  }
}

double DvTicker::phase() {
  return static_cast<double>(DvMotion::clock().nowMs() % kSpinnerTurnMs) / kSpinnerTurnMs;
}

void DvTicker::arm() {
  _timer = DvMotion::clock().callAfter(DvMotion::kFrameMs, [this] {
    arm();
    _onFrame();
  });
}

void dvSetOpacity(QWidget* widget, double opacity) {
  if (!widget) return;
  if (opacity >= 1) {
    widget->setGraphicsEffect(nullptr);
    return;
  }
  auto* effect = qobject_cast<QGraphicsOpacityEffect*>(widget->graphicsEffect());
  if (!effect) {
    effect = new QGraphicsOpacityEffect(widget);
    widget->setGraphicsEffect(effect);
  }
  effect->setOpacity(opacity);
}

}  // namespace dravel
