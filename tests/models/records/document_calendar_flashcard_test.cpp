#include <gtest/gtest.h>

#include "app/models/base/errors.h"
#include "app/models/json/json.h"
#include "app/models/records/calendar_item.h"
#include "app/models/records/flashcard.h"
#include "app/models/records/task_document.h"
#include "tests/support/test_support.h"

namespace dravel {
namespace {

Json withKeys(const char* base, const char* extra) {
  Json row = Json::parse(base);
  const Json added = Json::parse(extra);
  for (auto& [key, value] : added.items()) row[key] = value;
  return row;
}

constexpr char kDocumentBase[] = R"({"id":"d1","userId":"u1"})";
constexpr char kCalendarBase[] = R"({"id":"t1","userId":"u1"})";
constexpr char kCardBase[] = R"({"id":"f1","groupId":"g1","deckId":"k1","front":"F","back":"B"})";
constexpr char kDeckBase[] = R"({"id":"k1","groupId":"g1","title":"Verbos"})";

TaskDocument document(const char* extra = "{}") {
  return TaskDocument::fromJson(withKeys(kDocumentBase, extra));
}
CalendarItem calendar(const char* extra = "{}") {
  return CalendarItem::fromJson(withKeys(kCalendarBase, extra));
}

TEST(TaskDocumentReading, MinimalAndFullRows) {
  TaskDocument minimal;
  minimal.id = "d1";
  minimal.userId = "u1";
  EXPECT_EQ(document(), minimal);
  const TaskDocument full = document(R"({"title":"Acta","content":"<p>x</p>","contentRevision":4.0,
      "status":"pending","urgency":"low","customStatusId":"cs1","updatedAt":"2024-01-02","createdAt":"2024-01-01",
      "linkedGroupIds":["g1",2],"tagIds":["k1"],"linkedTaskIds":[],"isFavorite":true,
      "skipWorkflowCheck":false,"isBlocked":true,"blockingReason":"r"})");
  const TaskDocument expected{
      "d1",  "u1",         "Acta",       "<p>x</p>", 4,      "pending",         "low",
      "cs1", "2024-01-02", "2024-01-01", true,       {"g1"}, QStringList{"k1"}, QStringList{},
      true,  false,        true,         "r"};
  EXPECT_EQ(full, expected);
}

TEST(TaskDocumentReading, ListsTellAbsentFromEmpty) {
  struct Case {
    const char* row;
    bool groupsKnown;
    QStringList groups;
    std::optional<QStringList> tagIds;
  };
  const Case cases[] = {
      {"{}", false, {}, std::nullopt},
      {R"({"linkedGroupIds":null,"tagIds":null})", false, {}, std::nullopt},
      {R"({"linkedGroupIds":[],"tagIds":[]})", true, {}, QStringList{}},
      {R"({"linkedGroupIds":["g1","g1"],"tagIds":["a",1]})", true, {"g1", "g1"}, QStringList{"a"}},
  };
  for (const auto& c : cases) {
    const TaskDocument d = document(c.row);
    EXPECT_EQ(d.linkedGroupIdsKnown, c.groupsKnown) << c.row;
    EXPECT_EQ(d.linkedGroupIds, c.groups) << c.row;
    EXPECT_EQ(d.tagIds, c.tagIds) << c.row;
  }
}

TEST(TaskDocumentReading, MalformedRowsFail) {
  EXPECT_EQ(document(R"({"contentRevision":4.9})").contentRevision, 4);
  EXPECT_EQ(document(R"({"contentRevision":null})").contentRevision, 0);
  const char* malformed[] = {
      R"({"contentRevision":"4"})", R"({"linkedGroupIds":"g1"})", R"({"tagIds":{}})",
      R"({"linkedTaskIds":"t1"})",  R"({"isFavorite":"true"})",   R"({"skipWorkflowCheck":0})",
      R"({"isBlocked":"no"})",      R"({"content":1})",           R"({"userId":null})",
      R"({"status":false})",
  };
  for (const char* extra : malformed) EXPECT_THROW((void)document(extra), FormatError) << extra;
}

TEST(QuickOpenEditedAt, ParsesTheFirstTextThatHasAValue) {
  test::ScopedTimeZone zone("Europe/Madrid");
  struct Case {
    std::optional<QString> editedAt;
    std::optional<QString> fallback;
    std::int64_t ms;
  };
  const Case cases[] = {
      {"1970-01-01T00:00:01.5Z", std::nullopt, 1500},
      {std::nullopt, "1970-01-01T00:00:02Z", 2000},
      {"ayer", "1970-01-01T00:00:02Z", 0},
      {"", "1970-01-01T00:00:02Z", 0},
      {std::nullopt, std::nullopt, 0},
      {"1970-01-01T01:00:00", std::nullopt, 0},  // local time, UTC+1
      {"1970-01-02", std::nullopt, 82'800'000},
      {"1970-01-01T00:00:00.0009Z", std::nullopt, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(quickOpenEditedAt(c.editedAt, c.fallback), c.ms) << c.editedAt.value_or("none").toStdString();
  }
}

TEST(CalendarItemReading, MinimalAndFullRows) {
  const CalendarItem minimal = calendar();
  EXPECT_EQ(minimal.title, "");
  EXPECT_EQ(minimal.status, "pending");
  EXPECT_TRUE(minimal.tagIds.isEmpty());
  EXPECT_FALSE(minimal.customStatus.has_value());
  EXPECT_FALSE(minimal.canEdit);

  const CalendarItem full = calendar(R"({"title":"Cita","status":"completed","dueDate":"2024-05-01",
      "dueTime":"09:30","dueTimeZone":"UTC","groupId":"g1","sprintId":"s1","updatedAt":"2024-04-01",
      "customStatusId":"cs9","customStatus":{"id":"cs1","name":"Hecho","category":"completed",
      "userId":"o1","color":"#0f0","icon":"ok","isDefault":true,"order":5},"calendarDurationMinutes":30,
      "assigneeUserId":"u2","assignees":[{"id":"u2","name":"Ana"}],"tagIds":["k1"],"canEdit":true})");
  EXPECT_EQ(full.title, "Cita");
  EXPECT_EQ(full.status, "completed");
  EXPECT_EQ(full.dueDate, "2024-05-01");
  EXPECT_EQ(full.dueTime, "09:30");
  EXPECT_EQ(full.dueTimeZone, "UTC");
  EXPECT_EQ(full.groupId, "g1");
  EXPECT_EQ(full.sprintId, "s1");
  EXPECT_EQ(full.updatedAt, "2024-04-01");
  EXPECT_EQ(full.customStatusId, "cs9");
  EXPECT_EQ(full.customStatus, (CustomStatus{"cs1", "o1", "Hecho", "completed", true, "#0f0", "ok", 0}));
  EXPECT_EQ(full.calendarDurationMinutes, 30);
  EXPECT_EQ(full.assigneeUserIds, QStringList{"u2"});
  EXPECT_EQ(full.assignees, (std::vector<FocusAssignee>{{"u2", "Ana", "", std::nullopt}}));
  EXPECT_EQ(full.tagIds, QStringList{"k1"});
  EXPECT_TRUE(full.canEdit);
}

TEST(CalendarItemReading, EmbeddedStatus) {
  struct Case {
    const char* row;
    std::optional<QString> customStatusId;
    std::optional<CustomStatus> status;
  };
  const Case cases[] = {
      {R"({"customStatus":{"id":"s1","name":"N","category":"pending"}})", "s1",
       CustomStatus{"s1", "u1", "N", "pending", false, std::nullopt, std::nullopt, 0}},
      {R"({"customStatus":{"id":"s1","name":"N","category":"pending","userId":null,"order":3}})", "s1",
       CustomStatus{"s1", "u1", "N", "pending", false, std::nullopt, std::nullopt, 0}},
      {R"({"customStatus":{"id":"s1","name":"N"}})", "s1", std::nullopt},
      {R"({"customStatus":{"id":null,"name":"N","category":"pending"}})", std::nullopt, std::nullopt},
      {R"({"customStatus":"s1"})", std::nullopt, std::nullopt},
      {R"({"customStatusId":null,"customStatus":{"id":"s2"}})", "s2", std::nullopt},
      {R"({"customStatusId":"s3","customStatus":{"id":7}})", "s3", std::nullopt},
  };
  for (const auto& c : cases) {
    const CalendarItem item = calendar(c.row);
    EXPECT_EQ(item.customStatusId, c.customStatusId) << c.row;
    EXPECT_EQ(item.customStatus, c.status) << c.row;
  }
}

TEST(CalendarItemReading, MalformedRowsFail) {
  const char* malformed[] = {
      R"({"customStatus":{"id":7}})",
      R"({"customStatusId":1})",
      R"({"customStatus":{"id":"s1","name":"N","category":"pending","color":1}})",
      R"({"customStatus":{"id":"s1","name":"N","category":"pending","icon":[]}})",
      R"({"customStatus":{"id":"s1","name":"N","category":"pending","userId":false}})",
      R"({"tagIds":"k1"})",
      R"({"dueTime":930})",
      R"({"assignees":[{"id":"u1","email":2}]})",
  };
  for (const char* extra : malformed) EXPECT_THROW((void)calendar(extra), FormatError) << extra;
  // Lenient fields
  EXPECT_FALSE(calendar(R"({"calendarDurationMinutes":30.0})").calendarDurationMinutes.has_value());
  EXPECT_FALSE(calendar(R"({"canEdit":"true"})").canEdit);
  EXPECT_TRUE(calendar(R"({"tagIds":null})").tagIds.isEmpty());
}

TEST(FlashcardReading, CardsAndDecks) {
  EXPECT_EQ(FlashcardItem::fromJson(Json::parse(kCardBase)),
            (FlashcardItem{"f1", "g1", "k1", "F", "B", std::nullopt, std::nullopt, false, std::nullopt,
                           std::nullopt}));
  EXPECT_EQ(FlashcardItem::fromJson(withKeys(
                kCardBase, R"({"hint":"h","dueAt":"2024-01-01","due":true,"revision":3.7,"position":-1})")),
            (FlashcardItem{"f1", "g1", "k1", "F", "B", "h", "2024-01-01", true, 3, -1}));
  EXPECT_FALSE(FlashcardItem::fromJson(withKeys(kCardBase, R"({"due":"yes"})")).due);

  EXPECT_EQ(FlashcardDeck::fromJson(Json::parse(kDeckBase)),
            (FlashcardDeck{"k1", "g1", "Verbos", std::nullopt, std::nullopt, std::nullopt}));
  EXPECT_EQ(FlashcardDeck::fromJson(
                withKeys(kDeckBase, R"({"description":"d","revision":2,"collaborative":false})")),
            (FlashcardDeck{"k1", "g1", "Verbos", "d", 2, false}));

  const char* badCards[] = {R"({"id":"f1","groupId":"g1","deckId":"k1","back":"B"})",
                            R"({"id":"f1","groupId":"g1","deckId":"k1","front":null,"back":"B"})"};
  for (const char* text : badCards)
    EXPECT_THROW((void)FlashcardItem::fromJson(Json::parse(text)), FormatError);
  const char* badCardFields[] = {R"({"revision":"3"})", R"({"position":true})", R"({"hint":1})",
                                 R"({"dueAt":{}})"};
  for (const char* extra : badCardFields) {
    EXPECT_THROW((void)FlashcardItem::fromJson(withKeys(kCardBase, extra)), FormatError) << extra;
  }
  const char* badDeckFields[] = {R"({"title":null})", R"({"revision":"1"})", R"({"collaborative":"no"})",
                                 R"({"description":5})", R"({"groupId":1})"};
  for (const char* extra : badDeckFields) {
    EXPECT_THROW((void)FlashcardDeck::fromJson(withKeys(kDeckBase, extra)), FormatError) << extra;
  }
}

}  // namespace
}  // namespace dravel
