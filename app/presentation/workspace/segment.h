// The segmented switch of the focus board's layout: one option per icon and
// label, the chosen one drawn inverted, every option reporting its index.
#pragma once

#include <QColor>
#include <QString>
#include <functional>
#include <vector>

#include "app/ui/controls/dv_pressable.h"

namespace dravel {

// One option: a glyph of the Lucide icon font and its label.
struct SegmentChoice {
  char32_t glyph = 0;
  QString label;
};

// The focus board's layouts: "Tablero", "Lista" and "Calendario".
[[nodiscard]] std::vector<SegmentChoice> focusLayoutChoices();

class SegmentOptionButton final : public DvPressable {
  Q_OBJECT

 public:
  // What the face is drawn with; an invalid fill draws none.
  struct Look {
    QColor fill;
    QColor content;  // icon and label
  };

  SegmentOptionButton(SegmentChoice choice, QWidget* parent = nullptr);

  [[nodiscard]] const SegmentChoice& choice() const { return _choice; }
  void setSelected(bool selected);
  [[nodiscard]] bool selected() const { return _selected; }
  // Icons only; the label stays the tooltip.
  void setCompact(bool compact);
  [[nodiscard]] bool compact() const { return _compact; }
  [[nodiscard]] Look look() const;

  [[nodiscard]] QSize sizeHint() const override;
  [[nodiscard]] QAccessible::Role accessibleRole() const override { return QAccessible::RadioButton; }
  [[nodiscard]] std::optional<bool> accessibleChecked() const override { return _selected; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  SegmentChoice _choice;
  bool _selected = false;
  bool _compact = false;
};

class Segment final : public QWidget {
  Q_OBJECT

 public:
  using OnChanged = std::function<void(int index)>;

  Segment(bool compact, std::vector<SegmentChoice> options, int selected, OnChanged onChanged,
          QWidget* parent = nullptr);

  void setCompact(bool compact);
  [[nodiscard]] bool compact() const { return _compact; }
  // The owner keeps the choice; a tap only reports an index.
  void setSelected(int selected);
  [[nodiscard]] int selected() const { return _selected; }
  [[nodiscard]] int count() const { return static_cast<int>(_options.size()); }
  // The option at `index`, for focus and tests; none out of range.
  [[nodiscard]] SegmentOptionButton* optionAt(int index) const;

  [[nodiscard]] QSize sizeHint() const override;
  [[nodiscard]] QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  // Inner spacing plus the border, in device-independent pixels.
  [[nodiscard]] int inset() const;
  void relayout();

  bool _compact;
  std::vector<SegmentOptionButton*> _options;
  int _selected;
  OnChanged _onChanged;
};

}  // namespace dravel
