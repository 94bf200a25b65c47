// The bodies of writes: drafts and patches as exact JSON text, the task
// draft check, the optimistic-concurrency body of a task patch and the
// contact search path.
#include "app/data/write_drafts.h"

#include <gtest/gtest.h>

#include <functional>

#include "app/models/base/errors.h"
#include "tests/support/test_support.h"

namespace dravel {
namespace {

TaskItem task(const char* row) { return TaskItem::fromJson(Json::parse(row)); }

// A task the client knows fully: due date, recurrence, tags and subtasks loaded.
TaskItem knownTask() {
  return task(R"({"id":"t1","userId":"u1","title":"Viejo","description":"d","urgency":"high",
    "dueDate":"2024-05-01","recurrence":{"interval":2,"unit":"week","resetSubtasks":true},
    "timerElapsed":7.0,"groupId":"g1","sprintId":null,"isBlocked":true,"blockingReason":"espera",
    "assigneeUserIds":["u1"],"tagIds":["a"],
    "subtasks":[{"id":"s1","title":"Uno","status":"pending","parentTaskId":"t1"}]})");
}

void expectRefusal(const std::function<void()>& call, const QString& message, int status) {
  try {
    call();
    ADD_FAILURE() << "expected " << message.toStdString();
  } catch (const DravelException& error) {
    EXPECT_EQ(error.message(), message);
    EXPECT_EQ(error.statusCode(), status);
    EXPECT_FALSE(error.unconfirmed());
    EXPECT_FALSE(error.retriable());
  }
}

TEST(TaskDraftTest, WritesItsKeysInOrderLeavingOutTheAbsentOnes) {
  TaskDraft draft;
  draft.title = QStringLiteral("Comprar");
  draft.description = QString();
  draft.urgency = QStringLiteral("low");
  draft.status = QStringLiteral("pending");
  draft.assignees = {FocusAssignee{QStringLiteral("u2"), QStringLiteral("Bea"), QString(), std::nullopt}};
  EXPECT_EQ(draft.toJson().dump(),
            R"({"title":"Comprar","description":"","urgency":"low","status":"pending"})");

  draft.sprintId = QStringLiteral("s1");
  draft.groupId = QStringLiteral("g1");
  draft.dueDate = QStringLiteral("2024-06-01");
  draft.customStatusId = QStringLiteral("c1");
  draft.assigneeUserIds = {QStringLiteral("u2"), QStringLiteral("u3")};
  EXPECT_EQ(draft.toJson().dump(),
            R"({"title":"Comprar","description":"","urgency":"low","status":"pending","customStatusId":"c1",)"
            R"("dueDate":"2024-06-01","groupId":"g1","sprintId":"s1","assigneeUserIds":["u2","u3"]})");
}

TEST(TaskDraftTest, TheCheckRefusesABlankTitleFirstThenAnUnknownStatus) {
  TaskDraft draft;
  draft.title = QStringLiteral("   ");
  draft.status = QStringLiteral("bogus");
  expectRefusal([&] { validateTaskDraft(draft); }, QStringLiteral("La tarea necesita un título."), 400);
  draft.title = QStringLiteral("Algo");
  draft.status = QStringLiteral("in-progress");
  expectRefusal([&] { validateTaskDraft(draft); }, QStringLiteral("Estado de tarea inválido."), 400);
  for (const char* status : {"pending", "in_progress", "completed"}) {
    draft.status = QString::fromLatin1(status);
    EXPECT_NO_THROW(validateTaskDraft(draft));
  }
}

struct PatchCase {
  const char* name;
  std::function<TaskItem()> task;
  const char* patch;
  const char* body;  // exact JSON, or the refusal below
  const char* message = nullptr;
  int status = 400;
};

TEST(TaskPatchBodyTest, BuildsTheBodyOrRefusesThePatch) {
  const auto partial = [] { return task(R"({"id":"t1","userId":"u1","title":"Viejo","tagIds":"x"})"); };
  Json hundred = Json::array();
  for (int i = 0; i < 100; ++i) hundred.push_back("u" + std::to_string(i));
  Json hundredOne = hundred;
  hundredOne.push_back("u100");
  const std::string assignees100 = R"({"assigneeUserIds":)" + hundred.dump() + "}";
  const std::string assignees101 = R"({"assigneeUserIds":)" + hundredOne.dump() + "}";
  const std::string body100 =
      R"({"assigneeUserIds":)" + hundred.dump() + R"(,"expectedFields":{"assigneeUserIds":["u1"]}})";

  const std::vector<PatchCase> cases = {
      {"the title alone", knownTask, R"({"title":"Nuevo"})",
       R"({"title":"Nuevo","expectedFields":{"title":"Viejo"}})"},
      {"keys keep the patch's order", knownTask, R"({"urgency":"low","title":"Nuevo"})",
       R"({"urgency":"low","title":"Nuevo","expectedFields":{"urgency":"high","title":"Viejo"}})"},
      {"a number keeps its form", knownTask, R"({"timerElapsed":9})",
       R"({"timerElapsed":9,"expectedFields":{"timerElapsed":7.0}})"},
      {"null recurrence clears the rule", knownTask, R"({"recurrence":null})",
       R"({"recurrence":null,"expectedFields":{"recurrence":{"interval":2,"unit":"week","resetSubtasks":true}}})"},
      {"absent values are expected as null", partial, R"({"description":"x","groupId":"g2"})",
       R"({"description":"x","groupId":"g2","expectedFields":{"description":null,"groupId":null}})"},
      {"subtasks of a loaded task", knownTask, R"({"subtasks":[]})",
       R"({"subtasks":[],"expectedFields":{"subtasks":[{"id":"s1","title":"Uno","status":"pending","parentTaskId":"t1"}]}})"},
      {"100 assignees", knownTask, assignees100.c_str(), body100.c_str()},
      {"an empty patch", knownTask, R"({})", nullptr, "Campos de tarea inválidos."},
      {"an unknown key", knownTask, R"({"title":"x","owner":"u2"})", nullptr, "Campos de tarea inválidos."},
      {"an unknown key beats a bad value", knownTask, R"({"dueDate":null,"expectedFields":{}})", nullptr,
       "Campos de tarea inválidos."},
      {"due date of a task whose date is unknown", partial, R"({"dueDate":"2024-01-01"})", nullptr,
       "Campos de tarea inválidos."},
      {"tags of a task whose tags are unknown", partial, R"({"tagIds":["a"]})", nullptr,
       "Campos de tarea inválidos."},
      {"recurrence of a task whose rule is unknown", partial, R"({"recurrence":null})", nullptr,
       "Campos de tarea inválidos."},
      {"a null due date", knownTask, R"({"dueDate":null})", nullptr, "Selecciona una fecha válida."},
      {"a due date that is no text", knownTask, R"({"dueDate":20240101})", nullptr,
       "Selecciona una fecha válida."},
      {"a repeated tag", knownTask, R"({"tagIds":["a","a"]})", nullptr, "Etiquetas inválidas."},
      {"an empty tag", knownTask, R"({"tagIds":[""]})", nullptr, "Etiquetas inválidas."},
      {"tags that are no list", knownTask, R"({"tagIds":"a"})", nullptr, "Etiquetas inválidas."},
      {"101 assignees", knownTask, assignees101.c_str(), nullptr, "Responsables inválidos."},
      {"an assignee that is no text", knownTask, R"({"assigneeUserIds":[1]})", nullptr,
       "Responsables inválidos."},
      {"an invalid rule", knownTask, R"({"recurrence":{"interval":7.0,"unit":"day","resetSubtasks":false}})",
       nullptr, "Repetición inválida."},
      {"the first bad entry wins", knownTask, R"({"tagIds":["a","a"],"dueDate":null})", nullptr,
       "Etiquetas inválidas."},
      {"subtasks not loaded", [] { return task(R"({"id":"t1","userId":"u1"})"); }, R"({"subtasks":[]})",
       nullptr, "Recarga las subtareas antes de editarlas.", 409},
      {"a subtask without parent",
       [] { return task(R"({"id":"t1","userId":"u1","subtasks":[{"id":"s1"}]})"); }, R"({"subtasks":[]})",
       nullptr, "Recarga las subtareas antes de editarlas.", 409},
  };
  for (const PatchCase& c : cases) {
    SCOPED_TRACE(c.name);
    const TaskPatch patch{Json::parse(c.patch)};
    if (c.message == nullptr) {
      EXPECT_EQ(taskPatchBody(c.task(), patch).dump(), c.body);
    } else {
      expectRefusal([&] { (void)taskPatchBody(c.task(), patch); }, QString::fromUtf8(c.message), c.status);
    }
  }
  // A task whose subtasks are not loaded can still be patched elsewhere.
  EXPECT_EQ(taskPatchBody(task(R"({"id":"t1","userId":"u1","title":"a"})"),
                          TaskPatch{Json::parse(R"({"title":"b"})")})
                .dump(),
            R"({"title":"b","expectedFields":{"title":"a"}})");
}

TEST(WriteDraftsTest, GroupAndSprintBodies) {
  GroupDraft group;
  group.columnIndex = 2;
  group.title = QStringLiteral("Casa");
  EXPECT_EQ(group.toJson().dump(), R"({"title":"Casa","columnIndex":2})");
  group.positionInColumn = 0;
  group.description = QStringLiteral("d");
  group.color = QStringLiteral("#fff");
  EXPECT_EQ(group.toJson().dump(),
            R"({"title":"Casa","columnIndex":2,"positionInColumn":0,"description":"d","color":"#fff"})");

  EXPECT_EQ(GroupPatch{}.toJson().dump(), "{}");
  GroupPatch patch;
  patch.focusSubcategoriesEnabled = false;
  patch.color = QStringLiteral("red");
  patch.title = QStringLiteral("T");
  EXPECT_EQ(patch.toJson().dump(), R"({"title":"T","color":"red","focusSubcategoriesEnabled":false})");

  SprintDraft sprint{std::nullopt, QStringLiteral("Semana 1")};
  EXPECT_EQ(sprint.toJson(std::nullopt).dump(), R"({"id":null,"groupId":null,"name":"Semana 1"})");
  sprint.groupId = QStringLiteral("g1");
  EXPECT_EQ(sprint.toJson(QStringLiteral("0123456789abcdef01234567")).dump(),
            R"({"id":"0123456789abcdef01234567","groupId":"g1","name":"Semana 1"})");

  EXPECT_EQ(SprintPatch{}.toJson().dump(), "{}");
  EXPECT_EQ((SprintPatch{QStringLiteral("N"), QStringLiteral("rocket")}).toJson().dump(),
            R"({"name":"N","icon":"rocket"})");
}

TEST(WriteDraftsTest, DocumentBodies) {
  DocumentDraft draft;
  draft.title = QStringLiteral("Notas");
  draft.linkedGroupIds = {QStringLiteral("g1")};
  draft.status = QStringLiteral("pending");
  draft.urgency = QStringLiteral("medium");
  EXPECT_EQ(draft.toJson().dump(),
            R"({"title":"Notas","linkedGroupIds":["g1"],"linkedTaskIds":[],"tagIds":[],"status":"pending",)"
            R"("urgency":"medium"})");
  draft.customStatusId = QStringLiteral("c1");
  draft.isFavorite = true;
  EXPECT_EQ(draft.toJson().dump(),
            R"({"title":"Notas","linkedGroupIds":["g1"],"linkedTaskIds":[],"tagIds":[],"status":"pending",)"
            R"("customStatusId":"c1","urgency":"medium","isFavorite":true})");

  DocumentPatch patch;
  patch.blockingReason = QStringLiteral("r");
  patch.isBlocked = true;
  patch.skipWorkflowCheck = false;
  patch.isFavorite = true;
  patch.urgency = QStringLiteral("low");
  patch.customStatusId = QStringLiteral("c2");
  patch.status = QStringLiteral("completed");
  patch.tagIds = QStringList{QStringLiteral("t")};
  patch.linkedTaskIds = QStringList{};
  patch.linkedGroupIds = QStringList{QStringLiteral("g")};
  patch.title = QStringLiteral("T");
  const std::string full =
      R"({"title":"T","linkedGroupIds":["g"],"linkedTaskIds":[],"tagIds":["t"],"status":"completed",)"
      R"("customStatusId":"c2","urgency":"low","isFavorite":true,"skipWorkflowCheck":false,"isBlocked":true,)"
      R"("blockingReason":"r"})";
  EXPECT_EQ(patch.toJson().dump(), full);
  EXPECT_EQ(DocumentPatch::fromJson(Json::parse(full)), patch);

  // Clearing the custom status writes its null first, and only that.
  patch.clearCustomStatus = true;
  EXPECT_TRUE(patch.toJson().dump().starts_with(R"({"customStatusId":null,"title":"T",)"));
  EXPECT_EQ(patch.toJson().dump().find(R"("customStatusId":"c2")"), std::string::npos);

  const DocumentPatch cleared = DocumentPatch::fromJson(Json::parse(R"({"customStatusId":null})"));
  EXPECT_TRUE(cleared.clearCustomStatus);
  EXPECT_EQ(cleared.customStatusId, std::nullopt);
  EXPECT_EQ(cleared.toJson().dump(), R"({"customStatusId":null})");
  EXPECT_EQ(DocumentPatch::fromJson(Json::object()).toJson().dump(), "{}");
  EXPECT_EQ(DocumentPatch::fromJson(Json::parse(R"({"tagIds":null,"title":null})")), DocumentPatch{});

  for (const char* bad : {R"({"title":5})", R"({"isFavorite":"yes"})", R"({"tagIds":["a",1]})",
                          R"({"linkedTaskIds":"a"})", R"({"blockingReason":[]})"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW((void)DocumentPatch::fromJson(Json::parse(bad)), FormatError);
  }
}

TEST(WriteDraftsTest, ContactSearchPathEncodesTheQueryAndClampsTheLimit) {
  EXPECT_EQ(contactSuggestionsPath(QStringLiteral("ana"), 8),
            QStringLiteral("/api/contacts/suggestions?q=ana&limit=8"));
  EXPECT_EQ(contactSuggestionsPath(QStringLiteral("ana"), 50),
            QStringLiteral("/api/contacts/suggestions?q=ana&limit=20"));
  EXPECT_EQ(contactSuggestionsPath(QStringLiteral("ana"), 0),
            QStringLiteral("/api/contacts/suggestions?q=ana&limit=1"));
  EXPECT_EQ(contactSuggestionsPath(QStringLiteral("ana"), -3),
            QStringLiteral("/api/contacts/suggestions?q=ana&limit=1"));
  EXPECT_EQ(contactSuggestionsPath(QStringLiteral("josé m"), 8),
            QStringLiteral("/api/contacts/suggestions?q=jos%C3%A9+m&limit=8"));
  EXPECT_EQ(contactSuggestionsPath(QStringLiteral("a&b=c/d~e_f.g-h+%20"), 8),
            QStringLiteral("/api/contacts/suggestions?q=a%26b%3Dc%2Fd~e_f.g-h%2B%2520&limit=8"));
  // The query is used as given: callers trim it.
  EXPECT_EQ(contactSuggestionsPath(QStringLiteral(" a "), 8),
            QStringLiteral("/api/contacts/suggestions?q=+a+&limit=8"));

  EXPECT_EQ(encodePathComponent(QStringLiteral("a/b c!*'()~é")), QStringLiteral("a%2Fb%20c!*'()~%C3%A9"));
}

}  // namespace
}  // namespace dravel
