#include "app/state/tasks/task_recurrence_controller.h"

#include "app/state/controller/dravel_controller.h"

namespace dravel {

namespace {

const QString kKind = QStringLiteral("task-recurrence");
const QString kDraftUnreadable = QStringLiteral("No se pudo leer el borrador de repetición.");
const QString kNotStored = QStringLiteral("No se pudo guardar la repetición en el dispositivo.");

Json ruleJson(const std::optional<RecurrenceRule>& rule) { return rule ? rule->toJson() : Json(nullptr); }

}  // namespace

TaskRecurrenceController::TaskRecurrenceController(DravelController& controller, QString taskId,
                                                   QObject* parent)
    : TaskBinding(controller, std::move(taskId), parent) {}

bool TaskRecurrenceController::canEdit() const {
  const TaskItem* listed = task();
  return listed != nullptr && listed->recurrenceKnown && controller().canEditTask(*listed);
}

void TaskRecurrenceController::controllerChanged() {
  const TaskItem* listed = task();
  if (!listed || !_loaded || saving() || listed->recurrence == _seenTaskRule) return;
  _seenTaskRule = listed->recurrence;
  _rule = listed->recurrence;
}

QCoro::Task<bool> TaskRecurrenceController::load() {
  const TaskItem* listed = task();
  if (!listed || _loading || saving()) co_return false;
  const auto alive = aliveToken();
  _loading = true;
  _error.reset();
  notify();
  std::optional<Json> draft;
  bool read = true;
  try {
    auto reading = controller().getEntityFormDraftOrThrow(kKind, taskId());
    draft = co_await std::move(reading);
  } catch (...) {
    read = false;
  }
  if (!stillCurrent(alive, this)) co_return false;
  listed = task();
  if (!listed) {
    _loading = false;
    notify();
    co_return false;
  }
  _seenTaskRule = listed->recurrence;
  _rule = listed->recurrence;
  const Json* fields = draft ? json::find(*draft, "fields") : nullptr;
  if (const Json* stored = fields ? json::find(*fields, "recurrence") : nullptr) {
    if (stored->is_null())
      _rule.reset();
    else if (const auto parsed = RecurrenceRule::parse(*stored))
      _rule = parsed;
  }
  if (!read) _error = kDraftUnreadable;
  _loaded = true;
  _loading = false;
  notify();
  co_return read;
}

QCoro::Task<bool> TaskRecurrenceController::enqueue(std::optional<RecurrenceRule> rule) {
  if (!canEdit() || !_loaded) co_return false;
  const Json value = ruleJson(rule);
  // What the queue would store must read back as the same rule.
  if (rule && RecurrenceRule::parse(Json::parse(value.dump())) != rule) co_return false;
  DravelController& c = controller();
  const auto alive = aliveToken();
  const auto saves = _saves;
  _rule = rule;
  ++_saving;
  _error.reset();
  notify();
  const Json fields = Json{{"recurrence", value}};
  const Json base = Json{{"recurrence", ruleJson(task()->recurrence)}};
  const Json formDraft = Json{{"fields", fields}, {"base", base}};
  bool ok = false;
  auto storing = c.saveEntityFormDraft(kKind, taskId(), fields, base);
  const bool stored = co_await std::move(storing);
  if (stored && stillCurrent(alive, this)) {
    auto turn = co_await saves->turn();
    if (stillCurrent(alive, this)) {
      auto sending = c.enqueueRecurrenceInput(taskId(), value, formDraft);
      ok = co_await std::move(sending);
      if (ok && stillCurrent(alive, this) && !c.queue) {
        auto clearing = c.clearRecurrenceDraftReceipt(taskId(), formDraft);
        co_await std::move(clearing);
      }
    }
  }
  if (alive.expired()) co_return false;
  --_saving;
  if (isCurrent()) {
    if (const TaskItem* listed = task()) _seenTaskRule = listed->recurrence;
    if (!ok) _error = kNotStored;
  }
  notify();
  co_return ok&& isCurrent();
}

}  // namespace dravel
