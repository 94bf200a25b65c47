// Focus-time bookings by operation id: the booking itself, which adds the
// booked work to the task's "timerElapsed" once per operation id, the
// receipt read-back and the cancellation. Collection "task-time": operation
// id -> the server receipt ("operationId", "taskId", "groupId", "deltaMs",
// "status" and, once applied, "receipt"). A test may store a "prepared"
// receipt there itself. Tasks live in "tasks" as for the other routes.
#include <QDateTime>

#include "app/models/json/json.h"
#include "tests/support/local_workspace_routes.h"
#include "tests/support/local_workspace_server.h"

namespace dravel::test {

namespace {

const auto kTaskMissing = QStringLiteral("Tarea no encontrada.");
const auto kBookingMissing = QStringLiteral("Registro no encontrado.");
const auto kBookingCancelled = QStringLiteral("El registro se canceló.");
const auto kBookingDiffers = QStringLiteral("El registro no coincide.");
const auto kBadBody = QStringLiteral("Cuerpo inválido.");
const auto kTaskTime = QStringLiteral("task-time");

std::string toStd(const QString& text) { return text.toStdString(); }

struct Booking {
  QString taskId;
  QString groupId;
  std::int64_t deltaMs = 0;
};

std::optional<Booking> bookingOf(const Json& body, const QString& taskId) {
  const auto groupId = json::stringIfString(body, "groupId");
  const auto deltaMs = json::integerOnly(body.value("deltaMs", Json()));
  if (!groupId || groupId->isEmpty() || !deltaMs || *deltaMs <= 0) return std::nullopt;
  return Booking{taskId, *groupId, *deltaMs};
}

Json identity(const QString& operationId, const Booking& booking) {
  Json row = Json::object();
  row["operationId"] = toStd(operationId);
  row["taskId"] = toStd(booking.taskId);
  row["groupId"] = toStd(booking.groupId);
  row["deltaMs"] = booking.deltaMs;
  return row;
}

bool sameBooking(const Json& stored, const Booking& booking) {
  return stored.value("taskId", Json()) == toStd(booking.taskId) &&
         stored.value("groupId", Json()) == toStd(booking.groupId) &&
         stored.value("deltaMs", Json()) == booking.deltaMs;
}

// The user's task row, or the answer to send instead.
std::optional<HttpAnswer> ownTask(LocalWorkspaceServer& server, const RecordedRequest& request,
                                  const QString& taskId, Json** task) {
  QString userId;
  if (auto refused = server.requireUser(request, &userId)) return refused;
  Json& tasks = server.collection(QStringLiteral("tasks"));
  if (!tasks.contains(toStd(taskId)) || json::stringIfString(tasks[toStd(taskId)], "userId") != userId) {
    return HttpAnswer::error(404, kTaskMissing);
  }
  *task = &tasks[toStd(taskId)];
  return std::nullopt;
}

HttpAnswer bookTime(LocalWorkspaceServer& server, const RecordedRequest& request, const RouteParams& params) {
  const QString taskId = params.value(QStringLiteral("id"));
  Json* task = nullptr;
  if (auto refused = ownTask(server, request, taskId, &task)) return *refused;
  const Json body = request.json().value_or(Json());
  const auto operationId = json::stringIfString(body, "operationId");
  const auto booking = bookingOf(body, taskId);
  if (!operationId || operationId->isEmpty() || !booking) return HttpAnswer::error(400, kBadBody);
  Json& bookings = server.collection(kTaskTime);
  if (bookings.contains(toStd(*operationId))) {
    const Json& stored = bookings[toStd(*operationId)];
    if (!sameBooking(stored, *booking)) return HttpAnswer::error(409, kBookingDiffers);
    if (stored.value("status", Json()) == "cancelled") return HttpAnswer::error(409, kBookingCancelled);
    // A booking sent again is applied once and answered with its receipt.
    if (stored.value("status", Json()) == "applied") return HttpAnswer::ok(stored);
  }
  const std::int64_t before = json::truncatedInteger(task->value("timerElapsed", Json(0))).value_or(0);
  (*task)["timerElapsed"] = before + booking->deltaMs;
  (*task)["updatedAt"] = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toStdString();
  Json receipt = identity(*operationId, *booking);
  receipt["ownerId"] = task->value("userId", Json());
  receipt["baseTimerElapsed"] = before;
  receipt["totalTimerElapsed"] = before + booking->deltaMs;
  receipt["appliedAt"] = (*task)["updatedAt"];
  // Identity first, then the receipt's own key order.
  Json answer = identity(*operationId, *booking);
  answer["status"] = "applied";
  Json ordered = Json::object();
  for (const char* key : {"operationId", "taskId", "ownerId", "groupId", "deltaMs", "baseTimerElapsed",
                          "totalTimerElapsed", "appliedAt"}) {
    ordered[key] = receipt[key];
  }
  answer["receipt"] = ordered;
  bookings[toStd(*operationId)] = answer;
  return HttpAnswer::ok(answer);
}

HttpAnswer readBooking(LocalWorkspaceServer& server, const RecordedRequest& request,
                       const RouteParams& params) {
  QString userId;
  if (auto refused = server.requireUser(request, &userId)) return *refused;
  const Json& bookings = server.collection(kTaskTime);
  const std::string id = toStd(params.value(QStringLiteral("operationId")));
  if (!bookings.contains(id)) return HttpAnswer::error(404, kBookingMissing);
  return HttpAnswer::ok(bookings[id]);
}

// An applied booking stays applied; anything else ends cancelled, and a
// cancellation that arrives first keeps a late booking from applying.
HttpAnswer cancelBooking(LocalWorkspaceServer& server, const RecordedRequest& request,
                         const RouteParams& params) {
  const Json body = request.json().value_or(Json());
  const auto taskId = json::stringIfString(body, "taskId");
  if (!taskId) return HttpAnswer::error(400, kBadBody);
  Json* task = nullptr;
  if (auto refused = ownTask(server, request, *taskId, &task)) return *refused;
  const auto booking = bookingOf(body, *taskId);
  if (!booking) return HttpAnswer::error(400, kBadBody);
  const QString operationId = params.value(QStringLiteral("operationId"));
  Json& bookings = server.collection(kTaskTime);
  Json& stored = bookings[toStd(operationId)];
  if (stored.is_object()) {
    if (!sameBooking(stored, *booking)) return HttpAnswer::error(409, kBookingDiffers);
    if (stored.value("status", Json()) == "applied") return HttpAnswer::ok(stored);
  }
  stored = identity(operationId, *booking);
  stored["status"] = "cancelled";
  return HttpAnswer::ok(stored);
}

}  // namespace

void installFocusTimeRoutes(LocalWorkspaceServer& server) {
  using Fn = HttpAnswer (*)(LocalWorkspaceServer&, const RecordedRequest&, const RouteParams&);
  auto on = [&server](const char* method, const char* path, Fn handler) {
    server.route(method, QString::fromLatin1(path),
                 [&server, handler](const RecordedRequest& request, const RouteParams& params) {
                   return handler(server, request, params);
                 });
  };
  on("POST", "/api/tasks/:id/time", bookTime);
  on("GET", "/api/task-time/:operationId", readBooking);
  on("POST", "/api/task-time/:operationId/cancel", cancelBooking);
}

}  // namespace dravel::test
