// The demo repository's share invitations, notes, tags, flashcards, workflow
// list and settings.
#include <QUrl>
#include <algorithm>

#include "app/data/demo/fixture_dravel_repository.h"
#include "app/data/http_status.h"

namespace dravel {

namespace {

using namespace http_status;

constexpr char kInvitationNotPending[] = "La invitación ya no está pendiente";
constexpr char kShareNotFound[] = "Share not found";
constexpr char kInvalidInvitation[] = "Invitación inválida.";
constexpr char kInvalidGrade[] = "Calificación inválida.";
constexpr char kCardNotFound[] = "Tarjeta no encontrada.";

constexpr char kPost[] = "POST";
constexpr char kPut[] = "PUT";
constexpr char kDelete[] = "DELETE";
constexpr char kRespondSegment[] = "respond";
constexpr qsizetype kCreateSegmentCount = 2;
constexpr qsizetype kRespondSegmentCount = 4;
constexpr qsizetype kShareIdSegment = 2;  // The third segment, counted from 0.

constexpr char kShareActive[] = "active";
constexpr char kShareDeclined[] = "declined";
constexpr char kDecisionAccept[] = "accept";

constexpr char kNotePrefix[] = "demo-note-";
constexpr char kCreatedTagPrefix[] = "tag-demo-";
constexpr char kSharePrefix[] = "share-";

constexpr int kMinGrade = 0;
constexpr int kMaxGrade = 4;
constexpr int kAgainGrade = 0;
// Where a reviewed card goes: far enough ahead that the demo never shows it due again.
constexpr char kReviewedDueAt[] = "2030-01-01T00:00:00.000Z";

QString requiredText(const Json& body, const char* key) {
  auto value = json::stringIfString(body, key);
  if (!value) throw DravelException(QString::fromUtf8(kInvalidInvitation), kBadRequest);
  return *value;
}

bool boolOr(const Json& body, const char* key, bool fallback) {
  const Json* value = json::find(body, key);
  return value && value->is_boolean() ? value->get<bool>() : fallback;
}

}  // namespace

QCoro::Task<> FixtureDravelRepository::mutateShare(QString method, QString path, Json body) {
  requireSignedIn();
  QStringList segments = QUrl(path).path(QUrl::FullyDecoded).split(QLatin1Char('/'));
  if (!segments.isEmpty() && segments.front().isEmpty()) segments.removeFirst();
  const QString shareId = segments.size() > kShareIdSegment ? segments[kShareIdSegment] : QString();

  if (method == QLatin1String(kPost) && segments.size() == kCreateSegmentCount) {
    createOwnedShare(body);
  } else if (method == QLatin1String(kPost) && segments.size() == kRespondSegmentCount &&
             segments[3] == QLatin1String(kRespondSegment)) {
    respondToShare(shareId, body);
  } else {
    changeOwnedShare(method, shareId, body);
  }
  co_return;
}

void FixtureDravelRepository::createOwnedShare(const Json& body) {
  // The number is used up even when the create then fails.
  const QString id = QLatin1String(kSharePrefix) + QString::number(_state.nextShareNumber++);
  ShareInvitation share;
  share.id = id;
  share.ownerId = QString::fromLatin1(fixture::kDemoUserId);
  share.granteeEmail = requiredText(body, "granteeEmail").trimmed().toLower();
  share.resourceType = requiredText(body, "resourceType");
  share.resourceId = requiredText(body, "resourceId");
  share.status = QString::fromLatin1(kShareStatusPending);
  share.role = json::stringIfString(body, "role").value_or(QString::fromLatin1(kShareRoleViewer));
  share.viewOwnTasksOnly = json::onlyTrue(body, "viewOwnTasksOnly");
  share.editOwnTasksOnly = json::onlyTrue(body, "editOwnTasksOnly");
  _state.ownedShares.push_back(share);
}

void FixtureDravelRepository::respondToShare(const QString& shareId, const Json& body) {
  auto it = std::find_if(_state.receivedShares.begin(), _state.receivedShares.end(),
                         [&](const ShareInvitation& s) { return s.id == shareId; });
  if (it == _state.receivedShares.end() || it->status != QLatin1String(kShareStatusPending)) {
    throw DravelException(QString::fromUtf8(kInvitationNotPending), kConflict);
  }
  const bool accepted = json::stringIfString(body, "decision") == QLatin1String(kDecisionAccept);
  it->status = QString::fromLatin1(accepted ? kShareActive : kShareDeclined);
  if (!accepted) return;
  it->granteeUserId = QString::fromLatin1(fixture::kDemoUserId);
  // The shared group shows on the canvas once its invitation is accepted.
  if (it->resourceId == QLatin1String(fixture::kSharedGroup2Id))
    _state.groups.push_back(fixture::sharedGroup2());
}

void FixtureDravelRepository::changeOwnedShare(const QString& method, const QString& shareId,
                                               const Json& body) {
  auto it = std::find_if(_state.ownedShares.begin(), _state.ownedShares.end(),
                         [&](const ShareInvitation& s) { return s.id == shareId; });
  if (it == _state.ownedShares.end()) throw DravelException(QString::fromLatin1(kShareNotFound), kNotFound);
  if (method == QLatin1String(kDelete)) {
    _state.ownedShares.erase(it);
  } else if (method == QLatin1String(kPut)) {
    it->role = json::stringIfString(body, "role").value_or(it->role);
    it->viewOwnTasksOnly = boolOr(body, "viewOwnTasksOnly", it->viewOwnTasksOnly);
    it->editOwnTasksOnly = boolOr(body, "editOwnTasksOnly", it->editOwnTasksOnly);
  }
}

void FixtureDravelRepository::addFixtureNote(const QString& resourceType, const QString& resourceId,
                                             const QString& content) {
  requireSignedIn();
  const QString stamp = now();
  WorkflowNote note;
  note.id = QLatin1String(kNotePrefix) + QString::number(_state.nextNoteNumber++);
  note.authorUserId = QString::fromLatin1(fixture::kDemoUserId);
  note.resourceType = resourceType;
  note.resourceId = resourceId;
  note.content = content;
  note.createdAt = stamp;
  note.updatedAt = stamp;
  note.authorName = QString::fromUtf8(fixture::kDemoUserName);
  note.originKind = QString::fromLatin1(kNoteOriginHuman);
  _state.notes.push_back(note);
}

void FixtureDravelRepository::deleteFixtureNote(const QString& noteId) {
  requireSignedIn();
  std::erase_if(_state.notes, [&](const WorkflowNote& note) { return note.id == noteId; });
}

FocusTag FixtureDravelRepository::createFixtureTag(const QString& name, const QString& color,
                                                   const QString& taskId) {
  requireSignedIn();
  // Numbered by the catalogue's size; after removals that number may be
  // taken, and a catalogue must not hold one id twice, so count on past it.
  auto taken = [&](const QString& id) {
    return std::any_of(_state.tags.begin(), _state.tags.end(), [&](const FocusTag& t) { return t.id == id; });
  };
  std::int64_t number = static_cast<std::int64_t>(_state.tags.size()) + 1;
  QString id = QLatin1String(kCreatedTagPrefix) + QString::number(number);
  while (taken(id)) id = QLatin1String(kCreatedTagPrefix) + QString::number(++number);
  const FocusTag tag{id, name, color, QString::fromLatin1(fixture::kDemoUserId)};
  _state.tags.push_back(tag);
  _state.pendingCreatedTags[taskId] = tag;
  return tag;
}

std::optional<FocusTag> FixtureDravelRepository::pendingFixtureTag(const QString& taskId) const {
  auto it = _state.pendingCreatedTags.find(taskId);
  if (it == _state.pendingCreatedTags.end()) return std::nullopt;
  return it->second;
}

std::optional<FocusTag> FixtureDravelRepository::consumeFixtureTag(const QString& taskId) {
  auto it = _state.pendingCreatedTags.find(taskId);
  if (it == _state.pendingCreatedTags.end()) return std::nullopt;
  FocusTag tag = it->second;
  _state.pendingCreatedTags.erase(it);
  return tag;
}

void FixtureDravelRepository::replaceFixtureTags(const std::vector<FocusTag>& tags) {
  requireSignedIn();
  QSet<QString> ids;
  for (const FocusTag& tag : tags) ids.insert(tag.id);
  _state.tags = tags;
  // Tasks keep the ids of removed tags; only documents drop them.
  for (TaskDocument& document : _state.documents) {
    if (!document.tagIds) continue;
    QStringList kept;
    for (const QString& id : *document.tagIds) {
      if (ids.contains(id)) kept.push_back(id);
    }
    if (kept.size() != document.tagIds->size()) document.tagIds = kept;
  }
}

QCoro::Task<> FixtureDravelRepository::reviewFlashcard(FlashcardItem card, int grade) {
  requireSignedIn();
  if (grade < kMinGrade || grade > kMaxGrade)
    throw DravelException(QString::fromUtf8(kInvalidGrade), kBadRequest);
  auto it = std::find_if(_state.cards.begin(), _state.cards.end(),
                         [&](const FlashcardItem& c) { return c.id == card.id; });
  if (it == _state.cards.end()) throw DravelException(QString::fromUtf8(kCardNotFound), kNotFound);
  const bool again = grade == kAgainGrade;
  it->due = again;
  it->dueAt = again ? std::nullopt : std::optional(QString::fromLatin1(kReviewedDueAt));
  co_return;
}

void FixtureDravelRepository::replaceFlashcards(const std::vector<FlashcardDeck>& decks,
                                                const std::vector<FlashcardItem>& cards,
                                                const std::set<QString>& hiddenDeckIds) {
  _state.decks = decks;
  _state.cards = cards;
  _state.hiddenDeckIds = hiddenDeckIds;
}

void FixtureDravelRepository::setFixtureWorkflow(const std::vector<WorkflowRef>& workflow) {
  requireSignedIn();
  _state.workflow = workflow;
}

void FixtureDravelRepository::setFixtureWorkflowSections(const FixtureWorkflowSections& sections) {
  requireSignedIn();
  _state.workflowSections = sections;
}

QCoro::Task<> FixtureDravelRepository::saveTheme(QString theme) {
  requireSignedIn();
  _state.theme = theme;
  co_return;
}

QCoro::Task<> FixtureDravelRepository::saveSharedConfig(Json config) {
  requireSignedIn();
  if (config.is_object()) {
    for (const auto& [key, value] : config.items()) _state.sharedConfig[key] = value;
  }
  co_return;
}

}  // namespace dravel
