#include "app/presentation/features/quick_open/quick_open_list.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "app/ui/foundation/dv_environment.h"
#include "app/ui/foundation/dv_paint.h"
#include "app/ui/foundation/dv_text.h"
#include "app/ui/foundation/dv_tokens.h"

namespace dravel {

namespace {

constexpr double kPadX = 14;
constexpr double kIconSize = 16;
constexpr double kIconGap = 10;
constexpr double kRowRadius = 8;
constexpr double kRowInsetX = 6;
constexpr double kEmptyHeight = 72;
constexpr double kCapPadX = 5;
constexpr double kCapPadY = 1;
constexpr double kCapGap = 4;
constexpr double kHintGap = 14;
constexpr double kHintsHeight = 34;

void drawElided(QPainter& p, const QRectF& box, const QString& text, const DvTextStyle& style,
                const QWidget* widget) {
  const QFont font = style.fontFor(widget);
  p.setFont(font);
  p.setPen(style.color);
  const QString shown = QFontMetricsF(font).elidedText(text, Qt::ElideRight, box.width());
  p.drawText(box, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
}

}  // namespace

QuickOpenList::QuickOpenList(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("quick-open-list"));
  setMouseTracking(true);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  dvFollowEnvironment(this, [this] { updateGeometry(); });
}

double QuickOpenList::unit() const { return DvEnvironment::of(this).scale(); }

void QuickOpenList::setRows(int count, int rowHeight, RowAt rowAt, int selected) {
  const bool sized = count != _count || rowHeight != _rowHeight;
  _count = std::max(0, count);
  _rowHeight = rowHeight;
  _rowAt = std::move(rowAt);
  _selected = selected;
  _hovered = -1;
  _scroll = std::clamp(_scroll, 0, maxScroll());
  if (sized) updateGeometry();
  update();
}

void QuickOpenList::setSelected(int selected) {
  if (selected == _selected) return;
  _selected = selected;
  update();
}

int QuickOpenList::contentHeight() const { return _count * _rowHeight; }

int QuickOpenList::maxScroll() const {
  const int view = static_cast<int>(std::floor(height() / unit()));
  return std::max(0, contentHeight() - view);
}

void QuickOpenList::setScrollOffset(int offset) {
  const int clamped = std::clamp(offset, 0, maxScroll());
  if (clamped == _scroll) return;
  _scroll = clamped;
  _hovered = -1;
  update();
}

void QuickOpenList::scrollToRow(int position) {
  const int view = static_cast<int>(std::floor(height() / unit()));
  const int top = position * _rowHeight;
  if (top < _scroll) {
    setScrollOffset(top);
  } else if (top + _rowHeight > _scroll + view) {
    setScrollOffset(top + _rowHeight - view);
  }
}

QSize QuickOpenList::sizeHint() const {
  const double logical = _count == 0 ? kEmptyHeight : std::min(contentHeight(), kMaxHeight);
  return {static_cast<int>(std::ceil(320 * unit())), static_cast<int>(std::ceil(logical * unit()))};
}

QSize QuickOpenList::minimumSizeHint() const { return {0, sizeHint().height()}; }

void QuickOpenList::resizeEvent(QResizeEvent*) { _scroll = std::clamp(_scroll, 0, maxScroll()); }

int QuickOpenList::positionAt(const QPoint& point) const {
  if (_count == 0 || _rowHeight <= 0) return -1;
  const int logicalY = static_cast<int>(point.y() / unit()) + _scroll;
  const int position = logicalY / _rowHeight;
  return position >= 0 && position < _count ? position : -1;
}

void QuickOpenList::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const DravelPalette& pal = DravelPalette::of(this);
  const double u = unit();
  _painted = 0;
  if (_count == 0) {
    drawElided(p, QRectF(rect()).adjusted(kPadX * u, 0, -kPadX * u, 0), _empty, DvText::body(pal.textMuted),
               this);
    return;
  }
  const int first = _scroll / _rowHeight;
  const int last = std::min(_count - 1, (_scroll + static_cast<int>(height() / u)) / _rowHeight);
  for (int position = first; position <= last; ++position) {
    const QuickListRow row = _rowAt(position);
    ++_painted;
    const QRectF box(0, (position * _rowHeight - _scroll) * u, width(), _rowHeight * u);
    if (row.heading) {
      drawElided(p, box.adjusted(kPadX * u, 0, -kPadX * u, 0), row.title, DvText::overline(pal.textFaint),
                 this);
      continue;
    }
    const bool highlighted = row.index == _selected || position == _hovered;
    if (highlighted) {
      dvFillRounded(p, box.adjusted(kRowInsetX * u, 1 * u, -kRowInsetX * u, -1 * u), kRowRadius * u,
                    row.index == _selected ? pal.surfaceHover : dvWithAlpha(pal.surfaceHover, 0.6));
    }
    const QColor iconColor = row.iconColor ? *row.iconColor : (row.accent ? pal.accent : pal.textMuted);
    const QRectF icon(box.left() + kPadX * u, box.top(), kIconSize * u, box.height());
    dvPaintIcon(p, icon, row.icon, kIconSize * u, iconColor);
    const double textLeft = icon.right() + kIconGap * u;
    const QRectF text(textLeft, box.top(), std::max(0.0, box.right() - kPadX * u - textLeft), box.height());
    const DvTextStyle titleStyle = DvText::body(row.accent ? pal.accent : pal.text, row.accent ? 500 : 400);
    if (row.subtitle.isEmpty()) {
      drawElided(p, text, row.title, titleStyle, this);
      continue;
    }
    const DvTextStyle subStyle = DvText::caption(pal.textMuted);
    const double titleH = titleStyle.lineHeightPx(u);
    const double subH = subStyle.lineHeightPx(u);
    const double top = text.top() + (text.height() - titleH - subH) / 2;
    drawElided(p, QRectF(text.left(), top, text.width(), titleH), row.title, titleStyle, this);
    drawElided(p, QRectF(text.left(), top + titleH, text.width(), subH), row.subtitle, subStyle, this);
  }
}

void QuickOpenList::mouseMoveEvent(QMouseEvent* event) {
  const int position = positionAt(event->position().toPoint());
  const int hovered = position >= 0 && !rowAt(position).heading ? position : -1;
  if (hovered == _hovered) return;
  _hovered = hovered;
  setCursor(hovered >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
  update();
}

void QuickOpenList::leaveEvent(QEvent*) {
  if (_hovered < 0) return;
  _hovered = -1;
  update();
}

void QuickOpenList::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const int position = positionAt(event->position().toPoint());
  if (position < 0) return;
  const QuickListRow row = rowAt(position);
  if (row.heading || !_onActivate) return;
  _onActivate(row.index);
}

void QuickOpenList::wheelEvent(QWheelEvent* event) {
  const QPoint pixels = event->pixelDelta();
  const double delta =
      !pixels.isNull() ? pixels.y() / unit() : event->angleDelta().y() / 120.0 * 3 * _rowHeight;
  setScrollOffset(_scroll - static_cast<int>(std::lround(delta)));
  event->accept();
}

QuickOpenHints::QuickOpenHints(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("quick-open-hints"));
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  dvFollowEnvironment(this, [this] { updateGeometry(); });
}

void QuickOpenHints::setHints(std::vector<std::pair<QString, QString>> hints) {
  if (hints == _hints) return;
  _hints = std::move(hints);
  update();
}

QSize QuickOpenHints::sizeHint() const {
  const double u = DvEnvironment::of(this).scale();
  return {static_cast<int>(320 * u), static_cast<int>(std::ceil(kHintsHeight * u))};
}

void QuickOpenHints::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const DravelPalette& pal = DravelPalette::of(this);
  const double u = DvEnvironment::of(this).scale();
  const DvTextStyle capStyle = DvText::caption(pal.textMuted);
  const DvTextStyle wordStyle = DvText::caption(pal.textFaint);
  const QFont capFont = capStyle.fontFor(this);
  const QFont wordFont = wordStyle.fontFor(this);
  const QFontMetricsF capMetrics(capFont);
  const QFontMetricsF wordMetrics(wordFont);
  double x = kPadX * u;
  const double capH = capMetrics.height() + 2 * kCapPadY * u;
  const double top = (height() - capH) / 2;
  for (const auto& [keys, word] : _hints) {
    // A label with a blank in it shows one cap per part.
    for (const QString& part : keys.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
      const double w = capMetrics.horizontalAdvance(part) + 2 * kCapPadX * u;
      const QRectF cap(x, top, w, capH);
      dvFillRounded(p, cap, DvTokens::rXs * u, pal.surface, pal.border);
      p.setFont(capFont);
      p.setPen(capStyle.color);
      p.drawText(cap, Qt::AlignCenter, part);
      x += w + kCapGap * u;
    }
    p.setFont(wordFont);
    p.setPen(wordStyle.color);
    const double w = wordMetrics.horizontalAdvance(word);
    p.drawText(QRectF(x, 0, w + 1, height()), Qt::AlignLeft | Qt::AlignVCenter, word);
    x += w + kHintGap * u;
  }
}

}  // namespace dravel
