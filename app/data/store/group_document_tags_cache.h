// The groups' document tags, cached in the account's encrypted record
// "group-doc-tags", and the invalidations that the controllers of one store
// share: generations, tokens, blocks and listeners.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

#include "app/data/store/encrypted_workspace_store.h"
#include "app/models/json/json.h"
#include "app/models/records/workspace.h"
#include "app/platform/serial_chain.h"

namespace dravel {

inline constexpr auto kGroupDocumentTagsRecord = "group-doc-tags";
inline constexpr int kGroupDocumentTagsVersion = 1;

// A handle holds no state of its own: every handle over the same store
// instance shares one chain of transactions and one set of generations,
// blocks and listeners; handles over different instances share nothing.
// Handles are cheap to make and to copy.
class GroupDocumentTagsCache {
  // What `transact` gives back for a body returning R.
  template <typename R>
  struct TransactResult {
    using type = R;
    static constexpr bool isTask = false;
  };
  template <typename T>
  struct TransactResult<QCoro::Task<T>> {
    using type = T;
    static constexpr bool isTask = true;
  };

 public:
  // Told of an invalidation of one group, or of every group (none).
  using Listener = std::function<void(const std::optional<QString>& groupId)>;

  GroupDocumentTagsCache(std::shared_ptr<EncryptedWorkspaceStore> store, WorkspaceScope scope);

  // Runs `body(record)` as one step of the store instance's chain of
  // transactions, with the scope's stored record when it is version 1 of this
  // account and origin, else a fresh one. `body` may change the record, call
  // `save`, and return a value or a QCoro::Task; the caller gets its result.
  template <typename Body>
  auto transact(Body body) -> QCoro::Task<typename TransactResult<std::invoke_result_t<Body&, Json&>>::type> {
    using Result = std::invoke_result_t<Body&, Json&>;
    using Value = typename TransactResult<Result>::type;
    GroupDocumentTagsCache handle = *this;
    return _chain().run([handle = std::move(handle), body = std::move(body)]() mutable -> QCoro::Task<Value> {
      Json record = co_await handle._readRecord();
      if constexpr (TransactResult<Result>::isTask) {
        co_return co_await body(record);
      } else if constexpr (std::is_void_v<Result>) {
        body(record);
      } else {
        co_return body(record);
      }
    });
  }
  // Completes when the store has replaced the scope's record.
  QCoro::Task<> save(Json record);

  [[nodiscard]] std::int64_t generation() const;
  // Raises the scope's generation, blocks the group (none: every group) and
  // tells every listener but `source`. Returns the invalidation's token.
  std::int64_t invalidateGeneration(const std::optional<QString>& groupId, const void* source);
  // Ends the block only when it is still this token's.
  void completeInvalidation(const std::optional<QString>& groupId, std::int64_t token);
  [[nodiscard]] bool blocked(const QString& groupId) const;
  // Registering a listener again replaces its callback in its place.
  Listener listen(const void* listener, Listener callback);
  std::optional<Listener> unlisten(const void* listener);

 private:
  // The state shared by all handles over one store instance.
  struct Shared;

  // The state of `store`, made at its first use; it lives as long as the store.
  [[nodiscard]] static std::shared_ptr<Shared> _sharedOf(
      const std::shared_ptr<EncryptedWorkspaceStore>& store);
  // The scope's record when stored for this account and origin, else a fresh
  // one: version, actor, origin, epoch 0, no entries.
  [[nodiscard]] QCoro::Task<Json> _readRecord() const;
  [[nodiscard]] Json _freshRecord() const;
  [[nodiscard]] SerialChain& _chain() const;

  std::shared_ptr<EncryptedWorkspaceStore> _store;
  WorkspaceScope _scope;
  QString _originText;
  // Origin, NUL, user id; names the scope in the shared state.
  QString _scopeKey;
  std::shared_ptr<Shared> _shared;
};

}  // namespace dravel
