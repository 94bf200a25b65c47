// Records of sharing: the owner of a shared resource, one share with another
// person, and the people proposed while typing an address in the share dialog.
#pragma once

#include <QHashFunctions>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

#include "app/models/json/json.h"
#include "app/models/json/json_value.h"
#include "app/models/records/sprint_scope.h"

namespace dravel {

// Share roles and statuses in use; the records accept any text.
inline constexpr char kShareRoleViewer[] = "viewer";
inline constexpr char kShareStatusPending[] = "pending";

struct ShareOwner {
  QString id;
  std::optional<QString> name;
  std::optional<QString> email;
  std::optional<QString> avatar;

  // None unless `value` is an object whose "id" is a string. Throws
  // FormatError when such an object's name, e-mail or avatar is neither a
  // string nor null, so the enclosing row fails.
  [[nodiscard]] static std::optional<ShareOwner> tryParse(const Json& value);
  template <json::JsonValue V>
  [[nodiscard]] static std::optional<ShareOwner> tryRead(const V& value);
  // Every key written, null for a field without a value.
  [[nodiscard]] Json toJson() const;

  friend bool operator==(const ShareOwner&, const ShareOwner&) = default;
};

struct ShareInvitation {
  QString id;
  QString ownerId;
  QString granteeEmail;
  QString resourceType;
  QString resourceId;
  QString status = QString::fromLatin1(kShareStatusPending);
  QString role = QString::fromLatin1(kShareRoleViewer);
  std::optional<QString> granteeUserId;
  std::optional<QString> resourceTitle;
  std::optional<QString> updatedAt;
  std::optional<ShareOwner> owner;
  bool viewOwnTasksOnly = false;
  bool editOwnTasksOnly = false;
  std::optional<bool> createTasks;
  std::optional<QString> sprintScopeMode;
  QStringList sprintIds;

  // Throws FormatError on a malformed row.
  [[nodiscard]] static ShareInvitation fromJson(const Json& row);
  [[nodiscard]] Json toJson() const;
  // Exactly "pending"; case matters.
  [[nodiscard]] bool isPending() const;

  friend bool operator==(const ShareInvitation&, const ShareInvitation&) = default;
};

inline constexpr char kContactWithoutEmail[] = "Contacto sin correo";

struct ContactSuggestion {
  std::optional<QString> id;
  QString name;
  QString email;
  std::optional<QString> avatarUrl;

  // Throws FormatError "Contacto sin correo" when the e-mail is missing or
  // blank, and FormatError when "name" is neither a string nor null.
  [[nodiscard]] static ContactSuggestion fromJson(const Json& row);
  // The readable rows of a list, in order; rows that are not objects or do
  // not read are skipped. Not a list gives an empty list.
  [[nodiscard]] static std::vector<ContactSuggestion> listFromJson(const Json& value);
  // Every key written, null for a field without a value.
  [[nodiscard]] Json toJson() const;
  // Up to two upper-cased first letters of the name (or the address's local
  // part); "?" when there are none.
  [[nodiscard]] QString initials() const;
  // "ContactSuggestion(<email>)", for logs.
  [[nodiscard]] QString toString() const;

  friend bool operator==(const ContactSuggestion&, const ContactSuggestion&) = default;
};

[[nodiscard]] inline size_t qHash(const ContactSuggestion& s, size_t seed = 0) noexcept {
  return qHashMulti(seed, s.id.value_or(QString()), s.id.has_value(), s.name, s.email,
                    s.avatarUrl.value_or(QString()), s.avatarUrl.has_value());
}

// Whether the trimmed text is an address of the form local@domain.tld, with
// no white space or second "@" and a top-level part of two or more characters.
[[nodiscard]] bool isValidContactEmail(const QString& text);

}  // namespace dravel

template <>
struct std::hash<dravel::ContactSuggestion> {
  size_t operator()(const dravel::ContactSuggestion& s) const noexcept { return dravel::qHash(s); }
};
