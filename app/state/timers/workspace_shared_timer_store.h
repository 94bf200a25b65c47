// The device's own copy of the shared timer, for when the server keeps
// none: one encrypted record of the signed-in account.
#pragma once

#include <QCoro/QCoroTask>
#include <memory>
#include <optional>

#include "app/data/workspace_store.h"
#include "app/models/json/json.h"
#include "app/models/records/workspace.h"

namespace dravel {

inline constexpr auto kSharedTimerLocalRecord = "shared-timer-local";

class WorkspaceSharedTimerStore {
 public:
  WorkspaceSharedTimerStore(std::shared_ptr<WorkspaceStore> store, WorkspaceScope scope)
      : _store(std::move(store)), _scope(std::move(scope)) {}

  // The stored map, or none when it was never written.
  [[nodiscard]] QCoro::Task<std::optional<Json>> read();
  QCoro::Task<> write(Json map);

 private:
  std::shared_ptr<WorkspaceStore> _store;
  WorkspaceScope _scope;
};

}  // namespace dravel
