// The focus board's column strip: columns of one width side by side in a
// horizontal scroll area that a mouse drag on its background pans, with a
// smoothed wheel, and the row of status chips above it that marks the
// columns in view.
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <optional>
#include <vector>

#include "app/presentation/features/focus/focus_rules.h"

class QScrollArea;
class QScrollBar;
class QVariantAnimation;
class QHBoxLayout;

namespace dravel {

class DvChip;

// A frameless scroll area the board's background shows through, holding
// `content` (null: none yet). No style sheet: one on an area makes every
// widget inside it polish through the style sheet engine, which turns each
// card built into a lookup of rules.
QScrollArea* focusScrollArea(QWidget* content, Qt::ScrollBarPolicy horizontal, Qt::ScrollBarPolicy vertical,
                             bool resizable = true, QWidget* parent = nullptr);

// Smooths the wheel on a horizontal scroll bar: quick steps add up on a
// pending target and each restarts a 160 ms ease-out from where it stands;
// under reduced motion a step jumps.
class FocusSmoothWheel final : public QObject {
  Q_OBJECT

 public:
  static constexpr int kWheelMs = 160;
  FocusSmoothWheel(QScrollBar* bar, QWidget* context);
  // One wheel step of `delta` pixels.
  void step(double delta);
  [[nodiscard]] const std::optional<double>& target() const { return _target; }

 private:
  QScrollBar* _bar;
  QPointer<QWidget> _context;
  QVariantAnimation* _animation;
  std::optional<double> _target;
};

// Animates `area` to column `index` over the standard motion time.
void focusScrollToColumn(QScrollArea* area, int index, double stride);

class FocusStrip final : public QWidget {
  Q_OBJECT

 public:
  FocusStrip(const FocusFit& fit, int count, QWidget* parent = nullptr);
  void addColumn(QWidget* column);
  [[nodiscard]] QScrollArea* area() const { return _area; }
  [[nodiscard]] FocusSmoothWheel* wheel() const { return _wheel; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void place();
  FocusFit _fit;
  QScrollArea* _area;
  QWidget* _row;
  std::vector<QWidget*> _columns;
  FocusSmoothWheel* _wheel;
};

// The status chips above a narrow board or a strip; a chip shows selected
// while the board says so or while a task it accepts hovers over it.
class FocusChipRow final : public QWidget {
  Q_OBJECT

 public:
  explicit FocusChipRow(QWidget* parent = nullptr);
  void addChip(DvChip* chip, bool selected);
  // Changes only the chips whose flag differs; false when none did.
  bool setVisibleColumns(const std::vector<bool>& visible);
  void restoreSelection();
  [[nodiscard]] const std::vector<bool>& selection() const { return _selected; }
  [[nodiscard]] DvChip* chip(int index) const { return _chips[static_cast<std::size_t>(index)]; }
  [[nodiscard]] int rebuilds() const { return _changes; }

 private:
  QScrollArea* _area;
  QHBoxLayout* _line;
  std::vector<DvChip*> _chips;
  std::vector<bool> _selected;
  int _changes = 0;
};

}  // namespace dravel
