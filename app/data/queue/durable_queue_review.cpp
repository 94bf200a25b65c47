// The user's review of what the flush could not settle by itself: conflicts
// reloaded or re-applied, denied and parked writes dropped or retried,
// unconfirmed creations sent again or discarded, edits of resources no
// longer visible held back, and the schedule and tag receipts consumed.
#include <QSet>
#include <stdexcept>
#include <utility>

#include "app/data/queue/durable_queue.h"
#include "app/data/queue/durable_queue_support.h"

namespace dravel {

using queue_support::findById;
using queue_support::onRow;
using queue_support::shared;

namespace {

constexpr auto kNoConflictMessage = "No hay conflicto disponible.";
constexpr auto kDraftNeedsReviewMessage = "El borrador necesita una revisión adicional.";
constexpr auto kAccessChangedMessage = "Acceso cambiado.";
constexpr auto kInvalidResolutionMessage = "Resolución inválida";
constexpr auto kDraftChangedMessage = "Borrador cambiado.";
constexpr auto kRemoteOwnerMessage = "Identidad o dueño remoto inválido.";
constexpr auto kRemoteRevisionMessage = "Revisión remota inválida.";
constexpr auto kChangeUnavailableMessage = "Cambio no disponible.";
constexpr auto kReviewUnavailableMessage = "Revisión no disponible.";

constexpr auto kReload = "reload";
constexpr auto kReapply = "reapply";
constexpr auto kCreatedTag = "created-tag";
constexpr auto kScheduleAck = "schedule-ack";

[[noreturn]] void refuse(const char* message) { throw QueueStateError(QString::fromUtf8(message)); }

Json deepCopy(const Json& value) { return Json::parse(json::compact(value)); }

// The remote's value of a key; null when it lacks it or is no object.
Json remoteField(const Json& remote, const std::string& key) {
  const Json* value = json::find(remote, key);
  return value != nullptr ? *value : Json();
}

bool sameResource(const PendingOperation& a, const PendingOperation& b) {
  return a.kind == b.kind && a.resourceId == b.resourceId;
}

// A task operation that only holds for the task's owner as the client saw it.
bool carriesOwnership(const PendingOperation& op) {
  return op.kind == PendingKind::task &&
         (op.base.contains("userId") || op.patch.contains("assigneeUserIds") || op.patch.contains("tagIds"));
}

bool isReviewOrDenied(const PendingOperation& op) {
  return op.phase == PendingPhase::denied || op.phase == PendingPhase::parked;
}

std::vector<Json> receiptsFor(const QueueReceipts& receipts, const char* kind, const QString& taskId) {
  std::vector<Json> found;
  const std::string id = taskId.toStdString();
  for (const SharedQueueReceipt& kept : receipts) {
    const Json& receipt = kept->value();
    if (receipt.value("resourceId", Json()) == kind && receipt.value("taskId", Json()) == id) {
      found.push_back(deepCopy(receipt));
    }
  }
  return found;
}

}  // namespace

Json DurableQueue::conflictDraft(const QString& opId) const {
  const auto conflicting = [&](const PendingOperation& op) {
    return op.id == opId && op.phase == PendingPhase::conflict && op.kind != PendingKind::action;
  };
  const PendingOperationRows& rows = *_operations;
  if (std::count_if(rows.begin(), rows.end(), onRow(conflicting)) != 1) refuse(kNoConflictMessage);
  const PendingOperation& op = **std::find_if(rows.begin(), rows.end(), onRow(conflicting));
  Json draft = Json::object();
  bool first = true;
  for (const SharedPendingOperation& row : rows) {
    const PendingOperation& other = *row;
    if (!sameResource(other, op)) continue;
    if (first && other.id != op.id) refuse(kDraftNeedsReviewMessage);
    first = false;
    if (other.phase == PendingPhase::sending || other.phase == PendingPhase::uncertain ||
        other.phase == PendingPhase::denied || other.phase == PendingPhase::parked) {
      refuse(kDraftNeedsReviewMessage);
    }
    for (const auto& [key, value] : other.patch.items()) draft[key] = value;
  }
  return deepCopy(draft);
}

QCoro::Task<> DurableQueue::resolveConflict(QString opId, std::optional<Json> draft, QString decision,
                                            Json remote, std::function<bool()> accessCheck) {
  return _serial([this, opId, draft = std::move(draft), decision, remote = std::move(remote),
                  accessCheck = std::move(accessCheck)]() -> QCoro::Task<> {
    _guard();
    if (!accessCheck || !accessCheck()) refuse(kAccessChangedMessage);
    if (decision != QLatin1String(kReload) && decision != QLatin1String(kReapply)) {
      throw QueueArgumentError(QString::fromUtf8(kInvalidResolutionMessage));
    }
    const PendingOperationList rows = _operations;
    const auto conflicting = findById(*rows, opId);
    if (conflicting == rows->end()) refuse(kNoConflictMessage);
    const PendingOperation op = **conflicting;
    const std::size_t position = static_cast<std::size_t>(conflicting - rows->begin());
    const Json current = conflictDraft(opId);
    if (draft && !draft->is_null() && json::compact(*draft) != json::compact(current))
      refuse(kDraftChangedMessage);

    PendingOperationRows resource;
    PendingOperationRows others;
    for (const SharedPendingOperation& queued : *rows) {
      (sameResource(*queued, op) ? resource : others).push_back(queued);
    }
    const bool ownership = std::any_of(resource.begin(), resource.end(), onRow(carriesOwnership));
    if (ownership) {
      const Json remoteUser = remoteField(remote, "userId");
      bool valid = remoteField(remote, "id") == op.resourceId.toStdString();
      for (const SharedPendingOperation& queued : resource) {
        if (!carriesOwnership(*queued)) continue;
        const Json* owner = json::find(queued->base, "userId");
        valid = valid && owner != nullptr && owner->is_string() && *owner == remoteUser;
      }
      if (!valid) refuse(kRemoteOwnerMessage);
    }

    if (decision == QLatin1String(kReload)) {
      Json ids = Json::array();
      for (const SharedPendingOperation& queued : resource) ids.push_back(queued->id.toStdString());
      Json receipt = Json::object();
      receipt["decision"] = kReload;
      receipt["resourceId"] = op.resourceId.toStdString();
      receipt["kind"] = pendingKindName(op.kind).toStdString();
      receipt["draft"] = current;
      receipt["operationIds"] = std::move(ids);
      receipt["resolvedAt"] = queue_support::decidedAt(_clock);
      QueueReceipts receipts = _withReceipt(std::move(receipt));
      JournalParts parts{.receipts = std::move(receipts)};
      co_await _commit(std::move(others), std::move(parts));
      co_return;
    }

    Json base = Json::object();
    if (op.kind == PendingKind::task) {
      for (const auto& [key, value] : current.items()) base[key] = remoteField(remote, key);
      if (ownership) base["userId"] = remoteField(remote, "userId");
    } else {
      const Json revision = remoteField(remote, "contentRevision");
      if (!json::isInteger(revision)) refuse(kRemoteRevisionMessage);
      base["contentRevision"] = revision;
    }
    std::optional<Json> formDrafts;
    for (const SharedPendingOperation& queued : resource) {
      if (!queued->formDrafts) continue;
      if (!formDrafts) formDrafts = Json::object();
      for (const auto& [key, value] : queued->formDrafts->items()) (*formDrafts)[key] = value;
    }
    PendingOperation replacement;
    replacement.id = newPendingOperationId();
    replacement.resourceId = op.resourceId;
    replacement.kind = op.kind;
    replacement.patch = current;
    replacement.base = std::move(base);
    replacement.formDrafts = std::move(formDrafts);
    replacement.phase = PendingPhase::queued;
    const auto at = static_cast<std::ptrdiff_t>(std::min(position, others.size()));
    others.insert(others.begin() + at, shared(std::move(replacement)));
    co_await _commit(std::move(others));
  });
}

QCoro::Task<> DurableQueue::discardDenied(QString opId) {
  return _serial([this, opId]() -> QCoro::Task<> {
    _guard();
    PendingOperationRows list = *_operations;
    const auto found = findById(list, opId);
    if (found == list.end() || !isReviewOrDenied(**found)) refuse(kChangeUnavailableMessage);
    list.erase(found);
    co_await _commit(std::move(list));
  });
}

QCoro::Task<> DurableQueue::retryDenied(QString opId) {
  return _serial([this, opId]() -> QCoro::Task<> {
    _guard();
    PendingOperationRows list = *_operations;
    const auto found = findById(list, opId);
    if (found == list.end() || !isReviewOrDenied(**found)) refuse(kChangeUnavailableMessage);
    *found = shared((*found)->copy({.clearRetry = true, .phase = PendingPhase::uncertain}));
    co_await _commit(std::move(list));
  });
}

QCoro::Task<> DurableQueue::requeueCreate(QString opId) {
  return _serial([this, opId]() -> QCoro::Task<> {
    PendingOperationRows list = *_operations;
    const auto found = findById(list, opId);
    if (found == list.end() || !isCreateOperation(**found) || (*found)->phase == PendingPhase::sending)
      co_return;
    *found = shared((*found)->copy({.phase = PendingPhase::queued}));
    co_await _commit(std::move(list));
  });
}

QCoro::Task<> DurableQueue::discardTemp(QString tmpId) {
  return _serial([this, tmpId]() -> QCoro::Task<> {
    const std::string id = tmpId.toStdString();
    PendingOperationRows kept;
    for (const SharedPendingOperation& row : *_operations) {
      const PendingOperation& op = *row;
      const Json* meta = json::find(op.base, "meta");
      const bool createOfIt =
          isCreateOperation(op) && meta != nullptr && meta->is_object() && meta->value("tmpId", Json()) == id;
      const bool namesIt = op.resourceId == tmpId || json::compact(op.patch).find(id) != std::string::npos;
      if (!createOfIt && !namesIt) kept.push_back(row);
    }
    if (kept.size() != _operations->size()) co_await _commit(std::move(kept));
  });
}

QCoro::Task<> DurableQueue::quarantineUnavailable(QSet<QString> taskIds,
                                                  std::optional<QSet<QString>> documentIds) {
  return _serial([this, taskIds = std::move(taskIds),
                  documentIds = std::move(documentIds)]() -> QCoro::Task<> {
    PendingOperationRows list = *_operations;
    bool changed = false;
    for (SharedPendingOperation& row : list) {
      const PendingOperation& op = *row;
      if (op.kind == PendingKind::action || isTempId(op.resourceId)) continue;
      if (op.phase != PendingPhase::queued && op.phase != PendingPhase::denied) continue;
      const bool hidden = op.kind == PendingKind::task ? !taskIds.contains(op.resourceId)
                                                       : documentIds && !documentIds->contains(op.resourceId);
      if (!hidden) continue;
      row = shared(op.copy({.phase = PendingPhase::uncertain}));
      changed = true;
    }
    if (changed) co_await _commit(std::move(list));
  });
}

QCoro::Task<> DurableQueue::archiveScheduleAction(QString opId, QString taskId) {
  return _serial([this, opId, taskId]() -> QCoro::Task<> {
    _guard();
    const QString key = QStringLiteral("schedule:") + taskId;
    const std::string path =
        (QStringLiteral("/api/tasks/") + queue_support::uriComponent(taskId) + QStringLiteral("/schedule"))
            .toStdString();
    const auto archivable = onRow([&](const PendingOperation& op) {
      return op.id == opId && op.kind == PendingKind::action && op.resourceId == key &&
             op.base.value("path", Json()) == path &&
             (op.phase == PendingPhase::queued || op.phase == PendingPhase::uncertain ||
              op.phase == PendingPhase::conflict || op.phase == PendingPhase::denied);
    });
    PendingOperationRows list = *_operations;
    if (std::count_if(list.begin(), list.end(), archivable) != 1) refuse(kReviewUnavailableMessage);
    const auto found = std::find_if(list.begin(), list.end(), archivable);
    const PendingOperation& archived = **found;
    Json receipt = Json::object();
    receipt["opId"] = archived.id.toStdString();
    receipt["resourceId"] = archived.resourceId.toStdString();
    receipt["decision"] = "archived-private";
    receipt["patch"] = archived.patch;
    receipt["base"] = archived.base;
    receipt["resolvedAt"] = queue_support::decidedAt(_clock);
    list.erase(found);
    QueueReceipts receipts = _withReceipt(std::move(receipt));
    JournalParts parts{.receipts = std::move(receipts)};
    co_await _commit(std::move(list), std::move(parts));
  });
}

std::vector<Json> DurableQueue::createdTagReceipts(const QString& taskId) const {
  return receiptsFor(_receipts, kCreatedTag, taskId);
}

std::vector<Json> DurableQueue::scheduleReceipts(const QString& taskId) const {
  return receiptsFor(_receipts, kScheduleAck, taskId);
}

QCoro::Task<> DurableQueue::consumeCreatedTagReceipt(QString opId) {
  return _consumeReceipts(kCreatedTag, opId);
}

QCoro::Task<> DurableQueue::consumeScheduleReceipt(QString opId) {
  return _consumeReceipts(kScheduleAck, opId);
}

QCoro::Task<> DurableQueue::_consumeReceipts(const char* resourceId, QString opId) {
  return _serial([this, resourceId, opId]() -> QCoro::Task<> {
    _guard();
    _requireRestored();
    const std::string id = opId.toStdString();
    QueueReceipts kept;
    for (const SharedQueueReceipt& receipt : _receipts) {
      const Json& value = receipt->value();
      if (value.value("resourceId", Json()) == resourceId && value.value("opId", Json()) == id) continue;
      kept.push_back(receipt);
    }
    JournalParts parts{.receipts = std::move(kept)};
    co_await _commit(_operations, std::move(parts));
  });
}

}  // namespace dravel
