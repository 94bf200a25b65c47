#include "app/state/local/recent_items.h"

#include <algorithm>

namespace dravel {

namespace {

std::vector<RecentItem> readItems(const std::optional<Json>& content) {
  std::vector<RecentItem> items;
  if (!content || !content->is_array()) return items;
  for (const Json& row : *content) {
    const std::optional<QString> kind = row.is_object() ? json::stringIfString(row, "kind") : std::nullopt;
    const std::optional<QString> id = row.is_object() ? json::stringIfString(row, "id") : std::nullopt;
    if (!kind || !id || kind->isEmpty() || id->isEmpty()) continue;
    items.push_back({*kind, *id});
  }
  return items;
}

// Keeps the first of each pair and at most the limit.
void normalise(std::vector<RecentItem>& items) {
  std::vector<RecentItem> kept;
  for (RecentItem& item : items) {
    if (std::find(kept.begin(), kept.end(), item) != kept.end()) continue;
    kept.push_back(std::move(item));
    if (static_cast<int>(kept.size()) == RecentItems::kMaxItems) break;
  }
  items = std::move(kept);
}

}  // namespace

RecentItems::RecentItems(StorageFolderProvider folder)
    : _file(std::make_unique<DevicePreferenceFile>(QString::fromLatin1(kRecentItemsFileName),
                                                   std::move(folder))) {}

RecentItems& RecentItems::instance() {
  static RecentItems items;
  return items;
}

QCoro::Task<> RecentItems::load() {
  return _file->loadOnce([this](std::optional<Json> content) {
    std::vector<RecentItem> merged = std::move(_items);
    for (RecentItem& item : readItems(content)) merged.push_back(std::move(item));
    normalise(merged);
    _items = std::move(merged);
  });
}

void RecentItems::add(const QString& kind, const QString& id) {
  std::vector<RecentItem> next{{kind, id}};
  next.insert(next.end(), _items.begin(), _items.end());
  normalise(next);
  _items = std::move(next);
  _changed();
}

void RecentItems::replaceId(const QString& kind, const QString& oldId, const QString& newId) {
  if (oldId == newId) return;
  const RecentItem old{kind, oldId};
  if (std::find(_items.begin(), _items.end(), old) == _items.end()) return;
  const RecentItem replacement{kind, newId};
  std::erase(_items, replacement);
  std::replace(_items.begin(), _items.end(), old, replacement);
  normalise(_items);
  _changed();
}

void RecentItems::remove(const QString& kind, const QString& id) {
  if (std::erase(_items, RecentItem{kind, id}) > 0) _changed();
}

void RecentItems::clear() { _items.clear(); }

void RecentItems::_changed() {
  Json rows = Json::array();
  for (const RecentItem& item : _items)
    rows.push_back({{"kind", json::toStd(item.kind)}, {"id", json::toStd(item.id)}});
  _file->write(rows);
}

}  // namespace dravel
