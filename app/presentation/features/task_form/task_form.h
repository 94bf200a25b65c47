// The task form: "Nueva Tarea" builds a draft the controller inserts at once
// under a temporary id and queues; "Editar tarea" sends only the keys that
// changed. Nothing of it is kept once it closes.
#pragma once

#include <QCoro/QCoroTask>
#include <QDate>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/models/json/json.h"
#include "app/models/records/task_item.h"
#include "app/presentation/workspace/workspace_presenters.h"

namespace dravel {

class DravelController;
class DvButton;
class DvDialog;
class DvLabel;
class DvMultiCombobox;
class DvSelect;
class DvTextField;
class SyncScheduler;

struct TaskFormOptions {
  // None opens the create mode.
  std::optional<TaskItem> task;
  std::optional<QString> groupId;
  std::optional<QString> sprintId;
  QString status = QStringLiteral("pending");
  std::optional<QString> customStatusId;
  std::optional<QString> title;
  // Runs after the dialog has closed, with the task the controller created.
  std::function<void(const TaskItem&)> onCreated;
  // Opens the settings at a section; none leaves "Revisar acción pendiente" disabled.
  std::function<void(QWidget* context, int section)> openSettings;
};

// The width of each property control: 296 from 600 wide, else the width − 72.
[[nodiscard]] int taskFormFieldWidth(int windowWidth);
// Empty, or a year-month-day text of a real calendar day.
[[nodiscard]] bool taskFormDateAccepted(const QString& trimmed);
// The day the date picker opens on for the field's text.
[[nodiscard]] QDate taskFormPickerStart(const QString& text, QDate today);
// The first characters of the first two white-space-separated parts of the
// name (the e-mail without one), upper-cased.
[[nodiscard]] QString taskFormInitials(const FocusAssignee& person);
// The notice after a destination change dropped `dropped` of the chosen people.
[[nodiscard]] QString taskFormDroppedNotice(const QStringList& dropped,
                                            const std::vector<FocusAssignee>& before);

class TaskForm final : public QWidget {
  Q_OBJECT

 public:
  TaskForm(DravelController& controller, TaskFormOptions options, std::function<void()> close,
           QWidget* parent = nullptr);
  ~TaskForm() override;

  [[nodiscard]] bool editMode() const { return _original.has_value(); }
  // The edited task as the controller holds it now, under its resolved id.
  [[nodiscard]] const TaskItem* currentTask() const;
  [[nodiscard]] bool unavailable() const;
  [[nodiscard]] bool allowed() const;
  [[nodiscard]] bool saving() const;
  [[nodiscard]] bool needsReview() const;
  [[nodiscard]] const QStringList& assignees() const { return _assignees; }
  [[nodiscard]] const std::vector<FocusAssignee>& candidates() const { return _candidates; }
  [[nodiscard]] bool loadingCandidates() const { return _loadingCandidates; }
  [[nodiscard]] const std::optional<QString>& notice() const { return _notice; }

  QCoro::Task<> save();
  void toggleAssignee(const QString& id);
  void chooseGroup(const QString& value);
  void chooseSprint(const QString& value);

  [[nodiscard]] QSize sizeHint() const override;
  [[nodiscard]] bool hasHeightForWidth() const override { return true; }
  [[nodiscard]] int heightForWidth(int width) const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  class Flow;
  void sync();
  void destinationChanged();
  QCoro::Task<> loadCandidates();
  QCoro::Task<> pickDate();
  [[nodiscard]] int fieldWidth() const;
  [[nodiscard]] std::vector<FocusAssignee> chosenCandidates() const;
  [[nodiscard]] bool descriptionShown() const;

  DravelController& _controller;
  TaskFormOptions _options;
  std::optional<TaskItem> _original;
  std::function<void()> _close;
  SyncScheduler* _sync = nullptr;
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);

  QString _urgency = QStringLiteral("medium");
  QString _createStatus;
  std::optional<QString> _groupId;
  std::optional<QString> _sprintId;
  QStringList _assignees;
  std::vector<FocusAssignee> _candidates;
  bool _loadingCandidates = false;
  int _candidateLoad = 0;
  std::optional<QString> _error;
  std::optional<QString> _notice;

  QWidget* _form = nullptr;
  DvDialog* _gone = nullptr;
  DvTextField* _title = nullptr;
  DvTextField* _description = nullptr;
  DvTextField* _date = nullptr;
  Flow* _flow = nullptr;
  DvSelect* _status = nullptr;
  DvSelect* _urgencySelect = nullptr;
  DvSelect* _group = nullptr;
  DvSelect* _sprint = nullptr;
  QWidget* _assigneeBlock = nullptr;
  QWidget* _assigneeOpen = nullptr;
  DvMultiCombobox* _picker = nullptr;
  QWidget* _chips = nullptr;
  DvLabel* _noticeLabel = nullptr;
  QWidget* _locked = nullptr;
  DvLabel* _permission = nullptr;
  DvLabel* _errorLabel = nullptr;
  DvButton* _review = nullptr;
  DvButton* _primary = nullptr;
};

QCoro::Task<> showTaskForm(QWidget* context, DravelController& controller, TaskFormOptions options);

// The workspace screen's `createTask`: the form in create mode with the presets.
[[nodiscard]] decltype(WorkspacePresenters::createTask) taskFormPresenter(
    DravelController& controller, std::function<void(QWidget* context, int section)> openSettings = {});

}  // namespace dravel
