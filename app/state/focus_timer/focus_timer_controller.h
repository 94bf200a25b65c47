// The personal focus timer of one focus group: a stopwatch or a pomodoro
// cycle whose session lives in the durable queue's journal, and the booking
// of its worked time on a task of the group, with its review and return.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>

#include "app/data/queue/durable_queue.h"
#include "app/models/logic/focus_session.h"
#include "app/models/records/task_item.h"
#include "app/state/controller/dravel_controller.h"

namespace dravel {

inline const QString kFocusNoStorageText = QStringLiteral("No está disponible el almacenamiento seguro.");
inline const QString kFocusRestoreFailedText = QStringLiteral("No se pudo recuperar la sesión.");
inline const QString kFocusSaveFailedText = QStringLiteral("No se pudo guardar la sesión en este dispositivo.");
inline const QString kFocusInvalidTotalText =
    QStringLiteral("El tiempo acumulado de la tarea es inválido; revísalo antes de registrar.");
inline const QString kFocusCannotRegisterText =
    QStringLiteral("Selecciona una tarea editable y comprueba la conexión.");
inline const QString kFocusRegisterFailedText = QStringLiteral("No se pudo guardar el registro en el dispositivo.");
inline const QString kFocusNeedsReviewText = QStringLiteral("El registro necesita revisión.");
inline const QString kFocusPendingReviewText = QStringLiteral("Tiempo pendiente de revisión.");
inline const QString kFocusManualReviewText = QStringLiteral("El registro anterior requiere revisión manual.");
inline const QString kFocusReviewFailedText = QStringLiteral("No se pudo revisar el tiempo.");
inline const QString kFocusAlreadyBookedText =
    QStringLiteral("El tiempo ya fue registrado; no se devolvió a la sesión.");
inline const QString kFocusDecisionFailedText = QStringLiteral("No se pudo guardar la decisión.");
inline const QString kFocusInvalidAnswerText = QStringLiteral("Respuesta inválida");
// The demo's workspace scope when the controller has no origin of its own.
inline const char kFocusDemoOrigin[] = "https://demo.dravel.invalid";

// A stopped free session with a fresh 25-minute work phase and nothing stored.
[[nodiscard]] FocusSession defaultFocusSession();

class FocusTimerController final : public QObject {
  Q_OBJECT

 public:
  FocusTimerController(DravelController& controller, QString groupId, QObject* parent = nullptr);
  ~FocusTimerController() override;

  const QString groupId;
  // The main controller's client id and session epoch when this timer was made.
  const QString sessionKey;
  // Not owned: the main controller's queue or the demo queue.
  std::shared_ptr<DurableQueue> queue;
  FocusSession session = defaultFocusSession();
  bool loading = false;
  // A save, a booking or a review decision runs.
  bool saving = false;
  bool disposed = false;
  bool dirty = false;
  bool saveFailed = false;
  std::uint64_t reviewEventCount = 0;
  std::uint64_t reviewRevision = 0;
  bool reviewed = false;
  // The task's total as the last review read it (a number), or none.
  std::optional<double> reviewedElapsed;
  std::optional<QString> reviewStatus;
  std::optional<QString> error;

  // Milliseconds since the Unix epoch, from the main controller's clock.
  [[nodiscard]] std::int64_t clock() const;
  [[nodiscard]] DravelController* controller() const { return _controller; }

  QCoro::Task<> load();
  // Advances the session in memory; writes only when a phase ends.
  void tick();
  QCoro::Task<bool> toggle();
  QCoro::Task<bool> flush();
  // Discarding worked time takes `force`.
  QCoro::Task<bool> reset(bool force);
  QCoro::Task<bool> setMode(QString mode);
  // "" clears the choice.
  QCoro::Task<bool> setTask(QString taskId);
  QCoro::Task<bool> _save(FocusSession candidate);

  [[nodiscard]] std::optional<TaskItem> selectedTask() const;
  [[nodiscard]] bool invalidTaskTotal() const;
  // None, or a finite number of at least 0.
  [[nodiscard]] static bool _validBase(const std::optional<Json>& value);

  // ---- Booking, review and return ----
  // The group's booking in any phase.
  [[nodiscard]] std::optional<PendingOperation> _pendingOperation() const;
  // The booking, while its task is in the group and editable.
  [[nodiscard]] std::optional<PendingOperation> pendingOperation() const;
  [[nodiscard]] bool hasPendingRecord() const { return _pendingOperation().has_value(); }
  [[nodiscard]] bool canRegister() const;
  // Books the worked time on the selected task ("register" is a keyword).
  QCoro::Task<bool> registerTime();
  QCoro::Task<> _dispatchQueued();
  [[nodiscard]] bool reviewReady() const;
  QCoro::Task<bool> review();
  // Returns the booking's time to the session.
  QCoro::Task<bool> resolve();
  QCoro::Task<std::shared_ptr<DurableQueue>> _resolveQueue();

  [[nodiscard]] bool _current() const;
  [[nodiscard]] bool _visible() const;
  void _workspaceChanged();
  void dispose();

 signals:
  void changed();

 private:
  [[nodiscard]] bool _demo() const;
  [[nodiscard]] std::optional<TaskItem> _groupTask(const QString& taskId) const;
  [[nodiscard]] bool _canEdit(const TaskItem& task) const;
  [[nodiscard]] FocusSession _advanced(std::int64_t nowMs) const;
  [[nodiscard]] FocusSession _storedOrDefault() const;
  void _notify();
  // After a 403 or 404 answer about the booking's task.
  void _withdrawAccess(const std::exception_ptr& failure, const QString& taskId);
  QCoro::Task<bool> _registerDemo(QString opId, TaskItem task, std::int64_t delta);

  QPointer<DravelController> _controller;
  QMetaObject::Connection _listener;
  // The group left the list and the session was reset: load again when it returns.
  bool _reloadOnReturn = false;
};

}  // namespace dravel
