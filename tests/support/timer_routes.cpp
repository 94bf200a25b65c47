// Collection "timer": user id -> the account's timer as SharedTimerState's
// JSON; collection "timer-settings": {"missing": bool}. The actions are
// the client's own state machine, on the server's clock.
#include "tests/support/timer_routes.h"

#include <QDateTime>
#include <QObject>
#include <map>

#include "app/models/records/shared_timer.h"
#include "tests/support/live_event_server.h"
#include "tests/support/local_workspace_routes.h"
#include "tests/support/local_workspace_server.h"

namespace dravel::test {

namespace {

const auto kTimerPath = QStringLiteral("/api/timer");

std::map<const LocalWorkspaceServer*, std::function<std::int64_t()>>& clocks() {
  static std::map<const LocalWorkspaceServer*, std::function<std::int64_t()>> held;
  return held;
}

std::int64_t nowOf(const LocalWorkspaceServer& server) {
  const auto found = clocks().find(&server);
  return found != clocks().end() ? found->second() : QDateTime::currentMSecsSinceEpoch();
}

bool missing(LocalWorkspaceServer& server) {
  const Json& settings = server.collection(QStringLiteral("timer-settings"));
  return settings.is_object() && settings.value("missing", false);
}

SharedTimerState stateOf(LocalWorkspaceServer& server, const QString& userId) {
  return SharedTimerState::parse(storedTimer(server, userId)).value_or(SharedTimerState{});
}

Json envelope(LocalWorkspaceServer& server, const SharedTimerState& state) {
  return Json{{"timer", state.toJson()}, {"serverNow", nowOf(server)}};
}

}  // namespace

void setTimerClock(LocalWorkspaceServer& server, std::function<std::int64_t()> nowMs) {
  if (!clocks().contains(&server)) {
    QObject::connect(&server, &QObject::destroyed, [key = &server] { clocks().erase(key); });
  }
  clocks()[&server] = std::move(nowMs);
}

void setTimerMissing(LocalWorkspaceServer& server, bool value) {
  server.collection(QStringLiteral("timer-settings"))["missing"] = value;
}

Json& storedTimer(LocalWorkspaceServer& server, const QString& userId) {
  Json& timers = server.collection(QStringLiteral("timer"));
  const std::string key = userId.toStdString();
  if (!timers.contains(key)) timers[key] = SharedTimerState{}.toJson();
  return timers[key];
}

void installTimerRoutes(LocalWorkspaceServer& server) {
  server.route("GET", kTimerPath, [&server](const RecordedRequest& request, const RouteParams&) {
    QString userId;
    if (auto refused = server.requireUser(request, &userId)) return *refused;
    if (missing(server)) return HttpAnswer::error(404, QStringLiteral("Sin temporizador."));
    return HttpAnswer::ok(envelope(server, stateOf(server, userId)));
  });
  server.route("POST", kTimerPath, [&server](const RecordedRequest& request, const RouteParams&) {
    QString userId;
    if (auto refused = server.requireUser(request, &userId)) return *refused;
    if (missing(server)) return HttpAnswer::error(404, QStringLiteral("Sin temporizador."));
    const auto body = request.json();
    if (!body || !body->is_object() || !(*body)["action"].is_string() ||
        !(*body)["expectedVersion"].is_number_integer()) {
      return HttpAnswer::error(400, QStringLiteral("Cuerpo inválido."));
    }
    const SharedTimerState current = stateOf(server, userId);
    if ((*body)["expectedVersion"].get<std::int64_t>() != current.version)
      return HttpAnswer::error(409, QStringLiteral("Versión desactualizada."));
    const auto action = QString::fromStdString((*body)["action"].get<std::string>());
    auto next = current.apply(action, *body, nowOf(server));
    if (!next) return HttpAnswer::error(400, QStringLiteral("Acción no válida."));
    storedTimer(server, userId) = next->toJson();
    server.liveEvents().publish(userId, QStringLiteral("timer:updated"), Json{{"timer", next->toJson()}});
    return HttpAnswer::ok(envelope(server, *next));
  });
}

}  // namespace dravel::test
