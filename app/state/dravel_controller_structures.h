// Helpers that the structure, group and column operations share; not for use
// outside the controller.
#pragma once

#include <QString>
#include <QUrl>

#include "app/data/queue/durable_queue_support.h"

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
