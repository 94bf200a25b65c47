// The flashcards view's pieces: the bordered panel, a line of text in a
// given size, the statistic tile, the section title, the deck tile and the
// card tile. All text is plain; fronts, hints and titles come from users.
#pragma once

#include <QPointer>
#include <QScrollBar>
#include <QWidget>
#include <functional>
#include <optional>

#include "app/models/records/flashcard.h"
#include "app/ui/controls/dv_pressable.h"
#include "app/ui/foundation/dv_text.h"
#include "app/ui/overlays/dv_menu_item.h"

class QVBoxLayout;
class QHBoxLayout;

namespace dravel {

class DvButton;
class DvIconButton;
class DvLabel;
class DvMenuButton;

// The bordered panel: surface fill, border, radius 12, padding 14 and a soft shadow.
class FlashcardsBox final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kPadding = 14;
  static constexpr int kShadow = 3;

  explicit FlashcardsBox(QWidget* parent = nullptr);
  [[nodiscard]] QVBoxLayout* column() const { return _column; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QVBoxLayout* _column;
};

// One line of plain text in a size of its own, elided when short of room.
class SizedText final : public QWidget {
  Q_OBJECT

 public:
  using Style = std::function<DvTextStyle(const QWidget*)>;
  SizedText(const QString& text, Style style, QWidget* parent = nullptr);
  void setText(const QString& text);
  [[nodiscard]] QString text() const { return _text; }
  [[nodiscard]] QSize sizeHint() const override;
  [[nodiscard]] QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString _text;
  Style _style;
};

// A statistic: an icon box, the number at 20 semibold over its caption.
class FlashcardsStat final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kWidth = 165;
  FlashcardsStat(const QString& icon, const QString& caption, QWidget* parent = nullptr);
  void setValue(int value);
  [[nodiscard]] int value() const { return _value; }
  [[nodiscard]] QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString _icon;
  QString _caption;
  int _value = 0;
};

// An icon of 16 on a surfaceAlt square.
class FlashcardsIconBox final : public QWidget {
  Q_OBJECT

 public:
  explicit FlashcardsIconBox(const QString& icon, QWidget* parent = nullptr);
  [[nodiscard]] QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString _icon;
};

// Icon box, title at 16 semibold and a muted subtitle at 12.
class FlashcardsSectionTitle final : public QWidget {
  Q_OBJECT

 public:
  FlashcardsSectionTitle(const QString& icon, const QString& title, const QString& subtitle,
                         QWidget* parent = nullptr);
  void setSubtitle(const QString& subtitle);
  [[nodiscard]] QString subtitle() const;

 private:
  SizedText* _subtitle;
};

// What a deck tile shows.
struct DeckTileFace {
  QString title;
  QString subtitle;
  bool selected = false;
  // Tooltip of the menu button; none shows no menu.
  std::optional<QString> menuTooltip;
};

// A deck in the strip: 190 wide, the icon, the title on one line and the
// subtitle on two; tapping it chooses it.
class DeckTile final : public DvPressable {
  Q_OBJECT

 public:
  static constexpr int kWidth = 190;
  static constexpr int kHeight = 96;
  static constexpr int kMenuHeight = 112;

  explicit DeckTile(QWidget* parent = nullptr);
  void setFace(const DeckTileFace& face);
  [[nodiscard]] const DeckTileFace& face() const { return _face; }
  // The menu button's face; its items and choice are set by the view.
  [[nodiscard]] DvMenuButton* menu() const { return _menu; }
  void setMenuItems(std::vector<DvMenuItem> items);
  [[nodiscard]] const std::vector<DvMenuItem>& menuItems() const { return _menuItems; }
  [[nodiscard]] QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  DeckTileFace _face;
  DvMenuButton* _menu = nullptr;
  std::vector<DvMenuItem> _menuItems;
};

// What a card tile shows and offers.
struct CardTileFace {
  FlashcardItem card;
  QString deckTitle;
  // "Editar" and "Eliminar"; the move buttons when `movable` too.
  bool editable = false;
  bool movable = false;
  bool canWrite = false;
  bool first = false;
  bool last = false;

  bool operator==(const CardTileFace&) const = default;
};

class CardTile final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kWidth = 290;

  struct Actions {
    std::function<void()> edit, remove, up, down;
  };

  CardTile(Actions actions, QWidget* parent = nullptr);
  // Nothing happens when the face is the one shown.
  void setFace(const CardTileFace& face);
  [[nodiscard]] const CardTileFace& face() const { return _face; }

  [[nodiscard]] bool hasHeightForWidth() const override { return true; }
  [[nodiscard]] int heightForWidth(int width) const override;
  [[nodiscard]] QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void _paintStatus();

  Actions _actionsOf;
  CardTileFace _face;
  bool _hasFace = false;
  // The last height asked for, by width: a relayout of many tiles asks often.
  mutable int _heightWidth = -1;
  mutable int _height = 0;
  DvLabel* _status;
  DvLabel* _deck;
  DvLabel* _front;
  DvLabel* _hint;
  QWidget* _actions;
  DvButton* _edit;
  DvButton* _remove;
  DvIconButton* _up;
  DvIconButton* _down;
};

// Tiles of one width side by side, wrapped, `gap` apart; rows as tall as
// their tallest tile. Only the tiles near the shown part of `viewport` are
// placed and shown; the others wait hidden until scrolled to.
class TileWrap final : public QWidget {
  Q_OBJECT

 public:
  TileWrap(int tileWidth, int gap, QWidget* parent = nullptr);
  // The tiles in this order (children of this widget); the caller hides the rest.
  void setTiles(std::vector<QWidget*> tiles);
  void setViewport(QWidget* viewport) { _viewport = viewport; }
  // Places the tiles again for the part now shown.
  void relayout() { _place(width(), true); }
  [[nodiscard]] const std::vector<QWidget*>& tiles() const { return _tiles; }

  [[nodiscard]] bool hasHeightForWidth() const override { return true; }
  [[nodiscard]] int heightForWidth(int width) const override;
  [[nodiscard]] QSize sizeHint() const override;
  [[nodiscard]] QSize minimumSizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  int _place(int width, bool apply) const;
  int _tileWidth;
  int _gap;
  std::vector<QWidget*> _tiles;
  QPointer<QWidget> _viewport;
};

// The status colours of a card tile, per theme.
[[nodiscard]] QColor flashcardDueColor(bool dark);
[[nodiscard]] QColor flashcardScheduledColor(bool dark);

}  // namespace dravel
