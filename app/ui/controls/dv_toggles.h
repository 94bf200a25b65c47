// Check box, on/off switch, chip and segmented choice: controls that show a
// value their owner holds and report the user's choice.
#pragma once

#include <QPointer>
#include <functional>
#include <vector>

#include "app/ui/controls/dv_pressable.h"
#include "app/ui/foundation/dv_icon.h"

namespace dravel {

// What a check box and a switch share: a value the owner sets, a tap that
// reports the other value, and the eased change between the two faces.
class DvToggle : public DvPressable {
  Q_OBJECT

 public:
  using OnChanged = std::function<void(bool)>;

  // The owner sets the value; a tap only reports the new one.
  void setValue(bool value);
  [[nodiscard]] bool value() const { return _value; }
  // None disables it.
  void setOnChanged(OnChanged onChanged);

  [[nodiscard]] QAccessible::Role accessibleRole() const override { return QAccessible::CheckBox; }
  [[nodiscard]] std::optional<bool> accessibleChecked() const override { return _value; }

 protected:
  DvToggle(bool value, OnChanged onChanged, int durationMs, QWidget* parent);
  void tapped() override;
  // 0 off, 1 on, between the two while the change eases.
  [[nodiscard]] double onAmount() const { return _on.value(); }

 private:
  bool _value;
  OnChanged _onChanged;
  int _durationMs;
  DvAnimation _on;
};

class DvCheckbox final : public DvToggle {
  Q_OBJECT

 public:
  DvCheckbox(bool value, OnChanged onChanged, const QString& label = {}, QWidget* parent = nullptr);

  void setLabel(const QString& label);
  // A view in place of the text label.
  void setLabelView(QWidget* view);
  void setTone(DvTone tone);

  [[nodiscard]] QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QString _label;
  QPointer<QWidget> _labelView;
  DvTone _tone = DvTone::violet;
};

class DvSwitch final : public DvToggle {
  Q_OBJECT

 public:
  DvSwitch(bool value, OnChanged onChanged, QWidget* parent = nullptr);

  [[nodiscard]] QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

class DvChip final : public DvPressable {
  Q_OBJECT

 public:
  DvChip(const QString& label, Action onTap = {}, QWidget* parent = nullptr);

  void setLabel(const QString& label);
  void setSelected(bool selected);
  [[nodiscard]] bool selected() const { return _selected; }
  // Selected, drawn inverted (filled with the text colour, its content in
  // the page background colour) instead of in its tone.
  void setInvertedWhenSelected(bool inverted);
  void setTone(DvTone tone);
  void setIcon(const DvIconRef& icon);
  void setLeading(QWidget* leading);
  // Shows a small remove control that calls `onRemove`; none hides it.
  void setOnRemove(Action onRemove);
  // The remove control, for focus and tests.
  [[nodiscard]] DvPressable* removeControl() const { return _remove; }

  [[nodiscard]] QSize sizeHint() const override;
  [[nodiscard]] std::optional<bool> accessibleChecked() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  struct Metrics {
    double height, padX, gap, icon, remove;
  };
  [[nodiscard]] Metrics metrics() const;
  [[nodiscard]] double leadWidth(const Metrics& m) const;
  void layoutChildren();

  QString _label;
  bool _selected = false;
  bool _selectable = false;
  bool _inverted = false;
  DvTone _tone = DvTone::violet;
  DvIconRef _icon;
  QPointer<QWidget> _leading;
  Action _onRemove;
  DvPressable* _remove = nullptr;
};

struct DvSegment {
  QString value;
  QString label;
  DvIconRef icon;
};

class DvSegmented final : public QWidget {
  Q_OBJECT

 public:
  using OnChanged = std::function<void(const QString&)>;

  DvSegmented(std::vector<DvSegment> segments, const QString& value, OnChanged onChanged,
              QWidget* parent = nullptr);

  void setValue(const QString& value);
  [[nodiscard]] QString value() const { return _value; }
  // None disables every segment.
  void setOnChanged(OnChanged onChanged);
  // The pressable of the segment at `index`, for focus and tests.
  [[nodiscard]] DvPressable* segmentAt(int index) const;
  [[nodiscard]] int count() const { return static_cast<int>(_buttons.size()); }

  [[nodiscard]] QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void relayout();
  std::vector<DvSegment> _segments;
  std::vector<DvPressable*> _buttons;
  QString _value;
  OnChanged _onChanged;
};

}  // namespace dravel
