// The signals live in the collection "taskSignals" as user id -> list of
// signal objects; a task and subtask pair holds at most one.
#include "tests/support/task_signal_routes.h"

#include <QDateTime>

#include "tests/support/live_event_server.h"
#include "tests/support/local_workspace_routes.h"
#include "tests/support/local_workspace_server.h"

namespace dravel::test {

namespace {

const auto kCollection = QStringLiteral("taskSignals");
const auto kEvent = QStringLiteral("task:signal");

Json& listOf(LocalWorkspaceServer& server, const QString& userId) {
  Json& rows = server.collection(kCollection)[userId.toStdString()];
  if (!rows.is_array()) rows = Json::array();
  return rows;
}

std::optional<QString> subtaskOf(const Json& signal) {
  auto subtask = json::stringIfString(signal, "subtaskId");
  if (subtask && subtask->isEmpty()) return std::nullopt;
  return subtask;
}

bool sameSlot(const Json& signal, const QString& taskId, const std::optional<QString>& subtaskId) {
  return json::stringIfString(signal, "taskId") == taskId && subtaskOf(signal) == subtaskId;
}

Json eventData(const QString& taskId, const std::optional<QString>& subtaskId, const Json& signal) {
  Json data = Json::object();
  data["taskId"] = taskId.toStdString();
  data["subtaskId"] = subtaskId ? Json(subtaskId->toStdString()) : Json();
  data["signal"] = signal;
  return data;
}

// Erases the slot's signal; whether there was one.
bool erase(Json& rows, const QString& taskId, const std::optional<QString>& subtaskId) {
  for (auto it = rows.begin(); it != rows.end(); ++it) {
    if (sameSlot(*it, taskId, subtaskId)) {
      rows.erase(it);
      return true;
    }
  }
  return false;
}

std::string isoMinutesAgo(int minutes) {
  return QDateTime::currentDateTimeUtc().addSecs(-60LL * minutes).toString(Qt::ISODateWithMs).toStdString();
}

}  // namespace

void putTaskSignal(LocalWorkspaceServer& server, const QString& userId, const Json& signal) {
  const QString taskId = json::stringIfString(signal, "taskId").value_or(QString());
  const std::optional<QString> subtaskId = subtaskOf(signal);
  Json& rows = listOf(server, userId);
  erase(rows, taskId, subtaskId);
  rows.push_back(signal);
  server.liveEvents().publish(userId, kEvent, eventData(taskId, subtaskId, signal));
}

void removeTaskSignal(LocalWorkspaceServer& server, const QString& userId, const QString& taskId,
                      const std::optional<QString>& subtaskId) {
  if (erase(listOf(server, userId), taskId, subtaskId)) {
    server.liveEvents().publish(userId, kEvent, eventData(taskId, subtaskId, Json()));
  }
}

Json storedTaskSignals(LocalWorkspaceServer& server, const QString& userId) { return listOf(server, userId); }

void seedSampleTaskSignals(LocalWorkspaceServer& server, const QString& userId) {
  const auto task = [&userId](int n) { return (userId + QStringLiteral("-task-%1").arg(n)).toStdString(); };
  Json& rows = listOf(server, userId);
  const auto add = [&rows](Json signal) { rows.push_back(std::move(signal)); };
  add({{"id", "signal-review"},
       {"taskId", task(0)},
       {"kind", "needs_review"},
       {"message", "He terminado el borrador de la propuesta; revísalo cuando puedas."},
       {"sourceLabel", "Asistente de redacción"},
       {"sourceUrl", "https://example.com/borradores/propuesta"},
       {"createdBy", "agent"},
       {"createdAt", isoMinutesAgo(35)},
       {"updatedAt", isoMinutesAgo(12)}});
  add({{"id", "signal-reply"},
       {"taskId", task(1)},
       {"subtaskId", task(1) + "-s0"},
       {"subtaskTitle", "Paso 1"},
       {"kind", "waiting_reply"},
       {"message", "¿Confirmas la fecha de entrega antes de seguir?"},
       {"sourceLabel", "Asistente de redacción"},
       {"createdBy", "agent"},
       {"createdAt", isoMinutesAgo(90)}});
  add({{"id", "signal-working"},
       {"taskId", task(2)},
       {"kind", "working"},
       {"message", "Preparando el resumen de la reunión."},
       {"sourceLabel", "Asistente de notas"},
       {"createdBy", "agent"},
       {"createdAt", isoMinutesAgo(3)}});
  add({{"id", "signal-blocked"},
       {"taskId", task(3)},
       {"kind", "blocked"},
       {"message", "No tengo acceso a la carpeta compartida del cliente."},
       {"sourceLabel", "Asistente de notas"},
       {"createdBy", "agent"},
       {"createdAt", isoMinutesAgo(60 * 26)}});
}

void installTaskSignalRoutes(LocalWorkspaceServer& server) {
  server.route("GET", QStringLiteral("/api/task-signals"),
               [&server](const RecordedRequest& request, const RouteParams&) {
                 QString userId;
                 if (auto refused = server.requireUser(request, &userId)) return *refused;
                 return HttpAnswer::ok(listOf(server, userId));
               });
  server.route("DELETE", QStringLiteral("/api/tasks/:id/signal"),
               [&server](const RecordedRequest& request, const RouteParams& params) {
                 QString userId;
                 if (auto refused = server.requireUser(request, &userId)) return *refused;
                 std::optional<QString> subtaskId = request.queryValue(QStringLiteral("subtaskId"));
                 if (subtaskId && subtaskId->isEmpty()) subtaskId.reset();
                 removeTaskSignal(server, userId, params.value(QStringLiteral("id")), subtaskId);
                 return HttpAnswer::ok(Json::object({{"removed", true}}));
               });
}

}  // namespace dravel::test
