#include "app/data/store/editor_quarantine_store.h"

#include <map>
#include <utility>

#include "app/data/store/encrypted_workspace_store.h"
#include "app/models/base/errors.h"
#include "app/models/json/json.h"
#include "app/platform/serial_chain.h"

namespace dravel {

struct EditorQuarantineStore::Shared {
  std::shared_ptr<WorkspaceStore> store;
  WorkspaceScope scope;
  CurrencyTest isCurrent;
  AccessTest canAccess;
};

namespace {

// One order per store object, so separate views never interleave a
// read-change-write; the tail does not keep the store alive.
std::shared_ptr<SerialChain> tailOf(const std::shared_ptr<WorkspaceStore>& store) {
  static std::map<std::weak_ptr<WorkspaceStore>, std::shared_ptr<SerialChain>, std::owner_less<>> tails;
  std::erase_if(tails, [](const auto& entry) { return entry.first.expired(); });
  auto& tail = tails[store];
  if (!tail) tail = std::make_shared<SerialChain>();
  return tail;
}

bool isPositiveVersion(const Json& value, std::int64_t minimum) {
  return value.is_number_integer() && value.get<std::int64_t>() >= minimum;
}

std::string resourceKey(const QString& kind, const QString& id) {
  return json::toStd(kind + QLatin1Char(':') + id);
}

}  // namespace

EditorQuarantineStore::EditorQuarantineStore(std::shared_ptr<WorkspaceStore> store, WorkspaceScope scope,
                                             CurrencyTest isCurrent, AccessTest canAccess)
    : _shared(std::make_shared<Shared>(
          Shared{std::move(store), std::move(scope), std::move(isCurrent), std::move(canAccess)})) {}

namespace {

template <typename S>
void requireAccess(const S& shared, const QString& kind, const QString& id) {
  const bool kindKnown = kind == QLatin1String("task") || kind == QLatin1String("document");
  if (!shared.isCurrent || !shared.isCurrent() || !kindKnown || id.isEmpty() || !shared.canAccess ||
      !shared.canAccess(kind, id))
    throw StoreStateError(QString::fromUtf8(kQuarantineAccessDenied));
}

// The record with copies of its two maps, or an empty one.
template <typename S>
QCoro::Task<Json> loadRecord(std::shared_ptr<S> shared, QString kind, QString id) {
  requireAccess(*shared, kind, id);
  auto reading = shared->store->read(shared->scope, QString::fromLatin1(kEditorQuarantineRecord));
  const std::optional<Json> stored = co_await std::move(reading);
  requireAccess(*shared, kind, id);
  Json record = {{"version", 1}, {"records", Json::object()}, {"versions", Json::object()}};
  if (stored) {
    const Json* version = json::find(*stored, "version");
    const Json* records = json::find(*stored, "records");
    const Json* versions = json::find(*stored, "versions");
    if (!stored->is_object() || version == nullptr || !version->is_number_integer() ||
        version->get<std::int64_t>() != 1 || records == nullptr || !records->is_object() ||
        versions == nullptr || !versions->is_object())
      throw FormatError(kQuarantineInvalid);
    record["records"] = *records;
    record["versions"] = *versions;
  }
  co_return record;
}

template <typename S>
QCoro::Task<> writeRecord(std::shared_ptr<S> shared, QString kind, QString id, Json record) {
  requireAccess(*shared, kind, id);
  auto writing = shared->store->writeAtomic(shared->scope, QString::fromLatin1(kEditorQuarantineRecord),
                                            std::move(record));
  co_await std::move(writing);
  // A write that outlived the session stays written, but its answer is void.
  requireAccess(*shared, kind, id);
}

}  // namespace

QCoro::Task<std::optional<EditorQuarantine>> EditorQuarantineStore::read(QString kind, QString id) {
  auto shared = _shared;
  auto step = [shared, kind, id]() -> QCoro::Task<std::optional<EditorQuarantine>> {
    auto loading = loadRecord(shared, kind, id);
    const Json record = co_await std::move(loading);
    const std::string key = resourceKey(kind, id);
    const Json* entry = json::find(record["records"], key);
    std::optional<EditorQuarantine> found;
    if (entry != nullptr && !entry->is_null()) {
      const Json* html = entry->is_object() ? json::find(*entry, "html") : nullptr;
      const Json* version = entry->is_object() ? json::find(*entry, "version") : nullptr;
      const Json* last = json::find(record["versions"], key);
      if (html == nullptr || !html->is_string() || version == nullptr || !isPositiveVersion(*version, 1) ||
          last == nullptr || *last != *version)
        throw FormatError(kQuarantineInvalid);
      found = EditorQuarantine{json::toQString(html->get<std::string>()), version->get<std::int64_t>()};
    }
    requireAccess(*shared, kind, id);
    co_return found;
  };
  auto running = tailOf(_shared->store)->run(std::move(step));
  auto result = co_await std::move(running);
  co_return result;
}

QCoro::Task<std::int64_t> EditorQuarantineStore::save(QString kind, QString id, QString html) {
  auto shared = _shared;
  auto step = [shared, kind, id, html]() -> QCoro::Task<std::int64_t> {
    auto loading = loadRecord(shared, kind, id);
    Json record = co_await std::move(loading);
    const std::string key = resourceKey(kind, id);
    const Json* last = json::find(record["versions"], key);
    if (last != nullptr && !isPositiveVersion(*last, 0)) throw FormatError(kQuarantineVersionInvalid);
    const std::int64_t next = (last != nullptr ? last->get<std::int64_t>() : 0) + 1;
    record["versions"][key] = next;
    record["records"][key] = Json{{"html", json::toStd(html)}, {"version", next}};
    auto writing = writeRecord(shared, kind, id, std::move(record));
    co_await std::move(writing);
    co_return next;
  };
  auto running = tailOf(_shared->store)->run(std::move(step));
  const std::int64_t version = co_await std::move(running);
  co_return version;
}

QCoro::Task<bool> EditorQuarantineStore::discard(QString kind, QString id, std::int64_t version) {
  auto shared = _shared;
  auto step = [shared, kind, id, version]() -> QCoro::Task<bool> {
    auto loading = loadRecord(shared, kind, id);
    Json record = co_await std::move(loading);
    const std::string key = resourceKey(kind, id);
    const Json* entry = json::find(record["records"], key);
    const Json* stored = entry != nullptr && entry->is_object() ? json::find(*entry, "version") : nullptr;
    if (stored == nullptr || !stored->is_number_integer() || stored->get<std::int64_t>() != version)
      co_return false;
    // The version stays behind so the resource never hands one out twice.
    record["records"].erase(key);
    auto writing = writeRecord(shared, kind, id, std::move(record));
    co_await std::move(writing);
    co_return true;
  };
  auto running = tailOf(_shared->store)->run(std::move(step));
  const bool removed = co_await std::move(running);
  co_return removed;
}

}  // namespace dravel
