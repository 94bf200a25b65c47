// Entries of the flow for the workflow view's tests.
#pragma once

#include "app/models/records/workflow_item.h"

namespace dravel::test {

// An entry titled "Entrada <id>".
inline WorkflowItem entry(const char* type, const QString& id,
                          WorkflowSection section = WorkflowSection::focus) {
  WorkflowItem e;
  e.workflowType = QString::fromLatin1(type);
  e.id = id;
  e.title = QStringLiteral("Entrada ") + id;
  e.section = section;
  return e;
}

}  // namespace dravel::test
