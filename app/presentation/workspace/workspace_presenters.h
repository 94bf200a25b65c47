// The dialogs and views the workspace screen opens that other screens
// provide: the task detail, the document reader, the task form, the
// notes thread, the group dialogs, the settings and the content editors. Each is optional; while
// one is missing the screen's entry point for it does nothing beyond
// recording the recent item. Quick open is the screen's own unless one is
// given here.
#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "app/models/records/task_document.h"
#include "app/models/records/task_group.h"
#include "app/models/logic/focus_filters.h"
#include "app/models/records/task_item.h"
#include "app/presentation/workspace/content_editor_factory.h"

namespace dravel {

class DravelController;
struct EntityTabGuard;

// The presets a new task starts from.
struct TaskFormPresets {
  std::optional<QString> groupId;
  std::optional<QString> sprintId;
  QString status = QStringLiteral("pending");
  std::optional<QString> customStatusId;
  std::optional<QString> title;
};

// What a task or document view shown in a tab receives.
struct EntityTabContext {
  std::shared_ptr<EntityTabGuard> guard;
  // Closes the tab without asking the guard.
  std::function<void()> close;
  // Opens a task in a tab; none on narrow windows.
  std::function<void(const TaskItem&)> openTaskTab;
  // Opens a task in its detail dialog.
  std::function<void(const TaskItem&)> openTask;
};

struct WorkspacePresenters {
  // A modal task detail; `openInTab` is none below 640.
  std::function<void(QWidget* context, const TaskItem& task, std::function<void(const TaskItem&)> openInTab)>
      showTask;
  // The document reader dialog; `openInTab` is none below 640.
  std::function<void(QWidget* context, const TaskDocument& document,
                     std::function<void(const TaskDocument&)> openInTab)>
      showDocument;
  // The task form; completes when it closes; `onCreated` opens the new task.
  std::function<QCoro::Task<>(QWidget* context, TaskFormPresets presets,
                              std::function<void(const TaskItem&)> onCreated)>
      createTask;
  // The notes thread of a task, group, sprint or document, under the pressed `anchor`.
  std::function<void(QWidget* anchor, const QString& resourceType, const QString& resourceId)> showNotes;
  // Quick open with an initial query; none uses the screen's own.
  std::function<void(QWidget* context, const QString& query)> openQuick;
  // The settings dialog at a section (0 first, 7 the review of pending,
  // uncertain and refused changes); none leaves "Configuración" and the
  // review actions out.
  std::function<void(QWidget* context, int initialSection)> openSettings;
  // The full-area views of task and document tabs.
  std::function<QWidget*(const TaskItem& task, const EntityTabContext& context)> taskTabView;
  std::function<QWidget*(const TaskDocument& document, const EntityTabContext& context)> documentTabView;
  // A group's configuration and performance dialogs (the group menu, the focus board's settings).
  std::function<void(QWidget* context, const TaskGroup& group)> showGroupConfig;
  std::function<void(QWidget* context, const TaskGroup& group)> showGroupPerformance;
  // A group's share dialog (the card's "Compartir", the group menus).
  std::function<void(QWidget* context, const TaskGroup& group)> showGroupShare;
  // The calendar the focus board's "Calendario" embeds for its group and
  // filters, in `mode` (none: the calendar's default), reporting a new mode
  // through `onMode`; none shows the calendar's empty page.
  std::function<QWidget*(const QString& groupId, const FocusFilters& filters, std::optional<QString> mode,
                         std::function<void(std::optional<QString>)> onMode,
                         std::function<void(const TaskItem&)> openTask)>
      focusCalendarView;
  // A document's share dialog; none leaves "Compartir" out of the documents view.
  std::function<void(QWidget* context, const TaskDocument& document)> showDocumentShare;
  // The focus timer's bar of a group's focus board (its key "focus-timer-"
  // and the group id); the board places and owns it.
  std::function<QWidget*(const QString& groupId)> focusTimerBar;
  // The document reader over a task detail, for a document its content links to.
  std::function<void(QWidget* context, const TaskDocument& document, std::function<void(const TaskItem&)> onOpenTask)>
      showLinkedDocument;
  // The task and document content editors; empty leaves content read-only.
  ContentEditorFactory contentEditors;
  // A task window's request to the main window ("openInMain",
  // "openTaskWindow" with its body); true when the main window did it. None
  // in the main window.
  std::function<QCoro::Task<bool>(QString method, Json body)> taskWindowRequest;
};

}  // namespace dravel
