#include "app/presentation/workspace/workspace_tab_session.h"

#include "app/state/dravel_controller.h"
#include "app/state/recent_items.h"

namespace dravel {

WorkspaceTabSession::WorkspaceTabSession(DravelController& controller,
                                         std::shared_ptr<WorkspaceTabsStore> store, RecentItems& recent,
                                         QObject* parent)
    : QObject(parent),
      _controller(controller),
      _recent(recent),
      _tabs(new WorkspaceTabs(std::move(store), this)),
      _binding(new WorkspaceTabsBinding(*_tabs, controller, this)) {}

std::shared_ptr<EntityTabGuard> WorkspaceTabSession::guardFor(int uid) {
  auto& guard = _tabGuards[uid];
  if (!guard) guard = std::make_shared<EntityTabGuard>();
  return guard;
}

bool WorkspaceTabSession::tabBarVisible(bool zenActive) const {
  return tabsEnabled() && _tabs->tabs().size() > 1 && !zenActive;
}

void WorkspaceTabSession::syncAccount() { _binding->sync(); }
void WorkspaceTabSession::openTab(WorkspaceTabKind, const QString&) {}
void WorkspaceTabSession::openTaskTab(const TaskItem&) {}
void WorkspaceTabSession::openDocumentTab(const TaskDocument&) {}
void WorkspaceTabSession::selectTab(int) {}
void WorkspaceTabSession::requestCloseTab(int) {}
void WorkspaceTabSession::closeTab(int) {}
void WorkspaceTabSession::applyActiveTab() {}
void WorkspaceTabSession::openFocus(const QString&, const std::optional<QString>&, bool) {}
void WorkspaceTabSession::validateFocus() {}
void WorkspaceTabSession::reconcileTempIds() {}
bool WorkspaceTabSession::onTabKey(const QKeyEvent&, bool) { return false; }
WorkspaceTabBarItem WorkspaceTabSession::tabBarItem(const WorkspaceTab& tab) const {
  return {tab.uid, {}, 0, false};
}
void WorkspaceTabSession::_loadView(const WorkspaceTab&) {}
void WorkspaceTabSession::_onAccountSwitched() {}
void WorkspaceTabSession::_onTabsRestored() {}

}  // namespace dravel
