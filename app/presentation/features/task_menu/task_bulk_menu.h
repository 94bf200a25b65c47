// The menu of a selection of several items: the same actions as the task
// menu applied to every selected task one by one, and one report toast of
// what changed with an undo.
#pragma once

#include <QCoro/QCoroTask>
#include <QPoint>
#include <QWidget>
#include <functional>
#include <optional>

#include "app/presentation/features/task_menu/task_menu_types.h"
#include "app/state/tasks/task_bulk_actions.h"
#include "app/ui/foundation/dv_palette.h"
#include "app/ui/overlays/dv_menu_item.h"

namespace dravel {

class DravelController;

inline constexpr int kBulkMenuWidth = 240;
inline constexpr int kBulkReportMs = 8000;
inline constexpr int kBulkFailedReportMs = 12000;
inline constexpr int kBulkRevertReportMs = 4000;

// The entries of the bulk menu for the selection as it is now.
[[nodiscard]] std::vector<DvMenuItem> taskBulkMenuItems(DravelController& controller,
                                                        const TaskBulkSelection& selection, bool hasSelect,
                                                        bool hasNotes);

// The report's tone and how long it stays.
[[nodiscard]] DvTone taskBulkReportTone(const TaskBulkResult& result);
[[nodiscard]] int taskBulkReportMs(const TaskBulkResult& result);

QCoro::Task<> showTaskBulkMenu(QWidget* context, DravelController& controller,
                               std::optional<QPoint> globalPosition, std::function<void()> onSelect,
                               TaskBulkSelection selection, TaskItem task, TaskNotesPresenter showNotes = {});

// Runs `action` and shows its report, with "Deshacer" when something changed.
QCoro::Task<> taskBulkReport(QWidget* context, std::function<QCoro::Task<TaskBulkResult>()> action,
                             TaskBulkVerbs verbs, int others);

}  // namespace dravel
