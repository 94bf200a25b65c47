// Putting a task, document, group or sprint on the workflow list or taking
// it off, from the toggles and menus that offer it.
#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <optional>

#include "app/models/records/workflow_item.h"

namespace dravel {

class DravelController;

inline constexpr auto kWorkflowToggleFailed = "No se pudo actualizar el flujo.";

// "remove" when `ref` stands on the workflow list, else "add"; none while the
// list may not be changed, a change of it is in flight or actions await review.
[[nodiscard]] std::optional<QString> workflowToggleAction(const DravelController& controller,
                                                          const WorkflowRef& ref);

// Makes that change (an addition goes to the top); when it fails and
// `context` is still there, shows the danger toast with the controller's
// workflow error or kWorkflowToggleFailed.
QCoro::Task<> toggleWorkflowLink(QPointer<QWidget> context, DravelController& controller, WorkflowRef ref);

}  // namespace dravel
