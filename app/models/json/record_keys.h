// JSON keys of the workspace records and their snapshot rows, shared by the
// record readers and the snapshot codec so both spell them alike.
#pragma once

namespace dravel::keys {

inline constexpr char allowed[] = "allowed";
inline constexpr char archived[] = "archived";
inline constexpr char archiveStatus[] = "archiveStatus";
inline constexpr char assignees[] = "assignees";
inline constexpr char assigneeUserIds[] = "assigneeUserIds";
inline constexpr char assigneeUserId[] = "assigneeUserId";
inline constexpr char assignee[] = "assignee";
inline constexpr char avatar[] = "avatar";
inline constexpr char back[] = "back";
inline constexpr char blockingReason[] = "blockingReason";
inline constexpr char calendarDurationMinutes[] = "calendarDurationMinutes";
inline constexpr char canEdit[] = "canEdit";
inline constexpr char category[] = "category";
inline constexpr char collaborative[] = "collaborative";
inline constexpr char color[] = "color";
inline constexpr char columnIndex[] = "columnIndex";
inline constexpr char completedAt[] = "completedAt";
inline constexpr char completed[] = "completed";
inline constexpr char contentRevision[] = "contentRevision";
inline constexpr char content[] = "content";
inline constexpr char createdAt[] = "createdAt";
inline constexpr char customStatusId[] = "customStatusId";
inline constexpr char customStatus[] = "customStatus";
inline constexpr char deckId[] = "deckId";
inline constexpr char description[] = "description";
inline constexpr char dueAt[] = "dueAt";
inline constexpr char dueDateKnown[] = "dueDateKnown";
inline constexpr char dueDate[] = "dueDate";
inline constexpr char dueTimeZone[] = "dueTimeZone";
inline constexpr char dueTime[] = "dueTime";
inline constexpr char due[] = "due";
inline constexpr char email[] = "email";
inline constexpr char enabled[] = "enabled";
inline constexpr char focusSubcategoriesEnabled[] = "focusSubcategoriesEnabled";
inline constexpr char front[] = "front";
inline constexpr char groupId[] = "groupId";
inline constexpr char hint[] = "hint";
inline constexpr char icon[] = "icon";
inline constexpr char id[] = "id";
inline constexpr char index[] = "index";
inline constexpr char interval[] = "interval";
inline constexpr char isBlocked[] = "isBlocked";
inline constexpr char isDefault[] = "isDefault";
inline constexpr char isFavorite[] = "isFavorite";
inline constexpr char lifecycleCapabilities[] = "lifecycleCapabilities";
inline constexpr char linkedGroupIdsKnown[] = "linkedGroupIdsKnown";
inline constexpr char linkedGroupIds[] = "linkedGroupIds";
inline constexpr char linkedTaskIds[] = "linkedTaskIds";
inline constexpr char name[] = "name";
inline constexpr char order[] = "order";
inline constexpr char owner[] = "owner";
inline constexpr char parentTaskId[] = "parentTaskId";
inline constexpr char positionInColumn[] = "positionInColumn";
inline constexpr char position[] = "position";
inline constexpr char recurrenceHistory[] = "recurrenceHistory";
inline constexpr char recurrenceKnown[] = "recurrenceKnown";
inline constexpr char recurrenceNextAt[] = "recurrenceNextAt";
inline constexpr char recurrence[] = "recurrence";
inline constexpr char resetSubtasks[] = "resetSubtasks";
inline constexpr char revision[] = "revision";
inline constexpr char sharedVia[] = "sharedVia";
inline constexpr char sharedWithMe[] = "sharedWithMe";
inline constexpr char skipWorkflowCheck[] = "skipWorkflowCheck";
inline constexpr char sprintId[] = "sprintId";
inline constexpr char stateCapabilities[] = "stateCapabilities";
inline constexpr char status[] = "status";
inline constexpr char subtasks[] = "subtasks";
inline constexpr char tagIdsKnown[] = "tagIdsKnown";
inline constexpr char tagIds[] = "tagIds";
inline constexpr char taskIds[] = "taskIds";
inline constexpr char timerElapsed[] = "timerElapsed";
inline constexpr char title[] = "title";
inline constexpr char unit[] = "unit";
inline constexpr char updatedAt[] = "updatedAt";
inline constexpr char urgency[] = "urgency";
inline constexpr char userId[] = "userId";

}  // namespace dravel::keys
