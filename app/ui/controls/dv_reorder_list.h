// A vertical list of keyed rows that the user reorders by dragging a grip
// inside a row: the row is lifted on the surface colour with a growing
// shadow, follows the pointer within the list while the others make room,
// and its drop reports the old and the new position. The list does not
// scroll; it is as tall as its rows.
#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/ui/controls/dv_animated_list.h"
#include "app/ui/foundation/dv_motion.h"

namespace dravel {

class DvReorderList final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kLiftMs = 200;
  static constexpr double kLiftElevation = 3;
  static constexpr double kLiftRadius = 8;

  using OnReorder = std::function<void(int from, int to)>;

  explicit DvReorderList(QWidget* parent = nullptr);
  ~DvReorderList() override;

  // The rows in display order; the list takes the widgets, and deletes
  // those whose keys are no longer listed. Kept rows keep their widget.
  void setRows(std::vector<DvKeyedChild> rows);
  [[nodiscard]] QWidget* row(const QString& key) const;
  [[nodiscard]] QStringList keys() const;
  // Vertical room around each row, in logical pixels.
  void setRowMargin(int margin);
  void setOnReorder(OnReorder onReorder) { _onReorder = std::move(onReorder); }
  // Pressing and moving `grip`, a widget inside the row of `key`, drags that row.
  void addGrip(QWidget* grip, const QString& key);

  [[nodiscard]] bool dragging() const { return _drag.has_value(); }
  [[nodiscard]] std::optional<QString> draggedKey() const;
  // The lifted row's shadow elevation, 0 at rest.
  [[nodiscard]] double elevation() const { return _lift.value(); }
  // Where the dragged row would land now.
  [[nodiscard]] int dropIndex() const;

  [[nodiscard]] QSize sizeHint() const override;
  [[nodiscard]] QSize minimumSizeHint() const override;
  [[nodiscard]] bool hasHeightForWidth() const override { return true; }
  [[nodiscard]] int heightForWidth(int width) const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool event(QEvent* event) override;

 private:
  class Backing;
  struct Slot {
    QString key;
    QPointer<QWidget> widget;
    std::unique_ptr<DvAnimation> y;
    int target = 0;
    bool placed = false;
  };
  struct Drag {
    QString key;
    int from = 0;
    int to = 0;
    int grabY = 0;
    int y = 0;
  };

  [[nodiscard]] int slotHeight(const Slot& slot, int width) const;
  [[nodiscard]] Slot* slotOf(const QString& key) const;
  void relayout(bool animate);
  void startDrag(const QString& key, QPoint pressed);
  void moveDrag(QPoint global);
  void endDrag(bool dropped);
  void placeBacking();
  [[nodiscard]] QString payloadType() const;

  std::vector<std::unique_ptr<Slot>> _slots;
  int _margin = 0;
  OnReorder _onReorder;
  std::optional<Drag> _drag;
  DvAnimation _lift;
  Backing* _backing;
  QPoint _pendingGrab;
  int _generation = 0;
};

}  // namespace dravel
