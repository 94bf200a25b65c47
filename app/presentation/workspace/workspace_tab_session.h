// What the workspace screen shows for its tabs: the view state on screen
// (the view and the focus board's fields), a saved view per home or focus
// tab, which task and document tabs were shown and their close guards, the
// tab keys, and temporary ids rewritten once the server's ids are known.
// No widgets: the screen reads the fields on every rebuild and rebuilds
// when `changed()` fires.
#pragma once

#include <QKeyEvent>
#include <QObject>
#include <QSet>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>

#include "app/models/logic/focus_filters.h"
#include "app/presentation/workspace/view_snapshot.h"
#include "app/presentation/workspace/workspace_tab_bar.h"
#include "app/presentation/workspace/workspace_tabs.h"
#include "app/presentation/workspace/workspace_tabs_binding.h"
#include "app/presentation/workspace/workspace_view_fields.h"

namespace dravel {

class DravelController;
class RecentItems;
struct TaskItem;
struct TaskDocument;

// Asked before an open task or document tab closes; the view it guards
// replaces `canClose` with its own check (an edit still being saved).
struct EntityTabGuard {
  std::function<bool()> canClose = [] { return true; };
};

class WorkspaceTabSession final : public QObject {
  Q_OBJECT

 public:
  static constexpr double kTabsMinWidth = 640;
  static constexpr auto kCloseRefused = "Espera a que terminen de guardarse los cambios.";
  static constexpr auto kUnavailable = "No disponible";

  // Owns the tabs and their binding to the controller's account; the
  // controller and the recent items outlive it.
  WorkspaceTabSession(DravelController& controller, std::shared_ptr<WorkspaceTabsStore> store,
                      RecentItems& recent, QObject* parent = nullptr);

  [[nodiscard]] WorkspaceTabs& tabs() { return *_tabs; }
  [[nodiscard]] const WorkspaceTabs& tabs() const { return *_tabs; }
  [[nodiscard]] WorkspaceViewFields& fields() { return _fields; }
  [[nodiscard]] const WorkspaceViewFields& fields() const { return _fields; }
  [[nodiscard]] int viewTabUid() const { return _viewTabUid; }
  [[nodiscard]] int homeView() const { return _homeView; }
  [[nodiscard]] const ViewSnapshots& viewSnapshots() const { return _viewSnapshots; }
  [[nodiscard]] const std::set<int>& visitedEntityTabs() const { return _visitedEntityTabs; }
  [[nodiscard]] bool hasGuard(int uid) const { return _tabGuards.contains(uid); }
  // Where the views a tab shows record what they open.
  // The tab's guard, made on first use; lives until the tab closes.
  [[nodiscard]] std::shared_ptr<EntityTabGuard> guardFor(int uid);

  // The logical window width; tabs exist from 640 up.
  void setWidth(double width) { _width = width; }
  [[nodiscard]] bool tabsEnabled() const { return _width >= kTabsMinWidth; }
  [[nodiscard]] bool tabBarVisible(bool zenActive) const;
  // Shown when a guard refuses a close (the screen shows it as a warning toast).
  void setOnCloseRefused(std::function<void(const QString&)> fn) { _onCloseRefused = std::move(fn); }

  // Binds the tabs to the signed-in account and restores its saved row;
  // the screen runs it at start and on every controller notification.
  void syncAccount();

  void openTab(WorkspaceTabKind kind, const QString& id);
  // Each records the entity among the recent items, even when a dirty
  // inline form keeps the tab from opening.
  void openTaskTab(const TaskItem& task);
  void openDocumentTab(const TaskDocument& document);
  void selectTab(int uid);
  void requestCloseTab(int uid);
  // Closes without asking the guard: the close action a tab's own view gets.
  void closeTab(int uid);
  void applyActiveTab();

  // A group's focus board: a focus tab on wide windows, view 2 with a way
  // back on narrow ones.
  void openFocus(const QString& groupId, const std::optional<QString>& sprint = std::nullopt,
                 bool resetView = false);

  // Drops a focus group or sprint the controller no longer has; the screen
  // runs it at the top of every rebuild.
  void validateFocus();
  // Rewrites temporary ids in the tabs, the snapshots and the fields.
  void reconcileTempIds();

  // The screen's key handler asks this first; true when the key was a tab
  // key it took. `dialogAbove`: a dialog or another route covers the screen.
  [[nodiscard]] bool onTabKey(const QKeyEvent& event, bool dialogAbove);

  // What the tab bar draws for a tab.
  [[nodiscard]] WorkspaceTabBarItem tabBarItem(const WorkspaceTab& tab) const;

 signals:
  // The screen must rebuild.
  void changed();

 private:
  // Collects the rebuilds asked for while it lives into one `changed()`
  // when the outermost one ends.
  class Batch {
   public:
    explicit Batch(WorkspaceTabSession& session);
    ~Batch();
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;

   private:
    WorkspaceTabSession& _session;
  };

  void _rebuild();
  void _openTab(WorkspaceTabKind kind, const QString& id);
  void _applyActiveTab();
  void _closeTab(int uid);
  void _loadView(const WorkspaceTab& tab);
  void _resetFocusFilters(const std::optional<QString>& sprint);
  [[nodiscard]] bool _remapFields(const IdResolver& resolve);
  void _onAccountSwitched();
  void _onTabsRestored();

  DravelController& _controller;
  RecentItems& _recent;
  WorkspaceTabs* _tabs;
  WorkspaceTabsBinding* _binding;
  WorkspaceViewFields _fields;
  double _width = 1280;
  int _viewTabUid = 0;
  int _homeView = 0;
  ViewSnapshots _viewSnapshots;
  std::set<int> _visitedEntityTabs;
  std::map<int, std::shared_ptr<EntityTabGuard>> _tabGuards;
  std::function<void(const QString&)> _onCloseRefused;
  int _batchDepth = 0;
  bool _rebuildPending = false;
};

}  // namespace dravel
