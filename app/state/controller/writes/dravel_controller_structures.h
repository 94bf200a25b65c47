// Helpers that the structure, group and column operations share; not for use
// outside the controller.
#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QUrl>
#include <cstdint>
#include <exception>
#include <optional>

#include "app/data/queue/durable_queue_support.h"
#include "app/models/json/json.h"

namespace dravel::structure_detail {

inline const QString kStructureDenied =
    QStringLiteral("No hay permiso o datos confirmados para esta acción.");

// The entity id of a guarded action's key ("group:" and the id), as the
// caller wrote it; empty for a key without one.
[[nodiscard]] inline QString entityIdOfKey(const QString& key) {
  const auto colon = key.indexOf(QLatin1Char(':'));
  return colon < 0 ? QString() : key.mid(colon + 1);
}

// An id as one path segment.
[[nodiscard]] inline QString pathSegment(const QString& id) { return queue_support::uriComponent(id); }

// A text as one query value.
[[nodiscard]] inline QString querySegment(const QString& text) {
  return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

}  // namespace dravel::structure_detail

namespace dravel {
class DravelController;
}

namespace dravel::structure_detail {

// Folds a group or sprint write's answer into the lists (clearing `error`),
// or reloads when it cannot be folded; false once the session moved on.
QCoro::Task<bool> settleStructureAnswer(DravelController& c, QString kind, QString method, QString id,
                                        Json result, std::uint64_t epoch);

// A refused structure write: a 403 revokes `id` of `kind`, a 404 also
// removes it; then the failure is shown.
QCoro::Task<> reportStructureFailure(DravelController& c, std::exception_ptr failure, QString kind,
                                     QString id, std::uint64_t epoch);

}  // namespace dravel::structure_detail
