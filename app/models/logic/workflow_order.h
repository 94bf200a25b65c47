// The local result of a workflow-list action (clear, add, remove, section,
// move): the new order of references and the section of each entry.
#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "app/models/records/workflow_item.h"

namespace dravel {

inline constexpr char kWorkflowActionClear[] = "clear";
inline constexpr char kWorkflowActionAdd[] = "add";
inline constexpr char kWorkflowActionRemove[] = "remove";
inline constexpr char kWorkflowActionSection[] = "section";
inline constexpr char kWorkflowActionMove[] = "move";

inline constexpr char kDuplicateWorkflow[] = "Flujo duplicado";
inline constexpr char kInvalidWorkflowSelection[] = "Selección inválida";
inline constexpr char kInvalidWorkflowTarget[] = "Destino inválido";

// The section of each entry, in the order of the list it was built from.
using WorkflowSections = std::vector<std::pair<WorkflowRef, QString>>;

// The new order after `action`. Throws FormatError with "Flujo duplicado",
// "Identidad de Workflow inválida", "Selección inválida" or "Destino
// inválido", checked in that order.
[[nodiscard]] std::vector<WorkflowRef> applyWorkflowAction(const std::vector<WorkflowRef>& order,
                                                           const QString& action, bool after,
                                                           const std::optional<WorkflowRef>& item,
                                                           const std::vector<WorkflowRef>& items,
                                                           std::int64_t position,
                                                           const std::optional<WorkflowRef>& target);

// The section of every entry of `newOrder` (the result of
// applyWorkflowAction) after `action`; entries no longer listed are dropped.
[[nodiscard]] WorkflowSections applyWorkflowSections(const std::vector<WorkflowRef>& newOrder,
                                                     const WorkflowSections& sections, const QString& action,
                                                     const std::optional<WorkflowRef>& item,
                                                     const std::vector<WorkflowRef>& items,
                                                     const std::optional<QString>& section);

}  // namespace dravel
