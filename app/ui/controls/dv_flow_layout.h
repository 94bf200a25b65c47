// A layout that lays its items out left to right and wraps them onto new
// lines at its width (chip rows, button rows).
#pragma once

#include <QLayout>
#include <vector>

namespace dravel {

class DvFlowLayout final : public QLayout {
 public:
  explicit DvFlowLayout(QWidget* parent = nullptr, int spacing = 10);
  ~DvFlowLayout() override;
  // The gap between items and between lines.
  void setGap(int gap);
  // A gap between lines of its own; negative: the item gap.
  void setLineGap(int gap);
  // Where a shorter item stands in its line: the top (by default), the
  // middle or the bottom.
  void setLineAlignment(Qt::Alignment alignment);
  void addItem(QLayoutItem* item) override;
  [[nodiscard]] int count() const override { return static_cast<int>(_items.size()); }
  [[nodiscard]] QLayoutItem* itemAt(int index) const override;
  QLayoutItem* takeAt(int index) override;
  [[nodiscard]] Qt::Orientations expandingDirections() const override { return {}; }
  [[nodiscard]] bool hasHeightForWidth() const override { return true; }
  [[nodiscard]] int heightForWidth(int width) const override;
  [[nodiscard]] QSize sizeHint() const override;
  [[nodiscard]] QSize minimumSize() const override;
  void setGeometry(const QRect& rect) override;

 private:
  int arrange(const QRect& rect, bool apply) const;
  std::vector<QLayoutItem*> _items;
  int _gap;
  int _lineGap = -1;
  Qt::Alignment _lineAlignment = Qt::AlignTop;
};

}  // namespace dravel
