// What a deletion of the account would remove, as the server summarises it,
// and the Spanish text shown for a failure of an account call.
#pragma once

#include <QString>
#include <cstdint>
#include <exception>
#include <vector>

#include "app/models/json/json.h"

namespace dravel {

// One group that the user owns and shares.
struct SharedGroupSummary {
  QString title;
  std::int64_t collaborators = 0;

  friend bool operator==(const SharedGroupSummary&, const SharedGroupSummary&) = default;
};

struct AccountDeletionSummary {
  QString email;
  bool canDelete = true;
  bool requiresPassword = true;
  bool paidPlanEnds = false;
  QString confirmationPhrase;
  std::int64_t tasks = 0;
  std::int64_t groups = 0;
  std::int64_t documents = 0;
  std::int64_t sharedWithMe = 0;
  std::vector<SharedGroupSummary> sharedGroups;

  // `data` must be an object; anything else throws FormatError "Resumen inválido".
  [[nodiscard]] static AccountDeletionSummary fromJson(const Json& data);
};

// The text the account screens show for a failure of an account call.
[[nodiscard]] QString accountErrorMessage(std::exception_ptr error);

}  // namespace dravel
