#include "app_main/start_arguments.h"

#include "app/models/json/json.h"

namespace dravel {

namespace {

constexpr auto kMultiWindowMarker = "multi_window";
constexpr auto kTaskKind = "task";

}  // namespace

std::optional<TaskWindowStart> parseTaskWindowStart(const QStringList& arguments) {
  if (arguments.size() < 3 || arguments[0] != QLatin1String(kMultiWindowMarker)) return std::nullopt;
  const QString& windowId = arguments[1];
  if (windowId.isEmpty()) return std::nullopt;
  // Not parsed with exceptions: a malformed description is simply not a task window.
  const Json description = parseJsonBounded(arguments[2].toStdString(), false);
  if (!description.is_object()) return std::nullopt;
  if (json::stringIfString(description, "kind") != QLatin1String(kTaskKind)) return std::nullopt;
  const auto taskId = json::stringIfString(description, "taskId");
  if (!taskId || taskId->isEmpty()) return std::nullopt;
  const Json* demo = json::find(description, "demo");
  if (!demo || !demo->is_boolean()) return std::nullopt;
  return TaskWindowStart{windowId, *taskId, demo->get<bool>()};
}

}  // namespace dravel
