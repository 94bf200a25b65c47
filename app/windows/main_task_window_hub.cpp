#include "app/windows/main_task_window_hub.h"

#include <exception>

#include "app/data/queue/pending_operation.h"
#include "app/models/base/errors.h"
#include "app/platform/time_limit.h"
#include "app/state/controller/dravel_controller.h"

namespace dravel {

using namespace task_window;

namespace {

const QString kSessionChanged = kSessionChangedMessage;

QString textOf(const Json& row, const char* key) { return json::stringIfString(row, key).value_or(QString()); }

std::optional<QString> optionalText(const Json& row, const char* key) { return json::stringIfString(row, key); }

Json operationsJson(const std::vector<PendingOperation>& operations) {
  Json list = Json::array();
  for (const auto& op : operations) list.push_back(op.toJson());
  return list;
}

// The main controller's error after a refused operation.
QString refusal(const DravelController& main) { return main.error.value_or(kSaveFailed); }

}  // namespace

MainTaskWindowHub::MainTaskWindowHub(DravelController& main, MainTaskWindowHubOptions options)
    : _main(main),
      _options(std::move(options)),
      _clock(_options.clock ? *_options.clock : SystemClock::instance()),
      _epoch(main.epoch) {
  WindowChannels::listen(QString::fromUtf8(kWindowHubChannel), [this, alive = std::weak_ptr(_alive)](
                                                                   WindowMessage message) -> QCoro::Task<WindowMessage> {
    if (alive.expired()) co_return task_window::message(answer(false, kSessionChanged));
    auto handling = handle(std::move(message));
    co_return co_await std::move(handling);
  });
  connect(&_main, &DravelController::changed, this, &MainTaskWindowHub::mainChanged);
}

MainTaskWindowHub::~MainTaskWindowHub() { WindowChannels::listen(QString::fromUtf8(kWindowHubChannel), {}); }

void MainTaskWindowHub::setOpenTaskCallback(OpenTaskCallback callback) { _openTask = std::move(callback); }

void MainTaskWindowHub::setOpenSettingsCallback(OpenSettingsCallback callback) {
  _openSettings = std::move(callback);
}

QStringList MainTaskWindowHub::registeredWindows() const {
  QStringList ids;
  for (const auto& [id, registered] : _registered)
    if (registered) ids << id;
  return ids;
}

QCoro::Task<bool> MainTaskWindowHub::openTaskWindow(QString taskId) {
  if (taskId.isEmpty() || !_main.user) co_return false;
  // A task whose creation still waits in the queue has no id a window could keep.
  if (_main.isTaskCreatePending(taskId)) co_return false;
  for (const auto& [windowId, windowTask] : _windowTask) {
    if (windowTask != taskId) continue;
    const QString id = windowId;
    const std::weak_ptr<bool> alive = _alive;
    try {
      auto focusing = WindowChannels::send(taskWindowChannel(id), message(Json{{"method", kFocus}}));
      co_await std::move(focusing);
      co_return true;
    } catch (const WindowChannelUnavailable&) {
      // The window went without a bye: a new one replaces it.
      if (alive.expired()) co_return false;
      forget(id);
    }
    break;
  }
  if (!_options.createWindow) co_return false;
  const QString windowId = QStringLiteral("task-%1").arg(++_nextWindow);
  const Json description{{"kind", kTaskKind}, {"taskId", json::toStd(taskId)}, {"demo", _main._demoMode()}};
  const QStringList arguments{QString::fromUtf8(kMultiWindowMarker), windowId,
                              QString::fromStdString(json::compact(description))};
  _windowTask[windowId] = taskId;
  if (!_options.createWindow(arguments)) {
    _windowTask.erase(windowId);
    co_return false;
  }
  co_return true;
}

QCoro::Task<bool> MainTaskWindowHub::closeAll() {
  const std::weak_ptr<bool> alive = _alive;
  auto asking = [](QString channel) -> QCoro::Task<bool> {
    try {
      auto sending = WindowChannels::send(channel, message(Json{{"method", kClose}}));
      const WindowMessage reply = co_await std::move(sending);
      co_return json::onlyTrue(parse(reply.text), "ok");
    } catch (const WindowChannelUnavailable&) {
      // A window already gone has nothing against it.
      co_return true;
    }
  };
  // Every window is asked at once; each has the silence limit to answer.
  std::vector<std::pair<QString, QCoro::Task<std::optional<bool>>>> asked;
  for (const auto& [windowId, taskId] : _windowTask)
    asked.emplace_back(windowId, timeLimited<bool>(_clock, _options.closeSilenceMs, asking(taskWindowChannel(windowId))));
  bool agreed = true;
  for (auto& [windowId, answer] : asked) {
    const std::optional<bool> said = co_await std::move(answer);
    if (alive.expired()) co_return true;
    if (said && !*said)
      agreed = false;
    else
      forget(windowId);
  }
  co_return agreed;
}

Json MainTaskWindowHub::capabilities(const TaskItem& task) const {
  // Set one by one: built on every push, and far cheaper than from a list of pairs.
  Json made = Json::object();
  made["edit"] = _main.canEditTask(task);
  made["editGroup"] = task.groupId ? _main.canEditGroup(*task.groupId) : false;
  made["editTags"] = _main.canEditTaskTags(task);
  made["assign"] = _main.canAssignTask(task);
  made["trash"] = _main.canTrashTask(task);
  made["workflow"] = _main.canMutateWorkflow();
  made["scheduleBlocked"] = _main.scheduleTaskBlocked(task.id);
  return made;
}

WindowMessage MainTaskWindowHub::snapshotFor(const QString& taskId) const {
  std::shared_ptr<SnapshotLists> value = snapshotValue(taskId);
  WindowMessage made = message(value->fields);
  made.attachment = std::move(value);
  return made;
}

std::shared_ptr<SnapshotLists> MainTaskWindowHub::snapshotValue(const QString& taskId) const {
  auto lists = std::make_shared<SnapshotLists>(SnapshotLists{_main.tasks, _main.groups, _main.sprints,
                                                             _main.statuses, _main.tags, _main.workflowItems,
                                                             _main.columns, _main.documents, _main.calendarItems,
                                                             _main.decks, _main.cards});
  std::vector<PendingOperation> queued;
  for (auto& op : _main.pendingOperations())
    if (op.resourceId == taskId) queued.push_back(std::move(op));
  const TaskItem* task = _main.tasks.byId(taskId);
  // Pushed on every change of the main window: what is unset or empty is
  // left out, and the window reads it as such.
  Json& snapshot = lists->fields;
  snapshot["method"] = kSnapshot;
  snapshot["user"] = _main.user ? _main.user->toJson() : Json(nullptr);
  snapshot["epoch"] = _main.epoch;
  snapshot["theme"] = json::toStd(_main.theme);
  snapshot["capabilities"] = task ? capabilities(*task) : Json::object();
  Json errors = Json::object();
  const std::pair<const char*, const std::optional<QString>*> loadErrors[] = {
      {"tags", &_main.tagsError},         {"workflow", &_main.workflowError},
      {"columns", &_main.columnsError},   {"documents", &_main.documentsError},
      {"calendar", &_main.calendarError}, {"flashcards", &_main.flashcardsError}};
  for (const auto& [key, text] : loadErrors)
    if (*text) errors[key] = json::toStd(**text);
  if (!errors.empty()) snapshot["errors"] = std::move(errors);
  const std::pair<const char*, bool> flags[] = {{"refreshing", _main.refreshing},
                                                {"guardedActionInFlight", _main.guardedActionInFlight},
                                                {"workflowBusy", _main.workflowBusy},
                                                {"pending", _main.pendingTaskWrites.contains(taskId)},
                                                {"uncertain", _main.uncertainTaskWrites.contains(taskId)}};
  for (const auto& [key, on] : flags)
    if (on) snapshot[key] = true;
  const std::vector<PendingOperation> uncertain = _main.uncertainActions();
  if (!uncertain.empty()) snapshot["uncertainActions"] = operationsJson(uncertain);
  if (!queued.empty()) snapshot["queued"] = operationsJson(queued);
  return lists;
}

void MainTaskWindowHub::mainChanged() {
  if (_main.epoch != _epoch) {
    // Sign-out (or any new session) ends every window of the old one.
    _epoch = _main.epoch;
    const auto windows = _windowTask;
    _windowTask.clear();
    _registered.clear();
    _pushTimers.clear();
    for (const auto& [windowId, taskId] : windows) {
      auto telling = [](QString channel) -> QCoro::Task<> {
        try {
          auto sending = WindowChannels::send(channel, message(Json{{"method", kSessionEnded}}));
          co_await std::move(sending);
        } catch (...) {
          // A window already gone needs no telling.
        }
      };
      DravelController::_start(telling(taskWindowChannel(windowId)), "session end of a task window");
    }
    return;
  }
  for (const auto& [windowId, registered] : _registered) {
    if (!registered) continue;
    ClockTimer& timer = _pushTimers[windowId];
    if (timer.active()) continue;
    timer = _clock.callAfter(_options.pushDelayMs, [this, id = windowId] {
      // Moved out first: the push may forget the window and its timer.
      ClockTimer done = std::move(_pushTimers[id]);
      push(id);
    });
  }
}

void MainTaskWindowHub::push(const QString& windowId) {
  const auto found = _windowTask.find(windowId);
  if (found == _windowTask.end()) return;
  ++_pushes;
  auto pushing = [](MainTaskWindowHub* self, std::weak_ptr<bool> alive, QString id,
                    WindowMessage snapshot) -> QCoro::Task<> {
    try {
      auto sending = WindowChannels::send(taskWindowChannel(id), std::move(snapshot));
      co_await std::move(sending);
    } catch (const WindowChannelUnavailable&) {
      if (!alive.expired()) self->forget(id);
    }
  };
  DravelController::_start(pushing(this, _alive, windowId, snapshotFor(found->second)), "task window push");
}

void MainTaskWindowHub::forget(const QString& windowId) {
  _windowTask.erase(windowId);
  _registered.erase(windowId);
  _pushTimers.erase(windowId);
}

QCoro::Task<WindowMessage> MainTaskWindowHub::handle(WindowMessage incoming) {
  const Json request = parse(incoming.text);
  const QString method = textOf(request, "method");
  const QString windowId = textOf(request, "windowId");
  const QString taskId = textOf(request, "taskId");
  const Json* bodyValue = json::find(request, "body");
  const Json body = bodyValue && bodyValue->is_object() ? *bodyValue : Json::object();
  if (method == QLatin1String(kHello)) {
    const auto known = _windowTask.find(windowId);
    if (windowId.isEmpty() || taskId.isEmpty() || !_main.user ||
        (known != _windowTask.end() && known->second != taskId))
      co_return message(answer(false, kSessionChanged));
    _windowTask[windowId] = taskId;
    _registered[windowId] = true;
    std::shared_ptr<SnapshotLists> snapshot = snapshotValue(taskId);
    WindowMessage answered = message(answer(true, std::nullopt, snapshot->fields));
    answered.attachment = std::move(snapshot);
    co_return answered;
  }
  const auto window = _windowTask.find(windowId);
  const bool registered = window != _windowTask.end() && _registered.count(windowId);
  const Json* epoch = json::find(request, "epoch");
  const bool sameEpoch = epoch && json::integerOnly(*epoch) == static_cast<std::int64_t>(_main.epoch);
  if (!registered || window->second != taskId || !sameEpoch) co_return message(answer(false, kSessionChanged));
  if (method == QLatin1String(kBye)) {
    forget(windowId);
    co_return message(answer(true));
  }
  const std::weak_ptr<bool> alive = _alive;
  try {
    auto running = run(method, taskId, body);
    Json answered = co_await std::move(running);
    co_return message(answered);
  } catch (const DravelException& e) {
    Json answered = answer(false, e.message());
    if (e.statusCode()) answered["status"] = *e.statusCode();
    co_return message(answered);
  } catch (const std::exception& e) {
    co_return message(answer(false, QString::fromUtf8(e.what())));
  }
}

QCoro::Task<Json> MainTaskWindowHub::run(QString method, QString taskId, Json body) {
  DravelController& main = _main;
  if (method == QLatin1String(kRefresh)) {
    auto refreshing = main.refresh();
    co_await std::move(refreshing);
    co_return answer(true);
  }
  if (method == QLatin1String(kGet)) {
    DravelApiClient* client = main._apiClient();
    if (!client) throw DravelException(kFromMainWindow, 403);
    auto reading = client->request(QStringLiteral("GET"), textOf(body, "path"));
    Json data = co_await std::move(reading);
    co_return answer(true, std::nullopt, std::move(data));
  }
  if (method == QLatin1String(kOpenInMain)) {
    if (_openTask) _openTask(taskId);
    co_return answer(true);
  }
  if (method == QLatin1String(kOpenSettings)) {
    if (!_openSettings) co_return answer(false, kFromMainWindow);
    const Json* section = json::find(body, "section");
    const std::optional<std::int64_t> index = section ? json::integerOnly(*section) : std::nullopt;
    _openSettings(index ? static_cast<int>(*index) : 0);
    co_return answer(true);
  }
  if (method == QLatin1String(kOpenTaskWindow)) {
    auto opening = openTaskWindow(textOf(body, "targetTaskId"));
    const bool opened = co_await std::move(opening);
    co_return answer(opened);
  }
  if (method == QLatin1String(kGuardedAction)) {
    const Json* sent = json::find(body, "body");
    const Json* receipt = json::find(body, "receipt");
    auto acting = main.performGuardedAction(textOf(body, "resourceId"), textOf(body, "path"),
                                            sent ? *sent : Json::object(),
                                            json::stringIfString(body, "method").value_or(QStringLiteral("POST")),
                                            receipt && !receipt->is_null() ? std::optional(*receipt) : std::nullopt);
    Json data = co_await std::move(acting);
    co_return answer(true, std::nullopt, std::move(data));
  }
  if (method == QLatin1String(kCreateSprint)) {
    auto creating = main.createSprint(SprintDraft{optionalText(body, "groupId"), textOf(body, "name")},
                                      optionalText(body, "id"));
    const bool ok = co_await std::move(creating);
    co_return ok ? answer(true) : answer(false, refusal(main));
  }
  // The rest act on the window's own task, as the main controller holds it now.
  const TaskItem* live = main.tasks.byId(taskId);
  if (!live) co_return answer(false, kTaskGone);
  const TaskItem task = *live;
  if (method == QLatin1String(kUpdateTask)) {
    const Json* fields = json::find(body, "fields");
    if (!fields || !fields->is_object()) co_return answer(false, kSaveFailed);
    bool ok = false;
    if (json::onlyTrue(body, "merge")) {
      auto writing = main.updateTaskText(taskId, *fields);
      ok = co_await std::move(writing);
    } else {
      auto writing = main.updateTask(task, TaskPatch{*fields});
      ok = co_await std::move(writing);
    }
    co_return ok ? answer(true) : answer(false, refusal(main));
  }
  if (method == QLatin1String(kUpdateStatus)) {
    const std::optional<QString> before = main.error;
    auto writing = main.updateStatus(task, textOf(body, "status"), optionalText(body, "customStatusId"));
    co_await std::move(writing);
    if (main.error && main.error != before) co_return answer(false, *main.error);
    co_return answer(true);
  }
  if (method == QLatin1String(kUpdateSubtaskStatus)) {
    const QString subtaskId = textOf(body, "subtaskId");
    for (const Subtask& subtask : task.subtasks.value_or(std::vector<Subtask>{})) {
      if (subtask.id != subtaskId) continue;
      auto writing = main.updateSubtaskStatus(task, subtask, textOf(body, "status"));
      const bool ok = co_await std::move(writing);
      co_return ok ? answer(true) : answer(false, refusal(main));
    }
    co_return answer(false, kTaskGone);
  }
  if (method == QLatin1String(kTrashTask)) {
    // Only the window's own task, whatever the caller names.
    if (textOf(body, "taskId") != taskId) co_return answer(false, kSessionChanged);
    auto trashing = main.trashTask(task);
    const bool ok = co_await std::move(trashing);
    co_return ok ? answer(true) : answer(false, refusal(main));
  }
  if (method == QLatin1String(kAddWorkflow) || method == QLatin1String(kRemoveWorkflow)) {
    const WorkflowRef ref{QStringLiteral("task"), taskId};
    bool ok = false;
    if (method == QLatin1String(kAddWorkflow)) {
      auto adding = main.addToWorkflow(ref, 0);
      ok = co_await std::move(adding);
    } else {
      auto removing = main.removeFromWorkflow({ref});
      ok = co_await std::move(removing);
    }
    co_return ok ? answer(true) : answer(false, main.workflowActionError.value_or(kSaveFailed));
  }
  co_return answer(false, kSaveFailed);
}

}  // namespace dravel
