#include "app/presentation/workspace/workspace_tabs_binding.h"

#include <utility>

#include "app/state/controller/dravel_controller.h"

namespace dravel {

bool tabEntityExists(const DravelController& controller, WorkspaceTabKind kind, const QString& id) {
  switch (kind) {
    case WorkspaceTabKind::home:
      return true;
    case WorkspaceTabKind::task:
      return controller.tasks.find([&id](const TaskItem& task) { return task.id == id; }) != nullptr;
    case WorkspaceTabKind::focus:
      return controller.groups.find([&id](const TaskGroup& group) { return group.id == id; }) != nullptr;
    case WorkspaceTabKind::document:
      // Documents that failed to load say nothing about this one: its tab stays.
      return controller.documentsError ||
             controller.documents.find([&id](const TaskDocument& doc) { return doc.id == id; }) != nullptr;
  }
  return true;
}

WorkspaceTabsBinding::WorkspaceTabsBinding(WorkspaceTabs& tabs, const DravelController& controller,
                                           QObject* parent)
    : QObject(parent), _tabs(&tabs), _controller(controller) {}

void WorkspaceTabsBinding::sync() {
  if (!_tabs || !_controller.user) return;
  const QString& userId = _controller.user->id;
  if (_tabs->accountKey() != userId) {
    _tabs->switchAccount(userId);
    _startRead();
    emit accountSwitched();
  }
  if (!_tabs || _tabs->restored() || _controller.phase != DravelPhase::ready) return;
  // An empty workspace may only be one still on its way; restoring now
  // would count the row as read and start saving over it.
  if (_controller.tasks.empty() && _controller.groups.empty() && _controller.documents.empty()) return;
  // The last read failed: read again, so the saved row is not given up on.
  if (!_savedTabs) _startRead();
  // A read may end before it returns; a failed one leaves none.
  if (!_savedTabs) return;
  _savedTabs->armedEpoch = _controller.epoch;
  if (_savedTabs->result) _restoreFrom(*_savedTabs);
}

void WorkspaceTabsBinding::_startRead() {
  _savedTabs = std::make_shared<PendingRead>();
  auto running = _read(_savedTabs);
  Q_UNUSED(running);
}

QCoro::Task<> WorkspaceTabsBinding::_read(std::shared_ptr<PendingRead> pending) {
  QPointer<WorkspaceTabsBinding> self(this);
  SavedTabsRead read = SavedTabsRead::unreadable();
  try {
    if (!_tabs) co_return;
    auto reading = _tabs->readSaved();
    read = co_await std::move(reading);
  } catch (...) {
    // Taken as unreadable: the file may still hold the row.
  }
  // Another account's read, or the screen is gone.
  if (!self || self->_savedTabs != pending) co_return;
  if (read.outcome == SavedTabsRead::Outcome::Unreadable) {
    // Nothing restored and nothing written until a later read succeeds.
    self->_savedTabs.reset();
    co_return;
  }
  pending->result = std::move(read);
  if (pending->armedEpoch) self->_restoreFrom(*pending);
}

void WorkspaceTabsBinding::_restoreFrom(const PendingRead& pending) {
  // A sign-in, session restore or sign-out since it was armed: its lists
  // are not the ones this read was waited for.
  if (!_tabs || _tabs->restored() || !pending.armedEpoch || *pending.armedEpoch != _controller.epoch) return;
  const DravelController* controller = &_controller;
  const auto outcome = _tabs->restore(
      *pending.result, [controller](const QString& id) { return controller->resolveId(id); },
      [controller](WorkspaceTabKind kind, const QString& id) {
        return tabEntityExists(*controller, kind, id);
      });
  if (outcome != WorkspaceTabs::Restore::already) emit tabsRestored();
}

}  // namespace dravel
