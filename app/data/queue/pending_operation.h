// One write held by the durable queue until the server confirms it: what it
// changes, what the server held before, where it stands and how it retries.
#pragma once

#include <QString>
#include <QStringView>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "app/models/json/json.h"

namespace dravel {

// Stored by name; the order is the order of the names.
enum class PendingKind { task, document, action };

enum class PendingPhase { queued, sending, uncertain, conflict, denied, parked };

[[nodiscard]] QString pendingKindName(PendingKind kind);
[[nodiscard]] std::optional<PendingKind> pendingKindFromName(QStringView name);
[[nodiscard]] QString pendingPhaseName(PendingPhase phase);
[[nodiscard]] std::optional<PendingPhase> pendingPhaseFromName(QStringView name);

// The fields a copy replaces; an empty member keeps the old value. With
// `clearRetry` the copy has no attempts, next attempt or park code, whatever
// else is given. Members in the order of designated initialisers. Inside a
// coroutine, name the changes before a co_await that uses them: GCC 12
// mishandles braced aggregate temporaries in a full-expression with co_await.
struct PendingOperationChanges {
  std::optional<std::int64_t> attempts{};
  std::optional<Json> base{};
  bool clearRetry = false;
  std::optional<Json> formDrafts{};
  std::optional<std::int64_t> nextAttemptAt{};
  std::optional<QString> parkCode{};
  std::optional<Json> patch{};
  std::optional<PendingPhase> phase{};
  std::optional<QString> resourceId{};
};

// The compact JSON text of one operation, made on first use. A copy, a move
// or an assignment starts without it: the fields it was made from are about
// to change, or already have. Never part of a comparison.
class PendingOperationText {
 public:
  PendingOperationText() = default;
  PendingOperationText(const PendingOperationText&) noexcept {}
  PendingOperationText& operator=(const PendingOperationText&) noexcept {
    _text.store(nullptr, std::memory_order_release);
    return *this;
  }
  ~PendingOperationText() = default;

  // The text `encode` makes, made once; safe to call from several threads.
  template <typename F>
  [[nodiscard]] const std::string& get(F encode) const {
    std::shared_ptr<const std::string> text = _text.load(std::memory_order_acquire);
    if (!text) {
      auto made = std::make_shared<const std::string>(encode());
      // A racing thread may have stored its own copy first; both are equal.
      if (_text.compare_exchange_strong(text, made, std::memory_order_acq_rel)) text = std::move(made);
    }
    return *text;
  }

  friend bool operator==(const PendingOperationText&, const PendingOperationText&) { return true; }

 private:
  mutable std::atomic<std::shared_ptr<const std::string>> _text;
};

struct PendingOperation {
  // 32 lowercase hex digits, made once when the write is queued.
  QString id;
  // The task or document id ("tmp_…" while unconfirmed), or an action's key.
  QString resourceId;
  PendingKind kind = PendingKind::task;
  // Task and document operations: the fields to write; actions: the body.
  Json patch = Json::object();
  // The expected server values, or an action's path, method, receipt, meta.
  Json base = Json::object();
  // Task operations only: the entity-form drafts the write completes.
  std::optional<Json> formDrafts;
  PendingPhase phase = PendingPhase::queued;
  // Actions only: SHA-256 of the body's compact JSON text, standard base64.
  std::optional<QString> payloadHash;
  std::int64_t attempts = 0;
  // Milliseconds since the epoch before which it is not tried again.
  std::optional<std::int64_t> nextAttemptAt;
  std::optional<QString> parkCode;

  // Strict for id, resourceId, kind, phase, patch and base (FormatError);
  // a formDrafts that is not an object, or attempts and nextAttemptAt that
  // are not integers, read as absent.
  [[nodiscard]] static PendingOperation fromJson(const Json& row);
  // id, resourceId, kind, patch, base, phase, then only what is set:
  // payloadHash, formDrafts, attempts (when not 0), nextAttemptAt, parkCode.
  [[nodiscard]] Json toJson() const;
  // The compact text of toJson(), kept with this value once made. The queue
  // holds its operations as shared const values and every change makes a new
  // one through copy, so the text always matches the fields; change no field
  // of a value whose text was taken.
  [[nodiscard]] const std::string& jsonText() const;
  // id, kind and payloadHash are always kept.
  [[nodiscard]] PendingOperation copy(const PendingOperationChanges& changes) const;

  friend bool operator==(const PendingOperation&, const PendingOperation&) = default;

 private:
  PendingOperationText _text;
};

// A fresh operation id: 16 bytes of the secure random source as hex digits.
[[nodiscard]] QString newPendingOperationId();

}  // namespace dravel
