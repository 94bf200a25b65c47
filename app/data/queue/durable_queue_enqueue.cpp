// How a write enters the queue: the checks of its expected values, the merge
// of consecutive text edits of one task, the automatic form drafts, the
// payload hash of actions; and the queued patches painted onto server copies.
#include <QByteArray>
#include <algorithm>
#include <array>
#include <utility>

#include "app/data/queue/durable_queue.h"
#include "app/data/queue/durable_queue_support.h"
#include "app/models/base/sha256.h"

namespace dravel {

using queue_support::onRow;

namespace {

constexpr auto kFocusTimePendingMessage = "Tiempo pendiente de revisión";
constexpr auto kInvalidCasMessage = "Operación CAS inválida";
constexpr auto kInvalidRevisionMessage = "Revisión inválida";

constexpr auto kTimerElapsedKey = "timerElapsed";
constexpr auto kContentRevisionKey = "contentRevision";
constexpr auto kUserIdKey = "userId";
constexpr auto kMethodKey = "method";
constexpr auto kMetaKey = "meta";
constexpr auto kTmpIdKey = "tmpId";
constexpr auto kEntityKey = "entity";
constexpr auto kFocusTaskIdKey = "focusTaskId";

// Task patches made only of these keys merge into the previous text patch.
constexpr std::array kTextKeys{"title", "description", "blockingReason", "subtasks"};
// A task patch holding none of these may be rebased onto the server's copy.
constexpr std::array kNonMergeableKeys{"content", "tagIds", "assigneeUserIds", "timerElapsed"};
// Patch key -> the entity-form draft the write completes, in draft order.
constexpr std::array<std::pair<const char*, const char*>, 4> kFormDraftKeys{{
    {"dueDate", "task-date"},
    {"recurrence", "task-recurrence"},
    {"tagIds", "task-tags"},
    {"assigneeUserIds", "task-assignees"},
}};

template <std::size_t N>
bool isOneOf(const std::string& key, const std::array<const char*, N>& names) {
  return std::any_of(names.begin(), names.end(), [&](const char* name) { return key == name; });
}

bool onlyTextKeys(const Json& patch) {
  for (const auto& [key, value] : patch.items()) {
    if (!isOneOf(key, kTextKeys)) return false;
  }
  return true;
}

bool isTextEqual(const Json* value, const QString& text) {
  return value != nullptr && value->is_string() && json::toQString(value->get<std::string>()) == text;
}

// `into` with the entries of `from` added; `from` wins for a key in both,
// which keeps its first position.
Json withEntries(Json into, const Json& from) {
  for (const auto& [key, value] : from.items()) into[key] = value;
  return into;
}

Json automaticFormDrafts(const Json& patch, const Json& base) {
  Json drafts = Json::object();
  for (const auto& [key, draft] : kFormDraftKeys) {
    if (!patch.contains(key)) continue;
    Json fields = Json::object();
    fields[key] = patch[key];
    Json expected = Json::object();
    if (base.contains(key)) expected[key] = base[key];
    Json entry = Json::object();
    entry["fields"] = std::move(fields);
    entry["base"] = std::move(expected);
    drafts[draft] = std::move(entry);
  }
  return drafts;
}

[[noreturn]] void refuse(const char* message) { throw QueueArgumentError(QString::fromUtf8(message)); }

}  // namespace

QString DurableQueue::payloadHash(const Json& patch) {
  return QString::fromLatin1(sha256(QByteArray::fromStdString(json::compact(patch))).toBase64());
}

bool DurableQueue::hasFocusTimeForTask(const QString& taskId) const {
  return std::any_of(_operations->begin(), _operations->end(), onRow([&](const PendingOperation& op) {
                       return op.kind == PendingKind::action &&
                              isTextEqual(json::find(op.base, kFocusTaskIdKey), taskId);
                     }));
}

QCoro::Task<QString> DurableQueue::enqueueTask(QString taskId, Json patch, Json base,
                                               std::optional<Json> formDrafts) {
  return _enqueue(PendingKind::task, std::move(taskId), std::move(patch), std::move(base),
                  std::move(formDrafts));
}

QCoro::Task<QString> DurableQueue::enqueueDocument(QString documentId, QString html,
                                                   std::int64_t contentRevision) {
  Json patch = Json::object();
  patch["content"] = html.toStdString();
  Json base = Json::object();
  base[kContentRevisionKey] = contentRevision;
  return _enqueue(PendingKind::document, std::move(documentId), std::move(patch), std::move(base));
}

QCoro::Task<QString> DurableQueue::_enqueue(PendingKind kind, QString resourceId, Json patch, Json base,
                                            std::optional<Json> formDrafts) {
  return _serial([this, kind, resourceId = std::move(resourceId), patch = std::move(patch),
                  base = std::move(base), formDrafts = std::move(formDrafts)]() -> QCoro::Task<QString> {
    _guard();
    _requireRestored();
    if (!patch.is_object() || !base.is_object()) refuse(kInvalidCasMessage);
    if (kind == PendingKind::task && patch.contains(kTimerElapsedKey) && hasFocusTimeForTask(resourceId)) {
      throw QueueStateError(QString::fromUtf8(kFocusTimePendingMessage));
    }
    if (resourceId.isEmpty()) refuse(kInvalidCasMessage);
    const bool deleting =
        kind == PendingKind::action && isTextEqual(json::find(base, kMethodKey), QStringLiteral("DELETE"));
    if (patch.empty() && !deleting) refuse(kInvalidCasMessage);
    if (kind == PendingKind::task) {
      for (const auto& [key, value] : patch.items()) {
        if (!base.contains(key)) refuse(kInvalidCasMessage);
      }
    }
    Json expected = base;
    if (kind == PendingKind::document) {
      const Json* revision = json::find(base, kContentRevisionKey);
      const auto value = revision != nullptr ? json::integerOnly(*revision) : std::nullopt;
      if (!value || *value < 0) refuse(kInvalidRevisionMessage);
      // Never expect a revision older than one the server already confirmed.
      const Json* confirmed = json::find(_confirmedDocumentRevisions, resourceId.toStdString());
      const std::int64_t floor = confirmed != nullptr ? json::integerOnly(*confirmed).value_or(0) : 0;
      if (*value < floor) expected[kContentRevisionKey] = floor;
    }

    if (kind == PendingKind::task && !formDrafts && onlyTextKeys(patch)) {
      PendingOperationRows list = *_operations;
      const auto last = std::find_if(list.rbegin(), list.rend(), onRow([&](const PendingOperation& op) {
                                       return op.kind == PendingKind::task && op.resourceId == resourceId;
                                     }));
      if (last != list.rend() && (*last)->phase == PendingPhase::queued && onlyTextKeys((*last)->patch)) {
        // The expected values stay those of the first edit.
        const PendingOperation& earlier = **last;
        PendingOperation merged = earlier.copy(
            {.base = withEntries(expected, earlier.base), .patch = withEntries(earlier.patch, patch)});
        *last = queue_support::shared(merged);
        auto commit = _commit(std::move(list));
        co_await std::move(commit);
        co_return merged.id;
      }
    }

    PendingOperation op;
    op.id = newPendingOperationId();
    op.resourceId = resourceId;
    op.kind = kind;
    op.patch = patch;
    op.base = std::move(expected);
    if (formDrafts) {
      op.formDrafts = *formDrafts;
    } else if (kind == PendingKind::task) {
      op.formDrafts = automaticFormDrafts(patch, base);
    }
    if (kind == PendingKind::action) op.payloadHash = payloadHash(patch);
    PendingOperationRows list = *_operations;
    list.push_back(queue_support::shared(op));
    auto commit = _commit(std::move(list));
    co_await std::move(commit);
    co_return op.id;
  });
}

namespace {

bool laysOver(const PendingOperation& op, PendingKind kind, const QString& resourceId) {
  return op.kind == kind && op.resourceId == resourceId && op.phase != PendingPhase::denied;
}

}  // namespace

Json DurableQueue::overlay(PendingKind kind, const QString& resourceId, const Json& map) const {
  Json result = map;
  for (const SharedPendingOperation& row : *_operations) {
    const PendingOperation& op = *row;
    if (laysOver(op, kind, resourceId)) result = withEntries(std::move(result), op.patch);
  }
  return result;
}

bool DurableQueue::overlays(PendingKind kind, const QString& resourceId) const {
  return std::any_of(_operations->begin(), _operations->end(),
                     onRow([&](const PendingOperation& op) { return laysOver(op, kind, resourceId); }));
}

QCoro::Task<bool> DurableQueue::updateQueuedCreate(QString tmpId, Json fields) {
  return _serial([this, tmpId = std::move(tmpId), fields = std::move(fields)]() -> QCoro::Task<bool> {
    _guard();
    PendingOperationRows list = *_operations;
    const auto found = std::find_if(list.begin(), list.end(), onRow([&](const PendingOperation& op) {
                                      const Json* meta = json::find(op.base, kMetaKey);
                                      return isCreateOperation(op) && meta != nullptr && meta->is_object() &&
                                             isTextEqual(json::find(*meta, kTmpIdKey), tmpId);
                                    }));
    if (found == list.end() || (*found)->phase != PendingPhase::queued) co_return false;
    const PendingOperation& create = **found;
    Json meta = *json::find(create.base, kMetaKey);
    if (const Json* entity = json::find(meta, kEntityKey); entity != nullptr && entity->is_object()) {
      meta[kEntityKey] = withEntries(*entity, fields);
    }
    Json base = create.base;
    base[kMetaKey] = std::move(meta);
    PendingOperation changed =
        create.copy({.base = std::move(base), .patch = withEntries(create.patch, fields)});
    changed.payloadHash = payloadHash(changed.patch);
    *found = queue_support::shared(std::move(changed));
    auto commit = _commit(std::move(list));
    co_await std::move(commit);
    co_return true;
  });
}

bool DurableQueue::_autoMergeable(const PendingOperation& op) {
  if (op.kind != PendingKind::task) return false;
  for (const auto& [key, value] : op.patch.items()) {
    if (isOneOf(key, kNonMergeableKeys)) return false;
  }
  return true;
}

bool DurableQueue::_newerDocument(const PendingOperation& op, const Json& remote) {
  const Json* remoteRevision = json::find(remote, kContentRevisionKey);
  const auto remoteValue = remoteRevision != nullptr ? json::integerOnly(*remoteRevision) : std::nullopt;
  if (!remoteValue) return false;
  const Json* baseRevision = json::find(op.base, kContentRevisionKey);
  const std::int64_t baseValue = baseRevision != nullptr ? json::integerOnly(*baseRevision).value_or(0) : 0;
  return *remoteValue > baseValue;
}

bool DurableQueue::_validTaskOwner(const PendingOperation& op, const Json& remote) {
  if (op.kind != PendingKind::task) return true;
  const Json* owner = json::find(op.base, kUserIdKey);
  if (owner == nullptr || owner->is_null()) {
    return !op.patch.contains("assigneeUserIds") && !op.patch.contains("tagIds");
  }
  if (!owner->is_string()) return false;
  return isTextEqual(json::find(remote, kUserIdKey), json::toQString(owner->get<std::string>()));
}

}  // namespace dravel
