// The bodies of writes before they are sent: drafts of new tasks, groups,
// sprints and documents, patches of existing ones, and the checks every task
// write passes before it leaves the client.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

#include "app/models/json/json.h"
#include "app/models/records/task_item.h"

namespace dravel {

struct TaskDraft {
  QString title;
  QString description;
  QString urgency;
  QString status;
  // Year-month-day.
  std::optional<QString> dueDate;
  std::optional<QString> groupId;
  std::optional<QString> sprintId;
  std::optional<QString> customStatusId;
  QStringList assigneeUserIds;
  // Profiles of the chosen assignees, only to paint the optimistic local task.
  std::vector<FocusAssignee> assignees;

  [[nodiscard]] Json toJson() const;
};

// A change of task fields: task JSON key -> new value (null clears), in the
// order the keys were put in.
struct TaskPatch {
  Json fields = Json::object();
};

struct GroupDraft {
  std::int64_t columnIndex = 0;
  std::optional<std::int64_t> positionInColumn;
  QString title;
  std::optional<QString> description;
  std::optional<QString> color;

  [[nodiscard]] Json toJson() const;
};

struct GroupPatch {
  std::optional<QString> title;
  std::optional<QString> description;
  std::optional<QString> color;
  std::optional<bool> focusSubcategoriesEnabled;

  [[nodiscard]] Json toJson() const;
};

struct SprintDraft {
  std::optional<QString> groupId;
  QString name;

  // `id` is the sprint id the client made, or none (written as null).
  [[nodiscard]] Json toJson(const std::optional<QString>& id) const;
};

struct SprintPatch {
  std::optional<QString> name;
  std::optional<QString> icon;

  [[nodiscard]] Json toJson() const;
};

struct DocumentDraft {
  QString title;
  QStringList linkedGroupIds;
  QStringList linkedTaskIds;
  QStringList tagIds;
  QString status;
  std::optional<QString> customStatusId;
  QString urgency;
  std::optional<bool> isFavorite;

  [[nodiscard]] Json toJson() const;
};

struct DocumentPatch {
  // Writes "customStatusId": null first.
  bool clearCustomStatus = false;
  std::optional<QString> title;
  std::optional<QString> status;
  std::optional<QString> customStatusId;
  std::optional<QString> urgency;
  std::optional<QStringList> linkedGroupIds;
  std::optional<QStringList> linkedTaskIds;
  std::optional<QStringList> tagIds;
  std::optional<bool> isFavorite;
  std::optional<bool> skipWorkflowCheck;
  std::optional<bool> isBlocked;
  std::optional<QString> blockingReason;

  [[nodiscard]] Json toJson() const;
  // Reads a stored patch back; a value of the wrong type throws FormatError.
  [[nodiscard]] static DocumentPatch fromJson(const Json& map);

  friend bool operator==(const DocumentPatch&, const DocumentPatch&) = default;
};

// Throws DravelException (400) for a blank title or an unknown status.
void validateTaskDraft(const TaskDraft& draft);

// The optimistic-concurrency body of PUT /api/tasks/<id>: the patch followed
// by "expectedFields" with the values the client last knew. Throws
// DravelException for a patch it refuses.
[[nodiscard]] Json taskPatchBody(const TaskItem& task, const TaskPatch& patch);

// "/api/contacts/suggestions?q=<query>&limit=<1..20>"; the query is used as given.
[[nodiscard]] QString contactSuggestionsPath(const QString& query, std::int64_t limit);

// A text as a URI query component: UTF-8, space as "+", every byte other than
// letters, digits and - . _ ~ percent-encoded.
[[nodiscard]] QString encodeQueryComponent(const QString& text);

// A text as a URI path component: UTF-8, every byte other than letters,
// digits and - _ . ! ~ * ' ( ) percent-encoded.
[[nodiscard]] QString encodePathComponent(const QString& text);

}  // namespace dravel
