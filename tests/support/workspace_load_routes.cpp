// The reads of a workspace load over the collections "tasks", "groups",
// "sprints", "custom-statuses", "tags", "config", "flashcard-decks",
// "flashcards", "flashcard-hidden", "documents", "columns" and "workflow"
// (id -> row with "userId", except "config" and "flashcard-hidden", which
// are keyed by user id). The calendar is made from the tasks with due dates.
#include "tests/support/workspace_load_routes.h"

#include <QDate>
#include <QDateTime>
#include <algorithm>

#include "app/models/json/json.h"
#include "tests/support/local_workspace_server.h"

namespace dravel::test {

namespace {

const auto kTasks = QStringLiteral("tasks");
const auto kGroups = QStringLiteral("groups");
const auto kSprints = QStringLiteral("sprints");
const auto kStatuses = QStringLiteral("custom-statuses");
const auto kTags = QStringLiteral("tags");
const auto kConfig = QStringLiteral("config");
const auto kDecks = QStringLiteral("flashcard-decks");
const auto kCards = QStringLiteral("flashcards");
const auto kHiddenDecks = QStringLiteral("flashcard-hidden");
const auto kDocuments = QStringLiteral("documents");
const auto kColumns = QStringLiteral("columns");
const auto kWorkflow = QStringLiteral("workflow");
const auto kOptions = QStringLiteral("workspace-load-options");
constexpr char kSummarySections[] = "summarySections";

std::string text(const QString& value) { return value.toStdString(); }

// The rows of a collection that belong to the user, in insertion order.
Json rowsOf(LocalWorkspaceServer& server, const QString& collection, const QString& userId) {
  Json list = Json::array();
  for (const auto& [id, row] : server.collection(collection).items()) {
    if (json::stringIfString(row, "userId") == userId) list.push_back(row);
  }
  return list;
}

using Reader = Json (*)(LocalWorkspaceServer&, const QString& userId);

// Trashed tasks are listed only by the trash route.
Json readTasks(LocalWorkspaceServer& server, const QString& userId) {
  Json list = Json::array();
  for (const auto& row : rowsOf(server, kTasks, userId))
    if (row.value("status", Json()) != "trash") list.push_back(row);
  return list;
}
Json readGroups(LocalWorkspaceServer& server, const QString& userId) {
  return rowsOf(server, kGroups, userId);
}
Json readSprints(LocalWorkspaceServer& server, const QString& userId) {
  return rowsOf(server, kSprints, userId);
}
Json readStatuses(LocalWorkspaceServer& server, const QString& userId) {
  return rowsOf(server, kStatuses, userId);
}
Json readDocuments(LocalWorkspaceServer& server, const QString& userId) {
  return rowsOf(server, kDocuments, userId);
}
Json readColumns(LocalWorkspaceServer& server, const QString& userId) {
  return rowsOf(server, kColumns, userId);
}

Json readConfig(LocalWorkspaceServer& server, const QString& userId) {
  const Json& saved = server.collection(kConfig)[text(userId)];
  Json data = Json::object();
  data["theme"] = saved.is_object() ? saved.value("theme", Json()) : Json();
  data["config"] = saved.is_object() ? saved.value("config", Json::object()) : Json::object();
  return data;
}

Json readFlashcards(LocalWorkspaceServer& server, const QString& userId) {
  Json data = Json::object();
  data["decks"] = rowsOf(server, kDecks, userId);
  // The client shows cards in the order received: each deck's in its order.
  Json cards = rowsOf(server, kCards, userId);
  std::stable_sort(cards.begin(), cards.end(), [](const Json& a, const Json& b) {
    const auto key = [](const Json& card) {
      return std::pair(card.value("deckId", Json("")).get<std::string>(),
                       json::integerOnly(card.value("position", Json(0))).value_or(0));
    };
    return key(a) < key(b);
  });
  data["cards"] = std::move(cards);
  const Json& hidden = server.collection(kHiddenDecks)[text(userId)];
  data["hiddenDeckIds"] = hidden.is_array() ? hidden : Json::array();
  data["hasMore"] = false;
  return data;
}

Json readCalendar(LocalWorkspaceServer& server, const QString& userId) {
  Json items = Json::array();
  for (const Json& task : rowsOf(server, kTasks, userId)) {
    if (!task.value("dueDate", Json()).is_string()) continue;
    Json item = Json::object();
    for (const char* key : {"id", "userId", "title", "status", "dueDate", "groupId", "sprintId",
                            "customStatusId", "updatedAt", "assigneeUserIds", "tagIds"}) {
      item[key] = task.value(key, Json());
    }
    // The people assigned, as the server lists them beside their ids.
    Json people = Json::array();
    for (const Json& assignee : task.value("assigneeUserIds", Json::array())) {
      if (!assignee.is_string()) continue;
      const auto account = server.account(QString::fromStdString(assignee.get<std::string>()));
      if (!account) continue;
      people.push_back({{"id", assignee}, {"name", text(account->name)}, {"email", text(account->email)}});
    }
    item["assignees"] = std::move(people);
    item["canEdit"] = true;
    items.push_back(std::move(item));
  }
  Json data = Json::object();
  data["userId"] = text(userId);
  data["truncated"] = false;
  data["items"] = std::move(items);
  return data;
}

Json readWorkflowSummary(LocalWorkspaceServer& server, const QString& userId) {
  const bool sections = server.collection(kOptions).value(kSummarySections, true);
  Json items = Json::array();
  for (Json row : rowsOf(server, kWorkflow, userId)) {
    Json summary = Json::object();
    summary["workflowType"] = row["type"];
    summary["id"] = row["itemId"];
    for (const char* key : {"title", "groupId", "groupTitle", "sprintTitle", "status", "noteText",
                            "noteAuthor", "noteCreatedAt"}) {
      summary[key] = row.value(key, Json());
    }
    if (sections) summary["section"] = row["section"];
    items.push_back(std::move(summary));
  }
  Json data = Json::object();
  data["userId"] = text(userId);
  data["items"] = std::move(items);
  return data;
}

Json readWorkflow(LocalWorkspaceServer& server, const QString& userId) {
  Json items = Json::array();
  for (const Json& row : rowsOf(server, kWorkflow, userId)) {
    Json entry = Json::object();
    entry["type"] = row["type"];
    entry["itemId"] = row["itemId"];
    entry["section"] = row["section"];
    items.push_back(std::move(entry));
  }
  Json data = Json::object();
  data["items"] = std::move(items);
  return data;
}

// ---- sample data ----

constexpr const char* kUrgencies[] = {"low", "medium", "high", "urgent"};
constexpr const char* kStatusNames[] = {"pending", "in_progress", "completed"};
constexpr const char* kColors[] = {"#4F46E5", "#059669", "#D97706", "#DC2626", "#7C3AED"};
constexpr int kGroupCount = 8;
constexpr int kSprintsPerGroup = 2;
constexpr int kTagCount = 12;
constexpr int kColumnCount = 3;

std::string isoDaysAgo(int days) {
  return QDateTime(QDate(2024, 5, 1).addDays(-days), QTime(9, 30), Qt::UTC)
      .toString(Qt::ISODateWithMs)
      .toStdString();
}

std::string dueDate(int offset) {
  return QDate(2024, 5, 1).addDays(offset).toString(Qt::ISODate).toStdString();
}

}  // namespace

void installWorkspaceLoadRoutes(LocalWorkspaceServer& server) {
  auto on = [&server](const char* path, Reader reader) {
    server.route("GET", QString::fromLatin1(path),
                 [&server, reader](const RecordedRequest& request, const RouteParams&) {
                   QString userId;
                   if (auto refused = server.requireUser(request, &userId)) return *refused;
                   return HttpAnswer::ok(reader(server, userId));
                 });
  };
  on("/api/tasks", readTasks);
  on("/api/groups", readGroups);
  on("/api/sprints", readSprints);
  on("/api/custom-statuses", readStatuses);
  on("/api/config", readConfig);
  on("/api/flashcards", readFlashcards);
  on("/api/documents", readDocuments);
  on("/api/calendar", readCalendar);
  on("/api/columns", readColumns);
  on("/api/workflow/widget", readWorkflowSummary);
  on("/api/workflow", readWorkflow);
}

void setWorkflowSummarySections(LocalWorkspaceServer& server, bool withSections) {
  server.collection(kOptions)[kSummarySections] = withSections;
}

void seedSampleWorkspace(LocalWorkspaceServer& server, const QString& userId, int taskCount) {
  const std::string user = text(userId);
  const QString prefix = userId + u'-';
  const auto id = [&prefix](const char* kind, int n) {
    return text(prefix + QString::fromLatin1(kind) + QString::number(n));
  };

  for (int c = 0; c < kColumnCount; ++c) {
    Json column = Json::object();
    column["id"] = id("column-", c);
    column["userId"] = user;
    column["title"] = c == 0 ? "Ahora" : c == 1 ? "Próximo" : "Más adelante";
    column["index"] = c;
    column["description"] = Json();
    server.collection(kColumns)[column["id"].get<std::string>()] = column;
  }

  Json& statuses = server.collection(kStatuses);
  const std::pair<const char*, const char*> statusSeeds[] = {
      {"Por hacer", "pending"}, {"En revisión", "in_progress"}, {"Hecho", "completed"}};
  for (int s = 0; s < 3; ++s) {
    Json status = Json::object();
    status["id"] = id("status-", s);
    status["userId"] = user;
    status["name"] = statusSeeds[s].first;
    status["category"] = statusSeeds[s].second;
    status["isDefault"] = s == 0;
    status["color"] = kColors[s];
    status["icon"] = Json();
    status["order"] = s;
    statuses[status["id"].get<std::string>()] = status;
  }

  for (int t = 0; t < kTagCount; ++t) {
    Json tag = Json::object();
    tag["id"] = id("tag-", t);
    tag["userId"] = user;
    tag["name"] = text(QStringLiteral("Etiqueta %1").arg(t + 1));
    tag["color"] = kColors[t % 5];
    tag["groupId"] = Json();
    server.collection(kTags)[tag["id"].get<std::string>()] = tag;
  }

  for (int g = 0; g < kGroupCount; ++g) {
    Json group = Json::object();
    group["id"] = id("group-", g);
    group["userId"] = user;
    group["title"] = text(QStringLiteral("Proyecto %1").arg(g + 1));
    group["color"] = kColors[g % 5];
    group["description"] = g % 2 == 0 ? Json("Objetivos del trimestre") : Json();
    group["updatedAt"] = isoDaysAgo(g);
    group["urgency"] = kUrgencies[g % 4];
    group["status"] = "in_progress";
    group["columnIndex"] = g % kColumnCount;
    group["positionInColumn"] = g / kColumnCount;
    group["archived"] = false;
    group["completed"] = false;
    server.collection(kGroups)[group["id"].get<std::string>()] = group;
    for (int s = 0; s < kSprintsPerGroup; ++s) {
      Json sprint = Json::object();
      sprint["id"] = id("sprint-", g * kSprintsPerGroup + s);
      sprint["groupId"] = group["id"];
      sprint["userId"] = user;
      sprint["name"] = text(QStringLiteral("Sprint %1").arg(s + 1));
      sprint["icon"] = Json();
      sprint["order"] = s;
      sprint["updatedAt"] = isoDaysAgo(s);
      server.collection(kSprints)[sprint["id"].get<std::string>()] = sprint;
    }
  }

  Json& tasks = server.collection(kTasks);
  for (int n = 0; n < taskCount; ++n) {
    const int g = n % kGroupCount;
    Json task = Json::object();
    task["id"] = id("task-", n);
    task["userId"] = user;
    task["title"] = text(QStringLiteral("Tarea %1: revisar la propuesta de diseño").arg(n + 1));
    task["description"] = n % 3 == 0 ? Json("<p>Notas de la reunión y próximos pasos.</p>") : Json();
    task["status"] = kStatusNames[n % 3];
    task["customStatusId"] = n % 7 == 0 ? Json(id("status-", 1)) : Json();
    task["urgency"] = kUrgencies[n % 4];
    task["groupId"] = id("group-", g);
    task["sprintId"] = n % 2 == 0 ? Json(id("sprint-", g * kSprintsPerGroup + n % kSprintsPerGroup)) : Json();
    task["dueDate"] = n % 4 == 0 ? Json(dueDate(n % 60)) : Json();
    task["recurrence"] = Json();
    if (n % 10 == 0) {
      Json rule = Json::object();
      rule["interval"] = 1 + n % 7;
      rule["unit"] = "week";
      rule["resetSubtasks"] = true;
      task["recurrence"] = rule;
    }
    task["timerElapsed"] = (n % 5) * 60000;
    task["isBlocked"] = n % 17 == 0;
    task["blockingReason"] = n % 17 == 0 ? Json("Esperando respuesta del cliente") : Json();
    Json assignees = Json::array();
    if (n % 3 == 1) assignees.push_back(user);
    task["assigneeUserIds"] = assignees;
    Json tagIds = Json::array();
    for (int k = 0; k < n % 3; ++k) tagIds.push_back(id("tag-", (n + k) % kTagCount));
    task["tagIds"] = tagIds;
    Json subtasks = Json::array();
    for (int k = 0; k < n % 4; ++k) {
      Json subtask = Json::object();
      subtask["id"] =
          text(QStringLiteral("%1-s%2").arg(QString::fromStdString(task["id"].get<std::string>())).arg(k));
      subtask["parentTaskId"] = task["id"];
      subtask["title"] = text(QStringLiteral("Paso %1").arg(k + 1));
      subtask["status"] = k == 0 ? "completed" : "pending";
      subtask["order"] = k;
      subtasks.push_back(std::move(subtask));
    }
    task["subtasks"] = subtasks;
    task["updatedAt"] = isoDaysAgo(n % 30);
    const std::string taskId = task["id"].get<std::string>();
    tasks[taskId] = std::move(task);
  }

  for (int d = 0; d < 4; ++d) {
    Json document = Json::object();
    document["id"] = id("doc-", d);
    document["userId"] = user;
    document["title"] = text(QStringLiteral("Documento %1").arg(d + 1));
    document["content"] = "<h1>Resumen</h1><p>Contenido del documento.</p>";
    document["contentRevision"] = d + 1;
    document["status"] = "pending";
    document["urgency"] = "medium";
    document["customStatusId"] = Json();
    document["linkedGroupIds"] = Json::array({id("group-", d)});
    document["linkedTaskIds"] = Json::array();
    document["tagIds"] = Json::array();
    document["isFavorite"] = d == 0;
    document["updatedAt"] = isoDaysAgo(d);
    document["createdAt"] = isoDaysAgo(d + 10);
    server.collection(kDocuments)[document["id"].get<std::string>()] = document;
  }

  // Decks of the first groups: an editable one, a shared one, one hidden;
  // some cards due now, the others scheduled.
  const struct {
    const char* title;
    bool collaborative;
    int cards;
  } deckSeeds[] = {{"Vocabulario", false, 4}, {"Atajos", true, 3}, {"Archivo", false, 2}};
  const char* fronts[] = {"¿Qué significa «efímero»?", "¿Cómo se dice «deadline» en español?",
                          "Sinónimo de «minucioso»", "¿Qué es un palíndromo?"};
  const char* backs[] = {"Que dura poco tiempo.", "Fecha límite.", "Detallista, meticuloso.",
                         "Una palabra que se lee igual al revés, como «reconocer»."};
  int cardNumber = 0;
  for (int k = 0; k < 3; ++k) {
    Json deck = Json::object();
    deck["id"] = id("deck-", k);
    deck["userId"] = user;
    deck["groupId"] = id("group-", k == 2 ? 0 : k);
    deck["title"] = deckSeeds[k].title;
    deck["description"] = Json();
    deck["revision"] = 1;
    deck["collaborative"] = deckSeeds[k].collaborative;
    server.collection(kDecks)[deck["id"].get<std::string>()] = deck;
    for (int c = 0; c < deckSeeds[k].cards; ++c, ++cardNumber) {
      Json card = Json::object();
      card["id"] = id("card-", cardNumber);
      card["userId"] = user;
      card["groupId"] = deck["groupId"];
      card["deckId"] = deck["id"];
      card["front"] = k == 0 ? Json(fronts[c]) : Json(text(QStringLiteral("Pregunta %1").arg(c + 1)));
      card["back"] = k == 0 ? Json(backs[c]) : Json(text(QStringLiteral("Respuesta %1").arg(c + 1)));
      card["hint"] = c == 0 ? Json("Piensa en el tiempo") : Json();
      const bool due = c % 2 == 0;
      card["dueAt"] = due ? isoDaysAgo(c + 1)
                          : text(QDate::currentDate().addDays(30 + c).toString(Qt::ISODate) +
                                 QStringLiteral("T09:30:00.000Z"));
      card["due"] = due;
      card["revision"] = 1;
      card["position"] = c;
      server.collection(kCards)[card["id"].get<std::string>()] = card;
    }
  }
  server.collection(kHiddenDecks)[user] = Json::array({id("deck-", 2)});

  Json& config = server.collection(kConfig)[user];
  if (!config.is_object()) config = Json::object();
  config["theme"] = "dark";
  config["config"] = Json::object({{"weekStartsOn", 1}, {"focusMinutes", 25}});

  for (int w = 0; w < 5 && w < taskCount; ++w) {
    Json entry = Json::object();
    entry["id"] = id("workflow-", w);
    entry["userId"] = user;
    entry["type"] = "task";
    entry["itemId"] = id("task-", w);
    entry["title"] = tasks[id("task-", w)]["title"];
    entry["groupId"] = id("group-", w % kGroupCount);
    entry["groupTitle"] = text(QStringLiteral("Proyecto %1").arg(w % kGroupCount + 1));
    entry["sprintTitle"] = Json();
    entry["status"] = kStatusNames[w % 3];
    entry["section"] = w % 2 == 0 ? "focus" : "watch";
    if (w == 0) {
      entry["noteText"] = "Revisar los comentarios del cliente antes del viernes.";
      entry["noteAuthor"] = "Ana";
      entry["noteCreatedAt"] = isoDaysAgo(1);
    }
    server.collection(kWorkflow)[entry["id"].get<std::string>()] = entry;
  }
  // A document, a group and a sprint in the flow as well, in progress after the tasks.
  if (taskCount < 5) return;
  const struct {
    const char* type;
    std::string itemId;
    QString title;
    std::string groupId;
  } others[] = {
      {"document", id("doc-", 0), QStringLiteral("Documento 1"), id("group-", 0)},
      {"group", id("group-", 1), QStringLiteral("Proyecto 2"), id("group-", 1)},
      {"sprint", id("sprint-", 0), QStringLiteral("Sprint 1"), id("group-", 0)},
  };
  int w = 5;
  for (const auto& other : others) {
    Json entry = Json::object();
    entry["id"] = id("workflow-", w);
    entry["userId"] = user;
    entry["type"] = other.type;
    entry["itemId"] = other.itemId;
    entry["title"] = text(other.title);
    entry["groupId"] = other.groupId;
    entry["groupTitle"] = Json();
    entry["sprintTitle"] = std::string(other.type) == "sprint" ? Json("Sprint 1") : Json();
    entry["status"] = "pending";
    entry["section"] = "focus";
    server.collection(kWorkflow)[entry["id"].get<std::string>()] = entry;
    ++w;
  }
}

}  // namespace dravel::test
