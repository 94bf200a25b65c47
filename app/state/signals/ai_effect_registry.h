// The short visual effects of what assistants change: marks that live
// events leave for the views that show the changed thing, taken once.
#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "app/models/json/json.h"
#include "app/models/records/workflow_item.h"
#include "app/platform/clock.h"

namespace dravel {

enum class AiEffectKind { appear, move, note, subtaskProgress };

// The enumerator's name, as the log lines write it.
[[nodiscard]] QString aiEffectKindName(AiEffectKind kind);

// Done and total subtasks.
using SubtaskCounts = std::pair<int, int>;

// Notifies nobody: a mark waits until a view with its key takes it or it is
// too old. Expiry is tested inside the operations only; there are no timers.
class AiEffectRegistry {
 public:
  static constexpr std::int64_t kMarkLifetimeMs = 8'000;
  static constexpr std::int64_t kAgentTaskLifetimeMs = 90'000;
  static constexpr std::int64_t kDeferredLifetimeMs = 90'000;

  explicit AiEffectRegistry(const Clock& clock = SystemClock::instance());

  void mark(const QString& key, AiEffectKind kind);
  // Removes the key's mark; its kind when the mark was still valid.
  [[nodiscard]] std::optional<AiEffectKind> take(const QString& key);
  void unmark(const QString& key);
  [[nodiscard]] bool isEmpty() const { return _marks.empty(); }

  // Keeps a note preview waiting for its workflow row; nothing when the
  // created-at text does not parse.
  void defer(const QString& key, const std::optional<QString>& createdAt);
  // Turns a waiting key of the same instant into a note mark.
  [[nodiscard]] bool markIfDeferred(const QString& key, const std::optional<QString>& createdAt);
  void noteAgentTask(const QString& taskId);
  // `originKind` is "agent", "human" or none.
  void markWorkflowChange(const std::vector<WorkflowRef>& previous, const std::vector<WorkflowRef>& next,
                          const std::optional<QString>& originKind);
  // `task` is the event's JSON task, `origin` its actor origin.
  bool markSubtaskProgress(const Json& task, const Json& origin,
                           const std::optional<SubtaskCounts>& previous);
  void clear();

  [[nodiscard]] static QString noteKey(const QString& noteId);
  [[nodiscard]] static QString notePreviewKey(const QString& type, const QString& id);
  [[nodiscard]] static QString focusNoteKey(const QString& type, const QString& id);
  [[nodiscard]] static QString workflowKey(const QString& type, const QString& id);
  [[nodiscard]] static QString subtaskProgressKey(const QString& taskId);

  // "agent" or "human" when the origin is an object of exactly that kind.
  [[nodiscard]] static std::optional<QString> kindOf(const Json& origin);
  [[nodiscard]] static std::optional<QString> creationKind(const Json& entity);
  // None unless `subtasks` is a list; trashed and non-object items do not count.
  [[nodiscard]] static std::optional<SubtaskCounts> subtaskCounts(const Json& subtasks);
  // The fewest refs whose movement explains the new order, in the new order.
  [[nodiscard]] static std::vector<WorkflowRef> movedRefs(const std::vector<WorkflowRef>& previous,
                                                          const std::vector<WorkflowRef>& next);

 private:
  struct Mark {
    AiEffectKind kind;
    std::int64_t markedAtMs;
  };
  struct Deferred {
    std::int64_t createdAtMs;
    std::int64_t deferredAtMs;
  };
  // Insertion order is kept; a key holds at most one entry.
  template <typename V>
  using OrderedMap = std::vector<std::pair<QString, V>>;

  template <typename V>
  static void _put(OrderedMap<V>& map, const QString& key, V value);
  template <typename V>
  static std::optional<V> _removeKey(OrderedMap<V>& map, const QString& key);

  const Clock& _clock;
  OrderedMap<Mark> _marks;
  OrderedMap<std::int64_t> _agentTasks;
  OrderedMap<Deferred> _deferred;
};

}  // namespace dravel
