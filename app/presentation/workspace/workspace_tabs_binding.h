// Keeps a workspace screen's tabs on the controller's signed-in account:
// a new account gets its own row, and the row saved for it is read back
// once its workspace has loaded.
#pragma once

#include <QObject>
#include <QPointer>
#include <cstdint>
#include <memory>
#include <optional>

#include "app/presentation/workspace/workspace_tabs.h"

namespace dravel {

class DravelController;

// Whether the controller's lists hold the entity of a tab; a list that failed
// to load holds every entity of its kind.
[[nodiscard]] bool tabEntityExists(const DravelController& controller, WorkspaceTabKind kind,
                                   const QString& id);

class WorkspaceTabsBinding final : public QObject {
  Q_OBJECT

 public:
  // Lives no longer than the controller.
  WorkspaceTabsBinding(WorkspaceTabs& tabs, const DravelController& controller, QObject* parent = nullptr);

  // The screen runs it once at start and on every notification of the
  // controller, after it rewrote temporary ids.
  void sync();

 signals:
  // The tabs now belong to another account and hold the home tab alone.
  void accountSwitched();
  // The account's saved row was read back; the active tab may have changed.
  void tabsRestored();

 private:
  // One read of the saved row; a notification that finds the workspace
  // ready arms it with the session's epoch.
  struct PendingRead {
    std::optional<SavedTabsRead> result;
    std::optional<std::uint64_t> armedEpoch;
  };

  void _startRead();
  QCoro::Task<> _read(std::shared_ptr<PendingRead> pending);
  void _restoreFrom(const PendingRead& pending);

  QPointer<WorkspaceTabs> _tabs;
  const DravelController& _controller;
  // None before the first sync and after a read that failed.
  std::shared_ptr<PendingRead> _savedTabs;
};

}  // namespace dravel
