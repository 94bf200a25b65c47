#include "app/presentation/features/task_pickers/picker_row_list.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include "app/ui/controls/dv_scroll_bar.h"
#include "app/ui/foundation/dv_environment.h"
#include "app/ui/foundation/dv_icon.h"
#include "app/ui/foundation/dv_palette.h"
#include "app/ui/foundation/dv_text.h"
#include "app/ui/foundation/dv_tokens.h"

namespace dravel {

namespace {

constexpr double kPad = 10;
constexpr double kDot = 14;
constexpr double kAvatar = 28;
constexpr double kBox = 16;
constexpr double kIcon = 16;

}  // namespace

PickerRowList::PickerRowList(QWidget* parent) : QAbstractScrollArea(parent) {
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBar(new DvScrollBar(Qt::Vertical));
  viewport()->setMouseTracking(true);
  viewport()->setAutoFillBackground(false);
  setMouseTracking(true);
  dvFollowEnvironment(this, [this] { updateRange(); });
}

void PickerRowList::setRows(std::vector<PickerRow> rows, int rowHeight, int height, QString emptyText) {
  const int count = static_cast<int>(rows.size());
  auto shared = std::make_shared<std::vector<PickerRow>>(std::move(rows));
  setRows(count, [shared](int i) { return (*shared)[i]; }, rowHeight, height, std::move(emptyText));
}

void PickerRowList::setRows(int count, RowSource source, int rowHeight, int height, QString emptyText) {
  _count = count;
  _source = std::move(source);
  _rowHeight = rowHeight;
  _height = height;
  _emptyText = std::move(emptyText);
  if (_hover >= _count) _hover = -1;
  setFixedHeight(DvTokens::ipx(this, _height));
  updateRange();
  viewport()->update();
}

void PickerRowList::setInteractive(bool interactive) {
  if (_interactive == interactive) return;
  _interactive = interactive;
  viewport()->setCursor(interactive ? Qt::PointingHandCursor : Qt::ArrowCursor);
  viewport()->update();
}

void PickerRowList::activate(int index) {
  if (!_interactive || index < 0 || index >= _count || !_onActivate) return;
  _onActivate(index);
}

QSize PickerRowList::sizeHint() const { return {DvTokens::ipx(this, 240), DvTokens::ipx(this, _height)}; }

void PickerRowList::updateRange() {
  const int row = DvTokens::ipx(this, _rowHeight);
  const int content = row * _count;
  verticalScrollBar()->setRange(0, std::max(0, content - viewport()->height()));
  verticalScrollBar()->setPageStep(viewport()->height());
  verticalScrollBar()->setSingleStep(row);
}

void PickerRowList::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  updateRange();
}

int PickerRowList::rowAt(int y) const {
  const int row = DvTokens::ipx(this, _rowHeight);
  if (row <= 0) return -1;
  const int index = (y + verticalScrollBar()->value()) / row;
  return index >= 0 && index < _count ? index : -1;
}

void PickerRowList::drawLine(QPainter& painter, const QRectF& rect, const QString& text, const QFont& font,
                             const QColor& color, Qt::Alignment align) {
  const int width = static_cast<int>(rect.width());
  const QString key = text + QChar(0) + QString::number(width) + QChar(0) + font.key();
  QStaticText* line = _lines.object(key);
  if (!line) {
    line = new QStaticText(QFontMetricsF(font).elidedText(text, Qt::ElideRight, width));
    line->setTextFormat(Qt::PlainText);
    line->prepare(QTransform(), font);
    _lines.insert(key, line);
  }
  const QSizeF size = line->size();
  const double x = align & Qt::AlignHCenter ? rect.center().x() - size.width() / 2 : rect.left();
  painter.setFont(font);
  painter.setPen(color);
  painter.drawStaticText(QPointF(x, rect.center().y() - size.height() / 2), *line);
}

const QPixmap& PickerRowList::shape(const QString& kind, const QColor& fill, const QColor& edge, double side) {
  const double dpr = devicePixelRatioF();
  const QString key = kind + fill.name(QColor::HexArgb) + edge.name(QColor::HexArgb) + QString::number(side) +
                      u'@' + QString::number(dpr);
  auto found = _shapes.constFind(key);
  if (found != _shapes.constEnd()) return *found;
  QPixmap pixmap(QSize(static_cast<int>(std::ceil(side * dpr)), static_cast<int>(std::ceil(side * dpr))));
  pixmap.setDevicePixelRatio(dpr);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF box(0.75, 0.75, side - 1.5, side - 1.5);
  if (kind == QLatin1String("circle")) {
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawEllipse(QRectF(0, 0, side, side));
  } else {
    p.setPen(QPen(edge, 1.5));
    p.setBrush(fill);
    p.drawRoundedRect(box, 4, 4);
    if (kind == QLatin1String("ticked")) dvPaintIcon(p, box, QStringLiteral("check"), side - 4, Qt::white);
  }
  p.end();
  return *_shapes.insert(key, pixmap);
}

void PickerRowList::paintEvent(QPaintEvent*) {
  QPainter painter(viewport());
  painter.setRenderHint(QPainter::Antialiasing);
  const DravelPalette& palette = DravelPalette::of(this);
  const QRect area = viewport()->rect();
  if (_count == 0) {
    painter.setFont(DvText::small(palette.textMuted).fontFor(this));
    painter.setPen(palette.textMuted);
    painter.drawText(area, Qt::AlignCenter, _emptyText);
    _painted = {0, 0};
    return;
  }
  const int row = DvTokens::ipx(this, _rowHeight);
  const int offset = verticalScrollBar()->value();
  const int first = offset / row;
  const int last = std::min(_count - 1, (offset + area.height()) / row);
  _painted = {first, last - first + 1};
  const double pad = DvTokens::ipx(this, kPad);
  const QFont titleFont = DvText::body(palette.text).fontFor(this);
  const QFont subFont = DvText::caption(palette.textMuted).fontFor(this);
  const QFont initialsFont = DvText::caption(palette.accent, 600).fontFor(this);
  const double titleHeight = QFontMetricsF(titleFont).height();
  const double subHeight = QFontMetricsF(subFont).height();
  for (int i = first; i <= last; ++i) {
    const PickerRow r = _source(i);
    const QRect box(0, i * row - offset, area.width(), row);
    if ((_interactive && i == _hover) || (r.checkbox && r.marked)) {
      painter.fillRect(box, palette.surfaceHover);
    }
    double x = box.left() + pad;
    const double mid = box.center().y() + 0.5;
    if (r.dot) {
      const double d = DvTokens::ipx(this, kDot);
      painter.setPen(Qt::NoPen);
      painter.setBrush(*r.dot);
      painter.drawEllipse(QRectF(x, mid - d / 2, d, d));
      x += d + pad;
    } else if (!r.initials.isEmpty() || (r.icon.isEmpty() && r.checkbox)) {
      const double d = DvTokens::ipx(this, kAvatar);
      painter.drawPixmap(QPointF(x, mid - d / 2), shape(QStringLiteral("circle"), palette.accentSoft(), {}, d));
      drawLine(painter, QRectF(x, mid - d / 2, d, d), r.initials, initialsFont, palette.accent, Qt::AlignHCenter);
      x += d + pad;
    } else if (!r.icon.isEmpty()) {
      const double d = DvTokens::ipx(this, r.checkbox ? kAvatar : kIcon);
      dvPaintIcon(painter, QRectF(x, mid - d / 2, d, d), r.icon, DvTokens::ipx(this, kIcon), palette.textMuted);
      x += d + pad;
    }
    const double trailing = DvTokens::ipx(this, kBox) + 2 * pad;
    const double textWidth = std::max(0.0, box.right() - trailing - x);
    const QColor titleColor = r.muted ? palette.textMuted : palette.text;
    if (r.subtitle.isEmpty()) {
      drawLine(painter, QRectF(x, box.top(), textWidth, box.height()), r.title, titleFont, titleColor);
    } else {
      const double both = titleHeight + subHeight;
      const double top = mid - both / 2;
      drawLine(painter, QRectF(x, top, textWidth, titleHeight), r.title, titleFont, titleColor);
      drawLine(painter, QRectF(x, top + titleHeight, textWidth, subHeight), r.subtitle, subFont, palette.textMuted);
    }
    const double b = DvTokens::ipx(this, kBox);
    const QRectF mark(box.right() - pad - b, mid - b / 2, b, b);
    if (r.checkbox) {
      const QColor violet = dvToneColor(DvTone::violet);
      painter.drawPixmap(mark.topLeft(), r.marked ? shape(QStringLiteral("ticked"), violet, violet, b)
                                                  : shape(QStringLiteral("box"), Qt::transparent, palette.border, b));
    } else if (r.marked) {
      dvPaintIcon(painter, mark, QStringLiteral("check"), b, palette.accent);
    }
  }
}

void PickerRowList::mouseMoveEvent(QMouseEvent* event) {
  const int hover = rowAt(static_cast<int>(event->position().y()));
  if (hover != _hover) {
    _hover = hover;
    viewport()->update();
  }
}

void PickerRowList::leaveEvent(QEvent*) {
  _hover = -1;
  viewport()->update();
}

void PickerRowList::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  activate(rowAt(static_cast<int>(event->position().y())));
}

}  // namespace dravel
