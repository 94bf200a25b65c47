// The account's records on the local disk: one AES-256-GCM file per record
// and scope, under a per-scope key held in the platform secure store.
#pragma once

#include <QByteArray>
#include <QString>
#include <memory>
#include <string>

#include "app/data/workspace_store.h"
#include "app/models/base/errors.h"
#include "app/platform/secure_secret_store.h"
#include "app/platform/serial_chain.h"

namespace dravel {

inline constexpr auto kInvalidStoreScopeMessage = "Ámbito de almacenamiento inválido";
inline constexpr auto kStoreKeyMissingMessage = "No se encuentra la clave del almacenamiento local";
inline constexpr auto kStoreKeyInvalidMessage = "Clave local inválida";
inline constexpr auto kStoreVersionUnknownMessage = "Versión local desconocida";

// A bad record name or scope; nothing was touched.
class StoreArgumentError : public StoreError {
 public:
  using StoreError::StoreError;
};

// The scope's key is missing or unusable.
class StoreStateError : public StoreError {
 public:
  using StoreError::StoreError;
};

// A record file of a version this client does not know.
class StoreFormatError : public StoreError {
 public:
  using StoreError::StoreError;
};

// Reads, writes and purges run one at a time in call order across all
// scopes and records; a failing operation reports only to its own caller.
// The store must outlive the operations it has started.
class EncryptedWorkspaceStore final : public WorkspaceStore {
 public:
  static constexpr auto kKeyEntryPrefix = "dravel-workspace-";
  static constexpr auto kSnapshotRecord = "snapshot";

  // Touches nothing on disk; the folder is created by the first write.
  EncryptedWorkspaceStore(QString directory, std::shared_ptr<SecureSecretStore> secretStore);
  EncryptedWorkspaceStore(const EncryptedWorkspaceStore&) = delete;
  EncryptedWorkspaceStore& operator=(const EncryptedWorkspaceStore&) = delete;

  [[nodiscard]] QCoro::Task<std::optional<Json>> read(WorkspaceScope scope, QString record) override;
  // The workspace of the snapshot record, read from its text straight into
  // the records; none when it was never written. Fails like read() and
  // decodeWorkspace().
  [[nodiscard]] QCoro::Task<std::optional<Workspace>> readWorkspace(WorkspaceScope scope);
  // Replaces the record's file all-or-nothing; the old file stays until the
  // new one is complete on disk.
  QCoro::Task<> writeAtomic(WorkspaceScope scope, QString record, Json map) override;
  // Seals the text as it is, on the calling thread; the file is the one
  // writeAtomic makes for the map the text encodes.
  QCoro::Task<> writeAtomicText(WorkspaceScope scope, QString record, std::string text) override;
  // Deletes every file of the scope (records and leftover temporary files),
  // then the scope's key.
  QCoro::Task<> purge(WorkspaceScope scope);

  [[nodiscard]] const QString& directory() const { return _directory; }

 private:
  struct Location {
    QString digest;
    QString file;
  };

  // Validates the scope and record name; the digest names the scope's files
  // and key, so the plain user id never appears in a name.
  [[nodiscard]] Location _location(const WorkspaceScope& scope, const QString& record) const;
  [[nodiscard]] static QString _digest(const QString& text);
  [[nodiscard]] QCoro::Task<std::optional<QByteArray>> _key(QString digest, bool create);
  template <typename F>
  auto _serial(F operation) {
    return _chain.run(std::move(operation));
  }
  [[nodiscard]] static QCoro::Task<QByteArray> _sealInBackground(Json map, QByteArray key, QString aad);

  // The record's decrypted text, or none when it was never written.
  QCoro::Task<std::optional<QByteArray>> _plaintext(WorkspaceScope scope, QString record);
  QCoro::Task<std::optional<Json>> _read(WorkspaceScope scope, QString record);
  QCoro::Task<std::optional<Workspace>> _readWorkspace(WorkspaceScope scope);
  // Makes the folder and answers the scope's key, creating it only for a
  // scope without record files.
  QCoro::Task<QByteArray> _writeKey(Location location);
  QCoro::Task<> _write(WorkspaceScope scope, QString record, Json map);
  QCoro::Task<> _writeText(WorkspaceScope scope, QString record, std::string text);
  // Writes a temporary file, syncs it and renames it over the record's file.
  static void _replaceDurably(const Location& location, const QByteArray& text);
  QCoro::Task<> _purge(WorkspaceScope scope);

  QString _directory;
  std::shared_ptr<SecureSecretStore> _secretStore;
  SerialChain _chain;
};

// The record file's UTF-8 text for `map` sealed under `key` with the
// additional data `aad` ("<digest>:<record>"). Touches no store, so it can
// run on a worker thread; it seals every record, not only the snapshot.
[[nodiscard]] QByteArray sealSnapshot(const Json& map, const QByteArray& key, const QString& aad);
// The same for a record's content already encoded as JSON text.
[[nodiscard]] QByteArray sealRecordText(const std::string& plaintext, const QByteArray& key,
                                        const QString& aad);

}  // namespace dravel
