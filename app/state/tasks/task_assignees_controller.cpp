#include "app/state/tasks/task_assignees_controller.h"

#include <QSet>
#include <QUrl>

#include "app/data/demo/fixture_dravel_repository.h"
#include "app/data/write_drafts.h"
#include "app/models/base/errors.h"
#include "app/state/controller/dravel_controller.h"
#include "app/state/tasks/task_id_lists.h"

namespace dravel {

namespace {

const QString kKind = QStringLiteral("task-assignees");
const QString kNoService = QStringLiteral("Servicio no disponible.");
const QString kLoadFailed = QStringLiteral("No se pudo cargar responsables o el borrador.");
const QString kDraftNotStored = QStringLiteral("No se pudo guardar el borrador local.");
const QString kAssignmentChanged = QStringLiteral("La asignación cambió; revisa antes de guardar.");
const QString kLostAccess =
    QStringLiteral("Hay responsables que ya no tienen acceso. Quítalos de la selección para guardar.");
const QString kSaveRefused = QStringLiteral("No se pudo guardar la asignación.");
const QString kCheckFailed = QStringLiteral("No se pudo comprobar el directorio de responsables.");

bool demoMode(DravelController& c) {
  return c._demoMode() && dynamic_cast<FixtureDravelRepository*>(c.repository.get()) != nullptr;
}

std::vector<FocusAssignee> readCandidates(const Json& answer) {
  if (!answer.is_array()) throw FormatError("Catálogo inválido");
  std::vector<FocusAssignee> people;
  people.reserve(answer.size());
  for (const Json& row : answer) people.push_back(FocusAssignee::fromJson(row));
  return people;
}

}  // namespace

TaskAssigneesController::TaskAssigneesController(DravelController& controller, QString taskId, QObject* parent)
    : TaskBinding(controller, std::move(taskId), parent) {}

bool TaskAssigneesController::canAssign() const {
  const TaskItem* listed = task();
  // A task window's controller answers for its own task and capability.
  return listed != nullptr && controller().canAssignTask(*listed);
}

void TaskAssigneesController::controllerChanged() {
  if (isCurrent() && canAssign()) return;
  _candidates.clear();
  _selected.clear();
  _loaded = false;
}

QCoro::Task<std::vector<FocusAssignee>> TaskAssigneesController::fetchCandidates() {
  DravelController& c = controller();
  if (demoMode(c)) {
    const TaskItem* listed = task();
    co_return FixtureDravelRepository::fixtureGroupAssigneeCandidates(listed ? listed->groupId : std::nullopt);
  }
  auto client = c.guardedApiClient();
  if (!client) throw DravelException(kNoService);
  const QString path = QStringLiteral("/api/shares/assignees?taskId=") +
                       QString::fromLatin1(QUrl::toPercentEncoding(taskId()));
  auto reading = client->request(QStringLiteral("GET"), path);
  const Json answer = co_await std::move(reading);
  co_return readCandidates(answer);
}

QCoro::Task<bool> TaskAssigneesController::writeDraft() {
  auto writing = controller().saveEntityFormDraft(kKind, taskId(),
                                                  Json{{"assigneeUserIds", task_ids::listJson(_selected)}},
                                                  Json{{"assigneeUserIds", task_ids::listJson(_base)}});
  co_return co_await std::move(writing);
}

void TaskAssigneesController::forgetRight(const DravelException& failure) {
  const auto status = failure.statusCode();
  if (status == 403 || status == 404) controller().invalidateTaskAssignment(taskId(), status == 404);
}

QCoro::Task<bool> TaskAssigneesController::load() {
  const TaskItem* listed = task();
  if (!isCurrent() || _loading || _saving || !listed || !canAssign()) co_return false;
  const auto alive = aliveToken();
  const task_ids::TaskPlace place = task_ids::TaskPlace::of(*listed);
  _loading = true;
  _error.reset();
  _loaded = false;
  notify();
  bool ok = false;
  const auto stillHere = [&]() -> const TaskItem* {
    if (!stillCurrent(alive, this) || !canAssign()) return nullptr;
    const TaskItem* now = task();
    return now && place.same(*now) ? now : nullptr;
  };
  try {
    auto fetching = fetchCandidates();
    std::vector<FocusAssignee> people = co_await std::move(fetching);
    if (alive.expired()) co_return false;
    if (stillHere()) {
      auto reading = controller().getEntityFormDraftOrThrow(kKind, taskId());
      const std::optional<Json> draft = co_await std::move(reading);
      if (alive.expired()) co_return false;
      if (const TaskItem* now = stillHere()) {
        _candidates = std::move(people);
        _selected = task_ids::draftList(draft, "fields", "assigneeUserIds").value_or(now->assigneeUserIds);
        _base = task_ids::draftList(draft, "base", "assigneeUserIds").value_or(now->assigneeUserIds);
        _loaded = true;
        ok = true;
      }
    }
  } catch (const DravelException& failure) {
    if (alive.expired()) co_return false;
    _error = failure.message();
    forgetRight(failure);
  } catch (...) {
    if (alive.expired()) co_return false;
    _error = kLoadFailed;
  }
  _loading = false;
  notify();
  co_return ok;
}

QCoro::Task<bool> TaskAssigneesController::saveDraft(QStringList ids) {
  if (!canAssign() || !_loaded || _saving || ids.size() > kMaxAssignees || !task_ids::distinctIds(ids))
    co_return false;
  const auto alive = aliveToken();
  _selected = std::move(ids);
  _error.reset();
  notify();
  auto writing = writeDraft();
  const bool stored = co_await std::move(writing);
  if (alive.expired()) co_return false;
  if (!stored) {
    if (isCurrent()) _error = kDraftNotStored;
    notify();
    co_return false;
  }
  co_return canAssign();
}

QCoro::Task<bool> TaskAssigneesController::save() {
  const TaskItem* listed = task();
  if (!canAssign() || !listed || !_loaded || _loading || _saving) co_return false;
  if (listed->assigneeUserIds != _base) {
    _error = kAssignmentChanged;
    notify();
    co_return false;
  }
  const auto alive = aliveToken();
  const task_ids::TaskPlace place = task_ids::TaskPlace::of(*listed);
  const QStringList selection = _selected;
  const QStringList base = _base;
  _saving = true;
  _error.reset();
  notify();
  bool ok = false;
  try {
    auto writing = writeDraft();
    const bool stored = co_await std::move(writing);
    if (alive.expired()) co_return false;
    const TaskItem* now = stored && isCurrent() ? task() : nullptr;
    if (now) {
      auto fetching = fetchCandidates();
      const std::vector<FocusAssignee> people = co_await std::move(fetching);
      if (alive.expired()) co_return false;
      now = isCurrent() ? task() : nullptr;
      if (now && place.samePlace(*now)) {
        QSet<QString> reachable;
        for (const auto& person : people) reachable.insert(person.id);
        _candidates = people;
        const bool allReachable =
            std::all_of(selection.begin(), selection.end(), [&](const QString& id) { return reachable.contains(id); });
        if (!allReachable) {
          _error = kLostAccess;
        } else if (canAssign() && place.sameOwner(*now) && now->assigneeUserIds == base && _selected == selection) {
          DravelController& c = controller();
          TaskPatch patch;
          patch.fields["assigneeUserIds"] = task_ids::listJson(selection);
          auto sending = c.updateTask(*now, patch);
          const bool accepted = co_await std::move(sending);
          if (alive.expired()) co_return false;
          if (!accepted) {
            _error = c.error.value_or(kSaveRefused);
          } else {
            ok = true;
            if (demoMode(c) && isCurrent()) {
              auto dropping = c.discardEntityFormDraft(kKind, taskId());
              co_await std::move(dropping);
              if (alive.expired()) co_return false;
            }
          }
        }
      }
    }
  } catch (const DravelException& failure) {
    if (alive.expired()) co_return false;
    _error = failure.message();
    forgetRight(failure);
  } catch (...) {
    if (alive.expired()) co_return false;
    _error = kCheckFailed;
  }
  _saving = false;
  notify();
  co_return ok&& isCurrent();
}

QCoro::Task<bool> TaskAssigneesController::discardDraft() {
  if (!canAssign()) co_return false;
  const auto alive = aliveToken();
  auto removing = controller().discardEntityFormDraft(kKind, taskId());
  const bool removed = co_await std::move(removing);
  if (alive.expired()) co_return false;
  if (removed && isCurrent()) {
    if (const TaskItem* listed = task()) {
      _selected = listed->assigneeUserIds;
      _base = listed->assigneeUserIds;
    }
    notify();
  }
  co_return removed;
}

}  // namespace dravel
