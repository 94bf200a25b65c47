// The task detail: one task with all its properties, shown as a dialog over
// the workspace, as the content of a task tab, or over another detail for a
// task its content links to. It binds the task's schedule and recurrence
// controllers and its tag and assignee pickers to the task's resolved id,
// follows a temporary id to the server's, and refuses to be left while a
// choice or a save is only in memory.
#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "app/models/records/task_item.h"
#include "app/presentation/workspace/workspace_presenters.h"
#include "app/models/json/json.h"
#include "app/ui/foundation/dv_palette.h"
#include "app/ui/overlays/dv_menu_item.h"

namespace dravel {

class DravelController;
class DvButton;
class DvIconButton;
class DvRoute;
class SyncScheduler;
class TaskRecurrenceController;
class TaskScheduleController;

// An icon name and its colour.
struct TaskDetailVisual {
  QString icon;
  QColor color;
  friend bool operator==(const TaskDetailVisual&, const TaskDetailVisual&) = default;
};

[[nodiscard]] TaskDetailVisual taskDetailStatusVisual(const DravelPalette& palette, const QString& status,
                                                      const CustomStatus* customStatus);
[[nodiscard]] TaskDetailVisual taskDetailUrgencyVisual(const DravelPalette& palette,
                                                       const std::optional<QString>& urgency);
[[nodiscard]] QString taskDetailUrgencyLabel(const std::optional<QString>& urgency);
// The inline content editor's height: 0.55 of the screen within 320..640
// for content that passed the gate, else 150.
[[nodiscard]] int taskContentBoxHeight(int screenHeight, bool clean);
// 24 lowercase hexadecimal digits from 12 bytes of `random`.
[[nodiscard]] QString newSprintId(const std::function<QByteArray(int)>& random);

// What the host hands to the detail.
struct TaskDetailHost {
  // Opens a task in a workspace tab; none where tabs are off.
  std::function<void(const TaskItem&)> onOpenInTab;
  // Closes the tab that holds the detail; none in a dialog.
  std::function<void()> onClose;
  std::shared_ptr<EntityTabGuard> guard;
};

class TaskDetail final : public QWidget {
  Q_OBJECT

 public:
  TaskDetail(DravelController& controller, TaskItem task, TaskDetailHost host, WorkspacePresenters presenters,
             QWidget* parent = nullptr);
  ~TaskDetail() override;

  [[nodiscard]] DravelController& controller() const { return _controller; }
  [[nodiscard]] const TaskItem& task() const { return _task; }
  [[nodiscard]] const QString& boundId() const { return _boundId; }
  [[nodiscard]] TaskScheduleController& schedule() const { return *_schedule; }
  [[nodiscard]] TaskRecurrenceController& recurrence() const { return *_recurrence; }
  // The task as the controller holds it now; null when signed out or gone.
  [[nodiscard]] const TaskItem* currentTask() const;

  [[nodiscard]] bool busy() const;
  [[nodiscard]] bool canLeave(bool unpersisted) const;
  [[nodiscard]] bool canLeave() const { return canLeave(_contentUnpersisted); }
  [[nodiscard]] bool contentUnpersisted() const { return _contentUnpersisted; }
  [[nodiscard]] bool recurrenceSaving() const { return _recurrenceSaving; }
  [[nodiscard]] bool recurrenceDraftUnsaved() const { return _recurrenceDraftUnsaved; }
  [[nodiscard]] bool dateSaving() const { return _dateSaving; }
  [[nodiscard]] bool contentOpen() const { return _contentOpen; }

  // The reports of the embedded controls.
  void setAssigneesDirty(bool dirty);
  void setTagsDirty(bool dirty);
  // The content editor's report of edits not yet persisted; a report that
  // arrives during a sync takes effect after it.
  void setContentUnpersisted(bool value);

  // The row operations, also driven by tests.
  QCoro::Task<> changeRecurrence(std::optional<RecurrenceRule> rule);
  QCoro::Task<> retryRecurrenceDraft();
  QCoro::Task<> quickDateChange();
  QCoro::Task<> createSprint(QString name);
  QCoro::Task<bool> savePatch(Json fields);
  QCoro::Task<bool> saveText(Json fields);
  void chooseGroup(const QString& value);
  void chooseSprint(const QString& value);
  void chooseUrgency(const QString& value);
  void setBlocked(bool blocked);
  // The status menu's entries for the current task.
  [[nodiscard]] std::vector<DvMenuItem> statusMenuItems() const;
  void chooseStatus(const QString& id);

  // The content section's button: opens or closes the inline editor (a
  // full-screen page where the factory says editors use one).
  void toggleContent();
  // A further detail over this one; a document in the reader; a reference
  // from the editor to either (another type or an unknown id does nothing).
  void openLinkedTask(const TaskItem& linked);
  void openLinkedDocument(const TaskDocument& document);
  void openContentReference(const QString& type, const QString& id);
  // In a task window: a request to the main window (a toast when it fails).
  void askMainWindow(const QString& method, Json body = Json::object());
  // Whether `task`'s content passes the gate (fixed while the editor is open).
  [[nodiscard]] bool contentClean(const TaskItem& task) const;

  // Closes the host: the tab through onClose, else the route that holds the detail.
  void close();
  // The source of the ids of sprints made here; secure unless a test gives its own.
  void setRandomSource(std::function<QByteArray(int)> random) { _random = std::move(random); }

  // Reads the controllers; runs at most once per turn of the event loop.
  void sync();

  // In a dialog the detail covers the window and places its card itself.
  [[nodiscard]] QSize sizeHint() const override;

 private:
  class Panel;
  void bind(bool load);
  void unbind();
  void idChanged();
  void scheduleChanged();
  void renewPopCheck();
  void followLeaving();
  void attachToRoute();

  DravelController& _controller;
  TaskItem _task;
  TaskDetailHost _host;
  WorkspacePresenters _presenters;
  std::function<QByteArray(int)> _random;
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
  SyncScheduler* _scheduler = nullptr;
  bool _syncing = false;
  std::optional<bool> _deferredUnpersisted;

  QString _boundId;
  std::unique_ptr<TaskScheduleController> _schedule;
  std::unique_ptr<TaskRecurrenceController> _recurrence;
  bool _assigneesDirty = false;
  bool _tagsDirty = false;
  bool _dateSaving = false;
  bool _contentOpen = false;
  bool _contentUnpersisted = false;
  bool _contentClean = true;
  bool _recurrenceSaving = false;
  bool _recurrenceDraftUnsaved = false;
  int _recurrenceSeq = 0;

  QPointer<DvRoute> _route;
  std::uint64_t _popCheck = 0;
  Panel* _panel = nullptr;
};

}  // namespace dravel
