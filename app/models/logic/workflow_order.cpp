#include "app/models/logic/workflow_order.h"

#include <QHash>
#include <QSet>
#include <algorithm>

#include "app/models/base/errors.h"

namespace dravel {

namespace {

bool isValidRef(const WorkflowRef& ref) {
  const bool knownType =
      ref.type == QLatin1String(kWorkflowTypeTask) || ref.type == QLatin1String(kWorkflowTypeDocument) ||
      ref.type == QLatin1String(kWorkflowTypeGroup) || ref.type == QLatin1String(kWorkflowTypeSprint);
  return knownType && !ref.itemId.isEmpty();
}

void requireValid(const WorkflowRef& ref) {
  if (!isValidRef(ref)) throw FormatError(kInvalidWorkflowRef);
}

bool hasDuplicate(const std::vector<WorkflowRef>& refs) {
  QSet<WorkflowRef> seen;
  for (const WorkflowRef& ref : refs) {
    if (seen.contains(ref)) return true;
    seen.insert(ref);
  }
  return false;
}

std::vector<WorkflowRef> without(const std::vector<WorkflowRef>& order, const QSet<WorkflowRef>& dropped) {
  std::vector<WorkflowRef> kept;
  for (const WorkflowRef& ref : order) {
    if (!dropped.contains(ref)) kept.push_back(ref);
  }
  return kept;
}

}  // namespace

std::vector<WorkflowRef> applyWorkflowAction(const std::vector<WorkflowRef>& order, const QString& action,
                                             bool after, const std::optional<WorkflowRef>& item,
                                             const std::vector<WorkflowRef>& items, std::int64_t position,
                                             const std::optional<WorkflowRef>& target) {
  if (hasDuplicate(order)) throw FormatError(kDuplicateWorkflow);
  for (const WorkflowRef& ref : order) requireValid(ref);
  for (const WorkflowRef& ref : items) requireValid(ref);
  if (item) requireValid(*item);
  if (target) requireValid(*target);

  if (action == QLatin1String(kWorkflowActionClear)) return {};

  if (action == QLatin1String(kWorkflowActionAdd)) {
    if (!item || position < 0) throw FormatError(kInvalidWorkflowTarget);
    std::vector<WorkflowRef> next = without(order, {*item});
    const auto at = std::min<std::int64_t>(position, static_cast<std::int64_t>(next.size()));
    next.insert(next.begin() + at, *item);
    return next;
  }

  const QSet<WorkflowRef> present(order.begin(), order.end());
  const QSet<WorkflowRef> selected(items.begin(), items.end());
  const bool selectionValid =
      !items.empty() && static_cast<std::size_t>(selected.size()) == items.size() &&
      std::all_of(items.begin(), items.end(), [&](const WorkflowRef& ref) { return present.contains(ref); });
  if (!selectionValid) throw FormatError(kInvalidWorkflowSelection);

  if (action == QLatin1String(kWorkflowActionRemove)) return without(order, selected);
  if (action == QLatin1String(kWorkflowActionSection)) return order;
  if (action == QLatin1String(kWorkflowActionMove) && target && present.contains(*target)) {
    if (selected.contains(*target)) return order;
    std::vector<WorkflowRef> moving;
    std::vector<WorkflowRef> rest;
    for (const WorkflowRef& ref : order) (selected.contains(ref) ? moving : rest).push_back(ref);
    const auto targetAt = std::find(rest.begin(), rest.end(), *target) - rest.begin();
    rest.insert(rest.begin() + targetAt + (after ? 1 : 0), moving.begin(), moving.end());
    return rest;
  }
  throw FormatError(kInvalidWorkflowTarget);
}

WorkflowSections applyWorkflowSections(const std::vector<WorkflowRef>& newOrder,
                                       const WorkflowSections& sections, const QString& action,
                                       const std::optional<WorkflowRef>& item,
                                       const std::vector<WorkflowRef>& items,
                                       const std::optional<QString>& section) {
  QSet<WorkflowRef> touched;
  std::optional<QString> wanted = section;
  if (action == QLatin1String(kWorkflowActionAdd)) {
    if (item) touched.insert(*item);
    wanted = QString::fromLatin1(kWorkflowSectionFocus);
  } else if (action == QLatin1String(kWorkflowActionMove) ||
             action == QLatin1String(kWorkflowActionSection)) {
    touched = QSet<WorkflowRef>(items.begin(), items.end());
  }

  QHash<WorkflowRef, QString> current;
  for (const auto& [ref, name] : sections) current.insert(ref, name);

  WorkflowSections next;
  next.reserve(newOrder.size());
  for (const WorkflowRef& ref : newOrder) {
    if (!wanted || !touched.contains(ref)) {
      next.emplace_back(ref, current.value(ref, QString::fromLatin1(kWorkflowSectionFocus)));
    } else {
      next.emplace_back(
          ref, QString::fromLatin1(*wanted == QLatin1String(kWorkflowSectionWatch) ? kWorkflowSectionWatch
                                                                                   : kWorkflowSectionFocus));
    }
  }
  return next;
}

}  // namespace dravel
