// What the hub and a task window say to each other: the method names, the
// texts every window shows alike, the capability names and the snapshot's
// shared lists.
#pragma once

#include <QString>
#include <optional>

#include "app/models/json/json.h"
#include "app/models/records/calendar_item.h"
#include "app/models/records/flashcard.h"
#include "app/models/records/task_document.h"
#include "app/models/records/task_group.h"
#include "app/models/records/task_item.h"
#include "app/models/records/workflow_item.h"
#include "app/models/records/workspace.h"
#include "app/state/controller/row_list.h"
#include "app/windows/window_channels.h"

namespace dravel::task_window {

// Requests of a window to the hub.
inline constexpr auto kHello = "hello";
inline constexpr auto kBye = "bye";
inline constexpr auto kUpdateTask = "updateTask";
inline constexpr auto kUpdateStatus = "updateStatus";
inline constexpr auto kUpdateSubtaskStatus = "updateSubtaskStatus";
inline constexpr auto kTrashTask = "trashTask";
inline constexpr auto kRefresh = "refresh";
inline constexpr auto kGuardedAction = "guardedAction";
inline constexpr auto kCreateSprint = "createSprint";
inline constexpr auto kAddWorkflow = "addWorkflow";
inline constexpr auto kRemoveWorkflow = "removeWorkflow";
inline constexpr auto kOpenInMain = "openInMain";
inline constexpr auto kOpenTaskWindow = "openTaskWindow";
inline constexpr auto kOpenSettings = "openSettings";
inline constexpr auto kGet = "get";

// Commands of the hub to a window.
inline constexpr auto kSnapshot = "snapshot";
inline constexpr auto kSessionEnded = "sessionEnded";
inline constexpr auto kClose = "close";
inline constexpr auto kFocus = "focus";

inline constexpr auto kMultiWindowMarker = "multi_window";
inline constexpr auto kTaskKind = "task";

// The capability names of a snapshot.
inline constexpr const char* kCapabilityNames[] = {"edit",  "editGroup", "editTags",       "assign",
                                                   "trash", "workflow",  "scheduleBlocked"};

inline const QString kSaveFailed = QStringLiteral("No se pudo guardar.");
inline const QString kMainSilent = QStringLiteral("La ventana principal no responde; el cambio no se guardó.");
inline const QString kFromMainWindow = QStringLiteral("Esta acción se hace desde la ventana principal.");
inline const QString kTaskGone = QStringLiteral("Tarea no disponible.");
inline const QString kStillSaving = QStringLiteral("Todavía se está guardando un cambio. Espera un momento.");

// The main controller's lists at one moment, shared with the windows. The
// hub attaches them to snapshots only (pushed or in a hello's answer).
struct SnapshotLists {
  RowList<TaskItem> tasks;
  RowList<TaskGroup> groups;
  RowList<Sprint> sprints;
  RowList<CustomStatus> statuses;
  RowList<FocusTag> tags;
  RowList<WorkflowItem> workflowItems;
  RowList<CanvasColumn> columns;
  RowList<TaskDocument> documents;
  RowList<CalendarItem> calendarItems;
  RowList<FlashcardDeck> decks;
  RowList<FlashcardItem> cards;
  // The snapshot's fields as its text says them, built once: a window in this
  // process takes them without reading the text back.
  Json fields = Json::object();
};

// A request: its method and body in the envelope every request carries.
[[nodiscard]] inline Json request(const char* method, const QString& windowId, const QString& taskId,
                                  std::uint64_t epoch, Json body = Json::object()) {
  return Json{{"method", method},
              {"windowId", json::toStd(windowId)},
              {"taskId", json::toStd(taskId)},
              {"epoch", epoch},
              {"body", std::move(body)}};
}

[[nodiscard]] inline Json answer(bool ok, std::optional<QString> error = std::nullopt, Json data = nullptr) {
  Json made{{"ok", ok}, {"error", nullptr}, {"data", std::move(data)}};
  if (error) made["error"] = json::toStd(*error);
  return made;
}

[[nodiscard]] inline WindowMessage message(const Json& value, std::shared_ptr<const void> attachment = {}) {
  const std::string text = json::compact(value);
  return WindowMessage{QByteArray(text.data(), static_cast<qsizetype>(text.size())), std::move(attachment)};
}

// The plain agreement, written once: windows send it for every push.
[[nodiscard]] inline WindowMessage agreed() {
  static const QByteArray text = [] {
    const std::string made = json::compact(answer(true));
    return QByteArray(made.data(), static_cast<qsizetype>(made.size()));
  }();
  return WindowMessage{text, {}};
}

// The text parsed as an object; an empty object when it is not one.
[[nodiscard]] inline Json parse(const QByteArray& text) {
  Json value = parseJsonBounded(std::string_view(text.constData(), static_cast<std::size_t>(text.size())), false);
  return value.is_object() ? value : Json::object();
}

}  // namespace dravel::task_window
