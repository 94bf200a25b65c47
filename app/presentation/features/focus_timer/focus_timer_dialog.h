// The focus timer's dialog: the mode, the clock, the task the worked time
// is booked on, booking, resetting or discarding the session, and the panel
// of a booking that waits for review. It shares its bar's controller.
#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "app/models/records/task_item.h"

namespace dravel {

class DravelController;
class DvButton;
class DvIconButton;
class DvLabel;
class DvSegmented;
class FocusTimerController;
class TimerTaskPicker;

// The tasks of the group the user may edit, in the controller's order; in a
// task window only its own task, while the window may edit it.
[[nodiscard]] std::vector<TaskItem> focusTimerEditableTasks(const DravelController& controller,
                                                           const QString& groupId);

// The pending booking, its task and duration, its review and its return.
class TimerReviewPanel final : public QWidget {
  Q_OBJECT

 public:
  TimerReviewPanel(FocusTimerController& timer, DravelController& controller, QString groupId,
                   QWidget* parent = nullptr);
  void sync();

 private:
  QPointer<FocusTimerController> _timer;
  QPointer<DravelController> _controller;
  QString _groupId;
  DvLabel* _unavailable = nullptr;
  QWidget* _details = nullptr;
  DvLabel* _task = nullptr;
  DvLabel* _queued = nullptr;
  DvLabel* _status = nullptr;
  DvLabel* _remote = nullptr;
  DvButton* _resolve = nullptr;
  DvButton* _review = nullptr;
};

class FocusTimerDialog final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kWidth = 520;
  static constexpr int kSideMargin = 16;
  static constexpr int kBottomMargin = 24;
  static constexpr int kTopMargin = 24;
  static constexpr int kTopMarginWithoutStorage = 44;

  FocusTimerDialog(FocusTimerController& timer, DravelController& controller, QString groupId,
                   QWidget* parent = nullptr);

  // The whole dialog's busy: a load, a save, its own close or a booking in the queue.
  [[nodiscard]] bool busy() const;
  [[nodiscard]] bool confirmingDiscard() const { return _confirmingDiscard; }
  [[nodiscard]] bool closing() const { return _closing; }
  [[nodiscard]] TimerTaskPicker* picker() const { return _picker; }
  // The top margin the window keeps free above the dialog.
  [[nodiscard]] static int topMargin(const DravelController& controller);

  void sync();
  QCoro::Task<> _close();
  void _pop();

  [[nodiscard]] QSize sizeHint() const override;
  [[nodiscard]] bool hasHeightForWidth() const override { return true; }
  [[nodiscard]] int heightForWidth(int width) const override;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void _build();
  void _syncPicker(const std::vector<TaskItem>& candidates, bool enabled);
  void _run(QCoro::Task<bool> task, const char* what);
  QCoro::Task<> _discard();

  QPointer<FocusTimerController> _timer;
  QPointer<DravelController> _controller;
  QString _groupId;
  bool _confirmingDiscard = false;
  bool _closing = false;
  bool _allowPop = false;
  bool _closeFailed = false;
  bool _popCheckAdded = false;
  QWidget* _content = nullptr;
  QWidget* _access = nullptr;
  QWidget* _main = nullptr;
  DvIconButton* _closeButton = nullptr;
  DvSegmented* _mode = nullptr;
  QWidget* _modeBox = nullptr;
  DvLabel* _modeNote = nullptr;
  DvLabel* _clock = nullptr;
  DvLabel* _status = nullptr;
  QWidget* _pickerSlot = nullptr;
  TimerTaskPicker* _picker = nullptr;
  DvLabel* _bookingNote = nullptr;
  DvButton* _start = nullptr;
  DvButton* _register = nullptr;
  DvIconButton* _reset = nullptr;
  QWidget* _discardBox = nullptr;
  DvButton* _discardConfirm = nullptr;
  TimerReviewPanel* _reviewPanel = nullptr;
  DvLabel* _reviewUnavailable = nullptr;
  QWidget* _errorRow = nullptr;
  DvLabel* _error = nullptr;
  DvButton* _closeWithoutSaving = nullptr;
  DvLabel* _invalidTotal = nullptr;
  DvLabel* _noStorage = nullptr;
};

// Shows the dialog over `context`'s window until it pops itself.
QCoro::Task<> showFocusTimerDialog(QWidget* context, FocusTimerController& timer, DravelController& controller,
                                   QString groupId);

}  // namespace dravel
