// Task creation and updates, flashcard writes, tag lists, contact
// suggestions and settings, over the collections "tasks" (id -> row),
// "flashcard-decks" (id -> deck row with "userId" and an integer "revision"),
// "flashcards" (id -> card row with "userId" and "deckId"), "flashcard-hidden"
// (user id -> list of hidden deck ids), "groups" (id -> row with "userId"),
// "tags" (id -> tag row with "groupId") and "config" (user id -> saved
// settings). Every flashcard write is a POST to one path, told apart by its
// "action"; a deck or card of another user, or of another group than the
// body's "groupId", counts as missing. A body's "expectedRevision" must be
// the row's revision (409 otherwise); a deck's revision also rises with every
// change of its cards, and cards sent without a deck go to the group's main
// deck "main:" + group id, made when missing.
#include <QDateTime>
#include <algorithm>
#include <map>
#include <string_view>
#include <vector>

#include "app/models/json/json.h"
#include "tests/support/local_workspace_routes.h"
#include "tests/support/local_workspace_server.h"

namespace dravel::test {

namespace {

constexpr qint64 kMsPerDay = 24 * 3600 * 1000;
constexpr std::int64_t kMaxGrade = 4;
constexpr std::int64_t kMaxSuggestions = 20;
const auto kDecks = QStringLiteral("flashcard-decks");
const auto kCards = QStringLiteral("flashcards");
const auto kHiddenDecks = QStringLiteral("flashcard-hidden");
const auto kDeckMissing = QStringLiteral("Mazo no encontrado.");
const auto kCardMissing = QStringLiteral("Tarjeta no encontrada.");
const auto kBadDeck = QStringLiteral("Mazo inválido.");
const auto kBadCard = QStringLiteral("Tarjeta inválida.");
const auto kBadOrder = QStringLiteral("Orden inválido.");
const auto kStaleRevision = QStringLiteral("La colección cambió.");
const auto kDeckLocked = QStringLiteral("Mazo no disponible.");

std::string nowIso() { return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toStdString(); }

std::string idText(const QString& id) { return id.toStdString(); }

HttpAnswer createTask(LocalWorkspaceServer& server, const RecordedRequest& request, const RouteParams&) {
  QString userId;
  if (auto refused = server.requireUser(request, &userId)) return *refused;
  const Json body = request.json().value_or(Json());
  if (!body.is_object()) return HttpAnswer::error(400, QStringLiteral("Cuerpo inválido."));
  const auto title = json::stringIfString(body, "title");
  if (!title || title->trimmed().isEmpty()) {
    return HttpAnswer::error(400, QStringLiteral("La tarea necesita un título."));
  }
  const QString id = server.nextId(QStringLiteral("task"));
  Json row = Json::object();
  row["id"] = idText(id);
  row["userId"] = idText(userId);
  row["title"] = title->toStdString();
  row["description"] = body.value("description", Json());
  row["urgency"] = body.value("urgency", Json());
  row["status"] = body.value("status", Json("pending"));
  row["customStatusId"] = body.value("customStatusId", Json());
  row["dueDate"] = body.value("dueDate", Json());
  row["groupId"] = body.value("groupId", Json());
  row["sprintId"] = body.value("sprintId", Json());
  row["assigneeUserIds"] = body.value("assigneeUserIds", Json::array());
  row["tagIds"] = Json::array();
  row["timerElapsed"] = 0;
  row["isBlocked"] = false;
  row["blockingReason"] = Json();
  row["recurrence"] = Json();
  row["subtasks"] = Json::array();
  row["updatedAt"] = nowIso();
  server.collection(QStringLiteral("tasks"))[idText(id)] = row;
  return HttpAnswer::ok(row);
}

HttpAnswer updateTask(LocalWorkspaceServer& server, const RecordedRequest& request,
                      const RouteParams& params) {
  QString userId;
  if (auto refused = server.requireUser(request, &userId)) return *refused;
  Json& tasks = server.collection(QStringLiteral("tasks"));
  const std::string id = idText(params.value(QStringLiteral("id")));
  if (!tasks.contains(id) || json::stringIfString(tasks[id], "userId") != userId) {
    return HttpAnswer::error(404, QStringLiteral("Tarea no encontrada."));
  }
  const Json body = request.json().value_or(Json());
  if (!body.is_object()) return HttpAnswer::error(400, QStringLiteral("Cuerpo inválido."));
  Json& row = tasks[id];
  if (const Json* expected = json::find(body, "expectedFields");
      expected != nullptr && expected->is_object()) {
    for (const auto& [key, value] : expected->items()) {
      Json current = row.value(key, Json());
      Json wanted = value;
      // A task without a description holds the empty one.
      if (key == "content") {
        if (current.is_null()) current = "";
        if (wanted.is_null()) wanted = "";
      }
      if (current != wanted) {
        return HttpAnswer::error(409, QStringLiteral("La tarea cambió en el servidor."));
      }
    }
  }
  for (const auto& [key, value] : body.items()) {
    if (key != "expectedFields") row[key] = value;
  }
  row["updatedAt"] = nowIso();
  return HttpAnswer::ok(row);
}

HttpAnswer reviewCard(LocalWorkspaceServer& server, const QString& userId, const Json& body) {
  const auto cardId = json::stringIfString(body, "cardId");
  const Json* gradeValue = json::find(body, "grade");
  const auto grade = gradeValue != nullptr ? json::integerOnly(*gradeValue) : std::nullopt;
  if (!cardId || !grade || *grade < 0 || *grade > kMaxGrade) {
    return HttpAnswer::error(400, QStringLiteral("Repaso inválido."));
  }
  Json& cards = server.collection(kCards);
  const std::string id = idText(*cardId);
  if (!cards.contains(id) || json::stringIfString(cards[id], "userId") != userId) {
    return HttpAnswer::error(404, kCardMissing);
  }
  const QDateTime due = QDateTime::currentDateTimeUtc().addMSecs((*grade + 1) * kMsPerDay);
  cards[id]["dueAt"] = due.toString(Qt::ISODateWithMs).toStdString();
  Json data = Json::object();
  data["cardId"] = id;
  data["grade"] = *grade;
  data["dueAt"] = cards[id]["dueAt"];
  return HttpAnswer::ok(data);
}

// The user's row `body[idKey]` of a collection, or none.
Json* ownedRow(LocalWorkspaceServer& server, const QString& collection, const QString& userId,
               const Json& body, const char* idKey) {
  const auto id = json::stringIfString(body, idKey);
  if (!id) return nullptr;
  Json& rows = server.collection(collection);
  const std::string key = idText(*id);
  if (!rows.contains(key) || json::stringIfString(rows[key], "userId") != userId) return nullptr;
  const auto groupId = json::stringIfString(body, "groupId");
  if (std::string_view(idKey) != "groupId" && groupId &&
      json::stringIfString(rows[key], "groupId") != groupId) {
    return nullptr;
  }
  return &rows[key];
}

bool nonEmptyText(const Json& value) { return value.is_string() && !value.get<std::string>().empty(); }

// Every key of `body` but "action" and `idKey` is one of `allowed`, each a
// non-empty text, or text or null for those in `nullable`.
bool textFields(const Json& body, const char* idKey, std::initializer_list<std::string_view> allowed,
                std::initializer_list<std::string_view> nullable = {}) {
  for (const auto& [key, value] : body.items()) {
    if (key == "action" || key == idKey || key == "groupId" || key == "deckId" || key == "expectedRevision") {
      continue;
    }
    const bool mayBeNull = std::find(nullable.begin(), nullable.end(), key) != nullable.end();
    if (mayBeNull ? !(value.is_null() || value.is_string())
                  : std::find(allowed.begin(), allowed.end(), key) == allowed.end() || !nonEmptyText(value)) {
      return false;
    }
  }
  return true;
}

std::int64_t revisionOf(const Json& row) {
  return json::integerOnly(row.value("revision", Json(0))).value_or(0);
}

// A 409 when the body names a revision that is not the row's.
std::optional<HttpAnswer> staleRevision(const Json& row, const Json& body) {
  const Json* expected = json::find(body, "expectedRevision");
  if (expected == nullptr || json::integerOnly(*expected) == revisionOf(row)) return std::nullopt;
  return HttpAnswer::error(409, kStaleRevision);
}

void advanceDeck(LocalWorkspaceServer& server, const std::string& deckId) {
  Json& decks = server.collection(kDecks);
  if (decks.contains(deckId)) decks[deckId]["revision"] = revisionOf(decks[deckId]) + 1;
}

// Numbers the cards 0, 1, ... in this order, so the deck order stays dense.
void renumberCards(LocalWorkspaceServer& server, const Json& order) {
  Json& cards = server.collection(kCards);
  std::int64_t position = 0;
  for (const Json& id : order) cards[id.get<std::string>()]["position"] = position++;
}

Json cardIdsOf(LocalWorkspaceServer& server, const std::string& deckId) {
  std::vector<std::pair<std::int64_t, std::string>> ordered;
  for (const auto& [id, card] : server.collection(kCards).items()) {
    if (card.value("deckId", Json()) == deckId) {
      ordered.emplace_back(json::integerOnly(card.value("position", Json(0))).value_or(0), id);
    }
  }
  std::stable_sort(ordered.begin(), ordered.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  Json ids = Json::array();
  for (const auto& [position, id] : ordered) ids.push_back(id);
  return ids;
}

HttpAnswer createDeck(LocalWorkspaceServer& server, const QString& userId, const Json& body) {
  const Json* group = ownedRow(server, QStringLiteral("groups"), userId, body, "groupId");
  if (group == nullptr) return HttpAnswer::error(404, QStringLiteral("Grupo no encontrado."));
  if (!nonEmptyText(body.value("title", Json())) ||
      !textFields(body, "groupId", {"title"}, {"description"})) {
    return HttpAnswer::error(400, kBadDeck);
  }
  const std::string id = idText(server.nextId(QStringLiteral("deck")));
  Json deck = Json::object();
  deck["id"] = id;
  deck["userId"] = idText(userId);
  deck["groupId"] = (*group)["id"];
  deck["title"] = body["title"];
  deck["description"] = body.value("description", Json());
  deck["revision"] = 1;
  server.collection(kDecks)[id] = deck;
  return HttpAnswer::ok(deck);
}

HttpAnswer updateDeck(LocalWorkspaceServer& server, const QString& userId, const Json& body) {
  Json* deck = ownedRow(server, kDecks, userId, body, "deckId");
  if (deck == nullptr) return HttpAnswer::error(404, kDeckMissing);
  if (auto stale = staleRevision(*deck, body)) return *stale;
  if (!textFields(body, "deckId", {"title"}, {"description"})) return HttpAnswer::error(400, kBadDeck);
  for (const char* key : {"title", "description"}) {
    if (body.contains(key)) (*deck)[key] = body[key];
  }
  (*deck)["revision"] = revisionOf(*deck) + 1;
  return HttpAnswer::ok(*deck);
}

HttpAnswer setDeckHidden(LocalWorkspaceServer& server, const QString& userId, const Json& body) {
  const Json* deck = ownedRow(server, kDecks, userId, body, "deckId");
  if (deck == nullptr) return HttpAnswer::error(404, kDeckMissing);
  const Json* hidden = json::find(body, "hidden");
  if (hidden == nullptr || !hidden->is_boolean()) return HttpAnswer::error(400, kBadDeck);
  Json& list = server.collection(kHiddenDecks)[idText(userId)];
  if (!list.is_array()) list = Json::array();
  const Json& id = (*deck)["id"];
  Json kept = Json::array();
  for (const Json& hiddenId : list) {
    if (hiddenId != id) kept.push_back(hiddenId);
  }
  if (hidden->get<bool>()) kept.push_back(id);
  list = std::move(kept);
  Json data = Json::object();
  data["deckId"] = id;
  data["hidden"] = *hidden;
  return HttpAnswer::ok(data);
}

// The group's main deck, made on first use.
Json* mainDeck(LocalWorkspaceServer& server, const QString& userId, const Json& body) {
  const Json* group = ownedRow(server, QStringLiteral("groups"), userId, body, "groupId");
  if (group == nullptr) return nullptr;
  const std::string id = "main:" + (*group)["id"].get<std::string>();
  Json& decks = server.collection(kDecks);
  if (!decks.contains(id)) {
    Json deck = Json::object();
    deck["id"] = id;
    deck["userId"] = idText(userId);
    deck["groupId"] = (*group)["id"];
    deck["title"] = "Principal";
    deck["description"] = Json();
    deck["revision"] = 0;
    deck["collaborative"] = false;
    decks[id] = deck;
  }
  return &decks[id];
}

HttpAnswer createCards(LocalWorkspaceServer& server, const QString& userId, const Json& body) {
  Json* deck = body.contains("deckId") ? ownedRow(server, kDecks, userId, body, "deckId")
                                       : mainDeck(server, userId, body);
  if (deck == nullptr) return HttpAnswer::error(404, kDeckMissing);
  const Json* cards = json::find(body, "cards");
  if (cards == nullptr || !cards->is_array() || cards->empty()) return HttpAnswer::error(400, kBadCard);
  for (const Json& card : *cards) {
    if (!card.is_object() || !nonEmptyText(card.value("front", Json())) ||
        !nonEmptyText(card.value("back", Json())) || !textFields(card, "", {"front", "back"}, {"hint"})) {
      return HttpAnswer::error(400, kBadCard);
    }
  }
  const std::string deckId = (*deck)["id"].get<std::string>();
  auto position = static_cast<std::int64_t>(cardIdsOf(server, deckId).size());
  Json created = Json::array();
  for (const Json& card : *cards) {
    const std::string id = idText(server.nextId(QStringLiteral("card")));
    Json row = Json::object();
    row["id"] = id;
    row["userId"] = idText(userId);
    row["groupId"] = (*deck)["groupId"];
    row["deckId"] = deckId;
    row["front"] = card["front"];
    row["back"] = card["back"];
    row["hint"] = card.value("hint", Json());
    row["dueAt"] = Json();
    row["due"] = true;
    row["revision"] = 1;
    row["position"] = position++;
    server.collection(kCards)[id] = row;
    created.push_back(row);
  }
  (*deck)["revision"] = revisionOf(*deck) + 1;
  Json data = Json::object();
  data["deckId"] = deckId;
  data["count"] = created.size();
  data["created"] = std::move(created);
  return HttpAnswer::ok(data);
}

HttpAnswer updateCard(LocalWorkspaceServer& server, const QString& userId, const Json& body) {
  Json* card = ownedRow(server, kCards, userId, body, "cardId");
  if (card == nullptr) return HttpAnswer::error(404, kCardMissing);
  if (auto stale = staleRevision(*card, body)) return *stale;
  if (!textFields(body, "cardId", {"front", "back"}, {"hint"})) return HttpAnswer::error(400, kBadCard);
  for (const char* key : {"front", "back", "hint"}) {
    if (body.contains(key)) (*card)[key] = body[key];
  }
  (*card)["revision"] = revisionOf(*card) + 1;
  advanceDeck(server, card->value("deckId", Json("")).get<std::string>());
  return HttpAnswer::ok(*card);
}

Json deletedAnswer(const Json& id) {
  Json data = Json::object();
  data["id"] = id;
  data["deleted"] = true;
  return data;
}

HttpAnswer deleteCard(LocalWorkspaceServer& server, const QString& userId, const Json& body) {
  const Json* card = ownedRow(server, kCards, userId, body, "cardId");
  if (card == nullptr) return HttpAnswer::error(404, kCardMissing);
  if (auto stale = staleRevision(*card, body)) return *stale;
  const Json id = (*card)["id"];
  const std::string deckId = card->value("deckId", Json("")).get<std::string>();
  server.collection(kCards).erase(id.get<std::string>());
  renumberCards(server, cardIdsOf(server, deckId));
  advanceDeck(server, deckId);
  return HttpAnswer::ok(deletedAnswer(id));
}

// The deck goes with its cards.
HttpAnswer deleteDeck(LocalWorkspaceServer& server, const QString& userId, const Json& body) {
  const Json* deck = ownedRow(server, kDecks, userId, body, "deckId");
  if (deck == nullptr) return HttpAnswer::error(404, kDeckMissing);
  // A shared deck, and the main deck, stay.
  if (deck->value("collaborative", Json(false)) == Json(true) ||
      (*deck)["id"].get<std::string>().starts_with("main:")) {
    return HttpAnswer::error(403, kDeckLocked);
  }
  if (auto stale = staleRevision(*deck, body)) return *stale;
  const Json id = (*deck)["id"];
  for (const Json& cardId : cardIdsOf(server, id.get<std::string>())) {
    server.collection(kCards).erase(cardId.get<std::string>());
  }
  server.collection(kDecks).erase(id.get<std::string>());
  Json& hidden = server.collection(kHiddenDecks)[idText(userId)];
  if (hidden.is_array()) {
    Json kept = Json::array();
    for (const Json& hiddenId : hidden) {
      if (hiddenId != id) kept.push_back(hiddenId);
    }
    hidden = std::move(kept);
  }
  return HttpAnswer::ok(deletedAnswer(id));
}

// The new order must name every card of the deck once.
HttpAnswer reorderCards(LocalWorkspaceServer& server, const QString& userId, const Json& body) {
  Json* deck = ownedRow(server, kDecks, userId, body, "deckId");
  if (deck == nullptr) return HttpAnswer::error(404, kDeckMissing);
  if (auto stale = staleRevision(*deck, body)) return *stale;
  const std::string deckId = (*deck)["id"].get<std::string>();
  const Json* order = json::find(body, "cardIds");
  Json current = cardIdsOf(server, deckId);
  if (order == nullptr || !order->is_array() || order->size() != current.size() ||
      !std::all_of(order->begin(), order->end(), [](const Json& id) { return id.is_string(); })) {
    return HttpAnswer::error(400, kBadOrder);
  }
  Json sorted = *order;
  std::sort(sorted.begin(), sorted.end());
  std::sort(current.begin(), current.end());
  if (sorted != current) return HttpAnswer::error(400, kBadOrder);
  renumberCards(server, *order);
  (*deck)["revision"] = revisionOf(*deck) + 1;
  Json data = Json::object();
  data["deckId"] = deckId;
  data["revision"] = (*deck)["revision"];
  data["cardIds"] = *order;
  return HttpAnswer::ok(data);
}

HttpAnswer writeFlashcards(LocalWorkspaceServer& server, const RecordedRequest& request, const RouteParams&) {
  QString userId;
  if (auto refused = server.requireUser(request, &userId)) return *refused;
  const Json body = request.json().value_or(Json());
  using Write = HttpAnswer (*)(LocalWorkspaceServer&, const QString&, const Json&);
  static const std::map<QString, Write> kWrites = {
      {QStringLiteral("review"), reviewCard},        {QStringLiteral("create-deck"), createDeck},
      {QStringLiteral("update-deck"), updateDeck},   {QStringLiteral("set-deck-hidden"), setDeckHidden},
      {QStringLiteral("create-cards"), createCards}, {QStringLiteral("update-card"), updateCard},
      {QStringLiteral("delete-card"), deleteCard},   {QStringLiteral("delete-deck"), deleteDeck},
      {QStringLiteral("reorder"), reorderCards},
  };
  const auto action = body.is_object() ? json::stringIfString(body, "action") : std::nullopt;
  const auto write = action ? kWrites.find(*action) : kWrites.end();
  if (write == kWrites.end()) return HttpAnswer::error(400, QStringLiteral("Acción inválida."));
  return write->second(server, userId, body);
}

HttpAnswer listTags(LocalWorkspaceServer& server, const RecordedRequest& request, const RouteParams&) {
  QString userId;
  if (auto refused = server.requireUser(request, &userId)) return *refused;
  const QString groupId = request.queryValue(QStringLiteral("groupId")).value_or(QString());
  // Without a group: every tag, the list a workspace load reads.
  const bool allTags = !request.query.hasQueryItem(QStringLiteral("groupId"));
  Json list = Json::array();
  for (const auto& [id, row] : server.collection(QStringLiteral("tags")).items()) {
    if (allTags || json::stringIfString(row, "groupId") == groupId) list.push_back(row);
  }
  return HttpAnswer::ok(list);
}

HttpAnswer contactSuggestions(LocalWorkspaceServer& server, const RecordedRequest& request,
                              const RouteParams&) {
  QString userId;
  if (auto refused = server.requireUser(request, &userId)) return *refused;
  const QString query = request.queryValue(QStringLiteral("q")).value_or(QString());
  const std::int64_t limit = std::clamp<std::int64_t>(
      request.query.queryItemValue(QStringLiteral("limit")).toLongLong(), 1, kMaxSuggestions);
  Json list = Json::array();
  for (const Account& account : server.accounts()) {
    if (account.id == userId || static_cast<std::int64_t>(list.size()) >= limit) continue;
    if (!account.name.contains(query, Qt::CaseInsensitive) &&
        !account.email.contains(query, Qt::CaseInsensitive)) {
      continue;
    }
    Json row = Json::object();
    row["id"] = idText(account.id);
    row["name"] = account.name.toStdString();
    row["email"] = account.email.toStdString();
    row["avatarUrl"] = Json();
    list.push_back(row);
  }
  return HttpAnswer::ok(list);
}

HttpAnswer saveConfig(LocalWorkspaceServer& server, const RecordedRequest& request, const RouteParams&) {
  QString userId;
  if (auto refused = server.requireUser(request, &userId)) return *refused;
  const Json body = request.json().value_or(Json());
  if (!body.is_object()) return HttpAnswer::error(400, QStringLiteral("Cuerpo inválido."));
  Json& saved = server.collection(QStringLiteral("config"))[idText(userId)];
  if (!saved.is_object()) saved = Json::object();
  for (const char* key : {"theme", "config"}) {
    if (body.contains(key)) saved[key] = body[key];
  }
  return HttpAnswer::ok(saved);
}

}  // namespace

void installDirectWriteRoutes(LocalWorkspaceServer& server) {
  using Fn = HttpAnswer (*)(LocalWorkspaceServer&, const RecordedRequest&, const RouteParams&);
  auto on = [&server](const char* method, const char* path, Fn handler) {
    server.route(method, QString::fromLatin1(path),
                 [&server, handler](const RecordedRequest& request, const RouteParams& params) {
                   return handler(server, request, params);
                 });
  };
  on("POST", "/api/tasks", createTask);
  on("PUT", "/api/tasks/:id", updateTask);
  on("POST", "/api/flashcards", writeFlashcards);
  on("GET", "/api/tags", listTags);
  on("GET", "/api/contacts/suggestions", contactSuggestions);
  on("PUT", "/api/config", saveConfig);
}

}  // namespace dravel::test
