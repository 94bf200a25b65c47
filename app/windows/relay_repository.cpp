#include "app/windows/relay_repository.h"

#include "app/data/write_drafts.h"
#include "app/models/records/workspace.h"
#include "app/windows/task_window_protocol.h"

namespace dravel {

namespace {

constexpr int kForbidden = 403;

[[noreturn]] void refuse() { throw DravelException(task_window::kFromMainWindow, kForbidden); }

}  // namespace

QCoro::Task<DravelUser> RelayRepository::me() {
  refuse();
  co_return DravelUser{};
}

QCoro::Task<DravelUser> RelayRepository::login(QString, QString) {
  refuse();
  co_return DravelUser{};
}

QCoro::Task<> RelayRepository::logout() { co_return; }

QCoro::Task<Workspace> RelayRepository::loadWorkspace() {
  refuse();
  co_return Workspace{};
}

QCoro::Task<TaskItem> RelayRepository::createTask(TaskDraft) {
  refuse();
  co_return TaskItem{};
}

QCoro::Task<TaskItem> RelayRepository::updateTask(TaskItem, TaskPatch) {
  refuse();
  co_return TaskItem{};
}

QCoro::Task<TaskItem> RelayRepository::updateStatus(TaskItem, QString, std::optional<QString>) {
  refuse();
  co_return TaskItem{};
}

QCoro::Task<> RelayRepository::reviewFlashcard(FlashcardItem, int) {
  refuse();
  co_return;
}

QCoro::Task<std::vector<ContactSuggestion>> RelayRepository::contactSuggestions(QString, int) { co_return {}; }

QCoro::Task<Json> RelayRepository::request(QString method, QString path, std::optional<Json>) {
  if (method.compare(QLatin1String("GET"), Qt::CaseInsensitive) != 0 || !_get) refuse();
  auto reading = _get(std::move(path));
  co_return co_await std::move(reading);
}

std::unique_ptr<ApiEventStream> RelayRepository::events() { return ApiEventStream::ended(); }

}  // namespace dravel
