#include "app/models/workspace.h"

namespace dravel {

Workspace Workspace::fromTasks(std::vector<TaskItem> tasks) {
  Workspace workspace;
  workspace.tasks = std::move(tasks);
  return workspace;
}

}  // namespace dravel
