// The workflow list's local copies: live titles and statuses, tombstones and
// entries built from the local lists.
#include "app/state/dravel_controller.h"
#include "app/state/dravel_controller_private.h"

namespace dravel {

void DravelController::_syncWorkflowCopies() {}

}  // namespace dravel
