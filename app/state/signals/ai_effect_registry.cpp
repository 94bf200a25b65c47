#include "app/state/signals/ai_effect_registry.h"

#include <QHash>
#include <QSet>
#include <algorithm>

#include "app/models/base/iso8601.h"
#include "app/platform/diagnostics.h"

namespace dravel {

namespace {

constexpr char kAgent[] = "agent";
constexpr char kHuman[] = "human";
constexpr char kTaskRefType[] = "task";

void logExpired(const QString& key, bool deferred = false) {
  syncDiag(QStringLiteral("ai expired key=") + key +
           (deferred ? QStringLiteral(" deferred=true") : QString()));
}

}  // namespace

QString aiEffectKindName(AiEffectKind kind) {
  switch (kind) {
    case AiEffectKind::appear:
      return QStringLiteral("appear");
    case AiEffectKind::move:
      return QStringLiteral("move");
    case AiEffectKind::note:
      return QStringLiteral("note");
    case AiEffectKind::subtaskProgress:
      return QStringLiteral("subtaskProgress");
  }
  return {};
}

AiEffectRegistry::AiEffectRegistry(const Clock& clock) : _clock(clock) {}

template <typename V>
void AiEffectRegistry::_put(OrderedMap<V>& map, const QString& key, V value) {
  const auto found =
      std::find_if(map.begin(), map.end(), [&](const auto& entry) { return entry.first == key; });
  if (found != map.end()) {
    found->second = std::move(value);
  } else {
    map.emplace_back(key, std::move(value));
  }
}

template <typename V>
std::optional<V> AiEffectRegistry::_removeKey(OrderedMap<V>& map, const QString& key) {
  const auto found =
      std::find_if(map.begin(), map.end(), [&](const auto& entry) { return entry.first == key; });
  if (found == map.end()) return std::nullopt;
  V value = std::move(found->second);
  map.erase(found);
  return value;
}

void AiEffectRegistry::mark(const QString& key, AiEffectKind kind) {
  const std::int64_t now = _clock.nowMs();
  std::erase_if(_marks, [&](const auto& entry) {
    if (now - entry.second.markedAtMs <= kMarkLifetimeMs) return false;
    logExpired(entry.first);
    return true;
  });
  _put(_marks, key, Mark{kind, now});
  syncDiag(QStringLiteral("ai marked key=") + key + QStringLiteral(" kind=") + aiEffectKindName(kind));
}

std::optional<AiEffectKind> AiEffectRegistry::take(const QString& key) {
  if (_marks.empty()) return std::nullopt;
  const std::optional<Mark> mark = _removeKey(_marks, key);
  if (!mark) return std::nullopt;
  if (_clock.nowMs() - mark->markedAtMs <= kMarkLifetimeMs) {
    syncDiag(QStringLiteral("ai consumed key=") + key);
    return mark->kind;
  }
  logExpired(key);
  return std::nullopt;
}

void AiEffectRegistry::unmark(const QString& key) { (void)_removeKey(_marks, key); }

void AiEffectRegistry::defer(const QString& key, const std::optional<QString>& createdAt) {
  const std::optional<std::int64_t> instant = parseIso8601Ms(createdAt.value_or(QString()));
  if (!instant) return;
  const std::int64_t now = _clock.nowMs();
  std::erase_if(_deferred,
                [&](const auto& entry) { return now - entry.second.deferredAtMs > kDeferredLifetimeMs; });
  _put(_deferred, key, Deferred{*instant, now});
  syncDiag(QStringLiteral("ai deferred key=") + key);
}

bool AiEffectRegistry::markIfDeferred(const QString& key, const std::optional<QString>& createdAt) {
  const auto found =
      std::find_if(_deferred.begin(), _deferred.end(), [&](const auto& entry) { return entry.first == key; });
  if (found == _deferred.end()) return false;
  const std::optional<std::int64_t> instant = parseIso8601Ms(createdAt.value_or(QString()));
  if (!instant || *instant != found->second.createdAtMs) return false;
  const std::int64_t deferredAt = found->second.deferredAtMs;
  _deferred.erase(found);
  if (_clock.nowMs() - deferredAt <= kDeferredLifetimeMs) {
    mark(key, AiEffectKind::note);
    return true;
  }
  logExpired(key, true);
  return false;
}

void AiEffectRegistry::noteAgentTask(const QString& taskId) {
  const std::int64_t now = _clock.nowMs();
  std::erase_if(_agentTasks, [&](const auto& entry) { return now - entry.second > kAgentTaskLifetimeMs; });
  _put(_agentTasks, taskId, now);
}

void AiEffectRegistry::markWorkflowChange(const std::vector<WorkflowRef>& previous,
                                          const std::vector<WorkflowRef>& next,
                                          const std::optional<QString>& originKind) {
  if (originKind == QLatin1String(kHuman)) return;
  const bool byAgent = originKind == QLatin1String(kAgent);
  QSet<WorkflowRef> known(previous.begin(), previous.end());
  const std::int64_t now = _clock.nowMs();
  for (const WorkflowRef& ref : next) {
    if (known.contains(ref)) continue;
    bool appear = byAgent;
    if (!appear && ref.type == QLatin1String(kTaskRefType)) {
      const auto noted = std::find_if(_agentTasks.begin(), _agentTasks.end(),
                                      [&](const auto& entry) { return entry.first == ref.itemId; });
      appear = noted != _agentTasks.end() && now - noted->second <= kAgentTaskLifetimeMs;
    }
    if (appear) mark(workflowKey(ref.type, ref.itemId), AiEffectKind::appear);
  }
  if (!byAgent) return;
  for (const WorkflowRef& ref : movedRefs(previous, next))
    mark(workflowKey(ref.type, ref.itemId), AiEffectKind::move);
}

bool AiEffectRegistry::markSubtaskProgress(const Json& task, const Json& origin,
                                           const std::optional<SubtaskCounts>& previous) {
  if (kindOf(origin) != QLatin1String(kAgent) || !task.is_object()) return false;
  const Json* id = json::find(task, "id");
  if (id == nullptr || !id->is_string()) return false;
  const Json* subtasks = json::find(task, "subtasks");
  const std::optional<SubtaskCounts> counts = subtasks != nullptr ? subtaskCounts(*subtasks) : std::nullopt;
  if (!counts || !previous || counts->first == previous->first) return false;
  mark(subtaskProgressKey(json::toQString(id->get<std::string>())), AiEffectKind::subtaskProgress);
  return true;
}

void AiEffectRegistry::clear() {
  _marks.clear();
  _agentTasks.clear();
  _deferred.clear();
}

QString AiEffectRegistry::noteKey(const QString& noteId) { return QStringLiteral("note:") + noteId; }

QString AiEffectRegistry::notePreviewKey(const QString& type, const QString& id) {
  return QStringLiteral("wfnote:") + type + u':' + id;
}

QString AiEffectRegistry::focusNoteKey(const QString& type, const QString& id) {
  return QStringLiteral("focusnote:") + type + u':' + id;
}

QString AiEffectRegistry::workflowKey(const QString& type, const QString& id) {
  return QStringLiteral("wf:") + type + u':' + id;
}

QString AiEffectRegistry::subtaskProgressKey(const QString& taskId) {
  return QStringLiteral("subtasks:task:") + taskId;
}

std::optional<QString> AiEffectRegistry::kindOf(const Json& origin) {
  if (!origin.is_object()) return std::nullopt;
  const Json* kind = json::find(origin, "kind");
  if (kind == nullptr || !kind->is_string()) return std::nullopt;
  const QString text = json::toQString(kind->get<std::string>());
  if (text == QLatin1String(kAgent) || text == QLatin1String(kHuman)) return text;
  return std::nullopt;
}

std::optional<QString> AiEffectRegistry::creationKind(const Json& entity) {
  if (!entity.is_object()) return std::nullopt;
  const Json* origin = json::find(entity, "creationOrigin");
  return origin != nullptr ? kindOf(*origin) : std::nullopt;
}

std::optional<SubtaskCounts> AiEffectRegistry::subtaskCounts(const Json& subtasks) {
  if (!subtasks.is_array()) return std::nullopt;
  SubtaskCounts counts{0, 0};
  for (const Json& item : subtasks) {
    if (!item.is_object()) continue;
    const Json* status = json::find(item, "status");
    const bool isText = status != nullptr && status->is_string();
    if (isText && *status == "trash") continue;
    ++counts.second;
    if (isText && *status == "completed") ++counts.first;
  }
  return counts;
}

std::vector<WorkflowRef> AiEffectRegistry::movedRefs(const std::vector<WorkflowRef>& previous,
                                                     const std::vector<WorkflowRef>& next) {
  QHash<WorkflowRef, int> positions;
  for (int i = 0; i < static_cast<int>(previous.size()); ++i) positions.insert(previous[i], i);
  std::vector<WorkflowRef> common;
  std::vector<int> sequence;
  for (const WorkflowRef& ref : next) {
    const auto found = positions.constFind(ref);
    if (found == positions.constEnd()) continue;
    common.push_back(ref);
    sequence.push_back(*found);
  }
  if (common.size() < 2) return {};

  // Patience sorting: the tops of the piles as positions in `sequence`, and
  // for each position the top of the pile before it when it was placed.
  std::vector<int> tops;
  std::vector<int> predecessor(sequence.size(), -1);
  for (int k = 0; k < static_cast<int>(sequence.size()); ++k) {
    int low = 0;
    int high = static_cast<int>(tops.size());
    while (low < high) {
      const int mid = (low + high) / 2;
      if (sequence[tops[mid]] < sequence[k]) {
        low = mid + 1;
      } else {
        high = mid;
      }
    }
    if (low > 0) predecessor[k] = tops[low - 1];
    if (low == static_cast<int>(tops.size())) {
      tops.push_back(k);
    } else {
      tops[low] = k;
    }
  }
  std::vector<bool> kept(sequence.size(), false);
  for (int k = tops.back(); k >= 0; k = predecessor[k]) kept[k] = true;

  std::vector<WorkflowRef> moved;
  for (size_t k = 0; k < common.size(); ++k) {
    if (!kept[k]) moved.push_back(common[k]);
  }
  return moved;
}

}  // namespace dravel
