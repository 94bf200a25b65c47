#include <QClipboard>
#include <QGuiApplication>

#include "app/presentation/features/settings/data_settings_panel.h"
#include "app/ui/controls/dv_text_field.h"
#include "tests/presentation/features/settings/settings_fixture.h"

namespace dravel::test {
namespace {

const char* const kSeven[] = {
    "defaultView",         "defaultCalendarViewMode", "urgencyDaysThreshold",     "focusSubcategoriesEnabled",
    "focusCardFieldOrder", "focusCardHiddenFields",   "personalMemoryBetaEnabled"};

class DataSettingsTest : public SettingsFixture {
 protected:
  std::optional<QString> import(const QString& text) {
    return await(DataSettingsPanel::importJson(*controller, text));
  }
  [[nodiscard]] Json seven() const {
    Json out = Json::object();
    for (const char* key : kSeven)
      if (controller->sharedConfig.contains(key)) out[key] = controller->sharedConfig[key];
    return out;
  }
};

TEST_F(DataSettingsTest, TheExportIsIndentedByTwoSpacesInTheStoredOrder) {
  controller->theme = QStringLiteral("dark-warm");
  controller->sharedConfig = Json{{"urgencyDaysThreshold", 5},
                                  {"workflowLayout", "list"},
                                  {"defaultView", "calendar"},
                                  {"focusCardHiddenFields", Json::array({"notes"})}};
  EXPECT_EQ(DataSettingsPanel::exportJson(*controller), QStringLiteral(R"({
  "version": 1,
  "theme": "dark-warm",
  "config": {
    "urgencyDaysThreshold": 5,
    "defaultView": "calendar",
    "focusCardHiddenFields": [
      "notes"
    ]
  }
})"));
}

TEST_F(DataSettingsTest, ImportingAnExportGivesBackTheThemeAndTheSevenValues) {
  ASSERT_TRUE(await(controller->updateTheme(QStringLiteral("light-cool"))));
  ASSERT_TRUE(
      await(controller->updateSharedConfig(Json{{"defaultView", "documents"},
                                                {"defaultCalendarViewMode", "agenda"},
                                                {"urgencyDaysThreshold", 12},
                                                {"focusSubcategoriesEnabled", true},
                                                {"focusCardFieldOrder", Json::array({"notes", "status"})},
                                                {"focusCardHiddenFields", Json::array({"timer"})},
                                                {"personalMemoryBetaEnabled", true}})));
  const Json before = seven();
  const QString exported = DataSettingsPanel::exportJson(*controller);

  ASSERT_TRUE(await(controller->updateTheme(QStringLiteral("dark"))));
  ASSERT_TRUE(await(controller->updateSharedConfig(Json{{"defaultView", "canvas"},
                                                        {"defaultCalendarViewMode", "calendar"},
                                                        {"urgencyDaysThreshold", 3},
                                                        {"focusSubcategoriesEnabled", false},
                                                        {"focusCardFieldOrder", Json::array({"status"})},
                                                        {"focusCardHiddenFields", Json::array()},
                                                        {"personalMemoryBetaEnabled", false}})));
  EXPECT_EQ(import(exported), std::nullopt);
  EXPECT_EQ(controller->theme, QStringLiteral("light-cool"));
  EXPECT_EQ(seven(), before);
}

TEST_F(DataSettingsTest, WhatCannotBeImportedFailsWithOneText) {
  const Json configBefore = controller->sharedConfig;
  for (const char* text : {R"([{"theme": "light"}])", "esto no es JSON", "", R"({"theme": "violeta"})",
                           R"({"theme": 4, "config": "x"})", R"({"config": {"urgencyDaysThreshold": 40}})",
                           R"({"config": {"workflowLayout": "list"}})"}) {
    EXPECT_EQ(import(QString::fromUtf8(text)), DataSettingsPanel::kImportFailed) << text;
    EXPECT_EQ(controller->theme, QStringLiteral("dark")) << text;
    EXPECT_EQ(controller->sharedConfig, configBefore) << text;
  }
  // The refused threshold sent nothing and left the controller's reason.
  EXPECT_TRUE(configBodies().empty());
  EXPECT_EQ(controller->settingsError, QStringLiteral("Preferencia inválida."));
}

TEST_F(DataSettingsTest, OnlyTheThemeAndTheSevenKeysAreRead) {
  // Another version imports all the same.
  EXPECT_EQ(import(QStringLiteral(R"({"version": 2, "theme": "light"})")), std::nullopt);
  EXPECT_EQ(controller->theme, QStringLiteral("light"));
  // An unknown theme does not stop a valid configuration; other keys are left out.
  server.clearRequests();
  EXPECT_EQ(import(QStringLiteral(
                R"({"theme": "violeta", "config": {"workflowLayout": "list", "defaultView": "archive"}})")),
            std::nullopt);
  EXPECT_EQ(controller->theme, QStringLiteral("light"));
  EXPECT_EQ(controller->sharedConfig["defaultView"], "archive");
  EXPECT_EQ(controller->workflowLayout, QStringLiteral("cards"));
  ASSERT_EQ(configBodies().size(), 1u);
  EXPECT_EQ(configBodies()[0]["config"], (Json{{"defaultView", "archive"}}));
}

TEST_F(DataSettingsTest, ARefusedConfigurationKeepsTheThemeAlreadyApplied) {
  EXPECT_EQ(import(QStringLiteral(R"({"theme": "light-warm", "config": {"urgencyDaysThreshold": 40}})")),
            DataSettingsPanel::kImportFailed);
  EXPECT_EQ(controller->theme, QStringLiteral("light-warm"));
  EXPECT_EQ(controller->sharedConfig["urgencyDaysThreshold"], 7);
}

TEST_F(DataSettingsTest, TheButtonsCopyTheExportAndImportFromTheDialog) {
  open(kSettingsData);
  click(QStringLiteral("data-export"));
  ASSERT_TRUE(waitUntil([&] { return !toast().isEmpty(); }));
  EXPECT_EQ(toast(), QStringLiteral("Configuración copiada al portapapeles."));
  EXPECT_EQ(QGuiApplication::clipboard()->text(), DataSettingsPanel::exportJson(*controller));

  click(QStringLiteral("data-import"));
  ASSERT_TRUE(waitUntil([&] { return find(QStringLiteral("data-import-field")) != nullptr; }));
  auto* field = need<DvTextField>(QStringLiteral("data-import-field"));
  field->setText(QStringLiteral("[1, 2]"));
  click(QStringLiteral("data-import-confirm"));
  ASSERT_TRUE(waitUntil([&] { return !field->error().isEmpty(); }));
  EXPECT_EQ(field->error(), DataSettingsPanel::kImportFailed);
  EXPECT_EQ(routes(), 2);
  EXPECT_EQ(field->text(), QStringLiteral("[1, 2]"));

  field->setText(QStringLiteral(R"({"version": 1, "theme": "dark-github"})"));
  click(QStringLiteral("data-import-confirm"));
  ASSERT_TRUE(waitUntil([&] { return routes() == 1; }));
  EXPECT_EQ(controller->theme, QStringLiteral("dark-github"));
  ASSERT_TRUE(waitUntil([&] { return toast().startsWith(QStringLiteral("Configuración importada")); }));
  EXPECT_EQ(toast(), QStringLiteral("Configuración importada. Tus preferencias ya están aplicadas."));

  click(QStringLiteral("data-import"));
  ASSERT_TRUE(waitUntil([&] { return routes() == 2; }));
  click(QStringLiteral("data-import-cancel"));
  EXPECT_TRUE(waitUntil([&] { return routes() == 1; }));
}

}  // namespace
}  // namespace dravel::test
