// The AI signals currently valid for the signed-in user in one window: loaded
// from the server, kept current by live events, pruned at their expiry and
// dismissed on the server; new signals are marked fresh once for a pulse.
#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QSet>
#include <QString>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <tuple>
#include <vector>

#include "app/data/dravel_repository.h"
#include "app/models/json/json.h"
#include "app/models/records/task_signal.h"
#include "app/platform/clock.h"

namespace dravel {

// One signal slot: a task, or a subtask of it.
struct TaskSignalKey {
  QString taskId;
  std::optional<QString> subtaskId;

  friend bool operator==(const TaskSignalKey&, const TaskSignalKey&) = default;
  friend bool operator<(const TaskSignalKey& a, const TaskSignalKey& b) {
    return std::tie(a.taskId, a.subtaskId) < std::tie(b.taskId, b.subtaskId);
  }
};

inline const QString kSignalDismissFailedMessage = QStringLiteral("No se pudo descartar el aviso.");

class TaskSignalsController final : public QObject {
  Q_OBJECT

 public:
  using AttentionCallback = std::function<void(const TaskSignal&)>;
  // Answers the request function, or an empty one when signals are not
  // loaded (a task window, the demo repository). Asked afresh at every use.
  using RequestProvider = std::function<RequestFunction()>;

  static constexpr std::int64_t kFreshLifetimeMs = 8'000;
  static constexpr std::int64_t kExpirySlackMs = 50;

  TaskSignalsController(AttentionCallback onAttention, RequestProvider requestProvider,
                        Clock& clock = SystemClock::instance(), QObject* parent = nullptr);
  ~TaskSignalsController() override;

  // Replaces the signals with the server's list; never fails.
  QCoro::Task<> load();
  // One "task:signal" event: upserts or removes one signal.
  void applyEvent(const Json& payload);
  void clear();

  // In display order, a new list each time.
  [[nodiscard]] std::vector<TaskSignal> signalList() const;
  [[nodiscard]] std::vector<TaskSignal> signalsForTask(const QString& taskId) const;
  [[nodiscard]] std::optional<TaskSignal> signalFor(const QString& taskId) const;
  // The subtask id is used as given, also when empty.
  [[nodiscard]] std::optional<TaskSignal> subtaskSignal(const QString& taskId,
                                                        const QString& subtaskId) const;
  // Removes the signal at once and tells the server; false when nothing was
  // dismissed or the server refused (the signal is then back).
  QCoro::Task<bool> dismiss(QString taskId, std::optional<QString> subtaskId = std::nullopt);
  [[nodiscard]] std::optional<QString> dismissError(
      const QString& taskId, const std::optional<QString>& subtaskId = std::nullopt) const;
  // Consume a fresh mark; they do not notify, the controls call them while they build.
  bool takeFresh(const QString& taskId, const std::optional<QString>& subtaskId = std::nullopt);
  std::optional<TaskSignalKey> takeFreshRowKey(const QString& taskId);
  void pruneExpired();

  [[nodiscard]] static QString taskPath(const QString& taskId, const std::optional<QString>& subtaskId);
  [[nodiscard]] bool loading() const { return _loading; }

 signals:
  void changed();

 private:
  [[nodiscard]] static TaskSignalKey _key(const QString& taskId, const std::optional<QString>& subtaskId);
  [[nodiscard]] std::vector<TaskSignal> _sorted(std::vector<TaskSignal> items) const;
  void _remove(const TaskSignalKey& key);
  void _dropOrphans();
  void _scheduleExpiry();

  AttentionCallback _onAttention;
  RequestProvider _requestProvider;
  Clock& _clock;

  std::map<TaskSignalKey, TaskSignal> _signalsByKey;
  std::map<TaskSignalKey, std::int64_t> _freshAt;
  std::map<QString, std::pair<std::int64_t, TaskSignalKey>> _freshRowByTask;
  std::map<TaskSignalKey, QString> _dismissErrors;
  QSet<QString> _seenVersions;
  std::set<TaskSignalKey> _dismissing;
  std::set<TaskSignalKey> _touchedDuringLoad;
  std::int64_t _loadGeneration = 0;
  // Raised by clear only, so a dismissal can tell a clear from a load.
  std::int64_t _clearGeneration = 0;
  bool _loading = false;
  ClockTimer _expiryTimer;
};

}  // namespace dravel
