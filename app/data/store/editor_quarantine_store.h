// The editor's private drafts of one account: content that could not be
// saved, kept encrypted on this device per task or document, with versions.
#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "app/data/workspace_store.h"
#include "app/models/records/workspace.h"

namespace dravel {

inline constexpr char kEditorQuarantineRecord[] = "editor-quarantine";
inline constexpr char kQuarantineAccessDenied[] = "Acceso a borrador no disponible";
inline constexpr char kQuarantineInvalid[] = "Cuarentena inválida";
inline constexpr char kQuarantineVersionInvalid[] = "Versión inválida";

// One private draft as read back.
struct EditorQuarantine {
  QString html;
  std::int64_t version = 0;

  friend bool operator==(const EditorQuarantine&, const EditorQuarantine&) = default;
};

// A light view over the account's record; made per use. Every operation
// through any view of the same store object runs after the previous one.
class EditorQuarantineStore final {
 public:
  using CurrencyTest = std::function<bool()>;
  using AccessTest = std::function<bool(const QString& kind, const QString& id)>;

  EditorQuarantineStore(std::shared_ptr<WorkspaceStore> store, WorkspaceScope scope, CurrencyTest isCurrent,
                        AccessTest canAccess);

  // None when the resource has no draft. Fails with StoreStateError when
  // access is lost, FormatError on a damaged record.
  [[nodiscard]] QCoro::Task<std::optional<EditorQuarantine>> read(QString kind, QString id);
  // The new version: the last one given out for the resource plus one.
  [[nodiscard]] QCoro::Task<std::int64_t> save(QString kind, QString id, QString html);
  // True when the draft of exactly that version was removed.
  [[nodiscard]] QCoro::Task<bool> discard(QString kind, QString id, std::int64_t version);

 private:
  struct Shared;
  std::shared_ptr<Shared> _shared;
};

}  // namespace dravel
