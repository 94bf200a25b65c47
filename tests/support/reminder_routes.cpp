// The daily reminder preferences of each account (GET and PUT
// "/api/reminders"), with the two e-mail flags a test sets through the
// "reminderEmail" collection ("ready", "verified"; true while unset).
#include "app/models/json/json.h"
#include "tests/support/local_workspace_routes.h"
#include "tests/support/local_workspace_server.h"

namespace dravel::test {

namespace {

bool flag(LocalWorkspaceServer& server, const char* key) {
  const Json& flags = server.collection(QStringLiteral("reminderEmail"));
  return !(flags.contains(key) && flags[key].is_boolean() && !flags[key].get<bool>());
}

}  // namespace

void installReminderRoutes(LocalWorkspaceServer& server) {
  server.route("GET", QStringLiteral("/api/reminders"),
               [&server](const RecordedRequest& request, const RouteParams&) {
                 QString userId;
                 if (auto refused = server.requireUser(request, &userId)) return *refused;
                 const Json& saved = server.collection(QStringLiteral("reminders"));
                 Json data = Json::object();
                 const std::string key = userId.toStdString();
                 data["preferences"] = saved.contains(key) ? saved[key] : Json::object();
                 data["emailReady"] = flag(server, "ready");
                 data["emailVerified"] = flag(server, "verified");
                 return HttpAnswer::ok(data);
               });
  server.route("PUT", QStringLiteral("/api/reminders"),
               [&server](const RecordedRequest& request, const RouteParams&) {
                 QString userId;
                 if (auto refused = server.requireUser(request, &userId)) return *refused;
                 const Json body = request.json().value_or(Json());
                 if (!body.is_object())
                   return HttpAnswer::error(400, QStringLiteral("Preferencias inválidas."));
                 server.collection(QStringLiteral("reminders"))[userId.toStdString()] = body;
                 return HttpAnswer::ok(body);
               });
}

}  // namespace dravel::test
