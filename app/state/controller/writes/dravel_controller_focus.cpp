// The focus board's views over the local lists, the rules for booking focus
// time, the shared timer's narrow request path, flashcard grading through the
// queue, and the notification and subtask titles of AI signals.
#include <algorithm>

#include "app/data/queue/durable_queue.h"
#include "app/models/base/iso8601.h"
#include "app/models/logic/focus_board_filters.h"
#include "app/state/controller/dravel_controller.h"
#include "app/state/controller/dravel_controller_private.h"
#include "app/state/signals/ai_signal_notifications.h"
#include "app/state/signals/ai_signal_prefs.h"

namespace dravel {

using namespace controller_detail;

namespace {

const QString kTimerPath = QStringLiteral("/api/timer");
const QString kRouteRefused = QStringLiteral("Ruta no permitida.");
const QString kReviewBusy = QStringLiteral("Actualiza y revisa la tarjeta antes de continuar.");
const QString kInvalidGrade = QStringLiteral("Calificación inválida.");
const QString kReviewFailed = QStringLiteral("No se pudo guardar el repaso.");
const QString kFlashcardsPath = QStringLiteral("/api/flashcards");
const QString kSubtaskFallback = QStringLiteral("Subtarea");
constexpr int kMinGrade = 0;
constexpr int kMaxGrade = 4;

}  // namespace

// ---- Focus board views ----

std::vector<TaskItem> DravelController::filterFocusTasks(const std::optional<QString>& groupId,
                                                         const FocusFilters& filters) const {
  return dravel::filterFocusTasks(filters, groupId, tasks.values(), user ? user->id : QString(),
                                  !workflowError.has_value(), workflowItems.values());
}

std::vector<CalendarItem> DravelController::filterFocusCalendarItems(const std::optional<QString>& groupId,
                                                                     const FocusFilters& filters) const {
  QSet<QString> shown;
  for (const auto& task : filterFocusTasks(groupId, filters)) shown.insert(task.id);
  std::vector<CalendarItem> items;
  for (const auto& item : calendarItems)
    if (shown.contains(item.id)) items.push_back(item);
  return items;
}

std::vector<FocusTag> DravelController::focusTagOptions(const std::optional<QString>& groupId) const {
  return dravel::focusTagOptions(groupId, tags.values(), tasks.values());
}

std::vector<FocusAssignee> DravelController::focusAssigneeOptions(
    const std::optional<QString>& groupId) const {
  std::optional<FocusBoardUser> person;
  if (user) person = FocusBoardUser{user->id, user->name, user->email};
  return dravel::focusAssigneeOptions(person, groupId, tasks.values());
}

// ---- Shared timer and focus-time booking ----

std::optional<RequestFunction> DravelController::sharedTimerRequest() {
  auto api = _sharedApiClient();
  if (!api) return std::nullopt;
  return RequestFunction([api](QString method, QString path, std::optional<Json> body) -> QCoro::Task<Json> {
    if (path != kTimerPath) throw DravelException(kRouteRefused, 403, false, false);
    auto held = api;
    auto sending = held->request(std::move(method), std::move(path), std::move(body));
    co_return co_await std::move(sending);
  });
}

bool DravelController::focusTimeRegistrationAvailable() const {
  if (_focusTimeRegistrationSupported) return true;
  return _apiClient() != nullptr && !_capabilitiesLoaded;
}

bool DravelController::usesWebFocusTime() const {
  return _apiClient() != nullptr && !_capabilitiesLoaded && !_focusTimeRegistrationSupported;
}

void DravelController::markFocusActionPending() {
  reviewRefreshDone = false;
  _notify();
}

// ---- Flashcard grading ----

QCoro::Task<bool> DravelController::reviewFlashcard(FlashcardItem card, int grade) {
  if (refreshing || guardedActionInFlight || !pendingTaskWrites.isEmpty() ||
      !guardedResourcesInFlight.isEmpty() || pendingReviewCardIds.contains(card.id)) {
    flashcardsError = kReviewBusy;
    _notify();
    co_return false;
  }
  const auto alive = aliveToken();
  const auto epoch_ = epoch;
  const QString echoKey = QStringLiteral("flashcards:") + card.groupId;
  guardedResourcesInFlight.insert(card.id);
  reviewRefreshDone = false;
  flashcardsError.reset();
  _markLocal(echoKey);
  _notify();

  std::exception_ptr failure;
  Json result;
  try {
    if (!_sharedApiClient()) {
      auto reviewing = repository->reviewFlashcard(card, grade);
      co_await std::move(reviewing);
    } else {
      if (grade < kMinGrade || grade > kMaxGrade) throw DravelException(kInvalidGrade, 400, false, false);
      if (!queue) throw DravelException(kSecureStoreMissing);
      auto held = queue;
      Json body = Json::object();
      body["action"] = "review";
      body["cardId"] = json::toStd(card.id);
      body["grade"] = grade;
      auto enqueueing = held->enqueueAction(card.id, kFlashcardsPath, std::move(body));
      const QString opId = co_await std::move(enqueueing);
      auto sending = held->sendAction(opId);
      result = co_await std::move(sending);
    }
  } catch (...) {
    failure = std::current_exception();
  }
  if (alive.expired() || epoch != epoch_) co_return false;

  if (!failure) {
    _markLocal(echoKey);
    guardedResourcesInFlight.remove(card.id);
    const bool merged = _mergeReview(card, result);
    _notify();
    if (!merged) {
      co_await refresh();
      if (alive.expired() || epoch != epoch_) co_return false;
    }
    _notify();
    _runDeferredRefresh(epoch_);
    co_return true;
  }

  const auto refusal = dravelError(failure);
  if (refusal && refusal->unconfirmed()) {
    pendingReviewCardIds.insert(card.id);
    reviewRefreshDone = false;
  } else if (refusal && refusal->statusCode() == 403) {
    cards = cards.without([&](const FlashcardItem& c) { return c.groupId == card.groupId; });
    decks = decks.without([&](const FlashcardDeck& d) { return d.groupId == card.groupId; });
  } else if (refusal && refusal->statusCode() == 401) {
    co_await _writeFailure(failure);
    if (alive.expired() || epoch != epoch_) co_return false;
  } else {
    flashcardsError = refusal ? refusal->message() : kReviewFailed;
  }
  guardedResourcesInFlight.remove(card.id);
  _notify();
  _runDeferredRefresh(epoch_);
  co_return false;
}

bool DravelController::_mergeReview(const FlashcardItem& card, const Json& result) {
  if (!result.is_object() || json::stringIfString(result, "cardId") != card.id) return false;
  const auto dueAt = json::stringIfString(result, "dueAt");
  const auto dueMs = dueAt ? parseIso8601Ms(*dueAt) : std::nullopt;
  if (!dueMs) return false;
  const auto sameCard = [&](const FlashcardItem& c) { return c.id == card.id; };
  if (!cards.find(sameCard)) return false;
  auto rows = cards.rows();
  for (auto& row : rows) {
    if (row->id != card.id) continue;
    FlashcardItem copy = *row;
    copy.dueAt = dueAt;
    copy.due = *dueMs <= _clock.nowMs();
    row = std::make_shared<const FlashcardItem>(std::move(copy));
  }
  cards = RowList<FlashcardItem>(std::move(rows));
  return true;
}

// ---- AI signals ----

void DravelController::_notifyAiSignal(const TaskSignal& signal) {
  if (aiSignalPrefs && !aiSignalPrefs->notify()) return;
  if (!aiSignalNotifications) return;
  const QString key = signal.subtaskId ? signal.taskId + QLatin1Char('|') + *signal.subtaskId : signal.taskId;
  _start(aiSignalNotifications->show(key), "ai signal notification");
}

std::optional<QString> DravelController::aiSignalSubtaskTitle(const TaskSignal& signal) const {
  if (!signal.subtaskId) return std::nullopt;
  if (const auto stored = aiSignalSubtaskTitleById(signal.taskId, *signal.subtaskId)) {
    const QString trimmed = stored->trimmed();
    if (!trimmed.isEmpty()) return trimmed;
  }
  if (signal.subtaskTitle && !signal.subtaskTitle->isEmpty()) return signal.subtaskTitle;
  return kSubtaskFallback;
}

std::optional<QString> DravelController::aiSignalSubtaskTitleById(const QString& taskId,
                                                                  const QString& subtaskId) const {
  const auto* task = tasks.find([&](const TaskItem& t) { return t.id == taskId; });
  if (!task || !task->subtasks) return std::nullopt;
  for (const auto& subtask : *task->subtasks)
    if (subtask.id == subtaskId) return subtask.title;
  return std::nullopt;
}

}  // namespace dravel
