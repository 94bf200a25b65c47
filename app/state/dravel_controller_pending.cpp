// Stand-ins for operations that are built elsewhere, so the controller links
// and runs until they land. Each entry goes once its real definition exists.
#include "app/models/iso8601.h"
#include "app/state/dravel_controller.h"

namespace dravel {

// ---- Documents ----
QCoro::Task<bool> DravelController::updateDocumentFields(QString, DocumentPatch) { co_return false; }

// ---- Stand-in until documents lands ----
QCoro::Task<bool> DravelController::_documentMetadataWrite(TaskDocument, DocumentPatch, bool) {
  co_return false;
}

}  // namespace dravel
