// The workflow list both ways: the web protocol's whole-list write
// ("PUT /api/workflow"; its read is among the workspace load routes) and the
// native protocol's read with a token and its change actions
// ("/api/workflow/native"). One list per user: the user's rows of the
// collection "workflow" (id -> row with "userId", "type", "itemId", "section"
// and the copies the summary shows), in list order, with the native token in
// "workflow-tokens" (user id -> token). A native change whose token is not
// the current one is answered 409.
#include "tests/support/workflow_routes.h"

#include <algorithm>

#include "app/models/json/json.h"
#include "tests/support/local_workspace_routes.h"
#include "tests/support/local_workspace_server.h"

namespace dravel::test {

namespace {

const auto kWorkflow = QStringLiteral("workflow");
const auto kTokens = QStringLiteral("workflow-tokens");
const auto kOptions = QStringLiteral("workflow-options");
constexpr char kKeepsSections[] = "keepsSections";
// The token of a list that was never changed.
constexpr char kFirstToken[] = "wf-0";
const auto kBadBody = QStringLiteral("Cuerpo inválido.");
const auto kStale = QStringLiteral("El flujo cambió en el servidor.");

std::string text(const QString& value) { return value.toStdString(); }

// {"type", "itemId"} of a row or a ref; none when either is not a string.
std::optional<Json> refOf(const Json& value) {
  if (!value.is_object()) return std::nullopt;
  const auto type = json::stringIfString(value, "type");
  const auto itemId = json::stringIfString(value, "itemId");
  if (!type || !itemId) return std::nullopt;
  return Json{{"type", text(*type)}, {"itemId", text(*itemId)}};
}

// The user's rows in list order.
std::vector<Json> listOf(LocalWorkspaceServer& server, const QString& userId) {
  std::vector<Json> rows;
  for (const auto& [id, row] : server.collection(kWorkflow).items())
    if (json::stringIfString(row, "userId") == userId) rows.push_back(row);
  return rows;
}

// The title of the entity a new entry names, when the server holds it.
Json titleOf(LocalWorkspaceServer& server, const Json& ref) {
  const std::string type = ref["type"].get<std::string>();
  const Json& rows = server.collection(QString::fromStdString(type + "s"));
  const auto* row = rows.is_object() ? json::find(rows, ref["itemId"].get<std::string>()) : nullptr;
  if (row == nullptr) return Json();
  return row->value(type == "sprint" ? "name" : "title", Json());
}

// Replaces the user's list by `entries` ({"type", "itemId", "section"}, in
// order); an entry that was listed keeps its row and copies.
void store(LocalWorkspaceServer& server, const QString& userId, const std::vector<Json>& entries) {
  const bool keepsSections = server.collection(kOptions).value(kKeepsSections, true);
  Json& all = server.collection(kWorkflow);
  std::vector<Json> old = listOf(server, userId);
  for (const Json& row : old) all.erase(row["id"].get<std::string>());
  for (const Json& entry : entries) {
    const auto ref = refOf(entry);
    const auto was = std::find_if(old.begin(), old.end(), [&](const Json& row) { return refOf(row) == ref; });
    Json row = was != old.end() ? *was : Json::object();
    if (was == old.end()) {
      row["id"] = text(server.nextId(QStringLiteral("workflow")));
      row["userId"] = text(userId);
      row["type"] = (*ref)["type"];
      row["itemId"] = (*ref)["itemId"];
      row["title"] = titleOf(server, *ref);
    }
    const bool watch = keepsSections && entry.value("section", Json()) == "watch";
    row["section"] = watch ? "watch" : "focus";
    all[row["id"].get<std::string>()] = row;
  }
}

Json listAnswer(LocalWorkspaceServer& server, const QString& userId) {
  Json items = Json::array();
  for (const Json& row : listOf(server, userId)) {
    Json entry = *refOf(row);
    entry["section"] = row.value("section", Json("focus"));
    items.push_back(std::move(entry));
  }
  return Json{{"items", std::move(items)}};
}

HttpAnswer writeWebList(LocalWorkspaceServer& server, const RecordedRequest& request, const RouteParams&) {
  QString userId;
  if (auto refused = server.requireUser(request, &userId)) return *refused;
  const auto body = request.json();
  const Json* items = body && body->is_object() ? json::find(*body, "items") : nullptr;
  if (!items || !items->is_array() || !body->value("taskIds", Json()).is_array())
    return HttpAnswer::error(400, kBadBody);
  std::vector<Json> entries;
  for (const Json& item : *items) {
    auto entry = refOf(item);
    if (!entry) return HttpAnswer::error(400, kBadBody);
    (*entry)["section"] = item.value("section", Json("focus"));
    entries.push_back(std::move(*entry));
  }
  store(server, userId, entries);
  return HttpAnswer::ok(listAnswer(server, userId));
}

QString tokenOf(LocalWorkspaceServer& server, const QString& userId) {
  const Json& tokens = server.collection(kTokens);
  return json::stringIfString(tokens, text(userId).c_str()).value_or(QString::fromLatin1(kFirstToken));
}

Json nativeAnswer(LocalWorkspaceServer& server, const QString& userId) {
  Json items = Json::array();
  for (const Json& row : listOf(server, userId)) items.push_back(*refOf(row));
  return Json{{"items", std::move(items)}, {"token", text(tokenOf(server, userId))}};
}

HttpAnswer readNative(LocalWorkspaceServer& server, const RecordedRequest& request, const RouteParams&) {
  QString userId;
  if (auto refused = server.requireUser(request, &userId)) return *refused;
  return HttpAnswer::ok(nativeAnswer(server, userId));
}

std::vector<Json> refsIn(const Json& value) {
  std::vector<Json> refs;
  if (!value.is_array()) return refs;
  for (const Json& item : value)
    if (auto ref = refOf(item)) refs.push_back(std::move(*ref));
  return refs;
}

HttpAnswer changeNative(LocalWorkspaceServer& server, const RecordedRequest& request, const RouteParams&) {
  QString userId;
  if (auto refused = server.requireUser(request, &userId)) return *refused;
  const auto body = request.json();
  const auto action = body && body->is_object() ? json::stringIfString(*body, "action") : std::nullopt;
  if (!action) return HttpAnswer::error(400, kBadBody);
  if (json::stringIfString(*body, "token") != tokenOf(server, userId)) return HttpAnswer::error(409, kStale);

  std::vector<Json> entries;
  for (const Json& row : listOf(server, userId)) {
    Json entry = *refOf(row);
    entry["section"] = row.value("section", Json("focus"));
    entries.push_back(std::move(entry));
  }
  const auto listed = [](const std::vector<Json>& refs, const Json& entry) {
    return std::find(refs.begin(), refs.end(), refOf(entry)) != refs.end();
  };
  if (*action == u"clear") {
    entries.clear();
  } else if (*action == u"add") {
    const auto item = refOf(body->value("item", Json()));
    const auto position = json::integerOnly(body->value("position", Json()));
    if (!item || !position || *position < 0) return HttpAnswer::error(400, kBadBody);
    std::erase_if(entries, [&](const Json& entry) { return refOf(entry) == item; });
    Json entry = *item;
    entry["section"] = "focus";
    const auto at = std::min<std::int64_t>(*position, static_cast<std::int64_t>(entries.size()));
    entries.insert(entries.begin() + at, std::move(entry));
  } else if (*action == u"remove" || *action == u"move") {
    const auto selected = refsIn(body->value("items", Json()));
    if (selected.empty()) return HttpAnswer::error(400, kBadBody);
    std::vector<Json> moving;
    std::vector<Json> rest;
    for (Json& entry : entries) (listed(selected, entry) ? moving : rest).push_back(std::move(entry));
    if (*action == u"move") {
      const auto target = refOf(body->value("target", Json()));
      const auto at =
          std::find_if(rest.begin(), rest.end(), [&](const Json& e) { return refOf(e) == target; });
      if (!target || at == rest.end()) return HttpAnswer::error(400, kBadBody);
      const bool after = body->value("after", Json(false)) == true;
      rest.insert(at + (after ? 1 : 0), moving.begin(), moving.end());
    }
    entries = std::move(rest);
  } else {
    return HttpAnswer::error(400, kBadBody);
  }
  store(server, userId, entries);
  server.collection(kTokens)[text(userId)] = text(server.nextId(QStringLiteral("wf")));
  return HttpAnswer::ok(nativeAnswer(server, userId));
}

}  // namespace

void installWorkflowRoutes(LocalWorkspaceServer& server) {
  using Fn = HttpAnswer (*)(LocalWorkspaceServer&, const RecordedRequest&, const RouteParams&);
  auto on = [&server](const char* method, const char* path, Fn handler) {
    server.route(method, QString::fromLatin1(path),
                 [&server, handler](const RecordedRequest& request, const RouteParams& params) {
                   return handler(server, request, params);
                 });
  };
  on("PUT", "/api/workflow", writeWebList);
  on("GET", "/api/workflow/native", readNative);
  on("POST", "/api/workflow/native", changeNative);
}

void setWorkflowKeepsSections(LocalWorkspaceServer& server, bool keeps) {
  server.collection(kOptions)[kKeepsSections] = keeps;
}

}  // namespace dravel::test
