#include "app/state/tasks/task_tags_controller.h"

#include <algorithm>

#include "app/data/demo/fixture_dravel_repository.h"
#include "app/data/queue/durable_queue.h"
#include "app/data/write_drafts.h"
#include "app/models/base/errors.h"
#include "app/state/controller/dravel_controller.h"

namespace dravel {

namespace {

const QString kKind = QStringLiteral("task-tags");
const QString kTagsPath = QStringLiteral("/api/tags");
const QString kCreateKey = QStringLiteral("create-tag");
const QString kNoService = QStringLiteral("Servicio no disponible.");
const QString kLoadFailed = QStringLiteral("No se pudo cargar el catálogo o el borrador.");
const QString kCreatedNotKept = QStringLiteral("No se pudo conservar la etiqueta creada; vuelve a abrir el formulario.");
const QString kDraftNotStored = QStringLiteral("No se pudo guardar el borrador local.");
const QString kTagsChanged = QStringLiteral("Las etiquetas cambiaron; revisa antes de guardar.");
const QString kUnavailable = QStringLiteral("Hay etiquetas no disponibles. Quítalas de la selección para guardar.");
const QString kSaveRefused = QStringLiteral("No se pudo guardar las etiquetas.");
const QString kCheckFailed = QStringLiteral("No se pudo comprobar el catálogo de etiquetas.");
const QString kRecoverFirst = QStringLiteral("Recupera la etiqueta creada antes de intentar otra creación.");
const QString kCreateUnderReview =
    QStringLiteral("Creación pendiente de revisión. Comprueba el catálogo antes de continuar.");
const QString kCreateFailed = QStringLiteral("No se pudo crear la etiqueta.");
const QString kCreatedSelectionLost =
    QStringLiteral("Etiqueta creada; no se pudo conservar la selección en el dispositivo.");

FixtureDravelRepository* demoOf(DravelController& c) {
  return c._demoMode() ? dynamic_cast<FixtureDravelRepository*>(c.repository.get()) : nullptr;
}

// A catalogue as the server gave it: a list of the signed-in user's tags.
std::vector<FocusTag> readCatalogue(const Json& answer, const QString& userId) {
  if (!answer.is_array()) throw FormatError("Catálogo inválido");
  std::vector<FocusTag> tags;
  tags.reserve(answer.size());
  for (const Json& row : answer) {
    FocusTag tag = FocusTag::fromJson(row);
    if (tag.userId != userId) throw FormatError("Catálogo ajeno");
    tags.push_back(std::move(tag));
  }
  return tags;
}

}  // namespace

TaskTagsController::TaskTagsController(DravelController& controller, QString taskId, QObject* parent)
    : TaskBinding(controller, std::move(taskId), parent) {}

const TaskItem* TaskTagsController::task() const {
  const TaskItem* listed = listedTask();
  if (listed && _loadedOwner && listed->userId != *_loadedOwner) return nullptr;
  return listed;
}

const TaskItem* TaskTagsController::editableTask() const {
  const TaskItem* listed = task();
  // A task window's controller answers for its own task and capability.
  return listed && controller().canEditTaskTags(*listed) ? listed : nullptr;
}

bool TaskTagsController::canEdit() const { return isCurrent() && _loaded && editableTask() != nullptr; }

bool TaskTagsController::hasConfirmedTagPending() const {
  if (!isCurrent()) return false;
  DravelController& c = controller();
  if (auto* demo = demoOf(c)) return demo->pendingFixtureTag(taskId()).has_value();
  return c.queue && !c.queue->createdTagReceipts(taskId()).empty();
}

void TaskTagsController::controllerChanged() {
  if (isCurrent() && editableTask()) return;
  _catalogue.clear();
  _selection.clear();
  _loaded = false;
}

QCoro::Task<std::vector<FocusTag>> TaskTagsController::fetchCatalogue() {
  DravelController& c = controller();
  if (demoOf(c)) co_return std::vector<FocusTag>(c.tags.begin(), c.tags.end());
  auto client = c.guardedApiClient();
  if (!client) throw DravelException(kNoService);
  const QString userId = c.user ? c.user->id : QString();
  auto reading = client->request(QStringLiteral("GET"), kTagsPath);
  const Json answer = co_await std::move(reading);
  co_return readCatalogue(answer, userId);
}

void TaskTagsController::adopt(const TaskItem& task, std::vector<FocusTag> catalogue) {
  controller().confirmTaskTagCatalog(task, catalogue);
  _catalogue = std::move(catalogue);
}

QCoro::Task<bool> TaskTagsController::writeDraft() {
  auto writing = controller().saveEntityFormDraft(kKind, taskId(), Json{{"tagIds", task_ids::listJson(_selection)}},
                                                  Json{{"tagIds", task_ids::listJson(_base)}});
  co_return co_await std::move(writing);
}

QCoro::Task<bool> TaskTagsController::takeCreatedTags(Alive alive) {
  DravelController& c = controller();
  const QString owner = _loadedOwner.value_or(QString());
  if (auto* demo = demoOf(c)) {
    const auto pending = demo->pendingFixtureTag(taskId());
    if (!pending) co_return true;
    if (!_selection.contains(pending->id)) _selection << pending->id;
    auto writing = writeDraft();
    const bool kept = co_await std::move(writing);
    if (!stillCurrent(alive, this)) co_return false;
    if (!kept) co_return false;
    demo->consumeFixtureTag(taskId());
    co_return true;
  }
  if (!c.queue) co_return true;
  const auto queue = c.queue;
  for (const Json& receipt : queue->createdTagReceipts(taskId())) {
    const auto opId = json::stringIfString(receipt, "opId");
    const Json* server = json::find(receipt, "serverReceipt");
    const auto id = server ? json::stringIfString(*server, "id") : std::nullopt;
    const auto tagOwner = server ? json::stringIfString(*server, "userId") : std::nullopt;
    if (!opId || !id || tagOwner != owner) continue;
    if (!_selection.contains(*id)) _selection << *id;
    auto writing = writeDraft();
    const bool kept = co_await std::move(writing);
    if (!stillCurrent(alive, this) || !kept) co_return false;
    auto consuming = queue->consumeCreatedTagReceipt(*opId);
    co_await std::move(consuming);
    if (!stillCurrent(alive, this)) co_return false;
  }
  co_return queue->createdTagReceipts(taskId()).empty();
}

QCoro::Task<bool> TaskTagsController::load() {
  const TaskItem* listed = editableTask();
  if (!isCurrent() || _loading || _saving || !listed) co_return false;
  const Alive alive = aliveToken();
  const task_ids::TaskPlace place = task_ids::TaskPlace::of(*listed);
  _loading = true;
  _error.reset();
  _loaded = false;
  notify();
  bool ok = false;
  const auto stillHere = [&]() -> const TaskItem* {
    if (!stillCurrent(alive, this)) return nullptr;
    const TaskItem* now = editableTask();
    return now && place.same(*now) ? now : nullptr;
  };
  try {
    auto fetching = fetchCatalogue();
    std::vector<FocusTag> catalogue = co_await std::move(fetching);
    if (alive.expired()) co_return false;
    if (stillHere()) {
      auto reading = controller().getEntityFormDraftOrThrow(kKind, taskId());
      const std::optional<Json> draft = co_await std::move(reading);
      if (alive.expired()) co_return false;
      if (const TaskItem* now = stillHere()) {
        adopt(*now, std::move(catalogue));
        _selection = task_ids::draftList(draft, "fields", "tagIds").value_or(now->tagIds);
        _base = task_ids::draftList(draft, "base", "tagIds").value_or(now->tagIds);
        _loadedOwner = now->userId;
        _loaded = true;
        auto taking = takeCreatedTags(alive);
        ok = co_await std::move(taking);
        if (alive.expired()) co_return false;
        if (!ok && isCurrent()) _error = kCreatedNotKept;
      }
    }
  } catch (const DravelException& failure) {
    if (alive.expired()) co_return false;
    controller().invalidateTaskTagCatalog(taskId());
    _error = failure.message();
  } catch (...) {
    if (alive.expired()) co_return false;
    _error = kLoadFailed;
  }
  _loading = false;
  notify();
  co_return ok&& isCurrent();
}

QCoro::Task<bool> TaskTagsController::saveDraft(QStringList ids) {
  if (!canEdit() || _saving || !task_ids::distinctIds(ids)) co_return false;
  const Alive alive = aliveToken();
  _selection = std::move(ids);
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
  co_return canEdit();
}

QCoro::Task<bool> TaskTagsController::save() {
  const TaskItem* listed = task();
  if (!canEdit() || !listed || _loading || _saving) co_return false;
  if (listed->tagIds != _base) {
    _error = kTagsChanged;
    notify();
    co_return false;
  }
  const Alive alive = aliveToken();
  const task_ids::TaskPlace place = task_ids::TaskPlace::of(*listed);
  const QStringList selection = _selection;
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
      auto fetching = fetchCatalogue();
      std::vector<FocusTag> catalogue = co_await std::move(fetching);
      if (alive.expired()) co_return false;
      now = isCurrent() ? task() : nullptr;
      if (now && place.samePlace(*now)) {
        adopt(*now, std::move(catalogue));
        const bool allListed = std::all_of(selection.begin(), selection.end(), [&](const QString& id) {
          return std::any_of(_catalogue.begin(), _catalogue.end(), [&](const FocusTag& t) { return t.id == id; });
        });
        if (!allListed) {
          _error = kUnavailable;
        } else if (editableTask() && place.sameOwner(*now) && now->tagIds == base && _selection == selection) {
          DravelController& c = controller();
          TaskPatch patch;
          patch.fields["tagIds"] = task_ids::listJson(selection);
          auto sending = c.updateTask(*now, patch);
          const bool accepted = co_await std::move(sending);
          if (alive.expired()) co_return false;
          if (!accepted) {
            _error = c.error.value_or(kSaveRefused);
          } else {
            ok = true;
            if (demoOf(c) && isCurrent()) {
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
    controller().invalidateTaskTagCatalog(taskId());
    _error = failure.message();
  } catch (...) {
    if (alive.expired()) co_return false;
    _error = kCheckFailed;
  }
  _saving = false;
  notify();
  co_return ok&& isCurrent();
}

QCoro::Task<bool> TaskTagsController::discardDraft() {
  if (!canEdit()) co_return false;
  const Alive alive = aliveToken();
  auto removing = controller().discardEntityFormDraft(kKind, taskId());
  const bool removed = co_await std::move(removing);
  if (alive.expired()) co_return false;
  if (removed && isCurrent()) {
    if (const TaskItem* listed = task()) {
      _selection = listed->tagIds;
      _base = listed->tagIds;
    }
    notify();
  }
  co_return removed;
}

QCoro::Task<std::optional<FocusTag>> TaskTagsController::createTag(QString name, QString color) {
  name = name.trimmed();
  const TaskItem* listed = task();
  if (!canEdit() || !listed || _loading || _saving || name.isEmpty() || color.isEmpty()) co_return std::nullopt;
  if (hasConfirmedTagPending()) {
    _error = kRecoverFirst;
    notify();
    co_return std::nullopt;
  }
  const Alive alive = aliveToken();
  const QString owner = listed->userId;
  _saving = true;
  _error.reset();
  notify();
  std::optional<FocusTag> created;
  try {
    DravelController& c = controller();
    std::optional<FocusTag> tag;
    if (auto* demo = demoOf(c)) {
      tag = demo->createFixtureTag(name, color, taskId());
    } else {
      auto acting = c.performGuardedAction(kCreateKey, kTagsPath, Json{{"name", name.toStdString()}, {"color", color.toStdString()}},
                                           QStringLiteral("POST"),
                                           Json{{"ownerId", owner.toStdString()}, {"taskId", taskId().toStdString()}});
      const Json answer = co_await std::move(acting);
      if (alive.expired()) co_return std::nullopt;
      if (canEdit() && task() && task()->userId == owner) tag = FocusTag::fromJson(answer);
    }
    if (tag && canEdit() && tag->userId == owner) {
      if (std::none_of(_catalogue.begin(), _catalogue.end(), [&](const FocusTag& t) { return t.id == tag->id; }))
        _catalogue.push_back(*tag);
      if (!c.tags.find([&](const FocusTag& t) { return t.id == tag->id; })) c.tags = c.tags.appended(*tag);
      if (!_selection.contains(tag->id)) _selection << tag->id;
      auto writing = writeDraft();
      const bool kept = co_await std::move(writing);
      if (alive.expired()) co_return std::nullopt;
      if (!kept) {
        _error = kCreatedSelectionLost;
      } else {
        if (auto* demo = demoOf(c)) {
          demo->consumeFixtureTag(taskId());
        } else if (c.queue) {
          const auto queue = c.queue;
          for (const Json& receipt : queue->createdTagReceipts(taskId())) {
            const Json* server = json::find(receipt, "serverReceipt");
            const auto opId = json::stringIfString(receipt, "opId");
            if (!opId || !server || json::stringIfString(*server, "id") != tag->id) continue;
            auto consuming = queue->consumeCreatedTagReceipt(*opId);
            co_await std::move(consuming);
            if (alive.expired()) co_return std::nullopt;
          }
        }
        created = tag;
      }
    }
  } catch (const DravelException& failure) {
    if (alive.expired()) co_return std::nullopt;
    _error = failure.unconfirmed() ? kCreateUnderReview : failure.message();
  } catch (...) {
    if (alive.expired()) co_return std::nullopt;
    _error = kCreateFailed;
  }
  _saving = false;
  notify();
  co_return created;
}

}  // namespace dravel
