// Workspace refresh and the encrypted snapshot of each load.
#include "app/state/dravel_controller.h"
#include "app/state/dravel_controller_private.h"

namespace dravel {

QCoro::Task<> DravelController::refresh() { co_return; }

}  // namespace dravel
