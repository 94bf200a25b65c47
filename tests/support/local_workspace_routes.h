// The route modules of the local workspace server; each installs the routes
// of one area of the REST interface on the server.
#pragma once

namespace dravel::test {

class LocalWorkspaceServer;

// Every module below, in order.
void installWorkspaceRoutes(LocalWorkspaceServer& server);

// Sign-in, the current user, registration and account deletion.
void installAccountRoutes(LocalWorkspaceServer& server);
// Task creation and updates, flashcard reviews, tags, contacts and settings.
void installDirectWriteRoutes(LocalWorkspaceServer& server);
// The trash list; before the task read-back, which would take its path.
void installTrashRoutes(LocalWorkspaceServer& server);
// Task and document read-backs and the conditional document write.
void installResourceRoutes(LocalWorkspaceServer& server);
// Queued structural writes: groups, sprints, documents, states, columns, order, lifecycle, schedules.
void installStructureActionRoutes(LocalWorkspaceServer& server);
// A group's configuration (read and saved) and its performance figures.
void installStructureReadRoutes(LocalWorkspaceServer& server);
// Queued shares, notes and tags.
void installCollaborationActionRoutes(LocalWorkspaceServer& server);
// Focus-time bookings, their receipts and their cancellation.
void installFocusTimeRoutes(LocalWorkspaceServer& server);
// The client capabilities and the list of shares.
void installCapabilityRoutes(LocalWorkspaceServer& server);
// Custom statuses, tag catalogue writes and the note lists.
void installStatusNoteRoutes(LocalWorkspaceServer& server);
// The share contacts and a task's assignable people.
void installShareReviewRoutes(LocalWorkspaceServer& server);
// The workflow list's whole-list write and its native read and changes.
void installWorkflowRoutes(LocalWorkspaceServer& server);
// A document's viewed mark.
void installDocumentRoutes(LocalWorkspaceServer& server);
// Each account's daily reminder preferences and the e-mail flags.
void installReminderRoutes(LocalWorkspaceServer& server);
// The account's shared timer (timer_routes.h).
void installTimerRoutes(LocalWorkspaceServer& server);
// The AI signals and their dismissal (task_signal_routes.h).
void installTaskSignalRoutes(LocalWorkspaceServer& server);
// The external calendar's state and the assistants' tokens, read only.
void installConnectionRoutes(LocalWorkspaceServer& server);

}  // namespace dravel::test
