// A column of keyed cards that builds a card only when it comes into view
// (with a screen of room above and below), so a list of a thousand queued
// changes costs a few widgets. Cards not built yet hold the height last
// measured for a card of their group. Cards are reconciled by key: a kept key
// keeps its widget, which is refreshed in place; a built card that changes
// place in view glides there on the kit clock, unless the user drags.
#pragma once

#include <QHash>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

#include "app/ui/foundation/dv_motion.h"

namespace dravel {

class DvLazyColumn final : public QWidget {
  Q_OBJECT

 public:
  struct Item {
    QString key;
    // Cards of one group are alike in height.
    QString group;
  };
  // Builds the card of the item at an index of the present items.
  using Build = std::function<QWidget*(int index)>;
  // Brings a built card up to date with the item at an index.
  using Refresh = std::function<void(QWidget* card, int index)>;

  static constexpr int kSpacing = 12;
  static constexpr int kDefaultHeight = 120;

  explicit DvLazyColumn(Build build, Refresh refresh, QWidget* parent = nullptr);
  // The room between two cards, in logical pixels.
  void setSpacing(int spacing) { _spacing = spacing; }
  // While it answers true, cards that change place jump there.
  void setIsUserDragging(std::function<bool()> test) { _dragging = std::move(test); }
  // Whether cards are gliding to their new places.
  [[nodiscard]] bool gliding() const { return _glide.running(); }

  // Keeps the cards of kept keys (refreshing them), drops the others.
  void setItems(std::vector<Item> items);
  [[nodiscard]] int count() const { return static_cast<int>(_items.size()); }
  [[nodiscard]] int builtCount() const;
  // The card of a key when built.
  [[nodiscard]] QWidget* card(const QString& key) const;
  // The card at an index of the present items when built.
  [[nodiscard]] QWidget* cardAt(int index) const {
    return index >= 0 && index < count() ? _items[static_cast<std::size_t>(index)].widget.data() : nullptr;
  }
  // The indexes of the built cards, in order: a reader of a long column
  // visits these rather than asking about every item.
  [[nodiscard]] std::vector<int> builtIndexes() const;
  // Builds the card of a key afresh when it is built; one not built yet is
  // built from its item when it comes into view.
  void rebuildCard(const QString& key);
  // Builds the card of a key now, in view or not.
  QWidget* ensureBuilt(const QString& key);
  // Builds the cards that are in view now.
  void materialize();

  [[nodiscard]] QSize sizeHint() const override;
  [[nodiscard]] QSize minimumSizeHint() const override;
  [[nodiscard]] bool hasHeightForWidth() const override { return true; }
  [[nodiscard]] int heightForWidth(int width) const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  int _spacing = kSpacing;
  struct Slot {
    Item item;
    // Index of the item's group in `_typical`.
    int group = 0;
    QPointer<QWidget> widget;
    // Measured at `measuredWidth`; -1 until measured.
    int height = -1;
    int measuredWidth = -1;
    // Where a kept card stood before the items were set, and while it glides,
    // how far from its place it started.
    int wasY = 0;
    int glideFrom = 0;
  };
  // `fallback`: the height of a card of a group none was measured of.
  [[nodiscard]] int heightOf(const Slot& slot, int width, int fallback) const;
  [[nodiscard]] int measure(QWidget* widget, int width) const;
  QWidget* build(int index);
  void place();
  // Tells the parent the column's height may have changed.
  void announce();
  // Heights were marked for measuring: re-places the cards, announcing only a changed total.
  void heightsChanged();
  void scheduleMaterialize();
  void watchScrolling();
  // Starts kept cards that changed place in view on their way from where they stood.
  void startGlides();
  void endGlides();

  Build _build;
  Refresh _refresh;
  std::vector<Slot> _items;
  QHash<QString, int> _index;
  // The indexes built since the items were last set (a card gone since is skipped when read).
  mutable std::vector<int> _built;
  // The last height measured for a card of each group (-1: none yet), by group index.
  mutable std::vector<int> _typical;
  QHash<QString, int> _groups;
  // The whole height at `_totalWidth`; -1 when something changed.
  mutable int _total = -1;
  mutable int _totalWidth = -1;
  // The height the column last told its parent, at that width.
  int _announcedHeight = -1;
  int _announcedWidth = -1;
  bool _materializeQueued = false;
  bool _placing = false;
  QPointer<QObject> _watchedBar;
  std::function<bool()> _dragging;
  // 0 to 1 over a glide; the indexes of the cards on their way.
  DvAnimation _glide{1};
  std::vector<int> _gliding;
};

}  // namespace dravel
