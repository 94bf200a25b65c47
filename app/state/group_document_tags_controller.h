// The document-tag views of the groups: which tags the documents linked to a
// group carry, loaded per group and invalidated when access changes.
#pragma once

#include <QString>
#include <optional>

namespace dravel {

struct Workspace;

class GroupDocumentTagsController {
 public:
  virtual ~GroupDocumentTagsController() = default;
  // Takes the groups, tags and (when loaded) documents of a loaded workspace.
  virtual void updateProjection(const Workspace& workspace) = 0;
  // Starts reloading the tag view of one group.
  virtual void load(const QString& groupId) = 0;
  // Reloads every view it holds, without waiting.
  virtual void reloadAll() = 0;
  // One group, or every known group when none is given.
  virtual void invalidate(const std::optional<QString>& groupId = std::nullopt) = 0;
  // Stops listening to the shared group-document-tag cache.
  virtual void detach() = 0;
};

}  // namespace dravel
