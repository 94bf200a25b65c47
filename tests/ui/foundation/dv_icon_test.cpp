#include "app/ui/foundation/dv_icon.h"

#include <gtest/gtest.h>

#include <QFontInfo>
#include <QImage>
#include <QSvgRenderer>

namespace dravel {
namespace {

QImage render(const QString& name, const QColor& color = Qt::black, double dpr = 1.0) {
  return DravelIcon::pixmap(name, 24, color, dpr).toImage();
}

bool blank(const QImage& image) {
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (qAlpha(image.pixel(x, y)) != 0) return false;
    }
  }
  return true;
}

TEST(DravelIcon, EveryKnownNameDrawsItsOwnValidAsset) {
  const QStringList& names = DravelIcon::knownNames();
  ASSERT_EQ(names.size(), 114);
  EXPECT_EQ(names.front(), "alert-circle");
  EXPECT_EQ(names.back(), "zap");
  const QImage circle = render("circle");
  for (const QString& name : names) {
    SCOPED_TRACE(name.toStdString());
    EXPECT_TRUE(DravelIcon::isKnown(name));
    EXPECT_EQ(DravelIcon::assetPath(name), ":/migration/icon-assets/" + name + ".svg");
    QSvgRenderer svg(DravelIcon::assetPath(name));
    EXPECT_TRUE(svg.isValid());
    const QImage image = render(name);
    EXPECT_FALSE(blank(image));
    if (name != "circle") {
      EXPECT_NE(image, circle);
    }
  }
}

TEST(DravelIcon, UnknownNamesDrawTheCircle) {
  // "table" and "undo-2" are icons of the editor page, outside the set.
  for (const char* name : {"", "no-such-icon", "Circle", "check-circle.svg", "../circle", "table", "undo-2"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(DravelIcon::isKnown(name));
    EXPECT_EQ(DravelIcon::assetPath(name), ":/migration/icon-assets/circle.svg");
    EXPECT_EQ(render(name), render("circle"));
  }
}

TEST(DravelIcon, TintedWithTheColourAndSizedForTheDevicePixelRatio) {
  const QImage red = render("check", QColor(255, 0, 0));
  bool sawRed = false;
  for (int y = 0; y < red.height() && !sawRed; ++y) {
    for (int x = 0; x < red.width(); ++x) {
      const QRgb px = red.pixel(x, y);
      if (qAlpha(px) == 255) {
        EXPECT_EQ(qRed(px), 255);
        EXPECT_EQ(qGreen(px), 0);
        sawRed = true;
        break;
      }
    }
  }
  EXPECT_TRUE(sawRed);
  const QPixmap crisp = DravelIcon::pixmap("check", 24, Qt::black, 2.0);
  EXPECT_EQ(crisp.width(), 48);
  EXPECT_DOUBLE_EQ(crisp.devicePixelRatio(), 2.0);
  // The same request is answered from the cache; another colour is not.
  EXPECT_EQ(DravelIcon::pixmap("check", 24, Qt::black, 2.0).cacheKey(), crisp.cacheKey());
  EXPECT_NE(DravelIcon::pixmap("check", 24, Qt::blue, 2.0).cacheKey(), crisp.cacheKey());
  EXPECT_EQ(DravelIcon::pixmap("check", 20, Qt::black, 2.0).width(), 40);
  EXPECT_EQ(DravelIcon::pixmap("check", 24, Qt::black, 1.0).width(), 24);
  EXPECT_NE(DravelIcon::pixmap("circle", 24, Qt::black, 2.0).cacheKey(), crisp.cacheKey());
}

TEST(DvIconFont, ResolvesAsLucide300AndHasEveryGlyphTheScreensName) {
  ASSERT_TRUE(DvIconFont::ensureLoaded());
  EXPECT_NE(QFontInfo(DvIconFont::font(16)).family(), QFontInfo(QFont()).family());
  const char32_t named[] = {0xE041, 0xE042, 0xE04A, 0xE04E, 0xE063, 0xE06C, 0xE06D, 0xE06F, 0xE070, 0xE076,
                            0xE07F, 0xE084, 0xE087, 0xE099, 0xE09E, 0xE0CC, 0xE0F5, 0xE106, 0xE10F,
                            0xE113, 0xE116, 0xE144, 0xE154, 0xE18E, 0xE1A4, 0xE1B2, 0xE1B4, 0xE1BB,
                            0xE1D3, 0xE226, 0xE29E, 0xE2A5, 0xE2CD, 0xE38E, 0xE426, 0xE559, 0xE630};
  for (char32_t cp : named) {
    SCOPED_TRACE(QString::number(static_cast<uint>(cp), 16).toStdString());
    EXPECT_TRUE(DvIconFont::hasGlyph(cp));
    EXPECT_FALSE(blank(DvIconFont::pixmap(cp, 16, Qt::black, 1.0).toImage()));
  }
  EXPECT_FALSE(DvIconFont::hasGlyph(0xF8FF));
}

}  // namespace
}  // namespace dravel
