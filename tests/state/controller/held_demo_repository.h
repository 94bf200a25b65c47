// The demo's repository with task writes that can be held until released,
// counting the writes and loads that reached it.
#pragma once

#include <coroutine>
#include <memory>
#include <utility>
#include <vector>

#include "app/data/demo/fixture_dravel_repository.h"

namespace dravel::test {

class HeldDemoRepository final : public DravelRepository {
 public:
  explicit HeldDemoRepository(Clock& clock) : _fixture(std::make_shared<FixtureDravelRepository>(clock)) {}

  // While set, every task or status write waits for `release()`.
  bool holding = false;
  int loads = 0;
  int statusWrites = 0;
  // The patch of every task write, in order.
  std::vector<Json> taskPatches;

  [[nodiscard]] std::size_t held() const { return _held.size(); }
  void release() {
    auto waiting = std::exchange(_held, {});
    for (auto handle : waiting) handle.resume();
  }

  QCoro::Task<DravelUser> me() override { return _fixture->me(); }
  QCoro::Task<DravelUser> login(QString email, QString password) override {
    return _fixture->login(std::move(email), std::move(password));
  }
  QCoro::Task<> logout() override { return _fixture->logout(); }
  QCoro::Task<Workspace> loadWorkspace() override {
    ++loads;
    return _fixture->loadWorkspace();
  }
  QCoro::Task<TaskItem> createTask(TaskDraft draft) override {
    return _fixture->createTask(std::move(draft));
  }
  QCoro::Task<TaskItem> updateTask(TaskItem task, TaskPatch patch) override {
    taskPatches.push_back(patch.fields);
    if (holding) {
      Hold hold{this};
      co_await hold;
    }
    auto writing = _fixture->updateTask(std::move(task), std::move(patch));
    const TaskItem written = co_await std::move(writing);
    co_return written;
  }
  QCoro::Task<TaskItem> updateStatus(TaskItem task, QString status,
                                     std::optional<QString> customStatusId) override {
    ++statusWrites;
    if (holding) {
      Hold hold{this};
      co_await hold;
    }
    auto writing = _fixture->updateStatus(std::move(task), std::move(status), std::move(customStatusId));
    const TaskItem written = co_await std::move(writing);
    co_return written;
  }
  QCoro::Task<> reviewFlashcard(FlashcardItem card, int grade) override {
    return _fixture->reviewFlashcard(std::move(card), grade);
  }
  QCoro::Task<std::vector<ContactSuggestion>> contactSuggestions(QString query, int limit) override {
    return _fixture->contactSuggestions(std::move(query), limit);
  }

 private:
  struct Hold {
    HeldDemoRepository* owner;
    [[nodiscard]] bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle) { owner->_held.push_back(handle); }
    void await_resume() const noexcept {}
  };

  std::shared_ptr<FixtureDravelRepository> _fixture;
  std::vector<std::coroutine_handle<>> _held;
};

}  // namespace dravel::test
