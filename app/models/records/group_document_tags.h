// Records of a group's document-tag filter: tag identities, the projection of
// the group's documents that the cached tags depend on, the cached entry, the
// screen's view and the identity of one read, plus the documents' fingerprint.
#pragma once

#include <QHashFunctions>
#include <QSet>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "app/models/json/json.h"
#include "app/models/records/task_document.h"
#include "app/models/records/task_item.h"

namespace dravel {

// The identity of a tag: its owner's id and its own id. A tag without an
// owner has no key.
struct GroupTagKey {
  QString ownerId;
  QString tagId;

  friend bool operator==(const GroupTagKey&, const GroupTagKey&) = default;
};

[[nodiscard]] inline size_t qHash(const GroupTagKey& key, size_t seed = 0) noexcept {
  return qHashMulti(seed, key.ownerId, key.tagId);
}

// What of a document the group's tag projection depends on.
struct GroupDocumentTagRef {
  QString id;
  QString ownerId;
  std::optional<QString> updatedAt;
  std::int64_t revision = 0;
  bool linksKnown = false;
  bool tagsKnown = false;
  // Sorted copies, so the same document always projects alike.
  QStringList groups;
  QStringList tags;

  [[nodiscard]] static GroupDocumentTagRef fromDocument(const TaskDocument& document);
  // Every key written; "updatedAt" is null when it has no value.
  [[nodiscard]] Json toJson() const;

  friend bool operator==(const GroupDocumentTagRef&, const GroupDocumentTagRef&) = default;
};

// One cached projection of a group: the form the tags cache record stores.
struct GroupDocumentTagsEntry {
  QString groupId;
  QString groupOwner;
  // ISO-8601 instant of the server read, in UTC.
  QString fetchedAt;
  QString dependencyHash;
  std::int64_t accessEpoch = 0;
  std::vector<GroupDocumentTagRef> refs;
  std::vector<FocusTag> tags;

  [[nodiscard]] Json toJson() const;
};

// Freshness of a view's tags.
inline constexpr char kTagsStateCurrent[] = "current";
inline constexpr char kTagsStateRefreshing[] = "refreshing";
inline constexpr char kTagsStateStale[] = "stale";
inline constexpr char kTagsStateOffline[] = "offline";
inline constexpr char kTagsStateDenied[] = "denied";

// What the screen shows for a group. Unlike the other records it is changed
// in place by the controller that owns it.
struct GroupDocumentTagsView {
  std::vector<FocusTag> tags;
  QSet<GroupTagKey> selected;
  bool refreshing = false;
  QString state = QString::fromLatin1(kTagsStateCurrent);
  std::optional<QString> error;
};

// The identity of one read, taken when it starts; a result whose token no
// longer matches the controller's state is dropped.
struct GroupDocumentTagsReadToken {
  QString userId;
  // The server origin as text, "" when there is none.
  QString origin;
  std::optional<QString> sessionKey;
  QString fingerprint;
  std::int64_t accessEpoch = 0;
  // 1 for the first read of the group.
  std::int64_t serial = 0;
  std::int64_t generation = 0;

  friend bool operator==(const GroupDocumentTagsReadToken&, const GroupDocumentTagsReadToken&) = default;
};

// The SHA-256, as 64 lowercase hex digits, of the compact JSON text of
// [groupId, groupOwner, refs sorted by id]; the order of `refs` does not matter.
[[nodiscard]] QString groupDocumentTagsHash(const QString& groupId, const QString& groupOwner,
                                            const std::vector<GroupDocumentTagRef>& refs);

}  // namespace dravel

template <>
struct std::hash<dravel::GroupTagKey> {
  size_t operator()(const dravel::GroupTagKey& key) const noexcept { return dravel::qHash(key); }
};
