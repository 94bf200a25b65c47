// Helpers shared by the controller's source files; not for use outside it.
#pragma once

#include <QString>
#include <exception>
#include <optional>

#include "app/data/queue/durable_queue.h"
#include "app/data/queue/pending_operation.h"
#include "app/data/store/encrypted_workspace_store.h"
#include "app/models/base/errors.h"
#include "app/state/controller/dravel_controller.h"

namespace dravel::controller_detail {

inline const QString kGenericFailure = QStringLiteral("No se pudo completar la solicitud.");
inline const QString kOfflineNotice = QStringLiteral("Sin conexión: los cambios se enviarán al reconectar.");
inline const QString kStoreUnavailable = QStringLiteral("El almacenamiento local seguro no está disponible.");
inline const QString kSnapshotWriteFailed = QStringLiteral("No se pudo guardar la copia local segura.");
inline const QString kNoLocalCopy =
    QStringLiteral("No hay una copia local disponible. Conéctate para cargar la cuenta.");
inline constexpr auto kSnapshotRecord = EncryptedWorkspaceStore::kSnapshotRecord;

// Refusals and notices that several of the controller's operations give.
inline const QString kPendingSync = QStringLiteral("Hay cambios pendientes de sincronización.");
inline const QString kActionUnconfirmed =
    QStringLiteral("Acción pendiente de revisión; actualiza antes de continuar.");
inline const QString kDraftUnreadable = QStringLiteral("No se pudo leer el borrador local.");
inline const QString kNoAssignRight = QStringLiteral("No hay permiso confirmado para asignar responsables.");
inline const QString kSecureStoreMissing = QStringLiteral("El almacenamiento seguro no está disponible.");
inline const QString kReviewTaskFirst = QStringLiteral("Actualiza y revisa la tarea antes de continuar.");
inline const QString kNotStoredOnDevice = QStringLiteral("No se pudo guardar el cambio en este dispositivo.");

// A group create placed beside another: "create:relative:<group id>:<direction>".
struct RelativeCreate {
  QString anchorId;
  QString direction;
};
inline const QString kRelativeCreatePrefix = QStringLiteral("create:relative:");
[[nodiscard]] inline bool isRelativeCreate(const QString& context) {
  return context.startsWith(kRelativeCreatePrefix);
}
// The anchor and direction of a relative create's context; none for another
// context or one that names no anchor.
[[nodiscard]] inline std::optional<RelativeCreate> relativeCreateOf(const QString& context) {
  if (!isRelativeCreate(context)) return std::nullopt;
  const QString rest = context.mid(kRelativeCreatePrefix.size());
  const auto colon = rest.lastIndexOf(QLatin1Char(':'));
  if (colon <= 0) return std::nullopt;
  return RelativeCreate{rest.left(colon), rest.mid(colon + 1)};
}

// The temporary id of an optimistic create, as the queue recognises it.
[[nodiscard]] inline bool isTmp(const QString& id) { return DurableQueue::isTempId(id); }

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
