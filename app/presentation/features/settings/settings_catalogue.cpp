#include "app/presentation/features/settings/settings_catalogue.h"

#include "app/presentation/features/settings/connections_settings_panel.h"
#include "app/presentation/features/settings/data_settings_panel.h"
#include "app/presentation/features/settings/focus_settings_panel.h"
#include "app/presentation/features/settings/general_settings_panel.h"
#include "app/presentation/features/settings/profile_settings_panel.h"
#include "app/presentation/features/settings/reminders_settings_panel.h"
#include "app/presentation/features/settings/settings_blocks.h"
#include "app/presentation/features/settings/statuses_settings_panel.h"
#include "app/presentation/features/settings/sync/sync_review_panel.h"
#include "app/presentation/features/settings/trash_settings_panel.h"
#include "app/ui/controls/dv_label.h"

namespace dravel {

const std::vector<SettingsSection>& settingsCatalogue() {
  static const std::vector<SettingsSection> catalogue = {
      {QStringLiteral("General"), QStringLiteral("settings"),
       [](const SettingsPanelContext& c) -> QWidget* {
         return new GeneralSettingsPanel(c.controller, c.demo);
       }},
      {QStringLiteral("Focus"), QStringLiteral("target"),
       [](const SettingsPanelContext& c) -> QWidget* { return new FocusSettingsPanel(c.controller); }},
      {QStringLiteral("Recordatorios"), QStringLiteral("bell"),
       [](const SettingsPanelContext& c) -> QWidget* { return new RemindersSettingsPanel(c.controller); }},
      {QStringLiteral("Estados"), QStringLiteral("list-checks"),
       [](const SettingsPanelContext& c) -> QWidget* { return new StatusesSettingsPanel(c.controller); }},
      {QStringLiteral("Conexiones"), QStringLiteral("zap"),
       [](const SettingsPanelContext& c) -> QWidget* { return new ConnectionsSettingsPanel(c.controller); }},
      {QStringLiteral("Papelera"), QStringLiteral("trash-2"),
       [](const SettingsPanelContext& c) -> QWidget* { return new TrashSettingsPanel(c.controller); }},
      {QStringLiteral("Datos"), QStringLiteral("database"),
       [](const SettingsPanelContext& c) -> QWidget* { return new DataSettingsPanel(c.controller); }},
      {QStringLiteral("Sincronización"), QStringLiteral("rotate-cw"),
       [](const SettingsPanelContext& c) -> QWidget* {
         return new SyncReviewPanel(c.controller, c.options.reviewFocusTime);
       }},
      {QStringLiteral("Perfil"), QStringLiteral("user"),
       [](const SettingsPanelContext& c) -> QWidget* {
         return new ProfileSettingsPanel(c.controller, c.demo);
       }},
  };
  return catalogue;
}

QWidget* settingsUnavailableView(const QString& title) {
  auto* line =
      new DvLabel(QStringLiteral("Disponible en Dravel web."), DvTextRole::body, DvColorRole::textMuted);
  line->setObjectName(QStringLiteral("settings-unavailable-text"));
  auto* box = new SettingsBox({settingsBoxTitle(title), line});
  box->setObjectName(QStringLiteral("settings-unavailable"));
  return box;
}

}  // namespace dravel
