// The floating entry to the shared timer: a round button that grows into a
// pill with the ring and the running clock, and opens the timer's panel
// above itself.
#pragma once

#include <QObject>
#include <QPointer>
#include <optional>

#include "app/presentation/features/timers/shared_timer_panel.h"
#include "app/presentation/features/timers/timer_preview.h"
#include "app/ui/controls/dv_pressable.h"
#include "app/ui/foundation/dv_motion.h"

namespace dravel {

class DvRoute;
class SharedTimerController;

// A counter whose every raise asks the button to open its panel.
class TimerOpenSignal final : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;
  [[nodiscard]] int value() const { return _value; }
  void raise() { emit changed(++_value); }

 signals:
  void changed(int value);

 private:
  int _value = 0;
};

// Where the panel of a button at `button` (window coordinates) stands in a
// window of `screen`, with the bottom view inset and the top system inset.
struct TimerPanelPlacement {
  int right = 0;
  int bottom = 0;
  int maxWidth = 0;
  int maxHeight = 0;

  // The card of preferred `size` (its height at the given width) in the window.
  [[nodiscard]] QRect place(QSize screen, const std::function<int(int)>& heightForWidth) const;
};
[[nodiscard]] TimerPanelPlacement timerPanelPlacement(QSize screen, QRect button, int bottomInset = 0,
                                                      int topInset = 0);

class SharedTimerButton final : public DvPressable {
  Q_OBJECT

 public:
  static constexpr int kHeight = 62;
  static constexpr int kActiveWidth = 148;
  static constexpr int kWidthMs = 300;
  static constexpr int kFadeMs = 150;
  static constexpr int kPanelMs = 220;
  static constexpr double kPanelScale = 0.86;

  SharedTimerButton(SharedTimerController& controller, TimerOpenSignal* openSignal,
                    SharedTimerPanelSources sources, QWidget* parent = nullptr);

  [[nodiscard]] QSize sizeHint() const override;
  [[nodiscard]] QSize minimumSizeHint() const override { return sizeHint(); }
  // The preview shown, none while the timer is idle or finished.
  [[nodiscard]] const std::optional<TimerPreview>& preview() const { return _preview; }
  [[nodiscard]] bool panelOpen() const { return _open; }
  [[nodiscard]] DvRoute* panelRoute() const;
  // Moves the button to another open signal.
  void setOpenSignal(TimerOpenSignal* openSignal);

  // Reads the controller again (every notification does).
  void sync();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void _openPanel();
  void _onOpenSignal();
  void _paintContent(QPainter& painter, const std::optional<TimerPreview>& preview, const QColor& ring,
                     double opacity);

  QPointer<SharedTimerController> _controller;
  QPointer<TimerOpenSignal> _openSignal;
  QMetaObject::Connection _openConnection;
  SharedTimerPanelSources _sources;
  std::optional<TimerPreview> _preview;
  std::optional<TimerPreview> _previous;
  QColor _ringColor;
  DvAnimation _width;
  DvAnimation _fade;
  bool _open = false;
  bool _openScheduled = false;
  QPointer<DvRoute> _route;
};

}  // namespace dravel
