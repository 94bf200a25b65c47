// The sample workspace of demo mode: its people, the records a new demo
// repository starts from, and the workflow sample its first sign-in adds.
#pragma once

#include <QString>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "app/data/dravel_repository.h"
#include "app/models/json/json.h"
#include "app/models/records/flashcard.h"
#include "app/models/records/share.h"
#include "app/models/records/task_document.h"
#include "app/models/records/task_group.h"
#include "app/models/records/task_item.h"
#include "app/models/records/workflow_item.h"

namespace dravel {

// Entry type, colon and item id -> the status a workflow entry falls back to.
using FixtureStatusFallbacks = std::map<QString, QString>;

// A section map of the workflow list, in the order of the list it was built from.
using FixtureWorkflowSections = std::vector<std::pair<WorkflowRef, QString>>;

namespace fixture {

inline constexpr char kDemoUserId[] = "demo-user";
inline constexpr char kDemoUserName[] = "Olmar";
inline constexpr char kDemoUserEmail[] = "olmar@example.com";

// The three collaborators the sample data names, and an invitee known only by address.
inline constexpr char kCollaborator1Id[] = "demo-collab-1";
inline constexpr char kCollaborator1Name[] = "Lucía Fernández";
inline constexpr char kCollaborator1Email[] = "lucia.fernandez@example.com";
inline constexpr char kCollaborator2Id[] = "demo-collab-2";
inline constexpr char kCollaborator2Name[] = "Mateo Ruiz";
inline constexpr char kCollaborator2Email[] = "mateo.ruiz@example.com";
inline constexpr char kCollaborator3Id[] = "demo-collab-3";
inline constexpr char kCollaborator3Name[] = "Sofía Martínez";
inline constexpr char kCollaborator3Email[] = "sofia.martinez@example.com";
inline constexpr char kInviteeEmail[] = "invitado@example.com";

// The edit time of every sample task, document and workflow note.
inline constexpr char kSampleUpdatedAt[] = "2026-10-26T12:00:00.000Z";

inline constexpr char kSharedGroup2Id[] = "group-shared-2";

[[nodiscard]] DravelUser demoUser();

// The demo user and collaborators 1 and 2, without avatars.
[[nodiscard]] const std::vector<FocusAssignee>& assigneeDirectory();
// Collaborators 1 to 3 and the invitee.
[[nodiscard]] const std::vector<ContactSuggestion>& contactDirectory();
// The two statuses every demo load answers.
[[nodiscard]] const std::vector<CustomStatus>& customStatuses();
// The group that joins the canvas when the demo user accepts its invitation.
[[nodiscard]] TaskGroup sharedGroup2();

// The entries of the assignee directory whose id is in `ids`, in directory order.
[[nodiscard]] std::vector<FocusAssignee> directoryAssignees(const QStringList& ids);

// The workflow sample: {"items", "notes", "document"}.
[[nodiscard]] const Json& workflowSample();

}  // namespace fixture

// Everything a demo repository holds; a new one starts from sampleFixtureState().
struct FixtureState {
  bool signedIn = false;
  QString theme;
  Json sharedConfig = Json::object();
  std::vector<WorkflowRef> workflow;
  FixtureWorkflowSections workflowSections;
  bool workflowSampleLoaded = false;
  FixtureStatusFallbacks statusFallbacks;
  std::int64_t nextNoteNumber = 1;
  std::vector<WorkflowNote> notes;
  std::int64_t nextTaskNumber = 1;
  std::int64_t nextStructureNumber = 1;
  std::vector<CanvasColumn> columns;
  std::vector<TaskGroup> groups;
  std::vector<ShareInvitation> receivedShares;
  std::vector<ShareInvitation> ownedShares;
  std::int64_t nextShareNumber = 1;
  std::vector<Sprint> sprints;
  std::vector<TaskDocument> documents;
  std::vector<FlashcardDeck> decks;
  std::set<QString> hiddenDeckIds;
  std::vector<FlashcardItem> cards;
  std::vector<FocusTag> tags;
  // Task id -> the tag created from that task's picker, until the picker takes it.
  std::map<QString, FocusTag> pendingCreatedTags;
  std::vector<TaskItem> tasks;
};

[[nodiscard]] FixtureState sampleFixtureState();

}  // namespace dravel
