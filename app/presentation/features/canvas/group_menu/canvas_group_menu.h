// The run of group actions every group menu shares (the canvas card's and
// the focus board's settings menu), the runner behind it with its pickers,
// confirmations and toasts, and the share dialog's entry point.
#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "app/models/records/task_group.h"
#include "app/ui/foundation/dv_palette.h"
#include "app/ui/overlays/dv_menu_item.h"

namespace dravel {

class DravelController;

// The dialogs other screens provide; an entry whose dialog is missing is
// shown disabled. `review` opens the review of pending changes.
struct GroupMenuServices {
  std::function<void(QWidget* context, const TaskGroup& group)> showConfig;
  std::function<void(QWidget* context, const TaskGroup& group)> showPerformance;
  std::function<void(QWidget* context, const TaskGroup& group)> showShare;
  std::function<void()> review;
};

// The shared tail for the group; `withConfig` false leaves "config" out (the focus board).
[[nodiscard]] std::vector<DvMenuItem> groupExtraItems(DravelController& controller, const TaskGroup& group,
                                                      const GroupMenuServices& services,
                                                      bool withConfig = true);

// Runs a tail entry's action; any other id does nothing. Toasts and dialogs
// appear over `context` while it lives.
QCoro::Task<> runGroupMenu(QPointer<QWidget> context, DravelController& controller,
                           GroupMenuServices services, QString id, TaskGroup group);

// The share dialog of the group; nothing while no screen provides it.
void showGroupShare(QWidget* context, const GroupMenuServices& services, const TaskGroup& group);

// What "Completar Todo" and "Limpiar" report: `targets` tasks the run would
// change, `changed` of them changed afterwards.
enum class GroupBulkKind { complete, clear };
struct GroupBulkOutcome {
  QString message;
  DvTone tone = DvTone::neutral;
  friend bool operator==(const GroupBulkOutcome&, const GroupBulkOutcome&) = default;
};
[[nodiscard]] GroupBulkOutcome groupBulkOutcome(GroupBulkKind kind, int targets, int changed,
                                                const std::optional<QString>& error);

}  // namespace dravel
