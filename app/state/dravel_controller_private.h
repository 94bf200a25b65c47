// Helpers shared by the controller's source files; not for use outside it.
#pragma once

#include <QString>
#include <exception>
#include <optional>

#include "app/data/queue/pending_operation.h"
#include "app/data/store/encrypted_workspace_store.h"
#include "app/models/errors.h"
#include "app/state/dravel_controller.h"

namespace dravel::controller_detail {

inline const QString kGenericFailure = QStringLiteral("No se pudo completar la solicitud.");
inline const QString kOfflineNotice = QStringLiteral("Sin conexión: los cambios se enviarán al reconectar.");
inline const QString kStoreUnavailable = QStringLiteral("El almacenamiento local seguro no está disponible.");
inline const QString kSnapshotWriteFailed = QStringLiteral("No se pudo guardar la copia local segura.");
inline const QString kNoLocalCopy =
    QStringLiteral("No hay una copia local disponible. Conéctate para cargar la cuenta.");
inline constexpr auto kSnapshotRecord = EncryptedWorkspaceStore::kSnapshotRecord;

// The DravelException inside `error`, or none for any other error.
[[nodiscard]] std::optional<DravelException> dravelError(const std::exception_ptr& error);
[[nodiscard]] inline std::optional<int> statusOf(const std::exception_ptr& error) {
  auto failure = dravelError(error);
  return failure ? failure->statusCode() : std::nullopt;
}
// The text of an error for diagnostics lines.
[[nodiscard]] QString errorTypeName(const std::exception_ptr& error);

// Whether `object` (a JSON object) holds `key` with a value other than null.
[[nodiscard]] inline bool hasKey(const Json& object, const char* key) {
  return object.is_object() && object.contains(key);
}

// The meta key of a lifecycle action queued behind another: that one's op id.
inline constexpr auto kFollowsKey = "follows";
// The op id a queued lifecycle action follows, or none.
[[nodiscard]] inline std::optional<QString> lifecycleFollows(const PendingOperation& op) {
  const Json* meta = json::find(op.base, "meta");
  return meta != nullptr && meta->is_object() ? json::stringIfString(*meta, kFollowsKey) : std::nullopt;
}

}  // namespace dravel::controller_detail
