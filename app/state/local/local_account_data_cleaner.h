// Removes what an account left on this device: its encrypted records and
// key, the recent items and the device preference files and folders.
#pragma once

#include <QCoro/QCoroTask>
#include <memory>

#include "app/data/workspace_store.h"
#include "app/state/prefs/device_preference_file.h"

namespace dravel {

class RecentItems;

class LocalAccountDataCleaner {
 public:
  virtual ~LocalAccountDataCleaner() = default;
  // Never fails; a step that fails is reported and skipped.
  virtual QCoro::Task<> wipe(WorkspaceScope scope, std::shared_ptr<WorkspaceStore> store) = 0;
};

inline constexpr auto kLocalCleanupIncompletePrefix = "Limpieza local incompleta: ";

class PlatformLocalAccountDataCleaner final : public LocalAccountDataCleaner {
 public:
  explicit PlatformLocalAccountDataCleaner(RecentItems* recentItems = nullptr,
                                           StorageFolderProvider folder = platformStorageFolder());

  QCoro::Task<> wipe(WorkspaceScope scope, std::shared_ptr<WorkspaceStore> store) override;

 private:
  // None: the process's list.
  RecentItems* _recentItems;
  StorageFolderProvider _folder;
};

}  // namespace dravel
