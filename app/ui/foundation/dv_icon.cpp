#include "app/ui/foundation/dv_icon.h"

#include <QFile>
#include <QFontDatabase>
#include <QHash>
#include <QPainter>
#include <QPixmapCache>
#include <QRawFont>
#include <QSet>
#include <QSvgRenderer>
#include <cmath>
#include <memory>

#include "app/ui/foundation/dv_environment.h"

namespace dravel {

namespace {

const QString kAssetPrefix = QStringLiteral(":/migration/icon-assets/");
const QString kNamesResource = QStringLiteral(":/migration/icon-assets/names.txt");
const QString kFontResource = QStringLiteral(":/fonts/lucide.ttf");
const QString kFallbackName = QStringLiteral("circle");

QString cacheKey(const QString& what, double size, const QColor& color, double dpr) {
  return QStringLiteral("dv-icon|%1|%2|%3|%4")
      .arg(what)
      .arg(size, 0, 'f', 2)
      .arg(color.rgba(), 8, 16)
      .arg(dpr, 0, 'f', 2);
}

QSvgRenderer* rendererFor(const QString& path) {
  static QHash<QString, std::shared_ptr<QSvgRenderer>> renderers;
  auto it = renderers.find(path);
  if (it == renderers.end()) it = renderers.insert(path, std::make_shared<QSvgRenderer>(path));
  return it->get();
}

// A blank image of `size` device-independent pixels at `dpr`, ready to draw into.
QImage blankImage(double size, double dpr) {
  const int side = std::max(1, static_cast<int>(std::ceil(size * dpr)));
  QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  return image;
}

// Recolours every drawn pixel with `color`, keeping the shape's coverage.
QPixmap tinted(QImage image, const QColor& color, double dpr) {
  QPainter p(&image);
  p.setCompositionMode(QPainter::CompositionMode_SourceIn);
  p.fillRect(image.rect(), color);
  p.end();
  QPixmap pm = QPixmap::fromImage(std::move(image));
  pm.setDevicePixelRatio(dpr);
  return pm;
}

QString loadedFamily() {
  static const QString family = [] {
    const int id = QFontDatabase::addApplicationFont(kFontResource);
    const QStringList families = id >= 0 ? QFontDatabase::applicationFontFamilies(id) : QStringList{};
    if (families.isEmpty()) return QString();
    // Callers name the font by the family the icon glyphs are known under.
    QFont::insertSubstitution(QString::fromLatin1(DvIconFont::kFamily), families.front());
    return families.front();
  }();
  return family;
}

}  // namespace

void dvPaintIcon(QPainter& painter, const QRectF& rect, const DvIconRef& icon, double size,
                 const QColor& color) {
  if (icon.isNull() || size <= 0) return;
  const double dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
  const QPixmap pm = icon.codePoint != 0 ? DvIconFont::pixmap(icon.codePoint, size, color, dpr)
                                         : DravelIcon::pixmap(icon.name, size, color, dpr);
  const QSizeF drawn(pm.width() / dpr, pm.height() / dpr);
  // Whole device pixels keep the strokes crisp.
  const QPointF topLeft(std::round((rect.center().x() - drawn.width() / 2) * dpr) / dpr,
                        std::round((rect.center().y() - drawn.height() / 2) * dpr) / dpr);
  painter.drawPixmap(topLeft, pm);
}

DravelIcon::DravelIcon(const QString& name, double size, const QColor& color, QWidget* parent)
    : QWidget(parent), _name(name), _size(size), _color(color) {
  dvFollowEnvironment(this);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void DravelIcon::setName(const QString& name) {
  _name = name;
  update();
}

void DravelIcon::setIconSize(double size) {
  _size = size;
  updateGeometry();
  update();
}

void DravelIcon::setColor(const QColor& color) {
  _color = color;
  update();
}

void DravelIcon::setLabel(const QString& label) { setAccessibleName(label); }

QSize DravelIcon::sizeHint() const {
  const int side = static_cast<int>(std::ceil(DvEnvironment::of(this).px(_size)));
  return {side, side};
}

const QStringList& DravelIcon::knownNames() {
  static const QStringList names = [] {
    QStringList out;
    QFile file(kNamesResource);
    if (file.open(QIODevice::ReadOnly)) {
      for (const QByteArray& line : file.readAll().split('\n')) {
        const QString name = QString::fromUtf8(line).trimmed();
        if (!name.isEmpty()) out << name;
      }
    }
    return out;
  }();
  return names;
}

bool DravelIcon::isKnown(const QString& name) {
  static const QSet<QString> set(knownNames().begin(), knownNames().end());
  return set.contains(name);
}

QString DravelIcon::assetPath(const QString& name) {
  return kAssetPrefix + (isKnown(name) ? name : kFallbackName) + QStringLiteral(".svg");
}

namespace {

// The pixmaps asked for while painting, found without building a key string:
// every row and button asks for its icons on every frame.
struct DrawnKey {
  QString name;
  double size;
  QRgb color;
  double dpr;
  bool operator==(const DrawnKey&) const = default;
};

size_t qHash(const DrawnKey& key, size_t seed = 0) {
  return qHashMulti(seed, key.name, key.size, key.color, key.dpr);
}

constexpr qsizetype kDrawnLimit = 512;

}  // namespace

QPixmap DravelIcon::pixmap(const QString& name, double size, const QColor& color, double dpr) {
  static QHash<DrawnKey, QPixmap> drawn;
  DrawnKey drawnKey{name, size, color.rgba(), dpr};
  if (auto found = drawn.constFind(drawnKey); found != drawn.constEnd()) return found.value();
  if (drawn.size() >= kDrawnLimit) drawn.clear();
  const QString path = assetPath(name);
  const QString key = cacheKey(path, size, color, dpr);
  QPixmap pm;
  if (QPixmapCache::find(key, &pm)) {
    drawn.insert(std::move(drawnKey), pm);
    return pm;
  }
  QImage image = blankImage(size, dpr);
  {
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    rendererFor(path)->render(&p, QRectF(QPointF(0, 0), QSizeF(image.size())));
  }
  pm = tinted(std::move(image), color, dpr);
  QPixmapCache::insert(key, pm);
  drawn.insert(std::move(drawnKey), pm);
  return pm;
}

void DravelIcon::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QColor color = _color.isValid() ? _color : DravelPalette::of(this).iconColor();
  dvPaintIcon(p, QRectF(rect()), DvIconRef(_name), DvEnvironment::of(this).px(_size), color);
}

bool DvIconFont::ensureLoaded() { return !loadedFamily().isEmpty(); }

QFont DvIconFont::font(double pixelSize) {
  ensureLoaded();
  QFont f(QString::fromLatin1(kFamily));
  f.setPixelSize(std::max(1, static_cast<int>(std::lround(pixelSize))));
  f.setHintingPreference(QFont::PreferNoHinting);
  return f;
}

bool DvIconFont::hasGlyph(char32_t codePoint) {
  if (!ensureLoaded()) return false;
  const QRawFont raw = QRawFont::fromFont(font(16));
  return raw.isValid() && raw.supportsCharacter(static_cast<uint>(codePoint));
}

QPixmap DvIconFont::pixmap(char32_t codePoint, double size, const QColor& color, double dpr) {
  const QString key =
      cacheKey(QStringLiteral("U+%1").arg(static_cast<uint>(codePoint), 4, 16), size, color, dpr);
  QPixmap pm;
  if (QPixmapCache::find(key, &pm)) return pm;
  QImage image = blankImage(size, dpr);
  {
    QPainter p(&image);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(font(size * dpr));
    p.setPen(Qt::black);
    const char32_t cps[] = {codePoint};
    p.drawText(QRectF(QPointF(0, 0), QSizeF(image.size())), Qt::AlignCenter, QString::fromUcs4(cps, 1));
  }
  pm = tinted(std::move(image), color, dpr);
  QPixmapCache::insert(key, pm);
  return pm;
}

}  // namespace dravel
