// The canvas's dotted background: a dot every 22 logical pixels, offset by
// half a cell, in one colour, kept as a cached image of the whole area.
#pragma once

#include <QColor>
#include <QPixmap>
#include <QPointF>
#include <QSizeF>
#include <QWidget>
#include <vector>

namespace dravel {

// Centres of the dots for an area in logical pixels: x and y run 11, 33, 55,
// ... while below the width and the height.
[[nodiscard]] std::vector<QPointF> gridDotCentres(const QSizeF& area);

class GridPainter final : public QWidget {
  Q_OBJECT

 public:
  static constexpr double kCell = 22;
  static constexpr double kDot = 1.8;

  explicit GridPainter(const QColor& color, QWidget* parent = nullptr);

  // Repaints only when the colour changes.
  void setColor(const QColor& color);
  [[nodiscard]] QColor color() const { return _color; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  // The dots drawn once per size, colour, interface scale and pixel ratio.
  struct CacheKey {
    QSize size;
    QRgb color = 0;
    double scale = 0;
    double dpr = 0;
    bool operator==(const CacheKey&) const = default;
  };
  [[nodiscard]] const QPixmap& dots();

  QColor _color;
  QPixmap _cache;
  CacheKey _cached;
};

}  // namespace dravel
