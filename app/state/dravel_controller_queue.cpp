// The session's durable queue: activation, flush passes and guarded actions.
#include "app/data/queue/durable_queue.h"
#include "app/state/dravel_controller.h"
#include "app/state/dravel_controller_private.h"

namespace dravel {

QCoro::Task<Json> DravelController::performGuardedAction(QString, QString, Json, QString,
                                                         std::optional<Json>) {
  throw DravelException(QStringLiteral("Actualiza y revisa las acciones pendientes antes de continuar."),
                        409);
  co_return Json();
}

}  // namespace dravel
