// The schedule dialog of one task: due date shown day/month/year, due time,
// zone and calendar duration, every edit kept as the task's schedule draft,
// the save and the review of a save whose outcome is open.
#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "app/platform/serial_chain.h"

namespace dravel {

class DravelController;
class TaskScheduleController;
class DvButton;
class DvIconButton;
class DvLabel;
class DvSpinner;
class DvTextField;
class SyncScheduler;

// "2025-03-07" -> "07/03/2025"; any other text unchanged.
[[nodiscard]] QString scheduleDisplayDate(const QString& stored);
// "07/03/2025" -> "2025-03-07"; any other text unchanged.
[[nodiscard]] QString scheduleCivilDate(const QString& shown);

class TaskScheduleDialog final : public QWidget {
  Q_OBJECT

 public:
  TaskScheduleDialog(DravelController& controller, QString taskId, QString taskTitle,
                     std::optional<QString> initialDay, std::function<void()> close,
                     QWidget* parent = nullptr);
  ~TaskScheduleDialog() override;

  [[nodiscard]] TaskScheduleController& schedule() const { return *_schedule; }
  [[nodiscard]] bool draftUnsaved() const { return _draftUnsaved; }
  // Runs what the close button, "Cancelar" and Escape run.
  void requestClose();
  // Resolves once every draft write chained so far has ended.
  QCoro::Task<bool> draftsSettled();

  [[nodiscard]] QSize sizeHint() const override;
  [[nodiscard]] bool hasHeightForWidth() const override { return true; }
  [[nodiscard]] int heightForWidth(int width) const override;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  class Fields;
  void sync();
  void draft();
  QCoro::Task<> load();
  QCoro::Task<> closeAsked();
  QCoro::Task<> save();
  QCoro::Task<> useCurrent();
  QCoro::Task<> reloadVersion();
  QCoro::Task<> pickDate();
  QCoro::Task<> pickTime();

  DravelController& _controller;
  std::unique_ptr<TaskScheduleController> _schedule;
  QString _title;
  std::optional<QString> _initialDay;
  std::function<void()> _close;
  SyncScheduler* _sync = nullptr;
  std::shared_ptr<SerialChain> _draftChain = std::make_shared<SerialChain>();
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
  std::uint64_t _draftSeq = 0;
  bool _lastDraftOk = true;
  bool _loaded = false;
  bool _draftUnsaved = false;
  bool _closing = false;
  std::optional<QString> _draftMessage;

  DvLabel* _heading = nullptr;
  DvLabel* _gone = nullptr;
  QWidget* _form = nullptr;
  QWidget* _failed = nullptr;
  DvLabel* _failedText = nullptr;
  DvSpinner* _spinner = nullptr;
  Fields* _fields = nullptr;
  DvTextField* _date = nullptr;
  DvTextField* _time = nullptr;
  DvTextField* _zone = nullptr;
  DvTextField* _duration = nullptr;
  DvIconButton* _pickDate = nullptr;
  DvIconButton* _pickTime = nullptr;
  DvLabel* _message = nullptr;
  DvButton* _retryDraft = nullptr;
  DvLabel* _reviewLine = nullptr;
  DvButton* _cancel = nullptr;
  DvButton* _reload = nullptr;
  DvButton* _useCurrent = nullptr;
  DvButton* _primary = nullptr;
};

// Opens the dialog over a blurred window; a tap outside never closes it.
QCoro::Task<> showTaskScheduleDialog(QWidget* context, DravelController& controller, QString taskId,
                                     QString taskTitle, std::optional<QString> initialDay = std::nullopt);

}  // namespace dravel
