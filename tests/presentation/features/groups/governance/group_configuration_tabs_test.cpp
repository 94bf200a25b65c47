// The configuration dialog's tabs as a person uses them: status rules by
// scope and mode, the rule editor, roles in order and each person's roles
// and exceptions, all kept in the dialog's copy until saved.
#include <QLineEdit>

#include "app/presentation/features/groups/governance/group_configuration_dialog.h"
#include "app/ui/controls/dv_label.h"
#include "app/ui/controls/dv_surface.h"
#include "app/ui/controls/dv_text_field.h"
#include "tests/presentation/features/groups/governance/governance_fixture.h"

namespace dravel::test {
namespace {

// The entries of the selects, by position.
constexpr int kInherit = 0, kAllow = 1, kBlock = 2;
constexpr int kEditor = 3;
constexpr int kAllSprints = 1, kSelectedSprints = 2;

class GroupConfigurationTabsTest : public GovernanceFixture {
 protected:
  void SetUp() override {
    GovernanceFixture::SetUp();
    // Beto belongs to group 0 through an active share.
    server.collection(QStringLiteral("shares"))["share-1"] = {{"id", "share-1"},
                                                              {"ownerUserId", userId.toStdString()},
                                                              {"granteeEmail", "beto@example.com"},
                                                              {"resourceType", "group"},
                                                              {"resourceId", groupId(0).toStdString()},
                                                              {"status", "active"},
                                                              {"role", "editor"}};
  }
  // Keys written over the configuration answer of group 0.
  void answerWith(const Json& extras) {
    server.collection(QStringLiteral("group-config-extras"))[groupId(0).toStdString()] = extras;
  }
  GroupConfigDialog* open() {
    awaitClosed<GroupConfigDialog>();
    startCaught(showGroupConfigDialog(window.get(), *controller, group(0)), "test dialog");
    dialog = shownDialog<GroupConfigDialog>();
    return dialog;
  }
  void showTab(int index) {
    click(need<DvSegmented>(QStringLiteral("config-tabs"))->segmentAt(index));
    redraw();
  }
  void redraw() {
    QApplication::processEvents();
    dialog->syncNow();
  }
  void pick(const QString& select, int index) {
    choose(select, index);
    redraw();
  }
  void expand(const QString& key) {
    QWidget* card = need(key);
    if (auto* expansion = qobject_cast<DvExpansion*>(card)) expansion->setExpanded(true);
    if (auto* lines = qobject_cast<governance::LinesCard*>(card)) lines->setExpanded(true);
    redraw();
  }
  [[nodiscard]] QString shown(const QString& select) const { return need<DvSelect>(select)->value(); }
  [[nodiscard]] const Json& config() const { return dialog->config(); }

  GroupConfigDialog* dialog = nullptr;
};

const Json kStatuses = Json::parse(R"([
  {"id":"s-pend","name":"Por hacer","category":"pending"},
  {"id":"s-done","name":"","category":"completed"},
  {"id":"s-odd","name":"Bloqueada","category":"blocked"},
  {"id":"trash","name":"Papelera","category":"pending"},
  {"id":"s-bin","name":"Cesto","category":"trash"}])");

TEST_F(GroupConfigurationTabsTest, StatusRulesOfferTheTargetCategoriesAndKeepRulesWhileSwitchedOff) {
  answerWith({{"statuses", kStatuses}});
  ASSERT_TRUE(open());
  showTab(2);
  click(need(QStringLiteral("config-status")));
  redraw();
  EXPECT_NE(find(QStringLiteral("state-rule-defaults-s-pend")), nullptr);
  EXPECT_NE(find(QStringLiteral("state-rule-defaults-s-done")), nullptr);
  EXPECT_EQ(find(QStringLiteral("state-rule-defaults-s-odd")), nullptr) << "no target category";
  EXPECT_EQ(find(QStringLiteral("state-rule-defaults-trash")), nullptr);
  EXPECT_EQ(find(QStringLiteral("state-rule-defaults-s-bin")), nullptr);
  EXPECT_EQ(find(QStringLiteral("state-heading-in_progress")), nullptr) << "a category without statuses";

  pick(QStringLiteral("state-rule-defaults-s-pend"), kAllow);
  pick(QStringLiteral("state-rule-defaults-s-done"), kBlock);
  EXPECT_EQ(config()["defaults"]["states"], (Json{{"s-pend", true}, {"s-done", false}}));
  pick(QStringLiteral("state-rule-defaults-s-done"), kInherit);
  EXPECT_EQ(config()["defaults"]["states"], (Json{{"s-pend", true}}));

  click(need(QStringLiteral("config-status")));
  redraw();
  EXPECT_EQ(find(QStringLiteral("state-rule-defaults-s-pend")), nullptr);
  EXPECT_EQ(config()["defaults"]["states"], (Json{{"s-pend", true}}));
  click(need(QStringLiteral("config-status")));
  redraw();
  EXPECT_EQ(shown(QStringLiteral("state-rule-defaults-s-pend")), "true");
}

TEST_F(GroupConfigurationTabsTest, AConfirmedModeChangeEmptiesEveryStatusRuleAndACancelledOneChangesNothing) {
  answerWith(
      {{"statuses", kStatuses},
       {"config",
        {{"defaults", {{"role", "viewer"}, {"states", {{"s-pend", true}}}}},
         {"roles",
          Json::array({{{"id", "r1"}, {"name", "Editores"}, {"rules", {{"states", {{"s-done", false}}}}}}})},
         {"members", Json::array({{{"userId", otherUserId.toStdString()}, {"roleIds", Json::array()}}})},
         {"statusEnabled", true},
         {"statusMode", "targets"}}}});
  ASSERT_TRUE(open());
  showTab(2);
  const Json before = config();
  click(need<DvSegmented>(QStringLiteral("state-mode"))->segmentAt(1));
  answerConfirm(false);
  redraw();
  EXPECT_EQ(config(), before);
  EXPECT_EQ(need<DvSegmented>(QStringLiteral("state-mode"))->value(), "targets");

  click(need<DvSegmented>(QStringLiteral("state-mode"))->segmentAt(1));
  answerConfirm(true);
  redraw();
  EXPECT_EQ(config()["statusMode"], "transitions");
  EXPECT_EQ(config()["defaults"], (Json{{"role", "viewer"}, {"states", Json::object()}}));
  EXPECT_EQ(config()["roles"][0]["rules"], (Json{{"states", Json::object()}}));
  EXPECT_EQ(config()["members"][0]["overrides"], (Json{{"states", Json::object()}}));

  // Transitions: "Nueva tarea" first, every status including itself, trash left out.
  QWidget* fresh = need(QStringLiteral("state-from-$new"));
  QWidget* pending = need(QStringLiteral("state-from-s-pend"));
  ASSERT_TRUE(fresh && pending);
  EXPECT_NE(find(QStringLiteral("state-from-s-odd")), nullptr);
  EXPECT_EQ(find(QStringLiteral("state-from-trash")), nullptr);
  expand(QStringLiteral("state-from-s-pend"));
  EXPECT_LT(fresh->y(), pending->y());
  pick(QStringLiteral("state-rule-defaults-s-pend>s-pend"), kAllow);
  EXPECT_EQ(config()["defaults"]["states"], (Json{{"s-pend>s-pend", true}}));
  EXPECT_EQ(find(QStringLiteral("state-rule-defaults-s-pend>trash")), nullptr);
}

TEST_F(GroupConfigurationTabsTest, AScopeWhoseRoleWasDeletedEditsTheDefaults) {
  answerWith({{"statuses", kStatuses},
              {"config",
               {{"roles", Json::array({{{"id", "r1"}, {"name", "Editores"}, {"rules", Json::object()}}})},
                {"members", Json::array({{{"userId", otherUserId.toStdString()}, {"roleIds", {"r1"}}}})},
                {"statusEnabled", true}}}});
  ASSERT_TRUE(open());
  showTab(2);
  pick(QStringLiteral("state-scope"), 1);
  EXPECT_EQ(dialog->stateScope(), "role:r1");
  pick(QStringLiteral("state-rule-role:r1-s-pend"), kBlock);
  EXPECT_EQ(config()["roles"][0]["rules"]["states"], (Json{{"s-pend", false}}));

  showTab(1);
  expand(QStringLiteral("role-card-r1"));
  click(need(QStringLiteral("role-delete-r1")));
  answerConfirm(false);
  redraw();
  EXPECT_EQ(config()["roles"].size(), 1u) << "cancelled";
  click(need(QStringLiteral("role-delete-r1")));
  answerConfirm(true);
  redraw();
  EXPECT_TRUE(config()["roles"].empty());
  EXPECT_EQ(config()["members"][0]["roleIds"], Json::array());
  showTab(2);
  EXPECT_EQ(dialog->stateScope(), "defaults");
  EXPECT_EQ(shown(QStringLiteral("state-scope")), "defaults");
  EXPECT_NE(find(QStringLiteral("state-rule-defaults-s-pend")), nullptr);
}

TEST_F(GroupConfigurationTabsTest, APersonsExceptionCreatesTheirEntryAndTheCardFollowsEveryEdit) {
  ASSERT_TRUE(open());
  showTab(1);
  EXPECT_EQ(find(QStringLiteral("person-") + userId), nullptr) << "the owner gets no card";
  const QString card = QStringLiteral("person-") + otherUserId;
  auto* lines = need<governance::LinesCard>(card);
  ASSERT_NE(lines, nullptr);
  EXPECT_EQ(lines->line(0)->text(), "beto@example.com · Ver");
  expand(card);
  const QString prefix = QStringLiteral("rule-user-") + otherUserId;
  pick(prefix + QStringLiteral("-role"), kEditor);
  ASSERT_EQ(config()["members"].size(), 1u);
  EXPECT_EQ(config()["members"][0], (Json{{"userId", otherUserId.toStdString()},
                                          {"roleIds", Json::array()},
                                          {"overrides", {{"role", "editor"}}}}));
  EXPECT_EQ(lines->line(0)->text(), "beto@example.com · Editar");
  pick(prefix + QStringLiteral("-viewOwnTasksOnly"), kAllow);
  pick(prefix + QStringLiteral("-editOwnTasksOnly"), kAllow);
  pick(prefix + QStringLiteral("-sprintScope"), kAllSprints);
  EXPECT_EQ(need<DvLabel>(card + QStringLiteral("-scope"))->text(),
            "ve solo sus tareas · puede crear (se asigna) · edita solo las suyas · estados: todos · sprints: "
            "todos");
  EXPECT_TRUE(
      server.requestsTo("PUT", QStringLiteral("/api/groups/%1/configuration").arg(groupId(0))).isEmpty());
}

TEST_F(GroupConfigurationTabsTest, LifecycleLinesShowTheirValuesButOnlyTheOwnerChangesThem) {
  answerWith({{"canDelegateLifecycle", false},
              {"config", {{"defaults", {{"manageTaskTrash", "sí"}, {"permanentlyDeleteTasks", true}}}}}});
  ASSERT_TRUE(open());
  showTab(1);
  expand(QStringLiteral("roles-defaults"));
  EXPECT_EQ(shown(QStringLiteral("rule-defaults-manageTaskTrash")), "") << "no boolean: inherit";
  EXPECT_EQ(shown(QStringLiteral("rule-defaults-permanentlyDeleteTasks")), "true");
  EXPECT_FALSE(need<DvSelect>(QStringLiteral("rule-defaults-manageTaskTrash"))->takesChoices());
  EXPECT_FALSE(need<DvSelect>(QStringLiteral("rule-defaults-permanentlyDeleteTasks"))->takesChoices());
  EXPECT_TRUE(need<DvSelect>(QStringLiteral("rule-defaults-createTasks"))->takesChoices());
  pick(QStringLiteral("rule-defaults-createTasks"), kBlock);
  EXPECT_EQ(config()["defaults"],
            (Json{{"manageTaskTrash", "sí"}, {"permanentlyDeleteTasks", true}, {"createTasks", false}}));
}

TEST_F(GroupConfigurationTabsTest, SprintChipsToggleAndSwitchingToAllDropsTheSelection) {
  ASSERT_TRUE(open());
  showTab(1);
  expand(QStringLiteral("roles-defaults"));
  pick(QStringLiteral("rule-defaults-sprintScope"), kSelectedSprints);
  const auto sprints = controller->sprintsOf(groupId(0));
  ASSERT_EQ(sprints.size(), 2u);
  const QString chip = QStringLiteral("rule-defaults-sprint-") + sprints[1].id;
  click(need(chip));
  redraw();
  EXPECT_TRUE(need<DvChip>(chip)->selected());
  EXPECT_EQ(config()["defaults"]["sprintScope"],
            (Json{{"mode", "selected"}, {"sprintIds", {sprints[1].id.toStdString()}}}));
  pick(QStringLiteral("rule-defaults-sprintScope"), kAllSprints);
  EXPECT_EQ(find(chip), nullptr);
  pick(QStringLiteral("rule-defaults-sprintScope"), kSelectedSprints);
  EXPECT_FALSE(need<DvChip>(chip)->selected());
  EXPECT_EQ(config()["defaults"]["sprintScope"]["sprintIds"], Json::array());
}

TEST_F(GroupConfigurationTabsTest, AGroupWithoutSprintsSaysSoInPlaceOfChips) {
  answerWith(
      {{"sprints", Json::array()}, {"config", {{"defaults", {{"sprintScope", {{"mode", "selected"}}}}}}}});
  controller->sprints = RowList<Sprint>();
  ASSERT_TRUE(open());
  showTab(1);
  expand(QStringLiteral("roles-defaults"));
  EXPECT_NE(find(QStringLiteral("rule-defaults-no-sprints")), nullptr);
}

TEST_F(GroupConfigurationTabsTest, RolesAreMadeMovedAndHeldByPeople) {
  ASSERT_TRUE(open());
  dialog->setMicrosClock([] { return std::int64_t{500}; });
  showTab(1);
  EXPECT_NE(find(QStringLiteral("roles-empty")), nullptr);
  click(need(QStringLiteral("role-add")));
  redraw();
  click(need(QStringLiteral("role-add")));
  redraw();
  ASSERT_EQ(config()["roles"].size(), 2u);
  EXPECT_EQ(config()["roles"][0],
            (Json{{"id", "role-500"}, {"name", "Nuevo rol"}, {"rules", Json::object()}}));
  EXPECT_EQ(config()["roles"][1]["id"], "role-501") << "one clock reading, two ids";

  expand(QStringLiteral("role-card-role-500"));
  expand(QStringLiteral("role-card-role-501"));
  EXPECT_FALSE(need<DvIconButton>(QStringLiteral("role-up-role-500"))->interactive());
  EXPECT_TRUE(need<DvIconButton>(QStringLiteral("role-down-role-500"))->interactive());
  EXPECT_FALSE(need<DvIconButton>(QStringLiteral("role-down-role-501"))->interactive());
  click(need(QStringLiteral("role-down-role-500")));
  redraw();
  EXPECT_EQ(config()["roles"][0]["id"], "role-501");
  EXPECT_FALSE(need<DvIconButton>(QStringLiteral("role-up-role-501"))->interactive());

  const QString chip = QStringLiteral("person-%1-role-role-500").arg(otherUserId);
  expand(QStringLiteral("person-") + otherUserId);
  click(need(chip));
  redraw();
  EXPECT_TRUE(need<DvChip>(chip)->selected());
  EXPECT_EQ(config()["members"][0], (Json{{"userId", otherUserId.toStdString()},
                                          {"roleIds", {"role-500"}},
                                          {"overrides", Json::object()}}));
  click(need(QStringLiteral("role-delete-role-500")));
  answerConfirm(true);
  redraw();
  EXPECT_EQ(config()["roles"].size(), 1u);
  EXPECT_EQ(config()["members"][0]["roleIds"], Json::array());
  EXPECT_EQ(find(chip), nullptr);
}

TEST_F(GroupConfigurationTabsTest, ARoleNameStopsAtSixtyCharactersButAStoredLongerOneStaysWhole) {
  const std::string longName(70, 'n');
  answerWith({{"config",
               {{"roles", Json::array({{{"id", "r1"}, {"name", longName}, {"rules", Json::object()}},
                                       {{"id", "r2"}, {"name", "Corto"}, {"rules", Json::object()}}})}}}});
  ASSERT_TRUE(open());
  showTab(1);
  expand(QStringLiteral("role-card-r1"));
  expand(QStringLiteral("role-card-r2"));
  auto* stored = need<DvTextField>(QStringLiteral("role-name-r1"));
  EXPECT_EQ(stored->text().size(), 70);
  stored->lineEdit()->setFocus();
  stored->lineEdit()->end(false);
  QTest::keyClicks(stored->lineEdit(), "x");
  EXPECT_EQ(stored->text().size(), 70);
  EXPECT_EQ(config()["roles"][0]["name"], longName);

  auto* field = need<DvTextField>(QStringLiteral("role-name-r2"));
  field->lineEdit()->setFocus();
  field->lineEdit()->end(false);
  QTest::keyClicks(field->lineEdit(), QString(56, QLatin1Char('y')));
  EXPECT_EQ(field->text().size(), 60) << "the 61st character is refused";
  EXPECT_EQ(config()["roles"][1]["name"],
            (QStringLiteral("Corto") + QString(55, QLatin1Char('y'))).toStdString())
      << "stored as typed, without a redraw";
  // The header shows the new name at the next redraw.
  auto* card = need<DvExpansion>(QStringLiteral("role-card-r2"));
  EXPECT_EQ(card->header()->accessibleName(), "Corto");
  redraw();
  EXPECT_EQ(card->header()->accessibleName(), QStringLiteral("Corto") + QString(55, QLatin1Char('y')));
  EXPECT_EQ(need<DvTextField>(QStringLiteral("role-name-r2")), field) << "the field is kept";
}

}  // namespace
}  // namespace dravel::test
