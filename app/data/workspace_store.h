// The record store as the durable queue sees it: JSON records of one
// account scope, read and replaced whole.
#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <optional>
#include <string>
#include <utility>

#include "app/models/json/json.h"
#include "app/models/records/workspace.h"

namespace dravel {

class WorkspaceStore {
 public:
  virtual ~WorkspaceStore() = default;
  // The record's JSON object, or none when it was never written.
  [[nodiscard]] virtual QCoro::Task<std::optional<Json>> read(WorkspaceScope scope, QString record) = 0;
  // Completes when the record holds `map` (a JSON object).
  virtual QCoro::Task<> writeAtomic(WorkspaceScope scope, QString record, Json map) = 0;
  // The same write for a map already encoded as compact JSON text, as
  // `map.dump()` gives it. A store that keeps records as text takes the
  // bytes as they are; this one reads them back into a map.
  virtual QCoro::Task<> writeAtomicText(WorkspaceScope scope, QString record, std::string text) {
    return writeAtomic(std::move(scope), std::move(record), Json::parse(text));
  }
};

}  // namespace dravel
