#include "app/data/account_deletion_summary.h"

#include <optional>

#include "app/models/base/errors.h"

namespace dravel {

namespace {

constexpr const char* kDefaultConfirmationPhrase = "ELIMINAR";
constexpr const char* kDefaultGroupTitle = "Grupo";
constexpr const char* kFreePlan = "free";

const Json& objectOrEmpty(const Json& row, std::string_view key) {
  static const Json empty = Json::object();
  const Json* value = json::find(row, key);
  return value != nullptr && value->is_object() ? *value : empty;
}

std::int64_t count(const Json& row, std::string_view key) {
  const Json* value = json::find(row, key);
  if (value == nullptr) return 0;
  return json::truncatedInteger(*value).value_or(0);
}

bool falseOnlyForFalse(const Json& row, std::string_view key) {
  const Json* value = json::find(row, key);
  return !(value != nullptr && value->is_boolean() && !value->get<bool>());
}

}  // namespace

AccountDeletionSummary AccountDeletionSummary::fromJson(const Json& data) {
  if (!data.is_object()) throw FormatError("Resumen inválido");
  AccountDeletionSummary summary;
  summary.email = json::stringIfString(data, "email").value_or(QString());
  summary.canDelete = falseOnlyForFalse(data, "canDelete");
  summary.requiresPassword = falseOnlyForFalse(data, "requiresPassword");

  const Json& membership = objectOrEmpty(data, "membership");
  const auto plan = json::stringIfString(membership, "plan");
  summary.paidPlanEnds =
      plan && *plan != QLatin1String(kFreePlan) ? true : json::onlyTrue(membership, "autoRenew");

  const auto phrase = json::stringIfString(data, "confirmationPhrase");
  summary.confirmationPhrase =
      phrase && !phrase->isEmpty() ? *phrase : QString::fromUtf8(kDefaultConfirmationPhrase);

  const Json& owned = objectOrEmpty(data, "owned");
  summary.tasks = count(owned, "tasks");
  summary.groups = count(owned, "groups");
  summary.documents = count(owned, "documents");
  summary.sharedWithMe = count(data, "sharedWithMe");

  if (const Json* groups = json::find(data, "sharedGroups"); groups != nullptr && groups->is_array()) {
    for (const Json& group : *groups) {
      if (!json::stringIfString(group, "id")) continue;
      summary.sharedGroups.push_back(SharedGroupSummary{
          json::stringIfString(group, "title").value_or(QString::fromUtf8(kDefaultGroupTitle)),
          count(group, "collaborators")});
    }
  }
  return summary;
}

QString accountErrorMessage(std::exception_ptr error) {
  std::optional<DravelException> failure;
  try {
    if (error) std::rethrow_exception(error);
  } catch (const DravelException& e) {
    failure = e;
  } catch (...) {
  }
  if (!failure) return QStringLiteral("No se pudo completar la solicitud. Inténtalo de nuevo.");
  if (failure->unconfirmed()) {
    return QStringLiteral("No pudimos confirmar el resultado. Revisa tu conexión y vuelve a intentarlo.");
  }
  struct Rule {
    const char* contains;
    const char* text;
  };
  static constexpr Rule kRules[] = {
      {"already registered",
       "Ya existe una cuenta con este correo. Inicia sesión o recupera tu contraseña desde la web."},
      {"password must be at least", "La contraseña debe tener al menos 6 caracteres."},
      {"invalid email", "Escribe un correo válido."},
      {"invalid input", "Escribe un correo válido."},
      {"name is required", "Escribe tu nombre."},
      {"internal server error", "Dravel no pudo completar la solicitud. Inténtalo más tarde."},
  };
  const QString lower = failure->message().toLower();
  for (const Rule& rule : kRules) {
    if (lower.contains(QLatin1String(rule.contains))) return QString::fromUtf8(rule.text);
  }
  return failure->message();
}

}  // namespace dravel
