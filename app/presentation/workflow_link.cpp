#include "app/presentation/workflow_link.h"

#include <algorithm>
#include <vector>

#include "app/state/controller/dravel_controller.h"
#include "app/ui/overlays/dv_toast.h"

namespace dravel {

namespace {

constexpr auto kAdd = "add";
constexpr auto kRemove = "remove";

bool onWorkflowList(const DravelController& controller, const WorkflowRef& ref) {
  return std::any_of(
      controller.workflowItems.begin(), controller.workflowItems.end(),
      [&](const WorkflowItem& item) { return item.workflowType == ref.type && item.id == ref.itemId; });
}

}  // namespace

std::optional<QString> workflowToggleAction(const DravelController& controller, const WorkflowRef& ref) {
  if (!controller.canMutateWorkflow() || controller.workflowBusy || !controller.uncertainActions().empty())
    return std::nullopt;
  return QString::fromUtf8(onWorkflowList(controller, ref) ? kRemove : kAdd);
}

QCoro::Task<> toggleWorkflowLink(QPointer<QWidget> context, DravelController& controller, WorkflowRef ref) {
  const std::optional<QString> action = workflowToggleAction(controller, ref);
  if (!action) co_return;
  const bool removing = *action == QLatin1String(kRemove);
  // Through the replaceable operations: a task window sends them to its hub.
  auto changing = removing ? controller.removeFromWorkflow({ref}) : controller.addToWorkflow(ref, 0);
  const bool changed = co_await std::move(changing);
  if (changed || !context) co_return;
  DvToastOptions options;
  options.tone = DvTone::danger;
  DvToast::show(context, controller.workflowActionError.value_or(QString::fromUtf8(kWorkflowToggleFailed)),
                options);
}

}  // namespace dravel
