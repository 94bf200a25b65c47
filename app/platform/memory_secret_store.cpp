#include "app/platform/memory_secret_store.h"

namespace dravel {

QCoro::Task<std::optional<QString>> MemorySecretStore::read(QString name) {
  const auto it = _entries.constFind(name);
  if (it == _entries.constEnd()) co_return std::nullopt;
  co_return *it;
}

QCoro::Task<> MemorySecretStore::write(QString name, QString value) {
  _entries.insert(name, value);
  co_return;
}

QCoro::Task<> MemorySecretStore::remove(QString name) {
  _entries.remove(name);
  co_return;
}

}  // namespace dravel
