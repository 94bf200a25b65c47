// The zoom control docked at the bottom right of a window, and the room the
// views keep free for it.
#pragma once

#include <QLabel>
#include <QObject>
#include <functional>

#include "app/ui/controls/dv_button.h"

namespace dravel {

class DvLabel;

class UiZoomDock final : public QWidget {
  Q_OBJECT

 public:
  using OnZoom = std::function<void(double factor)>;
  // The dock shows from this device-independent window width.
  static constexpr int kMinWindowWidth = 640;
  static constexpr double kReserve = 138;

  // Docks itself in `window`; `onZoom` gets the factor a button asks for.
  UiZoomDock(QWidget* window, OnZoom onZoom);

  // How far the control is raised above its bottom margin (logical pixels,
  // times the interface scale); 0 by default. One value for the process.
  [[nodiscard]] static double lift();
  static void setLift(double lift);
  // Emits `liftChanged` when the lift changes.
  [[nodiscard]] static QObject* liftSource();

  // 138 over the zoom factor when the window is at least 640 device-independent
  // pixels wide, else 0: the width kept free for the control.
  [[nodiscard]] static double reserve(const QWidget* widget);

  [[nodiscard]] QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void place();
  void step(int direction);
  OnZoom _onZoom;
  DvIconButton* _out;
  DvIconButton* _in;
  DvLabel* _value;
};

// Emits when the shared lift changes.
class UiZoomLift final : public QObject {
  Q_OBJECT
 signals:
  void liftChanged(double lift);
  friend class UiZoomDock;
};

}  // namespace dravel
