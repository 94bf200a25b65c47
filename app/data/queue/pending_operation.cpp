#include "app/data/queue/pending_operation.h"

#include <array>
#include <string>
#include <utility>

#include "app/data/aes_gcm.h"
#include "app/models/base/errors.h"

namespace dravel {

namespace {

constexpr int kOperationIdBytes = 16;

constexpr std::array<std::pair<PendingKind, const char*>, 3> kKindNames{{
    {PendingKind::task, "task"},
    {PendingKind::document, "document"},
    {PendingKind::action, "action"},
}};

constexpr std::array<std::pair<PendingPhase, const char*>, 6> kPhaseNames{{
    {PendingPhase::queued, "queued"},
    {PendingPhase::sending, "sending"},
    {PendingPhase::uncertain, "uncertain"},
    {PendingPhase::conflict, "conflict"},
    {PendingPhase::denied, "denied"},
    {PendingPhase::parked, "parked"},
}};

template <typename E, std::size_t N>
QString nameOf(const std::array<std::pair<E, const char*>, N>& names, E value) {
  for (const auto& [entry, name] : names) {
    if (entry == value) return QString::fromLatin1(name);
  }
  return {};
}

template <typename E, std::size_t N>
std::optional<E> valueOf(const std::array<std::pair<E, const char*>, N>& names, QStringView text) {
  for (const auto& [entry, name] : names) {
    if (text == QLatin1String(name)) return entry;
  }
  return std::nullopt;
}

// A text naming one value of the enumeration; anything else fails the row.
template <typename E, std::size_t N>
E requiredName(const Json& row, const char* key, const std::array<std::pair<E, const char*>, N>& names) {
  const auto value = valueOf(names, json::requiredString(row, key));
  if (!value) throw FormatError(std::string(key) + ": unknown name");
  return *value;
}

Json requiredObject(const Json& row, const char* key) {
  const Json* value = json::find(row, key);
  if (value == nullptr || !value->is_object()) throw FormatError(std::string(key) + ": required object");
  return *value;
}

std::optional<std::int64_t> integerIfInteger(const Json& row, const char* key) {
  const Json* value = json::find(row, key);
  return value == nullptr ? std::nullopt : json::integerOnly(*value);
}

}  // namespace

QString pendingKindName(PendingKind kind) { return nameOf(kKindNames, kind); }
std::optional<PendingKind> pendingKindFromName(QStringView name) { return valueOf(kKindNames, name); }
QString pendingPhaseName(PendingPhase phase) { return nameOf(kPhaseNames, phase); }
std::optional<PendingPhase> pendingPhaseFromName(QStringView name) { return valueOf(kPhaseNames, name); }

PendingOperation PendingOperation::fromJson(const Json& row) {
  if (!row.is_object()) throw FormatError("pending operation: required object");
  PendingOperation op;
  op.id = json::requiredString(row, "id");
  op.resourceId = json::requiredString(row, "resourceId");
  op.kind = requiredName(row, "kind", kKindNames);
  op.patch = requiredObject(row, "patch");
  op.base = requiredObject(row, "base");
  if (const Json* drafts = json::find(row, "formDrafts"); drafts != nullptr && drafts->is_object()) {
    op.formDrafts = *drafts;
  }
  op.phase = requiredName(row, "phase", kPhaseNames);
  op.payloadHash = json::stringOrNull(row, "payloadHash");
  op.attempts = integerIfInteger(row, "attempts").value_or(0);
  op.nextAttemptAt = integerIfInteger(row, "nextAttemptAt");
  op.parkCode = json::stringOrNull(row, "parkCode");
  return op;
}

Json PendingOperation::toJson() const {
  Json row = Json::object();
  row["id"] = json::toStd(id);
  row["resourceId"] = json::toStd(resourceId);
  row["kind"] = json::toStd(pendingKindName(kind));
  row["patch"] = patch;
  row["base"] = base;
  row["phase"] = json::toStd(pendingPhaseName(phase));
  json::putIf(row, "payloadHash", payloadHash);
  if (formDrafts) row["formDrafts"] = *formDrafts;
  if (attempts != 0) row["attempts"] = attempts;
  if (nextAttemptAt) row["nextAttemptAt"] = *nextAttemptAt;
  json::putIf(row, "parkCode", parkCode);
  return row;
}

const std::string& PendingOperation::jsonText() const {
  return _text.get([this] {
    try {
      return toJson().dump();
    } catch (const Json::exception& error) {
      // As the store reports a record it cannot encode.
      throw FormatError(std::string("record content: ") + error.what());
    }
  });
}

PendingOperation PendingOperation::copy(const PendingOperationChanges& changes) const {
  PendingOperation next = *this;
  if (changes.attempts) next.attempts = *changes.attempts;
  if (changes.base) next.base = *changes.base;
  if (changes.formDrafts) next.formDrafts = *changes.formDrafts;
  if (changes.nextAttemptAt) next.nextAttemptAt = *changes.nextAttemptAt;
  if (changes.parkCode) next.parkCode = *changes.parkCode;
  if (changes.patch) next.patch = *changes.patch;
  if (changes.phase) next.phase = *changes.phase;
  if (changes.resourceId) next.resourceId = *changes.resourceId;
  if (changes.clearRetry) {
    next.attempts = 0;
    next.nextAttemptAt.reset();
    next.parkCode.reset();
  }
  return next;
}

QString newPendingOperationId() {
  return QString::fromLatin1(aes_gcm::randomBytes(kOperationIdBytes).toHex());
}

}  // namespace dravel
