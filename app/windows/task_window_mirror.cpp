#include "app/windows/task_window_mirror.h"

#include <QTimer>

#include "app/data/demo/fixture_dravel_repository.h"
#include "app/data/write_drafts.h"
#include "app/models/base/errors.h"
#include "app/platform/time_limit.h"
#include "app/windows/relay_repository.h"

namespace dravel {

using namespace task_window;

namespace {

std::shared_ptr<DravelRepository> repositoryFor(bool demo, std::shared_ptr<TaskWindowMirror::RelayGet> get) {
  if (demo) return std::make_shared<FixtureDravelRepository>();
  return std::make_shared<RelayRepository>([get](QString path) -> QCoro::Task<Json> {
    auto reading = (*get)(std::move(path));
    co_return co_await std::move(reading);
  });
}

DravelControllerOptions controllerOptions(Clock* clock) {
  DravelControllerOptions options;
  options.clock = clock;
  return options;
}

std::vector<PendingOperation> operationsOf(const Json& list) {
  std::vector<PendingOperation> operations;
  if (!list.is_array()) return operations;
  for (const Json& row : list) {
    try {
      operations.push_back(PendingOperation::fromJson(row));
    } catch (const std::exception&) {
      // A row this window cannot read is left out.
    }
  }
  return operations;
}

std::optional<QString> optionalText(const Json& row, const char* key) {
  const Json* value = json::find(row, key);
  return value && value->is_string() ? std::optional(json::toQString(value->get<std::string>())) : std::nullopt;
}

Json textOrNull(const std::optional<QString>& text) { return text ? Json(json::toStd(*text)) : Json(nullptr); }

}  // namespace

TaskWindowMirror::TaskWindowMirror(QString windowId, QString taskId, bool demo, TaskWindowMirrorOptions options)
    : TaskWindowMirror(std::move(windowId), std::move(taskId), demo, options, std::make_shared<RelayGet>()) {}

TaskWindowMirror::TaskWindowMirror(QString id, QString taskId, bool demo, TaskWindowMirrorOptions options,
                                   std::shared_ptr<RelayGet> relayGet)
    : DravelController(repositoryFor(demo, relayGet), controllerOptions(options.clock)),
      windowId(std::move(id)),
      ownTaskId(std::move(taskId)),
      _options(options),
      _relayGet(std::move(relayGet)) {
  *_relayGet = [this, alive = std::weak_ptr(_mirrorAlive)](QString path) -> QCoro::Task<Json> {
    if (alive.expired()) throw DravelException(kMainSilent);
    auto asking = ask(QString::fromUtf8(kGet), Json{{"path", json::toStd(path)}});
    const std::optional<Json> reply = co_await std::move(asking);
    if (!reply) throw DravelException(kMainSilent);
    if (json::onlyTrue(*reply, "ok")) {
      const Json* data = json::find(*reply, "data");
      co_return data ? *data : Json(nullptr);
    }
    const Json* status = json::find(*reply, "status");
    std::optional<int> code;
    if (status) {
      if (const auto value = json::integerOnly(*status)) code = static_cast<int>(*value);
    }
    throw DravelException(optionalText(*reply, "error").value_or(kSaveFailed), code);
  };
  WindowChannels::listen(taskWindowChannel(windowId),
                         [this, alive = std::weak_ptr(_mirrorAlive)](WindowMessage message) -> QCoro::Task<WindowMessage> {
                           if (alive.expired()) co_return task_window::message(answer(false));
                           auto handling = command(std::move(message));
                           co_return co_await std::move(handling);
                         });
}

TaskWindowMirror::~TaskWindowMirror() { WindowChannels::listen(taskWindowChannel(windowId), {}); }

QCoro::Task<bool> TaskWindowMirror::start() {
  const std::weak_ptr<bool> alive = _mirrorAlive;
  for (int attempt = 0; attempt < _options.helloTries; ++attempt) {
    if (attempt > 0) {
      auto sleeping = _clock.sleep(_options.helloGapMs);
      co_await std::move(sleeping);
      if (alive.expired()) co_return false;
    }
    std::shared_ptr<const void> attachment;
    auto asking = ask(QString::fromUtf8(kHello), Json::object(), &attachment);
    const std::optional<Json> reply = co_await std::move(asking);
    if (alive.expired()) co_return false;
    if (!reply || !json::onlyTrue(*reply, "ok")) continue;
    const Json* data = json::find(*reply, "data");
    if (!data || !data->is_object()) continue;
    applySnapshot(*data, static_cast<const SnapshotLists*>(attachment.get()));
    co_return true;
  }
  co_return false;
}

QCoro::Task<std::optional<Json>> TaskWindowMirror::ask(QString method, Json body,
                                                      std::shared_ptr<const void>* attachment) {
  const Json sent = request(method.toUtf8().constData(), windowId, ownTaskId, _hubEpoch, std::move(body));
  try {
    auto sending = WindowChannels::send(QString::fromUtf8(kWindowHubChannel), message(sent));
    WindowMessage reply = co_await std::move(sending);
    if (attachment) *attachment = std::move(reply.attachment);
    co_return parse(reply.text);
  } catch (const std::exception&) {
    co_return std::nullopt;
  }
}

QCoro::Task<WindowMessage> TaskWindowMirror::command(WindowMessage incoming) {
  // Only snapshots come with lists, and those hold the fields already read.
  if (const auto* lists = static_cast<const SnapshotLists*>(incoming.attachment.get())) {
    if (user || !_hasSnapshot) applySnapshot(lists->fields, lists);
    co_return agreed();
  }
  const Json received = parse(incoming.text);
  const QString method = json::stringIfString(received, "method").value_or(QString());
  if (method == QLatin1String(kSnapshot)) {
    if (user || !_hasSnapshot) applySnapshot(received, nullptr);
    co_return agreed();
  }
  if (method == QLatin1String(kSessionEnded)) {
    endSession();
    co_return message(answer(true));
  }
  if (method == QLatin1String(kFocus)) {
    if (onFocus) onFocus();
    co_return message(answer(true));
  }
  if (method == QLatin1String(kClose)) {
    bool agreed = true;
    if (onCloseRequest) {
      auto asking = onCloseRequest();
      agreed = co_await std::move(asking);
    }
    co_return message(answer(agreed));
  }
  co_return message(answer(false));
}

void TaskWindowMirror::applySnapshot(const Json& snapshot, const SnapshotLists* lists) {
  const Json* userRow = json::find(snapshot, "user");
  try {
    user = userRow && userRow->is_object() ? std::optional(DravelUser::fromJson(*userRow)) : std::nullopt;
  } catch (const std::exception&) {
    user.reset();
  }
  if (const Json* value = json::find(snapshot, "epoch"))
    if (const auto hub = json::integerOnly(*value)) _hubEpoch = static_cast<std::uint64_t>(*hub);
  phase = user ? DravelPhase::ready : DravelPhase::signedOut;
  if (lists) {
    // The lists replaced here may be the last copies of the main window's
    // old ones: they are let go after this turn, not while the window updates.
    auto previous = std::make_shared<SnapshotLists>(SnapshotLists{tasks, groups, sprints, statuses, tags,
                                                                  workflowItems, columns, documents,
                                                                  calendarItems, decks, cards});
    QTimer::singleShot(0, [previous = std::move(previous)] {});
    tasks = lists->tasks;
    groups = lists->groups;
    sprints = lists->sprints;
    statuses = lists->statuses;
    tags = lists->tags;
    workflowItems = lists->workflowItems;
    columns = lists->columns;
    documents = lists->documents;
    calendarItems = lists->calendarItems;
    decks = lists->decks;
    cards = lists->cards;
  }
  const Json* errors = json::find(snapshot, "errors");
  const Json noErrors = Json::object();
  const Json& e = errors && errors->is_object() ? *errors : noErrors;
  tagsError = optionalText(e, "tags");
  workflowError = optionalText(e, "workflow");
  columnsError = optionalText(e, "columns");
  documentsError = optionalText(e, "documents");
  calendarError = optionalText(e, "calendar");
  flashcardsError = optionalText(e, "flashcards");
  theme = optionalText(snapshot, "theme").value_or(theme);
  refreshing = json::onlyTrue(snapshot, "refreshing");
  guardedActionInFlight = json::onlyTrue(snapshot, "guardedActionInFlight");
  workflowBusy = json::onlyTrue(snapshot, "workflowBusy");
  const Json* uncertain = json::find(snapshot, "uncertainActions");
  _uncertain = uncertain ? operationsOf(*uncertain) : std::vector<PendingOperation>{};
  const Json* capabilities = json::find(snapshot, "capabilities");
  _capabilities = capabilities && capabilities->is_object() ? *capabilities : Json::object();
  pendingTaskWrites.clear();
  uncertainTaskWrites.clear();
  if (json::onlyTrue(snapshot, "pending")) pendingTaskWrites.insert(ownTaskId);
  if (json::onlyTrue(snapshot, "uncertain")) uncertainTaskWrites.insert(ownTaskId);
  _hasSnapshot = true;
  _notify();
  emit snapshotArrived();
}

void TaskWindowMirror::endSession() {
  ++epoch;
  _clear();
  user.reset();
  phase = DravelPhase::signedOut;
  tasks = {};
  groups = {};
  sprints = {};
  statuses = {};
  tags = {};
  workflowItems = {};
  columns = {};
  documents = {};
  calendarItems = {};
  decks = {};
  cards = {};
  _capabilities = Json::object();
  _uncertain.clear();
  _drafts.clear();
  pendingTaskWrites.clear();
  uncertainTaskWrites.clear();
  _notify();
  emit sessionEnded();
}

bool TaskWindowMirror::_cap(const QString& name) const { return json::onlyTrue(_capabilities, name.toStdString()); }

QCoro::Task<> TaskWindowMirror::waitForWrites(std::int64_t limitMs) {
  const std::weak_ptr<bool> alive = _mirrorAlive;
  const std::int64_t until = _clock.nowMs() + limitMs;
  while (_writesInFlight > 0 && _clock.nowMs() < until) {
    auto sleeping = _clock.sleep(std::min<std::int64_t>(50, until - _clock.nowMs()));
    co_await std::move(sleeping);
    if (alive.expired()) co_return;
  }
}

QCoro::Task<bool> TaskWindowMirror::_write(QString method, Json body) {
  const std::weak_ptr<bool> alive = _mirrorAlive;
  error.reset();
  ++_writesInFlight;
  auto asking = ask(method, std::move(body));
  const std::optional<Json> reply = co_await std::move(asking);
  if (alive.expired()) co_return false;
  --_writesInFlight;
  const bool ok = reply && json::onlyTrue(*reply, "ok");
  if (!reply)
    error = kMainSilent;
  else if (!ok)
    error = optionalText(*reply, "error").value_or(kSaveFailed);
  _notify();
  co_return ok;
}

QCoro::Task<> TaskWindowMirror::bye() {
  auto asking = ask(QString::fromUtf8(kBye), Json::object());
  co_await std::move(asking);
}

// ---- Operations sent to the hub ----

QCoro::Task<> TaskWindowMirror::refresh() {
  auto asking = _write(QString::fromUtf8(kRefresh));
  co_await std::move(asking);
}

QCoro::Task<Json> TaskWindowMirror::performGuardedAction(QString key, QString path, Json body, QString method,
                                                         std::optional<Json> receipt) {
  const std::weak_ptr<bool> alive = _mirrorAlive;
  ++_writesInFlight;
  auto asking = ask(QString::fromUtf8(kGuardedAction),
                    Json{{"resourceId", json::toStd(key)},
                         {"path", json::toStd(path)},
                         {"body", std::move(body)},
                         {"method", json::toStd(method)},
                         {"receipt", receipt ? *receipt : Json(nullptr)}});
  const std::optional<Json> reply = co_await std::move(asking);
  if (!alive.expired()) --_writesInFlight;
  if (!reply) throw DravelException(kMainSilent);
  if (!json::onlyTrue(*reply, "ok")) throw DravelException(optionalText(*reply, "error").value_or(kSaveFailed));
  const Json* data = json::find(*reply, "data");
  co_return data ? *data : Json(nullptr);
}

QCoro::Task<bool> TaskWindowMirror::_sendTaskUpdate(TaskItem task, TaskPatch patch) {
  Json body{{"fields", patch.fields}};
  try {
    const Json full = taskPatchBody(task, patch);
    if (const Json* expected = json::find(full, "expectedFields")) body["expected"] = *expected;
  } catch (const DravelException&) {
    // Sent without the expected values.
  }
  auto writing = _write(QString::fromUtf8(kUpdateTask), std::move(body));
  co_return co_await std::move(writing);
}

QCoro::Task<bool> TaskWindowMirror::updateTask(TaskItem task, TaskPatch patch) {
  auto sending = _sendTaskUpdate(std::move(task), std::move(patch));
  co_return co_await std::move(sending);
}

QCoro::Task<> TaskWindowMirror::updateStatus(TaskItem task, QString status, std::optional<QString> customStatusId) {
  auto writing = _write(QString::fromUtf8(kUpdateStatus), Json{{"status", json::toStd(status)},
                                                               {"customStatusId", textOrNull(customStatusId)},
                                                               {"expectedStatus", json::toStd(task.status)},
                                                               {"expectedCustomStatusId", textOrNull(task.customStatusId)}});
  co_await std::move(writing);
}

QCoro::Task<bool> TaskWindowMirror::updateSubtaskStatus(TaskItem, Subtask subtask, QString status) {
  auto writing = _write(QString::fromUtf8(kUpdateSubtaskStatus),
                        Json{{"subtaskId", json::toStd(subtask.id)}, {"status", json::toStd(status)}});
  co_return co_await std::move(writing);
}

QCoro::Task<bool> TaskWindowMirror::updateTaskText(QString taskId, Json fields) {
  if (!tasks.byId(taskId)) co_return false;
  const std::weak_ptr<bool> alive = _mirrorAlive;
  auto writing = _write(QString::fromUtf8(kUpdateTask), Json{{"fields", fields}, {"merge", true}});
  const bool ok = co_await std::move(writing);
  if (!ok || alive.expired()) co_return ok;
  // The copy shows the text at once, before the hub's next snapshot.
  if (const auto at = tasks.indexOf(taskId)) {
    Json row = _taskRaw(tasks[*at]);
    for (const auto& [key, value] : fields.items()) row[key] = value;
    try {
      tasks = tasks.replaced(*at, TaskItem::fromJson(row));
      _notify();
    } catch (const std::exception&) {
      // The next snapshot brings the task as the main window holds it.
    }
  }
  co_return true;
}

QCoro::Task<bool> TaskWindowMirror::trashTask(TaskItem task) {
  // The task is named, so the hub can refuse any but the window's own.
  auto writing = _write(QString::fromUtf8(kTrashTask), Json{{"taskId", json::toStd(task.id)}});
  co_return co_await std::move(writing);
}

QCoro::Task<bool> TaskWindowMirror::createSprint(SprintDraft draft, std::optional<QString> sprintId) {
  auto writing = _write(QString::fromUtf8(kCreateSprint), Json{{"groupId", textOrNull(draft.groupId)},
                                                               {"name", json::toStd(draft.name)},
                                                               {"id", textOrNull(sprintId)}});
  co_return co_await std::move(writing);
}

QCoro::Task<bool> TaskWindowMirror::addToWorkflow(WorkflowRef, int) {
  auto writing = _write(QString::fromUtf8(kAddWorkflow));
  const bool ok = co_await std::move(writing);
  workflowActionError = ok ? std::nullopt : error;
  co_return ok;
}

QCoro::Task<bool> TaskWindowMirror::removeFromWorkflow(std::vector<WorkflowRef>) {
  auto writing = _write(QString::fromUtf8(kRemoveWorkflow));
  const bool ok = co_await std::move(writing);
  workflowActionError = ok ? std::nullopt : error;
  co_return ok;
}

// ---- Rights from the last snapshot ----

bool TaskWindowMirror::canMutateWorkflow() const { return _cap(QStringLiteral("workflow")); }
bool TaskWindowMirror::canEditTask(const TaskItem& task) const { return own(task) && _cap(QStringLiteral("edit")); }
bool TaskWindowMirror::canAssignTask(const TaskItem& task) const {
  return own(task) && _cap(QStringLiteral("assign"));
}
bool TaskWindowMirror::canEditTaskTags(const TaskItem& task) const {
  return own(task) && _cap(QStringLiteral("editTags"));
}
bool TaskWindowMirror::canTrashTask(const TaskItem& task) const { return own(task) && _cap(QStringLiteral("trash")); }
bool TaskWindowMirror::canEditGroup(const QString&) const { return _cap(QStringLiteral("editGroup")); }
bool TaskWindowMirror::scheduleTaskBlocked(const QString&) const { return _cap(QStringLiteral("scheduleBlocked")); }
std::vector<PendingOperation> TaskWindowMirror::uncertainActions() const { return _uncertain; }

// ---- Entity form drafts, in memory for the window's life ----

namespace {

QString draftKey(const QString& kind, const QString& context) { return kind + QLatin1Char('/') + context; }

}  // namespace

QCoro::Task<std::optional<Json>> TaskWindowMirror::getEntityFormDraftOrThrow(QString kind, QString context) {
  const auto found = _drafts.find(draftKey(kind, context));
  if (found == _drafts.end()) co_return std::nullopt;
  co_return found->second;
}

QCoro::Task<bool> TaskWindowMirror::saveEntityFormDraft(QString kind, QString context, Json fields,
                                                       std::optional<Json> base) {
  _drafts[draftKey(kind, context)] = Json{{"fields", std::move(fields)}, {"base", base ? *base : Json(nullptr)}};
  co_return true;
}

QCoro::Task<bool> TaskWindowMirror::compareAndSaveEntityFormDraft(QString taskId, Json base, std::optional<Json>,
                                                                 Json fields) {
  _drafts[draftKey(QStringLiteral("task-schedule"), taskId)] = Json{{"fields", std::move(fields)}, {"base", std::move(base)}};
  co_return true;
}

QCoro::Task<bool> TaskWindowMirror::discardEntityFormDraft(QString kind, QString context) {
  _drafts.erase(draftKey(kind, context));
  co_return true;
}

QCoro::Task<> TaskWindowMirror::clearScheduleDraftReceipt(QString taskId, std::optional<Json>) {
  _drafts.erase(draftKey(QStringLiteral("task-schedule"), taskId));
  co_return;
}

QCoro::Task<> TaskWindowMirror::clearRecurrenceDraftReceipt(QString taskId, std::optional<Json>) {
  _drafts.erase(draftKey(QStringLiteral("task-recurrence"), taskId));
  co_return;
}

}  // namespace dravel
