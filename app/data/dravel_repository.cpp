#include "app/data/dravel_repository.h"

namespace dravel {

DravelUser DravelUser::fromJson(const Json& row) {
  return DravelUser{json::requiredString(row, "id"), json::stringOr(row, "name", QString()),
                    json::stringOr(row, "email", QString())};
}

Json DravelUser::toJson() const {
  Json out = Json::object();
  out["id"] = json::toStd(id);
  out["name"] = json::toStd(name);
  out["email"] = json::toStd(email);
  return out;
}

}  // namespace dravel
