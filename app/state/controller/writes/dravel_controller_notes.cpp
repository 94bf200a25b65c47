// The newest note of each resource as the focus board, the workflow entries
// and the canvas group tiles show it, kept current by loads, live events and
// the notes controller's own sends, deletes and undos; and the marks of
// notes threads the review of uncertain changes asks for.
#include <QCoro/QCoroTimer>
#include <QUrl>
#include <chrono>

#include "app/data/demo/fixture_dravel_repository.h"
#include "app/models/logic/note_preview.h"
#include "app/state/controller/dravel_controller.h"
#include "app/state/controller/dravel_controller_private.h"

namespace dravel {

using namespace controller_detail;

namespace {

constexpr std::int64_t kLatestNotesBackoffMs = 30'000;
const char* const kBadNotes = "Notas inválidas";

QString resourceKey(const QString& type, const QString& id) { return type + u':' + id; }

// The server's note list; anything else fails the whole load.
std::vector<WorkflowNote> parseNotes(const Json& answer) {
  if (!answer.is_array()) throw FormatError(kBadNotes);
  std::vector<WorkflowNote> notes;
  notes.reserve(answer.size());
  for (const auto& row : answer) {
    if (!row.is_object()) throw FormatError(kBadNotes);
    notes.push_back(WorkflowNote::fromJson(row));
  }
  return notes;
}

WorkflowItem withPreviewOf(const WorkflowItem& item, const WorkflowItem& shown) {
  return item.withNotePreview(shown.noteText, shown.noteAuthor, shown.noteCreatedAt, shown.noteOriginKind,
                              shown.noteOriginChannel);
}

bool sameCreatedAt(const std::optional<QString>& shown, const std::optional<QString>& createdAt) {
  return shown && createdAt && *shown == *createdAt;
}

}  // namespace

std::optional<WorkflowNote> DravelController::latestNote(const QString& resourceType,
                                                         const QString& resourceId) const {
  const auto it = _latestNotes.find(resourceKey(resourceType, resourceId));
  if (it == _latestNotes.end()) return std::nullopt;
  return it->second;
}

bool DravelController::latestNotesReady() const {
  return _latestNotesLoaded || _latestNotesLoading ||
         (_latestNotesBackoffUntil && _clock.nowMs() < *_latestNotesBackoffUntil);
}

QCoro::Task<> DravelController::ensureLatestNotes() {
  if (!user || latestNotesReady()) co_return;
  _latestNotesLoading = true;
  const auto alive = aliveToken();
  const auto epoch_ = epoch;
  static constexpr std::chrono::milliseconds kNextTurn{0};
  auto yielding = QCoro::sleepFor(kNextTurn);
  co_await std::move(yielding);
  if (alive.expired()) co_return;

  std::optional<std::map<QString, WorkflowNote>> fresh;
  try {
    std::vector<WorkflowNote> notes;
    if (auto* demo = dynamic_cast<FixtureDravelRepository*>(repository.get()); demo && _demoMode()) {
      notes = demo->fixtureAllNotes();
    } else {
      Json answer;
      if (auto client = guardedApiClient()) {
        auto fetching = client->request(QStringLiteral("GET"), QStringLiteral("/api/notes"));
        answer = co_await std::move(fetching);
      }
      if (alive.expired() || epoch != epoch_) co_return;
      notes = parseNotes(answer);
    }
    std::map<QString, WorkflowNote> loaded;
    for (auto& note : notes) {
      const auto key = resourceKey(note.resourceType, note.resourceId);
      const auto it = loaded.find(key);
      if (it == loaded.end())
        loaded.emplace(key, std::move(note));
      else if (noteSupersedes(note, it->second))
        it->second = std::move(note);
    }
    // What this session learnt meanwhile (live events, own sends) is not older than the load.
    for (const auto& [key, present] : _latestNotes) {
      const auto it = loaded.find(key);
      if (it == loaded.end())
        loaded.emplace(key, present);
      else if (noteSupersedes(present, it->second))
        it->second = present;
    }
    fresh = std::move(loaded);
  } catch (...) {
  }
  if (alive.expired() || epoch != epoch_) co_return;
  _latestNotesLoading = false;
  if (!fresh) {
    _latestNotesBackoffUntil = _clock.nowMs() + kLatestNotesBackoffMs;
    co_return;
  }
  _latestNotes = std::move(*fresh);
  _latestNotesLoaded = true;
  _latestNotesBackoffUntil.reset();
  _notify();
}

bool DravelController::_noteLatest(const WorkflowNote& note, bool force) {
  const auto key = resourceKey(note.resourceType, note.resourceId);
  if (!force && !noteSupersedes(note, latestNote(note.resourceType, note.resourceId))) return false;
  _latestNotes.insert_or_assign(key, note);
  return true;
}

bool DravelController::setWorkflowNotePreview(const WorkflowNote& note, bool force) {
  const bool latestChanged = _noteLatest(note, force);
  const auto entry = workflowEntry(note.resourceType, note.resourceId);
  if (!entry) {
    if (latestChanged) _notify();
    return false;
  }
  if (!force && entry->noteCreatedAt) {
    const auto shown = parseIso8601Ms(*entry->noteCreatedAt);
    const auto incoming = noteInstant(note);
    if (shown && (!incoming || *incoming < *shown)) {
      if (latestChanged) _notify();
      return false;
    }
  }
  _replaceWorkflowEntry(withNotePreviewOf(*entry, note));
  return true;
}

bool DravelController::replaceLatestNote(const QString& resourceType, const QString& resourceId,
                                         const WorkflowNote& removed,
                                         const std::optional<WorkflowNote>& replacement) {
  const auto key = resourceKey(resourceType, resourceId);
  bool wasLatest = false;
  if (const auto it = _latestNotes.find(key);
      it != _latestNotes.end() &&
      (it->second.id == removed.id || sameCreatedAt(it->second.createdAt, removed.createdAt))) {
    wasLatest = true;
    if (replacement)
      it->second = *replacement;
    else
      _latestNotes.erase(it);
  }
  const auto entry = workflowEntry(resourceType, resourceId);
  if (entry && sameCreatedAt(entry->noteCreatedAt, removed.createdAt)) {
    _replaceWorkflowEntry(replacement ? withNotePreviewOf(*entry, *replacement)
                                      : entry->withNotePreview({}, {}, {}, {}, {}));
  } else {
    _notify();
  }
  return wasLatest;
}

void DravelController::revertLatestNote(const QString& resourceType, const QString& resourceId,
                                        const QString& optimisticNoteId,
                                        const std::optional<WorkflowNote>& previous) {
  const auto it = _latestNotes.find(resourceKey(resourceType, resourceId));
  // A newer note that arrived meanwhile stays.
  if (it == _latestNotes.end() || it->second.id != optimisticNoteId) return;
  if (previous)
    it->second = *previous;
  else
    _latestNotes.erase(it);
  _notify();
}

void DravelController::restoreWorkflowNotePreview(const WorkflowItem& before,
                                                  const QString& optimisticCreatedAt) {
  const auto present = workflowEntry(before.workflowType, before.id);
  if (!present || !sameCreatedAt(present->noteCreatedAt, optimisticCreatedAt)) return;
  _replaceWorkflowEntry(withPreviewOf(*present, before));
}

void DravelController::restoreLatestNote(const WorkflowNote& note, const std::optional<WorkflowItem>& before,
                                         bool restoreLatest) {
  if (restoreLatest) (void)_noteLatest(note);
  const auto present = before ? workflowEntry(before->workflowType, before->id) : std::nullopt;
  if (present && sameCreatedAt(before->noteCreatedAt, note.createdAt))
    _replaceWorkflowEntry(withPreviewOf(*present, *before));
  else
    _notify();
}

void DravelController::expectNoteDeleted(const QString& noteId) { _expectedNoteDeletions.insert(noteId); }

void DravelController::forgetExpectedNoteDeletion(const QString& noteId) {
  _expectedNoteDeletions.remove(noteId);
}

// ---- A group's last note ----

QCoro::Task<std::optional<WorkflowNote>> DravelController::loadGroupLastNote(QString groupId) {
  if (!user || !groups.find([&](const TaskGroup& group) { return group.id == groupId; }))
    co_return std::nullopt;
  if (_groupNotesEventMark != noteEventCount) {
    _groupLastNotes.clear();
    _groupNotesEventMark = noteEventCount;
  }
  if (const auto it = _groupLastNotes.find(groupId); it != _groupLastNotes.end()) {
    std::optional<WorkflowNote> cached = it->second;
    co_return cached;
  }
  if (_groupLastNoteLoading.contains(groupId)) co_return std::nullopt;

  _groupLastNoteLoading.insert(groupId);
  const auto alive = aliveToken();
  const auto epoch_ = epoch;
  std::optional<std::vector<WorkflowNote>> notes;
  try {
    if (auto* demo = dynamic_cast<FixtureDravelRepository*>(repository.get()); demo && _demoMode()) {
      notes = demo->fixtureNotes(QStringLiteral("group"), groupId);
    } else if (auto client = guardedApiClient()) {
      const QString path = QStringLiteral("/api/notes?resourceType=group&resourceId=") +
                           QString::fromLatin1(QUrl::toPercentEncoding(groupId));
      auto fetching = client->request(QStringLiteral("GET"), path);
      const Json answer = co_await std::move(fetching);
      if (alive.expired()) co_return std::nullopt;
      notes = parseNotes(answer);
    }
  } catch (...) {
    notes.reset();
  }
  if (alive.expired() || epoch != epoch_) co_return std::nullopt;
  _groupLastNoteLoading.remove(groupId);
  // Nothing is cached on a failure, so the next call tries again.
  if (!notes) co_return std::nullopt;

  std::vector<WorkflowNote> own;
  for (auto& note : *notes)
    if (note.resourceType == QLatin1String("group") && note.resourceId == groupId)
      own.push_back(std::move(note));
  own = notesByInstant(std::move(own));
  std::optional<WorkflowNote> last;
  if (!own.empty()) last = own.back();
  _groupLastNotes.insert_or_assign(groupId, last);
  _notify();
  co_return last;
}

bool DravelController::groupLastNoteLoaded(const QString& groupId) const {
  return _groupLastNotes.contains(groupId);
}

std::optional<WorkflowNote> DravelController::lastNoteForGroup(const QString& groupId) const {
  const auto it = _groupLastNotes.find(groupId);
  return it == _groupLastNotes.end() ? std::nullopt : it->second;
}

void DravelController::setGroupLastNote(const QString& groupId, const std::optional<WorkflowNote>& note) {
  _groupLastNotes.insert_or_assign(groupId, note);
  _notify();
}

// ---- Reviewed notes threads ----

void DravelController::markNotesReviewed(const QString& resourceType, const QString& resourceId,
                                         std::uint64_t seenNoteEventCount) {
  // A note event during the thread's load means the thread shown may be stale.
  if (seenNoteEventCount != noteEventCount || !reviewRefreshDone || !canReadNotes(resourceType, resourceId))
    return;
  _reviewedNotesKeys.insert(resourceKey(resourceType, resourceId));
}

bool DravelController::notesReviewReady(const QString& resourceType, const QString& resourceId) const {
  return reviewRefreshDone && _reviewedNotesKeys.contains(resourceKey(resourceType, resourceId));
}

}  // namespace dravel
