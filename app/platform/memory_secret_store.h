// A secure-store stand-in that keeps its entries in memory, for code that
// runs without the platform store (demo mode, tests, benchmarks).
#pragma once

#include <QHash>
#include <QString>

#include "app/platform/secure_secret_store.h"

namespace dravel {

class MemorySecretStore final : public SecureSecretStore {
 public:
  [[nodiscard]] QCoro::Task<std::optional<QString>> read(QString name) override;
  QCoro::Task<> write(QString name, QString value) override;
  QCoro::Task<> remove(QString name) override;

  [[nodiscard]] const QHash<QString, QString>& entries() const { return _entries; }

 private:
  QHash<QString, QString> _entries;
};

}  // namespace dravel
