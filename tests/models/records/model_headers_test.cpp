// The model headers can be included together: no name is defined twice.
#include <gtest/gtest.h>

#include <string_view>

#include "app/models/logic/group_rules.h"
#include "app/models/records/share.h"
#include "app/models/records/workspace.h"

namespace dravel {
namespace {

static_assert(std::string_view(kSprintScopeSelected) == "selected");
static_assert(std::string_view(kSprintScopeAll) == kScopeAll);

}  // namespace
}  // namespace dravel
