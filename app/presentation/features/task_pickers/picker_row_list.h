// The painted, scrolling list of the pickers' panels: fixed-height rows,
// only the visible ones drawn, so thousands of people cost no widget each.
#pragma once

#include <QAbstractScrollArea>
#include <QCache>
#include <QHash>
#include <QPixmap>
#include <QStaticText>
#include <QColor>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace dravel {

struct PickerRow {
  QString title;
  QString subtitle;
  // Leading: a colour dot, else initials in a circle, else an icon.
  std::optional<QColor> dot;
  QString initials;
  QString icon;
  // A trailing check mark (tags) or a ticked box (people).
  bool marked = false;
  bool checkbox = false;
  bool muted = false;
};

class PickerRowList final : public QAbstractScrollArea {
  Q_OBJECT

 public:
  explicit PickerRowList(QWidget* parent = nullptr);

  // Makes the row at an index when it is drawn.
  using RowSource = std::function<PickerRow(int)>;
  // `rowHeight` and `height` in logical pixels; no rows shows `emptyText` centred.
  void setRows(int count, RowSource source, int rowHeight, int height, QString emptyText);
  void setRows(std::vector<PickerRow> rows, int rowHeight, int height, QString emptyText);
  void setOnActivate(std::function<void(int)> fn) { _onActivate = std::move(fn); }
  void setInteractive(bool interactive);
  [[nodiscard]] bool interactive() const { return _interactive; }
  [[nodiscard]] int rowCount() const { return _count; }
  [[nodiscard]] PickerRow row(int index) const { return _source(index); }
  // Runs what a tap on the row does (when interactive).
  void activate(int index);
  // The rows drawn by the last paint, first and count.
  [[nodiscard]] std::pair<int, int> paintedRange() const { return _painted; }
  [[nodiscard]] QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  [[nodiscard]] int rowAt(int y) const;
  // Draws `text` cut to the rectangle's width, left and vertically centred;
  // laid out once per text, width and font, since a search shows rows again.
  void drawLine(QPainter& painter, const QRectF& rect, const QString& text, const QFont& font, const QColor& color,
                Qt::Alignment align = Qt::AlignLeft);
  void updateRange();

  int _count = 0;
  RowSource _source;
  int _rowHeight = 40;
  int _height = 56;
  QString _emptyText;
  int _hover = -1;
  bool _interactive = true;
  std::function<void(int)> _onActivate;
  std::pair<int, int> _painted{0, 0};
  QCache<QString, QStaticText> _lines{1024};
  // The round avatar and the two tick boxes, drawn once per colour and size.
  [[nodiscard]] const QPixmap& shape(const QString& kind, const QColor& fill, const QColor& edge, double side);
  QHash<QString, QPixmap> _shapes;
};

}  // namespace dravel
