// Records of the workflow list: its entries with their live title, status,
// placement and latest-note preview, their identity, and the notes of a thread.
#pragma once

#include <QHashFunctions>
#include <QString>
#include <cstddef>
#include <functional>
#include <optional>

#include "app/models/json/json.h"
#include "app/models/json/json_value.h"

namespace dravel {

// Kinds of item an entry of the workflow list refers to.
inline constexpr char kWorkflowTypeTask[] = "task";
inline constexpr char kWorkflowTypeDocument[] = "document";
inline constexpr char kWorkflowTypeGroup[] = "group";
inline constexpr char kWorkflowTypeSprint[] = "sprint";

// "focus": in progress (the default); "watch": on the radar.
enum class WorkflowSection { focus, watch };

inline constexpr char kWorkflowSectionFocus[] = "focus";
inline constexpr char kWorkflowSectionWatch[] = "watch";

// "watch" for exactly the string "watch"; "focus" for anything else. Never throws.
[[nodiscard]] WorkflowSection parseWorkflowSection(const Json& value);
template <json::JsonValue V>
[[nodiscard]] WorkflowSection parseWorkflowSection(const V& value);
// The same for a value that may be absent (nullptr).
[[nodiscard]] WorkflowSection parseWorkflowSection(const Json* value);
// The wire text of a section: "focus" or "watch".
[[nodiscard]] QString workflowSectionName(WorkflowSection section);

struct WorkflowItem {
  QString workflowType;
  QString id;
  QString title;
  std::optional<QString> groupId;
  std::optional<QString> groupTitle;
  std::optional<QString> sprintTitle;
  std::optional<QString> status;
  std::optional<QString> noteText;
  std::optional<QString> noteAuthor;
  std::optional<QString> noteCreatedAt;
  std::optional<QString> noteOriginKind;
  std::optional<QString> noteOriginChannel;
  WorkflowSection section = WorkflowSection::focus;

  // Throws FormatError on a malformed row.
  [[nodiscard]] static WorkflowItem fromJson(const Json& row);
  template <json::JsonValue V>
  [[nodiscard]] static WorkflowItem read(const V& row);
  // Whether the row has the key "section" at all, whatever its value.
  [[nodiscard]] static bool hasSection(const Json& row);
  template <json::JsonValue V>
  [[nodiscard]] static bool hasSection(const V& row);

  [[nodiscard]] WorkflowItem withNotePreview(std::optional<QString> text, std::optional<QString> author,
                                             std::optional<QString> createdAt,
                                             std::optional<QString> originKind,
                                             std::optional<QString> originChannel) const;
  [[nodiscard]] WorkflowItem withPlacement(std::optional<QString> groupId, std::optional<QString> groupTitle,
                                           std::optional<QString> sprintTitle) const;
  [[nodiscard]] WorkflowItem withLive(std::optional<QString> status, QString title) const;
  // None when the item already has `newSection`, so callers can keep their
  // item unchanged; otherwise the copy with the new section.
  [[nodiscard]] std::optional<WorkflowItem> withSection(WorkflowSection newSection) const;

  friend bool operator==(const WorkflowItem&, const WorkflowItem&) = default;
};

// The identity of a workflow entry: the item's kind and id.
struct WorkflowRef {
  QString type;
  QString itemId;

  // Throws FormatError "Identidad de Workflow inválida" unless `type` is one
  // of the four kinds (exact case) and `itemId` a non-empty string.
  [[nodiscard]] static WorkflowRef fromJson(const Json& map);
  [[nodiscard]] Json toJson() const;

  friend bool operator==(const WorkflowRef&, const WorkflowRef&) = default;
};

inline constexpr char kInvalidWorkflowRef[] = "Identidad de Workflow inválida";

[[nodiscard]] inline size_t qHash(const WorkflowRef& ref, size_t seed = 0) noexcept {
  return qHashMulti(seed, ref.type, ref.itemId);
}

// The kind of a note written by a person; "agent" marks one written by an assistant.
inline constexpr char kNoteOriginHuman[] = "human";

// One note of a notes thread.
struct WorkflowNote {
  QString id;
  QString authorUserId;
  QString resourceType;
  QString resourceId;
  QString content;
  std::optional<QString> createdAt;
  std::optional<QString> updatedAt;
  std::optional<QString> authorName;
  std::optional<QString> authorEmail;
  QString originKind = QString::fromLatin1(kNoteOriginHuman);
  std::optional<QString> originChannel;

  // Throws FormatError on a malformed row, also when "ownerId" is not a string.
  [[nodiscard]] static WorkflowNote fromJson(const Json& row);
};

}  // namespace dravel

template <>
struct std::hash<dravel::WorkflowRef> {
  size_t operator()(const dravel::WorkflowRef& ref) const noexcept { return dravel::qHash(ref); }
};
