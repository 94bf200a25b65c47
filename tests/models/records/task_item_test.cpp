#include "app/models/records/task_item.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <variant>
#include <vector>

#include "app/models/base/errors.h"
#include "app/models/json/json.h"
#include "app/models/json/simd_json.h"
#include "tests/support/test_support.h"

namespace dravel {
namespace {

// A task row: the two required keys followed by the given ones.
Json taskRow(const char* extra = "{}") {
  Json row = Json::parse(R"({"id":"t1","userId":"u1"})");
  const Json added = Json::parse(extra);
  for (auto& [key, value] : added.items()) row[key] = value;
  return row;
}

TaskItem readTask(const char* extra) { return TaskItem::fromJson(taskRow(extra)); }

TEST(TaskItemReading, MinimalRowTakesTheDefaults) {
  const TaskItem task = readTask("{}");
  EXPECT_EQ(task.id, "t1");
  EXPECT_EQ(task.userId, "u1");
  EXPECT_EQ(task.title, "");
  EXPECT_EQ(task.status, "pending");
  EXPECT_FALSE(task.dueDateKnown);
  EXPECT_FALSE(task.recurrenceKnown);
  EXPECT_FALSE(task.tagIdsKnown);
  EXPECT_FALSE(task.subtasks.has_value());
  EXPECT_FALSE(task.stateCapabilitiesEnabled);
  EXPECT_FALSE(task.stateCapabilitiesAllowed.has_value());
  EXPECT_FALSE(task.lifecycleCapabilities.has_value());
  EXPECT_TRUE(task.assignees.empty());
  EXPECT_TRUE(task.tagIds.isEmpty());
}

TEST(TaskItemReading, FullRowFillsEveryField) {
  const TaskItem task = readTask(R"({
    "title":"Informe","status":"in_progress","customStatusId":"cs1","groupId":"g1","sprintId":"s1",
    "description":"d","content":"<p>c</p>","urgency":"high","dueDate":"2024-05-01","dueTime":"10:00",
    "dueTimeZone":"Europe/Madrid","updatedAt":"2024-04-01T00:00:00Z","recurrenceNextAt":"2024-05-08",
    "calendarDurationMinutes":45,"recurrence":{"interval":1,"unit":"month","resetSubtasks":false},
    "recurrenceHistory":[{"at":"x"},3,{"at":"y"}],"timerElapsed":1500.5,
    "subtasks":[{"id":"st1","order":2}],"isBlocked":true,"blockingReason":"espera",
    "assigneeUserIds":["u2"],"assignees":[{"id":"u2","name":"Ana","email":"a@x.es","avatar":"av"}],
    "tagIds":["k1","k2"],"stateCapabilities":{"enabled":true,"allowed":["completed",4]},
    "sharedWithMe":true,"sharedVia":"group","lifecycleCapabilities":{"canDelete":false}})");
  EXPECT_EQ(task.title, "Informe");
  EXPECT_EQ(task.status, "in_progress");
  EXPECT_EQ(task.customStatusId, "cs1");
  EXPECT_EQ(task.groupId, "g1");
  EXPECT_EQ(task.sprintId, "s1");
  EXPECT_EQ(task.description, "d");
  EXPECT_EQ(task.content, "<p>c</p>");
  EXPECT_EQ(task.urgency, "high");
  EXPECT_EQ(task.dueDate, "2024-05-01");
  EXPECT_EQ(task.dueTime, "10:00");
  EXPECT_EQ(task.dueTimeZone, "Europe/Madrid");
  EXPECT_EQ(task.updatedAt, "2024-04-01T00:00:00Z");
  EXPECT_EQ(task.recurrenceNextAt, "2024-05-08");
  EXPECT_EQ(task.calendarDurationMinutes, 45);
  EXPECT_EQ(task.recurrence, (RecurrenceRule{1, "month", false}));
  EXPECT_TRUE(task.recurrenceKnown);
  EXPECT_TRUE(task.dueDateKnown);
  ASSERT_TRUE(task.recurrenceHistory.has_value());
  EXPECT_EQ(json::compact(Json(*task.recurrenceHistory)), R"([{"at":"x"},{"at":"y"}])");
  EXPECT_EQ(json::compact(*task.timerElapsed), "1500.5");
  ASSERT_TRUE(task.subtasks.has_value());
  ASSERT_EQ(task.subtasks->size(), 1u);
  EXPECT_EQ(task.subtasks->front().id, "st1");
  EXPECT_TRUE(task.isBlocked);
  EXPECT_EQ(task.blockingReason, "espera");
  EXPECT_EQ(task.assigneeUserIds, QStringList{"u2"});
  EXPECT_EQ(task.assignees, (std::vector<FocusAssignee>{{"u2", "Ana", "a@x.es", "av"}}));
  EXPECT_EQ(task.tagIds, (QStringList{"k1", "k2"}));
  EXPECT_TRUE(task.tagIdsKnown);
  EXPECT_TRUE(task.stateCapabilitiesEnabled);
  EXPECT_EQ(task.stateCapabilitiesAllowed, QStringList{"completed"});
  EXPECT_TRUE(task.sharedWithMe);
  EXPECT_EQ(task.sharedVia, "group");
  EXPECT_EQ(json::compact(*task.lifecycleCapabilities), R"({"canDelete":false})");
}

TEST(TaskItemReading, AbsentAndNullDefaultAlike) {
  const TaskItem task = readTask(R"({"title":null,"status":null,"groupId":null,"subtasks":null,
                                     "stateCapabilities":null,"timerElapsed":null})");
  EXPECT_EQ(task.title, "");
  EXPECT_EQ(task.status, "pending");
  EXPECT_FALSE(task.groupId.has_value());
  EXPECT_FALSE(task.subtasks.has_value());
  EXPECT_FALSE(task.stateCapabilitiesEnabled);
  EXPECT_FALSE(task.timerElapsed.has_value());
}

TEST(TaskItemReading, MalformedRowsFail) {
  const char* cases[] = {
      R"({"id":"t1"})",
      R"({"id":7,"userId":"u1"})",
      R"({"id":null,"userId":"u1"})",
      R"({"id":"t1","userId":"u1","title":5})",
      R"({"id":"t1","userId":"u1","status":true})",
      R"({"id":"t1","userId":"u1","dueDate":20240501})",
      R"({"id":"t1","userId":"u1","sharedVia":["group"]})",
      R"({"id":"t1","userId":"u1","blockingReason":{}})",
      R"({"id":"t1","userId":"u1","timerElapsed":"15"})",
      R"({"id":"t1","userId":"u1","timerElapsed":true})",
      R"({"id":"t1","userId":"u1","stateCapabilities":"yes"})",
      R"({"id":"t1","userId":"u1","stateCapabilities":[]})",
      R"({"id":"t1","userId":"u1","stateCapabilities":{"allowed":"completed"}})",
      R"({"id":"t1","userId":"u1","subtasks":{}})",
      R"({"id":"t1","userId":"u1","subtasks":["st1"]})",
      R"({"id":"t1","userId":"u1","subtasks":[{"title":"sin id"}]})",
      R"({"id":"t1","userId":"u1","subtasks":[{"id":"st1","order":"1"}]})",
      R"({"id":"t1","userId":"u1","assignees":[{"id":"u2","name":3}]})",
      R"({"id":"t1","userId":"u1","assignee":{"id":"u2","avatar":false}})",
  };
  for (const char* text : cases) {
    EXPECT_THROW((void)TaskItem::fromJson(Json::parse(text)), FormatError) << text;
  }
  EXPECT_THROW((void)TaskItem::fromJson(Json::array()), FormatError);
}

// The task of a row's text as the fast parser's document gives it, or the
// error text it fails with.
std::variant<TaskItem, std::string> readWithBoth(const std::string& text, bool loaded = false) {
  std::variant<TaskItem, std::string> fromTree, fromDocument;
  try {
    const Json row = Json::parse(text);
    fromTree = loaded ? TaskItem::fromLoadedRow(row) : TaskItem::fromJson(row);
  } catch (const FormatError& error) {
    fromTree = std::string(error.what());
  }
  json::SimdDocument document;
  EXPECT_EQ(document.parse(text), json::SimdDocument::Outcome::parsed) << text;
  try {
    fromDocument = loaded ? TaskItem::readLoadedRow(document.root()) : TaskItem::read(document.root());
  } catch (const FormatError& error) {
    fromDocument = std::string(error.what());
  }
  EXPECT_EQ(fromTree, fromDocument) << "the two parsers differ on " << text;
  return fromDocument;
}

// A row is read in one walk of its members: the order of its keys, keys
// the reader does not know and keys given twice (the last counts) must
// change nothing, from either parser.
TEST(TaskItemReading, KeyOrderUnknownAndRepeatedKeysChangeNothing) {
  const std::vector<std::pair<std::string, std::string>> fields = {
      {"id", R"("t1")"},
      {"userId", R"("u1")"},
      {"title", R"("Informe")"},
      {"status", R"("in_progress")"},
      {"groupId", R"("g1")"},
      {"dueDate", R"("2024-05-01")"},
      {"dueTime", R"("10:00")"},
      {"dueTimeZone", R"("Europe/Madrid")"},
      {"calendarDurationMinutes", "45"},
      {"recurrence", R"({"unit":"week","resetSubtasks":true,"interval":2})"},
      {"timerElapsed", "1500.5"},
      {"subtasks", R"([{"order":1,"id":"st1","parentTaskId":"t1","title":"Paso"},{"id":"st2","parentTaskId":"t9"}])"},
      {"assigneeUserIds", R"(["u2"])"},
      {"assignees", R"([{"name":"Ana","id":"u2"},{"id":"u3"}])"},
      {"tagIds", R"(["k1","k2"])"},
      {"stateCapabilities", R"({"allowed":["completed"],"enabled":true})"},
      {"lifecycleCapabilities", R"({"canDelete":false})"},
  };
  const auto rowOf = [](const std::vector<std::pair<std::string, std::string>>& members) {
    std::string text = "{";
    for (const auto& [key, value] : members) text += (text.size() > 1 ? "," : "") + ("\"" + key + "\":" + value);
    return text + "}";
  };
  const std::variant<TaskItem, std::string> expected = readWithBoth(rowOf(fields));
  ASSERT_TRUE(std::holds_alternative<TaskItem>(expected));
  const TaskItem& task = std::get<TaskItem>(expected);
  EXPECT_EQ(task.recurrence, (RecurrenceRule{2, "week", true}));
  ASSERT_TRUE(task.subtasks && task.subtasks->size() == 2u);
  EXPECT_EQ(task.subtasks->at(0).parentTaskId, "t1");
  EXPECT_EQ(task.subtasks->at(1).parentTaskId, "t9");
  EXPECT_EQ(task.stateCapabilitiesAllowed, QStringList{"completed"});

  auto reversed = fields;
  std::reverse(reversed.begin(), reversed.end());
  auto withUnknown = fields;
  for (std::ptrdiff_t at = static_cast<std::ptrdiff_t>(withUnknown.size()); at > 0; at -= 3)
    withUnknown.insert(withUnknown.begin() + at, {"x" + std::to_string(at), R"({"id":"no"})"});
  withUnknown.insert(withUnknown.begin(), {"recurrenceKnownX", "true"});
  // Each key first with another value, the row's value coming last.
  std::vector<std::pair<std::string, std::string>> repeated;
  for (const auto& [key, value] : fields) repeated.push_back({key, key == "id" ? "7" : R"("otro")"});
  for (const auto& field : fields) repeated.push_back(field);
  const std::pair<const char*, std::vector<std::pair<std::string, std::string>>> variants[] = {
      {"keys reversed", reversed}, {"unknown keys between", withUnknown}, {"every key twice", repeated}};
  for (const auto& [name, members] : variants) EXPECT_EQ(readWithBoth(rowOf(members)), expected) << name;

  // A loaded row reads alike from both parsers too.
  const auto loaded = readWithBoth(rowOf(reversed), true);
  ASSERT_TRUE(std::holds_alternative<TaskItem>(loaded));
  EXPECT_TRUE(std::get<TaskItem>(loaded).dueDateKnown);
  EXPECT_TRUE(std::get<TaskItem>(loaded).recurrenceKnown);
}

// Missing keys take their defaults, and of two faults the same one is told
// whatever the order of the keys, from either parser.
TEST(TaskItemReading, MissingKeysAndTheFaultToldDoNotDependOnKeyOrder) {
  const auto minimal = readWithBoth(R"({"userId":"u1","id":"t1"})");
  ASSERT_TRUE(std::holds_alternative<TaskItem>(minimal));
  EXPECT_EQ(std::get<TaskItem>(minimal), readTask("{}"));
  const std::pair<const char*, const char*> cases[] = {
      {R"({"userId":5,"id":7})", "id: required string"},
      {R"({"id":7,"userId":5})", "id: required string"},
      {R"({"subtasks":{},"id":"t1"})", "userId: required string"},
      {R"({"subtasks":[{"id":"s","parentTaskId":3}],"userId":"u1","id":"t1"})", "parentTaskId: string or null"},
      {R"({"timerElapsed":"1","title":5,"userId":"u1","id":"t1"})", "title: string or null"},
      {R"({"stateCapabilities":{"allowed":"x","enabled":true},"userId":"u1","id":"t1"})", "allowed: list or null"},
  };
  using Outcome = std::variant<TaskItem, std::string>;
  for (const auto& [text, error] : cases) EXPECT_EQ(readWithBoth(text), Outcome(error)) << text;
}

TEST(TaskItemReading, LenientFieldsNeverFail) {
  const char* cases[] = {
      R"({"recurrence":"weekly"})",
      R"({"recurrenceKnown":"yes"})",
      R"({"dueDateKnown":1})",
      R"({"tagIdsKnown":{}})",
      R"({"recurrenceHistory":"x"})",
      R"({"calendarDurationMinutes":"30"})",
      R"({"tagIds":{"a":1}})",
      R"({"assigneeUserIds":"u1"})",
      R"({"assignees":"u1"})",
      R"({"assignees":[1,"x",{"id":5,"name":3}]})",
      R"({"assignee":[{"id":"u1"}]})",
      R"({"isBlocked":"true"})",
      R"({"sharedWithMe":1})",
      R"({"lifecycleCapabilities":[1]})",
      R"({"stateCapabilities":{"enabled":"true","allowed":null}})",
  };
  for (const char* text : cases) {
    EXPECT_NO_THROW((void)readTask(text)) << text;
  }
}

TEST(TaskItemReading, DueDateKnownFollowsTheFlagThenThePresenceOfTheDate) {
  struct Case {
    const char* row;
    bool known;
    std::optional<QString> dueDate;
  };
  const Case cases[] = {
      {"{}", false, std::nullopt},
      {R"({"dueDate":null})", true, std::nullopt},
      {R"({"dueDate":"2024-05-01"})", true, "2024-05-01"},
      {R"({"dueDateKnown":false,"dueDate":"2024-05-01"})", false, "2024-05-01"},
      {R"({"dueDateKnown":null,"dueDate":"2024-05-01"})", false, "2024-05-01"},
      {R"({"dueDateKnown":"true","dueDate":"2024-05-01"})", false, "2024-05-01"},
      {R"({"dueDateKnown":true})", true, std::nullopt},
  };
  for (const auto& c : cases) {
    const TaskItem task = readTask(c.row);
    EXPECT_EQ(task.dueDateKnown, c.known) << c.row;
    EXPECT_EQ(task.dueDate, c.dueDate) << c.row;
  }
}

TEST(TaskItemReading, RecurrenceIsAValidRuleOrNothingAndTheFlagFollows) {
  struct Case {
    const char* row;
    std::optional<RecurrenceRule> rule;
    bool known;
  };
  const RecurrenceRule biweekly{2, "week", true};
  const Case cases[] = {
      {R"({"recurrence":{"interval":2,"unit":"week","resetSubtasks":true}})", biweekly, true},
      {R"({"recurrence":{"resetSubtasks":true,"unit":"week","interval":2}})", biweekly, true},
      {R"({"recurrence":{"interval":0,"unit":"week","resetSubtasks":true}})", std::nullopt, false},
      {R"({"recurrence":{"interval":366,"unit":"week","resetSubtasks":true}})", std::nullopt, false},
      {R"({"recurrence":{"interval":2.0,"unit":"week","resetSubtasks":true}})", std::nullopt, false},
      {R"({"recurrence":{"interval":"2","unit":"week","resetSubtasks":true}})", std::nullopt, false},
      {R"({"recurrence":{"interval":2,"unit":"year","resetSubtasks":true}})", std::nullopt, false},
      {R"({"recurrence":{"interval":2,"unit":"week","resetSubtasks":"true"}})", std::nullopt, false},
      {R"({"recurrence":{"interval":2,"unit":"week","resetSubtasks":true,"x":1}})", std::nullopt, false},
      {R"({"recurrence":{"interval":2,"unit":"week","x":true}})", std::nullopt, false},
      {R"({"recurrence":{"interval":2,"unit":"week"}})", std::nullopt, false},
      {R"({"recurrence":null})", std::nullopt, true},
      {"{}", std::nullopt, false},
      {R"({"recurrenceKnown":true})", std::nullopt, true},
      {R"({"recurrenceKnown":false,"recurrence":{"interval":2,"unit":"week","resetSubtasks":true}})",
       biweekly, false},
      {R"({"recurrenceKnown":null,"recurrence":{"interval":2,"unit":"week","resetSubtasks":true}})", biweekly,
       false},
      {R"({"recurrenceKnown":true,"recurrence":{"interval":0,"unit":"week","resetSubtasks":true}})",
       std::nullopt, false},
      {R"({"recurrence":{"interval":1,"unit":"day","resetSubtasks":false}})", RecurrenceRule{1, "day", false},
       true},
      {R"({"recurrence":{"interval":365,"unit":"month","resetSubtasks":false}})",
       RecurrenceRule{365, "month", false}, true},
  };
  for (const auto& c : cases) {
    const TaskItem task = readTask(c.row);
    EXPECT_EQ(task.recurrence, c.rule) << c.row;
    EXPECT_EQ(task.recurrenceKnown, c.known) << c.row;
  }
}

TEST(TaskItemReading, TagIdsAreReadLenientlyWhileTheFlagNeedsAValidList) {
  struct Case {
    const char* row;
    QStringList tagIds;
    bool known;
  };
  const Case cases[] = {
      {R"({"tagIds":["a","b"]})", {"a", "b"}, true},
      {R"({"tagIds":["a","a"]})", {"a", "a"}, false},
      {R"({"tagIds":["a",""]})", {"a", ""}, false},
      {R"({"tagIds":["a",3]})", {"a"}, false},
      {R"({"tagIds":[]})", {}, true},
      {R"({"tagIds":"a"})", {}, false},
      {R"({"tagIds":null})", {}, false},
      {"{}", {}, false},
      {R"({"tagIds":["a"],"tagIdsKnown":false})", {"a"}, false},
      {R"({"tagIds":["a"],"tagIdsKnown":null})", {"a"}, false},
      {R"({"tagIds":["a"],"tagIdsKnown":true})", {"a"}, true},
      {R"({"tagIdsKnown":true})", {}, false},
  };
  for (const auto& c : cases) {
    const TaskItem task = readTask(c.row);
    EXPECT_EQ(task.tagIds, c.tagIds) << c.row;
    EXPECT_EQ(task.tagIdsKnown, c.known) << c.row;
  }
}

TEST(TaskItemReading, ValidTagIds) {
  const std::pair<const char*, bool> cases[] = {
      {"[]", true},       {R"(["a","b"])", true}, {R"(["a","A"])", true},   {R"(["a","a"])", false},
      {R"([""])", false}, {R"(["a",1])", false},  {R"(["a",null])", false}, {R"("a")", false},
      {"null", false},    {"{}", false},
  };
  for (const auto& [text, valid] : cases) EXPECT_EQ(validTagIds(Json::parse(text)), valid) << text;

  // Long lists too: a repeat is found wherever it lies.
  const auto tags = [](int count, int repeatAt, int repeated) {
    Json list = Json::array();
    for (int i = 0; i < count; ++i) list.push_back("k" + std::to_string(i == repeatAt ? repeated : i));
    return list;
  };
  EXPECT_TRUE(validTagIds(tags(40, -1, 0)));
  EXPECT_FALSE(validTagIds(tags(40, 39, 0))) << "the last repeats the first";
  EXPECT_FALSE(validTagIds(tags(40, 30, 20))) << "a repeat past the first sixteen";
  EXPECT_FALSE(validTagIds(tags(40, 16, 15)));
}

TEST(TaskItemReading, CalendarDurationTakesOnlyJsonIntegers) {
  const std::pair<const char*, std::optional<std::int64_t>> cases[] = {
      {R"({"calendarDurationMinutes":30})", 30},
      {R"({"calendarDurationMinutes":-5})", -5},
      {R"({"calendarDurationMinutes":30.0})", std::nullopt},
      {R"({"calendarDurationMinutes":30.5})", std::nullopt},
      {R"({"calendarDurationMinutes":"30"})", std::nullopt},
      {R"({"calendarDurationMinutes":[30]})", std::nullopt},
  };
  for (const auto& [row, minutes] : cases) EXPECT_EQ(readTask(row).calendarDurationMinutes, minutes) << row;
}

TEST(TaskItemReading, NumbersAreKeptAsWritten) {
  EXPECT_EQ(json::compact(*readTask(R"({"timerElapsed":7})").timerElapsed), "7");
  EXPECT_EQ(json::compact(*readTask(R"({"timerElapsed":7.0})").timerElapsed), "7.0");
  EXPECT_EQ(json::compact(*readTask(R"({"timerElapsed":-2.25})").timerElapsed), "-2.25");
}

TEST(TaskItemReading, SubtaskListAbsentIsNotEmpty) {
  EXPECT_FALSE(readTask("{}").subtasks.has_value());
  const TaskItem empty = readTask(R"({"subtasks":[]})");
  ASSERT_TRUE(empty.subtasks.has_value());
  EXPECT_TRUE(empty.subtasks->empty());
}

TEST(TaskItemReading, ListsAreOwnedCopies) {
  Json row = taskRow(R"({"recurrenceHistory":[{"n":1}],"lifecycleCapabilities":{"a":1}})");
  const TaskItem task = TaskItem::fromJson(row);
  row["recurrenceHistory"][0]["n"] = 2;
  row["lifecycleCapabilities"]["a"] = 2;
  EXPECT_EQ(json::compact(task.recurrenceHistory->front()), R"({"n":1})");
  EXPECT_EQ(json::compact(*task.lifecycleCapabilities), R"({"a":1})");
}

TEST(TaskItemAssignees, UserIdsComeFromTheListElseTheSingularKey) {
  struct Case {
    const char* row;
    QStringList ids;
  };
  const Case cases[] = {
      {R"({"assigneeUserIds":["u1",2,"u2"]})", {"u1", "u2"}},
      {R"({"assigneeUserIds":[],"assigneeUserId":"u3"})", {}},
      {R"({"assigneeUserId":"u3"})", {"u3"}},
      {R"({"assigneeUserId":""})", {""}},
      {R"({"assigneeUserIds":"u1","assigneeUserId":"u3"})", {"u3"}},
      {R"({"assigneeUserId":3})", {}},
      {"{}", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(readTask(c.row).assigneeUserIds, c.ids) << c.row;
}

TEST(TaskItemAssignees, ObjectsAreMergedByIdAndNarrowedToTheListedIds) {
  struct Case {
    const char* row;
    const char* assignees;  // compact JSON of the result
  };
  const Case cases[] = {
      {R"({"assigneeUserIds":["u1"],"assignees":[{"id":"u1","name":"A"},{"id":"u2","name":"B"}]})",
       R"([{"id":"u1","name":"A","email":""}])"},
      {R"({"assigneeUserId":"u3","assignees":[{"id":"u1"},{"id":"u2"}]})",
       R"([{"id":"u1","name":"","email":""},{"id":"u2","name":"","email":""}])"},
      {R"({"assignees":[{"id":"u1","name":"A"},{"id":"u2","name":"B"},{"id":"u1","name":"C","avatar":"x"}]})",
       R"([{"id":"u1","name":"C","email":"","avatar":"x"},{"id":"u2","name":"B","email":""}])"},
      {R"({"assignees":[{"id":"u1"}],"assignee":{"id":"u2","email":"e"}})",
       R"([{"id":"u1","name":"","email":""},{"id":"u2","name":"","email":"e"}])"},
      {R"({"assignees":[{"id":"u1","name":"A"}],"assignee":{"id":"u1","name":"Z"}})",
       R"([{"id":"u1","name":"Z","email":""}])"},
      {R"({"assignees":[{"name":"sin id"},{"id":4,"name":5},"u1",{"id":"u2"}]})",
       R"([{"id":"u2","name":"","email":""}])"},
      {R"({"assigneeUserIds":[],"assignees":[{"id":"u1"}]})", "[]"},
      {R"({"assigneeUserIds":[1,"u2"],"assignees":[{"id":"u1"},{"id":"u2"}]})",
       R"([{"id":"u2","name":"","email":""}])"},
  };
  for (const auto& c : cases) {
    Json written = Json::array();
    for (const FocusAssignee& a : readTask(c.row).assignees) written.push_back(a.toJson());
    EXPECT_EQ(json::compact(written), c.assignees) << c.row;
  }
}

TEST(TaskItemAllows, FollowsTheStateCapabilities) {
  struct Case {
    const char* row;
    const char* status;
    std::optional<QString> customStatusId;
    bool allowed;
  };
  const Case cases[] = {
      {"{}", "pending", std::nullopt, true},
      {R"({"stateCapabilities":{"enabled":false,"allowed":[]}})", "pending", std::nullopt, true},
      {R"({"stateCapabilities":{"enabled":true,"allowed":["completed"]}})", "completed", std::nullopt, true},
      {R"({"stateCapabilities":{"enabled":true,"allowed":["completed"]}})", "pending", std::nullopt, false},
      {R"({"stateCapabilities":{"enabled":true,"allowed":["s1"]}})", "pending", "s1", true},
      {R"({"stateCapabilities":{"enabled":true,"allowed":["pending"]}})", "pending", "s1", false},
      {R"({"stateCapabilities":{"enabled":true}})", "pending", std::nullopt, false},
      {R"({"stateCapabilities":{"enabled":true,"allowed":null}})", "completed", std::nullopt, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(readTask(c.row).allows(c.status, c.customStatusId), c.allowed) << c.row << " " << c.status;
  }
}

TEST(SmallRecordWriters, WriteExactCompactJson) {
  struct Case {
    Json written;
    const char* expected;
  };
  const Case cases[] = {
      {Subtask{"st1"}.toJson(), R"({"id":"st1","title":"","status":"pending"})"},
      {Subtask{"st1", "T", "completed", "t1", "d", "low", "2024-05-01", Json(7)}.toJson(),
       R"({"id":"st1","title":"T","status":"completed","parentTaskId":"t1","description":"d","urgency":"low","dueDate":"2024-05-01","order":7})"},
      {Subtask{"st1", "", "pending", std::nullopt, std::nullopt, std::nullopt, std::nullopt, Json(7.0)}
           .toJson(),
       R"({"id":"st1","title":"","status":"pending","order":7.0})"},
      {RecurrenceRule{3, "day", false}.toJson(), R"({"interval":3,"unit":"day","resetSubtasks":false})"},
      {FocusTag{"k1", "Casa", "#ff0000"}.toJson(), R"({"id":"k1","name":"Casa","color":"#ff0000"})"},
      {FocusTag{"k1", "Casa", "#ff0000", "u1"}.toJson(),
       R"({"id":"k1","name":"Casa","color":"#ff0000","userId":"u1"})"},
      {FocusAssignee{"u1"}.toJson(), R"({"id":"u1","name":"","email":""})"},
      {FocusAssignee{"u1", "Ana", "a@x.es", "https://x/a.png"}.toJson(),
       R"({"id":"u1","name":"Ana","email":"a@x.es","avatar":"https://x/a.png"})"},
  };
  for (const auto& c : cases) EXPECT_EQ(json::compact(c.written), c.expected);
}

TEST(SmallRecordReaders, ReadTheirRowsAndRoundTrip) {
  const Subtask sparse = Subtask::fromJson(Json::parse(R"({"id":"st1"})"));
  EXPECT_EQ(json::compact(sparse.toJson()), R"({"id":"st1","title":"","status":"pending"})");

  const char* subtask =
      R"({"id":"st1","title":"T","status":"completed","parentTaskId":"t1","description":"d","urgency":"low","dueDate":"2024-05-01","order":2.5})";
  EXPECT_EQ(json::compact(Subtask::fromJson(Json::parse(subtask)).toJson()), subtask);
  const char* tag = R"({"id":"k1","name":"Casa","color":"#ff0000","userId":"u1"})";
  EXPECT_EQ(json::compact(FocusTag::fromJson(Json::parse(tag)).toJson()), tag);
  const char* assignee = R"({"id":"u1","name":"Ana","email":"a@x.es","avatar":"av"})";
  EXPECT_EQ(json::compact(FocusAssignee::fromJson(Json::parse(assignee)).toJson()), assignee);
  const RecurrenceRule rule{30, "month", true};
  EXPECT_EQ(RecurrenceRule::parse(rule.toJson()), rule);

  const FocusAssignee nulls = FocusAssignee::fromJson(Json::parse(R"({"id":"u1","name":null,"email":null})"));
  EXPECT_EQ(nulls, (FocusAssignee{"u1", "", "", std::nullopt}));

  const char* malformed[][2] = {
      {"tag", R"({"id":"k1","name":"Casa"})"},
      {"tag", R"({"id":"k1","name":"Casa","color":null})"},
      {"tag", R"({"id":"k1","name":"Casa","color":"#f00","userId":3})"},
      {"assignee", R"({"name":"Ana"})"},
      {"assignee", R"({"id":"u1","email":[]})"},
      {"subtask", R"({"id":"st1","title":1})"},
      {"subtask", R"({"id":"st1","dueDate":false})"},
  };
  for (const auto& [kind, text] : malformed) {
    const Json row = Json::parse(text);
    if (std::string(kind) == "tag") EXPECT_THROW((void)FocusTag::fromJson(row), FormatError) << text;
    if (std::string(kind) == "assignee")
      EXPECT_THROW((void)FocusAssignee::fromJson(row), FormatError) << text;
    if (std::string(kind) == "subtask") EXPECT_THROW((void)Subtask::fromJson(row), FormatError) << text;
  }
}

}  // namespace
}  // namespace dravel
