#include "app/data/queue/queue_owner_hooks.h"

#include <algorithm>
#include <string>

#include "app/data/queue/durable_queue.h"

namespace dravel {

namespace {

constexpr int kNotFound = 404;
constexpr auto kTagIdsKey = "tagIds";
constexpr auto kAssigneesKey = "assigneeUserIds";

}  // namespace

std::function<bool()> SessionEpoch::currentCheck() const {
  return [weak = std::weak_ptr<std::uint64_t>(_value), built = *_value] {
    const auto value = weak.lock();
    return value && *value == built;
  };
}

bool dependsOnUnconfirmedCreation(const std::vector<PendingOperation>& operations,
                                  const PendingOperation& op) {
  Json named = Json::array();
  named.push_back(op.resourceId.toStdString());
  named.push_back(op.patch);
  const std::string text = json::compact(named);
  return std::any_of(operations.begin(), operations.end(), [&](const PendingOperation& other) {
    if (other.id == op.id || !DurableQueue::isCreateOperation(other)) return false;
    const Json* meta = json::find(other.base, "meta");
    const Json* tmpId = meta != nullptr ? json::find(*meta, "tmpId") : nullptr;
    return tmpId != nullptr && tmpId->is_string() &&
           text.find(tmpId->get_ref<const std::string&>()) != std::string::npos;
  });
}

QStringList formDraftsToClear(const PendingOperation& op) {
  QStringList kinds;
  if (!op.formDrafts || !op.formDrafts->is_object()) return kinds;
  for (const auto& [kind, draft] : op.formDrafts->items()) {
    const bool clears = kind == "task-date" || kind == "task-recurrence" ||
                        (kind == "task-tags" && op.patch.contains(kTagIdsKey)) ||
                        (kind == "task-assignees" && op.patch.contains(kAssigneesKey));
    if (clears) kinds.append(json::toQString(kind));
  }
  return kinds;
}

std::optional<DeniedAccess> deniedAccess(const PendingOperation& op, int status) {
  const bool tags = op.patch.contains(kTagIdsKey);
  if (op.kind != PendingKind::task || (!tags && !op.patch.contains(kAssigneesKey))) return std::nullopt;
  return DeniedAccess{.tagEdit = tags, .assign = !tags, .dropTask = status == kNotFound};
}

}  // namespace dravel
