// The fixed forms of the actions the queue accepts: method, path, key, body
// and receipt of every structural write, and the fallback for task creation
// and flashcards. Everything else is refused before it joins the chain.
#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>
#include <initializer_list>
#include <stdexcept>

#include "app/data/queue/action_paths.h"
#include "app/data/queue/durable_queue.h"
#include "app/data/queue/durable_queue_support.h"

namespace dravel {

namespace {

constexpr auto kUnsupportedActionMessage = "Acción no admitida";

const auto kPost = QStringLiteral("POST");
const auto kPut = QStringLiteral("PUT");
const auto kDelete = QStringLiteral("DELETE");

constexpr auto kExpectedUpdatedAt = "expectedUpdatedAt";

// Anchored patterns of the paths only the queue reads, matched against the
// path part (no query).
const QRegularExpression kNotePattern(QStringLiteral("^/api/notes/[A-Za-z0-9_-]+\\z"));
const QRegularExpression kColumnPattern(QStringLiteral("^/api/columns/(\\d{1,6})\\z"));
const QRegularExpression kDecimalDigits(QStringLiteral("^\\d+\\z"));

using Keys = std::initializer_list<const char*>;

const Keys kGroupFields = {"title",
                           "description",
                           "color",
                           "columnIndex",
                           "positionInColumn",
                           "dueDate",
                           "archived",
                           "archivedAt",
                           "archiveStatus",
                           "status",
                           "completed",
                           "completedAt",
                           "focusSubcategoriesEnabled",
                           kExpectedUpdatedAt};
const Keys kSprintFields = {"id", "groupId", "name", "icon", kExpectedUpdatedAt};
const Keys kDocumentFields = {
    "title",     "status",         "customStatusId", "urgency",       "isFavorite",     "skipWorkflowCheck",
    "isBlocked", "blockingReason", "tagIds",         "linkedTaskIds", "linkedGroupIds", kExpectedUpdatedAt};
const Keys kWorkStatuses = {"pending", "in_progress", "completed"};
const Keys kFlashcardActions = {"review",          "create-deck",  "update-deck",
                                "set-deck-hidden", "create-cards", "update-card",
                                "delete-card",     "delete-deck",  "reorder"};

// Everything a row looks at, parsed once.
struct ActionForm {
  QString key;
  QString pathText;
  QString path;  // the path part, without the query
  std::optional<QUrlQuery> query;
  const Json& body;
  QString method;
  const Json* receipt;  // null when none was passed
  QString ownUserId;

  [[nodiscard]] bool noQuery() const { return !query.has_value(); }
  // The query holds exactly one parameter, and it is `name`.
  [[nodiscard]] std::optional<QString> onlyParameter(const QString& name) const {
    if (!query) return std::nullopt;
    const auto items = query->queryItems(QUrl::FullyDecoded);
    if (items.size() != 1 || items.front().first != name) return std::nullopt;
    return items.front().second;
  }
  [[nodiscard]] const Json* receiptValue(const char* name) const {
    return receipt != nullptr ? json::find(*receipt, name) : nullptr;
  }
  [[nodiscard]] bool ownerGiven() const {
    const Json* owner = receiptValue("ownerId");
    return owner != nullptr && owner->is_string();
  }
  [[nodiscard]] bool ownUser() const {
    const Json* owner = receiptValue("ownerId");
    return owner != nullptr && owner->is_string() && json::toQString(owner->get<std::string>()) == ownUserId;
  }
};

bool isText(const Json* value) { return value != nullptr && value->is_string(); }
bool isNonEmptyText(const Json* value) {
  return isText(value) && !value->get_ref<const std::string&>().empty();
}
bool isTextOrNone(const Json* value) { return value == nullptr || value->is_null() || value->is_string(); }
bool isNonNegativeInteger(const Json* value) {
  if (value == nullptr || !json::isInteger(*value)) return false;
  return value->is_number_unsigned() || value->get<std::int64_t>() >= 0;
}
bool isOneOf(const Json* value, Keys names) {
  if (!isText(value)) return false;
  const auto& text = value->get_ref<const std::string&>();
  for (const char* name : names) {
    if (text == name) return true;
  }
  return false;
}

bool contains(Keys names, const std::string& key) {
  for (const char* name : names) {
    if (key == name) return true;
  }
  return false;
}

// Every key of the body is one of `names`.
bool within(const Json& body, Keys names) {
  for (const auto& [key, value] : body.items()) {
    if (!contains(names, key)) return false;
  }
  return true;
}

// The body has exactly these keys.
bool exactly(const Json& body, Keys names) { return body.size() == names.size() && within(body, names); }

const Json* field(const Json& body, const char* name) { return json::find(body, name); }

QString captured(const QRegularExpressionMatch& match, int group) { return match.captured(group); }

bool entityRows(const ActionForm& a) {
  const auto entity = action_paths::entity().match(a.path);
  if (!entity.hasMatch()) return false;
  const QString collection = captured(entity, 1);
  const QString id = captured(entity, 2);
  const Keys& fields = collection == u"groups"    ? kGroupFields
                       : collection == u"sprints" ? kSprintFields
                                                  : kDocumentFields;
  const Json& body = a.body;
  // 1a: creation.
  if (a.method == kPost && id.isEmpty() && a.noQuery() && !body.empty() && within(body, fields)) return true;
  if (id.isEmpty()) return false;
  // 1b: update with its expected timestamp.
  if (a.method == kPut && a.noQuery() && within(body, fields) && isText(field(body, kExpectedUpdatedAt))) {
    return true;
  }
  // 1c: deletion.
  if (a.method == kDelete && a.onlyParameter(QString::fromLatin1(kExpectedUpdatedAt)) && body.empty())
    return true;
  // 3: the state write through the entity path.
  if (a.method == kPut && collection != u"documents" && a.noQuery()) {
    const QString prefix = collection == u"groups" ? QStringLiteral("group:") : QStringLiteral("sprint:");
    const Json* webState = a.receiptValue("webState");
    // The last seen edit time guards this write like every other update of the entity.
    const Json* expected = field(body, kExpectedUpdatedAt);
    if (a.key == prefix + id &&
        within(body, {"status", "customStatusId", "completed", "completedAt", kExpectedUpdatedAt}) &&
        (expected == nullptr || expected->is_string()) && isOneOf(field(body, "status"), kWorkStatuses) &&
        isTextOrNone(field(body, "customStatusId")) && webState != nullptr && webState->is_boolean() &&
        webState->get<bool>() && a.ownerGiven()) {
      return true;
    }
  }
  // 14: a sprint's place in its group.
  if (a.method == kPut && collection == u"sprints" && a.noQuery() &&
      a.key == QStringLiteral("sprint-order:") + id && exactly(body, {"order"}) &&
      isNonNegativeInteger(field(body, "order")) && a.ownUser()) {
    return true;
  }
  return false;
}

bool stateRow(const ActionForm& a) {
  const Json& body = a.body;
  return a.method == kPost && action_paths::state().match(a.path).hasMatch() && a.noQuery() &&
         within(body, {"status", "customStatusId", kExpectedUpdatedAt}) &&
         isOneOf(field(body, "status"), kWorkStatuses) && isText(field(body, kExpectedUpdatedAt)) &&
         isTextOrNone(field(body, "customStatusId")) && a.ownerGiven();
}

bool workflowRow(const ActionForm& a) {
  const Json* items = a.receiptValue("items");
  return a.method == kPost && a.pathText == u"/api/workflow/native" && a.key == u"workflow" &&
         isText(field(a.body, "token")) &&
         isOneOf(field(a.body, "action"), {"add", "remove", "move", "clear"}) && items != nullptr &&
         items->is_array();
}

bool noteRows(const ActionForm& a) {
  if (!a.key.startsWith(u"notes:")) return false;
  const Json& body = a.body;
  // 5: a new note.
  if (a.method == kPost && a.pathText == u"/api/notes" &&
      exactly(body, {"resourceType", "resourceId", "content"}) && isText(field(body, "resourceType")) &&
      isText(field(body, "resourceId")) && isText(field(body, "content")) && a.ownerGiven()) {
    return true;
  }
  // 6: deleting one.
  return a.method == kDelete && kNotePattern.match(a.path).hasMatch() &&
         a.onlyParameter(QString::fromLatin1(kExpectedUpdatedAt)) && body.empty();
}

bool scheduleRow(const ActionForm& a) {
  const auto schedule = action_paths::schedule().match(a.path);
  if (a.method != kPut || !schedule.hasMatch() || !a.noQuery()) return false;
  const QString taskId = captured(schedule, 1);
  const Json& body = a.body;
  const Json* receiptTask = a.receiptValue("taskId");
  const Json* formDraft = a.receiptValue("formDraft");
  return a.key == QStringLiteral("schedule:") + taskId &&
         exactly(body,
                 {"dueDate", "dueTime", "dueTimeZone", "calendarDurationMinutes", kExpectedUpdatedAt}) &&
         isText(field(body, "dueDate")) && isText(field(body, "dueTime")) &&
         isText(field(body, "dueTimeZone")) && isText(field(body, kExpectedUpdatedAt)) &&
         json::isInteger(*field(body, "calendarDurationMinutes")) && a.ownerGiven() && isText(receiptTask) &&
         json::toQString(receiptTask->get<std::string>()) == taskId && formDraft != nullptr &&
         formDraft->is_object();
}

bool lifecycleRow(const ActionForm& a) {
  const auto lifecycle = action_paths::lifecycle().match(a.path);
  if (a.method != kPost || !lifecycle.hasMatch() || !a.noQuery()) return false;
  const QString taskId = captured(lifecycle, 1);
  const Json& body = a.body;
  const Json* action = field(body, "action");
  const Json* confirmed = field(body, "confirmed");
  const Json* receiptTask = a.receiptValue("taskId");
  if (a.key != QStringLiteral("lifecycle:") + taskId ||
      !within(body, {"action", kExpectedUpdatedAt, "confirmed"}) ||
      !isOneOf(action, {"trash", "restore", "delete"}) || !isText(field(body, kExpectedUpdatedAt))) {
    return false;
  }
  const bool deleting = action->get_ref<const std::string&>() == "delete";
  const bool confirmedTrue = confirmed != nullptr && confirmed->is_boolean() && confirmed->get<bool>();
  if (deleting ? !confirmedTrue : confirmed != nullptr) return false;
  return a.ownerGiven() && isText(receiptTask) && json::toQString(receiptTask->get<std::string>()) == taskId;
}

bool tagRow(const ActionForm& a) {
  const Json& body = a.body;
  return a.method == kPost && a.pathText == u"/api/tags" && a.key == u"create-tag" &&
         exactly(body, {"name", "color"}) && isNonEmptyText(field(body, "name")) &&
         isNonEmptyText(field(body, "color")) && a.ownUser() && isNonEmptyText(a.receiptValue("taskId"));
}

bool columnRows(const ActionForm& a) {
  const auto column = kColumnPattern.match(a.path);
  if (!column.hasMatch()) return false;
  // The digits read as a decimal number: "007" is column 7.
  const qint64 number = captured(column, 1).toLongLong();
  const Json* expected = a.receiptValue("expected");
  if (a.key != QStringLiteral("column:") + QString::number(number) || !a.ownUser() || expected == nullptr ||
      !expected->is_object()) {
    return false;
  }
  const Json& body = a.body;
  // 10: title or description of a column.
  if (a.method == kPut && a.noQuery() && !body.empty() && within(body, {"title", "description"})) {
    bool allTexts = true;
    for (const auto& [key, value] : body.items()) allTexts = allTexts && value.is_string();
    if (allTexts) return true;
  }
  // 11: deleting it, its groups moving to another column.
  if (a.method != kDelete || !body.empty()) return false;
  const auto moveTo = a.onlyParameter(QStringLiteral("moveTo"));
  if (!moveTo || !kDecimalDigits.match(*moveTo).hasMatch()) return false;
  bool ok = false;
  const qint64 target = moveTo->toLongLong(&ok);
  return ok && target != number;
}

bool columnMoveRow(const ActionForm& a) {
  if (a.method != kPut || a.pathText != u"/api/groups/reorder-columns" || a.key != u"groups:reorder" ||
      !exactly(a.body, {"groups"}) || !a.ownUser()) {
    return false;
  }
  const Json& groups = a.body["groups"];
  if (!groups.is_array() || groups.empty()) return false;
  for (const Json& group : groups) {
    if (!group.is_object() || !exactly(group, {"id", "columnIndex", "positionInColumn"}) ||
        !isText(field(group, "id")) || !isNonNegativeInteger(field(group, "columnIndex")) ||
        !isNonNegativeInteger(field(group, "positionInColumn"))) {
      return false;
    }
  }
  return true;
}

bool taskOrderRow(const ActionForm& a) {
  const auto order = action_paths::taskOrder().match(a.path);
  if (a.method != kPut || !order.hasMatch() || !a.noQuery() ||
      a.key != QStringLiteral("group-order:") + captured(order, 1) || !exactly(a.body, {"taskIds"}) ||
      !a.ownUser()) {
    return false;
  }
  const Json& ids = a.body["taskIds"];
  if (!ids.is_array()) return false;
  for (const Json& id : ids) {
    if (!isNonEmptyText(&id)) return false;
  }
  return true;
}

bool shareRows(const ActionForm& a) {
  const auto share = action_paths::share().match(a.path);
  if (!share.hasMatch() || !a.noQuery()) return false;
  const QString shareId = captured(share, 1);
  const bool respond = !captured(share, 2).isEmpty();
  const Json& body = a.body;
  // 16: a new share.
  if (shareId.isEmpty()) {
    if (a.method != kPost || a.key != u"share:create" ||
        !within(body, {"granteeEmail", "resourceType", "resourceId", "role", "viewOwnTasksOnly",
                       "editOwnTasksOnly"}) ||
        !isText(field(body, "granteeEmail")) ||
        !isOneOf(field(body, "resourceType"), {"task", "document", "group", "sprint"}) ||
        !isText(field(body, "resourceId")) ||
        !isOneOf(field(body, "role"), {"viewer", "commenter", "editor", "admin"})) {
      return false;
    }
    const bool group = body["resourceType"] == "group";
    for (const char* flag : {"viewOwnTasksOnly", "editOwnTasksOnly"}) {
      const Json* value = field(body, flag);
      if (value == nullptr) continue;
      if (!group || !(value->is_null() || value->is_boolean())) return false;
    }
    return true;
  }
  if (a.key != QStringLiteral("share:") + shareId) return false;
  // 15: answering an invitation.
  if (respond) {
    return a.method == kPost && exactly(body, {"decision"}) &&
           isOneOf(field(body, "decision"), {"accept", "decline"});
  }
  // 17: changing a share; 18: ending it.
  if (a.method == kPut)
    return !body.empty() && within(body, {"role", "viewOwnTasksOnly", "editOwnTasksOnly"});
  return a.method == kDelete && body.empty();
}

bool configurationRow(const ActionForm& a) {
  const auto configuration = action_paths::configuration().match(a.path);
  if (a.method != kPut || !configuration.hasMatch() || !a.noQuery() ||
      a.key != QStringLiteral("group-config:") + captured(configuration, 1)) {
    return false;
  }
  const Json* revision = field(a.body, "expectedRevision");
  return exactly(a.body, {"expectedRevision", "credits", "defaults", "roles", "members", "statusEnabled",
                          "statusMode"}) &&
         json::isInteger(*revision);
}

bool matchesRow(const ActionForm& a) {
  return entityRows(a) || stateRow(a) || workflowRow(a) || noteRows(a) || scheduleRow(a) || lifecycleRow(a) ||
         tagRow(a) || columnRows(a) || columnMoveRow(a) || taskOrderRow(a) || shareRows(a) ||
         configurationRow(a);
}

bool matchesFallback(const ActionForm& a) {
  if (a.method != kPost) return false;
  if (a.pathText == u"/api/tasks" && a.key == u"create-task") return true;
  if (a.pathText != u"/api/flashcards") return false;
  const Json* action = field(a.body, "action");
  if (!isOneOf(action, kFlashcardActions)) return false;
  if (action->get_ref<const std::string&>() != "review") return true;
  const Json* cardId = field(a.body, "cardId");
  return isText(cardId) && json::toQString(cardId->get<std::string>()) == a.key;
}

}  // namespace

bool DurableQueue::isAcceptedAction(const QString& resourceId, const QString& path, const Json& body,
                                    const QString& method, const std::optional<Json>& receipt,
                                    const QString& ownUserId) {
  const QUrl url(path, QUrl::StrictMode);
  if (!url.isValid()) throw FormatError("Invalid action path: " + url.errorString().toStdString());
  ActionForm form{resourceId,
                  path,
                  url.path(QUrl::FullyEncoded),
                  url.hasQuery() ? std::optional(QUrlQuery(url)) : std::nullopt,
                  body,
                  method,
                  receipt && receipt->is_object() ? &*receipt : nullptr,
                  ownUserId};
  return matchesRow(form) || matchesFallback(form);
}

QCoro::Task<QString> DurableQueue::enqueueAction(QString resourceId, QString path, Json body,
                                                 ActionOptions options) {
  if (!body.is_object() ||
      !isAcceptedAction(resourceId, path, body, options.method, options.receipt, _scope.userId)) {
    throw QueueArgumentError(QString::fromUtf8(kUnsupportedActionMessage));
  }
  Json base = Json::object();
  base["path"] = path.toStdString();
  base["method"] = options.method.toStdString();
  if (options.receipt) base["receipt"] = std::move(*options.receipt);
  if (options.meta) base["meta"] = std::move(*options.meta);
  return _enqueue(PendingKind::action, std::move(resourceId), std::move(body), std::move(base));
}

QCoro::Task<bool> DurableQueue::updateQueuedActionBody(QString opId, Json body) {
  return _serial([this, opId = std::move(opId), body = std::move(body)]() -> QCoro::Task<bool> {
    _guard();
    _requireRestored();
    PendingOperationRows list = *_operations;
    const auto found =
        std::find_if(list.begin(), list.end(), queue_support::onRow([&](const PendingOperation& op) {
                       return op.id == opId && op.kind == PendingKind::action;
                     }));
    if (found == list.end() || (*found)->phase != PendingPhase::queued) co_return false;
    const PendingOperation& action = **found;
    const Json* receipt = json::find(action.base, "receipt");
    const std::optional<Json> given = receipt != nullptr ? std::optional<Json>(*receipt) : std::nullopt;
    if (!body.is_object() ||
        !isAcceptedAction(action.resourceId, json::stringIfString(action.base, "path").value_or(QString()),
                          body, json::stringIfString(action.base, "method").value_or(QString()), given,
                          _scope.userId)) {
      throw QueueArgumentError(QString::fromUtf8(kUnsupportedActionMessage));
    }
    PendingOperation changed = action.copy({.patch = body});
    changed.payloadHash = payloadHash(changed.patch);
    *found = queue_support::shared(std::move(changed));
    auto commit = _commit(std::move(list));
    co_await std::move(commit);
    co_return true;
  });
}

}  // namespace dravel
