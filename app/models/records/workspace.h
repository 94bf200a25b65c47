// The result of one load of an account's workspace, and the scope (server
// origin and user) that names one account's local data.
#pragma once

#include <QString>
#include <QUrl>
#include <optional>
#include <set>
#include <vector>

#include "app/models/json/json.h"
#include "app/models/records/calendar_item.h"
#include "app/models/records/flashcard.h"
#include "app/models/records/task_document.h"
#include "app/models/records/task_group.h"
#include "app/models/records/task_item.h"
#include "app/models/records/workflow_item.h"

namespace dravel {

// Every list the client shows and the account's settings. The core lists
// (tasks to statuses) load or fail together; every other group carries its
// own error text, and a consumer treats a group whose error is set as not
// loaded (keeping what it had) rather than as empty on the server.
// Built once and not changed afterwards; copy a list before changing it.
struct Workspace {
  std::vector<TaskItem> tasks;
  std::vector<TaskGroup> groups;
  std::vector<Sprint> sprints;
  std::vector<CustomStatus> statuses;
  std::vector<FocusTag> tags;
  std::optional<QString> tagsError;
  std::vector<WorkflowItem> workflowItems;
  std::optional<QString> workflowError;
  std::vector<CanvasColumn> columns;
  std::optional<QString> columnsError;
  std::vector<TaskDocument> documents;
  std::optional<QString> documentsError;
  std::vector<CalendarItem> calendarItems;
  std::optional<QString> calendarError;
  bool calendarTruncated = false;
  std::vector<FlashcardDeck> decks;
  std::vector<FlashcardItem> cards;
  // Ordered, so a workspace always writes its hidden decks alike.
  std::set<QString> hiddenDeckIds;
  bool flashcardsHasMore = false;
  std::optional<QString> flashcardsError;
  std::optional<QString> settingsTheme;
  // The account's shared configuration, a JSON object.
  std::optional<Json> settingsConfig;
  std::optional<QString> settingsError;

  // A workspace of these tasks with every other field at its empty default.
  [[nodiscard]] static Workspace fromTasks(std::vector<TaskItem> tasks);

  friend bool operator==(const Workspace&, const Workspace&) = default;
};

// The local data of one account on one server. The encrypted store refuses
// a scope with an empty user id or an origin without a host.
struct WorkspaceScope {
  // Scheme, host and port of the server.
  QUrl origin;
  QString userId;
};

// The text that names a server origin wherever one is keyed, digested or
// sent: scheme, "://", host (ASCII form, an IPv6 address in brackets) and,
// when not the scheme's default, ":" and port; no path, no trailing slash.
[[nodiscard]] QString originText(const QUrl& origin);

}  // namespace dravel
