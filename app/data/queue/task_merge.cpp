#include "app/data/queue/task_merge.h"

#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <numeric>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "app/models/base/iso8601.h"

namespace dravel {

namespace {

constexpr std::string_view kContentKey = "content";
constexpr std::string_view kDueDateKey = "dueDate";
constexpr std::string_view kSubtasksKey = "subtasks";
constexpr std::string_view kParentTaskIdKey = "parentTaskId";
constexpr std::string_view kOrderKey = "order";
constexpr char kIdKey[] = "id";
constexpr char kStatusKey[] = "status";
constexpr char kTrashStatus[] = "trash";
// Length of a bare date, the part of a date-time that a due date keeps.
constexpr qsizetype kDateLength = 10;

// Keys kept by the server for its own bookkeeping; never compared.
constexpr std::string_view kBookkeepingKeys[] = {"_id",       "__v",         "createdAt",
                                                 "updatedAt", "completedAt", "completion"};
// Lists compared as sets of ids.
constexpr std::string_view kIdSetKeys[] = {"tagIds", "assigneeUserIds"};
// Keys whose empty text means no value.
constexpr std::string_view kEmptyMeansNullKeys[] = {"description", "blockingReason"};
// The keys a merged subtask item may hold, in the order they are written.
constexpr const char* kItemKeys[] = {"id",      "title",   "description",  "status",
                                     "urgency", "dueDate", "parentTaskId", "order"};
// The fields a local edit can win on; "id" and "order" are the server's.
constexpr const char* kMergedItemFields[] = {"title",   "description", "status",
                                             "urgency", "dueDate",     "parentTaskId"};

template <std::size_t N>
bool isOneOf(std::string_view key, const std::string_view (&keys)[N]) {
  return std::find(std::begin(keys), std::end(keys), key) != std::end(keys);
}

bool isBookkeeping(std::string_view key) { return isOneOf(key, kBookkeepingKeys); }

bool isEmptyText(const Json& value) {
  return value.is_string() && value.get_ref<const std::string&>().empty();
}

QString textForm(const Json& value) {
  if (value.is_string()) return json::toQString(value.get_ref<const std::string&>());
  return json::toQString(json::compact(value));
}

std::optional<Json> integralNumber(const Json& value) {
  if (!value.is_number_float()) return std::nullopt;
  const double d = value.get<double>();
  constexpr double kInt64Bound = 9223372036854775808.0;
  if (!std::isfinite(d) || d != std::trunc(d) || d < -kInt64Bound || d >= kInt64Bound) return std::nullopt;
  return Json(static_cast<std::int64_t>(d));
}

std::optional<Json> normalizedDueDate(const std::string& text) {
  static const QRegularExpression bareDate(QStringLiteral("^[0-9]{4}-[0-9]{2}-[0-9]{2}\\z"));
  const QString due = json::toQString(text);
  if (bareDate.match(due).hasMatch()) return Json(text);
  const auto ms = parseIso8601Ms(due);
  if (!ms) return std::nullopt;
  return Json(json::toStd(formatIso8601UtcMs(*ms).left(kDateLength)));
}

const Json& nullJson() {
  static const Json null;
  return null;
}

const Json& valueAt(const Json& map, std::string_view key) {
  const Json* value = json::find(map, key);
  return value == nullptr ? nullJson() : *value;
}

const Json& asObject(const Json& value) {
  static const Json empty = Json::object();
  return value.is_object() ? value : empty;
}

std::string itemId(const Json& item) { return item.at(kIdKey).get<std::string>(); }

bool isItem(const Json& element) {
  const Json* id = json::find(element, kIdKey);
  return id != nullptr && id->is_string();
}

// The subtask items of a list value, in list order.
std::vector<Json> itemsOf(const Json& value) {
  std::vector<Json> items;
  if (!value.is_array()) return items;
  for (const Json& element : value) {
    if (isItem(element)) items.push_back(element);
  }
  return items;
}

// By "order" where it is a number, else by input position; ties keep input order.
std::vector<Json> sortedItems(std::vector<Json> items) {
  std::vector<std::pair<double, std::size_t>> keys;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const Json& order = valueAt(items[i], kOrderKey);
    keys.emplace_back(order.is_number() ? order.get<double>() : static_cast<double>(i), i);
  }
  std::vector<std::size_t> indices(items.size());
  std::iota(indices.begin(), indices.end(), 0);
  std::stable_sort(indices.begin(), indices.end(),
                   [&](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
  std::vector<Json> sorted;
  sorted.reserve(items.size());
  for (std::size_t i : indices) sorted.push_back(std::move(items[i]));
  return sorted;
}

// A later item with the same id replaces an earlier one.
std::unordered_map<std::string, const Json*> indexById(const std::vector<Json>& items) {
  std::unordered_map<std::string, const Json*> index;
  for (const Json& item : items) index[itemId(item)] = &item;
  return index;
}

const Json* lookup(const std::unordered_map<std::string, const Json*>& index, const std::string& id) {
  const auto found = index.find(id);
  return found == index.end() ? nullptr : found->second;
}

// Whether the user changed the relative order of subtasks both lists hold.
bool reordered(const std::vector<Json>& base, const std::vector<Json>& local) {
  std::unordered_set<std::string> baseIds;
  std::unordered_set<std::string> localIds;
  for (const Json& item : base) baseIds.insert(itemId(item));
  for (const Json& item : local) localIds.insert(itemId(item));
  std::vector<std::string> inBaseOrder;
  std::vector<std::string> inLocalOrder;
  for (const Json& item : base) {
    if (localIds.contains(itemId(item))) inBaseOrder.push_back(itemId(item));
  }
  for (const Json& item : local) {
    if (baseIds.contains(itemId(item))) inLocalOrder.push_back(itemId(item));
  }
  return inBaseOrder != inLocalOrder;
}

Json mergeItem(const Json* base, const Json* local, const Json* remote) {
  if (remote == nullptr) return *local;
  if (local == nullptr) return *remote;
  Json merged = *remote;
  for (const char* key : kMergedItemFields) {
    const Json& localValue = valueAt(*local, key);
    if (base != nullptr && fieldEquals(key, valueAt(*base, key), localValue)) continue;
    if (localValue.is_null()) {
      merged.erase(key);
    } else {
      merged[key] = localValue;
    }
  }
  return merged;
}

Json writeItem(const Json& item, const QString& taskId) {
  Json out = Json::object();
  for (const char* key : kItemKeys) {
    const Json& value = valueAt(item, key);
    if (!value.is_null()) out[key] = value;
  }
  const Json& parent = valueAt(item, kParentTaskIdKey);
  out[std::string(kParentTaskIdKey)] = parent.is_null() ? Json(json::toStd(taskId)) : parent;
  return out;
}

// Renumbers the listed subtasks 0, 1, 2, ... unless their orders already strictly increase.
void repairOrder(Json& items) {
  std::vector<Json*> listed;
  for (Json& item : items) {
    const Json& status = valueAt(item, kStatusKey);
    if (!(status.is_string() && status.get_ref<const std::string&>() == kTrashStatus))
      listed.push_back(&item);
  }
  bool increasing = true;
  std::optional<double> previous;
  for (const Json* item : listed) {
    const Json& order = valueAt(*item, kOrderKey);
    if (!order.is_number() || (previous && !(order.get<double>() > *previous))) {
      increasing = false;
      break;
    }
    previous = order.get<double>();
  }
  if (increasing) return;
  std::int64_t next = 0;
  for (Json* item : listed) (*item)[std::string(kOrderKey)] = next++;
}

}  // namespace

Json normalizeField(const Json& value, std::string_view key) {
  if (key == kContentKey) return value.is_null() ? Json("") : value;
  if (key == kDueDateKey && isEmptyText(value)) return nullptr;
  if (isOneOf(key, kEmptyMeansNullKeys) && isEmptyText(value)) return nullptr;
  if (value.is_null()) return nullptr;
  if (value.is_number()) return integralNumber(value).value_or(value);
  if (key == kDueDateKey && value.is_string()) {
    if (auto date = normalizedDueDate(value.get_ref<const std::string&>())) return *date;
  }
  if (value.is_array()) {
    std::vector<Json> elements;
    elements.reserve(value.size());
    for (const Json& element : value) elements.push_back(normalizeField(element, key));
    if (isOneOf(key, kIdSetKeys)) {
      std::vector<std::pair<QString, std::size_t>> forms;
      for (std::size_t i = 0; i < elements.size(); ++i) forms.emplace_back(textForm(elements[i]), i);
      std::stable_sort(forms.begin(), forms.end(),
                       [](const auto& a, const auto& b) { return a.first < b.first; });
      std::vector<Json> sorted;
      for (const auto& [form, i] : forms) sorted.push_back(elements[i]);
      elements = std::move(sorted);
    }
    Json list = Json::array();
    for (Json& element : elements) list.push_back(std::move(element));
    return list;
  }
  if (value.is_object()) {
    std::vector<std::pair<QString, const std::string*>> keys;
    for (auto it = value.begin(); it != value.end(); ++it) {
      if (it.value().is_null() || isBookkeeping(it.key())) continue;
      keys.emplace_back(json::toQString(it.key()), &it.key());
    }
    std::sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    Json map = Json::object();
    for (const auto& [sortKey, name] : keys) map[*name] = normalizeField(value.at(*name), *name);
    return map;
  }
  return value;
}

bool fieldEquals(std::string_view key, const Json& a, const Json& b) {
  return json::compact(normalizeField(a, key)) == json::compact(normalizeField(b, key));
}

bool subtasksEquivalent(const Json& reference, const Json& candidate) {
  if (!candidate.is_array()) return reference.is_null();
  if (!reference.is_null() && !reference.is_array()) return false;
  const std::vector<Json> referenceItems = itemsOf(reference);
  const auto byId = indexById(referenceItems);
  const std::vector<Json> candidateItems = itemsOf(candidate);
  if (byId.size() != candidateItems.size() || candidateItems.size() != candidate.size()) return false;
  // A candidate naming one subtask twice would otherwise stand in for a
  // reference subtask it lacks.
  std::unordered_set<std::string> seen;
  for (const Json& item : candidateItems) {
    const Json* match = lookup(byId, itemId(item));
    if (match == nullptr || !seen.insert(itemId(item)).second) return false;
    for (auto it = item.begin(); it != item.end(); ++it) {
      if (it.value().is_null() || it.key() == kParentTaskIdKey || isBookkeeping(it.key())) continue;
      if (!fieldEquals(it.key(), valueAt(*match, it.key()), it.value())) return false;
    }
  }
  return true;
}

bool taskFieldConfirmed(std::string_view key, const Json& a, const Json& b) {
  return key == kSubtasksKey ? subtasksEquivalent(a, b) : fieldEquals(key, a, b);
}

Json mergeSubtasks(const Json& base, const Json& local, const Json& remote, const QString& taskId) {
  const std::vector<Json> b = sortedItems(itemsOf(base));
  const std::vector<Json> l = sortedItems(itemsOf(local));
  const std::vector<Json> r = sortedItems(itemsOf(remote));
  const auto baseById = indexById(b);
  const auto localById = indexById(l);
  const auto remoteById = indexById(r);
  // Added on either side, or kept by both; a side that removed a base subtask wins.
  const auto alive = [&](const std::string& id) {
    return !baseById.contains(id) || (localById.contains(id) && remoteById.contains(id));
  };

  const bool localOrderWins = reordered(b, l);
  const std::vector<Json>& primary = localOrderWins ? l : r;
  const std::vector<Json>& secondary = localOrderWins ? r : l;

  std::vector<std::string> sequence;
  std::unordered_set<std::string> inSequence;
  for (const Json& item : primary) {
    const std::string id = itemId(item);
    if (!alive(id)) continue;
    sequence.push_back(id);
    inSequence.insert(id);
  }
  const std::unordered_set<std::string> fixed = inSequence;
  std::unordered_set<std::string> secondaryIds;
  for (const Json& item : secondary) secondaryIds.insert(itemId(item));

  // Each subtask only the secondary side has goes after its predecessor
  // there, past the primary-only subtasks that follow that predecessor.
  std::optional<std::string> previous;
  for (const Json& item : secondary) {
    const std::string id = itemId(item);
    if (!alive(id)) continue;
    if (!inSequence.contains(id)) {
      std::size_t at = 0;
      if (previous) {
        const auto found = std::find(sequence.begin(), sequence.end(), *previous);
        if (found != sequence.end()) at = static_cast<std::size_t>(found - sequence.begin()) + 1;
      }
      while (at < sequence.size() && fixed.contains(sequence[at]) && !secondaryIds.contains(sequence[at]))
        ++at;
      sequence.insert(sequence.begin() + static_cast<std::ptrdiff_t>(at), id);
      inSequence.insert(id);
    }
    previous = id;
  }

  Json merged = Json::array();
  for (const std::string& id : sequence) {
    const Json item = mergeItem(lookup(baseById, id), lookup(localById, id), lookup(remoteById, id));
    merged.push_back(writeItem(item, taskId));
  }
  repairOrder(merged);
  return merged;
}

RebasedTaskPatch rebaseTaskPatch(const Json& base, const Json& patch, const Json& remote,
                                 const QString& taskId) {
  const Json& baseMap = asObject(base);
  const Json& patchMap = asObject(patch);
  const Json& remoteMap = asObject(remote);

  RebasedTaskPatch rebased;
  for (auto it = baseMap.begin(); it != baseMap.end(); ++it) {
    if (!patchMap.contains(it.key())) rebased.base[it.key()] = it.value();
  }
  for (auto it = patchMap.begin(); it != patchMap.end(); ++it) {
    const std::string& key = it.key();
    const Json& p = it.value();
    const Json& r = valueAt(remoteMap, key);
    if (key == kSubtasksKey) {
      Json merged = mergeSubtasks(valueAt(baseMap, key), p, r, taskId);
      if (subtasksEquivalent(r, merged)) continue;
      rebased.patch[key] = std::move(merged);
      rebased.base[key] = r.is_null() ? Json::array() : r;
      continue;
    }
    if (fieldEquals(key, r, p)) continue;
    if (baseMap.contains(key) && fieldEquals(key, baseMap.at(key), p)) continue;
    rebased.patch[key] = p;
    rebased.base[key] = r;
  }
  return rebased;
}

}  // namespace dravel
