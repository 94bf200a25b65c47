#include "app/models/logic/focus_filters.h"

#include <gtest/gtest.h>

#include "tests/support/test_support.h"

namespace dravel {
namespace {

template <typename Scope, size_t N>
void expectNamesRoundTrip(const std::array<Scope, N>& values, const char* enumName,
                          std::initializer_list<const char*> names) {
  ASSERT_EQ(values.size(), names.size());
  size_t i = 0;
  for (const char* name : names) {
    const Scope value = values[i++];
    EXPECT_EQ(scopeName(value), name);
    EXPECT_EQ(toString(value), QString::fromLatin1(enumName) + "." + name);
  }
}

TEST(FocusFilters, ScopeValuesInOrderWithTheirNamesAndTextForms) {
  expectNamesRoundTrip(kFocusTaskScopes, "FocusTaskScope", {"all", "mine", "unassigned", "assigned"});
  expectNamesRoundTrip(kFocusDateScopes, "FocusDateScope", {"all", "dated", "undated"});
  expectNamesRoundTrip(kFocusWorkflowScopes, "FocusWorkflowScope", {"all", "included", "excluded"});
  EXPECT_EQ(toString(FocusTaskScope::mine), "FocusTaskScope.mine");
}

TEST(FocusFilters, SavedNamesReadBackAndUnknownNamesReadAsAll) {
  for (FocusTaskScope scope : kFocusTaskScopes) EXPECT_EQ(focusTaskScopeFromName(scopeName(scope)), scope);
  for (FocusDateScope scope : kFocusDateScopes) EXPECT_EQ(focusDateScopeFromName(scopeName(scope)), scope);
  for (FocusWorkflowScope scope : kFocusWorkflowScopes) {
    EXPECT_EQ(focusWorkflowScopeFromName(scopeName(scope)), scope);
  }
  for (const char* name : {"", "Mine", " mine", "FocusTaskScope.mine", "dated", "todo"}) {
    EXPECT_EQ(focusTaskScopeFromName(name), FocusTaskScope::all) << name;
  }
  EXPECT_EQ(focusDateScopeFromName("mine"), FocusDateScope::all);
  EXPECT_EQ(focusWorkflowScopeFromName("INCLUDED"), FocusWorkflowScope::all);
}

TEST(FocusFilters, DefaultsTestNothingAndListsAreOwnedCopies) {
  const FocusFilters none;
  EXPECT_EQ(none.taskScope, FocusTaskScope::all);
  EXPECT_EQ(none.dateScope, FocusDateScope::all);
  EXPECT_EQ(none.workflowScope, FocusWorkflowScope::all);
  EXPECT_TRUE(none.assigneeIds.isEmpty() && none.tagIds.isEmpty() && none.query.isEmpty());
  EXPECT_FALSE(none.sprintId.has_value());

  QStringList tags{"t1"};
  const FocusFilters filters{
      FocusTaskScope::mine, FocusDateScope::dated, FocusWorkflowScope::excluded, {"u1"}, tags, "s1",
      "  Informe "};
  tags.append("t2");
  EXPECT_EQ(filters.tagIds, QStringList{"t1"});
  EXPECT_EQ(filters.query, "  Informe ");
}

}  // namespace
}  // namespace dravel
