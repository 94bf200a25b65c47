// The create flow of quick open: the typed text becomes a task in a group,
// in no group, or in a new group placed in a chosen column, in two or three
// keyboard steps inside the same panel.
#include <QKeyEvent>

#include "app/data/write_drafts.h"
#include "app/presentation/features/quick_open/quick_open_list.h"
#include "app/presentation/features/quick_open/quick_open_panel.h"
#include "app/presentation/view_support.h"
#include "app/state/controller/dravel_controller.h"
#include "app/ui/controls/dv_text_field.h"

namespace dravel {

namespace {
const QString kGroupFailed = QStringLiteral("No se pudo crear el grupo.");
const QString kTaskFailed = QStringLiteral("No se pudo crear la tarea.");
}  // namespace

void QuickOpenPanel::_startCreate() {
  const QString trimmed = query().trimmed();
  if (trimmed.isEmpty()) return;
  _pendingTitle = trimmed;
  _step = QuickStep::group;
  _setText(QString());
  _selected = 0;
  _createError.clear();
  _list->setScrollOffset(0);
  _focusField();
  _refresh();
}

void QuickOpenPanel::_back() {
  if (_step == QuickStep::search) return;
  const bool fromColumn = _step == QuickStep::column;
  _step = fromColumn ? QuickStep::group : QuickStep::search;
  _setText(fromColumn ? _pendingGroupName : _pendingTitle);
  _selected = 0;
  _navigated = false;
  _createError.clear();
  _list->setScrollOffset(0);
  _focusField();
  _refresh();
}

bool QuickOpenPanel::_onStepKey(QKeyEvent* event) {
  const int key = event->key();
  const bool ours = key == Qt::Key_Down || key == Qt::Key_Up || key == Qt::Key_Return ||
                    key == Qt::Key_Enter || key == Qt::Key_Escape || key == Qt::Key_Backspace;
  if (!ours) return false;
  _refresh();
  const bool repeat = event->isAutoRepeat();
  switch (key) {
    case Qt::Key_Down:
    case Qt::Key_Up:
      _move(event->key() == Qt::Key_Down ? 1 : -1);
      return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (!repeat) _activateStep(_selected);
      return true;
    case Qt::Key_Escape:
      if (!repeat) _back();
      return true;
    case Qt::Key_Backspace:
      // With text the field deletes a character.
      if (!query().isEmpty()) return false;
      if (!repeat) _back();
      return true;
    default:
      return false;
  }
}

void QuickOpenPanel::_activateStep(int index) {
  if (_busy || index < 0 || index >= static_cast<int>(_options.size())) return;
  const QString id = _options[static_cast<std::size_t>(index)].id;
  if (_step == QuickStep::group) {
    if (id == kQuickNoGroup) return _createTask(std::nullopt);
    if (id != kQuickNewGroup) return _createTask(id);
    _pendingGroupName = query().trimmed();
    _step = QuickStep::column;
    _setText(QString());
    _selected = 0;
    _createError.clear();
    _list->setScrollOffset(0);
    _focusField();
    _refresh();
    return;
  }
  _createGroupAndTask(
      quickColumnIndexFor(id, quickUsedColumns(_controller.groups), _controller.nextColumnIndex()));
}

void QuickOpenPanel::_createTask(std::optional<QString> groupId) {
  if (_busy) return;
  _busy = true;
  _createError.clear();
  _syncChrome();
  startCaught(_runCreate(QPointer<QuickOpenPanel>(this), _controller, _pendingTitle, std::move(groupId),
                         std::nullopt, 0, _targets.onTask),
              "task from quick open");
}

void QuickOpenPanel::_createGroupAndTask(std::int64_t columnIndex) {
  if (_busy) return;
  _busy = true;
  _createError.clear();
  _syncChrome();
  startCaught(_runCreate(QPointer<QuickOpenPanel>(this), _controller, _pendingTitle, std::nullopt,
                         _pendingGroupName, columnIndex, _targets.onTask),
              "group and task from quick open");
}

void QuickOpenPanel::_createFailed(QuickStep step, const QString& message) {
  _busy = false;
  if (step != _step) {
    // The task failed after its new group was made: the group step lists that group now.
    _step = step;
    _setText(_pendingGroupName);
    _selected = 0;
    _list->setScrollOffset(0);
  }
  _focusField();
  _refresh();
  // Shown under the field until the text changes.
  _createError = message;
  _syncChrome();
}

// Runs to its end also when the panel is closed meanwhile (a click outside):
// the group and the task are still created, but nothing is opened.
QCoro::Task<> QuickOpenPanel::_runCreate(QPointer<QuickOpenPanel> panel, DravelController& controller,
                                         QString title, std::optional<QString> groupId,
                                         std::optional<QString> newGroupName, std::int64_t columnIndex,
                                         std::function<void(const TaskItem&)> onTask) {
  if (newGroupName) {
    GroupDraft group;
    group.title = *newGroupName;
    group.columnIndex = columnIndex;
    auto creating = controller.createGroupNow(std::move(group));
    const std::optional<TaskGroup> created = co_await std::move(creating);
    if (!created || created->id.isEmpty()) {
      if (panel) panel->_createFailed(QuickStep::column, controller.error.value_or(kGroupFailed));
      co_return;
    }
    groupId = created->id;
  }
  TaskDraft draft;
  draft.title = title;
  draft.description = QString();
  draft.urgency = QStringLiteral("medium");
  draft.status = QStringLiteral("pending");
  draft.groupId = groupId;
  auto creating = controller.createTaskNow(std::move(draft));
  const std::optional<TaskItem> task = co_await std::move(creating);
  if (!task) {
    if (panel) panel->_createFailed(QuickStep::group, controller.error.value_or(kTaskFailed));
    co_return;
  }
  if (!panel) co_return;
  if (panel->_close) panel->_close();
  if (onTask) onTask(*task);
}

}  // namespace dravel
