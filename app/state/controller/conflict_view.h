// What the conflict review of a task or document shows: the local changes
// still to be sent beside the server's current copy.
#pragma once

#include <QString>

#include "app/models/json/json.h"

namespace dravel {

struct ConflictView {
  QString operationId;
  QString resourceId;
  // "task" or "document".
  QString kind;
  // The local changes still to be sent.
  Json draft = Json::object();
  // The server's current object.
  Json remote = Json::object();
  // The task's `updatedAt` (a string) or the document's `contentRevision` (an integer).
  Json version;
};

}  // namespace dravel
