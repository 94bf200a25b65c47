#include "app/data/demo/fixture_focus_api.h"

#include <QUrl>
#include <utility>

#include "app/data/http_status.h"
#include "app/data/write_drafts.h"
#include "app/models/records/task_item.h"
#include "app/models/records/workspace.h"

namespace dravel {

namespace {

using namespace http_status;

constexpr auto kTimerElapsed = "timerElapsed";

[[noreturn]] void fail(const char* message, int status) {
  throw DravelException(QString::fromUtf8(message), status);
}

// The path's last segment, percent-decoded, without any query.
QString lastSegment(const QString& path) {
  const QString withoutQuery = path.section(u'?', 0, 0);
  return QUrl::fromPercentEncoding(withoutQuery.section(u'/', -1).toUtf8());
}

}  // namespace

FixtureFocusApi::FixtureFocusApi(std::shared_ptr<FixtureDravelRepository> repository)
    : _repository(std::move(repository)) {}

QCoro::Task<Json> FixtureFocusApi::request(QString method, QString path, std::optional<Json> body) {
  const Workspace workspace = co_await _repository->loadWorkspace();
  const QString taskId = lastSegment(path);
  const auto task = std::find_if(workspace.tasks.begin(), workspace.tasks.end(),
                                 [&](const TaskItem& item) { return item.id == taskId; });
  // The task is looked up first: a request that names none is missing.
  if (task == workspace.tasks.end()) fail(kFixtureFocusTaskMissing, kNotFound);
  if (method != u"PUT" || !body || !body->is_object()) fail(kFixtureFocusInvalidAction, kBadRequest);
  const Json* expectedFields = json::find(*body, "expectedFields");
  const Json* expected = expectedFields != nullptr ? json::find(*expectedFields, kTimerElapsed) : nullptr;
  const Json current = task->timerElapsed.value_or(Json());
  if (expected == nullptr || expected->is_structured() || *expected != current) {
    fail(kFixtureFocusTimeChanged, kConflict);
  }
  TaskPatch patch;
  patch.fields[kTimerElapsed] = body->value(kTimerElapsed, Json());
  const TaskItem updated = co_await _repository->updateTask(*task, patch);
  Json answer = Json::object();
  answer["id"] = updated.id.toStdString();
  answer["userId"] = updated.userId.toStdString();
  answer[kTimerElapsed] = updated.timerElapsed.value_or(Json());
  co_return answer;
}

std::unique_ptr<ApiEventStream> FixtureFocusApi::events() { return ApiEventStream::ended(); }

}  // namespace dravel
