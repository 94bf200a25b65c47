#include "app/models/records/share.h"

#include <QRegularExpression>

#include "app/models/base/errors.h"
#include "app/models/json/simd_json.h"

namespace dravel {

namespace {

using json::onlyTrue;
using json::requiredString;
using json::stringOr;
using json::stringOrNull;
using json::toStd;

constexpr char kSprintScopeKey[] = "sprintScope";
constexpr char kInitialsFallback[] = "?";
constexpr int kInitialsCount = 2;

Json textOrNull(const std::optional<QString>& value) { return value ? Json(toStd(*value)) : Json(nullptr); }

// A string that is not blank once trimmed, kept as given; anything else gives none.
std::optional<QString> nonBlankString(const Json& row, std::string_view key) {
  auto value = json::stringIfString(row, key);
  if (!value || value->trimmed().isEmpty()) return std::nullopt;
  return value;
}

const QRegularExpression& contactEmailPattern() {
  static const QRegularExpression pattern(QStringLiteral(R"(^[^\s@]+@[^\s@]+\.[^\s@.]{2,}\z)"),
                                          QRegularExpression::UseUnicodePropertiesOption);
  return pattern;
}

const QRegularExpression& initialsSeparator() {
  static const QRegularExpression pattern(QStringLiteral(R"([\s._-]+)"),
                                          QRegularExpression::UseUnicodePropertiesOption);
  return pattern;
}

}  // namespace

template <json::JsonValue V>
std::optional<ShareOwner> ShareOwner::tryRead(const V& value) {
  if (!value.isObject()) return std::nullopt;
  auto id = json::stringIfString(value, "id");
  if (!id) return std::nullopt;
  return ShareOwner{*id, json::stringOrNull(value, "name"), json::stringOrNull(value, "email"),
                    json::stringOrNull(value, "avatar")};
}

std::optional<ShareOwner> ShareOwner::tryParse(const Json& value) { return tryRead(json::JsonRef(value)); }

DRAVEL_READ_FROM_BOTH(std::optional<ShareOwner>, ShareOwner::tryRead);

Json ShareOwner::toJson() const {
  Json object = Json::object();
  object["id"] = toStd(id);
  object["name"] = textOrNull(name);
  object["email"] = textOrNull(email);
  object["avatar"] = textOrNull(avatar);
  return object;
}

ShareInvitation ShareInvitation::fromJson(const Json& row) {
  ShareInvitation share;
  share.id = requiredString(row, "id");
  share.ownerId = requiredString(row, "ownerId");
  share.granteeEmail = stringOr(row, "granteeEmail", QString());
  share.resourceType = requiredString(row, "resourceType");
  share.resourceId = requiredString(row, "resourceId");
  share.status = stringOr(row, "status", QString::fromLatin1(kShareStatusPending));
  share.role = stringOr(row, "role", QString::fromLatin1(kShareRoleViewer));
  share.granteeUserId = stringOrNull(row, "granteeUserId");
  share.resourceTitle = stringOrNull(row, "resourceTitle");
  share.updatedAt = stringOrNull(row, "updatedAt");
  if (const Json* owner = json::find(row, "owner")) share.owner = ShareOwner::tryParse(*owner);
  share.viewOwnTasksOnly = onlyTrue(row, "viewOwnTasksOnly");
  share.editOwnTasksOnly = onlyTrue(row, "editOwnTasksOnly");
  if (const Json* create = json::find(row, "createTasks"); create != nullptr && create->is_boolean()) {
    share.createTasks = create->get<bool>();
  }
  if (const Json* scope = json::find(row, kSprintScopeKey); scope != nullptr && scope->is_object()) {
    if (auto mode = json::stringIfString(*scope, "mode");
        mode && (*mode == QLatin1String(kSprintScopeAll) || *mode == QLatin1String(kSprintScopeSelected))) {
      share.sprintScopeMode = mode;
    }
    share.sprintIds = json::stringItems(*scope, "sprintIds");
  }
  return share;
}

Json ShareInvitation::toJson() const {
  Json object = Json::object();
  object["id"] = toStd(id);
  object["ownerId"] = toStd(ownerId);
  object["granteeEmail"] = toStd(granteeEmail);
  object["granteeUserId"] = textOrNull(granteeUserId);
  object["resourceType"] = toStd(resourceType);
  object["resourceId"] = toStd(resourceId);
  object["resourceTitle"] = textOrNull(resourceTitle);
  object["status"] = toStd(status);
  object["role"] = toStd(role);
  object["updatedAt"] = textOrNull(updatedAt);
  object["owner"] = owner ? owner->toJson() : Json(nullptr);
  object["viewOwnTasksOnly"] = viewOwnTasksOnly;
  object["editOwnTasksOnly"] = editOwnTasksOnly;
  if (createTasks) object["createTasks"] = *createTasks;
  if (sprintScopeMode) {
    Json scope = Json::object();
    scope["mode"] = toStd(*sprintScopeMode);
    scope["sprintIds"] = json::stringList(sprintIds);
    object[kSprintScopeKey] = std::move(scope);
  }
  return object;
}

bool ShareInvitation::isPending() const { return status == QLatin1String(kShareStatusPending); }

ContactSuggestion ContactSuggestion::fromJson(const Json& row) {
  ContactSuggestion suggestion;
  suggestion.id = nonBlankString(row, "id");
  suggestion.name = stringOr(row, "name", QString()).trimmed();
  auto email = json::stringIfString(row, "email");
  if (!email || email->trimmed().isEmpty()) throw FormatError(kContactWithoutEmail);
  suggestion.email = email->trimmed();
  suggestion.avatarUrl = nonBlankString(row, "avatarUrl");
  return suggestion;
}

std::vector<ContactSuggestion> ContactSuggestion::listFromJson(const Json& value) {
  std::vector<ContactSuggestion> suggestions;
  if (!value.is_array()) return suggestions;
  for (const Json& element : value) {
    if (!element.is_object()) continue;
    try {
      suggestions.push_back(fromJson(element));
    } catch (const FormatError&) {
      // A malformed suggestion costs only its own row.
    }
  }
  return suggestions;
}

Json ContactSuggestion::toJson() const {
  Json object = Json::object();
  object["id"] = textOrNull(id);
  object["name"] = toStd(name);
  object["email"] = toStd(email);
  object["avatarUrl"] = textOrNull(avatarUrl);
  return object;
}

QString ContactSuggestion::initials() const {
  QString source = name;
  if (source.isEmpty()) {
    const qsizetype at = email.indexOf(QLatin1Char('@'));
    source = at < 0 ? email : email.left(at);
  }
  const QStringList pieces = source.trimmed().split(initialsSeparator(), Qt::SkipEmptyParts);
  QString result;
  for (qsizetype i = 0; i < pieces.size() && i < kInitialsCount; ++i)
    result += QString(pieces[i][0]).toUpper();
  return result.isEmpty() ? QString::fromLatin1(kInitialsFallback) : result;
}

QString ContactSuggestion::toString() const { return QStringLiteral("ContactSuggestion(%1)").arg(email); }

bool isValidContactEmail(const QString& text) {
  return contactEmailPattern().match(text.trimmed()).hasMatch();
}

}  // namespace dravel
