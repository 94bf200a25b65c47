#include "app/presentation/brand_mark.h"

#include <QPainter>
#include <QPainterPath>

#include "app/ui/foundation/dv_environment.h"
#include "app/ui/foundation/dv_text.h"

namespace dravel {

namespace {

constexpr auto kName = "Dravel";
constexpr double kSymbolRadius = 0.28;  // of the symbol's side
constexpr double kNameGap = 10;
constexpr double kNameSize = 22;

}  // namespace

BrandMark::BrandMark(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("brand-mark"));
  setAccessibleName(QString::fromUtf8(kName));
  dvFollowEnvironment(this);
}

QFont BrandMark::nameFont() const {
  const auto& env = DvEnvironment::of(this);
  return DvText::make({}, 700, kNameSize).font(env.scale() * env.textScale());
}

QSize BrandMark::sizeHint() const {
  const double scale = DvEnvironment::of(this).scale();
  const int nameWidth = QFontMetrics(nameFont()).horizontalAdvance(QString::fromUtf8(kName));
  return {static_cast<int>((kHeight + kNameGap) * scale) + nameWidth + 2, static_cast<int>(kHeight * scale)};
}

void BrandMark::paintEvent(QPaintEvent*) {
  const DravelPalette& palette = DravelPalette::of(this);
  const double scale = DvEnvironment::of(this).scale();
  const double side = kHeight * scale;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // The symbol: a rounded square in the accent with a check cut through it.
  const QRectF symbol(0, (height() - side) / 2, side, side);
  painter.setPen(Qt::NoPen);
  painter.setBrush(palette.accent);
  painter.drawRoundedRect(symbol, side * kSymbolRadius, side * kSymbolRadius);
  QPainterPath check;
  check.moveTo(symbol.left() + side * 0.28, symbol.top() + side * 0.52);
  check.lineTo(symbol.left() + side * 0.44, symbol.top() + side * 0.68);
  check.lineTo(symbol.left() + side * 0.74, symbol.top() + side * 0.34);
  painter.setPen(QPen(palette.isDark ? palette.bg : QColor(Qt::white), side * 0.11, Qt::SolidLine,
                      Qt::RoundCap, Qt::RoundJoin));
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(check);
  // The name: white on dark palettes, near black on light ones.
  painter.setFont(nameFont());
  painter.setPen(palette.isDark ? QColor(Qt::white) : QColor(0x16, 0x14, 0x1f));
  const QRectF nameBox(side + kNameGap * scale, 0, width() - side - kNameGap * scale, height());
  painter.drawText(nameBox, Qt::AlignLeft | Qt::AlignVCenter, QString::fromUtf8(kName));
}

}  // namespace dravel
