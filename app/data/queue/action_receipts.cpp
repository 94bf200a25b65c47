// The receipt rules of queued actions. Each rule names the shape of the
// server's answer that proves this very request took effect; anything less
// leaves the action for the user's review.
#include "app/data/queue/action_receipts.h"

#include <QRegularExpression>
#include <QUrl>
#include <cmath>

#include "app/data/queue/action_paths.h"
#include "app/data/queue/pending_operation.h"
#include "app/data/queue/task_merge.h"
#include "app/models/base/iso8601.h"
#include "app/models/base/saturating.h"

namespace dravel {

using receipt_values::member;
using receipt_values::same;
using receipt_values::utcTimeMs;

namespace {

const QRegularExpression kColumnPath(QStringLiteral("^/api/columns/(\\d+)\\z"));
const QRegularExpression kWebStatePath(QStringLiteral("^/api/(groups|sprints)/[A-Za-z0-9_-]+\\z"));
// A date-time with a zone designator at its end.
const QRegularExpression kZoneDesignator(QStringLiteral("T.*(Z|[+-]\\d{2}(:?\\d{2})?)\\z"));

const Json kNull = Json();

constexpr char kWorkflowPath[] = "/api/workflow/native";
constexpr char kNotesPath[] = "/api/notes";
constexpr char kNotePrefix[] = "/api/notes/";
constexpr char kTagsPath[] = "/api/tags";
constexpr char kCreateTask[] = "create-task";
constexpr char kExpectedUpdatedAt[] = "expectedUpdatedAt";

Json text(const QString& value) { return Json(value.toStdString()); }

bool isTrue(const Json& value) { return value.is_boolean() && value.get<bool>(); }
bool isText(const Json& value) { return value.is_string(); }
bool isNonEmptyText(const Json& value) {
  return value.is_string() && !value.get_ref<const std::string&>().empty();
}
bool isTextEqual(const Json& value, const char* expected) { return value.is_string() && value == expected; }
bool isNullOrSame(const Json& value, const Json& expected) {
  return value.is_null() || same(value, expected);
}

// Where the rules look: the path part of the base's path and the method.
struct Sent {
  const Json& patch;
  const Json& base;
  QString path;
  QString method;
  const Json& receipt;  // null when none was recorded

  [[nodiscard]] QString lastSegment() const { return path.section(u'/', -1); }
  [[nodiscard]] const Json& p(const char* key) const { return member(patch, key); }
};

QString pathPart(const Json& base) {
  const Json& path = member(base, "path");
  if (!path.is_string()) return {};
  const QString whole = json::toQString(path.get<std::string>());
  const QUrl url(whole, QUrl::StrictMode);
  return url.isValid() ? url.path(QUrl::FullyEncoded) : whole.section(u'?', 0, 0);
}

QString methodOf(const Json& base) {
  const Json& method = member(base, "method");
  return method.is_string() ? json::toQString(method.get<std::string>()) : QStringLiteral("POST");
}

bool confirmed(const Json& answer, const char* key, const Json& value) {
  return taskFieldConfirmed(key, member(answer, key), value);
}

// R "updatedAt" is a UTC time not before the patch's expected timestamp.
bool updatedNotBefore(const Json& r, const Json& patch, bool requireZ) {
  const Json& updatedAt = member(r, "updatedAt");
  const auto updated = utcTimeMs(updatedAt);
  if (!updated) return false;
  if (requireZ && !updatedAt.get_ref<const std::string&>().ends_with('Z')) return false;
  const Json& expectedText = member(patch, kExpectedUpdatedAt);
  if (!expectedText.is_string()) return false;
  const auto expected = parseIso8601Ms(json::toQString(expectedText.get<std::string>()));
  return expected && *updated >= *expected;
}

// A completedAt text in UTC with the "Z" designator.
bool isZuluTime(const Json& value) {
  return value.is_string() && value.get_ref<const std::string&>().ends_with('Z') &&
         utcTimeMs(value).has_value();
}

bool lifecycleRule(const Sent& s, const Json& r, const QString& taskId) {
  if (isTextEqual(s.p("action"), "delete")) {
    return isTrue(member(r, "deleted")) && same(member(r, "id"), text(taskId));
  }
  const Json& task = member(r, "task");
  if (!task.is_object() || !same(member(task, "id"), text(taskId))) return false;
  return isTextEqual(member(task, "status"), "trash") == isTextEqual(s.p("action"), "trash");
}

bool taskOrderRule(const Sent& s, const Json& r, const QString& groupId) {
  if (!same(member(r, "id"), text(groupId))) return false;
  const Json& answered = member(r, "taskIds");
  const Json& sent = s.p("taskIds");
  if (!answered.is_array() || !sent.is_array() || answered.size() != sent.size()) return false;
  for (std::size_t i = 0; i < sent.size(); ++i) {
    if (!same(answered[i], sent[i])) return false;
  }
  return true;
}

bool columnRule(const Sent& s, const Json& r, const QString& digits, const QString& userId) {
  bool ok = false;
  const qlonglong number = digits.toLongLong(&ok);
  if (!ok || !same(member(r, "index"), Json(static_cast<std::int64_t>(number)))) return false;
  if (!isNullOrSame(member(r, "userId"), text(userId))) return false;
  for (const auto& [key, value] : s.patch.items()) {
    const Json& answered = member(r, key.c_str());
    if (value.is_string() && value.get_ref<const std::string&>().empty()) {
      if (!answered.is_null() && !isTextEqual(answered, "")) return false;
    } else if (!same(answered, value)) {
      return false;
    }
  }
  return true;
}

bool webStateRule(const Sent& s, const Json& r) {
  if (!same(member(r, "id"), text(s.lastSegment()))) return false;
  if (!same(member(r, "status"), s.p("status")) ||
      !same(member(r, "customStatusId"), s.p("customStatusId"))) {
    return false;
  }
  if (!isNullOrSame(member(r, "userId"), member(s.receipt, "ownerId"))) return false;
  if (s.path.startsWith(u"/api/groups/")) {
    return same(member(r, "completed"), Json(isTextEqual(s.p("status"), "completed")));
  }
  return true;
}

bool entityWriteRule(const Sent& s, const Json& r, const QString& collection, const QString& userId) {
  const Json& id = member(r, "id");
  if (!isNonEmptyText(id)) return false;
  const bool post = s.method == u"POST";
  if (!post && !same(id, text(s.lastSegment()))) return false;
  if (post && s.patch.contains("id") && !same(id, s.patch["id"])) return false;
  if (post && (collection == u"groups" || collection == u"documents") &&
      !same(member(r, "userId"), text(userId))) {
    return false;
  }
  for (const auto& [key, value] : s.patch.items()) {
    if (key == kExpectedUpdatedAt) continue;
    if (!r.contains(key) || !confirmed(r, key.c_str(), value)) return false;
  }
  return true;
}

bool webFocusRule(const Sent& s, const Json& r) {
  return same(member(r, "id"), member(s.base, "focusTaskId")) &&
         same(member(r, "userId"), member(s.base, "ownerId")) &&
         same(member(r, "timerElapsed"), s.p("timerElapsed"));
}

bool stateRule(const Sent& s, const Json& r, const QString& kind, const QString& entityId) {
  const Json& owner = member(s.receipt, "ownerId");
  if (!owner.is_string() || !same(member(r, "userId"), owner)) return false;
  if (!same(member(r, "id"), text(entityId))) return false;
  if (!same(member(r, "status"), s.p("status")) ||
      !same(member(r, "customStatusId"), s.p("customStatusId"))) {
    return false;
  }
  if (!updatedNotBefore(r, s.patch, /*requireZ=*/true)) return false;
  const bool completed = isTextEqual(s.p("status"), "completed");
  if (kind == u"groups" && !same(member(r, "completed"), Json(completed))) return false;
  const Json& completedAt = member(r, "completedAt");
  return completed ? isZuluTime(completedAt) : completedAt.is_null();
}

bool workflowRule(const Sent& s, const Json& r) {
  const Json& items = member(s.receipt, "items");
  return isText(member(r, "token")) && member(r, "items").is_array() && items.is_array() &&
         confirmed(r, "items", items);
}

bool noteRule(const Sent& s, const Json& r, const QString& userId) {
  const Json& owner = member(s.receipt, "ownerId");
  if (!owner.is_string() || !same(member(r, "ownerId"), owner)) return false;
  if (!isNonEmptyText(member(r, "id")) || !same(member(r, "authorUserId"), text(userId))) return false;
  for (const char* key : {"resourceType", "resourceId", "content"}) {
    if (!same(member(r, key), s.p(key))) return false;
  }
  const Json& origin = member(r, "creationOrigin");
  return origin.is_object() && isTextEqual(member(origin, "kind"), "human");
}

bool scheduleRule(const Sent& s, const Json& r, const QString& taskId) {
  if (!s.receipt.is_object()) return false;
  if (!same(member(r, "id"), text(taskId)) || !same(member(r, "userId"), member(s.receipt, "ownerId")))
    return false;
  if (!updatedNotBefore(r, s.patch, /*requireZ=*/false)) return false;
  for (const char* key : {"dueDate", "dueTime", "dueTimeZone", "calendarDurationMinutes"}) {
    if (!confirmed(r, key, s.p(key))) return false;
  }
  return true;
}

bool tagRule(const Sent& s, const Json& r, const QString& userId) {
  return isNonEmptyText(member(r, "id")) && same(member(r, "userId"), text(userId)) &&
         same(member(r, "name"), s.p("name")) && same(member(r, "color"), s.p("color"));
}

bool configurationRule(const Sent& s, const Json& r, const QString& groupId) {
  if (!same(member(r, "groupId"), text(groupId))) return false;
  const Json& expected = s.p("expectedRevision");
  if (!expected.is_number()) return false;
  if (!json::isInteger(expected)) return same(member(r, "revision"), Json(expected.get<double>() + 1));
  // A revision at the end of the range has no next one to confirm.
  const auto revision = json::integerOnly(expected);
  const auto next = revision ? checkedAdd(*revision, 1) : std::nullopt;
  return next && same(member(r, "revision"), Json(*next));
}

bool shareRule(const Sent& s, const Json& r, const QRegularExpressionMatch& share) {
  const QString shareId = share.captured(1);
  const bool respond = !share.captured(2).isEmpty();
  if (s.method == u"DELETE") return isTrue(member(r, "revoked"));
  if (!shareId.isEmpty() && respond) {
    const char* status = isTextEqual(s.p("decision"), "accept") ? "active" : "declined";
    return same(member(r, "id"), text(shareId)) && isTextEqual(member(r, "status"), status);
  }
  if (!shareId.isEmpty()) {
    if (!same(member(r, "id"), text(shareId))) return false;
    for (const auto& [key, value] : s.patch.items()) {
      if (!same(value, member(r, key.c_str()))) return false;
    }
    return true;
  }
  const Json& email = member(r, "granteeEmail");
  const Json& sentEmail = s.p("granteeEmail");
  if (!isNonEmptyText(member(r, "id")) || !email.is_string() || !sentEmail.is_string()) return false;
  if (json::toQString(email.get<std::string>()).toLower() !=
      json::toQString(sentEmail.get<std::string>()).trimmed().toLower()) {
    return false;
  }
  for (const char* key : {"resourceType", "resourceId", "role"}) {
    if (!same(member(r, key), s.p(key))) return false;
  }
  return true;
}

bool isInt(const Json& value) { return json::isInteger(value); }

bool flashcardRule(const Sent& s, const Json& r, const std::string& action) {
  if (action == "review") {
    return same(member(r, "cardId"), s.p("cardId")) && same(member(r, "grade"), s.p("grade")) &&
           isText(member(r, "dueAt"));
  }
  if (action == "create-deck") {
    return isText(member(r, "id")) && same(member(r, "groupId"), s.p("groupId")) &&
           isInt(member(r, "revision"));
  }
  if (action == "update-deck") return same(member(r, "id"), s.p("deckId")) && isInt(member(r, "revision"));
  if (action == "set-deck-hidden") {
    return same(member(r, "deckId"), s.p("deckId")) && same(member(r, "hidden"), s.p("hidden"));
  }
  if (action == "create-cards") {
    const Json& created = member(r, "created");
    const Json& cards = s.p("cards");
    if (!isText(member(r, "deckId")) || !created.is_array() || !cards.is_array()) return false;
    const Json& count = member(r, "count");
    if (!same(count, Json(cards.size())) || !same(count, Json(created.size()))) return false;
    for (const Json& item : created) {
      if (!item.is_object() || !isText(member(item, "id"))) return false;
    }
    return true;
  }
  if (action == "update-card") return same(member(r, "id"), s.p("cardId")) && isInt(member(r, "revision"));
  if (action == "delete-card") return same(member(r, "id"), s.p("cardId")) && isTrue(member(r, "deleted"));
  if (action == "delete-deck") return same(member(r, "id"), s.p("deckId")) && isTrue(member(r, "deleted"));
  if (action == "reorder") {
    return same(member(r, "deckId"), s.p("deckId")) && isInt(member(r, "revision")) &&
           member(r, "cardIds").is_array();
  }
  return false;
}

// total == base + delta, exactly for integers and by value otherwise.
bool sumMatches(const Json& base, const Json& delta, const Json& total) {
  if (isInt(base) && isInt(delta) && isInt(total)) {
    const auto b = json::integerOnly(base);
    const auto d = json::integerOnly(delta);
    const auto t = json::integerOnly(total);
    return b && d && t && checkedAdd(*b, *d) == t;
  }
  const auto b = json::finiteNumber(base);
  const auto d = json::finiteNumber(delta);
  const auto t = json::finiteNumber(total);
  return b && d && t && *b + *d == *t;
}

}  // namespace

namespace receipt_values {

bool same(const Json& a, const Json& b) {
  if (a.is_structured() || b.is_structured()) return false;
  if (a.is_number() && b.is_number()) return a == b;
  return a.type() == b.type() && a == b;
}

const Json& member(const Json& object, const char* key) {
  const Json* value = json::find(object, key);
  return value != nullptr ? *value : kNull;
}

std::optional<std::int64_t> utcTimeMs(const Json& value) {
  if (!value.is_string()) return std::nullopt;
  const QString textValue = json::toQString(value.get<std::string>());
  if (!kZoneDesignator.match(textValue).hasMatch()) return std::nullopt;
  return parseIso8601Ms(textValue);
}

}  // namespace receipt_values

bool _validReorderReceipt(const PendingOperation& action, const Json& answer, const QString& userId) {
  const Json& groups = member(action.patch, "groups");
  if (!groups.is_array() || !answer.is_array()) return false;
  for (const Json& g : groups) {
    if (!g.is_object()) return false;
    bool found = false;
    for (const Json& r : answer) {
      if (r.is_object() && same(member(r, "id"), member(g, "id")) &&
          same(member(r, "columnIndex"), member(g, "columnIndex")) &&
          same(member(r, "positionInColumn"), member(g, "positionInColumn")) &&
          isNullOrSame(member(r, "userId"), text(userId))) {
        found = true;
        break;
      }
    }
    if (!found) return false;
  }
  return true;
}

bool _validActionReceipt(const PendingOperation& action, const Json& r, const QString& userId) {
  if (!r.is_object()) return false;
  const Sent s{action.patch, action.base, pathPart(action.base), methodOf(action.base),
               member(action.base, "receipt")};
  const bool post = s.method == u"POST";

  if (const auto m = action_paths::lifecycle().match(s.path); m.hasMatch())
    return lifecycleRule(s, r, m.captured(1));
  if (const auto m = action_paths::taskOrder().match(s.path); m.hasMatch())
    return taskOrderRule(s, r, m.captured(1));
  if (const auto m = kColumnPath.match(s.path); m.hasMatch()) {
    if (s.method == u"DELETE") return isTrue(member(r, "deleted"));
    return columnRule(s, r, m.captured(1), userId);
  }
  if (s.method == u"PUT" && s.receipt.is_object() && isTrue(member(s.receipt, "webState")) &&
      kWebStatePath.match(s.path).hasMatch()) {
    return webStateRule(s, r);
  }
  if (const auto m = action_paths::entity().match(s.path); m.hasMatch()) {
    if (s.method == u"DELETE") return isTrue(member(r, "deleted"));
    return entityWriteRule(s, r, m.captured(1), userId);
  }
  if (isTrue(member(s.base, "focusWeb"))) return webFocusRule(s, r);
  if (!member(s.base, "focusGroupId").is_null()) return _validAppliedFocusReceipt(action, r);
  if (const auto m = action_paths::state().match(s.path); m.hasMatch() && post) {
    return stateRule(s, r, m.captured(1), m.captured(2));
  }
  if (s.path == QLatin1String(kWorkflowPath)) return workflowRule(s, r);
  if (s.path == QLatin1String(kNotesPath) && post) return noteRule(s, r, userId);
  if (s.path.startsWith(QLatin1String(kNotePrefix)) && s.method == u"DELETE") {
    return same(member(r, "id"), text(s.lastSegment()));
  }
  if (const auto m = action_paths::schedule().match(s.path); m.hasMatch() && s.method == u"PUT") {
    return scheduleRule(s, r, m.captured(1));
  }
  if (s.path == QLatin1String(kTagsPath) && post) return tagRule(s, r, userId);
  if (const auto m = action_paths::configuration().match(s.path); m.hasMatch() && s.method == u"PUT") {
    return configurationRule(s, r, m.captured(1));
  }
  if (const auto m = action_paths::share().match(s.path); m.hasMatch()) return shareRule(s, r, m);
  if (action.resourceId == QLatin1String(kCreateTask)) {
    return isText(member(r, "id")) && isText(member(r, "userId")) && isText(member(r, "title"));
  }
  const Json& flashcardAction = s.p("action");
  if (flashcardAction.is_string()) return flashcardRule(s, r, flashcardAction.get<std::string>());
  return false;
}

bool _validFocusIdentity(const PendingOperation& action, const Json& receipt) {
  return same(member(receipt, "operationId"), text(action.id)) &&
         same(member(receipt, "taskId"), member(action.base, "focusTaskId")) &&
         same(member(receipt, "groupId"), member(action.base, "focusGroupId")) &&
         same(member(receipt, "deltaMs"), member(action.base, "deltaMs"));
}

bool _validAppliedFocusReceipt(const PendingOperation& action, const Json& answer) {
  if (!isTextEqual(member(answer, "status"), "applied") || !_validFocusIdentity(action, answer)) return false;
  const Json& receipt = member(answer, "receipt");
  if (!receipt.is_object() || !same(member(action.base, "focusProtocol"), Json(1))) return false;
  const Json& base = action.base;
  if (!same(member(receipt, "operationId"), text(action.id)) ||
      !same(member(receipt, "taskId"), member(base, "focusTaskId")) ||
      (receipt.contains("ownerId") && !same(member(receipt, "ownerId"), member(base, "ownerId"))) ||
      !same(member(receipt, "groupId"), member(base, "focusGroupId")) ||
      !same(member(receipt, "deltaMs"), member(base, "deltaMs"))) {
    return false;
  }
  const Json& before = member(receipt, "baseTimerElapsed");
  const Json& after = member(receipt, "totalTimerElapsed");
  const auto beforeValue = json::finiteNumber(before);
  if (!beforeValue || *beforeValue < 0 || !json::finiteNumber(after)) return false;
  if (!sumMatches(before, member(base, "deltaMs"), after)) return false;
  return isZuluTime(member(receipt, "appliedAt"));
}

}  // namespace dravel
