#include "bench/sample_controller.h"

#include "app/data/http/http_dravel_repository.h"
#include "app/platform/memory_secret_store.h"
#include "bench/bench_support.h"

namespace dravel::bench {
namespace {

std::shared_ptr<DravelRepository> sampleRepository() {
  return std::make_shared<HttpDravelRepository>(std::make_shared<MemorySecretStore>(),
                                                sampleScope().origin.toString());
}

DravelControllerOptions sampleOptions() {
  DravelControllerOptions made;
  made.workspaceOrigin = sampleScope().origin;
  return made;
}

}  // namespace

Workspace sampleTaskWorkspace(int taskCount, int workflowCount, std::optional<QDate> dueFrom) {
  Workspace w;
  w.tasks.reserve(taskCount);
  for (int i = 0; i < taskCount; ++i) {
    Json row = sampleTaskRow(i);
    if (dueFrom) row["dueDate"] = dueFrom->addDays(i % 42).toString(Qt::ISODate).toStdString();
    const auto task = TaskItem::fromJson(row);
    CalendarItem item;
    item.id = task.id;
    item.userId = task.userId;
    item.title = task.title;
    item.status = task.status;
    item.dueDate = task.dueDate;
    w.calendarItems.push_back(std::move(item));
    w.tasks.push_back(task);
  }
  for (int i = 0; i < workflowCount; ++i) {
    const auto& task = w.tasks[static_cast<std::size_t>(i * (taskCount / workflowCount))];
    WorkflowItem item;
    item.workflowType = QStringLiteral("task");
    item.id = task.id;
    item.title = task.title;
    w.workflowItems.push_back(std::move(item));
  }
  return w;
}

std::vector<std::string> taskUpdatedFrames(int count, int taskCount, int round) {
  std::vector<std::string> frames;
  frames.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    Json row = sampleTaskRow(i * (taskCount / count));
    row["title"] = "Informe revisado " + std::to_string(i) + (round == 0 ? " (a)" : " (b)");
    frames.push_back(Json{{"event", "task:updated"}, {"data", std::move(row)}}.dump());
  }
  return frames;
}

SampleController::SampleController(Workspace workspace) : _controller(sampleRepository(), sampleOptions()) {
  _controller.user =
      DravelUser{sampleScope().userId, QStringLiteral("Ana"), QStringLiteral("ana@example.com")};
  _controller.epoch = 1;
  _controller.phase = DravelPhase::ready;
  (void)_controller._apply(std::make_shared<const Workspace>(std::move(workspace)), false, false);
}

bool SampleController::apply(const std::string& frame) {
  Json parsed = parseJsonBounded(frame, false);
  const auto event = ApiEvent::make(QStringLiteral("task:updated"), std::move(parsed["data"]),
                                    json::find(parsed, "actorOrigin"));
  if (_controller._applyRemoteEvent(event) != DravelController::Remote::applied) return false;
  _controller._notify();
  return true;
}

}  // namespace dravel::bench
