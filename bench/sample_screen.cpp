#include "bench/sample_screen.h"

#include <QCoreApplication>

#include "app/platform/local_notification_service.h"
#include "app/presentation/workspace/workspace_screen.h"
#include "app/state/local/file_workspace_tabs_store.h"
#include "app/state/local/recent_items.h"
#include "app/state/prefs/workflow_zen_prefs.h"
#include "app/state/signals/ai_signal_prefs.h"
#include "app/ui/foundation/dv_environment.h"

namespace dravel::bench {

SampleScreen::SampleScreen(DravelController& controller, QSize size) {
  const QString path = _folder.path();
  const StorageFolderProvider folder = [path]() -> QCoro::Task<QString> { co_return path; };
  _recent = std::make_unique<RecentItems>(folder);
  _zen = std::make_unique<WorkflowZenPrefs>(folder);
  _ai = std::make_unique<AiSignalPrefs>(folder);
  WorkspaceServices services;
  services.recent = _recent.get();
  services.zenPrefs = _zen.get();
  services.aiSignalPrefs = _ai.get();
  services.notifications = std::make_shared<LocalNotificationService>(
      std::make_shared<UnavailableDesktopNotifier>(), SystemClock::instance());
  services.tabsStore = std::make_shared<FileWorkspaceTabsStore>(folder);
  _screen = std::make_unique<WorkspaceScreen>(controller, false, _actions, WorkspacePresenters{}, services);
  DvEnvironment::of(_screen.get()).setReducedMotion(true);
  _screen->resize(size);
  _screen->show();
  QCoreApplication::processEvents();
}

SampleScreen::~SampleScreen() = default;

}  // namespace dravel::bench
