// Records kept in memory only, for queues that must not touch the disk
// (the demo workspace's focus timer).
#pragma once

#include <QHash>

#include "app/data/workspace_store.h"

namespace dravel {

class MemoryWorkspaceStore final : public WorkspaceStore {
 public:
  [[nodiscard]] QCoro::Task<std::optional<Json>> read(WorkspaceScope scope, QString record) override;
  QCoro::Task<> writeAtomic(WorkspaceScope scope, QString record, Json map) override;

 private:
  [[nodiscard]] static QString _key(const WorkspaceScope& scope, const QString& record);
  QHash<QString, Json> _records;
};

}  // namespace dravel
