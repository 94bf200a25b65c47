#include "app/ui/dv_text_layout.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>
#include <cmath>

#include "app/ui/dv_environment.h"

namespace dravel {

namespace {

double textScale(const QWidget* widget) {
  const DvEnvironment& env = DvEnvironment::of(widget);
  return env.scale() * env.textScale();
}

// The lines of `text` wrapped at `width`, as (start, length).
std::vector<std::pair<int, int>> wrapLines(const QString& text, const QFont& font, double width) {
  QTextLayout layout(text, font);
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  layout.beginLayout();
  std::vector<std::pair<int, int>> lines;
  while (true) {
    QTextLine line = layout.createLine();
    if (!line.isValid()) break;
    line.setLineWidth(std::max(1.0, width));
    lines.emplace_back(line.textStart(), line.textLength());
  }
  layout.endLayout();
  if (lines.empty()) lines.emplace_back(0, 0);
  return lines;
}

}  // namespace

double dvWrappedHeight(const QWidget* widget, const QString& text, const DvTextStyle& style, double width,
                       int maxLines) {
  auto lines = static_cast<int>(wrapLines(text, style.fontFor(widget), width).size());
  if (maxLines > 0) lines = std::min(lines, maxLines);
  return lines * style.lineHeightPx(textScale(widget));
}

void dvPaintWrapped(QPainter& painter, const QWidget* widget, const QRectF& box, const QString& text,
                    const DvTextStyle& style, int maxLines, Qt::Alignment alignment) {
  const QFont font = style.fontFor(widget);
  const QFontMetricsF fm(font);
  painter.setFont(font);
  painter.setPen(style.color);
  const double lineH = style.lineHeightPx(textScale(widget));
  const auto lines = wrapLines(text, font, box.width());
  const std::size_t shown =
      maxLines > 0 ? std::min<std::size_t>(lines.size(), static_cast<std::size_t>(maxLines)) : lines.size();
  const double total = lineH * static_cast<double>(shown);
  double y = box.top();
  if (alignment & Qt::AlignVCenter) y += (box.height() - total) / 2;
  if (alignment & Qt::AlignBottom) y += box.height() - total;
  const double lead = (lineH - fm.height()) / 2;
  for (std::size_t i = 0; i < shown; ++i) {
    const auto [start, length] = lines[i];
    const bool cut = i + 1 == shown && shown < lines.size();
    QString part = cut ? fm.elidedText(text.mid(start).simplified(), Qt::ElideRight, box.width())
                       : text.mid(start, length);
    // Trailing spaces and line breaks of a wrapped line take no room.
    while (!part.isEmpty() && part.back().isSpace()) part.chop(1);
    const double w = fm.horizontalAdvance(part);
    double x = box.left();
    if (alignment & Qt::AlignHCenter) x += (box.width() - w) / 2;
    if (alignment & Qt::AlignRight) x += box.width() - w;
    painter.drawText(QPointF(x, y + lead + fm.ascent()), part);
    y += lineH;
  }
}

}  // namespace dravel
