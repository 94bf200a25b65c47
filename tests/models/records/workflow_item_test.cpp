#include "app/models/records/workflow_item.h"

#include <gtest/gtest.h>

#include <QHash>
#include <QSet>
#include <unordered_map>
#include <unordered_set>

#include "app/models/base/errors.h"
#include "tests/support/test_support.h"

namespace dravel {
namespace {

Json workflowRow(const char* extra = "") {
  std::string text = R"({"workflowType":"task","id":"t1","title":"Escribir informe")";
  if (*extra != '\0') text += std::string(",") + extra;
  text += "}";
  return Json::parse(text);
}

TEST(WorkflowItem, ReadsAFullRow) {
  const WorkflowItem item = WorkflowItem::fromJson(Json::parse(R"({
    "workflowType":"sprint","id":"s1","title":"Sprint 3","groupId":"g1","groupTitle":"Lanzamiento",
    "sprintTitle":"Sprint 3","status":"in_progress","noteText":"Listo","noteAuthor":"Ana",
    "noteCreatedAt":"2024-05-01T10:00:00.000Z","noteCreationOrigin":{"kind":"agent","channel":"chat"},
    "section":"watch"})"));
  EXPECT_EQ(item.workflowType, "sprint");
  EXPECT_EQ(item.id, "s1");
  EXPECT_EQ(item.title, "Sprint 3");
  EXPECT_EQ(item.groupId, "g1");
  EXPECT_EQ(item.groupTitle, "Lanzamiento");
  EXPECT_EQ(item.sprintTitle, "Sprint 3");
  EXPECT_EQ(item.status, "in_progress");
  EXPECT_EQ(item.noteText, "Listo");
  EXPECT_EQ(item.noteAuthor, "Ana");
  EXPECT_EQ(item.noteCreatedAt, "2024-05-01T10:00:00.000Z");
  EXPECT_EQ(item.noteOriginKind, "agent");
  EXPECT_EQ(item.noteOriginChannel, "chat");
  EXPECT_EQ(item.section, WorkflowSection::watch);
}

TEST(WorkflowItem, MinimalRowHasNoOptionalValues) {
  const WorkflowItem item =
      WorkflowItem::fromJson(workflowRow(R"("groupId":null,"noteCreationOrigin":null)"));
  EXPECT_FALSE(item.groupId || item.groupTitle || item.sprintTitle || item.status || item.noteText ||
               item.noteAuthor || item.noteCreatedAt || item.noteOriginKind || item.noteOriginChannel);
  EXPECT_EQ(item.section, WorkflowSection::focus);
}

TEST(WorkflowItem, SectionIsWatchOnlyForTheExactString) {
  struct Case {
    const char* extra;
    WorkflowSection section;
    bool hasSection;
  };
  const Case cases[] = {
      {"", WorkflowSection::focus, false},
      {R"("section":"watch")", WorkflowSection::watch, true},
      {R"("section":"focus")", WorkflowSection::focus, true},
      {R"("section":"Watch")", WorkflowSection::focus, true},
      {R"("section":1)", WorkflowSection::focus, true},
      {R"("section":null)", WorkflowSection::focus, true},
      {R"("section":["watch"])", WorkflowSection::focus, true},
  };
  for (const auto& c : cases) {
    const Json row = workflowRow(c.extra);
    EXPECT_EQ(WorkflowItem::fromJson(row).section, c.section) << c.extra;
    EXPECT_EQ(WorkflowItem::hasSection(row), c.hasSection) << c.extra;
  }
  EXPECT_FALSE(WorkflowItem::hasSection(Json::array()));
  EXPECT_EQ(workflowSectionName(WorkflowSection::focus), "focus");
  EXPECT_EQ(workflowSectionName(WorkflowSection::watch), "watch");
}

TEST(WorkflowItem, MalformedRowsFail) {
  const char* rows[] = {
      R"({"id":"t1","title":"x"})",
      R"({"workflowType":"task","title":"x"})",
      R"({"workflowType":"task","id":"t1"})",
      R"({"workflowType":"task","id":"t1","title":null})",
      R"({"workflowType":"task","id":7,"title":"x"})",
      R"({"workflowType":"task","id":"t1","title":"x","groupId":3})",
      R"({"workflowType":"task","id":"t1","title":"x","status":false})",
      R"({"workflowType":"task","id":"t1","title":"x","noteCreationOrigin":"agent"})",
      R"({"workflowType":"task","id":"t1","title":"x","noteCreationOrigin":[]})",
      R"({"workflowType":"task","id":"t1","title":"x","noteCreationOrigin":{"kind":1}})",
      R"({"workflowType":"task","id":"t1","title":"x","noteCreationOrigin":{"channel":true}})",
  };
  for (const char* row : rows)
    EXPECT_THROW((void)WorkflowItem::fromJson(Json::parse(row)), FormatError) << row;
}

TEST(WorkflowItem, AnyWorkflowTypeTextIsAccepted) {
  EXPECT_EQ(
      WorkflowItem::fromJson(Json::parse(R"({"workflowType":"Note","id":"n","title":""})")).workflowType,
      "Note");
}

TEST(WorkflowItem, NoteOriginWithoutChannelReadsKindOnly) {
  const WorkflowItem item = WorkflowItem::fromJson(workflowRow(R"("noteCreationOrigin":{"kind":"human"})"));
  EXPECT_EQ(item.noteOriginKind, "human");
  EXPECT_FALSE(item.noteOriginChannel.has_value());
}

class WorkflowItemCopies : public ::testing::Test {
 protected:
  WorkflowItem item = WorkflowItem::fromJson(workflowRow(
      R"("groupId":"g1","groupTitle":"G","sprintTitle":"S","status":"pending","noteText":"n",
         "noteAuthor":"a","noteCreatedAt":"c","noteCreationOrigin":{"kind":"agent","channel":"ch"})"));
};

TEST_F(WorkflowItemCopies, WithSectionUnchangedSaysSoAndOtherSectionChangesOnlyThat) {
  EXPECT_FALSE(item.withSection(WorkflowSection::focus).has_value());
  const auto moved = item.withSection(WorkflowSection::watch);
  ASSERT_TRUE(moved.has_value());
  EXPECT_EQ(moved->section, WorkflowSection::watch);
  WorkflowItem expected = item;
  expected.section = WorkflowSection::watch;
  EXPECT_EQ(*moved, expected);
  EXPECT_EQ(item.section, WorkflowSection::focus);
}

TEST_F(WorkflowItemCopies, WithNotePreviewOfNothingClearsAllFiveNoteFields) {
  const WorkflowItem cleared =
      item.withNotePreview(std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt);
  WorkflowItem expected = item;
  expected.noteText = expected.noteAuthor = expected.noteCreatedAt = std::nullopt;
  expected.noteOriginKind = expected.noteOriginChannel = std::nullopt;
  EXPECT_EQ(cleared, expected);
  EXPECT_EQ(item.noteText, "n");

  const WorkflowItem set = item.withNotePreview("t", "b", "d", "human", std::nullopt);
  EXPECT_EQ(set.noteText, "t");
  EXPECT_EQ(set.noteAuthor, "b");
  EXPECT_EQ(set.noteCreatedAt, "d");
  EXPECT_EQ(set.noteOriginKind, "human");
  EXPECT_FALSE(set.noteOriginChannel.has_value());
}

TEST_F(WorkflowItemCopies, WithPlacementAndWithLiveReplaceTheirFieldsTogether) {
  const WorkflowItem placed = item.withPlacement("g2", std::nullopt, std::nullopt);
  WorkflowItem expected = item;
  expected.groupId = "g2";
  expected.groupTitle = expected.sprintTitle = std::nullopt;
  EXPECT_EQ(placed, expected);

  const WorkflowItem live = item.withLive(std::nullopt, "Nuevo");
  expected = item;
  expected.status = std::nullopt;
  expected.title = "Nuevo";
  EXPECT_EQ(live, expected);
}

TEST(WorkflowRef, ReadsTheFourKindsAndWritesTypeThenItemId) {
  for (const char* type : {"task", "document", "group", "sprint"}) {
    Json map;
    map["itemId"] = "x1";
    map["type"] = type;
    const WorkflowRef ref = WorkflowRef::fromJson(map);
    EXPECT_EQ(ref, (WorkflowRef{type, "x1"}));
    EXPECT_EQ(json::compact(ref.toJson()), std::string(R"({"type":")") + type + R"(","itemId":"x1"})");
  }
}

TEST(WorkflowRef, InvalidIdentityFailsWithItsMessage) {
  const char* maps[] = {
      R"({"type":"task","itemId":""})",   R"({"type":"Task","itemId":"t1"})",
      R"({"type":"note","itemId":"t1"})", R"({"type":"task"})",
      R"({"type":"task","itemId":5})",    R"({"itemId":"t1"})",
      R"({"type":null,"itemId":"t1"})",   R"(["task","t1"])",
  };
  for (const char* map : maps) {
    try {
      (void)WorkflowRef::fromJson(Json::parse(map));
      ADD_FAILURE() << map;
    } catch (const FormatError& e) {
      EXPECT_STREQ(e.what(), "Identidad de Workflow inválida") << map;
    }
  }
}

TEST(WorkflowRef, EqualRefsHashAlikeAndServeAsKeys) {
  const WorkflowRef read = WorkflowRef::fromJson(Json::parse(R"({"type":"group","itemId":"g1"})"));
  const WorkflowRef built{"group", "g1"};
  EXPECT_EQ(read, built);
  EXPECT_EQ(qHash(read), qHash(built));
  EXPECT_EQ(std::hash<WorkflowRef>{}(read), std::hash<WorkflowRef>{}(built));

  EXPECT_NE(built, (WorkflowRef{"sprint", "g1"}));
  EXPECT_NE(built, (WorkflowRef{"group", "g2"}));
  // The fields are combined, not concatenated: "ab"+"c" is not "a"+"bc".
  EXPECT_NE((WorkflowRef{"ab", "c"}), (WorkflowRef{"a", "bc"}));

  std::unordered_map<WorkflowRef, int> byRef{{read, 1}};
  byRef[built] = 2;
  byRef[WorkflowRef{"task", "g1"}] = 3;
  EXPECT_EQ(byRef.size(), 2u);
  EXPECT_EQ(byRef.at(read), 2);

  QSet<WorkflowRef> set{read, built, WorkflowRef{"document", "g1"}};
  EXPECT_EQ(set.size(), 2);
  QHash<WorkflowRef, QString> sections{{built, "watch"}};
  EXPECT_EQ(sections.value(read), "watch");
}

TEST(WorkflowNote, ReadsAFullRow) {
  const WorkflowNote note = WorkflowNote::fromJson(Json::parse(R"({
    "id":"n1","ownerId":"u0","authorUserId":"u1","resourceType":"task","resourceId":"t1","content":"Hola",
    "createdAt":"2024-01-01T00:00:00.000Z","updatedAt":"2024-01-02T00:00:00.000Z",
    "author":{"name":"Ana","email":"ana@example.com"},"creationOrigin":{"kind":"agent","channel":"mcp"}})"));
  EXPECT_EQ(note.id, "n1");
  EXPECT_EQ(note.authorUserId, "u1");
  EXPECT_EQ(note.resourceType, "task");
  EXPECT_EQ(note.resourceId, "t1");
  EXPECT_EQ(note.content, "Hola");
  EXPECT_EQ(note.createdAt, "2024-01-01T00:00:00.000Z");
  EXPECT_EQ(note.updatedAt, "2024-01-02T00:00:00.000Z");
  EXPECT_EQ(note.authorName, "Ana");
  EXPECT_EQ(note.authorEmail, "ana@example.com");
  EXPECT_EQ(note.originKind, "agent");
  EXPECT_EQ(note.originChannel, "mcp");
}

Json noteRow(const char* extra) {
  std::string text =
      R"({"id":"n1","ownerId":"u0","authorUserId":"u1","resourceType":"task","resourceId":"t1","content":"c")";
  if (*extra != '\0') text += std::string(",") + extra;
  return Json::parse(text + "}");
}

TEST(WorkflowNote, LenientAuthorAndOrigin) {
  struct Case {
    const char* extra;
    const char* kind;
    bool hasAuthorName;
  };
  const Case cases[] = {
      {"", "human", false},
      {R"("creationOrigin":null,"author":null)", "human", false},
      {R"("creationOrigin":"agent","author":"Ana")", "human", false},
      {R"("creationOrigin":{"kind":null},"author":{"name":"Ana"})", "human", true},
      {R"("creationOrigin":{"kind":"agent"},"author":[])", "agent", false},
  };
  for (const auto& c : cases) {
    const WorkflowNote note = WorkflowNote::fromJson(noteRow(c.extra));
    EXPECT_EQ(note.originKind, c.kind) << c.extra;
    EXPECT_EQ(note.authorName.has_value(), c.hasAuthorName) << c.extra;
    EXPECT_FALSE(note.authorEmail.has_value()) << c.extra;
  }
}

TEST(WorkflowNote, MalformedRowsFail) {
  const char* rows[] = {
      R"({"id":"n1","authorUserId":"u1","resourceType":"task","resourceId":"t1","content":"c"})",
      R"({"id":"n1","ownerId":null,"authorUserId":"u1","resourceType":"task","resourceId":"t1","content":"c"})",
      R"({"id":"n1","ownerId":"u0","resourceType":"task","resourceId":"t1","content":"c"})",
      R"({"id":"n1","ownerId":"u0","authorUserId":"u1","resourceId":"t1","content":"c"})",
      R"({"id":"n1","ownerId":"u0","authorUserId":"u1","resourceType":"task","content":"c"})",
      R"({"id":"n1","ownerId":"u0","authorUserId":"u1","resourceType":"task","resourceId":"t1"})",
  };
  for (const char* row : rows)
    EXPECT_THROW((void)WorkflowNote::fromJson(Json::parse(row)), FormatError) << row;
  for (const char* extra : {R"("createdAt":1)", R"("author":{"email":2})", R"("creationOrigin":{"kind":3})",
                            R"("creationOrigin":{"channel":false})"}) {
    EXPECT_THROW((void)WorkflowNote::fromJson(noteRow(extra)), FormatError) << extra;
  }
}

}  // namespace
}  // namespace dravel
