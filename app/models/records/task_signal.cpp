#include "app/models/records/task_signal.h"

#include "app/models/base/iso8601.h"

namespace dravel {

namespace {

constexpr char kJoin[] = " · ";
constexpr char kBodySeparator[] = ": ";

// A non-empty text, untrimmed.
std::optional<QString> nonEmptyText(const Json& row, std::string_view key) {
  auto text = json::stringIfString(row, key);
  if (!text || text->isEmpty()) return std::nullopt;
  return text;
}

std::optional<QString> trimmedText(const Json& row, std::string_view key) {
  auto text = json::stringIfString(row, key);
  if (!text) return std::nullopt;
  QString trimmed = text->trimmed();
  if (trimmed.isEmpty()) return std::nullopt;
  return trimmed;
}

Json textOrNull(const std::optional<QString>& text) { return text ? Json(json::toStd(*text)) : Json(); }

// The texts of one kind, kept side by side so a kind never gets some texts and not others.
struct KindTexts {
  const char* wire;
  const char* label;
  const char* shortLabel;
};

KindTexts textsOf(TaskSignalKind kind) {
  switch (kind) {
    case TaskSignalKind::needsReview:
      return {"needs_review", "Te necesita · revisar", "Revisar"};
    case TaskSignalKind::waitingReply:
      return {"waiting_reply", "Te necesita · respuesta", "Responder"};
    case TaskSignalKind::working:
      return {"working", "Trabajando", "Trabajando"};
    case TaskSignalKind::blocked:
      return {"blocked", "Bloqueado", "Bloqueado"};
    case TaskSignalKind::doneFyi:
      break;
  }
  return {"done_fyi", "Listo", "Listo"};
}

}  // namespace

QString wireValue(TaskSignalKind kind) { return QString::fromLatin1(textsOf(kind).wire); }

QString label(TaskSignalKind kind) { return QString::fromUtf8(textsOf(kind).label); }

QString shortLabel(TaskSignalKind kind) { return QString::fromUtf8(textsOf(kind).shortLabel); }

std::optional<TaskSignalKind> parseTaskSignalKind(const QString& value) {
  for (TaskSignalKind kind : kTaskSignalKinds) {
    if (value == QLatin1String(textsOf(kind).wire)) return kind;
  }
  return std::nullopt;
}

QString label(TaskSignalGroup group) {
  switch (group) {
    case TaskSignalGroup::needsYou:
      return QStringLiteral("Te necesita");
    case TaskSignalGroup::blocked:
      return QStringLiteral("Bloqueado");
    case TaskSignalGroup::working:
      return QStringLiteral("Trabajando");
    case TaskSignalGroup::done:
      break;
  }
  return QStringLiteral("Listo");
}

TaskSignalGroup groupOf(TaskSignalKind kind) {
  switch (kind) {
    case TaskSignalKind::needsReview:
    case TaskSignalKind::waitingReply:
      return TaskSignalGroup::needsYou;
    case TaskSignalKind::blocked:
      return TaskSignalGroup::blocked;
    case TaskSignalKind::working:
      return TaskSignalGroup::working;
    case TaskSignalKind::doneFyi:
      break;
  }
  return TaskSignalGroup::done;
}

std::vector<TaskSignalKind> kindsOf(TaskSignalGroup group) {
  std::vector<TaskSignalKind> kinds;
  for (TaskSignalKind kind : kTaskSignalKinds) {
    if (groupOf(kind) == group) kinds.push_back(kind);
  }
  return kinds;
}

std::optional<TaskSignal> TaskSignal::tryParse(const Json& value) {
  if (!value.is_object()) return std::nullopt;
  const auto id = nonEmptyText(value, "id");
  const auto taskId = nonEmptyText(value, "taskId");
  const auto kindText = json::stringIfString(value, "kind");
  const auto kind = kindText ? parseTaskSignalKind(*kindText) : std::nullopt;
  if (!id || !taskId || !kind) return std::nullopt;

  TaskSignal signal;
  signal.id = *id;
  signal.taskId = *taskId;
  signal.kind = *kind;
  signal.subtaskId = nonEmptyText(value, "subtaskId");
  signal.subtaskTitle = trimmedText(value, "subtaskTitle");
  signal.sourceUrl = trimmedText(value, "sourceUrl");
  signal.message = json::stringIfString(value, "message").value_or(QString());
  signal.sourceLabel = json::stringIfString(value, "sourceLabel").value_or(QString());
  signal.createdBy = json::stringIfString(value, "createdBy") == QLatin1String(kSignalCreatedByHuman)
                         ? QString::fromLatin1(kSignalCreatedByHuman)
                         : QString::fromLatin1(kSignalCreatedByAgent);
  if (const auto expires = json::stringIfString(value, "expiresAt")) {
    signal.expiresAtMs = parseIso8601Ms(*expires);
  }
  signal.createdAt = json::stringIfString(value, "createdAt");
  signal.updatedAt = json::stringIfString(value, "updatedAt");
  return signal;
}

Json TaskSignal::toJson() const {
  Json out = Json::object();
  out["id"] = json::toStd(id);
  out["taskId"] = json::toStd(taskId);
  out["subtaskId"] = textOrNull(subtaskId);
  out["subtaskTitle"] = textOrNull(subtaskTitle);
  out["kind"] = json::toStd(wireValue(kind));
  out["message"] = json::toStd(message);
  out["sourceLabel"] = json::toStd(sourceLabel);
  out["sourceUrl"] = textOrNull(sourceUrl);
  out["createdBy"] = json::toStd(createdBy);
  out["expiresAt"] = expiresAtMs ? Json(json::toStd(formatIso8601UtcMs(*expiresAtMs))) : Json();
  out["createdAt"] = textOrNull(createdAt);
  out["updatedAt"] = textOrNull(updatedAt);
  return out;
}

QString TaskSignal::versionKey() const {
  return id + QLatin1Char('|') + updatedAt.value_or(createdAt.value_or(QString()));
}

bool TaskSignal::isExpired(std::int64_t nowMs) const { return expiresAtMs && *expiresAtMs <= nowMs; }

TaskSignal TaskSignal::forSubtask(const std::optional<QString>& newSubtaskId) const {
  if (newSubtaskId == subtaskId) return *this;
  TaskSignal copy = *this;
  copy.subtaskId = newSubtaskId;
  if (!newSubtaskId) copy.subtaskTitle.reset();
  return copy;
}

QString TaskSignal::notificationBody(const std::optional<QString>& currentSubtaskTitle) const {
  const QString text = message.trimmed();
  QString context;
  if (subtaskId) {
    context = currentSubtaskTitle.value_or(subtaskTitle.value_or(QString())).trimmed();
    if (context.isEmpty()) context = sourceLabel.trimmed();
  } else {
    context = sourceLabel.trimmed();
  }
  QString body = label(kind);
  if (!context.isEmpty()) body += QString::fromUtf8(kJoin) + context;
  if (!text.isEmpty()) body += QLatin1String(kBodySeparator) + text;
  return body;
}

std::vector<std::pair<TaskSignalGroup, std::vector<TaskSignal>>> splitSignals(
    const std::vector<TaskSignal>& items) {
  std::vector<std::pair<TaskSignalGroup, std::vector<TaskSignal>>> groups;
  for (TaskSignalGroup group : kTaskSignalGroups) {
    std::vector<TaskSignal> members;
    for (const TaskSignal& signal : items) {
      if (groupOf(signal.kind) == group) members.push_back(signal);
    }
    if (!members.empty()) groups.emplace_back(group, std::move(members));
  }
  return groups;
}

}  // namespace dravel
