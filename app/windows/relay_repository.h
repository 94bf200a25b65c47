// The repository of a task window: reads go to the main window through the
// hub, everything else is done from the main window and refused here.
#pragma once

#include <functional>

#include "app/data/dravel_repository.h"

namespace dravel {

class RelayRepository final : public DravelRepository, public DravelApiClient {
 public:
  // Relays one GET of `path` to the main window; answers its data or throws
  // DravelException with the main window's message and status.
  using Get = std::function<QCoro::Task<Json>(QString path)>;
  explicit RelayRepository(Get get) : _get(std::move(get)) {}

  [[nodiscard]] QCoro::Task<DravelUser> me() override;
  [[nodiscard]] QCoro::Task<DravelUser> login(QString email, QString password) override;
  QCoro::Task<> logout() override;
  [[nodiscard]] QCoro::Task<Workspace> loadWorkspace() override;
  [[nodiscard]] QCoro::Task<TaskItem> createTask(TaskDraft draft) override;
  [[nodiscard]] QCoro::Task<TaskItem> updateTask(TaskItem task, TaskPatch patch) override;
  [[nodiscard]] QCoro::Task<TaskItem> updateStatus(TaskItem task, QString status,
                                                   std::optional<QString> customStatusId) override;
  QCoro::Task<> reviewFlashcard(FlashcardItem card, int grade) override;
  [[nodiscard]] QCoro::Task<std::vector<ContactSuggestion>> contactSuggestions(QString query, int limit) override;

  [[nodiscard]] QCoro::Task<Json> request(QString method, QString path, std::optional<Json> body) override;
  [[nodiscard]] std::unique_ptr<ApiEventStream> events() override;

 private:
  Get _get;
};

}  // namespace dravel
