// The screen's quick open: shown from Ctrl/Cmd+O, the search buttons and
// "search" actions handed over by the system, one at a time.
#include <exception>

#include "app/presentation/features/quick_open/quick_open_panel.h"
#include "app/presentation/view_support.h"
#include "app/presentation/workspace/workspace_screen.h"

namespace dravel {

void WorkspaceScreen::_quickOpen(const QString& initialText) {
  if (_presenters.openQuick) {
    _presenters.openQuick(this, initialText);
    return;
  }
  startCaught(_openQuick(initialText), "quick open");
}

QCoro::Task<> WorkspaceScreen::_openQuick(QString initialText) {
  QPointer<WorkspaceScreen> self(this);
  setQuickOpenShown(true);
  QuickOpenTargets targets;
  targets.onTask = [self](const TaskItem& task) {
    if (self) self->clickTask(task);
  };
  targets.onDocument = [self](const TaskDocument& document) {
    if (self) self->clickDocument(document);
  };
  targets.onFocus = [self](const QString& groupId) {
    if (self) self->openFocus(groupId);
  };
  std::exception_ptr failure;
  try {
    auto showing = showQuickOpen(this, _controller, _recent, std::move(initialText), std::move(targets));
    co_await std::move(showing);
  } catch (...) {
    failure = std::current_exception();
  }
  // Cleared also when showing failed; the actions that waited are handled now.
  if (self) self->setQuickOpenShown(false);
  if (failure) std::rethrow_exception(failure);
}

}  // namespace dravel
