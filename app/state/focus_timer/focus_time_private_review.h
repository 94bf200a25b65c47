// The private review of one focus group's booking of focus time, for the
// sync review: what became of the booking, and the return of its time to
// the group's focus session, without a focus timer open.
#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <optional>

#include "app/data/queue/pending_operation.h"
#include "app/state/controller/dravel_controller.h"

namespace dravel {


inline const QString kPrivateReviewNoQueueText = QStringLiteral("No está disponible el registro privado.");
inline const QString kPrivateReviewReceiptFailedText = QStringLiteral("No se pudo consultar el recibo privado.");
inline const QString kPrivateReviewCancelFailedText = QStringLiteral("No se pudo confirmar la cancelación.");

class FocusTimePrivateReview final : public QObject {
  Q_OBJECT

 public:
  FocusTimePrivateReview(DravelController& controller, QString focusGroupId, QObject* parent = nullptr);
  ~FocusTimePrivateReview() override;

  const QString focusGroupId;
  const QString sessionKey;
  // `load` or `review` runs.
  bool loading = false;
  // `returnWork` runs.
  bool busy = false;
  bool disposed = false;
  bool reviewed = false;
  std::optional<QString> error;
  // "unsent", "prepared", "applied", "cancelled" or "missing".
  std::optional<QString> reviewStatus;

  [[nodiscard]] DravelController* controller() const { return _controller; }
  [[nodiscard]] bool _current() const;
  // The group's booking in any phase.
  [[nodiscard]] std::optional<PendingOperation> _operation() const;
  [[nodiscard]] std::optional<QString> operationId() const;
  [[nodiscard]] std::optional<std::int64_t> durationMs() const;
  [[nodiscard]] bool reviewReady() const;

  QCoro::Task<> load();
  QCoro::Task<bool> review();
  QCoro::Task<bool> returnWork();
  void _workspaceChanged();
  void dispose();

 signals:
  void changed();

 private:
  void _notify();

  QPointer<DravelController> _controller;
  QMetaObject::Connection _listener;
};

}  // namespace dravel
