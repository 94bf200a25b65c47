// The receipt rules of queued actions as pure functions: for every rule an
// answer that proves the write and one that does not, and the cases where
// the order of the rules decides.
#include "app/data/queue/action_receipts.h"

#include <gtest/gtest.h>

#include "app/data/queue/pending_operation.h"
#include "tests/support/test_support.h"

namespace dravel {
namespace {

const QString kUser = QStringLiteral("user-1");
constexpr char kOpId[] = "0123456789abcdef0123456789abcdef";

Json parse(const char* text) { return Json::parse(text); }

PendingOperation action(const char* key, const char* path, const char* method, const char* patch,
                        const char* receipt = nullptr, const char* extraBase = nullptr) {
  PendingOperation op;
  op.id = QString::fromLatin1(kOpId);
  op.kind = PendingKind::action;
  op.resourceId = QString::fromUtf8(key);
  op.patch = parse(patch);
  op.base = Json::object();
  op.base["path"] = path;
  op.base["method"] = method;
  if (receipt != nullptr) op.base["receipt"] = parse(receipt);
  if (extraBase != nullptr) {
    const Json extra = parse(extraBase);
    for (const auto& [k, v] : extra.items()) op.base[k] = v;
  }
  return op;
}

struct ReceiptCase {
  const char* name;
  PendingOperation op;
  const char* answer;
  bool valid;
};

void PrintTo(const ReceiptCase& c, std::ostream* os) { *os << c.name; }

class ActionReceiptRules : public ::testing::TestWithParam<ReceiptCase> {};

TEST_P(ActionReceiptRules, DecidesByTheFirstMatchingRule) {
  const ReceiptCase& c = GetParam();
  EXPECT_EQ(_validActionReceipt(c.op, parse(c.answer), kUser), c.valid) << c.answer;
}

// Shared operations of the table.
const PendingOperation kDelete = action("lifecycle:task-1", "/api/tasks/task-1/lifecycle", "POST",
                                        R"({"action":"delete","expectedUpdatedAt":"x","confirmed":true})",
                                        R"({"ownerId":"user-1","taskId":"task-1"})");
const PendingOperation kTrash =
    action("lifecycle:task-1", "/api/tasks/task-1/lifecycle", "POST",
           R"({"action":"trash","expectedUpdatedAt":"x"})", R"({"ownerId":"user-1","taskId":"task-1"})");
const PendingOperation kRestore =
    action("lifecycle:task-1", "/api/tasks/task-1/lifecycle", "POST",
           R"({"action":"restore","expectedUpdatedAt":"x"})", R"({"ownerId":"user-1","taskId":"task-1"})");
const PendingOperation kTaskOrder = action("group-order:group-1", "/api/groups/group-1/reorder", "PUT",
                                           R"({"taskIds":["a","b"]})", R"({"ownerId":"user-1"})");
const PendingOperation kColumnDelete =
    action("column:3", "/api/columns/3?moveTo=0", "DELETE", "{}", R"({"ownerId":"user-1","expected":{}})");
const PendingOperation kColumnUpdate =
    action("column:7", "/api/columns/007", "PUT", R"({"title":"Hecho","description":""})",
           R"({"ownerId":"user-1","expected":{}})");
const PendingOperation kGroupWebState =
    action("group:group-1", "/api/groups/group-1", "PUT", R"({"status":"completed","completed":true})",
           R"({"webState":true,"ownerId":"user-1"})");
const PendingOperation kSprintWebState =
    action("sprint:sprint-1", "/api/sprints/sprint-1", "PUT",
           R"({"status":"in_progress","customStatusId":"cs-1"})", R"({"webState":true,"ownerId":"user-1"})");
const PendingOperation kGroupDelete =
    action("group:group-1", "/api/groups/group-1?expectedUpdatedAt=x", "DELETE", "{}");
const PendingOperation kGroupCreate = action("create-group", "/api/groups", "POST", R"({"title":"Casa"})");
const PendingOperation kSprintCreate =
    action("create-sprint", "/api/sprints", "POST", R"({"id":"sprint-9","groupId":"group-1","name":"S"})");
const PendingOperation kGroupUpdate =
    action("group:group-1", "/api/groups/group-1", "PUT",
           R"({"title":"Casa","expectedUpdatedAt":"2024-05-01T10:00:00Z"})");
const PendingOperation kWebFocus =
    action("focus-time:group-1:task-1", "/api/tasks/task-1", "PUT",
           R"({"timerElapsed":65000,"expectedFields":{"timerElapsed":5000}})", nullptr,
           R"({"focusWeb":true,"focusProtocol":1,"observedBase":5000,"focusGroupId":"group-1",
               "focusTaskId":"task-1","ownerId":"user-1","deltaMs":60000,"sessionVersion":2})");
const PendingOperation kTimeBooking = action(
    "focus-time:group-1:task-1", "/api/tasks/task-1/time", "POST",
    R"({"operationId":"0123456789abcdef0123456789abcdef","groupId":"group-1","deltaMs":60000})", nullptr,
    R"({"focusProtocol":1,"observedBase":5000,"focusGroupId":"group-1","focusTaskId":"task-1",
               "ownerId":"user-1","deltaMs":60000,"sessionVersion":2})");
const PendingOperation kGroupState =
    action("group-state:group-1", "/api/groups/group-1/state", "POST",
           R"({"status":"completed","customStatusId":null,"expectedUpdatedAt":"2024-05-01T10:00:00.000Z"})",
           R"({"ownerId":"user-1"})");
const PendingOperation kSprintState = action(
    "sprint-state:sprint-1", "/api/sprints/sprint-1/state", "POST",
    R"({"status":"in_progress","expectedUpdatedAt":"2024-05-01T10:00:00.000Z"})", R"({"ownerId":"user-1"})");
const PendingOperation kStatePut =
    action("x", "/api/groups/group-1/state", "PUT", R"({"status":"pending"})", R"({"ownerId":"user-1"})");
const PendingOperation kWorkflow =
    action("workflow", "/api/workflow/native", "POST", R"({"token":"wf-0","action":"add","item":"task-1"})",
           R"({"items":["task-1"]})");
const PendingOperation kNoteCreate =
    action("notes:task:task-1", "/api/notes", "POST",
           R"({"resourceType":"task","resourceId":"task-1","content":"Hola"})", R"({"ownerId":"user-2"})");
const PendingOperation kNoteDelete =
    action("notes:note-1", "/api/notes/note-1?expectedUpdatedAt=x", "DELETE", "{}");
const PendingOperation kSchedule = action(
    "schedule:task-1", "/api/tasks/task-1/schedule", "PUT",
    R"({"dueDate":"2024-05-02","dueTime":"09:30","dueTimeZone":"Europe/Madrid","calendarDurationMinutes":30,
        "expectedUpdatedAt":"2024-05-01T10:00:00.000Z"})",
    R"({"ownerId":"user-1","taskId":"task-1","formDraft":{}})");
const PendingOperation kTag =
    action("create-tag", "/api/tags", "POST", R"({"name":"Casa","color":"#ff0000"})",
           R"({"ownerId":"user-1","taskId":"task-1"})");
const PendingOperation kConfiguration =
    action("group-config:group-1", "/api/groups/group-1/configuration", "PUT",
           R"({"expectedRevision":4,"credits":null,"defaults":{},"roles":[],"members":[],"statusEnabled":true,
               "statusMode":"simple"})");
// A revision at the end of the range has no next one.
const PendingOperation kLastConfiguration =
    action("group-config:group-1", "/api/groups/group-1/configuration", "PUT",
           R"({"expectedRevision":9223372036854775807,"credits":null,"defaults":{},"roles":[],"members":[],
               "statusEnabled":true,"statusMode":"simple"})");
const PendingOperation kShareRevoke = action("share:share-1", "/api/shares/share-1", "DELETE", "{}");
const PendingOperation kShareAccept =
    action("share:share-1", "/api/shares/share-1/respond", "POST", R"({"decision":"accept"})");
const PendingOperation kShareDecline =
    action("share:share-1", "/api/shares/share-1/respond", "POST", R"({"decision":"decline"})");
const PendingOperation kShareChange =
    action("share:share-1", "/api/shares/share-1", "PUT", R"({"role":"editor","viewOwnTasksOnly":null})");
const PendingOperation kShareChangeObject =
    action("share:share-1", "/api/shares/share-1", "PUT", R"({"role":{"name":"editor"}})");
const PendingOperation kShareCreate = action(
    "share:create", "/api/shares", "POST",
    R"({"granteeEmail":" Ana@Example.com ","resourceType":"group","resourceId":"group-1","role":"viewer"})");
const PendingOperation kCreateTask =
    action("create-task", "/api/tasks", "POST", R"({"title":"Comprar pan"})");
const PendingOperation kCreateTaskReview =
    action("create-task", "/api/tasks", "POST", R"({"title":"x","action":"review","cardId":"c","grade":1})");
const PendingOperation kReview =
    action("card-1", "/api/flashcards", "POST", R"({"action":"review","cardId":"card-1","grade":3})");
const PendingOperation kCreateDeck = action("flashcards:create-deck:group-1", "/api/flashcards", "POST",
                                            R"({"action":"create-deck","groupId":"g"})");
const PendingOperation kUpdateDeck =
    action("flashcards:update-deck:d", "/api/flashcards", "POST", R"({"action":"update-deck","deckId":"d"})");
const PendingOperation kHideDeck = action("flashcards:set-deck-hidden:d", "/api/flashcards", "POST",
                                          R"({"action":"set-deck-hidden","deckId":"d","hidden":true})");
const PendingOperation kCreateCards = action("flashcards:create-cards:d", "/api/flashcards", "POST",
                                             R"({"action":"create-cards","deckId":"d","cards":[{},{}]})");
const PendingOperation kUpdateCard =
    action("flashcards:update-card:c", "/api/flashcards", "POST", R"({"action":"update-card","cardId":"c"})");
const PendingOperation kDeleteCard =
    action("flashcards:delete-card:c", "/api/flashcards", "POST", R"({"action":"delete-card","cardId":"c"})");
const PendingOperation kDeleteDeck =
    action("flashcards:delete-deck:d", "/api/flashcards", "POST", R"({"action":"delete-deck","deckId":"d"})");
const PendingOperation kReorderCards =
    action("flashcards:reorder:d", "/api/flashcards", "POST", R"({"action":"reorder","deckId":"d"})");
const PendingOperation kUnknown = action("otra", "/api/otra", "POST", R"({"a":1})");

constexpr char kApplied[] = R"({"operationId":"0123456789abcdef0123456789abcdef","taskId":"task-1",
  "groupId":"group-1","deltaMs":60000,"status":"applied","receipt":{"operationId":"0123456789abcdef0123456789abcdef",
  "taskId":"task-1","ownerId":"user-1","groupId":"group-1","deltaMs":60000,"baseTimerElapsed":7000,
  "totalTimerElapsed":67000,"appliedAt":"2024-05-01T10:00:00.000Z"}})";

INSTANTIATE_TEST_SUITE_P(
    Rules, ActionReceiptRules,
    ::testing::Values(
        // 1: deleting a task.
        ReceiptCase{"delete_ok", kDelete, R"({"id":"task-1","deleted":true})", true},
        ReceiptCase{"delete_other_task", kDelete, R"({"id":"task-2","deleted":true})", false},
        ReceiptCase{"delete_flag_as_text", kDelete, R"({"id":"task-1","deleted":"true"})", false},
        // 2: trash and restore.
        ReceiptCase{"trash_ok", kTrash, R"({"task":{"id":"task-1","status":"trash"}})", true},
        ReceiptCase{"trash_still_pending", kTrash, R"({"task":{"id":"task-1","status":"pending"}})", false},
        ReceiptCase{"restore_ok", kRestore, R"({"task":{"id":"task-1","status":"pending"}})", true},
        ReceiptCase{"restore_still_trash", kRestore, R"({"task":{"id":"task-1","status":"trash"}})", false},
        ReceiptCase{"trash_task_not_object", kTrash, R"({"task":"task-1"})", false},
        // 3: task order.
        ReceiptCase{"task_order_ok", kTaskOrder, R"({"id":"group-1","taskIds":["a","b"]})", true},
        ReceiptCase{"task_order_swapped", kTaskOrder, R"({"id":"group-1","taskIds":["b","a"]})", false},
        ReceiptCase{"task_order_longer", kTaskOrder, R"({"id":"group-1","taskIds":["a","b","c"]})", false},
        // 4 and 5: columns.
        ReceiptCase{"column_delete_ok", kColumnDelete, R"({"deleted":true})", true},
        ReceiptCase{"column_delete_not_deleted", kColumnDelete, R"({"deleted":false})", false},
        ReceiptCase{"column_update_null_for_empty", kColumnUpdate,
                    R"({"index":7,"userId":null,"title":"Hecho","description":null})", true},
        ReceiptCase{"column_update_empty_for_empty", kColumnUpdate,
                    R"({"index":7,"userId":"user-1","title":"Hecho","description":""})", true},
        ReceiptCase{"column_update_other_index", kColumnUpdate,
                    R"({"index":8,"userId":"user-1","title":"Hecho","description":""})", false},
        ReceiptCase{"column_update_other_owner", kColumnUpdate,
                    R"({"index":7,"userId":"user-2","title":"Hecho","description":""})", false},
        ReceiptCase{"column_update_text_for_empty", kColumnUpdate,
                    R"({"index":7,"title":"Hecho","description":"algo"})", false},
        // 6: state through the entity path.
        ReceiptCase{
            "web_state_group_ok", kGroupWebState,
            R"({"id":"group-1","status":"completed","customStatusId":null,"userId":"user-1","completed":true})",
            true},
        ReceiptCase{"web_state_group_not_completed", kGroupWebState,
                    R"({"id":"group-1","status":"completed","userId":"user-1","completed":false})", false},
        // Would pass the entity rule below, but the state rule comes first.
        ReceiptCase{"web_state_before_entity_rule", kGroupWebState,
                    R"({"id":"group-1","status":"completed","completed":true,"userId":"user-2"})", false},
        ReceiptCase{"web_state_sprint_ok", kSprintWebState,
                    R"({"id":"sprint-1","status":"in_progress","customStatusId":"cs-1"})", true},
        ReceiptCase{"web_state_sprint_custom_status", kSprintWebState,
                    R"({"id":"sprint-1","status":"in_progress","customStatusId":"cs-2"})", false},
        // 7 and 8: entity writes.
        ReceiptCase{"entity_delete_ok", kGroupDelete, R"({"id":"group-1","deleted":true})", true},
        ReceiptCase{"entity_delete_missing_flag", kGroupDelete, R"({"id":"group-1"})", false},
        ReceiptCase{"group_create_ok", kGroupCreate, R"({"id":"group-4","userId":"user-1","title":"Casa"})",
                    true},
        ReceiptCase{"group_create_other_owner", kGroupCreate,
                    R"({"id":"group-4","userId":"user-2","title":"Casa"})", false},
        ReceiptCase{"group_create_title_missing", kGroupCreate, R"({"id":"group-4","userId":"user-1"})",
                    false},
        ReceiptCase{"group_create_empty_id", kGroupCreate, R"({"id":"","userId":"user-1","title":"Casa"})",
                    false},
        ReceiptCase{"sprint_create_keeps_client_id", kSprintCreate,
                    R"({"id":"sprint-9","groupId":"group-1","name":"S"})", true},
        ReceiptCase{"sprint_create_other_id", kSprintCreate,
                    R"({"id":"sprint-10","groupId":"group-1","name":"S"})", false},
        ReceiptCase{"group_update_ok", kGroupUpdate, R"({"id":"group-1","title":"Casa"})", true},
        ReceiptCase{"group_update_other_id", kGroupUpdate, R"({"id":"group-2","title":"Casa"})", false},
        // 9: booking in the web form; it is decided before the time protocol's rule.
        ReceiptCase{"web_focus_ok", kWebFocus, R"({"id":"task-1","userId":"user-1","timerElapsed":65000})",
                    true},
        ReceiptCase{"web_focus_other_total", kWebFocus,
                    R"({"id":"task-1","userId":"user-1","timerElapsed":64000})", false},
        ReceiptCase{"web_focus_other_owner", kWebFocus,
                    R"({"id":"task-1","userId":"user-2","timerElapsed":65000})", false},
        // 10: time protocol.
        ReceiptCase{"time_booking_ok", kTimeBooking, kApplied, true},
        ReceiptCase{
            "time_booking_prepared", kTimeBooking,
            R"({"operationId":"0123456789abcdef0123456789abcdef","taskId":"task-1","groupId":"group-1",
                        "deltaMs":60000,"status":"prepared"})",
            false},
        // 11: state changes.
        ReceiptCase{"group_state_ok", kGroupState,
                    R"({"id":"group-1","userId":"user-1","status":"completed","customStatusId":null,
                        "updatedAt":"2024-05-01T10:00:01.000Z","completed":true,
                        "completedAt":"2024-05-01T10:00:01.000Z"})",
                    true},
        ReceiptCase{"group_state_updated_with_offset", kGroupState,
                    R"({"id":"group-1","userId":"user-1","status":"completed","customStatusId":null,
                        "updatedAt":"2024-05-01T12:00:01.000+02:00","completed":true,
                        "completedAt":"2024-05-01T10:00:01.000Z"})",
                    false},
        ReceiptCase{"group_state_updated_before_expected", kGroupState,
                    R"({"id":"group-1","userId":"user-1","status":"completed","customStatusId":null,
                        "updatedAt":"2024-05-01T09:59:59.000Z","completed":true,
                        "completedAt":"2024-05-01T10:00:01.000Z"})",
                    false},
        ReceiptCase{"group_state_completed_without_time", kGroupState,
                    R"({"id":"group-1","userId":"user-1","status":"completed","customStatusId":null,
                        "updatedAt":"2024-05-01T10:00:01.000Z","completed":true,"completedAt":null})",
                    false},
        ReceiptCase{"group_state_other_owner", kGroupState,
                    R"({"id":"group-1","userId":"user-2","status":"completed","customStatusId":null,
                        "updatedAt":"2024-05-01T10:00:01.000Z","completed":true,
                        "completedAt":"2024-05-01T10:00:01.000Z"})",
                    false},
        ReceiptCase{"sprint_state_ok", kSprintState,
                    R"({"id":"sprint-1","userId":"user-1","status":"in_progress","customStatusId":null,
                        "updatedAt":"2024-05-01T10:00:00.000Z","completedAt":null})",
                    true},
        ReceiptCase{"sprint_state_open_with_completed_at", kSprintState,
                    R"({"id":"sprint-1","userId":"user-1","status":"in_progress",
                        "updatedAt":"2024-05-01T10:00:00.000Z","completedAt":"2024-05-01T10:00:00.000Z"})",
                    false},
        // A state path written with another method falls through to the last rule.
        ReceiptCase{
            "state_path_put_falls_through", kStatePut,
            R"({"id":"group-1","userId":"user-1","status":"pending","updatedAt":"2024-05-01T10:00:00Z"})",
            false},
        // 12: native workflow.
        ReceiptCase{"workflow_ok", kWorkflow, R"({"token":"wf-1","items":["task-1"]})", true},
        ReceiptCase{"workflow_other_items", kWorkflow, R"({"token":"wf-1","items":[]})", false},
        ReceiptCase{"workflow_without_token", kWorkflow, R"({"items":["task-1"]})", false},
        // 13 and 14: notes.
        ReceiptCase{"note_ok", kNoteCreate,
                    R"({"id":"note-1","ownerId":"user-2","authorUserId":"user-1","resourceType":"task",
                        "resourceId":"task-1","content":"Hola","creationOrigin":{"kind":"human"}})",
                    true},
        ReceiptCase{"note_written_by_agent", kNoteCreate,
                    R"({"id":"note-1","ownerId":"user-2","authorUserId":"user-1","resourceType":"task",
                        "resourceId":"task-1","content":"Hola","creationOrigin":{"kind":"agent"}})",
                    false},
        ReceiptCase{"note_other_author", kNoteCreate,
                    R"({"id":"note-1","ownerId":"user-2","authorUserId":"user-2","resourceType":"task",
                        "resourceId":"task-1","content":"Hola","creationOrigin":{"kind":"human"}})",
                    false},
        ReceiptCase{"note_delete_ok", kNoteDelete, R"({"id":"note-1","deleted":true})", true},
        ReceiptCase{"note_delete_other", kNoteDelete, R"({"id":"note-2","deleted":true})", false},
        // 15: schedules accept any zone designator.
        ReceiptCase{"schedule_ok", kSchedule,
                    R"({"id":"task-1","userId":"user-1","updatedAt":"2024-05-01T12:00:01.000+02:00",
                        "dueDate":"2024-05-02","dueTime":"09:30","dueTimeZone":"Europe/Madrid",
                        "calendarDurationMinutes":30})",
                    true},
        ReceiptCase{"schedule_stale", kSchedule,
                    R"({"id":"task-1","userId":"user-1","updatedAt":"2024-05-01T11:59:00.000+02:00",
                        "dueDate":"2024-05-02","dueTime":"09:30","dueTimeZone":"Europe/Madrid",
                        "calendarDurationMinutes":30})",
                    false},
        ReceiptCase{"schedule_other_duration", kSchedule,
                    R"({"id":"task-1","userId":"user-1","updatedAt":"2024-05-01T10:00:01.000Z",
                        "dueDate":"2024-05-02","dueTime":"09:30","dueTimeZone":"Europe/Madrid",
                        "calendarDurationMinutes":45})",
                    false},
        ReceiptCase{"schedule_without_zone", kSchedule,
                    R"({"id":"task-1","userId":"user-1","updatedAt":"2024-05-01T10:00:01.000",
                        "dueDate":"2024-05-02","dueTime":"09:30","dueTimeZone":"Europe/Madrid",
                        "calendarDurationMinutes":30})",
                    false},
        // 16: tags.
        ReceiptCase{"tag_ok", kTag, R"({"id":"tag-1","userId":"user-1","name":"Casa","color":"#ff0000"})",
                    true},
        ReceiptCase{"tag_other_owner", kTag,
                    R"({"id":"tag-1","userId":"user-2","name":"Casa","color":"#ff0000"})", false},
        // 17: group configuration.
        ReceiptCase{"configuration_next_revision", kConfiguration, R"({"groupId":"group-1","revision":5})",
                    true},
        ReceiptCase{"configuration_same_revision", kConfiguration, R"({"groupId":"group-1","revision":4})",
                    false},
        ReceiptCase{"configuration_past_the_last_revision", kLastConfiguration,
                    R"({"groupId":"group-1","revision":-9223372036854775808})", false},
        // 18 to 21: shares.
        ReceiptCase{"share_revoked", kShareRevoke, R"({"id":"share-1","revoked":true})", true},
        ReceiptCase{"share_not_revoked", kShareRevoke, R"({"id":"share-1"})", false},
        ReceiptCase{"share_accepted", kShareAccept, R"({"id":"share-1","status":"active"})", true},
        ReceiptCase{"share_accept_declined", kShareAccept, R"({"id":"share-1","status":"declined"})", false},
        ReceiptCase{"share_declined", kShareDecline, R"({"id":"share-1","status":"declined"})", true},
        ReceiptCase{"share_changed", kShareChange,
                    R"({"id":"share-1","role":"editor","viewOwnTasksOnly":null})", true},
        ReceiptCase{"share_change_other_role", kShareChange, R"({"id":"share-1","role":"viewer"})", false},
        ReceiptCase{"share_change_object_never_equal", kShareChangeObject,
                    R"({"id":"share-1","role":{"name":"editor"}})", false},
        ReceiptCase{"share_created_other_case", kShareCreate,
                    R"({"id":"share-2","granteeEmail":"ana@example.com","resourceType":"group",
                        "resourceId":"group-1","role":"viewer"})",
                    true},
        ReceiptCase{"share_created_other_resource", kShareCreate,
                    R"({"id":"share-2","granteeEmail":"ana@example.com","resourceType":"group",
                        "resourceId":"group-2","role":"viewer"})",
                    false},
        // 22: task creation; it comes before the flashcard rules.
        ReceiptCase{"create_task_ok", kCreateTask,
                    R"({"id":"task-3","userId":"user-1","title":"Comprar pan"})", true},
        ReceiptCase{"create_task_without_title", kCreateTask, R"({"id":"task-3","userId":"user-1"})", false},
        ReceiptCase{"create_task_before_review_rule", kCreateTaskReview,
                    R"({"cardId":"c","grade":1,"dueAt":"2024-05-02T00:00:00Z"})", false},
        // 23 to 31: flashcards.
        ReceiptCase{"review_ok", kReview, R"({"cardId":"card-1","grade":3,"dueAt":"2024-05-04T00:00:00Z"})",
                    true},
        ReceiptCase{"review_other_grade", kReview, R"({"cardId":"card-1","grade":2,"dueAt":"2024-05-04"})",
                    false},
        ReceiptCase{"create_deck_ok", kCreateDeck, R"({"id":"d","groupId":"g","revision":1})", true},
        ReceiptCase{"create_deck_fractional_revision", kCreateDeck,
                    R"({"id":"d","groupId":"g","revision":1.5})", false},
        ReceiptCase{"update_deck_ok", kUpdateDeck, R"({"id":"d","revision":2})", true},
        ReceiptCase{"update_deck_other", kUpdateDeck, R"({"id":"e","revision":2})", false},
        ReceiptCase{"hide_deck_ok", kHideDeck, R"({"deckId":"d","hidden":true})", true},
        ReceiptCase{"hide_deck_still_visible", kHideDeck, R"({"deckId":"d","hidden":false})", false},
        ReceiptCase{"create_cards_ok", kCreateCards,
                    R"({"deckId":"d","created":[{"id":"c1"},{"id":"c2"}],"count":2})", true},
        ReceiptCase{"create_cards_short", kCreateCards, R"({"deckId":"d","created":[{"id":"c1"}],"count":2})",
                    false},
        ReceiptCase{"create_cards_item_without_id", kCreateCards,
                    R"({"deckId":"d","created":[{"id":"c1"},{}],"count":2})", false},
        ReceiptCase{"update_card_ok", kUpdateCard, R"({"id":"c","revision":3})", true},
        ReceiptCase{"update_card_no_revision", kUpdateCard, R"({"id":"c"})", false},
        ReceiptCase{"delete_card_ok", kDeleteCard, R"({"id":"c","deleted":true})", true},
        ReceiptCase{"delete_card_other", kDeleteCard, R"({"id":"x","deleted":true})", false},
        ReceiptCase{"delete_deck_ok", kDeleteDeck, R"({"id":"d","deleted":true})", true},
        ReceiptCase{"delete_deck_kept", kDeleteDeck, R"({"id":"d"})", false},
        ReceiptCase{"reorder_cards_ok", kReorderCards, R"({"deckId":"d","revision":4,"cardIds":["c"]})",
                    true},
        ReceiptCase{"reorder_cards_without_list", kReorderCards, R"({"deckId":"d","revision":4})", false},
        // 32: anything else.
        ReceiptCase{"unknown_action", kUnknown, R"({"id":"x"})", false},
        ReceiptCase{"answer_not_object", kCreateTask, R"(["task-3"])", false}),
    [](const ::testing::TestParamInfo<ReceiptCase>& info) { return std::string(info.param.name); });

TEST(ReorderReceipt, EverySentGroupMustComeBackInPlace) {
  const PendingOperation op =
      action("groups:reorder", "/api/groups/reorder-columns", "PUT",
             R"({"groups":[{"id":"g1","columnIndex":0,"positionInColumn":1},{"id":"g2","columnIndex":1,
                 "positionInColumn":0}]})",
             R"({"ownerId":"user-1"})");
  const Json both = parse(R"([{"id":"g1","columnIndex":0,"positionInColumn":1,"userId":"user-1"},
                              {"id":"g2","columnIndex":1,"positionInColumn":0,"userId":null},
                              {"id":"g3","columnIndex":2,"positionInColumn":0,"userId":"user-1"}])");
  EXPECT_TRUE(_validReorderReceipt(op, both, kUser));
  const Json missing = parse(R"([{"id":"g1","columnIndex":0,"positionInColumn":1,"userId":"user-1"}])");
  EXPECT_FALSE(_validReorderReceipt(op, missing, kUser));
  const Json moved = parse(R"([{"id":"g1","columnIndex":0,"positionInColumn":1},
                               {"id":"g2","columnIndex":1,"positionInColumn":1}])");
  EXPECT_FALSE(_validReorderReceipt(op, moved, kUser));
  const Json otherOwner = parse(R"([{"id":"g1","columnIndex":0,"positionInColumn":1,"userId":"user-2"},
                                    {"id":"g2","columnIndex":1,"positionInColumn":0}])");
  EXPECT_FALSE(_validReorderReceipt(op, otherOwner, kUser));
  const PendingOperation empty =
      action("groups:reorder", "/api/groups/reorder-columns", "PUT", R"({"groups":[]})");
  EXPECT_TRUE(_validReorderReceipt(empty, Json::array(), kUser));
}

// The applied-receipt rule on its own, by the field that breaks it.
TEST(AppliedFocusReceipt, SettlesOnlyThisBookingsTime) {
  EXPECT_TRUE(_validAppliedFocusReceipt(kTimeBooking, parse(kApplied)));
  const auto broken = [](const char* pointer, const Json& value) {
    Json answer = parse(kApplied);
    answer[Json::json_pointer(pointer)] = value;
    return _validAppliedFocusReceipt(kTimeBooking, answer);
  };
  EXPECT_FALSE(broken("/receipt/totalTimerElapsed", 66000));
  EXPECT_FALSE(broken("/receipt/appliedAt", "2024-05-01T12:00:00.000+02:00"));
  EXPECT_FALSE(broken("/receipt/appliedAt", "ayer Z"));
  EXPECT_FALSE(broken("/receipt/ownerId", "user-2"));
  EXPECT_FALSE(broken("/receipt/baseTimerElapsed", -1));
  EXPECT_FALSE(broken("/receipt/deltaMs", 1));
  EXPECT_FALSE(broken("/deltaMs", 1));
  EXPECT_FALSE(broken("/status", "cancelled"));
  EXPECT_FALSE(broken("/receipt", "applied"));
  // The server's own total decides, not the total the client observed.
  Json otherBase = parse(kApplied);
  otherBase["receipt"]["baseTimerElapsed"] = 1000.0;
  otherBase["receipt"]["totalTimerElapsed"] = 61000;
  EXPECT_TRUE(_validAppliedFocusReceipt(kTimeBooking, otherBase));
  Json ownerless = parse(kApplied);
  ownerless["receipt"].erase("ownerId");
  EXPECT_TRUE(_validAppliedFocusReceipt(kTimeBooking, ownerless));
  // An operation of the earlier form is never settled by a receipt.
  PendingOperation earlier = kTimeBooking;
  earlier.base.erase("focusProtocol");
  EXPECT_FALSE(_validAppliedFocusReceipt(earlier, parse(kApplied)));
}

}  // namespace
}  // namespace dravel
