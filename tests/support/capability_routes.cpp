// The client capabilities and the list of shares: what the signed-in user
// may do with each entity, and the grants made and received.
#include "app/models/json/json.h"
#include "tests/support/local_workspace_routes.h"
#include "tests/support/local_workspace_server.h"

namespace dravel::test {

namespace {

constexpr const char* kCapabilityKinds[] = {"tasks", "groups", "sprints", "documents"};
constexpr const char* kVersionKeys[] = {"entityMutationVersion", "entityStateMutationVersion",
                                        "focusTimeRegistrationVersion", "workflowMutationVersion",
                                        "notesMutationVersion"};

// Full rights for an entity nobody scripted.
Json fullRights(const Json& id) {
  Json entry = Json::object();
  entry["id"] = id;
  for (const char* key : {"canRead", "canEdit", "canDelete", "canCreateTask", "canAssign", "canChangeState",
                          "canReadNotes", "canComment"}) {
    entry[key] = true;
  }
  entry["lifecycleCapabilities"] = {{"canTrash", true}};
  return entry;
}

// Entries come from the collection "capabilities" (kind -> id -> entry, any
// JSON, so a test can answer a refusal or a malformed row); the protocol
// versions from "capabilityVersions" (key -> value, 1 when absent).
HttpAnswer clientCapabilities(LocalWorkspaceServer& server, const RecordedRequest& request,
                              const RouteParams&) {
  QString userId;
  if (auto refused = server.requireUser(request, &userId)) return *refused;
  const Json body = request.json().value_or(Json());
  if (!body.is_object()) return HttpAnswer::error(400, QStringLiteral("Cuerpo inválido."));
  const Json& scripted = server.collection(QStringLiteral("capabilities"));
  Json answer = Json::object();
  for (const char* kind : kCapabilityKinds) {
    Json entries = Json::array();
    const Json* ids = json::find(body, kind);
    if (ids != nullptr && ids->is_array()) {
      for (const Json& id : *ids) {
        const Json* entry = scripted.contains(kind) && id.is_string()
                                ? json::find(scripted[kind], id.get<std::string>())
                                : nullptr;
        entries.push_back(entry != nullptr ? *entry : fullRights(id));
      }
    }
    answer[kind] = std::move(entries);
  }
  const Json& versions = server.collection(QStringLiteral("capabilityVersions"));
  for (const char* key : kVersionKeys) {
    const Json* version = versions.is_object() ? json::find(versions, key) : nullptr;
    if (version == nullptr) {
      answer[key] = 1;
    } else if (!version->is_null()) {
      answer[key] = *version;
    }
  }
  return HttpAnswer::ok(answer);
}

// {"owned": shares the user made, "received": shares made to the user's e-mail}.
HttpAnswer listShares(LocalWorkspaceServer& server, const RecordedRequest& request, const RouteParams&) {
  QString userId;
  if (auto refused = server.requireUser(request, &userId)) return *refused;
  const auto account = server.account(userId);
  const std::string email = account ? account->email.toLower().toStdString() : std::string();
  Json owned = Json::array();
  Json received = Json::array();
  const Json& shares = server.collection(QStringLiteral("shares"));
  for (const auto& [id, stored] : shares.items()) {
    if (!stored.is_object()) continue;
    // The share routes keep the owner as "ownerUserId"; the client reads "ownerId".
    Json row = stored;
    if (!row.contains("ownerId") && row.contains("ownerUserId")) row["ownerId"] = row["ownerUserId"];
    if (row.value("ownerId", std::string()) == userId.toStdString()) owned.push_back(row);
    if (row.value("granteeEmail", std::string()) == email) received.push_back(row);
  }
  return HttpAnswer::ok(Json{{"owned", owned}, {"received", received}});
}

}  // namespace

void installCapabilityRoutes(LocalWorkspaceServer& server) {
  server.route("POST", QStringLiteral("/api/client-capabilities"),
               [&server](const RecordedRequest& request, const RouteParams& params) {
                 return clientCapabilities(server, request, params);
               });
  server.route("GET", QStringLiteral("/api/shares"),
               [&server](const RecordedRequest& request, const RouteParams& params) {
                 return listShares(server, request, params);
               });
}

}  // namespace dravel::test
