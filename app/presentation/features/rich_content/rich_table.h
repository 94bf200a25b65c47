// A table of the rich content view: the slot grid with its borders and
// header rows, cells rendered by the view again, in a horizontal scroll of
// its own.
#pragma once

#include <QWidget>
#include <cstdint>
#include <functional>
#include <vector>

#include "app/presentation/features/rich_content/rich_table_grid.h"
#include "app/presentation/features/rich_content/rich_text_builder.h"

class QScrollArea;

namespace dravel {

class RichFlow;

class RichTable final : public QWidget {
  Q_OBJECT

 public:
  static constexpr const char* kScrollKey = "rich-table-scroll";
  static constexpr double kCellMinWidth = 96;
  static constexpr double kCellMaxWidth = 260;
  static constexpr double kPadX = 8;
  static constexpr double kPadY = 6;
  static constexpr double kRadius = 8;
  static constexpr double kGapAround = 8;

  // `cellBuilder` renders the children of a cell node (td or th) into `parent`.
  using CellBuilder = std::function<RichFlow*(std::int32_t cell, bool header, QWidget* parent)>;
  RichTable(const RichRenderContext& context, std::int32_t table, const CellBuilder& cellBuilder,
            QWidget* parent = nullptr);

  [[nodiscard]] const RichTableGrid& grid() const { return _grid; }
  [[nodiscard]] bool hasHeightForWidth() const override { return true; }
  [[nodiscard]] int heightForWidth(int width) const override;
  [[nodiscard]] QSize sizeHint() const override;
  // The whole grid's width, borders included.
  [[nodiscard]] int gridWidth() const;
  void repaintText();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  class GridView;
  RichTableGrid _grid;
  double _scale = 1;
  QScrollArea* _scroll = nullptr;
  GridView* _view = nullptr;
};

}  // namespace dravel
