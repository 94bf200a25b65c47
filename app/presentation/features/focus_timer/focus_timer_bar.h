// The focus timer's bar on a group's focus board: the mode, the clock and a
// start/pause button, and the dialog behind a tap. It owns the group's
// FocusTimerController for as long as it lives: loads it, ticks it every
// second, and saves it when the application leaves the foreground and when
// the bar goes.
#pragma once

#include <QPointer>
#include <QWidget>

#include "app/platform/app_lifecycle.h"
#include "app/platform/clock.h"

namespace dravel {

class DravelController;
class DvIconButton;
class DvPressable;
class FocusTimerController;

class FocusTimerBar final : public QWidget {
  Q_OBJECT

 public:
  static inline const QString kKeyPrefix = QStringLiteral("focus-timer-");
  static constexpr int kMinWindowWidth = 640;
  static constexpr std::int64_t kTickMs = 1000;

  FocusTimerBar(DravelController& controller, QString groupId,
                AppLifecycleSource& lifecycle = AppLifecycleSource::instance(), QWidget* parent = nullptr);
  ~FocusTimerBar() override;

  [[nodiscard]] FocusTimerController& timer() const { return *_timer; }
  [[nodiscard]] const QString& groupId() const { return _groupId; }
  // False (and zero size) below 640, signed out or for a group not listed.
  [[nodiscard]] bool shown() const { return _shown; }
  [[nodiscard]] DvPressable* openArea() const;
  [[nodiscard]] DvIconButton* toggleButton() const { return _toggle; }
  [[nodiscard]] bool dialogOpen() const { return _dialogOpen; }

  void sync();
  void open();

  [[nodiscard]] QSize sizeHint() const override;
  [[nodiscard]] QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  class Face;
  void _scheduleTick();
  QCoro::Task<> _open();

  QPointer<DravelController> _controller;
  QString _groupId;
  FocusTimerController* _timer;
  Face* _face = nullptr;
  DvIconButton* _toggle = nullptr;
  ClockTimer _ticker;
  QMetaObject::Connection _lifecycleConnection;
  bool _shown = false;
  bool _dialogOpen = false;
};

}  // namespace dravel
