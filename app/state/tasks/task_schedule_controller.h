// The delivery schedule of one task: the server's schedule and the local
// "task-schedule" draft, every edit kept as that draft, the save as a guarded
// server action and the review of a save whose outcome is open.
#pragma once

#include <QCoro/QCoroTask>
#include <optional>

#include "app/data/queue/pending_operation.h"
#include "app/models/json/json.h"
#include "app/state/tasks/task_binding.h"

namespace dravel {

class TaskScheduleController final : public TaskBinding {
  Q_OBJECT

 public:
  static inline const QString kDefaultZone = QStringLiteral("America/Bogota");
  static constexpr int kDefaultMinutes = 30;

  TaskScheduleController(DravelController& controller, QString taskId, QObject* parent = nullptr);

  // ---- What the views read ----
  [[nodiscard]] bool loading() const { return _loading; }
  [[nodiscard]] bool saving() const { return _saving; }
  [[nodiscard]] bool loaded() const { return _loaded; }
  [[nodiscard]] const std::optional<QString>& error() const { return _error; }
  [[nodiscard]] const QString& dueDate() const { return _dueDate; }
  [[nodiscard]] const QString& dueTime() const { return _dueTime; }
  [[nodiscard]] const QString& dueTimeZone() const { return _dueTimeZone; }
  [[nodiscard]] const QString& durationText() const { return _durationText; }
  [[nodiscard]] int minutes() const { return _minutes; }
  // The server's current row of the task ({dueDate, dueTime, updatedAt}) under review.
  [[nodiscard]] const std::optional<Json>& serverReview() const { return _review; }
  [[nodiscard]] bool uncertain() const { return pendingOperation().has_value(); }

  [[nodiscard]] const TaskItem* task() const { return listedTask(); }
  [[nodiscard]] bool canEdit() const;
  // The first queued "schedule:" action of the task.
  [[nodiscard]] std::optional<PendingOperation> pendingOperation() const;

  // ---- Operations ----
  QCoro::Task<bool> load(std::optional<QString> initialDay = std::nullopt);
  QCoro::Task<bool> saveDraft(QString dueDate, int minutes, QString durationText, QString dueTime,
                              QString dueTimeZone);
  QCoro::Task<bool> saveSchedule();
  QCoro::Task<bool> review();
  // `mode` is "reload" or "reapply".
  QCoro::Task<bool> resolve(QString updatedAt, QString mode);
  // Drops the task's schedule action that waits for review, recording that
  // it was archived on this device; for a task that can no longer be reviewed.
  QCoro::Task<bool> archiveReview();
  QCoro::Task<bool> setDate(QString date);
  QCoro::Task<bool> clearDate();

  // The checks a save makes of the values, free of any state.
  [[nodiscard]] static bool validSchedule(const QString& dueDate, const QString& dueTime, const QString& zone,
                                          int minutes, const QString& durationText);
  [[nodiscard]] static bool validCivilDate(const QString& text);

 private:
  using Alive = std::weak_ptr<bool>;
  [[nodiscard]] Json fieldsJson() const;
  [[nodiscard]] Json draftJson() const;
  void takeFields(const Json& fields);
  void fail(const QString& text);
  // Takes the stored receipts of confirmed saves; false when one could not be taken.
  QCoro::Task<bool> takeReceipts(Alive alive);
  // The server's row of the task; throws what the read threw.
  QCoro::Task<Json> readServerTask();
  [[nodiscard]] bool taskWriteQueued() const;
  void forgetAccess(int status);
  QCoro::Task<bool> writeDate(std::optional<QString> date);

  bool _loading = false;
  bool _saving = false;
  bool _loaded = false;
  std::optional<QString> _error;
  QString _dueDate;
  QString _dueTime;
  QString _dueTimeZone = kDefaultZone;
  QString _durationText = QString::number(kDefaultMinutes);
  int _minutes = kDefaultMinutes;
  std::optional<Json> _review;
  // The schedule the edit was based on; {} until one is known.
  Json _base = Json::object();
  // The draft as last read or written, for the compare-and-save.
  std::optional<Json> _storedDraft;
};

}  // namespace dravel
