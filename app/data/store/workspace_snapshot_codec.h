// The snapshot form of a loaded workspace: the content of the encrypted
// record "snapshot" and the workspace payload sent to task windows. Its task
// row is the one JSON form of a task.
#pragma once

#include <optional>
#include <string_view>

#include "app/models/json/json.h"
#include "app/models/json/simd_json.h"
#include "app/models/records/workspace.h"

namespace dravel {

inline constexpr int kSnapshotVersion = 1;
inline constexpr char kInvalidSnapshotVersion[] = "Versión de caché inválida";

// The snapshot map, keys in their fixed order. Pure.
[[nodiscard]] Json encodeWorkspace(const Workspace& workspace);
// One row of the map's "tasks" or "documents", as `encodeWorkspace` writes it.
[[nodiscard]] Json encodeTaskRow(const TaskItem& task);
// The value encodeTaskRow() writes under `key`; none where the row has no such key.
[[nodiscard]] std::optional<Json> encodeTaskField(const TaskItem& task, std::string_view key);
[[nodiscard]] Json encodeDocumentRow(const TaskDocument& document);

// The workspace of a snapshot map, all or nothing. Throws StoreError
// "Versión de caché inválida" when "version" is not 1, and FormatError when
// a list or text has the wrong type or a row does not read.
[[nodiscard]] Workspace decodeWorkspace(const Json& map);
// The same from a value of either parser, read by the same rules.
[[nodiscard]] Workspace decodeWorkspace(const json::JsonRef& map);
[[nodiscard]] Workspace decodeWorkspace(const json::SimdRef& map);

}  // namespace dravel
