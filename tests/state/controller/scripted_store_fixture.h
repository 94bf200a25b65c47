// A controller signed in over the real encrypted store wrapped in a store
// the test can script: failing writes, or a step while a write is under way.
#pragma once

#include <functional>
#include <utility>

#include "tests/state/controller/controller_fixture.h"

namespace dravel::test {

class ScriptedStore final : public WorkspaceStore {
 public:
  explicit ScriptedStore(std::shared_ptr<WorkspaceStore> inner) : _inner(std::move(inner)) {}
  QCoro::Task<std::optional<Json>> read(WorkspaceScope scope, QString record) override {
    auto inner = _inner;
    auto reading = inner->read(std::move(scope), std::move(record));
    auto value = co_await std::move(reading);
    co_return value;
  }
  QCoro::Task<> writeAtomic(WorkspaceScope scope, QString record, Json map) override {
    auto inner = _inner;
    if (failWrites) throw StoreError(QStringLiteral("disco lleno"));
    auto hook = std::exchange(duringWrite, {});
    auto writing = inner->writeAtomic(std::move(scope), std::move(record), std::move(map));
    if (hook) hook();
    co_await std::move(writing);
  }
  bool failWrites = false;
  // Runs once, after the next write started and before it completes.
  std::function<void()> duringWrite;

 private:
  std::shared_ptr<WorkspaceStore> _inner;
};

class ScriptedStoreTest : public ControllerFixture {
 protected:
  void SetUp() override {
    ControllerFixture::SetUp();
    scripted = std::make_shared<ScriptedStore>(store);
  }

  // Signed in with e-mail and password over `scripted`, as after a start.
  std::unique_ptr<DravelController> start() {
    DravelControllerOptions options;
    options.workspaceOrigin = origin;
    options.workspaceStore = scripted;
    options.clock = &clock;
    auto made = std::make_unique<DravelController>(makeRepository(), std::move(options));
    await(made->login(kAnaEmail, kAnaPassword));
    EXPECT_EQ(made->phase, DravelPhase::ready);
    return made;
  }

  std::shared_ptr<ScriptedStore> scripted;
};

}  // namespace dravel::test
