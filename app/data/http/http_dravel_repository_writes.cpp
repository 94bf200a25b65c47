// Direct writes and single requests of the server repository: each one call
// of the request step with a check before it and a check of the answer after.
#include "app/data/http/http_dravel_repository.h"
#include "app/data/write_drafts.h"
#include "app/models/base/errors.h"
#include "app/models/records/flashcard.h"
#include "app/models/records/share.h"
#include "app/models/records/task_item.h"

namespace dravel {

namespace {

constexpr int kBadRequest = 400;
constexpr int kForbidden = 403;
constexpr int kTooManyRequests = 429;
constexpr int kMinGrade = 0;
constexpr int kMaxGrade = 4;

const char* const kUnconfirmedTask = "No se pudo confirmar el cambio. Actualiza y revisa antes de continuar.";
const char* const kUnconfirmedStatus =
    "No se pudo confirmar el cambio. Actualiza la lista y revisa el estado antes de volver a intentarlo.";
const char* const kStatusNotAllowed = "Este cambio de estado no está permitido.";
const char* const kInvalidGrade = "Calificación inválida.";
const char* const kUnconfirmedReview =
    "No se pudo confirmar el repaso. Actualiza y revisa antes de continuar.";
const char* const kInvalidTags = "Etiquetas inválidas";

QString taskPath(const QString& id) { return QStringLiteral("/api/tasks/") + encodePathComponent(id); }

// The server accepted the write; when its answer does not read as a task
// the client cannot tell what it stored.
TaskItem writtenTask(const Json& data, const char* unconfirmedMessage) {
  try {
    if (!data.is_object()) throw FormatError("task: object");
    Json row = data;
    row["recurrenceKnown"] = true;
    row["dueDateKnown"] = true;
    return TaskItem::fromJson(row);
  } catch (const std::exception&) {
    throw DravelException(QString::fromUtf8(unconfirmedMessage), std::nullopt, true);
  }
}

Json orNull(const std::optional<QString>& value) { return value ? Json(json::toStd(*value)) : Json(); }

}  // namespace

QCoro::Task<TaskItem> HttpDravelRepository::createTask(TaskDraft draft) {
  validateTaskDraft(draft);
  const Json data = co_await request(QStringLiteral("POST"), QStringLiteral("/api/tasks"), draft.toJson());
  co_return writtenTask(data, kUnconfirmedTask);
}

QCoro::Task<TaskItem> HttpDravelRepository::updateTask(TaskItem task, TaskPatch patch) {
  const QString path = taskPath(task.id);
  Json body = taskPatchBody(task, patch);
  const Json data = co_await request(QStringLiteral("PUT"), path, std::move(body));
  co_return writtenTask(data, kUnconfirmedTask);
}

QCoro::Task<TaskItem> HttpDravelRepository::updateStatus(TaskItem task, QString status,
                                                         std::optional<QString> customStatusId) {
  if (!task.allows(status, customStatusId))
    throw DravelException(QString::fromUtf8(kStatusNotAllowed), kForbidden);
  Json expected = Json::object();
  expected["status"] = json::toStd(task.status);
  expected["customStatusId"] = orNull(task.customStatusId);
  Json body = Json::object();
  body["status"] = json::toStd(status);
  body["customStatusId"] = orNull(customStatusId);
  body["expectedFields"] = std::move(expected);
  const Json data = co_await request(QStringLiteral("PUT"), taskPath(task.id), std::move(body));
  co_return writtenTask(data, kUnconfirmedStatus);
}

QCoro::Task<> HttpDravelRepository::reviewFlashcard(FlashcardItem card, int grade) {
  if (grade < kMinGrade || grade > kMaxGrade)
    throw DravelException(QString::fromUtf8(kInvalidGrade), kBadRequest);
  Json body = Json::object();
  body["action"] = "review";
  body["cardId"] = json::toStd(card.id);
  body["grade"] = grade;
  const Json data =
      co_await request(QStringLiteral("POST"), QStringLiteral("/api/flashcards"), std::move(body));
  const Json* cardId = json::find(data, "cardId");
  const Json* answeredGrade = json::find(data, "grade");
  const Json* dueAt = json::find(data, "dueAt");
  const bool confirmed = cardId != nullptr && *cardId == Json(json::toStd(card.id)) &&
                         answeredGrade != nullptr && answeredGrade->is_number() && *answeredGrade == grade &&
                         dueAt != nullptr && dueAt->is_string();
  if (!confirmed) throw DravelException(QString::fromUtf8(kUnconfirmedReview), std::nullopt, true);
}

QCoro::Task<std::vector<FocusTag>> HttpDravelRepository::loadGroupDocumentTags(QString groupId) {
  const Json data = co_await request(QStringLiteral("GET"),
                                     QStringLiteral("/api/tags?groupId=") + encodeQueryComponent(groupId));
  if (!data.is_array()) throw FormatError(kInvalidTags);
  std::vector<FocusTag> tags;
  tags.reserve(data.size());
  for (const Json& row : data) {
    if (!row.is_object()) throw FormatError("tag: object");
    tags.push_back(FocusTag::fromJson(row));
  }
  co_return tags;
}

QCoro::Task<std::vector<ContactSuggestion>> HttpDravelRepository::contactSuggestions(QString query,
                                                                                     int limit) {
  const QString trimmed = query.trimmed();
  if (trimmed.isEmpty()) co_return std::vector<ContactSuggestion>{};
  bool rateLimited = false;
  Json data;
  try {
    data = co_await request(QStringLiteral("GET"), contactSuggestionsPath(trimmed, limit));
  } catch (const DravelException& error) {
    if (error.statusCode() != kTooManyRequests) throw;
    rateLimited = true;
  }
  if (rateLimited) co_return std::vector<ContactSuggestion>{};
  co_return ContactSuggestion::listFromJson(data);
}

QCoro::Task<> HttpDravelRepository::saveTheme(QString theme) {
  Json body = Json::object();
  body["theme"] = json::toStd(theme);
  co_await request(QStringLiteral("PUT"), QStringLiteral("/api/config"), std::move(body));
}

QCoro::Task<> HttpDravelRepository::saveSharedConfig(Json config) {
  Json body = Json::object();
  body["config"] = std::move(config);
  co_await request(QStringLiteral("PUT"), QStringLiteral("/api/config"), std::move(body));
}

}  // namespace dravel
