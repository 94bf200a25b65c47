// A plain pressable row of a choice list: an icon and a label across the
// full width, on the hover surface under the pointer or the keyboard.
#pragma once

#include <QPointer>

#include "app/ui/controls/dv_pressable.h"
#include "app/ui/foundation/dv_icon.h"

namespace dravel {

class DvListRow final : public DvPressable {
  Q_OBJECT

 public:
  static constexpr double kMinHeight = 48;

  // The row owns `icon`.
  DvListRow(const QString& label, DravelIcon* icon, Action onTap, QWidget* parent = nullptr);

  [[nodiscard]] QString label() const { return _label; }
  [[nodiscard]] DravelIcon* icon() const;
  // The face's background now; invalid when it draws none.
  [[nodiscard]] QColor fill() const;

  [[nodiscard]] QSize sizeHint() const override;
  [[nodiscard]] QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void placeIcon();

  QString _label;
  QPointer<QWidget> _icon;
};

}  // namespace dravel
