// The workspace screen showing the workflow view on a flow of given entries.
#pragma once

#include <utility>
#include <vector>

#include "app/models/records/workflow_item.h"
#include "tests/presentation/workspace/workspace_screen_fixture.h"

namespace dravel::test {

class WorkflowScreenFixture : public WorkspaceScreenFixture {
 protected:
  void openFlow(std::vector<WorkflowItem> items, int width = 1280) {
    controller->workflowItems = RowList<WorkflowItem>::of(std::move(items));
    open(width);
    session().fields().view = 1;
    resync();
    ASSERT_NE(screen->workflowView(), nullptr);
  }
  void resync() {
    screen->sync();
    settle();
  }
};

}  // namespace dravel::test
