// The inline chooser of a custom status's colour and icon: fourteen named
// swatches, a field for any hexadecimal colour, and the icon set with a
// search by Spanish label or name. It owns no status: it shows what its
// owner gives it and reports each choice.
#pragma once

#include <QColor>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

namespace dravel {

class DvIconButton;
class DvLabel;
class DvTextField;
class DvColorDot;

// The colour of a "#RRGGBB" text (the first "#" is optional): exactly six
// hexadecimal digits, else `fallback`.
[[nodiscard]] QColor _hex(const std::optional<QString>& text, const QColor& fallback);

// One choice of the picker: a colour or an icon.
struct StatusAppearanceChange {
  std::optional<QString> color;
  std::optional<QString> icon;
};

struct StatusSwatch {
  QString color;
  QString name;
};

struct StatusIconLabel {
  QString name;
  QString label;
};

class StatusAppearancePicker final : public QWidget {
  Q_OBJECT

 public:
  using OnChange = std::function<void(const StatusAppearanceChange&)>;

  static constexpr int kTilesMaxHeight = 180;

  StatusAppearancePicker(QString color, QString icon, OnChange onChange, std::function<void()> onClose,
                         QWidget* parent = nullptr);
  ~StatusAppearancePicker() override;

  // The owner's values after a choice; the colour field follows a new colour.
  void setAppearance(const QString& color, const QString& icon);
  [[nodiscard]] QString color() const { return _color; }
  [[nodiscard]] QString icon() const { return _icon; }

  // The palette and the icon set with their labels, in their defined order.
  [[nodiscard]] static const std::vector<StatusSwatch>& swatches();
  [[nodiscard]] static const std::vector<StatusIconLabel>& iconLabels();
  // Lower case with the accents of a, e, i, o and u taken off.
  [[nodiscard]] static QString fold(const QString& text);
  // The icons whose folded label, a blank and name contain the folded, trimmed search.
  [[nodiscard]] static QStringList matchingIcons(const QString& search);

  [[nodiscard]] DvTextField* searchField() const { return _search; }
  [[nodiscard]] DvTextField* hexField() const { return _hexField; }
  // The icons shown now, in set order.
  [[nodiscard]] QStringList shownIcons() const;
  [[nodiscard]] QString countText() const;
  [[nodiscard]] bool emptyTextShown() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  class Swatch;
  class Tile;
  class Tiles;
  class TilesScroll;

  void applySearch(const QString& text);
  void submitHex();
  void refreshSelection();

  QString _color;
  QString _icon;
  OnChange _onChange;
  std::function<void()> _onClose;
  std::vector<Swatch*> _swatches;
  std::vector<Tile*> _tiles;
  DvColorDot* _dot;
  DvTextField* _hexField;
  DvTextField* _search;
  DvLabel* _count;
  DvLabel* _empty;
  Tiles* _grid;
  TilesScroll* _scroll;
  QStringList _shown;
};

}  // namespace dravel
