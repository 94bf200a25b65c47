// The workspace screen's device files over a temporary folder: recent
// items, zen and AI-signal preferences and the tab files, so a test never
// reads or writes the user's own.
#pragma once

#include <QTemporaryDir>
#include <memory>

#include "app/platform/local_notification_service.h"
#include "app/presentation/workspace/workspace_screen.h"
#include "app/state/local/file_workspace_tabs_store.h"
#include "app/state/local/recent_items.h"
#include "app/state/prefs/workflow_zen_prefs.h"
#include "app/state/signals/ai_signal_prefs.h"

namespace dravel::test {

class WorkspaceDeviceFiles {
 public:
  [[nodiscard]] StorageFolderProvider folder() const {
    const QString path = _dir.path();
    return [path]() -> QCoro::Task<QString> { co_return path; };
  }
  [[nodiscard]] QString path() const { return _dir.path(); }

  [[nodiscard]] WorkspaceServices services() {
    WorkspaceServices services;
    services.recent = &recent;
    services.zenPrefs = &zenPrefs;
    services.aiSignalPrefs = &aiSignalPrefs;
    services.notifications = notifications;
    services.tabsStore = tabsStore;
    return services;
  }

 private:
  QTemporaryDir _dir;

 public:
  RecentItems recent{folder()};
  WorkflowZenPrefs zenPrefs{folder()};
  AiSignalPrefs aiSignalPrefs{folder()};
  // A desktop without notifications.
  std::shared_ptr<LocalNotificationService> notifications = std::make_shared<LocalNotificationService>(
      std::make_shared<UnavailableDesktopNotifier>(), SystemClock::instance());
  std::shared_ptr<FileWorkspaceTabsStore> tabsStore = std::make_shared<FileWorkspaceTabsStore>(folder());
};

}  // namespace dravel::test
