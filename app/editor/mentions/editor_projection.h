// The mention catalogue an open editor hands to its page: the workspace's
// tasks, documents, groups, sprints, custom statuses and workflow entries in
// the controller's order, as one shared JSON value.
#pragma once

#include <QObject>
#include <memory>
#include <optional>

#include "app/models/json/json.h"
#include "app/state/controller/dravel_controller.h"

namespace dravel {

// Builds the catalogue from the controller's lists.
[[nodiscard]] Json buildEditorProjection(const DravelController& controller);

// Keeps the last catalogue and hands out that same value while the lists it
// reads are the same shared lists (the controller replaces lists, never edits them).
class EditorProjectionCache {
 public:
  [[nodiscard]] std::shared_ptr<const Json> of(const DravelController& controller);

 private:
  struct Lists {
    RowList<TaskItem> tasks;
    RowList<TaskDocument> documents;
    RowList<TaskGroup> groups;
    RowList<Sprint> sprints;
    RowList<CustomStatus> statuses;
    RowList<WorkflowItem> workflowItems;
    [[nodiscard]] bool sameAs(const Lists& other) const;
  };
  std::optional<Lists> _lists;
  std::shared_ptr<const Json> _value;
};

// The catalogue of `controller`, from a cache that lives as long as it.
[[nodiscard]] std::shared_ptr<const Json> editorProjection(DravelController& controller);

}  // namespace dravel
