#include "app/models/records/group_document_tags.h"

#include <gtest/gtest.h>

#include <QSet>
#include <unordered_set>

#include "tests/support/test_support.h"

namespace dravel {
namespace {

TaskDocument document(const QString& id, const QString& owner) {
  TaskDocument doc;
  doc.id = id;
  doc.userId = owner;
  doc.title = "Documento";
  return doc;
}

// d1: links known, no tag list; d2: no links sent, tags sent.
std::vector<GroupDocumentTagRef> twoRefs() {
  TaskDocument d1 = document("d1", "u1");
  d1.contentRevision = 3;
  d1.linkedGroupIdsKnown = true;
  d1.linkedGroupIds = {"b", "a"};
  TaskDocument d2 = document("d2", "u2");
  d2.updatedAt = "2024-05-01T10:00:00.000Z";
  d2.tagIds = QStringList{"t2", "t1"};
  return {GroupDocumentTagRef::fromDocument(d1), GroupDocumentTagRef::fromDocument(d2)};
}

TEST(GroupDocumentTagRef, ProjectsADocumentWithSortedCopies) {
  TaskDocument doc = document("d1", "u1");
  doc.updatedAt = "2024-05-01T10:00:00.000Z";
  doc.contentRevision = 7;
  doc.linkedGroupIdsKnown = true;
  doc.linkedGroupIds = {"b", "a", "B"};
  doc.tagIds = QStringList{"t2", "t1"};
  const GroupDocumentTagRef ref = GroupDocumentTagRef::fromDocument(doc);
  EXPECT_EQ(ref.id, "d1");
  EXPECT_EQ(ref.ownerId, "u1");
  EXPECT_EQ(ref.updatedAt, "2024-05-01T10:00:00.000Z");
  EXPECT_EQ(ref.revision, 7);
  EXPECT_TRUE(ref.linksKnown);
  EXPECT_TRUE(ref.tagsKnown);
  EXPECT_EQ(ref.groups, (QStringList{"B", "a", "b"}));
  EXPECT_EQ(ref.tags, (QStringList{"t1", "t2"}));
  EXPECT_EQ(doc.linkedGroupIds, (QStringList{"b", "a", "B"}));
  EXPECT_EQ(doc.tagIds, (QStringList{"t2", "t1"}));
  EXPECT_EQ(
      json::compact(ref.toJson()),
      R"({"id":"d1","ownerId":"u1","updatedAt":"2024-05-01T10:00:00.000Z","revision":7,"linksKnown":true,)"
      R"("groups":["B","a","b"],"tagsKnown":true,"tags":["t1","t2"]})");
}

TEST(GroupDocumentTagRef, TagsKnownTellsNoListFromAnEmptyList) {
  TaskDocument doc = document("d1", "u1");
  const GroupDocumentTagRef unknown = GroupDocumentTagRef::fromDocument(doc);
  EXPECT_FALSE(unknown.tagsKnown);
  EXPECT_TRUE(unknown.tags.isEmpty());
  EXPECT_EQ(json::compact(unknown.toJson()),
            R"({"id":"d1","ownerId":"u1","updatedAt":null,"revision":0,"linksKnown":false,"groups":[],)"
            R"("tagsKnown":false,"tags":[]})");
  doc.tagIds = QStringList{};
  const GroupDocumentTagRef known = GroupDocumentTagRef::fromDocument(doc);
  EXPECT_TRUE(known.tagsKnown);
  EXPECT_TRUE(known.tags.isEmpty());
}

TEST(GroupDocumentTagsEntry, WritesKeysInOrderWithRefsAndTags) {
  GroupDocumentTagsEntry entry;
  entry.groupId = "g1";
  entry.groupOwner = "u1";
  entry.fetchedAt = "2024-05-01T10:00:00.000Z";
  entry.dependencyHash = "abc";
  entry.accessEpoch = 4;
  entry.refs = {twoRefs()[0]};
  entry.tags = {FocusTag{"t1", "Urgente", "#ff0000", "u1"}, FocusTag{"t2", "Casa", "#00ff00", std::nullopt}};
  EXPECT_EQ(
      json::compact(entry.toJson()),
      R"({"groupId":"g1","groupOwner":"u1","fetchedAt":"2024-05-01T10:00:00.000Z","dependencyHash":"abc",)"
      R"("accessEpoch":4,"refs":[{"id":"d1","ownerId":"u1","updatedAt":null,"revision":3,"linksKnown":true,)"
      R"("groups":["a","b"],"tagsKnown":false,"tags":[]}],)"
      R"("tags":[{"id":"t1","name":"Urgente","color":"#ff0000","userId":"u1"},)"
      R"({"id":"t2","name":"Casa","color":"#00ff00"}]})");
  EXPECT_EQ(
      json::compact(GroupDocumentTagsEntry{}.toJson()),
      R"({"groupId":"","groupOwner":"","fetchedAt":"","dependencyHash":"","accessEpoch":0,"refs":[],"tags":[]})");
}

// Expected digests computed outside the program:
//   printf '%s' '<text>' | sha256sum
TEST(GroupDocumentTagsHash, IsTheSha256OfTheCompactTextWithRefsSortedById) {
  auto refs = twoRefs();
  const QString expected = "17c169f6207b34ec53b7b33338b78b891be63c1dd1028637c87f1d3ddba066db";
  EXPECT_EQ(groupDocumentTagsHash(QString::fromUtf8("grupo-ñ"), "u1", refs), expected);
  std::reverse(refs.begin(), refs.end());
  EXPECT_EQ(groupDocumentTagsHash(QString::fromUtf8("grupo-ñ"), "u1", refs), expected);
  EXPECT_EQ(refs.front().id, "d2");
  EXPECT_EQ(groupDocumentTagsHash("g1", "u1", {}),
            "916f05e959d43491821da9bd2daf7e43f000fd1c1b6b40a98d6a5d285ef00515");
}

TEST(GroupDocumentTagsHash, SortsIdsByUtf16CodeUnits) {
  // U+1F600 is stored as surrogates (0xD83D ...), which sort before U+FF5E,
  // the reverse of their code point and UTF-8 order.
  const QString emoji = QString::fromUtf8("\U0001F600");
  const QString tilde = QString::fromUtf8("\uFF5E");
  GroupDocumentTagRef a{tilde, "u", std::nullopt, 1, true, true, {}, {}};
  GroupDocumentTagRef b{emoji, "u", std::nullopt, 1, true, true, {}, {}};
  EXPECT_EQ(groupDocumentTagsHash("g", "o", {a, b}),
            "33403d71d46d68b790b38b82b6b6f3ea834d01681d5d062e9fa03656705231ca");
}

TEST(GroupDocumentTagsHash, ChangesWithEveryFieldItDependsOn) {
  const auto refs = twoRefs();
  const QString base = groupDocumentTagsHash("g1", "u1", refs);
  EXPECT_EQ(base.size(), 64);
  EXPECT_EQ(base, base.toLower());
  const std::vector<std::function<void(GroupDocumentTagRef&)>> changes = {
      [](GroupDocumentTagRef& r) { r.revision += 1; },
      [](GroupDocumentTagRef& r) { r.tags.append("t9"); },
      [](GroupDocumentTagRef& r) { r.groups.removeLast(); },
      [](GroupDocumentTagRef& r) { r.tagsKnown = !r.tagsKnown; },
      [](GroupDocumentTagRef& r) { r.linksKnown = !r.linksKnown; },
      [](GroupDocumentTagRef& r) { r.updatedAt = "2024-06-01T00:00:00.000Z"; },
      [](GroupDocumentTagRef& r) { r.ownerId = "u9"; },
  };
  for (size_t i = 0; i < changes.size(); ++i) {
    auto changed = refs;
    changes[i](changed[0]);
    EXPECT_NE(groupDocumentTagsHash("g1", "u1", changed), base) << i;
  }
  EXPECT_NE(groupDocumentTagsHash("g2", "u1", refs), base);
  EXPECT_NE(groupDocumentTagsHash("g1", "u2", refs), base);
  EXPECT_NE(groupDocumentTagsHash("g1", "u1", {refs[0]}), base);
}

TEST(GroupTagKey, EqualKeysCollideAndOwnersTellTagsApart) {
  const GroupTagKey key{"u1", "t1"};
  EXPECT_EQ(key, (GroupTagKey{"u1", "t1"}));
  EXPECT_EQ(qHash(key), qHash(GroupTagKey{"u1", "t1"}));
  EXPECT_NE(key, (GroupTagKey{"u2", "t1"}));
  EXPECT_NE(key, (GroupTagKey{"t1", "u1"}));
  QSet<GroupTagKey> selected{key, GroupTagKey{"u1", "t1"}, GroupTagKey{"u2", "t1"}};
  EXPECT_EQ(selected.size(), 2);
  std::unordered_set<GroupTagKey> stdSet{key, GroupTagKey{"u1", "t1"}};
  EXPECT_EQ(stdSet.size(), 1u);
}

TEST(GroupDocumentTagsView, StartsEmptyAndCurrent) {
  const GroupDocumentTagsView view;
  EXPECT_TRUE(view.tags.empty());
  EXPECT_TRUE(view.selected.isEmpty());
  EXPECT_FALSE(view.refreshing);
  EXPECT_EQ(view.state, "current");
  EXPECT_FALSE(view.error.has_value());
}

TEST(GroupDocumentTagsReadToken, AnyFieldDifferenceMakesAnotherToken) {
  const GroupDocumentTagsReadToken token{"u1", "https://example.com", "k1", "fp", 2, 1, 0};
  EXPECT_EQ(token, (GroupDocumentTagsReadToken{"u1", "https://example.com", "k1", "fp", 2, 1, 0}));
  EXPECT_NE(token, (GroupDocumentTagsReadToken{"u1", "https://example.com", std::nullopt, "fp", 2, 1, 0}));
  EXPECT_NE(token, (GroupDocumentTagsReadToken{"u1", "https://example.com", "k1", "fp", 2, 2, 0}));
  EXPECT_NE(token, (GroupDocumentTagsReadToken{"u1", "https://example.com", "k1", "fp", 2, 1, 1}));
}

}  // namespace
}  // namespace dravel
