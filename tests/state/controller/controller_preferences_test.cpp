// Device preferences, theme and shared configuration, against the local
// workspace server and the real encrypted store.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "app/data/demo/fixture_dravel_repository.h"
#include "app/data/store/encrypted_workspace_store.h"
#include "app/platform/memory_secret_store.h"
#include "app/platform/platform_secure_secret_store.h"
#include "tests/state/controller/signed_in_controller.h"

namespace dravel {
namespace {

using test::Fault;
using test::HttpAnswer;

class PreferencesTest : public test::SignedInControllerTest {
 protected:
  std::shared_ptr<EncryptedWorkspaceStore> memoryStore() {
    return std::make_shared<EncryptedWorkspaceStore>(dir.path(), secrets);
  }
  QList<test::RecordedRequest> configWrites() const {
    return server.requestsTo("PUT", QStringLiteral("/api/config"));
  }

  QTemporaryDir dir;
  std::shared_ptr<MemorySecretStore> secrets = std::make_shared<MemorySecretStore>();
};

TEST_F(PreferencesTest, DevicePreferencesSurviveARestartOnTheRealKeyring) {
  const QString service =
      QStringLiteral("dravel-test-preferences-") + QString::number(QCoreApplication::applicationPid());
  {
    auto store = std::make_shared<EncryptedWorkspaceStore>(
        dir.path(), std::make_shared<PlatformSecureSecretStore>(service));
    auto controller = make(repository, store);
    EXPECT_TRUE(test::await(controller->updateWorkflowLayout(QStringLiteral("list"))));
    EXPECT_TRUE(test::await(controller->updateWorkflowHiddenColumns({"due", "tags", "bogus"})));
    EXPECT_TRUE(test::await(controller->updateWorkflowHiddenSections({"watch", "other"})));
    EXPECT_TRUE(test::await(controller->setCalendarGroupByAssignee(true)));
    EXPECT_TRUE(test::await(controller->setFocusScope(FocusTaskScope::unassigned)));
    controller->setBlockerSectionCollapsed(QStringLiteral("b-1"), true);
    controller->setWorkflowSectionCollapsed(QStringLiteral("focus"), true);
    // Runs behind the toggles' writes on the store's preference chain.
    EXPECT_TRUE(test::await(controller->setCalendarGroupByAssignee(true)));
    EXPECT_EQ(controller->workflowHiddenColumns, (QSet<QString>{"due", "tags"}));
    const Json stored = test::await(store->read(scope(), QStringLiteral("preferences"))).value();
    EXPECT_EQ(stored["workflowHiddenColumns"], (Json{"due", "tags"})) << "sorted, the unknown column dropped";
  }

  // A new process: new store objects over the same folder and keyring.
  auto store = std::make_shared<EncryptedWorkspaceStore>(
      dir.path(), std::make_shared<PlatformSecureSecretStore>(service));
  auto restarted = make(repository, store);
  test::await(restarted->_loadDevicePreferences(1));
  EXPECT_EQ(restarted->workflowLayout, QStringLiteral("list"));
  EXPECT_EQ(restarted->workflowHiddenColumns, (QSet<QString>{"due", "tags"}));
  EXPECT_EQ(restarted->_workflowHiddenSections, QSet<QString>{"watch"});
  EXPECT_TRUE(restarted->calendarGroupByAssignee);
  EXPECT_EQ(restarted->focusScope, FocusTaskScope::unassigned);
  EXPECT_EQ(restarted->blockerCollapsedSections, QSet<QString>{"b-1"});
  EXPECT_EQ(restarted->workflowCollapsedSections, QSet<QString>{"focus"});
  EXPECT_FALSE(restarted->settingsError);

  test::await(store->purge(scope()));
}

TEST_F(PreferencesTest, StoredValuesAreReadByTheirRules) {
  auto store = memoryStore();
  test::await(store->writeAtomic(scope(), QStringLiteral("preferences"),
                                 Json{{"workflowLayout", "grid"},
                                      {"workflowHiddenColumns", {"due", "nope", 3}},
                                      {"focusTaskScope", "everything"},
                                      {"workflowHiddenSections", {"focus", "watch"}},
                                      {"workflowCollapsedSections", "focus"},
                                      {"calendarGrouping", "mixed"}}));
  auto controller = make(repository, store);
  controller->workflowLayout = QStringLiteral("list");
  controller->focusScope = FocusTaskScope::mine;
  test::await(controller->_loadDevicePreferences(1));
  EXPECT_EQ(controller->workflowLayout, QStringLiteral("list")) << "an unknown layout keeps the current one";
  EXPECT_EQ(controller->workflowHiddenColumns, QSet<QString>{"due"});
  EXPECT_EQ(controller->focusScope, FocusTaskScope::all);
  EXPECT_TRUE(controller->_workflowHiddenSections.isEmpty()) << "both hidden loads as none hidden";
  EXPECT_TRUE(controller->workflowCollapsedSections.isEmpty());
  EXPECT_FALSE(controller->calendarGroupByAssignee);

  // Another session's read is dropped.
  test::await(store->writeAtomic(scope(), QStringLiteral("preferences"), Json{{"workflowLayout", "cards"}}));
  test::await(controller->_loadDevicePreferences(0));
  EXPECT_EQ(controller->workflowLayout, QStringLiteral("list"));
}

TEST_F(PreferencesTest, AFailingReadIsReported) {
  auto store = memoryStore();
  test::await(store->writeAtomic(scope(), QStringLiteral("preferences"), Json{{"workflowLayout", "list"}}));
  // The record stays on disk without the key that opens it.
  ASSERT_EQ(secrets->entries().size(), 1);
  test::await(secrets->remove(secrets->entries().keys().first()));
  auto controller = make(repository, store);
  test::await(controller->_loadDevicePreferences(1));
  EXPECT_EQ(controller->settingsError,
            QStringLiteral("No se pudieron recuperar las preferencias del dispositivo."));
  EXPECT_EQ(controller->workflowLayout, QStringLiteral("cards"));
}

TEST_F(PreferencesTest, TwoSettingsSavesApplyInCallOrder) {
  auto controller = make(repository, memoryStore());
  server.fail("PUT", QStringLiteral("/api/config"), Fault{.times = 1, .holdAnswer = true});
  auto first = controller->updateTheme(QStringLiteral("light"));
  auto second = controller->updateTheme(QStringLiteral("dark-github"));
  EXPECT_TRUE(controller->settingsSaving);
  ASSERT_TRUE(test::waitUntil([&] { return server.heldAnswerCount() == 1; }));
  EXPECT_EQ(configWrites().size(), 1) << "the second waits for the first";
  EXPECT_EQ(controller->theme, QStringLiteral("dark")) << "applied only once stored";
  server.releaseHeldAnswers();
  EXPECT_TRUE(test::await(std::move(first)));
  EXPECT_TRUE(test::await(std::move(second)));
  ASSERT_EQ(configWrites().size(), 2);
  EXPECT_EQ(*configWrites()[0].json(), (Json{{"theme", "light"}}));
  EXPECT_EQ(*configWrites()[1].json(), (Json{{"theme", "dark-github"}}));
  EXPECT_EQ(controller->theme, QStringLiteral("dark-github"));
  EXPECT_EQ(controller->_settingsRevision, 2u);
  EXPECT_FALSE(controller->settingsSaving);
}

TEST_F(PreferencesTest, AFailingSaveReportsToItsCallerAndTheChainGoesOn) {
  auto controller = make(repository, memoryStore());
  server.fail("PUT", QStringLiteral("/api/config"),
              Fault{.answer = HttpAnswer::error(422, QStringLiteral("Tema rechazado")), .times = 1});
  auto refused = controller->updateTheme(QStringLiteral("light"));
  auto next = controller->updateSharedConfig(Json{{"urgencyDaysThreshold", 30}, {"defaultView", "workflow"}});
  EXPECT_FALSE(test::await(std::move(refused)));
  EXPECT_EQ(controller->settingsError, QStringLiteral("Tema rechazado"));
  EXPECT_EQ(controller->theme, QStringLiteral("dark"));
  EXPECT_TRUE(test::await(std::move(next)));
  EXPECT_EQ(controller->sharedConfig, (Json{{"defaultView", "workflow"},
                                            {"defaultCalendarViewMode", "calendar"},
                                            {"urgencyDaysThreshold", 30}}));
  EXPECT_FALSE(controller->settingsSaving);
}

TEST_F(PreferencesTest, RejectedInputTouchesNothing) {
  auto controller = make(repository, memoryStore());
  const Json refusedConfigs[] = {Json::object(),
                                 Json{{"unknown", true}},
                                 Json{{"urgencyDaysThreshold", 0}},
                                 Json{{"urgencyDaysThreshold", 31}},
                                 Json{{"urgencyDaysThreshold", "7"}},
                                 Json{{"urgencyDaysThreshold", 7.5}},
                                 Json{{"focusCardFieldOrder", {"status", "bogus"}}},
                                 Json{{"defaultCalendarViewMode", "month"}}};
  for (const Json& config : refusedConfigs) {
    EXPECT_FALSE(test::await(controller->updateSharedConfig(config))) << config.dump();
    EXPECT_EQ(controller->settingsError, QStringLiteral("Preferencia inválida."));
  }
  EXPECT_TRUE(test::await(controller->updateSharedConfig(
      Json{{"urgencyDaysThreshold", 1}, {"focusCardHiddenFields", Json::array()}})));
  EXPECT_FALSE(test::await(controller->updateTheme(QStringLiteral("blue"))));
  EXPECT_EQ(controller->settingsError, QStringLiteral("Tema inválido."));
  EXPECT_FALSE(test::await(controller->updateWorkflowLayout(QStringLiteral("grid"))));
  EXPECT_EQ(controller->settingsError, QStringLiteral("Vista de flujo inválida."));
  EXPECT_FALSE(test::await(controller->updateWorkflowHiddenSections({"focus", "watch"})));
  EXPECT_EQ(controller->settingsError, QStringLiteral("Debe quedar al menos una tabla visible."));
  EXPECT_EQ(configWrites().size(), 1);
  EXPECT_FALSE(test::await(controller->workspaceStore->read(scope(), QStringLiteral("preferences"))));

  int notified = 0;
  QObject::connect(controller.get(), &DravelController::changed, [&] { ++notified; });
  controller->setWorkflowSectionCollapsed(QStringLiteral("other"), true);
  controller->setBlockerSectionCollapsed(QStringLiteral("b"), false);
  EXPECT_EQ(notified, 0);
}

TEST_F(PreferencesTest, WithoutAStoreTheServerClientRefusesAndTheDemoKeepsInMemory) {
  auto controller = make(repository, nullptr);
  EXPECT_FALSE(test::await(controller->updateWorkflowLayout(QStringLiteral("list"))));
  EXPECT_EQ(controller->settingsError, QStringLiteral("No está disponible el almacenamiento local seguro."));
  EXPECT_EQ(controller->workflowLayout, QStringLiteral("cards"));
  controller->setWorkflowSectionCollapsed(QStringLiteral("watch"), true);
  EXPECT_EQ(controller->workflowCollapsedSections, QSet<QString>{"watch"}) << "the toggle keeps its state";

  auto fixture = std::make_shared<FixtureDravelRepository>(clock);
  test::await(fixture->login(QStringLiteral("demo@example.com"), QStringLiteral("demo")));
  auto demo = make(fixture, nullptr);
  EXPECT_TRUE(test::await(demo->updateWorkflowLayout(QStringLiteral("list"))));
  EXPECT_EQ(demo->workflowLayout, QStringLiteral("list"));
  EXPECT_TRUE(test::await(demo->updateTheme(QStringLiteral("light-cool"))));
  EXPECT_EQ(demo->theme, QStringLiteral("light-cool"));
}

TEST_F(PreferencesTest, AChangeQueuedBeforeASessionChangeAppliesNothing) {
  auto controller = make(repository, memoryStore());
  server.fail("PUT", QStringLiteral("/api/config"), Fault{.times = 1, .holdAnswer = true});
  auto theme = controller->updateTheme(QStringLiteral("light"));
  auto layout = controller->updateWorkflowLayout(QStringLiteral("list"));
  ASSERT_TRUE(test::waitUntil([&] { return server.heldAnswerCount() == 1; }));
  controller->epoch = 2;
  server.releaseHeldAnswers();
  EXPECT_FALSE(test::await(std::move(theme)));
  EXPECT_FALSE(test::await(std::move(layout)));
  EXPECT_EQ(controller->theme, QStringLiteral("dark"));
  EXPECT_EQ(controller->workflowLayout, QStringLiteral("cards"));
  EXPECT_FALSE(controller->settingsError);
}

}  // namespace
}  // namespace dravel
