// The repository of demo mode: one sample workspace in memory that answers
// every read and takes every write at once, with no server, store or queue.
#pragma once

#include <QString>
#include <optional>
#include <set>
#include <vector>

#include "app/data/demo/fixture_sample_data.h"
#include "app/data/dravel_repository.h"
#include "app/data/write_drafts.h"
#include "app/models/records/workspace.h"
#include "app/platform/clock.h"

namespace dravel {

inline constexpr char kFixtureSignedOutMessage[] = "Inicia sesión.";
inline constexpr int kFixtureSignedOutStatus = 401;
// The argument error of a structure write to a kind the demo does not hold.
inline constexpr char kFixtureUnsupportedEntity[] = "Entidad no admitida";

// Not a DravelApiClient: a controller built on it calls the demo-only writes
// below directly and reloads the workspace after them. Every operation
// completes without waiting; instances share nothing.
class FixtureDravelRepository final : public DravelRepository,
                                      public SettingsApi,
                                      public GroupDocumentTagsApi {
 public:
  // `clock` gives "now" for the writes that stamp a time.
  explicit FixtureDravelRepository(Clock& clock = SystemClock::instance());

  // DravelRepository.
  [[nodiscard]] QCoro::Task<DravelUser> me() override;
  // Accepts any credentials; the first sign-in of an instance adds the workflow sample.
  [[nodiscard]] QCoro::Task<DravelUser> login(QString email, QString password) override;
  QCoro::Task<> logout() override;
  [[nodiscard]] QCoro::Task<Workspace> loadWorkspace() override;
  [[nodiscard]] QCoro::Task<TaskItem> createTask(TaskDraft draft) override;
  [[nodiscard]] QCoro::Task<TaskItem> updateTask(TaskItem task, TaskPatch patch) override;
  [[nodiscard]] QCoro::Task<TaskItem> updateStatus(TaskItem task, QString status,
                                                   std::optional<QString> customStatusId) override;
  QCoro::Task<> reviewFlashcard(FlashcardItem card, int grade) override;
  [[nodiscard]] QCoro::Task<std::vector<ContactSuggestion>> contactSuggestions(QString query,
                                                                               int limit) override;

  // SettingsApi.
  QCoro::Task<> saveTheme(QString theme) override;
  // Writes every key of the object into the shared settings, keeping the others.
  QCoro::Task<> saveSharedConfig(Json config) override;

  // GroupDocumentTagsApi: the catalogue tags of the documents linked to the group.
  [[nodiscard]] QCoro::Task<std::vector<FocusTag>> loadGroupDocumentTags(QString groupId) override;

  // Reads that answer at once. Those that need a sign-in throw the signed-out error.
  [[nodiscard]] std::vector<ShareInvitation> fixtureReceivedShares() const;
  [[nodiscard]] std::vector<ShareInvitation> fixtureOwnedShares() const;
  [[nodiscard]] std::vector<WorkflowNote> fixtureNotes(const QString& resourceType,
                                                       const QString& resourceId) const;
  [[nodiscard]] std::vector<WorkflowNote> fixtureAllNotes() const;
  [[nodiscard]] std::vector<TaskItem> fixtureTrashed() const;
  [[nodiscard]] FixtureWorkflowSections fixtureWorkflowSections() const;
  // The stored workflow order, which the controller copies before a move.
  [[nodiscard]] std::vector<WorkflowRef> workflow() const;
  [[nodiscard]] static std::vector<FocusAssignee> fixtureGroupAssigneeCandidates(
      const std::optional<QString>& groupId);

  // Task lifecycle: "trash", "restore" (back as "pending") or "delete" (only from the trash).
  [[nodiscard]] std::optional<TaskItem> fixtureLifecycle(const QString& action, const QString& taskId);
  // `fields`: dueDate, dueTime, dueTimeZone, calendarDurationMinutes (a missing
  // one clears) and expectedUpdatedAt, the task's edit time as last read.
  [[nodiscard]] TaskItem updateFixtureSchedule(const QString& taskId, const Json& fields);
  // `type` "group" or "sprint".
  QCoro::Task<> mutateFixtureEntityState(QString type, QString id, QString status,
                                         std::optional<QString> customStatusId);
  // Groups, sprints, documents, canvas columns and their arrangement, in the
  // server's request form. A kind it does not hold throws std::invalid_argument.
  QCoro::Task<> mutateStructure(QString method, QString path, Json body);

  // Share invitations in the server's request form: create, respond, update, revoke.
  QCoro::Task<> mutateShare(QString method, QString path, Json body);
  void addFixtureNote(const QString& resourceType, const QString& resourceId, const QString& content);
  void deleteFixtureNote(const QString& noteId);

  // A tag created from a task's picker waits for that task until consumed.
  [[nodiscard]] FocusTag createFixtureTag(const QString& name, const QString& color, const QString& taskId);
  [[nodiscard]] std::optional<FocusTag> pendingFixtureTag(const QString& taskId) const;
  std::optional<FocusTag> consumeFixtureTag(const QString& taskId);
  // Replaces the catalogue whole and drops removed tags from the documents (not from tasks).
  void replaceFixtureTags(const std::vector<FocusTag>& tags);

  void replaceFlashcards(const std::vector<FlashcardDeck>& decks, const std::vector<FlashcardItem>& cards,
                         const std::set<QString>& hiddenDeckIds);
  void setFixtureWorkflow(const std::vector<WorkflowRef>& workflow);
  void setFixtureWorkflowSections(const FixtureWorkflowSections& sections);

 private:
  void requireSignedIn() const;
  void applyWorkflowSample();
  [[nodiscard]] QString now() const;
  [[nodiscard]] std::vector<WorkflowItem> workflowItems() const;

  [[nodiscard]] TaskItem* findTask(const QString& id);
  [[nodiscard]] const TaskGroup* findGroup(const QString& id) const;
  [[nodiscard]] const Sprint* findSprint(const QString& id) const;

  // Structure writes by form.
  void placeGroupCards(const Json& body);
  void deleteColumn(const QString& segment, const QString& moveTo);
  void upsertColumn(const QString& segment, const Json& body);
  void reorderGroupTasks(const QString& groupId, const Json& body);
  void upsertGroup(const QString& id, const Json& body);
  void upsertSprint(const QString& id, const Json& body);
  void upsertDocument(const QString& id, const Json& body);

  // Share writes by form.
  void createOwnedShare(const Json& body);
  void respondToShare(const QString& shareId, const Json& body);
  void changeOwnedShare(const QString& method, const QString& shareId, const Json& body);

  Clock& _clock;
  FixtureState _state;
};

}  // namespace dravel
