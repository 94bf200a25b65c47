// The group configuration dialog against the local workspace server with the
// real controller: what it loads and saves, who may change what, the notice
// of remote changes and the failures it reports.
#include "app/presentation/features/groups/governance/group_configuration_dialog.h"

#include "app/data/demo/fixture_dravel_repository.h"
#include "app/ui/controls/dv_text_field.h"
#include "tests/presentation/features/groups/governance/governance_fixture.h"
#include "tests/support/local_workspace_server.h"

namespace dravel::test {
namespace {

const QString kConfigPath = QStringLiteral("/api/groups/%1/configuration");

// The two ways past the dialog that are not its own buttons.
enum class Leave { barrier, escape };

class GroupConfigurationDialogTest : public GovernanceFixture {
 protected:
  GroupConfigDialog* open(const TaskGroup& shown) {
    awaitClosed<GroupConfigDialog>();
    startCaught(showGroupConfigDialog(window.get(), *controller, shown), "test dialog");
    return shownDialog<GroupConfigDialog>();
  }
  GroupConfigDialog* openGroup(int n) { return open(group(n)); }

  [[nodiscard]] QList<RecordedRequest> saves(int n) const {
    return server.requestsTo("PUT", kConfigPath.arg(groupId(n)));
  }
  void setFields(const QString& value, const QString& zone) {
    need<DvTextField>(QStringLiteral("config-credit-default"))->setText(value);
    need<DvTextField>(QStringLiteral("config-timezone"))->setText(zone);
  }
  // Saves and waits until the dialog closed or a failure toast shows.
  void save(GroupConfigDialog* dialog) {
    QPointer<GroupConfigDialog> alive(dialog);
    click(need(QStringLiteral("config-save")));
    ASSERT_TRUE(waitUntil([&] { return !alive || (!alive->saving() && !toast().isEmpty()); }));
  }
  // A click on the dimmed window beside the top card, or Escape where the focus is.
  void leave(Leave how) {
    DvRoute* top = DvOverlayStack::of(window.get())->top();
    ASSERT_NE(top, nullptr);
    layOut();
    if (how == Leave::barrier) {
      ASSERT_FALSE(top->card()->geometry().contains(QPoint(4, 4)));
      QTest::mouseClick(top, Qt::LeftButton, {}, QPoint(4, 4));
    } else {
      QWidget* focused = QApplication::focusWidget();
      QTest::keyClick(focused ? focused : top, Qt::Key_Escape);
    }
    QApplication::processEvents();
  }
  // A route closed outside any event loop leaves its deletion posted.
  void gone() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    awaitClosed<GroupConfigDialog>();
  }
  // A group of Beto's that reaches Ana through an active share with `role`.
  TaskGroup sharedGroup(const char* role) {
    const QString id = QStringLiteral("beto-group");
    Json row = {{"id", id.toStdString()},
                {"userId", otherUserId.toStdString()},
                {"title", "Proyecto de Beto"},
                {"updatedAt", "2026-01-02T10:00:00.000Z"},
                {"columnIndex", 0},
                {"positionInColumn", 9}};
    server.collection(QStringLiteral("groups"))[id.toStdString()] = row;
    server.collection(QStringLiteral("shares"))["share-beto"] = {{"id", "share-beto"},
                                                                 {"ownerUserId", otherUserId.toStdString()},
                                                                 {"granteeEmail", kAnaEmail.toStdString()},
                                                                 {"resourceType", "group"},
                                                                 {"resourceId", id.toStdString()},
                                                                 {"status", "active"},
                                                                 {"role", role}};
    TaskGroup shared = TaskGroup::fromJson(row);
    shared.sharedWithMe = true;
    auto list = controller->groups.values();
    list.push_back(shared);
    controller->groups = RowList<TaskGroup>::of(std::move(list));
    return shared;
  }
};

TEST_F(GroupConfigurationDialogTest, ASaveSendsTheSevenKeysInOrderAndClosesWithTheSuccessToast) {
  auto* dialog = openGroup(0);
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->canManage());
  EXPECT_TRUE(dialog->isOwner());
  EXPECT_EQ(need<DvTextField>(QStringLiteral("config-credit-default"))->text(), "0");
  EXPECT_EQ(need<DvTextField>(QStringLiteral("config-timezone"))->text(), "America/Bogota");
  click(need(QStringLiteral("config-credits")));
  dialog->syncNow();
  setFields(QStringLiteral("25"), QStringLiteral("Europe/Madrid"));
  const auto version = controller->groupPolicyVersion(groupId(0));
  save(dialog);
  EXPECT_EQ(toast(), "Configuración guardada");
  EXPECT_EQ(routes(), 0) << "closed";
  ASSERT_EQ(saves(0).size(), 1);
  const Json body = saves(0)[0].json().value();
  std::vector<std::string> keys;
  for (const auto& [key, value] : body.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"expectedRevision", "credits", "defaults", "roles", "members",
                                            "statusEnabled", "statusMode"}));
  EXPECT_EQ(body["expectedRevision"], 0);
  EXPECT_EQ(body["credits"], (Json{{"enabled", true}, {"defaultValue", 25}, {"timeZone", "Europe/Madrid"}}));
  EXPECT_EQ(body["statusMode"], "targets");
  EXPECT_EQ(server.collection(QStringLiteral("group-configs"))[groupId(0).toStdString()]["revision"], 1);
  // The server tells the group; the controller counts it.
  EXPECT_TRUE(waitUntil([&] { return controller->groupPolicyVersion(groupId(0)) > version; }));
}

TEST_F(GroupConfigurationDialogTest, LeavingPastUnsavedEditsAsksFirstAndWithoutEditsClosesAtOnce) {
  struct Edit {
    const char* name;
    std::function<void(GroupConfigDialog*)> make;
    std::function<bool(GroupConfigDialog*)> kept;
  };
  const auto field = [this] { return need<DvTextField>(QStringLiteral("config-credit-default")); };
  const Edit edits[] = {
      {"typed default value", [&](GroupConfigDialog*) { field()->setText(QStringLiteral("25")); },
       [&](GroupConfigDialog*) { return field()->text() == "25"; }},
      {"credits switch", [&](GroupConfigDialog*) { click(need(QStringLiteral("config-credits"))); },
       [](GroupConfigDialog* d) { return json::onlyTrue(d->config()["credits"], "enabled"); }},
      {"Kanban switch", [&](GroupConfigDialog*) { click(need(QStringLiteral("config-subcategories"))); },
       [](GroupConfigDialog* d) { return d->subcategories() == true; }},
  };
  for (const Leave how : {Leave::barrier, Leave::escape}) {
    const char* way = how == Leave::barrier ? "barrier" : "Escape";
    for (const Edit& edit : edits) {
      auto* dialog = openGroup(0);
      ASSERT_NE(dialog, nullptr);
      edit.make(dialog);
      ASSERT_TRUE(dialog->hasUnsavedEdits()) << edit.name;
      leave(how);
      ASSERT_TRUE(waitUntil([&] { return topButton("dv-confirm") != nullptr; })) << way << " " << edit.name;
      EXPECT_EQ(topButton("dv-confirm")->label(), "Descartar cambios");
      EXPECT_EQ(topButton("dv-cancel")->label(), "Seguir editando");
      answerConfirm(false);
      ASSERT_TRUE(waitUntil([&] { return routes() == 1 && !dialog->askingToDiscard(); }));
      EXPECT_TRUE(edit.kept(dialog)) << way << " " << edit.name << ": the edit stays";

      leave(how);
      answerConfirm(true);
      EXPECT_EQ(routes(), 0) << way << " " << edit.name;
      gone();
    }
    // Nothing changed, or a change taken back: it closes on the spot.
    for (const bool undone : {false, true}) {
      auto* dialog = openGroup(0);
      ASSERT_NE(dialog, nullptr);
      if (undone) {
        field()->setText(QStringLiteral("25"));
        field()->setText(QStringLiteral("0"));
      }
      EXPECT_FALSE(dialog->hasUnsavedEdits());
      leave(how);
      EXPECT_EQ(routes(), 0) << way << (undone ? " after an undone edit" : "");
      gone();
    }
  }
  EXPECT_TRUE(saves(0).isEmpty()) << "discarding sends nothing";
}

TEST_F(GroupConfigurationDialogTest, DefaultValuesOutsideTheRangeAreRefusedAndNothingIsSent) {
  auto* dialog = openGroup(1);
  ASSERT_NE(dialog, nullptr);
  for (const char* value : {"", "1000001", "12a"}) {
    setFields(QString::fromLatin1(value), QStringLiteral("UTC"));
    click(need(QStringLiteral("config-save")));
    EXPECT_EQ(toast(), "El valor por defecto debe ser un entero entre 0 y 1.000.000") << value;
    EXPECT_FALSE(dialog->saving());
  }
  for (const char* zone : {"America/", "GMT-5"}) {
    setFields(QStringLiteral("5"), QString::fromLatin1(zone));
    click(need(QStringLiteral("config-save")));
    EXPECT_EQ(toast(), "Escribe una zona horaria válida, por ejemplo America/Bogota") << zone;
  }
  EXPECT_TRUE(saves(1).isEmpty());

  struct Accepted {
    const char* value;
    const char* zone;
    const char* sent;
  };
  // An empty zone sends the one loaded: Bogotá first, then what the save before stored.
  const Accepted accepted[] = {
      {"0", "", "America/Bogota"},
      {"1000000", "America/Argentina/Buenos_Aires", "America/Argentina/Buenos_Aires"},
      {"7", "Etc/GMT+5", "Etc/GMT+5"},
      {"7", "UTC", "UTC"},
      {"8", "", "UTC"}};
  int sent = 0;
  for (const Accepted& a : accepted) {
    if (sent > 0) dialog = openGroup(1);
    ASSERT_NE(dialog, nullptr);
    setFields(QString::fromLatin1(a.value), QString::fromLatin1(a.zone));
    save(dialog);
    ASSERT_EQ(saves(1).size(), ++sent) << a.value << " " << a.zone;
    const Json credits = saves(1).back().json().value()["credits"];
    EXPECT_EQ(credits["defaultValue"], QString::fromLatin1(a.value).toLongLong());
    EXPECT_EQ(credits["timeZone"], a.sent);
  }
}

TEST_F(GroupConfigurationDialogTest, WithoutAnyCreditsTheFieldsStartEmptyAndAnEmptyZoneSendsBogota) {
  server.collection(QStringLiteral("group-config-extras"))[groupId(2).toStdString()] = {
      {"credits", nullptr}, {"config", {{"defaults", Json::object()}}}};
  auto* dialog = openGroup(2);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(need<DvTextField>(QStringLiteral("config-credit-default"))->text(), "");
  click(need(QStringLiteral("config-save")));
  EXPECT_EQ(toast(), "El valor por defecto debe ser un entero entre 0 y 1.000.000");
  setFields(QStringLiteral("3"), QString());
  save(dialog);
  ASSERT_EQ(saves(2).size(), 1);
  EXPECT_EQ(saves(2)[0].json().value()["credits"]["timeZone"], "America/Bogota");
}

TEST_F(GroupConfigurationDialogTest, SomeoneWhoNeitherManagesNorOwnsSeesTheCreditsReadOnlyAndOnlyClose) {
  auto* dialog = open(sharedGroup("viewer"));
  ASSERT_NE(dialog, nullptr);
  EXPECT_FALSE(dialog->canManage());
  EXPECT_FALSE(dialog->isOwner());
  EXPECT_EQ(need<DvButton>(QStringLiteral("config-cancel"))->label(), "Cerrar");
  EXPECT_FALSE(need<DvButton>(QStringLiteral("config-save"))->isVisible());
  EXPECT_EQ(find(QStringLiteral("config-tabs")), nullptr);
  EXPECT_EQ(find(QStringLiteral("config-subcategories")), nullptr);
  EXPECT_FALSE(need<DvSwitch>(QStringLiteral("config-credits"))->interactive());
  EXPECT_FALSE(need<DvTextField>(QStringLiteral("config-credit-default"))->isEnabled());
  EXPECT_NE(find(QStringLiteral("config-read-only")), nullptr);
  click(need(QStringLiteral("config-cancel")));
  EXPECT_TRUE(waitUntil([&] { return routes() == 0; }));
}

TEST_F(GroupConfigurationDialogTest, AnAdministratorOfASharedGroupManagesItButHandsOutNoLifecycleRights) {
  auto* dialog = open(sharedGroup("admin"));
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->canManage());
  EXPECT_FALSE(dialog->isOwner());
  EXPECT_EQ(need<DvButton>(QStringLiteral("config-cancel"))->label(), "Cancelar");
  EXPECT_EQ(find(QStringLiteral("config-subcategories")), nullptr);
}

TEST_F(GroupConfigurationDialogTest, ARemoteChangeRaisesTheNoticeAtOnceAndReloadDropsEditsKeepingTheTab) {
  auto* dialog = openGroup(0);
  ASSERT_NE(dialog, nullptr);
  click(need<DvSegmented>(QStringLiteral("config-tabs"))->segmentAt(2));
  dialog->syncNow();
  EXPECT_EQ(dialog->tab(), "states");
  click(need(QStringLiteral("config-status")));
  EXPECT_TRUE(dialog->config()["statusEnabled"].get<bool>());
  EXPECT_FALSE(dialog->remoteChanged());

  server.liveEvents().publish(userId, QStringLiteral("group-policy:updated"),
                              Json{{"groupId", groupId(0).toStdString()}});
  ASSERT_TRUE(waitUntil([&] { return dialog->remoteChanged(); }));
  dialog->syncNow();
  ASSERT_NE(find(QStringLiteral("config-remote-changed")), nullptr);
  click(need(QStringLiteral("config-reload")));
  auto* reloaded = shownDialog<GroupConfigDialog>();
  ASSERT_EQ(reloaded, dialog);
  EXPECT_FALSE(dialog->remoteChanged());
  EXPECT_FALSE(dialog->config()["statusEnabled"].get<bool>()) << "the edit is dropped";
  EXPECT_EQ(dialog->tab(), "states");
  EXPECT_EQ(find(QStringLiteral("config-remote-changed")), nullptr);
}

TEST_F(GroupConfigurationDialogTest, AChangeDuringTheLoadShowsAtTheFirstNotificationAfterIt) {
  server.fail("GET", kConfigPath.arg(QStringLiteral(":id")), Fault{.times = 1, .holdAnswer = true});
  awaitClosed<GroupConfigDialog>();
  startCaught(showGroupConfigDialog(window.get(), *controller, group(0)), "test dialog");
  ASSERT_TRUE(waitUntil([&] { return server.heldAnswerCount() == 1; }));
  const auto version = controller->groupPolicyVersion(groupId(0));
  server.liveEvents().publish(userId, QStringLiteral("group-policy:updated"),
                              Json{{"groupId", groupId(0).toStdString()}});
  ASSERT_TRUE(waitUntil([&] { return controller->groupPolicyVersion(groupId(0)) > version; }));
  server.releaseHeldAnswers();
  auto* dialog = shownDialog<GroupConfigDialog>();
  ASSERT_NE(dialog, nullptr);
  EXPECT_FALSE(dialog->remoteChanged()) << "ignored while loading";
  emit controller->changed();
  EXPECT_TRUE(dialog->remoteChanged());
}

TEST_F(GroupConfigurationDialogTest, ARepeatedRefusalShowsTheFailureWithoutTheSameReasonAgain) {
  auto* dialog = openGroup(0);
  ASSERT_NE(dialog, nullptr);
  // The controller's cached revision no longer matches the one the dialog loaded.
  controller->_groupConfigurations[groupId(0)]["revision"] = 9;
  save(dialog);
  EXPECT_EQ(toast(),
            "No se pudo guardar la configuración: No hay permiso o datos confirmados para esta acción.");
  ASSERT_NE(find<GroupConfigDialog>(QStringLiteral("group-config-dialog")), nullptr) << "stays open";
  DvToast::current(window.get())->close();
  save(dialog);
  EXPECT_EQ(toast(), "No se pudo guardar la configuración");
  EXPECT_TRUE(saves(0).isEmpty());
}

TEST_F(GroupConfigurationDialogTest, AFailedLoadSaysSoAndSaveDoesNothing) {
  server.fail("GET", kConfigPath.arg(QStringLiteral(":id")),
              Fault{.answer = HttpAnswer::error(500, QStringLiteral("Fallo interno")), .times = 1});
  auto* dialog = openGroup(0);
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->loadFailed());
  EXPECT_NE(find(QStringLiteral("config-load-failed")), nullptr);
  EXPECT_EQ(controller->error, "Fallo interno");
  EXPECT_TRUE(need(QStringLiteral("config-save"))->isVisible()) << "the owner still sees it";
  click(need(QStringLiteral("config-save")));
  EXPECT_TRUE(saves(0).isEmpty());
}

// The demo answers without a configuration: the owner changes only the Kanban switch.
class GroupConfigurationDemoTest : public GroupConfigurationDialogTest {};

TEST_F(GroupConfigurationDemoTest, TheDemoOwnerSavesOnlyTheKanbanSwitchAndNothingWhenUnchanged) {
  ManualClock demoClock;
  DravelController demo(std::make_shared<FixtureDravelRepository>(demoClock),
                        DravelControllerOptions{.clock = &demoClock});
  await(demo.login(QStringLiteral("demo@example.com"), QStringLiteral("demo")));
  ASSERT_EQ(demo.phase, DravelPhase::ready);
  const TaskGroup* own = demo.groups.find([&](const TaskGroup& g) { return g.userId == demo.user->id; });
  ASSERT_NE(own, nullptr);
  const TaskGroup shown = *own;
  awaitClosed<GroupConfigDialog>();
  startCaught(showGroupConfigDialog(window.get(), demo, shown), "demo dialog");
  auto* dialog = shownDialog<GroupConfigDialog>();
  ASSERT_NE(dialog, nullptr);
  EXPECT_FALSE(dialog->canManage());
  EXPECT_TRUE(dialog->isOwner());
  EXPECT_NE(find(QStringLiteral("config-read-only")), nullptr);
  EXPECT_FALSE(need<DvSwitch>(QStringLiteral("config-credits"))->interactive());
  EXPECT_EQ(need<DvButton>(QStringLiteral("config-cancel"))->label(), "Cancelar");
  ASSERT_NE(find(QStringLiteral("config-subcategories")), nullptr);

  click(need(QStringLiteral("config-save")));
  EXPECT_FALSE(dialog->saving());
  EXPECT_TRUE(toast().isEmpty()) << "nothing changed, nothing done";

  const bool before = dialog->subcategories().value_or(false);
  click(need(QStringLiteral("config-subcategories")));
  EXPECT_EQ(dialog->subcategories(), !before);
  save(dialog);
  EXPECT_EQ(toast(), "Configuración guardada");
  const TaskGroup* saved = demo.groups.find([&](const TaskGroup& g) { return g.id == shown.id; });
  ASSERT_NE(saved, nullptr);
  EXPECT_EQ(saved->focusSubcategoriesEnabled, std::optional(!before));
}

}  // namespace
}  // namespace dravel::test
