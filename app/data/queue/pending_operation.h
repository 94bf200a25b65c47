// One write held by the durable queue until the server confirms it: what it
// changes, what the server held before, where it stands and how it retries.
#pragma once

#include <QString>
#include <QStringView>
#include <cstdint>
#include <optional>

#include "app/models/json.h"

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
  // id, kind and payloadHash are always kept.
  [[nodiscard]] PendingOperation copy(const PendingOperationChanges& changes) const;

  friend bool operator==(const PendingOperation&, const PendingOperation&) = default;
};

// A fresh operation id: 16 bytes of the secure random source as hex digits.
[[nodiscard]] QString newPendingOperationId();

}  // namespace dravel
