#include "app/data/demo/fixture_dravel_repository.h"

#include <QRegularExpression>
#include <algorithm>

#include "app/models/base/iso8601.h"

namespace dravel {

namespace {

constexpr char kAgentAuthor[] = "IA de Olmar";
constexpr char kAnonymousAuthor[] = "Usuario";
constexpr char kAgentOrigin[] = "agent";
constexpr char kWatchSection[] = "watch";
constexpr int kMinContactLimit = 1;
constexpr int kMaxContactLimit = 20;

template <typename Record>
const Record* firstWithId(const std::vector<Record>& records, const QString& id) {
  auto it = std::find_if(records.begin(), records.end(), [&](const Record& r) { return r.id == id; });
  return it == records.end() ? nullptr : &*it;
}

// Lower case without the accents of the five vowels; "ñ" stays.
QString fold(const QString& text) {
  static const QString from = QString::fromUtf8("áàäéèëíìïóòöúùü");
  static const QString to = QStringLiteral("aaaeeeiiiooouuu");
  QString folded = text.toLower();
  for (QChar& c : folded) {
    if (const qsizetype at = from.indexOf(c); at >= 0) c = to[at];
  }
  return folded;
}

QStringList searchWords(const ContactSuggestion& contact) {
  static const QRegularExpression blanks(QStringLiteral("\\s+"));
  QStringList words{fold(contact.email)};
  words += fold(contact.name).split(blanks, Qt::SkipEmptyParts);
  return words;
}

CalendarItem calendarItemOf(const TaskItem& task) {
  CalendarItem item;
  item.id = task.id;
  item.userId = task.userId;
  item.title = task.title;
  item.status = task.status;
  item.dueDate = task.dueDate;
  item.dueTime = task.dueTime;
  item.dueTimeZone = task.dueTimeZone;
  item.updatedAt = task.updatedAt;
  item.calendarDurationMinutes = task.calendarDurationMinutes;
  item.groupId = task.groupId;
  item.sprintId = task.sprintId;
  item.customStatusId = task.customStatusId;
  item.assigneeUserIds = task.assigneeUserIds;
  item.assignees = task.assignees;
  item.tagIds = task.tagIds;
  item.canEdit = true;
  return item;
}

QString noteAuthor(const WorkflowNote& note) {
  if (note.originKind == QLatin1String(kAgentOrigin)) return QString::fromUtf8(kAgentAuthor);
  if (note.authorName) return *note.authorName;
  if (note.authorEmail) return *note.authorEmail;
  return QString::fromUtf8(kAnonymousAuthor);
}

}  // namespace

FixtureDravelRepository::FixtureDravelRepository(Clock& clock)
    : _clock(clock), _state(sampleFixtureState()) {}

void FixtureDravelRepository::requireSignedIn() const {
  if (!_state.signedIn)
    throw DravelException(QString::fromUtf8(kFixtureSignedOutMessage), kFixtureSignedOutStatus);
}

QString FixtureDravelRepository::now() const { return formatIso8601UtcMs(_clock.nowMs()); }

TaskItem* FixtureDravelRepository::findTask(const QString& id) {
  auto it =
      std::find_if(_state.tasks.begin(), _state.tasks.end(), [&](const TaskItem& t) { return t.id == id; });
  return it == _state.tasks.end() ? nullptr : &*it;
}

const TaskGroup* FixtureDravelRepository::findGroup(const QString& id) const {
  return firstWithId(_state.groups, id);
}

const Sprint* FixtureDravelRepository::findSprint(const QString& id) const {
  return firstWithId(_state.sprints, id);
}

QCoro::Task<DravelUser> FixtureDravelRepository::me() {
  requireSignedIn();
  co_return fixture::demoUser();
}

QCoro::Task<DravelUser> FixtureDravelRepository::login(QString, QString) {
  if (!_state.workflowSampleLoaded) applyWorkflowSample();
  _state.signedIn = true;
  co_return fixture::demoUser();
}

QCoro::Task<> FixtureDravelRepository::logout() {
  _state.signedIn = false;
  co_return;
}

void FixtureDravelRepository::applyWorkflowSample() {
  const Json& sample = fixture::workflowSample();
  const DravelUser user = fixture::demoUser();

  // Read everything first, so a sample that does not read leaves the state as it was.
  std::vector<WorkflowRef> workflow;
  FixtureWorkflowSections sections;
  FixtureStatusFallbacks fallbacks;
  for (const Json& item : sample.at("items")) {
    const WorkflowRef ref = WorkflowRef::fromJson(item);
    workflow.push_back(ref);
    if (json::stringIfString(item, "section") == QLatin1String(kWatchSection)) {
      sections.emplace_back(ref, QString::fromLatin1(kWatchSection));
    }
    if (auto status = json::stringIfString(item, "status")) {
      fallbacks[ref.type + QLatin1Char(':') + ref.itemId] = *status;
    }
  }

  Json documentRow = sample.at("document");
  documentRow["userId"] = fixture::kDemoUserId;
  documentRow["createdAt"] = fixture::kSampleUpdatedAt;
  documentRow["updatedAt"] = fixture::kSampleUpdatedAt;
  const TaskDocument document = TaskDocument::fromJson(documentRow);

  std::vector<WorkflowNote> notes;
  for (Json row : sample.at("notes")) {
    row["ownerId"] = fixture::kDemoUserId;
    row["authorUserId"] = fixture::kDemoUserId;
    row["author"] = user.toJson();
    notes.push_back(WorkflowNote::fromJson(row));
  }

  _state.workflow = std::move(workflow);
  _state.workflowSections = std::move(sections);
  _state.documents.push_back(document);
  for (auto& [key, status] : fallbacks) _state.statusFallbacks[key] = status;
  _state.notes.insert(_state.notes.end(), notes.begin(), notes.end());
  _state.workflowSampleLoaded = true;
}

QCoro::Task<Workspace> FixtureDravelRepository::loadWorkspace() {
  requireSignedIn();
  Workspace workspace;
  for (const TaskItem& task : _state.tasks) {
    if (task.status != QLatin1String(kStatusTrash)) workspace.tasks.push_back(task);
    workspace.calendarItems.push_back(calendarItemOf(task));
  }
  workspace.groups = _state.groups;
  workspace.sprints = _state.sprints;
  workspace.statuses = fixture::customStatuses();
  workspace.tags = _state.tags;
  workspace.workflowItems = workflowItems();
  workspace.columns = _state.columns;
  std::stable_sort(workspace.columns.begin(), workspace.columns.end(),
                   [](const CanvasColumn& a, const CanvasColumn& b) { return a.index < b.index; });
  workspace.documents = _state.documents;
  workspace.decks = _state.decks;
  workspace.cards = _state.cards;
  workspace.hiddenDeckIds = _state.hiddenDeckIds;
  workspace.settingsTheme = _state.theme;
  workspace.settingsConfig = _state.sharedConfig;
  co_return workspace;
}

std::vector<WorkflowItem> FixtureDravelRepository::workflowItems() const {
  auto groupTitle = [&](const std::optional<QString>& id) -> std::optional<QString> {
    if (!id) return std::nullopt;
    const TaskGroup* group = findGroup(*id);
    return group ? std::optional(group->title) : std::nullopt;
  };
  auto fallbackStatus = [&](const std::optional<QString>& status, const QString& key) -> QString {
    if (status) return *status;
    auto it = _state.statusFallbacks.find(key);
    return it != _state.statusFallbacks.end() ? it->second : QString::fromLatin1(kStatusPending);
  };

  std::vector<WorkflowItem> items;
  for (const WorkflowRef& ref : _state.workflow) {
    WorkflowItem item;
    item.workflowType = ref.type;
    item.id = ref.itemId;
    if (ref.type == QLatin1String(kWorkflowTypeTask)) {
      const TaskItem* task = firstWithId(_state.tasks, ref.itemId);
      if (!task) continue;
      item.title = task->title;
      item.groupId = task->groupId;
      item.groupTitle = groupTitle(task->groupId);
      if (task->sprintId) {
        if (const Sprint* sprint = findSprint(*task->sprintId)) item.sprintTitle = sprint->name;
      }
      item.status = task->status;
    } else if (ref.type == QLatin1String(kWorkflowTypeDocument)) {
      const TaskDocument* document = firstWithId(_state.documents, ref.itemId);
      if (!document) continue;
      item.title = document->title;
      item.status = document->status;
    } else if (ref.type == QLatin1String(kWorkflowTypeGroup)) {
      const TaskGroup* group = findGroup(ref.itemId);
      if (!group) continue;
      item.title = group->title;
      item.groupId = group->id;
      item.status = fallbackStatus(group->status, QStringLiteral("group:") + group->id);
    } else if (ref.type == QLatin1String(kWorkflowTypeSprint)) {
      const Sprint* sprint = findSprint(ref.itemId);
      if (!sprint) continue;
      item.title = sprint->name;
      item.groupId = sprint->groupId;
      item.groupTitle = groupTitle(sprint->groupId);
      item.status = fallbackStatus(sprint->status, QStringLiteral("sprint:") + sprint->id);
    } else {
      continue;
    }

    auto preview = std::find_if(_state.notes.rbegin(), _state.notes.rend(), [&](const WorkflowNote& note) {
      return note.resourceType == item.workflowType && note.resourceId == item.id;
    });
    if (preview != _state.notes.rend()) {
      item = item.withNotePreview(preview->content, noteAuthor(*preview), preview->createdAt,
                                  preview->originKind, preview->originChannel);
    }
    auto section = std::find_if(_state.workflowSections.begin(), _state.workflowSections.end(),
                                [&](const auto& entry) { return entry.first == ref; });
    if (section != _state.workflowSections.end()) {
      item.section = parseWorkflowSection(Json(json::toStd(section->second)));
    }
    items.push_back(std::move(item));
  }
  return items;
}

QCoro::Task<std::vector<FocusTag>> FixtureDravelRepository::loadGroupDocumentTags(QString groupId) {
  requireSignedIn();
  std::set<QString> tagIds;
  for (const TaskDocument& document : _state.documents) {
    if (!document.linkedGroupIds.contains(groupId) || !document.tagIds) continue;
    tagIds.insert(document.tagIds->begin(), document.tagIds->end());
  }
  std::vector<FocusTag> tags;
  for (const FocusTag& tag : _state.tags) {
    if (tagIds.count(tag.id)) tags.push_back(tag);
  }
  co_return tags;
}

QCoro::Task<std::vector<ContactSuggestion>> FixtureDravelRepository::contactSuggestions(QString query,
                                                                                        int limit) {
  requireSignedIn();
  std::vector<ContactSuggestion> found;
  const QString q = fold(query.trimmed());
  if (q.isEmpty()) co_return found;
  const int max = std::clamp(limit, kMinContactLimit, kMaxContactLimit);
  for (const ContactSuggestion& contact : fixture::contactDirectory()) {
    if (std::ssize(found) >= max) break;
    const QStringList words = searchWords(contact);
    if (std::any_of(words.begin(), words.end(), [&](const QString& word) { return word.startsWith(q); })) {
      found.push_back(contact);
    }
  }
  co_return found;
}

std::vector<ShareInvitation> FixtureDravelRepository::fixtureReceivedShares() const {
  requireSignedIn();
  return _state.receivedShares;
}

std::vector<ShareInvitation> FixtureDravelRepository::fixtureOwnedShares() const {
  requireSignedIn();
  return _state.ownedShares;
}

std::vector<WorkflowNote> FixtureDravelRepository::fixtureNotes(const QString& resourceType,
                                                                const QString& resourceId) const {
  requireSignedIn();
  std::vector<WorkflowNote> notes;
  for (const WorkflowNote& note : _state.notes) {
    if (note.resourceType == resourceType && note.resourceId == resourceId) notes.push_back(note);
  }
  return notes;
}

std::vector<WorkflowNote> FixtureDravelRepository::fixtureAllNotes() const {
  requireSignedIn();
  return _state.notes;
}

std::vector<TaskItem> FixtureDravelRepository::fixtureTrashed() const {
  std::vector<TaskItem> trashed;
  std::copy_if(_state.tasks.begin(), _state.tasks.end(), std::back_inserter(trashed),
               [](const TaskItem& task) { return task.status == QLatin1String(kStatusTrash); });
  return trashed;
}

FixtureWorkflowSections FixtureDravelRepository::fixtureWorkflowSections() const {
  return _state.workflowSections;
}

std::vector<WorkflowRef> FixtureDravelRepository::workflow() const { return _state.workflow; }

std::vector<FocusAssignee> FixtureDravelRepository::fixtureGroupAssigneeCandidates(
    const std::optional<QString>& groupId) {
  QStringList ids{QString::fromLatin1(fixture::kDemoUserId)};
  if (groupId == QLatin1String("group-1")) {
    ids = {QString::fromLatin1(fixture::kDemoUserId), QString::fromLatin1(fixture::kCollaborator1Id),
           QString::fromLatin1(fixture::kCollaborator2Id)};
  } else if (groupId == QLatin1String("group-shared-1")) {
    ids = {QString::fromLatin1(fixture::kCollaborator1Id), QString::fromLatin1(fixture::kDemoUserId)};
  }
  // In the listed order, not the directory's.
  std::vector<FocusAssignee> candidates;
  for (const QString& id : ids) {
    const auto& directory = fixture::assigneeDirectory();
    auto it =
        std::find_if(directory.begin(), directory.end(), [&](const FocusAssignee& a) { return a.id == id; });
    if (it != directory.end()) candidates.push_back(*it);
  }
  return candidates;
}

}  // namespace dravel
