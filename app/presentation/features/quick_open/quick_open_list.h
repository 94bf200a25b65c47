// The parts of the quick open panel that paint themselves: the result list,
// which draws only the rows in view, and the line of key hints.
#pragma once

#include <QColor>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "app/ui/foundation/dv_icon.h"

namespace dravel {

struct QuickListRow {
  // A section heading, drawn in small capitals and never chosen.
  bool heading = false;
  QString title;
  QString subtitle;
  DvIconRef icon;
  std::optional<QColor> iconColor;
  // Drawn in the accent (the create rows, "Crear grupo …").
  bool accent = false;
  // The index activation gets: an item or option index.
  int index = -1;
};

class QuickOpenList final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kMaxHeight = 340;
  using RowAt = std::function<QuickListRow(int position)>;

  explicit QuickOpenList(QWidget* parent = nullptr);

  // `count` rows of `rowHeight` logical pixels, made on demand by `rowAt`;
  // the row whose index is `selected` is highlighted.
  void setRows(int count, int rowHeight, RowAt rowAt, int selected);
  void setSelected(int selected);
  void setEmptyText(const QString& text) { _empty = text; }
  void setOnActivate(std::function<void(int index)> fn) { _onActivate = std::move(fn); }

  [[nodiscard]] int count() const { return _count; }
  [[nodiscard]] QuickListRow rowAt(int position) const { return _rowAt ? _rowAt(position) : QuickListRow(); }
  [[nodiscard]] int scrollOffset() const { return _scroll; }
  void setScrollOffset(int offset);
  // Jumps so that the row at `position` is in view, rows counted in logical pixels.
  void scrollToRow(int position);
  [[nodiscard]] int rowHeight() const { return _rowHeight; }
  // The rows drawn by the last paint.
  [[nodiscard]] int paintedRows() const { return _painted; }

  [[nodiscard]] QSize sizeHint() const override;
  [[nodiscard]] QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  [[nodiscard]] double unit() const;
  [[nodiscard]] int positionAt(const QPoint& point) const;
  [[nodiscard]] int contentHeight() const;
  [[nodiscard]] int maxScroll() const;

  int _count = 0;
  int _rowHeight = 36;
  RowAt _rowAt;
  int _selected = -1;
  int _hovered = -1;
  int _scroll = 0;
  int _painted = 0;
  QString _empty;
  std::function<void(int)> _onActivate;
};

// Key caps with the word they stand for: "↑ ↓" "navegar", "Enter" "abrir"…
class QuickOpenHints final : public QWidget {
  Q_OBJECT

 public:
  explicit QuickOpenHints(QWidget* parent = nullptr);
  void setHints(std::vector<std::pair<QString, QString>> hints);
  [[nodiscard]] const std::vector<std::pair<QString, QString>>& hints() const { return _hints; }
  [[nodiscard]] QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::vector<std::pair<QString, QString>> _hints;
};

}  // namespace dravel
