#include "app/models/logic/focus_board_filters.h"

#include <gtest/gtest.h>

#include <functional>

namespace dravel {
namespace {

const QString kGroup = QStringLiteral("g1");
const QString kMe = QStringLiteral("me");

FocusAssignee person(const char* id, const char* name, const char* email = "") {
  return FocusAssignee{QString::fromUtf8(id), QString::fromUtf8(name), QString::fromUtf8(email),
                       std::nullopt};
}

struct TaskShape {
  const char* id;
  const char* title = "Tarea";
  const char* status = "pending";
  std::optional<QString> groupId = kGroup;
  std::optional<QString> sprintId = std::nullopt;
  std::optional<QString> dueDate = std::nullopt;
  QStringList assigneeUserIds = {};
  QStringList tagIds = {};
  std::vector<FocusAssignee> assignees = {};
};

TaskItem task(const TaskShape& shape) {
  TaskItem made;
  made.id = QString::fromUtf8(shape.id);
  made.title = QString::fromUtf8(shape.title);
  made.status = QString::fromUtf8(shape.status);
  made.groupId = shape.groupId;
  made.sprintId = shape.sprintId;
  made.dueDate = shape.dueDate;
  made.assigneeUserIds = shape.assigneeUserIds;
  made.tagIds = shape.tagIds;
  made.assignees = shape.assignees;
  return made;
}

QStringList idsOf(const std::vector<TaskItem>& tasks) {
  QStringList ids;
  for (const auto& t : tasks) ids << t.id;
  return ids;
}

// One board of every kind of task the filters tell apart.
std::vector<TaskItem> board() {
  return {
      task({.id = "mine",
            .title = "Preparar Informe anual",
            .dueDate = QStringLiteral("2024-05-01"),
            .assigneeUserIds = {kMe},
            .tagIds = {QStringLiteral("t1")}}),
      task({.id = "other",
            .title = "Llamar",
            .sprintId = QStringLiteral("s1"),
            .dueDate = QStringLiteral("2024-05-01T10:00:00Z"),
            .assigneeUserIds = {QStringLiteral("ana")}}),
      task({.id = "loose", .title = "Sin fecha", .dueDate = QStringLiteral("pronto")}),
      task({.id = "binned", .status = "trash"}),
      task({.id = "elsewhere", .groupId = QStringLiteral("g2")}),
      task({.id = "ungrouped", .groupId = std::nullopt}),
  };
}

struct FilterCase {
  const char* name;
  std::function<void(FocusFilters&)> set;
  QStringList expected;
  QString userId = kMe;
  bool workflowAvailable = true;
};

class FocusTaskFilters : public ::testing::TestWithParam<FilterCase> {};

TEST_P(FocusTaskFilters, KeepTheGroupsTasksThatPassInInputOrder) {
  FocusFilters filters;
  GetParam().set(filters);
  WorkflowItem onList;
  onList.workflowType = QStringLiteral("task");
  onList.id = QStringLiteral("other");
  WorkflowItem sameIdOtherType;
  sameIdOtherType.workflowType = QStringLiteral("document");
  sameIdOtherType.id = QStringLiteral("loose");
  const auto kept = filterFocusTasks(filters, kGroup, board(), GetParam().userId,
                                     GetParam().workflowAvailable, {onList, sameIdOtherType});
  EXPECT_EQ(idsOf(kept), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, FocusTaskFilters,
    ::testing::Values(
        FilterCase{
            "no_filter_drops_trash_and_other_groups", [](FocusFilters&) {}, {"mine", "other", "loose"}},
        FilterCase{"mine", [](FocusFilters& f) { f.taskScope = FocusTaskScope::mine; }, {"mine"}},
        FilterCase{"mine_signed_out", [](FocusFilters& f) { f.taskScope = FocusTaskScope::mine; }, {}, ""},
        FilterCase{
            "unassigned", [](FocusFilters& f) { f.taskScope = FocusTaskScope::unassigned; }, {"loose"}},
        FilterCase{
            "assigned", [](FocusFilters& f) { f.taskScope = FocusTaskScope::assigned; }, {"mine", "other"}},
        FilterCase{"people", [](FocusFilters& f) { f.assigneeIds = {QStringLiteral("ana")}; }, {"other"}},
        FilterCase{"tags",
                   [](FocusFilters& f) {
                     f.tagIds = {QStringLiteral("t1"), QStringLiteral("t9")};
                   },
                   {"mine"}},
        FilterCase{"sprint", [](FocusFilters& f) { f.sprintId = QStringLiteral("s1"); }, {"other"}},
        FilterCase{"dated_date_or_date_time",
                   [](FocusFilters& f) { f.dateScope = FocusDateScope::dated; },
                   {"mine", "other"}},
        FilterCase{"undated_includes_unparsable",
                   [](FocusFilters& f) { f.dateScope = FocusDateScope::undated; },
                   {"loose"}},
        FilterCase{"workflow_included_by_task_type",
                   [](FocusFilters& f) { f.workflowScope = FocusWorkflowScope::included; },
                   {"other"}},
        FilterCase{"workflow_excluded",
                   [](FocusFilters& f) { f.workflowScope = FocusWorkflowScope::excluded; },
                   {"mine", "loose"}},
        FilterCase{"workflow_unavailable_included",
                   [](FocusFilters& f) { f.workflowScope = FocusWorkflowScope::included; },
                   {},
                   kMe,
                   false},
        FilterCase{"workflow_unavailable_all_ignores_it",
                   [](FocusFilters&) {},
                   {"mine", "other", "loose"},
                   kMe,
                   false},
        FilterCase{"search_trimmed_and_lower_cased",
                   [](FocusFilters& f) { f.query = QStringLiteral("  INFORME "); },
                   {"mine"}},
        FilterCase{"blank_search",
                   [](FocusFilters& f) { f.query = QStringLiteral("   "); },
                   {"mine", "other", "loose"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FocusTaskFiltersGroup, NoGroupKeepsOnlyTasksWithoutAGroup) {
  EXPECT_EQ(idsOf(filterFocusTasks({}, std::nullopt, board(), kMe, true, {})), QStringList{"ungrouped"});
}

TEST(FocusTagOptions, OfferCatalogueTagsUsedOutsideTheTrashInCatalogueOrder) {
  const std::vector<TaskItem> tasks = {
      task({.id = "a", .tagIds = {QStringLiteral("t2"), QStringLiteral("unknown")}}),
      task({.id = "b", .tagIds = {QStringLiteral("t1")}}),
      task({.id = "c", .status = "trash", .tagIds = {QStringLiteral("t3")}}),
      task({.id = "d", .groupId = QStringLiteral("g2"), .tagIds = {QStringLiteral("t4")}}),
  };
  std::vector<FocusTag> catalogue;
  for (const char* id : {"t1", "t2", "t3", "t4"})
    catalogue.push_back(FocusTag{QString::fromUtf8(id), {}, {}, {}});
  QStringList offered;
  for (const auto& tag : focusTagOptions(kGroup, catalogue, tasks)) offered << tag.id;
  EXPECT_EQ(offered, (QStringList{"t1", "t2"}));
}

struct AssigneeCase {
  const char* name;
  std::vector<TaskItem> tasks;
  QStringList expected;
};

class FocusAssigneeOptions : public ::testing::TestWithParam<AssigneeCase> {};

TEST_P(FocusAssigneeOptions, OfferKnownPeopleUserFirstThenByLabelThenId) {
  const FocusBoardUser me{kMe, QStringLiteral("Zoe"), QStringLiteral("zoe@example.com")};
  QStringList offered;
  for (const auto& p : focusAssigneeOptions(me, kGroup, GetParam().tasks)) offered << p.id + u'=' + p.name;
  EXPECT_EQ(offered, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, FocusAssigneeOptions,
    ::testing::Values(
        AssigneeCase{"user_from_own_profile_and_first",
                     {task({.id = "a",
                            .assigneeUserIds = {QStringLiteral("b"), kMe},
                            .assignees = {person("b", "Bea"), person("me", "Old name")}})},
                     {"me=Zoe", "b=Bea"}},
        AssigneeCase{
            "user_without_record_is_offered", {task({.id = "a", .assigneeUserIds = {kMe}})}, {"me=Zoe"}},
        AssigneeCase{"id_without_any_record_dropped",
                     {task({.id = "a", .assigneeUserIds = {QStringLiteral("x")}})},
                     {}},
        AssigneeCase{"record_not_among_that_tasks_ids_ignored",
                     {task({.id = "a", .assigneeUserIds = {QStringLiteral("b")}}),
                      task({.id = "b", .assigneeUserIds = {}, .assignees = {person("b", "Bea")}})},
                     {}},
        AssigneeCase{
            "later_record_wins",
            {task({.id = "a", .assigneeUserIds = {QStringLiteral("b")}, .assignees = {person("b", "Bea")}}),
             task({.id = "c",
                   .assigneeUserIds = {QStringLiteral("b")},
                   .assignees = {person("b", "Beatriz")}})},
            {"b=Beatriz"}},
        AssigneeCase{"trash_and_other_groups_ignored",
                     {task({.id = "a",
                            .status = "trash",
                            .assigneeUserIds = {QStringLiteral("b")},
                            .assignees = {person("b", "Bea")}}),
                      task({.id = "c",
                            .groupId = QStringLiteral("g2"),
                            .assigneeUserIds = {QStringLiteral("c")},
                            .assignees = {person("c", "Carl")}})},
                     {}},
        AssigneeCase{"label_lower_case_email_when_no_name_ties_by_id",
                     {task({.id = "a",
                            .assigneeUserIds = {QStringLiteral("z"), QStringLiteral("y"), QStringLiteral("c"),
                                                QStringLiteral("d")},
                            .assignees = {person("z", "ana"), person("y", "Ana"), person("c", "", "berta@x"),
                                          person("d", "Abel")}})},
                     {"d=Abel", "y=Ana", "z=ana", "c="}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace dravel
