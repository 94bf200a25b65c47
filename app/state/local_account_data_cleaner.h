// Wipes what an account left on this device once the account is deleted.
#pragma once

#include <QCoro/QCoroTask>
#include <memory>

#include "app/data/workspace_store.h"
#include "app/models/workspace.h"

namespace dravel {

class LocalAccountDataCleaner {
 public:
  virtual ~LocalAccountDataCleaner() = default;
  // Never fails; each failed step is reported and skipped.
  virtual QCoro::Task<> wipe(WorkspaceScope scope, std::shared_ptr<WorkspaceStore> store) = 0;
};

class PlatformLocalAccountDataCleaner final : public LocalAccountDataCleaner {
 public:
  QCoro::Task<> wipe(WorkspaceScope scope, std::shared_ptr<WorkspaceStore> store) override;
};

}  // namespace dravel
