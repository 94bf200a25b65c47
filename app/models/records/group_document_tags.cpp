#include "app/models/records/group_document_tags.h"

#include <algorithm>

#include "app/models/base/sha256.h"

namespace dravel {

namespace {

using json::toStd;

// QString's ordering compares UTF-16 code units, the order the fingerprint needs.
QStringList sortedCopy(QStringList items) {
  std::sort(items.begin(), items.end());
  return items;
}

}  // namespace

GroupDocumentTagRef GroupDocumentTagRef::fromDocument(const TaskDocument& document) {
  GroupDocumentTagRef ref;
  ref.id = document.id;
  ref.ownerId = document.userId;
  ref.updatedAt = document.updatedAt;
  ref.revision = document.contentRevision;
  ref.linksKnown = document.linkedGroupIdsKnown;
  ref.tagsKnown = document.tagIds.has_value();
  ref.groups = sortedCopy(document.linkedGroupIds);
  ref.tags = sortedCopy(document.tagIds.value_or(QStringList{}));
  return ref;
}

Json GroupDocumentTagRef::toJson() const {
  Json object = Json::object();
  object["id"] = toStd(id);
  object["ownerId"] = toStd(ownerId);
  object["updatedAt"] = updatedAt ? Json(toStd(*updatedAt)) : Json(nullptr);
  object["revision"] = revision;
  object["linksKnown"] = linksKnown;
  object["groups"] = json::stringList(groups);
  object["tagsKnown"] = tagsKnown;
  object["tags"] = json::stringList(tags);
  return object;
}

Json GroupDocumentTagsEntry::toJson() const {
  Json object = Json::object();
  object["groupId"] = toStd(groupId);
  object["groupOwner"] = toStd(groupOwner);
  object["fetchedAt"] = toStd(fetchedAt);
  object["dependencyHash"] = toStd(dependencyHash);
  object["accessEpoch"] = accessEpoch;
  Json refList = Json::array();
  for (const GroupDocumentTagRef& ref : refs) refList.push_back(ref.toJson());
  object["refs"] = std::move(refList);
  Json tagList = Json::array();
  for (const FocusTag& tag : tags) tagList.push_back(tag.toJson());
  object["tags"] = std::move(tagList);
  return object;
}

QString groupDocumentTagsHash(const QString& groupId, const QString& groupOwner,
                              const std::vector<GroupDocumentTagRef>& refs) {
  std::vector<const GroupDocumentTagRef*> sorted;
  sorted.reserve(refs.size());
  for (const GroupDocumentTagRef& ref : refs) sorted.push_back(&ref);
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const GroupDocumentTagRef* a, const GroupDocumentTagRef* b) { return a->id < b->id; });
  Json refList = Json::array();
  for (const GroupDocumentTagRef* ref : sorted) refList.push_back(ref->toJson());
  Json fingerprint = Json::array();
  fingerprint.push_back(toStd(groupId));
  fingerprint.push_back(toStd(groupOwner));
  fingerprint.push_back(std::move(refList));
  return sha256Hex(QByteArray::fromStdString(json::compact(fingerprint)));
}

}  // namespace dravel
