#include "app/ui/foundation/dv_ai_paint.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <functional>

namespace dravel {
namespace {

const QColor kAccent(40, 80, 240);

// `paint` on a transparent image of the given size.
QImage render(int w, int h, const std::function<void(QPainter&, const QRectF&)>& paint) {
  QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  paint(painter, QRectF(0, 0, w, h));
  painter.end();
  return image;
}

QImage glow(const DvAiEffectSpec& spec, double t, bool dark = true, QPointF sparkle = QPointF(-1, -1)) {
  return render(200, 40, [&](QPainter& p, const QRectF& r) {
    DvAiGlowPainter{&spec, kAccent, dark, 0, sparkle, 1}.paint(p, r, t);
  });
}

int alphaAt(const QImage& image, int x, int y) { return qAlpha(image.pixel(x, y)); }

// The alpha of `top` laid over `below` (both 0..1), as 0..255.
double over(double top, double below) { return 255 * (1 - (1 - top) * (1 - below)); }

TEST(DvAiGlowPainterTest, SweepBandRunsAcrossAtItsPeakUnderATint) {
  // e = 0.5: the band's centre is halfway, at 0.38 * sqrt(0.5) over a tint of 0.10 * 0.5.
  const QImage image = glow(DvAiEffectSpec::appear(), 0.37 / 2);
  EXPECT_NEAR(alphaAt(image, 100, 20), over(0.38 * std::sqrt(0.5), 0.05), 3);
  int brightest = 20;
  for (int x = 20; x < 190; ++x)
    if (alphaAt(image, x, 20) > alphaAt(image, brightest, 20)) brightest = x;
  EXPECT_NEAR(brightest, 100, 2);
  // Half a width wide: beyond its edges only the tint is left.
  EXPECT_NEAR(alphaAt(image, 45, 20), 255 * 0.05, 2);
  EXPECT_NEAR(alphaAt(image, 155, 20), 255 * 0.05, 2);
  // The light theme's band is fainter.
  const QImage light = glow(DvAiEffectSpec::appear(), 0.37 / 2, false);
  EXPECT_NEAR(alphaAt(light, 100, 20), over(0.16 * std::sqrt(0.5), 0.025), 3);
}

TEST(DvAiGlowPainterTest, TintAndFrameFadeUntilTheSweepEndsAndThenAreGone) {
  struct Case {
    double t;
    double tint;   // alpha inside, 0..1
    double frame;  // alpha of the outline, laid over the tint
  };
  // note: the sweep ends at 0.34; tint 0.10 and frame 0.8 in dark themes.
  const Case cases[] = {{0, 0.10, 0.8}, {0.17, 0.05, 0.4}, {0.34, 0, 0}, {0.6, 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.t);
    const QImage image = glow(DvAiEffectSpec::note(), c.t);
    // Beyond the band and clear of the sparkle in the top left.
    EXPECT_NEAR(alphaAt(image, 196, 20), 255 * c.tint, 2);
    for (auto [x, y] : {std::pair{180, 0}, {180, 39}, {199, 20}, {0, 30}}) {
      EXPECT_NEAR(alphaAt(image, x, y), over(c.frame, c.tint), 4) << x << "," << y;
    }
  }
}

TEST(DvAiGlowPainterTest, SparkleGrowsInAtItsCornerAndIsGoneAtTheEnd) {
  // At 0.04 the sparkle overshoots its base radius (5 * 1.25 dark) and sits 4 + r in.
  const QImage early = glow(DvAiEffectSpec::appear(), 0.04);
  EXPECT_GT(alphaAt(early, 10, 10), 200);
  const QImage end = glow(DvAiEffectSpec::appear(), 1);
  for (int x = 0; x < 30; ++x)
    for (int y = 0; y < 30; ++y) ASSERT_EQ(alphaAt(end, x, y), 0) << x << "," << y;
  // Placed by its alignment: bottom right.
  const QImage corner = glow(DvAiEffectSpec::appear(), 0.5, true, QPointF(1, 1));
  EXPECT_GT(alphaAt(corner, 189, 29), 200);
  EXPECT_EQ(alphaAt(corner, 10, 10), 0);
}

TEST(DvAiGlowPainterTest, MoveBarFadesAtTheLeftEdgeOverAFadingWash) {
  const double t = 0.2;
  const double m = 1 - std::pow(1 - t, 3);
  const QImage image = glow(DvAiEffectSpec::move(), t);
  // The 2-wide bar over the wash's strongest end (the frame also runs down column 0).
  EXPECT_NEAR(alphaAt(image, 1, 20), over(0.85 * (1 - m), 0.30 * (1 - m)), 3);
  EXPECT_LT(alphaAt(image, 3, 20), alphaAt(image, 1, 20) - 30);
  // The wash is gone from 0.6 of the width on; the frame (0.55 dark, at 1 - t) stays.
  EXPECT_EQ(alphaAt(image, 130, 20), 0);
  EXPECT_NEAR(alphaAt(image, 130, 39), 255 * 0.55 * (1 - t), 3);
  // Light themes wash fainter.
  const QImage light = glow(DvAiEffectSpec::move(), t, false);
  EXPECT_NEAR(alphaAt(light, 1, 20), over(0.85 * (1 - m), 0.20 * (1 - m)), 3);
}

// One glow frame on an image of `device` pixels at `dpr`, filled with `ground`,
// the glow over `rect` (logical) under `transform`, with `cache` or without.
struct GlowFrame {
  const DvAiEffectSpec* spec;
  QColor color;
  bool dark;
  double radius;
  double scale;
  double t;
  QRectF rect;
};

QImage paintGlow(const GlowFrame& f, QSize device, double dpr, QColor ground, DvAiGlowCache* cache,
                 const QTransform& transform = {}) {
  QImage image(device, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(dpr);
  image.fill(ground);
  QPainter painter(&image);
  painter.setTransform(transform);
  DvAiGlowPainter{f.spec, f.color, f.dark, f.radius, QPointF(1, -1), f.scale}.paint(painter, f.rect, f.t,
                                                                                    cache);
  painter.end();
  return image;
}

// The largest difference of any channel between two images of one size.
int largestDifference(const QImage& a, const QImage& b) {
  int most = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      for (int shift : {0, 8, 16, 24})
        most = std::max(most, std::abs(int((p >> shift) & 0xff) - int((q >> shift) & 0xff)));
    }
  return most;
}

// A frame put together from its edge rows and one copied middle row shows
// what the glow painted whole shows, at every kind, corner, scale and ratio.
TEST(DvAiGlowCacheTest, AFramePutTogetherFromRowsIsTheGlowPaintedWhole) {
  struct Case {
    const char* name;
    const DvAiEffectSpec* spec;
    double radius, scale, dpr, t;
    QRectF rect;
  };
  const Case cases[] = {
      {"note, round corners", &DvAiEffectSpec::note(), 12, 1, 1, 0.15, QRectF(0, 0, 240, 120)},
      {"appear, square, at its start", &DvAiEffectSpec::appear(), 0, 1, 1, 0, QRectF(3, 2, 200, 80)},
      {"move bar", &DvAiEffectSpec::move(), 4, 1, 1, 0.3, QRectF(0, 0, 180, 60)},
      {"subtask, late", &DvAiEffectSpec::subtaskProgress(), 4, 1, 1, 0.9, QRectF(0, 0, 150, 50)},
      {"scaled", &DvAiEffectSpec::note(), 12, 1.5, 1, 0.1, QRectF(0, 0, 231, 97)},
      {"double ratio", &DvAiEffectSpec::appear(), 12, 1, 2, 0.2, QRectF(1, 1, 120, 60)},
      {"fractional size", &DvAiEffectSpec::note(), 4, 1, 1, 0.2, QRectF(0, 0, 120.5, 70.25)},
      {"too low for a middle", &DvAiEffectSpec::note(), 12, 1, 1, 0.2, QRectF(0, 0, 120, 20)},
      {"radius past half the height", &DvAiEffectSpec::note(), 40, 1, 1, 0.2, QRectF(0, 0, 160, 50)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const GlowFrame frame{c.spec, kAccent, true, c.radius, c.scale, c.t, c.rect};
    const QSize device = (QSizeF(c.rect.right() + 4, c.rect.bottom() + 4) * c.dpr).toSize();
    DvAiGlowCache cache;
    const QImage whole = paintGlow(frame, device, c.dpr, Qt::transparent, nullptr);
    const QImage composed = paintGlow(frame, device, c.dpr, Qt::transparent, &cache);
    EXPECT_FALSE(cache.isEmpty());
    EXPECT_EQ(composed, whole);
    // Over a ground the frame is laid on in one piece: within rounding.
    const QColor ground(30, 30, 40);
    EXPECT_LE(largestDifference(paintGlow(frame, device, c.dpr, ground, &cache),
                                paintGlow(frame, device, c.dpr, ground, nullptr)),
              2);
  }
}

// A cache kept from frames of another size, colour, theme, corner and moment
// leaves nothing of them in the next frame.
TEST(DvAiGlowCacheTest, AKeptCacheLeavesNothingOfEarlierFrames) {
  const GlowFrame next{&DvAiEffectSpec::note(), kAccent, false, 4, 1, 0.2, QRectF(0, 0, 200, 90)};
  const QSize device(200, 90);
  DvAiGlowCache fresh;
  const QImage expected = paintGlow(next, device, 1, Qt::transparent, &fresh);
  const GlowFrame earlier[] = {
      {&DvAiEffectSpec::note(), QColor(250, 20, 20), true, 4, 1, 0.05, QRectF(0, 0, 200, 90)},
      {&DvAiEffectSpec::move(), kAccent, true, 12, 1, 0.1, QRectF(0, 0, 300, 140)},
      {&DvAiEffectSpec::appear(), QColor(20, 250, 20), true, 0, 1, 0, QRectF(0, 0, 120, 40)},
  };
  for (const auto& before : earlier) {
    DvAiGlowCache kept;
    (void)paintGlow(before, (before.rect.size() + QSizeF(1, 1)).toSize(), 1, Qt::transparent, &kept);
    EXPECT_EQ(paintGlow(next, device, 1, Qt::transparent, &kept), expected);
    EXPECT_EQ(kept.size(), QSize(200, 90));
  }
}

// A painter off whole pixels, or turned, gets the glow painted whole.
TEST(DvAiGlowCacheTest, APainterOffWholePixelsLeavesTheCacheAlone) {
  const GlowFrame frame{&DvAiEffectSpec::note(), kAccent, true, 4, 1, 0.2, QRectF(0, 0, 100, 60)};
  const QTransform offsets[] = {QTransform::fromTranslate(0.5, 0), QTransform().rotate(10),
                                QTransform::fromScale(1.5, 1)};
  for (const auto& transform : offsets) {
    DvAiGlowCache cache;
    const QImage image = paintGlow(frame, QSize(160, 120), 1, Qt::transparent, &cache, transform);
    EXPECT_TRUE(cache.isEmpty());
    EXPECT_EQ(image, paintGlow(frame, QSize(160, 120), 1, Qt::transparent, nullptr, transform));
  }
}

TEST(DvAiShimmerPainterTest, HalfwayTheBandIsCentredAndEverythingAtHalfStrength) {
  const auto shimmer = [](double t, bool dark) {
    return render(100, 20, [&](QPainter& p, const QRectF& r) {
      DvAiShimmerPainter{kAccent, dark, 1}.paint(p, r, t);
    });
  };
  // p = 0.5 at t = 0.4.
  const QImage image = shimmer(0.4, true);
  EXPECT_NEAR(alphaAt(image, 50, 10), over(0.55 * std::sqrt(0.5), 0.14 * 0.5), 3);
  EXPECT_NEAR(alphaAt(image, 12, 10), 255 * 0.14 * 0.5, 2);
  EXPECT_NEAR(alphaAt(image, 88, 10), 255 * 0.14 * 0.5, 2);
  EXPECT_NEAR(alphaAt(image, 15, 0), over(0.8 * 0.5, 0.07), 4);
  // Clipped to the pill: its rounded ends leave the corners empty.
  EXPECT_EQ(alphaAt(image, 0, 0), 0);
  const QImage light = shimmer(0.4, false);
  EXPECT_NEAR(alphaAt(light, 50, 10), over(0.35 * std::sqrt(0.5), 0.08 * 0.5), 3);
  // Over by 0.8.
  const QImage done = shimmer(0.8, true);
  EXPECT_EQ(alphaAt(done, 50, 10), 0);
}

TEST(DvAiClockwiseMaskTest, RevealsClockwiseFromTwelveOClock) {
  struct Case {
    double amount;
    bool topRight, bottomRight, bottomLeft, topLeft;
  };
  const Case cases[] = {{0, false, false, false, false},
                        {0.25, true, false, false, false},
                        {0.5, true, true, false, false},
                        {0.75, true, true, true, false},
                        {1, true, true, true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.amount);
    const QImage image = render(40, 40, [&](QPainter& p, const QRectF& r) {
      p.fillRect(r, Qt::red);
      p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
      dvPaintClockwiseMask(p, r, c.amount);
    });
    EXPECT_EQ(alphaAt(image, 30, 10) == 255, c.topRight);
    EXPECT_EQ(alphaAt(image, 30, 30) == 255, c.bottomRight);
    EXPECT_EQ(alphaAt(image, 10, 30) == 255, c.bottomLeft);
    EXPECT_EQ(alphaAt(image, 10, 10) == 255, c.topLeft);
    EXPECT_EQ(alphaAt(image, 30, 10) == 0, !c.topRight);
    EXPECT_EQ(alphaAt(image, 10, 10) == 0, !c.topLeft);
  }
}

TEST(DvAiEaseTest, CurvesRunFromZeroToOne) {
  for (auto curve :
       {DvAiEase::inOutCubic, DvAiEase::outCubic, DvAiEase::inCubic, DvAiEase::outBack, DvAiEase::out}) {
    EXPECT_NEAR(curve(0), 0, 1e-9);
    EXPECT_NEAR(curve(1), 1, 1e-9);
  }
  EXPECT_NEAR(DvAiEase::inOutCubic(0.5), 0.5, 1e-9);
  EXPECT_GT(DvAiEase::outBack(0.6), 1);  // overshoots
  EXPECT_GT(DvAiEase::out(0.5), 0.5);
  EXPECT_EQ(DvAiEase::interval(0.5, 0, 0.25), 1);
  EXPECT_EQ(DvAiEase::interval(-1, 0, 0.25), 0);
}

}  // namespace
}  // namespace dravel
