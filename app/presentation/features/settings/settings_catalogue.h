// The sections of the settings dialog, in the order of its navigation: each
// a title, an icon and the panel it shows. A section without a panel shows
// that it is available on the web; a later section plugs in by giving its
// catalogue entry a panel.
#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

namespace dravel {

class DravelController;

// What the opener hands the dialog beside the controller.
struct SettingsDialogOptions {
  // Opens the private review of focus time of a focus group over a context.
  std::function<void(QWidget* context, const QString& focusGroupId)> reviewFocusTime;
};

// What every panel is built from. A panel listens to the controller itself
// and is built afresh each time its section is selected.
struct SettingsPanelContext {
  DravelController& controller;
  bool demo = false;
  SettingsDialogOptions options = {};
};

using SettingsPanelFactory = std::function<QWidget*(const SettingsPanelContext&)>;

struct SettingsSection {
  QString title;
  QString icon;
  // None: the section shows the unavailable view.
  SettingsPanelFactory panel;
};

// The section indices callers open the dialog at.
enum SettingsSectionIndex : int {
  kSettingsGeneral = 0,
  kSettingsFocus = 1,
  kSettingsReminders = 2,
  kSettingsStatuses = 3,
  kSettingsConnections = 4,
  kSettingsTrash = 5,
  kSettingsData = 6,
  kSettingsSync = 7,
  kSettingsProfile = 8,
};

// The nine sections.
[[nodiscard]] const std::vector<SettingsSection>& settingsCatalogue();

// The section box saying that `title` is available on the web.
[[nodiscard]] QWidget* settingsUnavailableView(const QString& title);

}  // namespace dravel
