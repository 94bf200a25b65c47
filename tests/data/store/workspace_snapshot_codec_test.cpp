#include "app/data/store/workspace_snapshot_codec.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "app/models/base/errors.h"
#include "app/models/json/simd_json.h"
#include "tests/support/generated_rows.h"
#include "tests/support/test_support.h"

namespace dravel {
namespace {

std::string text(const Json& value) { return json::compact(value); }

// A workspace with every list filled and every optional field used at
// least once, built from rows as the server or the demo would send them.
Workspace richWorkspace() {
  Workspace w;
  w.tasks = {
      TaskItem::fromJson(Json::parse(R"({"id":"t1","userId":"u1","title":"Informe","status":"in_progress",
          "customStatusId":"cs1","groupId":"g1","sprintId":"s1","description":"d","content":"<p>ñ</p>",
          "urgency":"high","dueDate":"2024-05-01","dueTime":"10:00","dueTimeZone":"Europe/Madrid",
          "updatedAt":"2024-04-01T00:00:00.000Z","recurrenceNextAt":"2024-05-08","calendarDurationMinutes":45,
          "recurrence":{"interval":2,"unit":"week","resetSubtasks":true},"recurrenceHistory":[{"at":"2024-04-24"}],
          "timerElapsed":1500.0,"subtasks":[{"id":"st1","title":"a","status":"completed","parentTaskId":"t1",
          "description":"sd","urgency":"low","dueDate":"2024-04-30","order":1.5},{"id":"st2","order":2}],
          "isBlocked":true,"blockingReason":"espera","assigneeUserIds":["u2","u3"],
          "assignees":[{"id":"u2","name":"Ana","email":"ana@x.es","avatar":"https://x/a.png"},{"id":"u3"}],
          "tagIds":["k1","k2"],"stateCapabilities":{"enabled":true,"allowed":["completed","cs1"]},
          "sharedWithMe":true,"sharedVia":"task","lifecycleCapabilities":{"canDelete":false,"n":7}})")),
      // No subtask list at all, beside one with an empty list.
      TaskItem::fromJson(Json::parse(R"({"id":"t2","userId":"u1","timerElapsed":7})")),
      TaskItem::fromJson(Json::parse(
          R"({"id":"t3","userId":"u1","subtasks":[],"recurrence":null,"dueDate":null,"tagIds":[],
              "stateCapabilities":{"enabled":false,"allowed":[]}})")),
  };
  w.groups = {
      TaskGroup::fromJson(Json::parse(R"({"id":"g1","userId":"u1","title":"Casa","color":"#00f",
          "description":"d","updatedAt":"2024-01-01","urgency":"high","status":"pending","customStatusId":"cs1",
          "completedAt":"2024-01-02","dueDate":"2024-02-01","archiveStatus":"none","sharedVia":"group",
          "completed":false,"archived":false,"focusSubcategoriesEnabled":true,"columnIndex":1,
          "positionInColumn":0,"sharedWithMe":true,"owner":{"id":"o1","name":"Olga","email":"o@x.es",
          "avatar":"av"},"taskIds":["t1"]})")),
      TaskGroup::fromJson(Json::parse(R"({"id":"g2","userId":"u1","taskIds":[]})")),
      TaskGroup::fromJson(Json::parse(R"({"id":"g3","userId":"u1"})")),
  };
  w.sprints = {Sprint::fromJson(Json::parse(R"({"id":"s1","groupId":"g1","name":"S1","icon":"rocket",
                   "userId":"u1","updatedAt":"2024-01-03","urgency":"low","status":"in_progress",
                   "customStatusId":"cs1","completedAt":"2024-01-04","sharedVia":"workspace","order":3,
                   "sharedWithMe":true})")),
               Sprint::fromJson(Json::parse(R"({"id":"s2","groupId":"g1"})"))};
  w.statuses = {
      CustomStatus::fromJson(Json::parse(R"({"id":"cs1","userId":"u1","name":"Revisión",
                    "category":"in_progress","isDefault":true,"color":"#0f0","icon":"eye","order":2})")),
      CustomStatus::fromJson(Json::parse(R"({"id":"cs2","userId":"u1","name":"N","category":"pending"})"))};
  w.tags = {FocusTag{"k1", "Casa", "#f00", "u1"}, FocusTag{"k2", "Trabajo", "#0f0", std::nullopt}};
  w.tagsError = "No se pudieron cargar las etiquetas.";
  w.workflowItems = {
      WorkflowItem::fromJson(Json::parse(R"({"workflowType":"task","id":"t1","title":"Informe","groupId":"g1",
          "groupTitle":"Casa","sprintTitle":"S1","status":"in_progress","noteText":"hola","noteAuthor":"Ana",
          "noteCreatedAt":"2024-04-02","section":"watch","noteCreationOrigin":{"kind":"agent","channel":"mcp"}})")),
      WorkflowItem::fromJson(Json::parse(
          R"({"workflowType":"group","id":"g1","title":"Casa","noteCreationOrigin":{"kind":"human"}})")),
      WorkflowItem::fromJson(Json::parse(R"({"workflowType":"document","id":"d1","title":"Acta"})")),
  };
  w.workflowError = "wf";
  w.columns = {CanvasColumn{"c1", "Hoy", 0, "d"}, CanvasColumn{"c2", "", 1, std::nullopt}};
  w.columnsError = "cols";
  w.documents = {
      TaskDocument::fromJson(Json::parse(R"({"id":"d1","userId":"u1","title":"Acta","content":"<p>x</p>",
          "contentRevision":4,"status":"pending","urgency":"low","customStatusId":"cs1","updatedAt":"2024-01-02",
          "createdAt":"2024-01-01","linkedGroupIds":["g1"],"tagIds":["k1"],"linkedTaskIds":["t1"],
          "isFavorite":true,"skipWorkflowCheck":false,"isBlocked":true,"blockingReason":"r"})")),
      // Its group links were never sent.
      TaskDocument::fromJson(Json::parse(R"({"id":"d2","userId":"u1"})")),
      TaskDocument::fromJson(Json::parse(R"({"id":"d3","userId":"u1","linkedGroupIds":[]})")),
  };
  w.documentsError = "docs";
  w.calendarItems = {
      CalendarItem::fromJson(Json::parse(R"({"id":"t1","userId":"u1","title":"Informe","status":"in_progress",
          "dueDate":"2024-05-01","dueTime":"10:00","dueTimeZone":"UTC","groupId":"g1","sprintId":"s1",
          "updatedAt":"2024-04-01","customStatus":{"id":"cs1","name":"Revisión","category":"in_progress",
          "color":"#0f0","icon":"eye","isDefault":true},"calendarDurationMinutes":45,
          "assigneeUserIds":["u2"],"assignees":[{"id":"u2","name":"Ana"}],"tagIds":["k1"],"canEdit":true})")),
      CalendarItem::fromJson(Json::parse(R"({"id":"t9","userId":"u1"})")),
  };
  w.calendarError = "cal";
  w.calendarTruncated = true;
  w.decks = {FlashcardDeck{"k1", "g1", "Verbos", "d", 3, true},
             FlashcardDeck{"k2", "g1", "Otros", std::nullopt, std::nullopt, std::nullopt}};
  w.cards = {FlashcardItem{"f1", "g1", "k1", "ser", "to be", "h", "2024-05-01", true, 2, 0},
             FlashcardItem{"f2", "g1", "k1", "F", "B", std::nullopt, std::nullopt, false, std::nullopt,
                           std::nullopt}};
  w.hiddenDeckIds = {"k2", "k9"};
  w.flashcardsHasMore = true;
  w.flashcardsError = "fc";
  w.settingsTheme = "dark";
  w.settingsConfig = Json::parse(R"({"z":1,"a":[1.0,"x"]})");
  w.settingsError = "cfg";
  return w;
}

TEST(SnapshotCodec, EmptyWorkspaceWritesTheTwentyFourKeysAndReadsBack) {
  const Json map = encodeWorkspace(Workspace{});
  EXPECT_EQ(text(map),
            R"({"version":1,"tasks":[],"groups":[],"sprints":[],"statuses":[],"tags":[],"tagsError":null,)"
            R"("columns":[],"documents":[],"calendarItems":[],"workflowItems":[],"decks":[],"cards":[],)"
            R"("hiddenDeckIds":[],"flashcardsHasMore":false,"calendarTruncated":false,"settingsTheme":null,)"
            R"("settingsConfig":null,"workflowError":null,"columnsError":null,"documentsError":null,)"
            R"("calendarError":null,"flashcardsError":null,"settingsError":null})");
  EXPECT_EQ(map.size(), 24u);
  EXPECT_EQ(decodeWorkspace(map), Workspace{});
}

TEST(SnapshotCodec, RichWorkspaceEncodesDecodesAndEncodesAgainToTheSameText) {
  const Workspace original = richWorkspace();
  const std::string first = text(encodeWorkspace(original));
  const Workspace decoded = decodeWorkspace(Json::parse(first));
  EXPECT_EQ(decoded, original);
  EXPECT_EQ(text(encodeWorkspace(decoded)), first);

  ASSERT_EQ(decoded.tasks.size(), 3u);
  EXPECT_FALSE(decoded.tasks[1].subtasks.has_value());
  ASSERT_TRUE(decoded.tasks[2].subtasks.has_value());
  EXPECT_TRUE(decoded.tasks[2].subtasks->empty());
  EXPECT_FALSE(decoded.documents[1].linkedGroupIdsKnown);
  EXPECT_TRUE(decoded.documents[2].linkedGroupIdsKnown);
  EXPECT_EQ(decoded.calendarItems[0].customStatus->order, 0);
}

TEST(SnapshotCodec, TaskRowIsTheOneJsonFormOfATask) {
  const Workspace w = richWorkspace();
  const Json rows = encodeWorkspace(Workspace::fromTasks({w.tasks[0], w.tasks[1], w.tasks[2]}))["tasks"];
  EXPECT_EQ(
      text(rows[0]),
      R"({"id":"t1","userId":"u1","title":"Informe","status":"in_progress","customStatusId":"cs1",)"
      R"("groupId":"g1","sprintId":"s1","description":"d","content":"<p>ñ</p>","urgency":"high",)"
      R"("dueDate":"2024-05-01","dueDateKnown":true,"dueTime":"10:00","dueTimeZone":"Europe/Madrid",)"
      R"("updatedAt":"2024-04-01T00:00:00.000Z","calendarDurationMinutes":45,)"
      R"("recurrence":{"interval":2,"unit":"week","resetSubtasks":true},"recurrenceKnown":true,)"
      R"("recurrenceNextAt":"2024-05-08","recurrenceHistory":[{"at":"2024-04-24"}],"timerElapsed":1500.0,)"
      R"("subtasks":[{"id":"st1","title":"a","status":"completed","parentTaskId":"t1","description":"sd",)"
      R"("urgency":"low","dueDate":"2024-04-30","order":1.5},{"id":"st2","title":"","status":"pending",)"
      R"("order":2}],"isBlocked":true,"blockingReason":"espera","assigneeUserIds":["u2","u3"],)"
      R"("assignees":[{"id":"u2","name":"Ana","email":"ana@x.es","avatar":"https://x/a.png"},)"
      R"({"id":"u3","name":"","email":""}],"tagIds":["k1","k2"],"tagIdsKnown":true,)"
      R"("stateCapabilities":{"enabled":true,"allowed":["completed","cs1"]},"sharedWithMe":true,)"
      R"("sharedVia":"task","lifecycleCapabilities":{"canDelete":false,"n":7}})");
  // recurrenceKnown false leaves the recurrence key out; no subtask list is null.
  EXPECT_EQ(text(rows[1]),
            R"({"id":"t2","userId":"u1","title":"","status":"pending","customStatusId":null,"groupId":null,)"
            R"("sprintId":null,"description":null,"content":null,"urgency":null,"dueDate":null,)"
            R"("dueDateKnown":false,"dueTime":null,"dueTimeZone":null,"updatedAt":null,)"
            R"("calendarDurationMinutes":null,"recurrenceKnown":false,"recurrenceNextAt":null,)"
            R"("recurrenceHistory":null,"timerElapsed":7,"subtasks":null,"isBlocked":false,)"
            R"("blockingReason":null,"assigneeUserIds":[],"assignees":[],"tagIds":[],"tagIdsKnown":false,)"
            R"("stateCapabilities":{"enabled":false,"allowed":null},"sharedWithMe":false,"sharedVia":null})");
  EXPECT_EQ(text(rows[2]["recurrence"]), "null");
  EXPECT_EQ(text(rows[2]["subtasks"]), "[]");
}

// A live event reads single fields of the local task: each is the row's own
// value, and a key the row leaves out has none.
TEST(SnapshotCodec, ATaskFieldIsWhatTheRowHoldsUnderItsKey) {
  for (const TaskItem& task : richWorkspace().tasks) {
    const Json row = encodeTaskRow(task);
    for (const auto& [key, value] : row.items()) EXPECT_EQ(encodeTaskField(task, key), value) << key;
    for (const char* missing : {"recurrence", "lifecycleCapabilities", "noSuchKey"})
      if (!row.contains(missing)) {
        EXPECT_FALSE(encodeTaskField(task, missing)) << task.id.toStdString();
      }
  }
}

TEST(SnapshotCodec, OtherRowsKeepTheirKeyOrder) {
  const Json map = encodeWorkspace(richWorkspace());
  struct Case {
    const char* list;
    std::size_t index;
    const char* row;
  };
  const Case cases[] = {
      {"sprints", 0,
       R"({"id":"s1","groupId":"g1","sharedWithMe":true,"sharedVia":"workspace","userId":"u1",)"
       R"("updatedAt":"2024-01-03","name":"S1","urgency":"low","status":"in_progress","customStatusId":"cs1",)"
       R"("completedAt":"2024-01-04","icon":"rocket","order":3})"},
      {"sprints", 1,
       R"({"id":"s2","groupId":"g1","sharedWithMe":false,"sharedVia":null,"userId":null,"updatedAt":null,)"
       R"("name":"","urgency":null,"status":null,"customStatusId":null,"completedAt":null,"icon":null,)"
       R"("order":null})"},
      {"statuses", 0,
       R"({"id":"cs1","userId":"u1","name":"Revisión","category":"in_progress","isDefault":true,)"
       R"("color":"#0f0","icon":"eye","order":2})"},
      {"statuses", 1,
       R"({"id":"cs2","userId":"u1","name":"N","category":"pending","isDefault":false,"color":null,)"
       R"("icon":null,"order":0})"},
      {"tags", 1, R"({"id":"k2","name":"Trabajo","color":"#0f0"})"},
      {"columns", 0, R"({"id":"c1","index":0,"title":"Hoy","description":"d"})"},
      {"columns", 1, R"({"id":"c2","index":1,"title":"","description":null})"},
      {"documents", 0,
       R"({"id":"d1","userId":"u1","title":"Acta","content":"<p>x</p>","contentRevision":4,)"
       R"("updatedAt":"2024-01-02","createdAt":"2024-01-01","status":"pending","urgency":"low",)"
       R"("linkedGroupIds":["g1"],"linkedTaskIds":["t1"],"tagIds":["k1"],"customStatusId":"cs1",)"
       R"("isFavorite":true,"skipWorkflowCheck":false,"isBlocked":true,"blockingReason":"r"})"},
      {"documents", 1,
       R"({"id":"d2","userId":"u1","title":"","content":"","contentRevision":0,"updatedAt":null,)"
       R"("createdAt":null,"status":null,"urgency":null,"linkedTaskIds":null,"tagIds":null,)"
       R"("customStatusId":null,"isFavorite":null,"skipWorkflowCheck":null,"isBlocked":null,)"
       R"("blockingReason":null})"},
      {"calendarItems", 0,
       R"({"id":"t1","userId":"u1","title":"Informe","status":"in_progress","dueDate":"2024-05-01",)"
       R"("dueTime":"10:00","dueTimeZone":"UTC","updatedAt":"2024-04-01","calendarDurationMinutes":45,)"
       R"("groupId":"g1","sprintId":"s1","customStatusId":"cs1","customStatus":{"id":"cs1","userId":"u1",)"
       R"("name":"Revisión","category":"in_progress","color":"#0f0","icon":"eye","isDefault":true},)"
       R"("assigneeUserIds":["u2"],"assignees":[{"id":"u2","name":"Ana","email":""}],"tagIds":["k1"],)"
       R"("canEdit":true})"},
      {"calendarItems", 1,
       R"({"id":"t9","userId":"u1","title":"","status":"pending","dueDate":null,"dueTime":null,)"
       R"("dueTimeZone":null,"updatedAt":null,"calendarDurationMinutes":null,"groupId":null,"sprintId":null,)"
       R"("assigneeUserIds":[],"assignees":[],"tagIds":[],"canEdit":false})"},
      {"workflowItems", 0,
       R"({"workflowType":"task","id":"t1","title":"Informe","groupId":"g1","groupTitle":"Casa",)"
       R"("sprintTitle":"S1","status":"in_progress","noteText":"hola","noteAuthor":"Ana",)"
       R"("noteCreatedAt":"2024-04-02","section":"watch","noteCreationOrigin":{"kind":"agent","channel":"mcp"}})"},
      {"workflowItems", 1,
       R"({"workflowType":"group","id":"g1","title":"Casa","groupId":null,"groupTitle":null,)"
       R"("sprintTitle":null,"status":null,"noteText":null,"noteAuthor":null,"noteCreatedAt":null,)"
       R"("section":"focus","noteCreationOrigin":{"kind":"human"}})"},
      {"workflowItems", 2,
       R"({"workflowType":"document","id":"d1","title":"Acta","groupId":null,"groupTitle":null,)"
       R"("sprintTitle":null,"status":null,"noteText":null,"noteAuthor":null,"noteCreatedAt":null,)"
       R"("section":"focus"})"},
      {"decks", 0,
       R"({"id":"k1","groupId":"g1","title":"Verbos","description":"d","revision":3,"collaborative":true})"},
      {"decks", 1,
       R"({"id":"k2","groupId":"g1","title":"Otros","description":null,"revision":null,"collaborative":null})"},
      {"cards", 0,
       R"({"id":"f1","groupId":"g1","deckId":"k1","front":"ser","back":"to be","hint":"h",)"
       R"("dueAt":"2024-05-01","due":true,"revision":2,"position":0})"},
      {"cards", 1,
       R"({"id":"f2","groupId":"g1","deckId":"k1","front":"F","back":"B","hint":null,"dueAt":null,)"
       R"("due":false,"revision":null,"position":null})"},
  };
  for (const auto& c : cases) EXPECT_EQ(text(map[c.list][c.index]), c.row) << c.list << " " << c.index;
  EXPECT_EQ(text(map["groups"][0]), text(richWorkspace().groups[0].toJson()));
  EXPECT_EQ(text(map["hiddenDeckIds"]), R"(["k2","k9"])");
  EXPECT_EQ(text(map["settingsConfig"]), R"({"z":1,"a":[1.0,"x"]})");
}

TEST(SnapshotCodec, StoredTaskRowsWithoutTheFlagsReadThemAsFalse) {
  struct Case {
    const char* row;
    bool dueDateKnown;
    bool recurrenceKnown;
    bool tagIdsKnown;
  };
  const Case cases[] = {
      {R"({"id":"t1","userId":"u1","dueDate":"2024-05-01","tagIds":["k1"],
           "recurrence":{"interval":1,"unit":"day","resetSubtasks":false}})",
       false, false, false},
      {R"({"id":"t1","userId":"u1","dueDate":"2024-05-01","dueDateKnown":true,"tagIds":["k1"],
           "tagIdsKnown":true,"recurrence":null,"recurrenceKnown":true})",
       true, true, true},
      // A flag present as null keeps its null, which reads as false.
      {R"({"id":"t1","userId":"u1","dueDate":"2024-05-01","dueDateKnown":null,"tagIds":["k1"],
           "tagIdsKnown":null,"recurrenceKnown":null})",
       false, false, false},
      {R"({"id":"t1","userId":"u1","dueDateKnown":true,"tagIds":["k1"]})", true, false, false},
  };
  for (const auto& c : cases) {
    Json map = encodeWorkspace(Workspace{});
    map["tasks"].push_back(Json::parse(c.row));
    const Workspace w = decodeWorkspace(map);
    ASSERT_EQ(w.tasks.size(), 1u);
    EXPECT_EQ(w.tasks[0].dueDateKnown, c.dueDateKnown) << c.row;
    EXPECT_EQ(w.tasks[0].recurrenceKnown, c.recurrenceKnown) << c.row;
    EXPECT_EQ(w.tasks[0].tagIdsKnown, c.tagIdsKnown) << c.row;
  }
  // The rule itself is still read; only the flag says it was not stated.
  Json map = encodeWorkspace(Workspace{});
  map["tasks"].push_back(Json::parse(cases[0].row));
  EXPECT_EQ(decodeWorkspace(map).tasks[0].recurrence, (RecurrenceRule{1, "day", false}));
}

TEST(SnapshotCodec, LenientKeysNeverFail) {
  struct Case {
    const char* name;
    std::function<void(Json&)> change;
    std::function<void(const Workspace&)> check;
  };
  const Case cases[] = {
      {"tags absent", [](Json& m) { m.erase("tags"); },
       [](const Workspace& w) { EXPECT_TRUE(w.tags.empty()); }},
      {"tags not a list", [](Json& m) { m["tags"] = "k1"; },
       [](const Workspace& w) { EXPECT_TRUE(w.tags.empty()); }},
      {"settingsConfig not an object", [](Json& m) { m["settingsConfig"] = Json::array({1}); },
       [](const Workspace& w) { EXPECT_FALSE(w.settingsConfig.has_value()); }},
      {"flags not booleans",
       [](Json& m) {
         m["flashcardsHasMore"] = "true";
         m["calendarTruncated"] = 1;
       },
       [](const Workspace& w) {
         EXPECT_FALSE(w.flashcardsHasMore);
         EXPECT_FALSE(w.calendarTruncated);
       }},
      {"hidden decks with repeats and non-strings",
       [](Json& m) { m["hiddenDeckIds"] = Json::parse(R"(["a","a",3])"); },
       [](const Workspace& w) { EXPECT_EQ(w.hiddenDeckIds, (std::set<QString>{"a"})); }},
      {"texts absent",
       [](Json& m) {
         for (const char* key : {"tagsError", "settingsTheme", "settingsConfig", "workflowError",
                                 "columnsError", "documentsError", "calendarError", "flashcardsError",
                                 "settingsError", "flashcardsHasMore", "calendarTruncated"}) {
           m.erase(key);
         }
       },
       [](const Workspace& w) {
         EXPECT_FALSE(w.tagsError.has_value());
         EXPECT_FALSE(w.settingsError.has_value());
       }},
  };
  for (const auto& c : cases) {
    Json map = encodeWorkspace(richWorkspace());
    c.change(map);
    SCOPED_TRACE(c.name);
    c.check(decodeWorkspace(map));
  }
}

TEST(SnapshotCodec, SnapshotsBreakingARuleAreRefusedWhole) {
  const std::string good = text(encodeWorkspace(richWorkspace()));
  for (const char* version : {"2", "0", "\"1\"", "null", "true", "[1]"}) {
    Json map = Json::parse(good);
    map["version"] = Json::parse(version);
    try {
      (void)decodeWorkspace(map);
      ADD_FAILURE() << "version " << version << " was accepted";
    } catch (const StoreError& e) {
      EXPECT_EQ(e.message(), "Versión de caché inválida");
    }
  }
  Json withoutVersion = Json::parse(good);
  withoutVersion.erase("version");
  EXPECT_THROW((void)decodeWorkspace(withoutVersion), StoreError);
  EXPECT_THROW((void)decodeWorkspace(Json::array()), StoreError);

  struct Case {
    const char* name;
    std::function<void(Json&)> change;
  };
  std::vector<Case> cases;
  for (const char* list : {"tasks", "groups", "sprints", "statuses", "columns", "documents", "calendarItems",
                           "workflowItems", "decks", "cards", "hiddenDeckIds"}) {
    cases.push_back({list, [list](Json& m) { m.erase(list); }});
    cases.push_back({list, [list](Json& m) { m[list] = Json::object(); }});
    cases.push_back({list, [list](Json& m) { m[list] = nullptr; }});
  }
  for (const char* list : {"tasks", "groups", "sprints", "statuses", "tags", "columns", "documents",
                           "calendarItems", "workflowItems", "decks", "cards"}) {
    cases.push_back({list, [list](Json& m) { m[list].push_back("row"); }});
    cases.push_back({list, [list](Json& m) { m[list].push_back(nullptr); }});
  }
  for (const char* key : {"tagsError", "settingsTheme", "workflowError", "columnsError", "documentsError",
                          "calendarError", "flashcardsError", "settingsError"}) {
    cases.push_back({key, [key](Json& m) { m[key] = 3; }});
  }
  const std::pair<const char*, const char*> badRows[] = {
      {"tasks", "title"},          {"tasks", "subtasks"},
      {"groups", "columnIndex"},   {"sprints", "sharedVia"},
      {"statuses", "category"},    {"tags", "color"},
      {"columns", "index"},        {"documents", "linkedGroupIds"},
      {"calendarItems", "tagIds"}, {"workflowItems", "title"},
      {"decks", "title"},          {"cards", "front"},
  };
  for (const auto& [list, field] : badRows) {
    cases.push_back({field, [list = list, field = field](Json& m) { m[list][0][field] = Json::object(); }});
  }
  cases.push_back(
      {"noteCreationOrigin", [](Json& m) { m["workflowItems"][0]["noteCreationOrigin"] = "agent"; }});
  cases.push_back({"task without id", [](Json& m) { m["tasks"][1].erase("id"); }});

  for (const auto& c : cases) {
    Json map = Json::parse(good);
    c.change(map);
    EXPECT_THROW((void)decodeWorkspace(map), FormatError) << c.name;
  }
}

// What reading gave: the workspace as the codec writes it (so 7 and 7.0 stay
// apart), or the error with its text.
template <typename Read>
std::string outcomeOf(Read read) {
  try {
    return text(encodeWorkspace(read()));
  } catch (const StoreError& e) {
    return "StoreError: " + e.message().toStdString();
  } catch (const FormatError& e) {
    return std::string("FormatError: ") + e.what();
  }
}

// Reads `text` with both parsers into one workspace each through `read`,
// which takes either parser's value; the two outcomes must be the same.
template <typename Read>
void expectBothParsersAlike(const std::string& source, Read read) {
  const Json tree = Json::parse(source);
  json::SimdDocument document;
  ASSERT_EQ(document.parse(source), json::SimdDocument::Outcome::parsed) << source;
  const std::string fromTree = outcomeOf([&] { return read(json::JsonRef(tree)); });
  const std::string fromDocument = outcomeOf([&] { return read(document.root()); });
  EXPECT_EQ(fromDocument, fromTree) << source;
}

TEST(SnapshotCodec, EveryRecordReadsAlikeFromBothParsers) {
  struct Reader {
    const char* name;
    std::function<Workspace(const json::JsonRef&)> tree;
    std::function<Workspace(const json::SimdRef&)> document;
  };
  auto reader = [](const char* name, auto put) {
    auto read = [put](const auto& row) {
      Workspace w;
      put(w, row);
      return w;
    };
    return Reader{name, read, read};
  };
  const Reader readers[] = {
      reader("task", [](Workspace& w, const auto& row) { w.tasks.push_back(TaskItem::read(row)); }),
      reader("loaded task",
             [](Workspace& w, const auto& row) { w.tasks.push_back(TaskItem::readLoadedRow(row)); }),
      reader("group", [](Workspace& w, const auto& row) { w.groups.push_back(TaskGroup::read(row)); }),
      reader("sprint", [](Workspace& w, const auto& row) { w.sprints.push_back(Sprint::read(row)); }),
      reader("status", [](Workspace& w, const auto& row) { w.statuses.push_back(CustomStatus::read(row)); }),
      reader("tag", [](Workspace& w, const auto& row) { w.tags.push_back(FocusTag::read(row)); }),
      reader("column", [](Workspace& w, const auto& row) { w.columns.push_back(CanvasColumn::read(row)); }),
      reader("document",
             [](Workspace& w, const auto& row) { w.documents.push_back(TaskDocument::read(row)); }),
      reader("calendar",
             [](Workspace& w, const auto& row) { w.calendarItems.push_back(CalendarItem::read(row)); }),
      reader("workflow",
             [](Workspace& w, const auto& row) { w.workflowItems.push_back(WorkflowItem::read(row)); }),
      reader("deck", [](Workspace& w, const auto& row) { w.decks.push_back(FlashcardDeck::read(row)); }),
      reader("card", [](Workspace& w, const auto& row) { w.cards.push_back(FlashcardItem::read(row)); }),
  };
  std::mt19937 random(20261226);
  for (const Reader& r : readers) {
    SCOPED_TRACE(r.name);
    // Most rows must read, or the comparison would only meet errors.
    int read = 0;
    for (int i = 0; i < 400; ++i) {
      const std::string row = test::generatedRow(random, test::kRecordRowKeys);
      const Json tree = Json::parse(row);
      json::SimdDocument document;
      ASSERT_EQ(document.parse(row), json::SimdDocument::Outcome::parsed) << row;
      const std::string fromDocument = outcomeOf([&] { return r.document(document.root()); });
      EXPECT_EQ(fromDocument, outcomeOf([&] { return r.tree(json::JsonRef(tree)); })) << row;
      if (fromDocument.rfind("FormatError", 0) != 0) ++read;
    }
    EXPECT_GT(read, 200);
  }
}

// Whole snapshots, the refused ones included, read alike: same workspace,
// or same error type and text.
TEST(SnapshotCodec, SnapshotsReadAlikeFromBothParsers) {
  const std::string good = text(encodeWorkspace(richWorkspace()));
  std::vector<std::string> texts = {good};
  auto changed = [&](const std::function<void(Json&)>& change) {
    Json map = Json::parse(good);
    change(map);
    texts.push_back(text(map));
  };
  for (const char* version : {"2", "1.0", "\"1\"", "null"}) {
    changed([version](Json& m) { m["version"] = Json::parse(version); });
  }
  changed([](Json& m) { m.erase("version"); });
  for (const char* list : {"tasks", "groups", "tags", "hiddenDeckIds", "cards"}) {
    changed([list](Json& m) { m.erase(list); });
    changed([list](Json& m) { m[list] = Json::object(); });
    changed([list](Json& m) { m[list].push_back("row"); });
  }
  changed([](Json& m) { m["tasks"][0]["title"] = 5; });
  changed([](Json& m) { m["tasks"][1].erase("id"); });
  changed([](Json& m) { m["tasks"][0].erase("tagIdsKnown"); });
  changed([](Json& m) {
    m["settingsConfig"] = Json::parse(R"({"n":7,"f":7.0,"neg":-0,"u":18446744073709551615})");
  });
  // Repeated keys: the last value counts, in the first key's place.
  const auto at = good.find("\"version\":1");
  texts.push_back(good.substr(0, at) + "\"version\":2," + good.substr(at));
  texts.push_back("{\"settingsConfig\":{\"a\":1,\"b\":2,\"a\":7.0}," + good.substr(1));
  texts.push_back("{\"tasks\":5," + good.substr(1));
  texts.push_back(good.substr(0, good.size() - 1) + ",\"tasks\":[{\"id\":\"t\",\"userId\":\"u\"}]}");
  for (const std::string& source : texts) {
    expectBothParsersAlike(source, [](const auto& map) { return decodeWorkspace(map); });
  }
}

}  // namespace
}  // namespace dravel
