#include "app/data/store/memory_workspace_store.h"

#include <stdexcept>

namespace dravel {

QString MemoryWorkspaceStore::_key(const WorkspaceScope& scope, const QString& record) {
  return scope.origin.toString() + QChar(0) + scope.userId + QChar(0) + record;
}

QCoro::Task<std::optional<Json>> MemoryWorkspaceStore::read(WorkspaceScope scope, QString record) {
  const auto it = _records.constFind(_key(scope, record));
  if (it == _records.constEnd()) co_return std::nullopt;
  co_return *it;
}

QCoro::Task<> MemoryWorkspaceStore::writeAtomic(WorkspaceScope scope, QString record, Json map) {
  if (!map.is_object()) throw std::invalid_argument("record content must be a JSON object");
  _records.insert(_key(scope, record), std::move(map));
  co_return;
}

}  // namespace dravel
