// The platform's secure key/value store, by entry name. Every operation is
// asynchronous; a missing entry reads as none, and every other failure of
// the platform store passes to the caller.
#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <optional>

namespace dravel {

class SecureSecretStore {
public:
  virtual ~SecureSecretStore() = default;
  [[nodiscard]] virtual QCoro::Task<std::optional<QString>> read(QString name) = 0;
  virtual QCoro::Task<> write(QString name, QString value) = 0;
  virtual QCoro::Task<> remove(QString name) = 0;
};

}  // namespace dravel
