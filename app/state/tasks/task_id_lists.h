// What the tag and assignee controllers share: id lists in drafts and
// patches, and the place of a task that a step started from.
#pragma once

#include <QSet>
#include <QStringList>
#include <optional>

#include "app/models/json/json.h"
#include "app/models/records/task_item.h"

namespace dravel::task_ids {

// The list under `section`.`key` of a stored draft when it is a list of texts.
[[nodiscard]] inline std::optional<QStringList> draftList(const std::optional<Json>& draft, const char* section,
                                                          const char* key) {
  if (!draft || !draft->is_object()) return std::nullopt;
  const Json* part = json::find(*draft, section);
  const Json* list = part ? json::find(*part, key) : nullptr;
  if (!list || !list->is_array()) return std::nullopt;
  QStringList ids;
  for (const Json& item : *list) {
    if (!item.is_string()) return std::nullopt;
    ids << QString::fromStdString(item.get<std::string>());
  }
  return ids;
}

[[nodiscard]] inline Json listJson(const QStringList& ids) {
  Json list = Json::array();
  for (const QString& id : ids) list.push_back(id.toStdString());
  return list;
}

// No empty id and none twice.
[[nodiscard]] inline bool distinctIds(const QStringList& ids) {
  QSet<QString> seen;
  for (const QString& id : ids) {
    if (id.isEmpty() || seen.contains(id)) return false;
    seen.insert(id);
  }
  return true;
}

// Owner, group and sprint of a task when a step began; a step whose task
// moved meanwhile ends without applying anything.
struct TaskPlace {
  QString owner;
  std::optional<QString> groupId;
  std::optional<QString> sprintId;

  [[nodiscard]] static TaskPlace of(const TaskItem& task) { return {task.userId, task.groupId, task.sprintId}; }
  [[nodiscard]] bool sameOwner(const TaskItem& task) const { return task.userId == owner; }
  [[nodiscard]] bool samePlace(const TaskItem& task) const {
    return task.groupId == groupId && task.sprintId == sprintId;
  }
  [[nodiscard]] bool same(const TaskItem& task) const { return sameOwner(task) && samePlace(task); }
};

}  // namespace dravel::task_ids
