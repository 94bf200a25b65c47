#include "app/presentation/features/rich_content/rich_table.h"

#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <algorithm>
#include <cmath>

#include "app/presentation/features/rich_content/rich_flow.h"

namespace dravel {

// The painted grid: borders, header fills and the cells placed in their slots.
class RichTable::GridView final : public QWidget {
 public:
  GridView(const RichRenderContext& context, const RichTableGrid& grid, const CellBuilder& cellBuilder,
           QWidget* parent)
      : QWidget(parent), _palette(context.palette), _scale(context.scale) {
    const auto& tree = *context.tree;
    const int rows = static_cast<int>(grid.rows.size());
    const int columns = grid.width;
    _cells.assign(static_cast<std::size_t>(rows * columns), nullptr);
    for (int r = 0; r < rows; ++r) {
      _header.push_back(richHeaderRow(tree, grid.rows[static_cast<std::size_t>(r)]));
      for (int c = 0; c < columns; ++c) {
        const std::int32_t cell = grid.rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
        if (cell < 0) continue;
        RichFlow* flow = cellBuilder(cell, tree[cell].name == "th", this);
        _cells[static_cast<std::size_t>(r * columns + c)] = flow;
      }
    }
    _rows = rows;
    _columns = columns;
    _emptyRow = std::ceil(context.fontSize * context.lineHeight * _scale);
    layoutCells();
  }

  void layoutCells() {
    const double padX = RichTable::kPadX * _scale;
    const double padY = RichTable::kPadY * _scale;
    const int minW = static_cast<int>(std::round(RichTable::kCellMinWidth * _scale));
    const int maxW = static_cast<int>(std::round(RichTable::kCellMaxWidth * _scale));
    _widths.assign(static_cast<std::size_t>(_columns), minW);
    for (int r = 0; r < _rows; ++r) {
      for (int c = 0; c < _columns; ++c) {
        if (RichFlow* flow = cell(r, c)) {
          const int wanted = flow->naturalWidth() + static_cast<int>(std::ceil(2 * padX));
          _widths[static_cast<std::size_t>(c)] =
              std::max(_widths[static_cast<std::size_t>(c)], std::clamp(wanted, minW, maxW));
        }
      }
    }
    _heights.assign(static_cast<std::size_t>(_rows), static_cast<int>(_emptyRow + 2 * padY));
    for (int r = 0; r < _rows; ++r) {
      for (int c = 0; c < _columns; ++c) {
        if (RichFlow* flow = cell(r, c)) {
          const int inner = _widths[static_cast<std::size_t>(c)] - static_cast<int>(std::round(2 * padX));
          const int h = flow->heightForWidth(inner) + static_cast<int>(std::round(2 * padY));
          _heights[static_cast<std::size_t>(r)] = std::max(_heights[static_cast<std::size_t>(r)], h);
        }
      }
    }
    int y = 1;
    for (int r = 0; r < _rows; ++r) {
      int x = 1;
      for (int c = 0; c < _columns; ++c) {
        const int w = _widths[static_cast<std::size_t>(c)];
        if (RichFlow* flow = cell(r, c)) {
          flow->setGeometry(x + static_cast<int>(std::round(padX)), y + static_cast<int>(std::round(padY)),
                            w - static_cast<int>(std::round(2 * padX)),
                            _heights[static_cast<std::size_t>(r)] - static_cast<int>(std::round(2 * padY)));
        }
        x += w + 1;
      }
      y += _heights[static_cast<std::size_t>(r)] + 1;
    }
    setFixedSize(totalWidth(), totalHeight());
  }

  [[nodiscard]] int totalWidth() const {
    int w = 1;
    for (const int c : _widths) w += c + 1;
    return _columns == 0 ? 0 : w;
  }
  [[nodiscard]] int totalHeight() const {
    int h = 1;
    for (const int r : _heights) h += r + 1;
    return _rows == 0 ? 0 : h;
  }

  void repaintText() {
    for (RichFlow* flow : _cells) {
      if (flow != nullptr) flow->repaintText();
    }
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    if (_rows == 0 || _columns == 0) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF outer = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double radius = RichTable::kRadius * _scale;
    QPainterPath shape;
    shape.addRoundedRect(outer, radius, radius);
    p.save();
    p.setClipPath(shape);
    int y = 1;
    for (int r = 0; r < _rows; ++r) {
      const int h = _heights[static_cast<std::size_t>(r)];
      if (_header[static_cast<std::size_t>(r)]) p.fillRect(QRect(0, y, width(), h), _palette.surfaceAlt);
      y += h + 1;
    }
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(_palette.border, 1));
    y = 0;
    for (int r = 0; r + 1 < _rows; ++r) {
      y += _heights[static_cast<std::size_t>(r)] + 1;
      p.drawLine(0, y, width(), y);
    }
    int x = 0;
    for (int c = 0; c + 1 < _columns; ++c) {
      x += _widths[static_cast<std::size_t>(c)] + 1;
      p.drawLine(x, 0, x, height());
    }
    p.restore();
    p.setPen(QPen(_palette.border, 1));
    p.drawPath(shape);
  }

 private:
  [[nodiscard]] RichFlow* cell(int r, int c) const {
    return _cells[static_cast<std::size_t>(r * _columns + c)];
  }

  DravelPalette _palette;
  double _scale;
  double _emptyRow = 0;
  int _rows = 0;
  int _columns = 0;
  std::vector<RichFlow*> _cells;
  std::vector<bool> _header;
  std::vector<int> _widths;
  std::vector<int> _heights;
};

RichTable::RichTable(const RichRenderContext& context, std::int32_t table, const CellBuilder& cellBuilder,
                     QWidget* parent)
    : QWidget(parent), _grid(richTableGrid(*context.tree, table)), _scale(context.scale) {
  setObjectName(QStringLiteral("rich-table"));
  if (_grid.rows.empty() || _grid.width == 0) {
    setFixedHeight(0);
    return;
  }
  _scroll = new QScrollArea(this);
  _scroll->setObjectName(QString::fromLatin1(kScrollKey));
  _scroll->setFrameShape(QFrame::NoFrame);
  _scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  _scroll->setWidgetResizable(false);
  _scroll->viewport()->setAutoFillBackground(false);
  _scroll->setAutoFillBackground(false);
  _view = new GridView(context, _grid, cellBuilder, _scroll->viewport());
  _scroll->setWidget(_view);
  // setWidget fills the grid with the toolkit's colour; the page shows through.
  _view->setAutoFillBackground(false);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

int RichTable::gridWidth() const { return _view == nullptr ? 0 : _view->width(); }

int RichTable::heightForWidth(int width) const {
  if (_view == nullptr) return 0;
  const int bar = _view->width() > width ? _scroll->horizontalScrollBar()->sizeHint().height() : 0;
  const int gap = static_cast<int>(std::round(2 * kGapAround * _scale));
  return _view->height() + bar + gap;
}

QSize RichTable::sizeHint() const {
  return {gridWidth(), heightForWidth(width() > 0 ? width() : gridWidth())};
}

void RichTable::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (_scroll == nullptr) return;
  const int gap = static_cast<int>(std::round(kGapAround * _scale));
  _scroll->setGeometry(0, gap, width(), height() - 2 * gap);
}

void RichTable::repaintText() {
  if (_view != nullptr) _view->repaintText();
}

}  // namespace dravel
