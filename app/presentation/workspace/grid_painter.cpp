#include "app/presentation/workspace/grid_painter.h"

#include <QPainter>

#include "app/ui/foundation/dv_environment.h"

namespace dravel {

std::vector<QPointF> gridDotCentres(const QSizeF& area) {
  std::vector<QPointF> points;
  const double first = GridPainter::kCell / 2;
  for (double y = first; y < area.height(); y += GridPainter::kCell) {
    for (double x = first; x < area.width(); x += GridPainter::kCell) points.emplace_back(x, y);
  }
  return points;
}

GridPainter::GridPainter(const QColor& color, QWidget* parent) : QWidget(parent), _color(color) {
  // A new scale changes where the dots fall; the cache key notices it.
  dvFollowEnvironment(this);
}

void GridPainter::setColor(const QColor& color) {
  if (color == _color) return;
  _color = color;
  update();
}

const QPixmap& GridPainter::dots() {
  const double scale = DvEnvironment::of(this).scale();
  const CacheKey key{size(), _color.rgba(), scale, devicePixelRatioF()};
  if (key == _cached && !_cache.isNull()) return _cache;
  _cached = key;
  _cache = QPixmap(size() * key.dpr);
  _cache.setDevicePixelRatio(key.dpr);
  _cache.fill(Qt::transparent);
  std::vector<QPointF> points = gridDotCentres(QSizeF(size()) / scale);
  for (QPointF& point : points) point *= scale;
  QPainter painter(&_cache);
  painter.setRenderHint(QPainter::Antialiasing);
  // Round caps make each point a filled circle as wide as the pen.
  QPen pen(_color, kDot * scale);
  pen.setCapStyle(Qt::RoundCap);
  painter.setPen(pen);
  painter.drawPoints(points.data(), static_cast<int>(points.size()));
  return _cache;
}

void GridPainter::paintEvent(QPaintEvent*) {
  if (width() <= 0 || height() <= 0) return;
  QPainter painter(this);
  painter.drawPixmap(0, 0, dots());
}

}  // namespace dravel
