#include "app/state/tasks/task_schedule_controller.h"

#include <QDate>
#include <QRegularExpression>
#include <QUrl>
#include <algorithm>

#include "app/data/demo/fixture_dravel_repository.h"
#include "app/data/queue/durable_queue.h"
#include "app/models/base/errors.h"
#include "app/state/controller/dravel_controller.h"

namespace dravel {

namespace {

const QString kKind = QStringLiteral("task-schedule");
const QString kDateKind = QStringLiteral("task-date");
const QString kReadFailed = QStringLiteral("No se pudo leer el borrador de horario.");
const QString kConnectFirst = QStringLiteral("Conéctate y actualiza antes de guardar el horario.");
const QString kPendingDraftLost = QStringLiteral("No se pudo recuperar el borrador pendiente.");
const QString kBadProposal = QStringLiteral("Selecciona una fecha válida.");
const QString kProposalUnsaved = QStringLiteral("No se pudo guardar la fecha propuesta; revisa el borrador.");
const QString kReviewPendingFirst = QStringLiteral("Revisa la acción pendiente antes de cambiar la fecha.");
const QString kTaskChanged = QStringLiteral("La tarea cambió; vuelve a abrir el formulario.");
const QString kDraftUnsaved = QStringLiteral("No se pudo guardar el borrador de horario.");
const QString kReceiptFirst = QStringLiteral("Recupera la confirmación guardada antes de repetir.");
const QString kInvalid = QStringLiteral("Revisa fecha, hora, zona y duración.");
const QString kWaitFirst = QStringLiteral("Espera o revisa los cambios pendientes de esta tarea.");
const QString kDraftChanged = QStringLiteral("El borrador cambió; vuelve a revisarlo.");
const QString kServerChanged = QStringLiteral("El horario cambió; revisa la versión actual.");
const QString kUncertain = QStringLiteral("Resultado incierto: revisa el horario antes de repetir.");
const QString kSaveFailed = QStringLiteral("No se pudo guardar el horario.");
const QString kReviewFailed = QStringLiteral("No se pudo revisar el horario.");
const QString kReviewChanged = QStringLiteral("El horario cambió; vuelve a revisarlo.");
const QString kResolveFailed = QStringLiteral("No se pudo confirmar la revisión.");
const QString kArchiveFailed = QStringLiteral("No se pudo archivar la revisión local.");
constexpr int kMaxMinutes = 1440;

const QRegularExpression& civilPattern() {
  static const QRegularExpression pattern(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
  return pattern;
}

const QRegularExpression& timePattern() {
  static const QRegularExpression pattern(QStringLiteral("^([01]\\d|2[0-3]):[0-5]\\d$"));
  return pattern;
}

QString textOr(const Json& row, const char* key, const QString& fallback) {
  return json::stringIfString(row, key).value_or(fallback);
}

// A schedule as compared with another: absent parts take their defaults.
Json scheduleOf(const Json& row) {
  Json out = Json::object();
  const QString date = textOr(row, "dueDate", QString());
  out["dueDate"] = json::toStd(date.left(10));
  out["dueTime"] = json::toStd(textOr(row, "dueTime", QString()));
  out["dueTimeZone"] = json::toStd(textOr(row, "dueTimeZone", TaskScheduleController::kDefaultZone));
  const Json* minutes = json::find(row, "calendarDurationMinutes");
  out["calendarDurationMinutes"] =
      minutes && json::isInteger(*minutes) ? *minutes : Json(TaskScheduleController::kDefaultMinutes);
  return out;
}

Json makeDraft(const Json& fields, const Json& base) { return Json{{"fields", fields}, {"base", base}}; }

std::optional<int> statusOf(const DravelException& failure) { return failure.statusCode(); }

}  // namespace

TaskScheduleController::TaskScheduleController(DravelController& controller, QString taskId, QObject* parent)
    : TaskBinding(controller, std::move(taskId), parent) {}

bool TaskScheduleController::canEdit() const {
  const TaskItem* listed = task();
  // A task window's controller answers for its own task and capability.
  return listed != nullptr && controller().canEditTask(*listed);
}

std::optional<PendingOperation> TaskScheduleController::pendingOperation() const {
  if (!isCurrent()) return std::nullopt;
  const QString key = QStringLiteral("schedule:") + taskId();
  for (auto& op : controller().pendingOperations())
    if (op.kind == PendingKind::action && op.resourceId == key) return op;
  return std::nullopt;
}

bool TaskScheduleController::validCivilDate(const QString& text) {
  if (!civilPattern().match(text).hasMatch()) return false;
  const QDate date = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
  return date.isValid() && date.toString(QStringLiteral("yyyy-MM-dd")) == text;
}

bool TaskScheduleController::validSchedule(const QString& dueDate, const QString& dueTime,
                                           const QString& zone, int minutes, const QString& durationText) {
  if (!validCivilDate(dueDate)) return false;
  if (!dueTime.isEmpty() && !timePattern().match(dueTime).hasMatch()) return false;
  if (zone.isEmpty()) return false;
  if (minutes < 1 || minutes > kMaxMinutes) return false;
  bool number = false;
  const int read = durationText.toInt(&number);
  return number && read == minutes;
}

Json TaskScheduleController::fieldsJson() const {
  Json fields = Json::object();
  fields["dueDate"] = json::toStd(_dueDate);
  fields["dueTime"] = json::toStd(_dueTime);
  fields["dueTimeZone"] = json::toStd(_dueTimeZone);
  fields["calendarDurationMinutes"] = _minutes;
  fields["durationText"] = json::toStd(_durationText);
  return fields;
}

Json TaskScheduleController::draftJson() const { return makeDraft(fieldsJson(), _base); }

void TaskScheduleController::takeFields(const Json& row) {
  _dueDate = textOr(row, "dueDate", QString()).left(10);
  _dueTime = textOr(row, "dueTime", QString());
  _dueTimeZone = textOr(row, "dueTimeZone", kDefaultZone);
  const Json* minutes = json::find(row, "calendarDurationMinutes");
  _minutes = minutes && json::isInteger(*minutes) ? minutes->get<int>() : kDefaultMinutes;
  _durationText = textOr(row, "durationText", QString::number(_minutes));
}

void TaskScheduleController::fail(const QString& text) {
  _error = text;
  notify();
}

bool TaskScheduleController::taskWriteQueued() const {
  const auto operations = controller().pendingOperations();
  return std::any_of(operations.begin(), operations.end(), [&](const PendingOperation& op) {
    return op.kind == PendingKind::task && op.resourceId == taskId();
  });
}

void TaskScheduleController::forgetAccess(int status) {
  if (status == 403 || status == 404) controller().invalidateFocusTaskAccess(taskId(), status == 404);
}

QCoro::Task<Json> TaskScheduleController::readServerTask() {
  auto client = controller().guardedApiClient();
  if (!client) throw DravelException(kReadFailed);
  const QString path = QStringLiteral("/api/tasks/") + QString::fromLatin1(QUrl::toPercentEncoding(taskId()));
  auto reading = client->request(QStringLiteral("GET"), path);
  Json row = co_await std::move(reading);
  co_return row;
}

QCoro::Task<bool> TaskScheduleController::takeReceipts(Alive alive) {
  DravelController& c = controller();
  if (!c.queue) co_return true;
  const auto queue = c.queue;
  for (const Json& receipt : queue->scheduleReceipts(taskId())) {
    const QString opId = json::stringIfString(receipt, "opId").value_or(QString());
    auto applying = c.applyScheduleReceipt(taskId(), receipt);
    co_await std::move(applying);
    if (!stillCurrent(alive, this)) co_return false;
    std::optional<Json> formDraft;
    if (const Json* draft = json::find(receipt, "formDraft"); draft && draft->is_object()) formDraft = *draft;
    auto clearing = c.clearScheduleDraftReceipt(taskId(), formDraft);
    co_await std::move(clearing);
    if (!stillCurrent(alive, this)) co_return false;
    auto consuming = queue->consumeScheduleReceipt(opId);
    co_await std::move(consuming);
    if (!stillCurrent(alive, this)) co_return false;
  }
  co_return true;
}

QCoro::Task<bool> TaskScheduleController::load(std::optional<QString> initialDay) {
  if (!isCurrent() || !task() || !canEdit() || _loading || _saving) co_return false;
  const Alive alive = aliveToken();
  _loading = true;
  _error.reset();
  _loaded = false;
  notify();
  bool ok = false;
  try {
    auto taking = takeReceipts(alive);
    const bool taken = co_await std::move(taking);
    if (!taken) throw std::runtime_error("receipts");
    auto reading = controller().getEntityFormDraftOrThrow(kKind, taskId());
    std::optional<Json> draft = co_await std::move(reading);
    if (!stillCurrent(alive, this)) co_return false;
    const bool storedDraft = draft && draft->is_object();
    if (!storedDraft) draft.reset();
    const auto pending = pendingOperation();
    if (pending && !draft) {
      const Json* receipt = json::find(pending->base, "receipt");
      const Json* formDraft = receipt ? json::find(*receipt, "formDraft") : nullptr;
      const Json* fields = formDraft ? json::find(*formDraft, "fields") : nullptr;
      if (!fields || !fields->is_object()) {
        fail(kPendingDraftLost);
        throw std::runtime_error("pending draft");
      }
      draft = *formDraft;
    }

    std::optional<Json> server;
    std::optional<QString> warning;
    if (controller()._demoMode()) {
      server = DravelController::_taskJson(*task());
    } else if (!controller().offline && !taskWriteQueued()) {
      try {
        auto fetching = readServerTask();
        server = co_await std::move(fetching);
      } catch (const DravelException& failure) {
        if (alive.expired()) co_return false;
        if (const auto status = statusOf(failure); status == 403 || status == 404) {
          forgetAccess(*status);
          fail(kReadFailed);
          throw std::runtime_error("denied");
        }
      } catch (...) {
      }
      if (!stillCurrent(alive, this)) co_return false;
    }
    const TaskItem* listed = task();
    if (!listed || !canEdit()) throw std::runtime_error("access");
    if (server && (!server->is_object() || json::stringIfString(*server, "id") != taskId() ||
                   json::stringIfString(*server, "userId").value_or(listed->userId) != listed->userId)) {
      fail(kTaskChanged);
      throw std::runtime_error("changed");
    }
    if (!server) {
      if (!draft) {
        fail(kReadFailed);
        throw std::runtime_error("unread");
      }
      warning = kConnectFirst;
    }
    const Json row = server ? *server : DravelController::_taskJson(*listed);
    const Json* fields = draft ? json::find(*draft, "fields") : nullptr;
    takeFields(fields && fields->is_object() ? *fields : row);
    const Json* base = draft ? json::find(*draft, "base") : nullptr;
    _base = base && base->is_object() && !base->empty() ? *base : scheduleOf(row);
    _storedDraft = storedDraft ? draft : std::nullopt;

    if (initialDay && !storedDraft) {
      if (pending) {
        fail(kReviewPendingFirst);
        throw std::runtime_error("pending");
      }
      if (!validCivilDate(*initialDay)) {
        fail(kBadProposal);
        throw std::runtime_error("proposal");
      }
      _dueDate = *initialDay;
      auto saving = controller().saveEntityFormDraft(kKind, taskId(), fieldsJson(), _base);
      const bool saved = co_await std::move(saving);
      if (!stillCurrent(alive, this)) co_return false;
      if (!saved) {
        fail(kProposalUnsaved);
        throw std::runtime_error("proposal unsaved");
      }
      _storedDraft = draftJson();
    }
    _error = warning;
    _loaded = true;
    ok = true;
  } catch (...) {
    if (!alive.expired() && !_error) _error = kReadFailed;
  }
  if (alive.expired()) co_return false;
  _loading = false;
  notify();
  co_return ok&& isCurrent();
}

QCoro::Task<bool> TaskScheduleController::saveDraft(QString dueDate, int minutes, QString durationText,
                                                    QString dueTime, QString dueTimeZone) {
  if (!canEdit() || !_loaded || _saving) co_return false;
  const Alive alive = aliveToken();
  _dueDate = std::move(dueDate);
  _minutes = minutes;
  _durationText = std::move(durationText);
  _dueTime = std::move(dueTime);
  _dueTimeZone = std::move(dueTimeZone);
  notify();
  const Json draft = draftJson();
  auto saving = controller().saveEntityFormDraft(kKind, taskId(), draft["fields"], draft["base"]);
  const bool saved = co_await std::move(saving);
  if (!stillCurrent(alive, this)) co_return false;
  if (saved) {
    _storedDraft = draft;
  } else {
    fail(kDraftUnsaved);
  }
  co_return saved&& canEdit();
}

QCoro::Task<bool> TaskScheduleController::saveSchedule() {
  if (!canEdit() || !task() || !_loaded || _loading || _saving || pendingOperation()) co_return false;
  DravelController& c = controller();
  if (c.queue && !c.queue->scheduleReceipts(taskId()).empty()) {
    fail(kReceiptFirst);
    co_return false;
  }
  if (!validSchedule(_dueDate, _dueTime, _dueTimeZone, _minutes, _durationText)) {
    fail(kInvalid);
    co_return false;
  }
  const TaskItem listed = *task();
  if (!c.beginTaskSchedule(listed)) {
    fail(kWaitFirst);
    co_return false;
  }
  // Ends the bracket on every way out, even after this binding went away.
  struct Bracket {
    DravelController* c;
    std::weak_ptr<bool> controllerAlive;
    QString taskId;
    std::uint64_t epoch;
    bool ended = false;
    void end() {
      if (!ended && !controllerAlive.expired()) c->endTaskSchedule(taskId, epoch);
      ended = true;
    }
    ~Bracket() { end(); }
  } bracket{&c, c.aliveToken(), taskId(), c.epoch};

  const Alive alive = aliveToken();
  _saving = true;
  _error.reset();
  notify();
  bool confirmed = false;
  try {
    const Json fields = fieldsJson();
    const Json base = _base;
    auto comparing = c.compareAndSaveEntityFormDraft(taskId(), base, _storedDraft, fields);
    const bool stored = co_await std::move(comparing);
    if (!stillCurrent(alive, this)) co_return false;
    if (!stored) {
      _error = kDraftChanged;
    } else if (auto* demo = dynamic_cast<FixtureDravelRepository*>(c.repository.get())) {
      // The sample data take the schedule directly; no review can follow.
      Json body = fields;
      body.erase("durationText");
      body["expectedUpdatedAt"] = listed.updatedAt ? Json(json::toStd(*listed.updatedAt)) : Json();
      const TaskItem updated = demo->updateFixtureSchedule(taskId(), body);
      for (std::size_t i = 0; i < c.tasks.size(); ++i)
        if (c.tasks[i].id == updated.id) c.tasks = c.tasks.replaced(i, updated);
      ++c.localRevision;
      c._notify();
      auto discarding = c.discardEntityFormDraft(kKind, taskId());
      static_cast<void>(co_await std::move(discarding));
      confirmed = stillCurrent(alive, this);
    } else {
      _storedDraft = makeDraft(fields, base);
      auto fetching = readServerTask();
      const Json server = co_await std::move(fetching);
      if (!stillCurrent(alive, this)) co_return false;
      const auto updatedAt = json::stringIfString(server, "updatedAt");
      if (!server.is_object() || json::stringIfString(server, "id") != taskId() || !updatedAt ||
          scheduleOf(server) != scheduleOf(base)) {
        _error = kServerChanged;
      } else {
        Json body = Json::object();
        body["dueDate"] = fields["dueDate"];
        body["dueTime"] = fields["dueTime"];
        body["dueTimeZone"] = fields["dueTimeZone"];
        body["calendarDurationMinutes"] = _minutes;
        body["expectedUpdatedAt"] = json::toStd(*updatedAt);
        Json receipt = Json::object();
        receipt["ownerId"] = json::toStd(listed.userId);
        receipt["taskId"] = json::toStd(taskId());
        receipt["formDraft"] = *_storedDraft;
        const QString path = QStringLiteral("/api/tasks/") +
                             QString::fromLatin1(QUrl::toPercentEncoding(taskId())) +
                             QStringLiteral("/schedule");
        auto sending = c.performGuardedAction(QStringLiteral("schedule:") + taskId(), path, body,
                                              QStringLiteral("PUT"), receipt);
        co_await std::move(sending);
        if (!stillCurrent(alive, this)) co_return false;
        auto taking = takeReceipts(alive);
        const bool taken = co_await std::move(taking);
        if (!taken) co_return false;
        _base = scheduleOf(fields);
        auto refreshing = c.refresh();
        co_await std::move(refreshing);
        confirmed = stillCurrent(alive, this);
      }
    }
  } catch (const DravelException& failure) {
    if (stillCurrent(alive, this)) {
      if (failure.unconfirmed()) {
        _error = kUncertain;
      } else {
        _error = failure.message().isEmpty() ? kSaveFailed : failure.message();
        if (const auto status = failure.statusCode()) forgetAccess(*status);
      }
    }
  } catch (...) {
    if (stillCurrent(alive, this)) _error = kSaveFailed;
  }
  if (alive.expired()) co_return false;
  _saving = false;
  notify();
  co_return confirmed&& isCurrent();
}

QCoro::Task<bool> TaskScheduleController::review() {
  if (!canEdit() || !task() || _loading || _saving) co_return false;
  const Alive alive = aliveToken();
  _loading = true;
  _review.reset();
  notify();
  bool ok = false;
  try {
    auto reading = controller().getEntityFormDraftOrThrow(kKind, taskId());
    std::optional<Json> draft = co_await std::move(reading);
    if (!stillCurrent(alive, this)) co_return false;
    auto fetching = readServerTask();
    const Json server = co_await std::move(fetching);
    if (!stillCurrent(alive, this)) co_return false;
    if (!server.is_object() || json::stringIfString(server, "id") != taskId())
      throw std::runtime_error("another row");
    _storedDraft = draft && draft->is_object() ? draft : std::nullopt;
    Json shown = scheduleOf(server);
    shown["updatedAt"] = server.value("updatedAt", Json());
    _review = shown;
    _error.reset();
    ok = true;
  } catch (const DravelException& failure) {
    if (stillCurrent(alive, this)) {
      _error = failure.message();
      if (const auto status = failure.statusCode()) forgetAccess(*status);
    }
  } catch (...) {
    if (stillCurrent(alive, this)) _error = kReviewFailed;
  }
  if (alive.expired()) co_return false;
  _loading = false;
  notify();
  co_return ok&& isCurrent();
}

QCoro::Task<bool> TaskScheduleController::resolve(QString updatedAt, QString mode) {
  const bool reapply = mode == QLatin1String("reapply");
  if (!reapply && mode != QLatin1String("reload")) co_return false;
  if (!canEdit() || !task() || !_loaded || _saving || !_review ||
      json::stringIfString(*_review, "updatedAt") != updatedAt)
    co_return false;
  DravelController& c = controller();
  const Alive alive = aliveToken();
  const auto pendingBefore = pendingOperation();
  _loading = true;
  notify();
  bool ok = false;
  bool save = false;
  try {
    auto fetching = readServerTask();
    const Json server = co_await std::move(fetching);
    if (!stillCurrent(alive, this)) co_return false;
    const auto pendingNow = pendingOperation();
    if (json::stringIfString(server, "updatedAt") != updatedAt ||
        (pendingBefore ? pendingBefore->id : QString()) != (pendingNow ? pendingNow->id : QString())) {
      _error = kReviewChanged;
    } else {
      const Json serverSchedule = scheduleOf(server);
      bool go = true;
      if (reapply) {
        const Json* storedFields = _storedDraft ? json::find(*_storedDraft, "fields") : nullptr;
        if (!storedFields || *storedFields != fieldsJson()) {
          _error = kDraftChanged;
          go = false;
        } else {
          auto saving = c.saveEntityFormDraft(kKind, taskId(), fieldsJson(), serverSchedule);
          const bool saved = co_await std::move(saving);
          if (!stillCurrent(alive, this)) co_return false;
          if (!saved) {
            _error = kDraftUnsaved;
            go = false;
          } else {
            _storedDraft = makeDraft(fieldsJson(), serverSchedule);
          }
        }
      }
      if (go) {
        if (pendingNow && c.queue) {
          auto resolving = c.queue->resolveAction(pendingNow->id, true);
          co_await std::move(resolving);
          if (!stillCurrent(alive, this)) co_return false;
        }
        _base = serverSchedule;
        _review.reset();
        if (reapply) {
          save = true;
        } else {
          auto discarding = c.discardEntityFormDraft(kKind, taskId());
          static_cast<void>(co_await std::move(discarding));
          if (!stillCurrent(alive, this)) co_return false;
          auto taking = takeReceipts(alive);
          static_cast<void>(co_await std::move(taking));
          if (!stillCurrent(alive, this)) co_return false;
          _storedDraft.reset();
          takeFields(serverSchedule);
          _error.reset();
          ok = true;
        }
      }
    }
  } catch (const DravelException& failure) {
    if (stillCurrent(alive, this)) _error = failure.message().isEmpty() ? kResolveFailed : failure.message();
  } catch (...) {
    if (stillCurrent(alive, this)) _error = kResolveFailed;
  }
  if (alive.expired()) co_return false;
  _loading = false;
  notify();
  if (save) {
    auto saving = saveSchedule();
    co_return co_await std::move(saving);
  }
  co_return ok&& isCurrent();
}

QCoro::Task<bool> TaskScheduleController::archiveReview() {
  // The task may be gone: archiving needs only the session, not the task.
  if (!isCurrent() || _saving) co_return false;
  const auto pending = pendingOperation();
  DravelController& c = controller();
  if (!pending || pending->phase == PendingPhase::sending || !c.queue) co_return false;
  const Alive alive = aliveToken();
  const auto queue = c.queue;
  _saving = true;
  _error.reset();
  notify();
  bool ok = false;
  try {
    auto archiving = queue->archiveScheduleAction(pending->id, taskId());
    co_await std::move(archiving);
    ok = true;
  } catch (...) {
  }
  if (alive.expired()) co_return false;
  _saving = false;
  if (!ok) _error = kArchiveFailed;
  notify();
  // The review lists read the queue: they follow the controller.
  if (ok && isCurrent()) c._notify();
  co_return ok&& isCurrent();
}

QCoro::Task<bool> TaskScheduleController::setDate(QString date) {
  auto writing = writeDate(std::move(date));
  co_return co_await std::move(writing);
}

QCoro::Task<bool> TaskScheduleController::clearDate() {
  auto writing = writeDate(QString());
  co_return co_await std::move(writing);
}

QCoro::Task<bool> TaskScheduleController::writeDate(std::optional<QString> date) {
  const TaskItem* listed = task();
  if (!listed || !canEdit() || !listed->dueDateKnown || _saving || uncertain()) co_return false;
  DravelController& c = controller();
  const Alive alive = aliveToken();
  const TaskItem before = *listed;
  const QString present = before.dueDate.value_or(QString());
  const QString next = date.value_or(QString());
  Json fields = Json{{"dueDate", json::toStd(next)}};
  Json base = Json{{"dueDate", json::toStd(present)}};
  auto storing = c.saveEntityFormDraft(kDateKind, taskId(), fields, base);
  const bool stored = co_await std::move(storing);
  if (!stillCurrent(alive, this) || !stored) co_return false;
  const TaskItem* now = task();
  if (!now || now->userId != before.userId || now->dueDate != before.dueDate) co_return false;
  TaskPatch patch;
  patch.fields["dueDate"] = json::toStd(next);
  auto updating = c.updateTask(*now, std::move(patch));
  const bool accepted = co_await std::move(updating);
  if (!stillCurrent(alive, this)) co_return false;
  if (accepted) {
    auto discarding = c.discardEntityFormDraft(kDateKind, taskId());
    static_cast<void>(co_await std::move(discarding));
  }
  co_return accepted&& stillCurrent(alive, this);
}

}  // namespace dravel
