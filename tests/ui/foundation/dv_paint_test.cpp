#include "app/ui/foundation/dv_paint.h"

#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QWidget>

namespace dravel {
namespace {

constexpr QSize kCanvas{360, 240};
const QColor kGround(0xF4, 0xF1, 0xEA);

QImage ground() {
  QImage image(kCanvas, QImage::Format_ARGB32_Premultiplied);
  image.fill(kGround);
  return image;
}

// The largest difference of any channel of any pixel.
int difference(const QImage& a, const QImage& b) {
  int worst = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y);
      const QRgb q = b.pixel(x, y);
      worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                        std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
    }
  }
  return worst;
}

// A box as a plain antialiased path: how every box looked before large ones
// were drawn from patches.
void pathBox(QPainter& painter, const QRectF& rect, double radius, const QColor& fill, const QColor& border,
             double borderWidth) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  if (border.isValid() && border.alpha() > 0) {
    const double inset = borderWidth / 2;
    painter.setPen(QPen(border, borderWidth));
    painter.setBrush(fill.isValid() ? QBrush(fill) : QBrush(Qt::NoBrush));
    const double r = std::max(0.0, radius - inset);
    painter.drawRoundedRect(rect.adjusted(inset, inset, -inset, -inset), r, r);
  } else {
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(rect, radius, radius);
  }
  painter.restore();
}

struct BoxCase {
  const char* name;
  QRectF rect;
  double radius;
  QColor fill;
  QColor border;
  double borderWidth;
  QPoint translate;
};

TEST(DvFillRounded, LargeBoxesLookAsTheirPathsDo) {
  const BoxCase cases[] = {
      {"card on half pixels", QRectF(10.5, 8.5, 299, 199), 12, QColor(0xFF, 0xFF, 0xFF), QColor(0xDD, 0xD8, 0xCC),
       1, {}},
      {"whole pixels", QRectF(20, 20, 300, 180), 12, QColor(0x6D, 0x5A, 0xE6), QColor(), 1, {}},
      {"translucent glass with a border", QRectF(4, 30, 340, 120), 22, QColor(255, 255, 255, 180),
       QColor(0, 0, 0, 30), 1, {}},
      {"a pill lower than two corners", QRectF(12, 60, 320, 44), 22, QColor(0x22, 0x22, 0x22),
       QColor(0x88, 0x88, 0x88), 1, {}},
      {"a thick border only", QRectF(30, 20, 260, 160), 16, QColor(), QColor(0xD0, 0x44, 0x3A), 2, {}},
      {"a moved painter", QRectF(0.5, 0.5, 199, 149), 8, QColor(0xEE, 0xEE, 0xEE), QColor(0x33, 0x33, 0x33),
       1, QPoint(37, 41)},
      // A long list's surface: only what lands on the image is drawn, its corners far out of it.
      {"a surface running far past both ends", QRectF(20.5, -50000.5, 299, 100199), 12, QColor(0xFF, 0xFF, 0xFF),
       QColor(0xDD, 0xD8, 0xCC), 1, {}},
      {"a surface running far below", QRectF(10.5, 30.5, 299, 99999), 12, QColor(0xFF, 0xFF, 0xFF),
       QColor(0xDD, 0xD8, 0xCC), 1, QPoint(-3, -7)},
      {"a bar running far past the right", QRectF(-20000, 100, 60000, 40), 8, QColor(0x6D, 0x5A, 0xE6), QColor(), 1,
       {}},
  };
  for (const BoxCase& c : cases) {
    SCOPED_TRACE(c.name);
    QImage drawn = ground();
    QImage expected = ground();
    {
      QPainter painter(&drawn);
      painter.translate(c.translate);
      dvFillRounded(painter, c.rect, c.radius, c.fill, c.border, c.borderWidth);
    }
    {
      QPainter painter(&expected);
      painter.translate(c.translate);
      pathBox(painter, c.rect, c.radius, c.fill, c.border, c.borderWidth);
    }
    EXPECT_LE(difference(drawn, expected), 2);
    // A second box of the same kind comes from the cached patch: the same again.
    QImage again = ground();
    {
      QPainter painter(&again);
      painter.translate(c.translate);
      dvFillRounded(painter, c.rect, c.radius, c.fill, c.border, c.borderWidth);
    }
    EXPECT_EQ(difference(again, drawn), 0);
  }
}

TEST(DvFillRounded, ABoxOfAnotherColourIsNotTakenFromTheCache) {
  const QRectF box(10, 10, 300, 200);
  QImage first = ground();
  QImage second = ground();
  {
    QPainter painter(&first);
    dvFillRounded(painter, box, 12, Qt::white, Qt::black);
  }
  {
    QPainter painter(&second);
    dvFillRounded(painter, box, 12, Qt::white, Qt::red);
  }
  EXPECT_EQ(QColor(first.pixel(160, 10)).red(), QColor(first.pixel(160, 10)).green());
  EXPECT_GT(qRed(second.pixel(160, 10)), qGreen(second.pixel(160, 10)) + 100);
  EXPECT_EQ(first.pixel(160, 110), second.pixel(160, 110));
}

struct LineCase {
  const char* name;
  QRectF rect;
  QString text;
  Qt::Alignment align;
};

TEST(DvDrawText, OneLineLooksAsTheGeneralTextPathDrawsIt) {
  QWidget widget;
  const DvTextStyle style = DvText::body(QColor(0x17, 0x15, 0x12));
  const QFont font = style.fontFor(&widget);
  const LineCase cases[] = {
      {"left, centred", QRectF(10, 10, 300, 34), QStringLiteral("Agregar tarea"), Qt::AlignLeft | Qt::AlignVCenter},
      {"right", QRectF(10, 60, 300, 34), QStringLiteral("12 may"), Qt::AlignRight | Qt::AlignVCenter},
      {"centred both ways", QRectF(10, 110, 300, 40), QStringLiteral("Ver las 20 tareas"), Qt::AlignCenter},
      {"top", QRectF(10, 160, 300, 30), QStringLiteral("Documentos  3"), Qt::AlignLeft | Qt::AlignTop},
      {"elided", QRectF(10, 200, 90, 30),
       QStringLiteral("Un título largo que no cabe en la línea"), Qt::AlignLeft | Qt::AlignVCenter},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.name);
    QImage drawn = ground();
    QImage expected = ground();
    for (int pass = 0; pass < 2; ++pass) {
      // The second pass draws from the cached line.
      drawn = ground();
      QPainter painter(&drawn);
      dvDrawText(painter, &widget, c.rect, c.text, style, c.align);
    }
    {
      QPainter painter(&expected);
      painter.setFont(font);
      painter.setPen(style.color);
      painter.drawText(c.rect, static_cast<int>(c.align) | Qt::TextSingleLine,
                       QFontMetricsF(font).elidedText(c.text, Qt::ElideRight, c.rect.width()));
    }
    EXPECT_LE(difference(drawn, expected), 8);
  }
}

TEST(DvDrawText, ANarrowerBoxElidesTheCachedTextAgain) {
  QWidget widget;
  const DvTextStyle style = DvText::body(Qt::black);
  const QString text = QStringLiteral("Tarea 12 del proyecto 7");
  const auto inked = [&](double width) {
    QImage image = ground();
    QPainter painter(&image);
    dvDrawText(painter, &widget, QRectF(0, 0, width, 30), text, style);
    painter.end();
    int right = -1;
    for (int x = 0; x < image.width(); ++x) {
      for (int y = 0; y < 30; ++y) {
        if (image.pixel(x, y) != kGround.rgb()) right = x;
      }
    }
    return right;
  };
  const int wide = inked(340);
  const int narrow = inked(70);
  EXPECT_GT(wide, 100);
  EXPECT_LE(narrow, 70);
  EXPECT_EQ(inked(340), wide);
}

}  // namespace
}  // namespace dravel
