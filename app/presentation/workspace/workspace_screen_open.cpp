// Opening tasks, documents and focus boards from the screen's views as a
// dialog, a tab or a window of their own, and the window's key handler.
#include <QKeyEvent>
#include <QWindow>

#include "app/presentation/features/documents/documents_screen.h"
#include "app/platform/window_channel.h"
#include "app/presentation/entity_open.h"
#include "app/presentation/view_support.h"
#include "app/presentation/workspace/workspace_screen.h"
#include "app/presentation/workspace/workspace_tab_session.h"
#include "app/state/controller/dravel_controller.h"
#include "app/state/local/recent_items.h"
#include "app/ui/overlays/dv_overlay.h"
#include "app/windows/task_window_hub.h"

namespace dravel {

namespace {

constexpr auto kTaskKind = "task";
constexpr auto kDocumentKind = "document";

}  // namespace

std::function<void(const TaskItem&)> WorkspaceScreen::_taskTabAction() {
  if (!_desktop()) return {};
  return [self = QPointer<WorkspaceScreen>(this)](const TaskItem& task) {
    if (self) self->_session->openTaskTab(task);
  };
}

std::function<void(const TaskDocument&)> WorkspaceScreen::_documentTabAction() {
  if (!_desktop()) return {};
  return [self = QPointer<WorkspaceScreen>(this)](const TaskDocument& document) {
    if (self) self->_session->openDocumentTab(document);
  };
}

TaskMenuRegionOptions WorkspaceScreen::taskMenu(const TaskItem& task) {
  const QPointer<WorkspaceScreen> self(this);
  TaskMenuRegionOptions options;
  options.onOpenFocus = [self](const QString& groupId, const std::optional<QString>& sprint, bool reset) {
    if (self) self->openFocus(groupId, sprint, reset);
  };
  options.onOpenTask = [self](const TaskItem& opened) {
    if (self) self->openTask(opened);
  };
  if (auto tab = _taskTabAction()) options.onOpenInTab = [tab, task] { tab(task); };
  options.onOpenInWindow = [self, task] {
    if (self) self->_openTaskWindow(task);
  };
  options.showNotes = _presenters.showNotes;
  return options;
}

void WorkspaceScreen::openTask(const TaskItem& task) {
  _recent.add(QString::fromUtf8(kTaskKind), task.id);
  _showTask(task);
}

void WorkspaceScreen::_showTask(const TaskItem& task) {
  if (_presenters.showTask) _presenters.showTask(this, task, _taskTabAction());
}

void WorkspaceScreen::clickTask(const TaskItem& task, std::function<void()> onSelect) {
  const auto open = [this, task] { openTask(task); };
  const auto window = [this, task] { _openTaskWindow(task); };
  const auto tab = [this, task] {
    if (_desktop())
      _session->openTaskTab(task);
    else
      openTask(task);
  };
  dispatchEntityOpen(open, window, tab, onSelect);
}

void WorkspaceScreen::_openTaskWindow(const TaskItem& task) {
  const auto opening = [](QPointer<WorkspaceScreen> self, TaskItem task) -> QCoro::Task<> {
    auto asking = openTaskWindow(task.id);
    const bool opened = co_await std::move(asking);
    if (!opened && self) self->openTask(task);
  };
  startCaught(opening(QPointer<WorkspaceScreen>(this), task), "task window");
}

QCoro::Task<> WorkspaceScreen::_openFromTaskWindow(QPointer<WorkspaceScreen> screen, QString taskId) {
  auto activating = activateCurrentWindow();
  co_await std::move(activating);
  if (!screen) co_return;
  if (const TaskItem* task = screen->_taskById(taskId)) screen->openTask(*task);
}

QCoro::Task<> WorkspaceScreen::_settingsFromTaskWindow(QPointer<WorkspaceScreen> screen, int section) {
  auto activating = activateCurrentWindow();
  co_await std::move(activating);
  if (screen && screen->_presenters.openSettings) screen->_presenters.openSettings(screen, section);
}

void WorkspaceScreen::clickDocument(const TaskDocument& document) {
  const auto open = [this, document] { _showDocument(document); };
  const auto tab = [this, document] {
    if (_desktop())
      _session->openDocumentTab(document);
    else
      _showDocument(document);
  };
  // Documents have no window of their own: Ctrl alone opens the reader.
  dispatchEntityOpen(open, {}, tab);
}

QWidget* WorkspaceScreen::_documentsScreen() {
  const QPointer<WorkspaceScreen> self(this);
  auto* view = new DocumentsScreen(
      _controller,
      [self](const TaskDocument& document) {
        if (self) self->clickDocument(document);
      },
      _documentTabAction());
  if (_presenters.showDocumentShare) view->setShowShare(_presenters.showDocumentShare);
  return view;
}

void WorkspaceScreen::_showDocument(const TaskDocument& document) {
  _recent.add(QString::fromUtf8(kDocumentKind), document.id);
  if (_presenters.showDocument) _presenters.showDocument(this, document, _documentTabAction());
}

void WorkspaceScreen::openFocus(const QString& groupId, const std::optional<QString>& sprint,
                                bool resetView) {
  _session->setWidth(_width());
  _session->openFocus(groupId, sprint, resetView);
}

QCoro::Task<> WorkspaceScreen::createTask(TaskFormPresets presets) {
  if (!_presenters.createTask) co_return;
  QPointer<WorkspaceScreen> self(this);
  const auto onCreated = [self](const TaskItem& task) {
    if (self) self->openTask(task);
  };
  auto showing = _presenters.createTask(this, std::move(presets), onCreated);
  co_await std::move(showing);
}

bool WorkspaceScreen::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) return false;
  // Every key of the window reaches its window handle first, once, before
  // any widget (a dialog of the overlay stack included) sees it.
  if (!watched->isWindowType() || !window() || watched != window()->windowHandle()) return false;
  return _onGlobalKey(static_cast<const QKeyEvent&>(*event));
}

bool WorkspaceScreen::_onGlobalKey(const QKeyEvent& event) {
  _session->setWidth(_width());
  if (_session->onTabKey(event, dvRouteLiesAbove(this))) return true;
  if (_onZenEscape(event)) return true;
  if (event.type() != QEvent::KeyPress || event.isAutoRepeat() || event.key() != Qt::Key_O) return false;
  const Qt::KeyboardModifiers keys = event.modifiers();
  if (!(keys & (Qt::ControlModifier | Qt::MetaModifier)) || keys.testFlag(Qt::AltModifier)) return false;
  if (_quickOpenShown || !_controller.user) return false;
  _quickOpen(QString());
  return true;
}

}  // namespace dravel
