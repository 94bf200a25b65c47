// The configuration dialog's edits as values: what each one changes, what it
// keeps, and the body a save sends.
#include "app/presentation/features/groups/governance/group_configuration_edits.h"

#include <gtest/gtest.h>

#include "tests/support/test_support.h"

namespace dravel::group_config {
namespace {

Json parse(const char* text) { return Json::parse(text); }

// A configuration with two roles, a member with overrides and one without.
const Json kConfig = parse(R"({
  "credits": {"enabled": true, "defaultValue": 3, "timeZone": "Europe/Madrid"},
  "defaults": {"role": "viewer", "states": {"s1": true}},
  "roles": [{"id": "r1", "name": "Editores", "rules": {"role": "editor", "states": {"s2": false}}},
            {"id": "r2", "name": "Lectores", "rules": {"createTasks": false}}],
  "members": [{"userId": "u1", "roleIds": ["r1", "r2"], "overrides": {"viewOwnTasksOnly": true, "states": {"s3": true}}},
              {"userId": "u2", "roleIds": ["r2"]}],
  "statusEnabled": true,
  "statusMode": "targets"
})");

TEST(GroupConfigurationEdits, CopiesTakeOnlyMapsAndTheStatusesLeaveOutTheTrash) {
  EXPECT_EQ(deepMap(Json::array()), Json::object());
  EXPECT_EQ(deepMap(parse(R"({"a":{"b":1}})")), parse(R"({"a":{"b":1}})"));
  EXPECT_EQ(mapList(parse(R"([{"a":1}, 2, "x", {"b":2}])")), parse(R"([{"a":1},{"b":2}])"));
  EXPECT_EQ(mapList(parse(R"({"a":1})")), Json::array());
  const Json answer =
      parse(R"({"statuses":[{"id":"s1","category":"pending"},{"id":"trash","category":"pending"},
                                            {"id":"s2","category":"trash"},{"id":"s3","category":"blocked"}]})");
  EXPECT_EQ(statusesOf(answer),
            parse(R"([{"id":"s1","category":"pending"},{"id":"s3","category":"blocked"}])"));
}

TEST(GroupConfigurationEdits, AMemberEditMovesTheEntryToTheEndAndCreatesOneWhenMissing) {
  const Json edited = withMember(kConfig, "u1", Json{{"roleIds", Json::array({"r2"})}});
  ASSERT_EQ(edited["members"].size(), 2u);
  EXPECT_EQ(edited["members"][0]["userId"], "u2");
  EXPECT_EQ(edited["members"][1]["roleIds"], Json::array({"r2"}));
  EXPECT_EQ(edited["members"][1]["overrides"]["viewOwnTasksOnly"], true) << "the other keys stay";

  const Json added = withMember(kConfig, "u9", Json{{"overrides", {{"createTasks", true}}}});
  EXPECT_EQ(added["members"].back(),
            parse(R"({"userId":"u9","roleIds":[],"overrides":{"createTasks":true}})"));
  EXPECT_EQ(kConfig["members"].size(), 2u) << "the given configuration is never changed";
}

TEST(GroupConfigurationEdits, AChangeOfModeEmptiesEveryStatusRuleAndKeepsTheRest) {
  const Json changed = withStatusMode(kConfig, "transitions");
  EXPECT_EQ(changed["statusMode"], "transitions");
  EXPECT_EQ(changed["defaults"], parse(R"({"role":"viewer","states":{}})"));
  EXPECT_EQ(changed["roles"][0]["rules"], parse(R"({"role":"editor","states":{}})"));
  EXPECT_EQ(changed["roles"][1]["rules"], parse(R"({"createTasks":false,"states":{}})"));
  EXPECT_EQ(changed["members"][0]["overrides"], parse(R"({"viewOwnTasksOnly":true,"states":{}})"));
  EXPECT_EQ(changed["members"][1]["overrides"], parse(R"({"states":{}})")) << "a member without overrides";
  EXPECT_EQ(statusModeOf(parse(R"({"statusMode":"other"})")), "targets");
}

TEST(GroupConfigurationEdits, DeletingARoleTakesItsIdFromEveryMember) {
  const Json config = withoutRole(kConfig, "r2");
  ASSERT_EQ(config["roles"].size(), 1u);
  EXPECT_EQ(config["roles"][0]["id"], "r1");
  EXPECT_EQ(config["members"][0]["roleIds"], Json::array({"r1"}));
  EXPECT_EQ(config["members"][1]["roleIds"], Json::array()) << "a member left without roles stays";
  EXPECT_EQ(config["members"][0]["overrides"], kConfig["members"][0]["overrides"]);
}

TEST(GroupConfigurationEdits, RolesMoveOnlyWithinTheList) {
  const Json roles = kConfig["roles"];
  struct Case {
    int from, to;
    std::optional<const char*> first;
  };
  for (const Case& c :
       {Case{0, 1, "r2"}, Case{1, 0, "r2"}, Case{0, -1, std::nullopt}, Case{1, 2, std::nullopt}}) {
    const auto moved = movedRoles(roles, c.from, c.to);
    ASSERT_EQ(moved.has_value(), c.first.has_value()) << c.from << ">" << c.to;
    if (moved) {
      EXPECT_EQ((*moved)[0]["id"], *c.first);
    }
  }
}

TEST(GroupConfigurationEdits, TwoRolesMadeAtOneClockReadingGetDifferentIds) {
  Json roles = Json::array();
  roles = withNewRole(roles, 1000);
  roles = withNewRole(roles, 1000);
  roles = withNewRole(roles, 1001);
  ASSERT_EQ(roles.size(), 3u);
  EXPECT_EQ(roles[0], parse(R"({"id":"role-1000","name":"Nuevo rol","rules":{}})"));
  EXPECT_EQ(roles[1]["id"], "role-1001");
  EXPECT_EQ(roles[2]["id"], "role-1002");
}

TEST(GroupConfigurationEdits, TheRuleEditorSetsOrRemovesOneKey) {
  const Json rules = parse(R"({"role":"editor","manageTaskTrash":"yes","viewOwnTasksOnly":false})");
  EXPECT_EQ(accessChoice(rules), "editor");
  EXPECT_EQ(chooseAccess(rules, ""), parse(R"({"manageTaskTrash":"yes","viewOwnTasksOnly":false})"));
  // A value that is no boolean shows as inherit and stays until its line changes.
  EXPECT_EQ(flagChoice(rules, "manageTaskTrash"), "");
  EXPECT_EQ(flagChoice(rules, "viewOwnTasksOnly"), "false");
  EXPECT_EQ(chooseFlag(rules, "createTasks", "true")["manageTaskTrash"], "yes");
  EXPECT_EQ(chooseFlag(rules, "manageTaskTrash", "true")["manageTaskTrash"], true);
  EXPECT_FALSE(chooseFlag(rules, "viewOwnTasksOnly", "").contains("viewOwnTasksOnly"));
}

TEST(GroupConfigurationEdits, SprintScopesKeepTheirSelectionOnlyWithinSelected) {
  Json rules = chooseSprintMode(Json::object(), "selected");
  EXPECT_EQ(rules["sprintScope"], parse(R"({"mode":"selected","sprintIds":[]})"));
  rules = toggleSprint(rules, "a");
  rules = toggleSprint(rules, "b");
  rules = toggleSprint(rules, "a");
  EXPECT_EQ(chosenSprints(rules), QStringList{"b"});
  // "Seleccionados" -> "Todos los sprints" -> "Seleccionados" leaves nothing selected.
  rules = chooseSprintMode(rules, "all");
  EXPECT_EQ(rules["sprintScope"], parse(R"({"mode":"all"})"));
  EXPECT_EQ(chooseSprintMode(rules, "selected")["sprintScope"]["sprintIds"], Json::array());
  EXPECT_FALSE(chooseSprintMode(rules, "").contains("sprintScope"));

  const Json odd = parse(R"({"sprintScope":{"mode":"recent","sprintIds":["x"]}})");
  EXPECT_EQ(sprintChoice(odd), "recent") << "shown as no choice: no entry has that id";
  // A sprint the group does not have stays selected.
  const Json foreign = parse(R"({"sprintScope":{"mode":"selected","sprintIds":["gone", 7]}})");
  EXPECT_EQ(toggleSprint(foreign, "s1")["sprintScope"]["sprintIds"], parse(R"(["gone","7","s1"])"));
}

TEST(GroupConfigurationEdits, AScopeThatNoLongerExistsFallsBackToTheDefaults) {
  const Json users =
      parse(R"([{"id":"owner","name":"Ana"},{"id":"u1","name":"Beto"},{"id":"u3","email":"c@x.io"},
                               {"id":"u4"}])");
  const auto scopes = ruleScopes(kConfig, users, "owner");
  QStringList labels;
  for (const auto& scope : scopes) labels << scope.id + u'=' + scope.label;
  EXPECT_EQ(labels, (QStringList{"defaults=Predeterminado del grupo", "role:r1=Rol: Editores",
                                 "role:r2=Rol: Lectores", "user:u1=Persona: Beto", "user:u3=Persona: c@x.io",
                                 "user:u4=Persona: Miembro"}));
  const auto afterDeletion = ruleScopes(withoutRole(kConfig, "r1"), users, "owner");
  EXPECT_EQ(effectiveScope(afterDeletion, "role:r1"), "defaults");
  const auto afterDeparture = ruleScopes(kConfig, parse(R"([{"id":"owner"}])"), "owner");
  EXPECT_EQ(effectiveScope(afterDeparture, "user:u1"), "defaults");
  EXPECT_EQ(effectiveScope(scopes, "user:u3"), "user:u3");
}

TEST(GroupConfigurationEdits, StateRulesOfEachScopeAreReadAndWrittenInPlace) {
  struct Case {
    const char* scope;
    const char* key;
    const char* choice;
    const char* path;
    Json stored;
  };
  const Case cases[] = {
      {"defaults", "s1", "", "/defaults/states", Json::object()},
      {"role:r1", "s2", "true", "/roles/0/rules/states", {{"s2", true}}},
      {"user:u1", "s3", "false", "/members/1/overrides/states", {{"s3", false}}},
      {"user:u9", "a>b", "true", "/members/2/overrides/states", {{"a>b", true}}},
      {"role:gone", "s1", "false", "/defaults/states", {{"s1", false}}},
  };
  for (const Case& c : cases) {
    const QString scope = QString::fromLatin1(c.scope);
    const Json rules =
        chooseState(rulesOfScope(kConfig, scope), QString::fromLatin1(c.key), QString::fromLatin1(c.choice));
    const Json config = withScopeRules(kConfig, scope, rules);
    EXPECT_EQ(config.at(Json::json_pointer(c.path)), c.stored) << c.scope;
    EXPECT_EQ(stateChoice(rulesOfScope(config, scope), QString::fromLatin1(c.key)),
              QString::fromLatin1(c.choice))
        << c.scope;
  }
  // The role's other rules and the defaults' other keys stay.
  const Json role =
      withScopeRules(kConfig, "role:r1", chooseState(rulesOfScope(kConfig, "role:r1"), "s9", "true"));
  EXPECT_EQ(role["roles"][0]["rules"]["role"], "editor");
  EXPECT_EQ(role["roles"][0]["name"], "Editores");
  EXPECT_EQ(stateChoice(parse(R"({"states":{"s1":"yes"}})"), "s1"), "");
}

TEST(GroupConfigurationEdits, TheAccessLabelAndSummaryFollowTheEditedConfiguration) {
  EXPECT_EQ(accessLabel(kConfig, "u1"), "Editar") << "the first role that sets it";
  EXPECT_EQ(accessLabel(kConfig, "u2"), "Ver") << "the defaults' viewer";
  EXPECT_EQ(accessLabel(withMember(kConfig, "u2", Json{{"overrides", {{"role", "admin"}}}}), "u2"),
            "Administrar");
  // The role order decides between two roles that both set the access.
  const Json both =
      parse(R"({"roles":[{"id":"a","rules":{"role":"admin"}},{"id":"e","rules":{"role":"editor"}}],
                              "members":[{"userId":"u1","roleIds":["e","a"]}]})");
  EXPECT_EQ(accessLabel(both, "u1"), "Administrar");
  EXPECT_EQ(accessLabel(withRoles(both, *movedRoles(both["roles"], 1, 0)), "u1"), "Editar");
  EXPECT_EQ(accessLabel(parse(R"({"defaults":{"role":"commenter"}})"), "u7"), "Comentar");

  const Json editor = parse(R"({"defaults":{"role":"editor","viewOwnTasksOnly":true,"editOwnTasksOnly":true,
                                "sprintScope":{"mode":"all"}},"statusEnabled":false})");
  const Json answer = parse(R"({"scopes":[{"userId":"out","groupMember":false,"summary":"Fuera del grupo"},
                                          {"userId":"u1","groupMember":true,"summary":"no se usa"}]})");
  EXPECT_EQ(scopeSummary(answer, editor, "u1", Json::array(), Json::array()),
            "ve solo sus tareas · puede crear (se asigna) · edita solo las suyas · estados: todos · sprints: "
            "todos");
  EXPECT_EQ(scopeSummary(answer, editor, "out", Json::array(), Json::array()), "Fuera del grupo");
}

TEST(GroupConfigurationEdits, TheSaveBodyHoldsTheSevenKeysInOrderAfterItsChecks) {
  const Json answer = parse(R"({"revision": 4, "credits": {"timeZone": "America/Lima"}})");
  const SaveBody saved = saveBody(answer, kConfig, " 12 ", "");
  ASSERT_TRUE(saved.body);
  std::vector<std::string> keys;
  for (const auto& [key, value] : saved.body->items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"expectedRevision", "credits", "defaults", "roles", "members",
                                            "statusEnabled", "statusMode"}));
  EXPECT_EQ((*saved.body)["expectedRevision"], 4);
  EXPECT_EQ((*saved.body)["credits"],
            parse(R"({"enabled":true,"defaultValue":12,"timeZone":"Europe/Madrid"})"));
  EXPECT_EQ((*saved.body)["members"], kConfig["members"]);

  const SaveBody bare = saveBody(answer, Json{{"statusMode", "odd"}}, "0", "");
  ASSERT_TRUE(bare.body);
  EXPECT_EQ((*bare.body)["credits"]["timeZone"], "America/Lima") << "the answer's credits";
  EXPECT_EQ((*bare.body)["credits"]["enabled"], false);
  EXPECT_EQ((*bare.body)["defaults"], Json::object());
  EXPECT_EQ((*bare.body)["roles"], Json::array());
  EXPECT_EQ((*bare.body)["statusEnabled"], false);
  EXPECT_EQ((*bare.body)["statusMode"], "targets");
  EXPECT_EQ((*saveBody(Json::object(), Json::object(), "1", "").body)["credits"]["timeZone"],
            "America/Bogota");
}

TEST(GroupConfigurationEdits, DefaultValuesAndTimeZonesAreChecked) {
  struct Case {
    const char* value;
    const char* zone;
    const char* error;
  };
  const Case cases[] = {
      {"0", "UTC", ""},
      {"1000000", "America/Argentina/Buenos_Aires", ""},
      {"5", "Etc/GMT+5", ""},
      {"", "UTC", kBadDefaultValue},
      {"1000001", "UTC", kBadDefaultValue},
      {"12a", "UTC", kBadDefaultValue},
      {"-1", "UTC", kBadDefaultValue},
      {"5", "America/", kBadTimeZone},
      {"5", "GMT-5", kBadTimeZone},
  };
  for (const Case& c : cases) {
    const SaveBody saved =
        saveBody(Json::object(), kConfig, QString::fromLatin1(c.value), QString::fromLatin1(c.zone));
    EXPECT_EQ(saved.error, QString::fromUtf8(c.error)) << c.value << " " << c.zone;
    EXPECT_EQ(saved.body.has_value(), *c.error == '\0');
  }
}

TEST(GroupConfigurationEdits, TheCreditFieldsStartFromTheCopyElseTheAnswer) {
  EXPECT_EQ(creditFieldTexts(kConfig, Json::object()),
            std::pair(QStringLiteral("3"), QStringLiteral("Europe/Madrid")));
  EXPECT_EQ(creditFieldTexts(Json::object(), parse(R"({"credits":{}})")),
            std::pair(QStringLiteral("0"), QStringLiteral("America/Bogota")));
  EXPECT_FALSE(creditFieldTexts(Json::object(), Json::object()));
}

}  // namespace
}  // namespace dravel::group_config
