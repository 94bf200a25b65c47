#include "app/models/logic/group_rules.h"

#include <gtest/gtest.h>

#include "tests/support/test_support.h"

namespace dravel {
namespace {

constexpr char kMember[] = "u1";

Json rulesFor(const char* config, const char* userId = kMember) {
  return resolveGroupRules(Json::parse(config), QString::fromLatin1(userId));
}

TEST(ResolveGroupRules, OverridesThenRolesThenDefaults) {
  const Json rules = rulesFor(R"({
      "defaults":{"createTasks":false,"role":"viewer","manageTaskTrash":true},
      "roles":[{"id":"r1","rules":{"createTasks":true,"role":"editor"}},
               {"id":"r2","rules":{"role":"admin","sprintScope":{"mode":"all"}}},
               {"id":"r3","rules":{"role":"nobody"}}],
      "members":[{"userId":"u1","roleIds":["r2","r1"],"overrides":{"editOwnTasksOnly":true,"createTasks":null}}]})");
  EXPECT_EQ(json::compact(rules),
            R"({"role":"editor","editOwnTasksOnly":true,"manageTaskTrash":true,"createTasks":true,)"
            R"("sprintScope":{"mode":"all"},"states":{}})");
}

TEST(ResolveGroupRules, StatesMergeKeyByKey) {
  const Json rules = rulesFor(R"({
      "defaults":{"states":{"a":true,"b":true}},
      "roles":[{"id":"r1","rules":{"states":{"c":true,"a":true}}}],
      "members":[{"userId":"u1","roleIds":["r1"],"overrides":{"states":{"a":false}}}]})");
  EXPECT_EQ(json::compact(rules), R"({"states":{"a":false,"c":true,"b":true}})");
}

TEST(ResolveGroupRules, AUserWithoutAnEntryGetsTheDefaults) {
  const char* config = R"({
      "defaults":{"role":"viewer","viewOwnTasksOnly":false},
      "roles":[{"id":"r1","rules":{"role":"admin"}}],
      "members":["junk",{"userId":"u2","roleIds":["r1"],"overrides":{"role":"admin"}}]})";
  EXPECT_EQ(json::compact(rulesFor(config)), R"({"role":"viewer","viewOwnTasksOnly":false,"states":{}})");
}

TEST(ResolveGroupRules, RoleIdsAreComparedAsText) {
  const Json rules = rulesFor(R"({
      "roles":[{"id":"5","rules":{"role":"editor"}},{"id":6,"rules":{"role":"admin"}}],
      "members":[{"userId":"u1","roleIds":[5,6]}]})");
  EXPECT_EQ(json::compact(rules), R"({"role":"editor","states":{}})");
}

TEST(ResolveGroupRules, ValuesOfTheWrongShapeCountAsEmpty) {
  EXPECT_EQ(json::compact(rulesFor("[]")), R"({"states":{}})");
  EXPECT_EQ(json::compact(rulesFor(R"({"members":{"userId":"u1"},"roles":3,"defaults":"x"})")),
            R"({"states":{}})");
}

TEST(GroupTaskScope, FromRules) {
  struct Case {
    const char* rules;
    GroupTaskScope expected;
  };
  const Case cases[] = {
      {R"({"role":"viewer"})", {"all", "none", false, false, "none", {}}},
      {R"({"role":"viewer","viewOwnTasksOnly":true})", {"own", "none", false, true, "none", {}}},
      {R"({"role":"editor"})", {"all", "all", true, false, "all", {}}},
      {R"({"role":"admin","createTasks":false})", {"all", "all", true, false, "all", {}}},
      {R"({"role":"editor","editOwnTasksOnly":true,"createTasks":false})",
       {"all", "own", false, true, "none", {}}},
      {R"({"role":"editor","editOwnTasksOnly":"true"})", {"all", "all", true, false, "all", {}}},
      {R"({"role":"editor","viewOwnTasksOnly":true,"sprintScope":{"mode":"selected","sprintIds":["s1",2,"s9"]}})",
       {"own", "own", true, true, "selected", {"s1", "s9"}}},
      {R"({"role":"editor","viewOwnTasksOnly":true,"sprintScope":{"mode":"all","sprintIds":["s1"]}})",
       {"own", "own", true, true, "all", {}}},
      {R"({"role":"editor","viewOwnTasksOnly":true,"sprintScope":{"mode":"some"}})",
       {"own", "own", true, true, "none", {}}},
  };
  for (const Case& t : cases) EXPECT_EQ(groupTaskScope(Json::parse(t.rules)), t.expected) << t.rules;
}

const Json kStatuses = Json::parse(
    R"([{"id":"s1","name":"Pendiente"},{"id":"s2","name":"Hecha"},"junk",{"id":"s3","name":null}])");

std::optional<QString> states(const char* rules, const char* config) {
  return allowedStatesSummary(Json::parse(rules), Json::parse(config), kStatuses);
}

TEST(AllowedStatesSummary, EveryStateWhenRulesAreOffOrForAnAdmin) {
  EXPECT_FALSE(states(R"({"role":"editor","states":{"s1":true}})", R"({"statusEnabled":"true"})"));
  EXPECT_FALSE(states(R"({"role":"admin","states":{"s1":true}})", R"({"statusEnabled":true})"));
  EXPECT_EQ(
      states(R"({"role":"admin","viewOwnTasksOnly":true,"states":{"s1":true}})", R"({"statusEnabled":true})"),
      "Pendiente");
}

TEST(AllowedStatesSummary, TransitionsAndStates) {
  const char* transitions = R"({"statusEnabled":true,"statusMode":"transitions"})";
  EXPECT_EQ(states(R"({"states":{"$new>s1":true,"s1>s2":true,"s2>s1":false}})", transitions),
            "Nueva→Pendiente, Pendiente→Hecha");
  EXPECT_EQ(states(R"({"states":{"s9>s3":true}})", transitions), "s9→s3");
  const char* plain = R"({"statusEnabled":true,"statusMode":"states"})";
  EXPECT_EQ(states(R"({"states":{"s2":true,"s1":true,"s9":true}})", plain), "Pendiente→Hecha");
  EXPECT_EQ(states(R"({"states":{"s1":false,"s2":1}})", plain), "");
  EXPECT_EQ(states(R"({})", plain), "");
}

TEST(GroupScopeSummary, Parts) {
  const QHash<QString, QString> names = {{"s1", "Q1"}};
  struct Case {
    GroupTaskScope scope;
    std::optional<QString> states;
    const char* expected;
  };
  const Case cases[] = {
      {{"all", "none", false, false, "none", {}},
       QStringLiteral("ignorado"),
       "ve todas las tareas · no crea tareas · no edita · sprints: ve todos, sin trabajar en ellos"},
      {{"own", "own", true, true, "selected", {"s1", "s9"}},
       std::nullopt,
       "ve solo sus tareas · puede crear (se asigna) · edita solo las suyas · estados: todos · sprints: Q1, "
       "s9"},
      {{"all", "all", true, false, "all", {}},
       QString(),
       "ve todas las tareas · puede crear · edita todas · estados: ninguno · sprints: todos"},
      {{"own", "own", false, true, "none", {}},
       QStringLiteral("Nueva→Hecha"),
       "ve solo sus tareas · no crea tareas · edita solo las suyas · estados: Nueva→Hecha · "
       "sprints: solo donde tenga tareas"},
      {{"own", "own", true, true, "selected", {}},
       std::nullopt,
       "ve solo sus tareas · puede crear (se asigna) · edita solo las suyas · estados: todos · sprints: "
       "ninguno"},
  };
  for (const Case& t : cases) {
    EXPECT_EQ(groupScopeSummary(t.scope, names, t.states), QString::fromUtf8(t.expected)) << t.expected;
  }
}

TEST(GroupScopeSummary, FromAConfiguration) {
  const Json config = Json::parse(R"({
      "statusEnabled":false,
      "roles":[{"id":"r1","rules":{"role":"editor","viewOwnTasksOnly":true,
                                    "sprintScope":{"mode":"selected","sprintIds":["s1","s9"]}}}],
      "members":[{"userId":"u1","roleIds":["r1"]}]})");
  const Json rules = resolveGroupRules(config, kMember);
  const GroupTaskScope scope = groupTaskScope(rules);
  EXPECT_EQ(groupScopeSummary(scope, {{"s1", "Q1"}}, allowedStatesSummary(rules, config, kStatuses)),
            QString::fromUtf8(
                "ve solo sus tareas · puede crear (se asigna) · edita solo las suyas · estados: todos · "
                "sprints: Q1, s9"));
}

}  // namespace
}  // namespace dravel
