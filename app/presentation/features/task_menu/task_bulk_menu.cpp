#include "app/presentation/features/task_menu/task_bulk_menu.h"

#include <QClipboard>
#include <QDate>
#include <QGuiApplication>
#include <QSet>
#include <memory>

#include "app/models/logic/group_menu_texts.h"
#include "app/presentation/features/task_menu/task_context_menu.h"
#include "app/presentation/features/task_status/task_status_visual.h"
#include "app/presentation/view_support.h"
#include "app/state/controller/dravel_controller.h"
#include "app/ui/overlays/dv_dialog.h"
#include "app/ui/overlays/dv_menu.h"
#include "app/ui/overlays/dv_overlay.h"
#include "app/ui/overlays/dv_toast.h"

namespace dravel {

namespace {

const QDate kFirstDay(1900, 1, 1);
const QDate kLastDay(2100, 1, 1);

DvMenuItem entry(const char* id, const QString& label, char32_t glyph, bool enabled = true,
                 DvTone tone = DvTone::neutral) {
  return taskMenuEntry(id, label, glyph, enabled, tone);
}

template <typename Test>
bool any(const std::vector<TaskItem>& tasks, Test test) {
  return std::any_of(tasks.begin(), tasks.end(), test);
}

bool allCompleted(const std::vector<TaskItem>& tasks) {
  return !tasks.empty() && std::all_of(tasks.begin(), tasks.end(), [](const TaskItem& t) {
    return t.status == QLatin1String(kStatusCompleted);
  });
}

TaskBulkVerbs verbs(const char* one, const char* many) {
  return {QString::fromUtf8(one), QString::fromUtf8(many)};
}

QCoro::Task<> runUndo(QPointer<DvOverlayStack> overlay, DravelPalette palette,
                      std::function<QCoro::Task<TaskBulkResult>()> undo) {
  auto undoing = undo();
  const TaskBulkResult result = co_await std::move(undoing);
  if (!overlay || !overlay->window()) co_return;
  const bool failed = !result.failedTitles.isEmpty();
  DvToastOptions options{.tone = failed ? DvTone::danger : DvTone::neutral,
                         .durationMs = failed ? kBulkFailedReportMs : kBulkRevertReportMs,
                         .overlay = overlay,
                         .palette = palette};
  DvToast::show(overlay->window(),
                taskBulkMessage(verbs("revertida", "revertidas"), result, 0,
                                QStringLiteral("cambiadas después, sin tocar")),
                options);
}

}  // namespace

DvTone taskBulkReportTone(const TaskBulkResult& result) {
  if (!result.failedTitles.isEmpty()) return DvTone::danger;
  if (result.skipped == 0 && result.changed > 0) return DvTone::success;
  return DvTone::warning;
}

int taskBulkReportMs(const TaskBulkResult& result) {
  return result.failedTitles.isEmpty() ? kBulkReportMs : kBulkFailedReportMs;
}

std::vector<DvMenuItem> taskBulkMenuItems(DravelController& controller, const TaskBulkSelection& selection,
                                          bool hasSelect, bool hasNotes) {
  const TaskBulkActions actions(controller);
  const std::vector<TaskItem>& tasks = selection.tasks;
  const auto n = static_cast<int>(tasks.size());
  const int k = selection.otherCount;
  const bool free = !controller.guardedActionInFlight;
  std::vector<DvMenuItem> items;
  items.push_back(DvMenuItem::heading(QStringLiteral("%1 %2").arg(n).arg(
      n == 1 ? QStringLiteral("tarea seleccionada") : QStringLiteral("tareas seleccionadas"))));
  if (k > 0)
    items.push_back(
        DvMenuItem::heading(QStringLiteral("Solo tareas · %1 %2 más sin cambios")
                                .arg(k)
                                .arg(k == 1 ? QStringLiteral("elemento") : QStringLiteral("elementos"))));
  const QString pending = QString::fromLatin1(kStatusPending);
  const QString completed = QString::fromLatin1(kStatusCompleted);
  if (allCompleted(tasks))
    items.push_back(entry("reopen", QStringLiteral("Reabrir"), task_glyph::reopen,
                          free && any(tasks, [&](const TaskItem& t) {
                            return actions.canSetStatus(t, pending, std::nullopt);
                          })));
  else
    items.push_back(entry("complete", QStringLiteral("Completar"), task_glyph::complete,
                          free && any(tasks,
                                      [&](const TaskItem& t) {
                                        return t.status != completed &&
                                               actions.canSetStatus(t, completed, std::nullopt);
                                      }),
                          DvTone::success));
  const bool editable = free && any(tasks, [&](const TaskItem& t) { return actions.canEdit(t); });
  DvMenuItem status = entry("status", QStringLiteral("Estado"), task_glyph::status, editable);
  status.trailingGlyph = task_glyph::submenu;
  items.push_back(std::move(status));
  DvMenuItem urgency = entry("urgency", QStringLiteral("Urgencia"), task_glyph::urgency, editable);
  urgency.trailingGlyph = task_glyph::submenu;
  items.push_back(std::move(urgency));
  items.push_back(entry("date", QStringLiteral("Asignar fecha…"), task_glyph::date,
                        free && any(tasks, [&](const TaskItem& t) { return actions.canSetDate(t); })));
  items.push_back(DvMenuItem::divider());
  items.push_back(entry("duplicate", QStringLiteral("Duplicar"), task_glyph::duplicate,
                        free && any(tasks, [&](const TaskItem& t) { return actions.canDuplicate(t); })));
  DvMenuItem position = entry("position", QStringLiteral("Posición en el grupo"), task_glyph::position,
                              free && any(tasks, [&](const TaskItem& t) { return actions.canPosition(t); }));
  position.trailingGlyph = task_glyph::submenu;
  items.push_back(std::move(position));
  items.push_back(entry("note", QStringLiteral("Agregar nota"), task_glyph::note, n == 1 && hasNotes));
  items.push_back(entry("ai", QStringLiteral("Copiar para IA"), task_glyph::ai));
  if (hasSelect)
    items.push_back(entry("select", QStringLiteral("Quitar de la selección"), task_glyph::select));
  appendTaskMenuExtras(items, selection.extras);
  items.push_back(DvMenuItem::divider());
  items.push_back(entry("trash", QStringLiteral("Enviar a papelera"), task_glyph::trash,
                        free && any(tasks, [&](const TaskItem& t) { return actions.canTrash(t); }),
                        DvTone::danger));
  return items;
}

QCoro::Task<> taskBulkReport(QWidget* context, std::function<QCoro::Task<TaskBulkResult>()> action,
                             TaskBulkVerbs pair, int others) {
  const QPointer<DvOverlayStack> overlay(DvOverlayStack::of(context));
  const DravelPalette palette = context ? DravelPalette::of(context) : DravelPalette{};
  auto running = action();
  const TaskBulkResult result = co_await std::move(running);
  if (!overlay || !overlay->window()) co_return;
  DvToastOptions options{.tone = taskBulkReportTone(result),
                         .durationMs = taskBulkReportMs(result),
                         .overlay = overlay,
                         .palette = palette};
  if (result.undo) {
    options.actionLabel = QStringLiteral("Deshacer");
    options.onAction = [overlay, palette, undo = result.undo] {
      startCaught(runUndo(overlay, palette, undo), "undo a bulk change");
    };
  }
  DvToast::show(overlay->window(), taskBulkMessage(pair, result, others), options);
}

QCoro::Task<> showTaskBulkMenu(QWidget* contextWidget, DravelController& controller,
                               std::optional<QPoint> globalPosition, std::function<void()> onSelect,
                               TaskBulkSelection selection, TaskItem task, TaskNotesPresenter showNotes) {
  const QPointer<QWidget> context(contextWidget);
  // Lives until the report and its undo are done.
  const auto actions = std::make_shared<TaskBulkActions>(controller);
  std::vector<DvMenuItem> items = taskBulkMenuItems(controller, selection, bool(onSelect), bool(showNotes));
  TaskMenuAnchor anchor = taskMenuAnchor(contextWidget, globalPosition);
  const QPointer<QWidget> at(anchor.context());
  if (!at) co_return;
  DvMenuOptions menuOptions;
  menuOptions.width = kBulkMenuWidth;
  menuOptions.maxHeight = kTaskMenuMaxHeight;
  menuOptions.growToFit = true;
  auto choosing = showDvMenu(at, std::move(items), menuOptions);
  const std::optional<QString> chosen = co_await std::move(choosing);
  if (!chosen || !context) co_return;
  const QString id = *chosen;
  const int k = selection.otherCount;
  const std::vector<TaskItem> tasks = selection.tasks;
  const auto report = [&](std::function<QCoro::Task<TaskBulkResult>()> action, TaskBulkVerbs pair) {
    return taskBulkReport(context, std::move(action), std::move(pair), k);
  };

  if (const auto index = taskMenuExtraIndex(id)) {
    if (*index < selection.extras.size() && selection.extras[*index].onTap) selection.extras[*index].onTap();
  } else if (id == QLatin1String("complete")) {
    auto reporting = report(
        [actions, tasks] {
          return actions->setStatus(tasks, QString::fromLatin1(kStatusCompleted), std::nullopt, true);
        },
        verbs("completada", "completadas"));
    co_await std::move(reporting);
  } else if (id == QLatin1String("reopen")) {
    auto reporting =
        report([actions, tasks] { return actions->setStatus(tasks, QString::fromLatin1(kStatusPending)); },
               verbs("reabierta", "reabiertas"));
    co_await std::move(reporting);
  } else if (id == QLatin1String("status")) {
    const StatusAllowed allowed = [actions, tasks](const QString& status,
                                                   const std::optional<QString>& custom) {
      return any(tasks, [&](const TaskItem& t) { return actions->canSetStatus(t, status, custom); });
    };
    auto choosingStatus = taskSubmenu(
        at, taskStatusMenuItems(DravelPalette::of(context), controller, task, allowed), kStatusSubmenuWidth);
    const std::optional<QString> picked = co_await std::move(choosingStatus);
    const std::optional<StatusMenuValue> value = picked ? statusMenuValue(*picked) : std::nullopt;
    if (value && context) {
      auto reporting = report(
          [actions, tasks, value] { return actions->setStatus(tasks, value->status, value->customStatusId); },
          verbs("actualizada", "actualizadas"));
      co_await std::move(reporting);
    }
  } else if (id == QLatin1String("urgency")) {
    auto choosingUrgency = taskSubmenu(at, taskUrgencyMenuItems(), kUrgencySubmenuWidth);
    const std::optional<QString> picked = co_await std::move(choosingUrgency);
    if (picked && context) {
      const QString value = *picked;
      auto reporting = report([actions, tasks, value] { return actions->setUrgency(tasks, value); },
                              verbs("actualizada", "actualizadas"));
      co_await std::move(reporting);
    }
  } else if (id == QLatin1String("date")) {
    auto picking = showDvDatePicker(context, QDate::currentDate(), QStringLiteral("Fecha"),
                                    DvDateLimits{kFirstDay, kLastDay});
    const std::optional<QDate> day = co_await std::move(picking);
    if (day && context) {
      const QString text = day->toString(QStringLiteral("yyyy-MM-dd"));
      auto reporting = report([actions, tasks, text] { return actions->setDueDate(tasks, text); },
                              verbs("actualizada", "actualizadas"));
      co_await std::move(reporting);
    }
  } else if (id == QLatin1String("duplicate")) {
    auto reporting =
        report([actions, tasks] { return actions->duplicate(tasks); }, verbs("duplicada", "duplicadas"));
    co_await std::move(reporting);
  } else if (id == QLatin1String("position")) {
    std::vector<DvMenuItem> places{
        entry("moveFirst", QStringLiteral("Colocar de primeras"), task_glyph::position),
        entry("moveLast", QStringLiteral("Mandar de últimas"), task_glyph::moveLast)};
    auto choosingPlace = taskSubmenu(at, std::move(places), kPositionSubmenuWidth);
    const std::optional<QString> picked = co_await std::move(choosingPlace);
    if (picked && context) {
      const bool toTop = *picked == QLatin1String("moveFirst");
      auto reporting = report([actions, tasks, toTop] { return actions->moveInGroups(tasks, toTop); },
                              verbs("movida", "movidas"));
      co_await std::move(reporting);
    }
  } else if (id == QLatin1String("note")) {
    if (showNotes) showNotes(context, QStringLiteral("task"), task.id);
  } else if (id == QLatin1String("ai")) {
    QGuiApplication::clipboard()->setText(tasksAiCopyText(tasks, controller.groups.values()));
    const auto n = static_cast<int>(tasks.size());
    QString text = QStringLiteral("Copiado para IA: %1 %2")
                       .arg(n)
                       .arg(n == 1 ? QStringLiteral("tarea") : QStringLiteral("tareas"));
    if (k > 0) text += QStringLiteral(" (solo tareas)");
    if (context) DvToast::show(context, text, {.tone = DvTone::success});
  } else if (id == QLatin1String("select")) {
    if (onSelect) onSelect();
  } else if (id == QLatin1String("trash")) {
    auto onRemoved = selection.onRemoved;
    DravelController* owner = &controller;
    const auto alive = controller.aliveToken();
    const auto trashThenDrop = [actions, tasks, onRemoved, owner, alive]() -> QCoro::Task<TaskBulkResult> {
      return [](std::shared_ptr<TaskBulkActions> acting, std::vector<TaskItem> chosen,
                std::function<void(const QSet<QString>&)> removed, DravelController* controller,
                std::weak_ptr<bool> token) -> QCoro::Task<TaskBulkResult> {
        auto trashing = acting->trash(chosen);
        TaskBulkResult result = co_await std::move(trashing);
        if (token.expired()) co_return result;
        QSet<QString> gone;
        for (const TaskItem& t : chosen) {
          const QString resolved = controller->resolveTaskId(t.id);
          if (!controller->tasks.find([&](const TaskItem& live) { return live.id == resolved; }))
            gone.insert(t.id);
        }
        if (removed) removed(gone);
        co_return result;
      }(actions, tasks, onRemoved, owner, alive);
    };
    auto reporting = report(trashThenDrop, verbs("enviada a la papelera", "enviadas a la papelera"));
    co_await std::move(reporting);
  }
}

}  // namespace dravel
