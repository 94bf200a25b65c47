// Choice fields over `DvMenuItem`s: the drop-down select, the searchable
// combobox (with an optional entry that creates from the search text), the
// multi-choice combobox, and the searchable list they open.
#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <vector>

#include "app/ui/controls/dv_pressable.h"
#include "app/ui/foundation/dv_icon.h"
#include "app/ui/overlays/dv_menu_item.h"

namespace dravel {

class DvComboRow;
class DvRoute;
class DvLabel;
class DvTextField;

// The face of a choice field: its text (or the placeholder), an icon and a chevron.
struct DvFieldFace {
  QString text;
  bool placeholder = false;
  DvIconRef icon;
  bool compact = false;  // frameless, with a hover background
};
void dvPaintFieldFace(QPainter& painter, const QWidget* widget, const QRectF& box, const DvPressState& state,
                      const DvFieldFace& face);
[[nodiscard]] int dvFieldFaceWidth(const QWidget* widget, const DvFieldFace& face);

class DvSelect final : public QWidget {
  Q_OBJECT

 public:
  static inline const QString kPlaceholder = QStringLiteral("Seleccionar");

  explicit DvSelect(QWidget* parent = nullptr);

  void setItems(std::vector<DvMenuItem> items);
  // "" selects the item whose id is empty when there is one; a value that
  // matches no item shows the placeholder.
  void setValue(const QString& value);
  [[nodiscard]] QString value() const { return _value; }
  // Without one the select takes no choice.
  void setOnChanged(std::function<void(const QString&)> fn);
  void setLabel(const QString& label);
  void setPlaceholder(const QString& placeholder);
  void setIcon(const DvIconRef& icon);
  void setEnabledFlag(bool enabled);
  void setCompact(bool compact);
  void setFullWidth(bool fullWidth);

  // The item now shown, or null when the placeholder is.
  [[nodiscard]] const DvMenuItem* current() const;
  [[nodiscard]] QString shownText() const;
  [[nodiscard]] DvPressable* face() const { return _face; }
  [[nodiscard]] bool takesChoices() const;
  void open();

  [[nodiscard]] QSize sizeHint() const override;

 private:
  void run();
  void refresh();

  DvLabel* _label = nullptr;
  DvPressable* _face = nullptr;
  std::vector<DvMenuItem> _items;
  QString _value;
  QString _placeholder = kPlaceholder;
  DvIconRef _icon;
  bool _enabled = true;
  bool _compact = false;
  bool _fullWidth = false;
  std::function<void(const QString&)> _onChanged;
  QPointer<DvRoute> _route;
};

// Whether a combobox with a create action offers to create from `text`: the
// trimmed text is not empty and equals no item's label, ignoring case.
[[nodiscard]] bool dvOffersCreate(const QString& text, const std::vector<DvMenuItem>& items);
// The label of the create entry.
[[nodiscard]] QString dvCreateLabel(const QString& text);
// The items whose label or subtitle holds the trimmed query, ignoring case.
[[nodiscard]] std::vector<DvMenuItem> dvFilterItems(const std::vector<DvMenuItem>& items,
                                                    const QString& query);

// A search field over a list of rows, with an empty text and an optional
// create entry; arrows move the highlight and Enter picks it.
class DvComboList final : public QWidget {
  Q_OBJECT

 public:
  static inline const QString kCreateId = QStringLiteral("\x01create");

  explicit DvComboList(QWidget* parent = nullptr);

  void setItems(std::vector<DvMenuItem> items);
  void setSelectedIds(QStringList ids);
  void setSearchHint(const QString& hint);
  void setEmptyText(const QString& text);
  void setOnPick(std::function<void(const QString&)> fn) { _onPick = std::move(fn); }
  // With one, the list offers to create from the search text.
  void setOnCreate(std::function<void(const QString&)> fn);
  void setMaxListHeight(int height);

  [[nodiscard]] DvTextField* search() const { return _search; }
  // Sets the search text as if typed.
  void setQuery(const QString& text);
  // The rows now shown, the create entry last when it is offered.
  [[nodiscard]] std::vector<DvComboRow*> rows() const;
  [[nodiscard]] int highlighted() const { return _highlighted; }
  [[nodiscard]] bool emptyShown() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void rebuild();
  void setHighlighted(int index);
  void pick(int index);

  DvTextField* _search = nullptr;
  QWidget* _list = nullptr;
  class DvBoundedScroll* _scroll = nullptr;
  DvLabel* _empty = nullptr;
  std::vector<DvMenuItem> _items;
  std::vector<DvMenuItem> _shown;
  QStringList _selected;
  int _highlighted = -1;
  std::function<void(const QString&)> _onPick;
  std::function<void(const QString&)> _onCreate;
};

// A searchable single choice; "" is no choice and shows the none label.
class DvCombobox final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kListWidth = 300;

  explicit DvCombobox(QWidget* parent = nullptr);

  void setItems(std::vector<DvMenuItem> items);
  void setValue(const QString& value);
  [[nodiscard]] QString value() const { return _value; }
  void setOnChanged(std::function<void(const QString&)> fn) { _onChanged = std::move(fn); }
  void setNoneLabel(const QString& label);
  void setSearchHint(const QString& hint) { _searchHint = hint; }
  void setEmptyText(const QString& text) { _emptyText = text; }
  void setOnCreate(std::function<void(const QString&)> fn) { _onCreate = std::move(fn); }
  void setIcon(const DvIconRef& icon);

  [[nodiscard]] QString shownText() const;
  [[nodiscard]] DvPressable* face() const { return _face; }
  // The open list, or null.
  [[nodiscard]] DvComboList* openList() const;
  void open();

  [[nodiscard]] QSize sizeHint() const override;

 private:
  void run();

  DvPressable* _face = nullptr;
  std::vector<DvMenuItem> _items;
  QString _value;
  QString _noneLabel, _searchHint, _emptyText;
  DvIconRef _icon;
  std::function<void(const QString&)> _onChanged;
  std::function<void(const QString&)> _onCreate;
  QPointer<DvRoute> _route;
};

// A multi-choice field: a face with a summary and an icon that opens the list
// (anchored under the field on windows at least 768 wide, else a bottom
// sheet) with a title, a search field, the chosen items as removable chips
// and the items; choosing or removing one calls onToggle with its id.
class DvMultiCombobox final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kAnchoredMinWidth = 768;
  static constexpr int kChipsMaxHeight = 76;
  static constexpr int kListWidth = 340;

  using Items = std::function<std::vector<DvMenuItem>()>;

  explicit DvMultiCombobox(QWidget* parent = nullptr);

  void setItems(Items items) { _items = std::move(items); }
  void setSelectedItems(Items items) { _selectedItems = std::move(items); }
  void setSelection(std::function<QStringList()> selection) { _selection = std::move(selection); }
  void setOnToggle(std::function<void(const QString&)> fn) { _onToggle = std::move(fn); }
  void setSummary(const QString& summary);
  void setIcon(const DvIconRef& icon);
  void setTitle(const QString& title) { _title = title; }
  void setSearchHint(const QString& hint) { _searchHint = hint; }
  void setEmptyText(const QString& text);

  // Reads the items, chosen items and selection again (connect the source's notifier).
  void refresh();
  void open();

  [[nodiscard]] DvPressable* face() const { return _face; }
  [[nodiscard]] DvComboList* openList() const;
  // The removable chips of the open list, in order.
  [[nodiscard]] std::vector<class DvChip*> openChips() const;
  [[nodiscard]] bool openAsSheet() const { return _asSheet; }

  [[nodiscard]] QSize sizeHint() const override;

 private:
  class Panel;
  [[nodiscard]] Panel* panel() const;

  DvPressable* _face = nullptr;
  Items _items, _selectedItems;
  std::function<QStringList()> _selection;
  std::function<void(const QString&)> _onToggle;
  QString _summary, _title, _searchHint, _emptyText;
  DvIconRef _icon;
  QPointer<DvRoute> _route;
  bool _asSheet = false;
};

}  // namespace dravel
