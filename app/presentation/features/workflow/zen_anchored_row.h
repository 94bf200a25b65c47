// Row layout and tap aids of the workflow rows and cards. A ZenAnchoredRow
// lays its cells side by side, centred; while the subtask list in its body
// cell unfolds (a ZenRowGap with its progress), the other cells slide
// towards the title line (a ZenRowLine) in step with the unfolding. A
// ZenTapSlopHost lets presses near a small ZenTapSlop inside it act on it.
// Neither reads workspace data.
#pragma once

#include <QMarginsF>
#include <QPointer>
#include <QWidget>
#include <optional>
#include <vector>

#include "app/ui/foundation/dv_text.h"

class QEvent;
class QStyle;

namespace dravel {

// The height of one line of `style` in `widget`'s pixels: its font size at
// the window's text scale times the style's line height.
[[nodiscard]] double zenLineHeight(const QWidget* widget, const DvTextStyle& style);

// What a row knows of one of its cells.
struct ZenRowCell {
  bool body = false;
  // The height of the cell's first line; none: the whole cell.
  std::optional<double> lineHeight;

  friend bool operator==(const ZenRowCell&, const ZenRowCell&) = default;
};

class ZenAnchoredRow;

// Base of the two markers: a proxy of one child that tells its row where it is;
// without a child, a box laid out by a layout of its own.
class ZenRowMarker : public QWidget {
  Q_OBJECT

 public:
  ~ZenRowMarker() override;
  [[nodiscard]] QWidget* child() const { return _child; }
  [[nodiscard]] ZenAnchoredRow* row() const { return _row; }
  // Its height after its last layout; none before.
  [[nodiscard]] std::optional<double> extent() const;
  // Looks for the nearest row above again.
  void attach();

  [[nodiscard]] QSize sizeHint() const override;
  [[nodiscard]] QSize minimumSizeHint() const override;
  [[nodiscard]] bool hasHeightForWidth() const override;
  [[nodiscard]] int heightForWidth(int width) const override;

 protected:
  ZenRowMarker(QWidget* child, QWidget* parent);
  // Tells the row this marker goes. Each marker calls it from its own
  // destructor, while it is still of its own type for the row's checks.
  void leaveRow();
  bool event(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QPointer<QWidget> _child;
  QPointer<ZenAnchoredRow> _row;
  bool _laidOut = false;
};

// Marks the title line of the body cell.
class ZenRowLine final : public ZenRowMarker {
  Q_OBJECT

 public:
  explicit ZenRowLine(QWidget* child, QWidget* parent = nullptr) : ZenRowMarker(child, parent) {}
  ~ZenRowLine() override { leaveRow(); }
};

// Marks the unfolding subtask list; `progress` runs 0 (closed) to 1 (open).
class ZenRowGap final : public ZenRowMarker {
  Q_OBJECT

 public:
  explicit ZenRowGap(QWidget* child, double progress = 0, QWidget* parent = nullptr)
      : ZenRowMarker(child, parent), _progress(progress) {}
  ~ZenRowGap() override { leaveRow(); }
  [[nodiscard]] double progress() const { return _progress; }
  // A new value lays the row out again.
  void setProgress(double progress);

 private:
  double _progress;
};

class ZenAnchoredRow final : public QWidget {
  Q_OBJECT

 public:
  // A move of 3 or less towards the title line is not worth making.
  static constexpr double kStill = 3;

  explicit ZenAnchoredRow(QWidget* parent = nullptr);
  ~ZenAnchoredRow() override;

  // The room between two shown cells, in pixels.
  void setSpacing(int spacing);
  [[nodiscard]] int spacing() const { return _spacing; }
  // Appends `child` (the row takes it) with its cell data.
  void addCell(QWidget* child, ZenRowCell cell = {});
  // New cell data; a change lays the row out again.
  void setCell(QWidget* child, ZenRowCell cell);
  [[nodiscard]] ZenRowCell cell(const QWidget* child) const;
  [[nodiscard]] std::vector<QWidget*> cells() const;
  [[nodiscard]] ZenRowLine* line() const { return _line; }
  [[nodiscard]] ZenRowGap* gap() const { return _gap; }

  // Whether `marker` lies inside `box` (itself included), stopping at this row.
  [[nodiscard]] bool inside(const QWidget* marker, const QWidget* box) const;
  // The height the row takes at `width` before any subtask list opens.
  [[nodiscard]] int dryHeight(int width) const;

  [[nodiscard]] QSize sizeHint() const override;
  [[nodiscard]] QSize minimumSizeHint() const override;
  [[nodiscard]] bool hasHeightForWidth() const override { return true; }
  [[nodiscard]] int heightForWidth(int width) const override;

 protected:
  bool event(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  friend class ZenRowMarker;
  friend class ZenRowGap;
  struct Cell {
    QPointer<QWidget> widget;
    ZenRowCell data;
  };
  void registerMarker(ZenRowMarker* marker);
  void unregisterMarker(ZenRowMarker* marker);
  void relayout();
  [[nodiscard]] QWidget* body() const;

  std::vector<Cell> _cells;
  QPointer<ZenRowLine> _line;
  QPointer<ZenRowGap> _gap;
  int _laidOutHeight = -1;
  int _spacing = 0;
  bool _laying = false;
};

class ZenTapSlop;

// Tests its slops before its child for every press inside it: the first
// registered slop whose widened box holds the press takes it, as a press on
// its child at the nearest point.
class ZenTapSlopHost final : public QWidget {
  Q_OBJECT

 public:
  explicit ZenTapSlopHost(QWidget* child, QWidget* parent = nullptr);
  ~ZenTapSlopHost() override;

  [[nodiscard]] QWidget* child() const { return _child; }
  [[nodiscard]] const std::vector<QPointer<ZenTapSlop>>& slops() const { return _slops; }
  // The slop a press at `at` (host coordinates) goes to, and where in it.
  struct Claim {
    ZenTapSlop* slop = nullptr;
    QPointF at;
  };
  [[nodiscard]] std::optional<Claim> claim(QPointF at) const;

  [[nodiscard]] QSize sizeHint() const override;
  [[nodiscard]] QSize minimumSizeHint() const override;
  [[nodiscard]] bool hasHeightForWidth() const override;
  [[nodiscard]] int heightForWidth(int width) const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool event(QEvent* event) override;

 private:
  friend class ZenTapSlop;
  void add(ZenTapSlop* slop);
  void remove(ZenTapSlop* slop);
  QPointer<QWidget> _child;
  std::vector<QPointer<ZenTapSlop>> _slops;
};

// A small control whose tap area grows by `slop` inside the nearest host.
class ZenTapSlop final : public QWidget {
  Q_OBJECT

 public:
  ZenTapSlop(QMarginsF slop, QWidget* child, QWidget* parent = nullptr);
  ~ZenTapSlop() override;

  void setSlop(QMarginsF slop) { _slop = slop; }
  [[nodiscard]] QMarginsF slop() const { return _slop; }
  [[nodiscard]] QWidget* child() const { return _child; }
  [[nodiscard]] ZenTapSlopHost* host() const { return _host; }
  void attach();

  [[nodiscard]] QSize sizeHint() const override;
  [[nodiscard]] QSize minimumSizeHint() const override;

 protected:
  bool event(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QMarginsF _slop;
  QPointer<QWidget> _child;
  QPointer<ZenTapSlopHost> _host;
};

}  // namespace dravel
