// The application's icon set (SVG assets by name) and the Lucide icon font
// (glyphs by code point), painted tinted and cached per size, colour and
// device pixel ratio.
#pragma once

#include <QColor>
#include <QPixmap>
#include <QString>
#include <QStringList>
#include <QWidget>

class QPainter;

namespace dravel {

// An icon of either kind: a name of the icon set, or a code point of the icon font.
struct DvIconRef {
  DvIconRef() = default;
  DvIconRef(const QString& n) : name(n) {}                  // NOLINT: names read as icons
  DvIconRef(const char* n) : name(QString::fromUtf8(n)) {}  // NOLINT
  DvIconRef(char32_t cp) : codePoint(cp) {}                 // NOLINT

  QString name;
  char32_t codePoint = 0;

  [[nodiscard]] bool isNull() const { return name.isEmpty() && codePoint == 0; }
  bool operator==(const DvIconRef&) const = default;
};

// Paints `icon` centred in `rect` at `size` logical-to-device pixels, tinted `color`.
void dvPaintIcon(QPainter& painter, const QRectF& rect, const DvIconRef& icon, double size,
                 const QColor& color);

// An icon of the set as a widget; it draws "circle" for a name outside the set.
class DravelIcon final : public QWidget {
  Q_OBJECT

 public:
  static constexpr double kDefaultSize = 16;

  explicit DravelIcon(const QString& name, double size = kDefaultSize, const QColor& color = QColor(),
                      QWidget* parent = nullptr);

  void setName(const QString& name);
  void setIconSize(double size);
  // An invalid colour takes the theme's icon colour.
  void setColor(const QColor& color);
  // What assistive technologies read; none leaves the icon decorative.
  void setLabel(const QString& label);
  [[nodiscard]] QString name() const { return _name; }

  [[nodiscard]] QSize sizeHint() const override;

  // The 114 names of the set, in their defined order.
  [[nodiscard]] static const QStringList& knownNames();
  [[nodiscard]] static bool isKnown(const QString& name);
  // The resource the name draws: its own asset, or "circle" for an unknown name.
  [[nodiscard]] static QString assetPath(const QString& name);
  // The tinted icon at `size` device-independent pixels for `dpr`, cached.
  [[nodiscard]] static QPixmap pixmap(const QString& name, double size, const QColor& color, double dpr);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString _name;
  double _size;
  QColor _color;
};

// The Lucide icon font, family "Lucide300", loaded from the application's resources.
struct DvIconFont {
  static constexpr const char* kFamily = "Lucide300";

  // Loads the font once; false when it could not be loaded.
  static bool ensureLoaded();
  // The font at a pixel size; resolves to the loaded font through "Lucide300".
  [[nodiscard]] static QFont font(double pixelSize);
  [[nodiscard]] static bool hasGlyph(char32_t codePoint);
  // The glyph tinted `color` at `size` device-independent pixels for `dpr`, cached.
  [[nodiscard]] static QPixmap pixmap(char32_t codePoint, double size, const QColor& color, double dpr);
};

}  // namespace dravel
