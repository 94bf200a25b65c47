// The controller of a task window: it mirrors the main window's state from
// the hub's snapshots, answers its permission checks from the snapshot's
// capabilities for its own task only, and sends every write to the hub.
#pragma once

#include <map>

#include "app/state/controller/dravel_controller.h"
#include "app/windows/task_window_protocol.h"

namespace dravel {

struct TaskWindowMirrorOptions {
  Clock* clock = nullptr;
  int helloTries = 20;
  std::int64_t helloGapMs = 100;
};

class TaskWindowMirror final : public DravelController {
  Q_OBJECT

 public:
  TaskWindowMirror(QString windowId, QString taskId, bool demo, TaskWindowMirrorOptions options = {});
  using RelayGet = std::function<QCoro::Task<Json>(QString)>;
  TaskWindowMirror(QString windowId, QString taskId, bool demo, TaskWindowMirrorOptions options,
                   std::shared_ptr<RelayGet> relayGet);
  ~TaskWindowMirror() override;

  const QString windowId;
  const QString ownTaskId;

  // Says hello to the hub up to the tries, a gap apart; true once a snapshot
  // arrived, false when every try failed.
  [[nodiscard]] QCoro::Task<bool> start();
  [[nodiscard]] bool hasSnapshot() const { return _hasSnapshot; }
  [[nodiscard]] bool _cap(const QString& name) const;
  // The hub's epoch of the last snapshot.
  [[nodiscard]] std::uint64_t hubEpoch() const { return _hubEpoch; }
  [[nodiscard]] int writesInFlight() const { return _writesInFlight; }
  // Completes when no write is in flight, or after `limitMs` of the clock.
  QCoro::Task<> waitForWrites(std::int64_t limitMs);
  // A request to the hub with the envelope; true when it answered ok. Sets
  // the error text (the answer's, or a fixed one) otherwise.
  QCoro::Task<bool> _write(QString method, Json body = Json::object());
  // Tells the hub the window goes.
  QCoro::Task<> bye();
  // Takes the hub's snapshot as the window's state and notifies.
  void applySnapshot(const Json& snapshot, const task_window::SnapshotLists* lists);

  // What the hub's commands reach in the window's host.
  std::function<QCoro::Task<bool>()> onCloseRequest;
  std::function<void()> onFocus;

  [[nodiscard]] bool inTaskWindow() const override { return true; }

  QCoro::Task<> refresh() override;
  QCoro::Task<Json> performGuardedAction(QString key, QString path, Json body, QString method,
                                         std::optional<Json> receipt) override;
  [[nodiscard]] bool canMutateWorkflow() const override;
  [[nodiscard]] bool canEditTask(const TaskItem& task) const override;
  [[nodiscard]] bool canAssignTask(const TaskItem& task) const override;
  [[nodiscard]] bool canEditTaskTags(const TaskItem& task) const override;
  [[nodiscard]] bool canTrashTask(const TaskItem& task) const override;
  [[nodiscard]] bool canEditGroup(const QString& groupId) const override;
  [[nodiscard]] bool scheduleTaskBlocked(const QString& taskId) const override;
  [[nodiscard]] std::vector<PendingOperation> uncertainActions() const override;
  QCoro::Task<std::optional<Json>> getEntityFormDraftOrThrow(QString kind, QString context) override;
  QCoro::Task<bool> saveEntityFormDraft(QString kind, QString context, Json fields,
                                        std::optional<Json> base) override;
  QCoro::Task<bool> compareAndSaveEntityFormDraft(QString taskId, Json base, std::optional<Json> expected,
                                                  Json fields) override;
  QCoro::Task<bool> discardEntityFormDraft(QString kind, QString context) override;
  QCoro::Task<> clearScheduleDraftReceipt(QString taskId, std::optional<Json> formDraft) override;
  QCoro::Task<> clearRecurrenceDraftReceipt(QString taskId, std::optional<Json> formDraft) override;
  QCoro::Task<bool> updateTask(TaskItem task, TaskPatch patch) override;
  QCoro::Task<> updateStatus(TaskItem task, QString status, std::optional<QString> customStatusId) override;
  QCoro::Task<bool> updateSubtaskStatus(TaskItem task, Subtask subtask, QString status) override;
  QCoro::Task<bool> updateTaskText(QString taskId, Json fields) override;
  QCoro::Task<bool> trashTask(TaskItem task) override;
  QCoro::Task<bool> createSprint(SprintDraft draft, std::optional<QString> sprintId) override;
  QCoro::Task<bool> addToWorkflow(WorkflowRef ref, int position) override;
  QCoro::Task<bool> removeFromWorkflow(std::vector<WorkflowRef> refs) override;

  // The task update of the window's writes: "updateTask" with the fields
  // and, where a patch body can be built, the expected values.
  QCoro::Task<bool> _sendTaskUpdate(TaskItem task, TaskPatch patch);

 signals:
  void snapshotArrived();
  void sessionEnded();

 private:
  // The hub's answer, or none when it did not answer.
  QCoro::Task<std::optional<Json>> ask(QString method, Json body, std::shared_ptr<const void>* attachment = nullptr);
  QCoro::Task<WindowMessage> command(WindowMessage message);

  void endSession();
  [[nodiscard]] bool own(const TaskItem& task) const { return task.id == ownTaskId; }

  TaskWindowMirrorOptions _options;
  bool _hasSnapshot = false;
  std::uint64_t _hubEpoch = 0;
  int _writesInFlight = 0;
  Json _capabilities = Json::object();
  std::vector<PendingOperation> _uncertain;
  std::map<QString, Json> _drafts;
  std::shared_ptr<RelayGet> _relayGet;
  std::shared_ptr<bool> _mirrorAlive = std::make_shared<bool>(true);
};

}  // namespace dravel
