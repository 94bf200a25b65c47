#include "app/editor/mentions/editor_projection.h"

#include "app/models/base/iso8601.h"

namespace dravel {

namespace {

constexpr const char* kCacheName = "dravel-editor-projection";
constexpr const char* kTrash = "trash";
constexpr const char* kTaskType = "task";

Json text(const QString& value) { return value.toStdString(); }
Json text(const std::optional<QString>& value) { return value ? Json(value->toStdString()) : Json(nullptr); }
Json flag(const std::optional<bool>& value) { return value ? Json(*value) : Json(nullptr); }

std::int64_t editedAt(const std::optional<QString>& instant) {
  if (!instant) return 0;
  return parseIso8601Ms(*instant).value_or(0);
}

Json strings(const QStringList& list) {
  Json out = Json::array();
  for (const QString& s : list) out.push_back(s.toStdString());
  return out;
}

// Owned by the controller, so the cache ends with it.
class CacheHolder final : public QObject {
 public:
  [[nodiscard]] static CacheHolder* find(QObject* owner) {
    return static_cast<CacheHolder*>(
        owner->findChild<QObject*>(QString::fromLatin1(kCacheName), Qt::FindDirectChildrenOnly));
  }
  explicit CacheHolder(QObject* parent) : QObject(parent) { setObjectName(QString::fromLatin1(kCacheName)); }
  EditorProjectionCache cache;
};

}  // namespace

Json buildEditorProjection(const DravelController& c) {
  Json tasks = Json::array();
  for (const TaskItem& t : c.tasks) {
    if (t.status == QLatin1String(kTrash)) continue;
    tasks.push_back(Json{{"id", text(t.id)},
                         {"userId", text(t.userId)},
                         {"title", text(t.title)},
                         {"status", text(t.status)},
                         {"customStatusId", text(t.customStatusId)},
                         {"groupId", text(t.groupId)},
                         {"dueDate", text(t.dueDate)},
                         {"assigneeUserIds", strings(t.assigneeUserIds)},
                         {"isBlocked", t.isBlocked},
                         {"editedAt", editedAt(t.updatedAt)}});
  }
  Json documents = Json::array();
  for (const TaskDocument& d : c.documents) {
    documents.push_back(Json{{"id", text(d.id)},
                             {"title", text(d.title)},
                             {"editedAt", editedAt(d.updatedAt ? d.updatedAt : d.createdAt)}});
  }
  Json groups = Json::array();
  for (const TaskGroup& g : c.groups) {
    groups.push_back(Json{{"id", text(g.id)},
                          {"title", text(g.title)},
                          {"archived", flag(g.archived)},
                          {"editedAt", editedAt(g.updatedAt)}});
  }
  Json sprints = Json::array();
  for (const Sprint& s : c.sprints) {
    sprints.push_back(Json{{"id", text(s.id)}, {"name", text(s.name)}, {"groupId", text(s.groupId)}});
  }
  Json statuses = Json::array();
  for (const CustomStatus& s : c.statuses) {
    statuses.push_back(Json{{"id", text(s.id)},
                            {"userId", text(s.userId)},
                            {"name", text(s.name)},
                            {"category", text(s.category)},
                            {"color", text(s.color)},
                            {"icon", text(s.icon)}});
  }
  Json workflow = Json::array();
  Json workflowTaskIds = Json::array();
  for (const WorkflowItem& w : c.workflowItems) {
    workflow.push_back(Json{{"type", text(w.workflowType)}, {"itemId", text(w.id)}});
    if (w.workflowType == QLatin1String(kTaskType)) workflowTaskIds.push_back(text(w.id));
  }
  return Json{{"tasks", std::move(tasks)},
              {"documents", std::move(documents)},
              {"taskGroups", std::move(groups)},
              {"sprints", std::move(sprints)},
              {"customStatuses", std::move(statuses)},
              {"workflowItems", std::move(workflow)},
              {"workflowTaskIds", std::move(workflowTaskIds)}};
}

bool EditorProjectionCache::Lists::sameAs(const Lists& o) const {
  return tasks.sameAs(o.tasks) && documents.sameAs(o.documents) && groups.sameAs(o.groups) &&
         sprints.sameAs(o.sprints) && statuses.sameAs(o.statuses) && workflowItems.sameAs(o.workflowItems);
}

std::shared_ptr<const Json> EditorProjectionCache::of(const DravelController& c) {
  Lists now{c.tasks, c.documents, c.groups, c.sprints, c.statuses, c.workflowItems};
  if (_value && _lists && _lists->sameAs(now)) return _value;
  _value = std::make_shared<const Json>(buildEditorProjection(c));
  _lists = std::move(now);
  return _value;
}

std::shared_ptr<const Json> editorProjection(DravelController& controller) {
  CacheHolder* holder = CacheHolder::find(&controller);
  if (!holder) holder = new CacheHolder(&controller);
  return holder->cache.of(controller);
}

}  // namespace dravel
