// The pieces that fill the paper frame: property rows, header actions,
// section titles and borderless values that take taps.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

#include "app/ui/controls/dv_pressable.h"
#include "app/ui/foundation/dv_icon.h"

class QHBoxLayout;

namespace dravel {

class DvIconButton;
class DvLabel;

// A label block (icon and label, 140 wide, 104 when narrow, 34 high), the
// value in the free width and an optional trailing view in a 34-high box.
// Rows side by side in one parent share their label column: when narrow it
// widens (up to 140) to the longest of their labels, so that none is cut
// short while the values stay aligned.
class PaperPropRow final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kLabelWidth = 140;
  static constexpr int kNarrowLabelWidth = 104;
  static constexpr int kRowHeight = 34;

  PaperPropRow(const QString& label, const DvIconRef& icon, QWidget* value, QWidget* trailing = nullptr,
               QWidget* parent = nullptr);
  [[nodiscard]] QWidget* labelBlock() const { return _labelBlock; }

 protected:
  bool event(QEvent* event) override;

 private:
  void follow();
  // The width the icon and the whole label take.
  [[nodiscard]] int labelNeed() const;
  QWidget* _labelBlock;
  QWidget* _icon = nullptr;
  DvLabel* _text = nullptr;
};

// A header action: the kit's icon button, neutral and not filled; without
// `onPressed` it is disabled.
[[nodiscard]] DvIconButton* paperAction(const DvIconRef& icon, const QString& tooltip,
                                        std::function<void()> onPressed = {});

// A section title in the overline style.
[[nodiscard]] DvLabel* paperSection(const QString& title);

// A borderless value: the whole area takes taps, with the hover fill.
class PaperBare final : public DvPressable {
  Q_OBJECT

 public:
  static constexpr int kMinHeight = 28;

  PaperBare(QWidget* child, std::function<void()> onTap, QWidget* parent = nullptr);
  [[nodiscard]] QSize sizeHint() const override;
  [[nodiscard]] QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QPointer<QWidget> _child;
};

}  // namespace dravel
