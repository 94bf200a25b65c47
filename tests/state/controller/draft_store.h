// The real encrypted store behind a wrapper that can fail or hold the writes
// and reads of the entity-form drafts record; the rest passes through.
#pragma once

#include <QCoroTimer>
#include <chrono>
#include <deque>
#include <memory>
#include <vector>

#include "app/models/base/errors.h"
#include "app/data/workspace_store.h"

namespace dravel::test {

inline constexpr auto kDraftsRecord = "entity-form-drafts";

// Fails or holds what touches the drafts record; the rest passes through.
class DraftStore final : public WorkspaceStore {
 public:
  explicit DraftStore(std::shared_ptr<WorkspaceStore> inner) : _inner(std::move(inner)) {}
  QCoro::Task<std::optional<Json>> read(WorkspaceScope scope, QString record) override {
    auto inner = _inner;
    if (record == QLatin1String(kDraftsRecord) && failReads)
      throw StoreError(QStringLiteral("lectura fallida"));
    co_return co_await inner->read(std::move(scope), std::move(record));
  }
  QCoro::Task<> writeAtomic(WorkspaceScope scope, QString record, Json map) override {
    auto inner = _inner;
    const bool drafts = record == QLatin1String(kDraftsRecord);
    if (drafts && holdWrites) {
      auto gate = std::make_shared<bool>(false);
      held.push_back(gate);
      while (!*gate) co_await QCoro::sleepFor(std::chrono::milliseconds(1));
    }
    if (drafts && failWrites) throw StoreError(QStringLiteral("disco lleno"));
    if (drafts) written.push_back(map);
    co_await inner->writeAtomic(std::move(scope), std::move(record), std::move(map));
  }
  // Lets the oldest held write go on.
  void releaseOne() {
    if (held.empty()) return;
    *held.front() = true;
    held.pop_front();
  }

  bool failReads = false;
  bool failWrites = false;
  bool holdWrites = false;
  std::deque<std::shared_ptr<bool>> held;
  // The drafts maps written, in order.
  std::vector<Json> written;

 private:
  std::shared_ptr<WorkspaceStore> _inner;
};

}  // namespace dravel::test
