#include "app/presentation/workspace/workspace_tab_session.h"

#include "app/presentation/workspace/tab_entities.h"
#include "app/state/controller/dravel_controller.h"
#include "app/state/local/recent_items.h"

namespace dravel {

namespace {

constexpr int kFocusView = 2;

constexpr char32_t kHomeGlyph = 0xE0F5;
constexpr char32_t kTaskGlyph = 0xE226;
constexpr char32_t kDocumentGlyph = 0xE0CC;
constexpr char32_t kFocusGlyph = 0xE29E;

const auto kHomeTitle = QStringLiteral("Inicio");
const auto kRecentTask = QStringLiteral("task");
const auto kRecentDocument = QStringLiteral("document");
const auto kRecentGroup = QStringLiteral("group");

// Cleared and refilled, so the set the views hold stays the same object.
void refill(QSet<QString>& set, const QSet<QString>& from) {
  set.clear();
  set.unite(from);
}

}  // namespace

WorkspaceTabSession::Batch::Batch(WorkspaceTabSession& session) : _session(session) {
  ++_session._batchDepth;
}

WorkspaceTabSession::Batch::~Batch() {
  if (--_session._batchDepth > 0 || !_session._rebuildPending) return;
  _session._rebuildPending = false;
  emit _session.changed();
}

WorkspaceTabSession::WorkspaceTabSession(DravelController& controller,
                                         std::shared_ptr<WorkspaceTabsStore> store, RecentItems& recent,
                                         QObject* parent)
    : QObject(parent),
      _controller(controller),
      _recent(recent),
      _tabs(new WorkspaceTabs(std::move(store), this)),
      _binding(new WorkspaceTabsBinding(*_tabs, controller, this)) {
  // A change of the row made elsewhere (the bar's drag, a restore, a
  // retarget from the focus board) rebuilds too; inside an operation of
  // this session it joins the operation's one rebuild.
  connect(_tabs, &WorkspaceTabs::changed, this, [this] {
    const Batch batch(*this);
    _rebuild();
  });
  connect(_binding, &WorkspaceTabsBinding::accountSwitched, this, [this] { _onAccountSwitched(); });
  connect(_binding, &WorkspaceTabsBinding::tabsRestored, this, [this] { _onTabsRestored(); });
}

void WorkspaceTabSession::_rebuild() { _rebuildPending = true; }

std::shared_ptr<EntityTabGuard> WorkspaceTabSession::guardFor(int uid) {
  auto& guard = _tabGuards[uid];
  if (!guard) guard = std::make_shared<EntityTabGuard>();
  return guard;
}

bool WorkspaceTabSession::tabBarVisible(bool zenActive) const {
  return tabsEnabled() && _tabs->tabs().size() > 1 && !zenActive;
}

void WorkspaceTabSession::syncAccount() {
  const Batch batch(*this);
  _binding->sync();
}

void WorkspaceTabSession::_onAccountSwitched() {
  // The fields on screen count as the new account's home view; snapshots
  // and guards of the dropped tabs stay under uids never used again.
  const Batch batch(*this);
  _visitedEntityTabs.clear();
  _viewTabUid = 0;
  _rebuild();
}

void WorkspaceTabSession::_onTabsRestored() {
  const Batch batch(*this);
  _applyActiveTab();
}

void WorkspaceTabSession::openTab(WorkspaceTabKind kind, const QString& id) {
  const Batch batch(*this);
  _openTab(kind, id);
}

void WorkspaceTabSession::_openTab(WorkspaceTabKind kind, const QString& id) {
  if (_fields.inlineFormDirty) return;
  static_cast<void>(_tabs->open(kind, id));
  _applyActiveTab();
}

void WorkspaceTabSession::openTaskTab(const TaskItem& task) {
  _recent.add(kRecentTask, task.id);
  openTab(WorkspaceTabKind::task, _controller.resolveId(task.id));
}

void WorkspaceTabSession::openDocumentTab(const TaskDocument& document) {
  _recent.add(kRecentDocument, document.id);
  openTab(WorkspaceTabKind::document, _controller.resolveId(document.id));
}

void WorkspaceTabSession::selectTab(int uid) {
  if (_fields.inlineFormDirty) return;
  const Batch batch(*this);
  _tabs->activate(uid);
  _applyActiveTab();
}

void WorkspaceTabSession::requestCloseTab(int uid) {
  if (_fields.inlineFormDirty) return;
  const auto guard = _tabGuards.find(uid);
  if (guard != _tabGuards.end() && guard->second->canClose && !guard->second->canClose()) {
    if (_onCloseRefused) _onCloseRefused(QString::fromUtf8(kCloseRefused));
    return;
  }
  closeTab(uid);
}

void WorkspaceTabSession::closeTab(int uid) {
  const Batch batch(*this);
  _closeTab(uid);
}

void WorkspaceTabSession::_closeTab(int uid) {
  if (!_tabs->close(uid)) return;
  _visitedEntityTabs.erase(uid);
  _tabGuards.erase(uid);
  _viewSnapshots.erase(uid);
  // Nothing is saved for a tab that is gone; the next tab loads its own view.
  if (uid == _viewTabUid) _viewTabUid = -1;
  _applyActiveTab();
}

void WorkspaceTabSession::applyActiveTab() {
  const Batch batch(*this);
  _applyActiveTab();
}

void WorkspaceTabSession::_applyActiveTab() {
  const WorkspaceTab active = _tabs->active();
  if (isEntityTab(active)) {
    _visitedEntityTabs.insert(active.uid);
    // The view underneath an entity tab stays as it was, unless its own tab
    // is gone: then it is the home tab's.
    if (_viewTabUid < 0) _loadView(_tabs->home());
  } else if (active.uid != _viewTabUid) {
    _loadView(active);
  }
  _rebuild();
}

void WorkspaceTabSession::_loadView(const WorkspaceTab& tab) {
  if (_viewTabUid >= 0) {
    if (_viewTabUid == 0) _homeView = _fields.view;
    _viewSnapshots[_viewTabUid] = ViewSnapshot{
        _fields.focusGroupId, _fields.focusSprintId,  _fields.focusQuery,         _fields.focusPeople,
        _fields.focusTags,    _fields.focusDateScope, _fields.focusWorkflowScope, _fields.focusLayout};
  }
  const auto stored = _viewSnapshots.find(tab.uid);
  const ViewSnapshot snapshot = stored != _viewSnapshots.end() ? stored->second : ViewSnapshot::freshFor(tab);
  const bool home = tab.kind == WorkspaceTabKind::home;
  _fields.focusGroupId = snapshot.groupId;
  if (!_fields.focusGroupId && !home) _fields.focusGroupId = tab.id;
  _fields.focusSprintId = snapshot.sprintId;
  _fields.focusQuery = snapshot.query;
  refill(_fields.focusPeople, snapshot.people);
  refill(_fields.focusTags, snapshot.tags);
  _fields.focusDateScope = snapshot.dateScope;
  _fields.focusWorkflowScope = snapshot.workflowScope;
  _fields.focusLayout = snapshot.layout;
  _fields.focusSelection.clear();
  _fields.focusDrawerOpen = false;
  if (home) {
    _fields.view = _homeView;
  } else {
    _fields.view = kFocusView;
    _fields.focusOrigin = _homeView;
  }
  _viewTabUid = tab.uid;
}

void WorkspaceTabSession::_resetFocusFilters(const std::optional<QString>& sprint) {
  _fields.focusSprintId = sprint;
  _fields.focusQuery.clear();
  _fields.focusPeople.clear();
  _fields.focusTags.clear();
  _fields.focusDateScope = FocusDateScope::all;
  _fields.focusWorkflowScope = FocusWorkflowScope::all;
  _fields.focusLayout = 0;
}

void WorkspaceTabSession::openFocus(const QString& groupId, const std::optional<QString>& sprint,
                                    bool resetView) {
  _recent.add(kRecentGroup, groupId);
  if (_fields.inlineFormDirty) return;
  const Batch batch(*this);
  if (tabsEnabled()) {
    // The tab brings its own saved view; the sprint asked for only counts
    // when the view is reset.
    _openTab(WorkspaceTabKind::focus, groupId);
    if (!resetView) return;
    _resetFocusFilters(sprint);
    _fields.focusSelection.clear();
  } else {
    _fields.focusGroupId = groupId;
    _resetFocusFilters(sprint);
    // Opened from the board itself: the way back stays where it led.
    if (_fields.view != kFocusView) _fields.focusOrigin = _fields.view;
    _fields.view = kFocusView;
  }
  _rebuild();
}

void WorkspaceTabSession::validateFocus() {
  if (_fields.focusGroupId && !_controller.groups.indexOf(*_fields.focusGroupId)) {
    _fields.focusGroupId.reset();
    _fields.focusSprintId.reset();
  }
  if (!_fields.focusSprintId) return;
  const Sprint* sprint = _controller.sprints.byId(*_fields.focusSprintId);
  if (!sprint || (_fields.focusGroupId && sprint->groupId != *_fields.focusGroupId))
    _fields.focusSprintId.reset();
}

bool WorkspaceTabSession::_remapFields(const IdResolver& resolve) {
  bool changed = false;
  for (auto* id : {&_fields.focusGroupId, &_fields.focusSprintId, &_fields.editingGroupId})
    changed |= remapId(*id, resolve);
  for (auto* ids : {&_fields.expandedGroups, &_fields.groupDocumentsOpened, &_fields.groupDocumentsHidden,
                    &_fields.groupDocumentCards, &_fields.workflowGroupFilter, &_fields.focusSelection})
    changed |= remapIdSet(*ids, resolve);
  return changed;
}

void WorkspaceTabSession::reconcileTempIds() {
  const Batch batch(*this);
  // Every controller change comes here: while no id was rebound, every id stands.
  if (_controller.reboundIds.empty()) return;
  const DravelController* controller = &_controller;
  const IdResolver resolve = [controller](const QString& id) { return controller->resolveId(id); };
  // The row rebuilds by itself when an id changed.
  _tabs->remapIds(resolve);
  // The saved views and the selection too, so a tab shown again keeps a
  // group whose create was confirmed meanwhile.
  const bool snapshots = remapViewSnapshots(_viewSnapshots, resolve);
  if (_remapFields(resolve) || snapshots) _rebuild();
}

bool WorkspaceTabSession::onTabKey(const QKeyEvent& event, bool dialogAbove) {
  if (event.type() != QEvent::KeyPress) return false;
  if (!tabsEnabled() || _tabs->tabs().size() <= 1) return false;
  const Qt::KeyboardModifiers mods = event.modifiers();
  const bool ctrl = mods.testFlag(Qt::ControlModifier);
  const bool ctrlOrMeta = ctrl || mods.testFlag(Qt::MetaModifier);
  const bool alt = mods.testFlag(Qt::AltModifier);
  const int key = event.key();
  // Shift+Tab arrives as its own key.
  const bool shift = mods.testFlag(Qt::ShiftModifier) || key == Qt::Key_Backtab;

  const bool closeKey = key == Qt::Key_W && ctrlOrMeta && !shift && !alt;
  // A dialog above keeps the close key from reaching what lies below it and
  // leaves every other key to the dialog.
  if (dialogAbove) return closeKey;
  if (closeKey) {
    // Held down, it closes one tab only.
    const WorkspaceTab active = _tabs->active();
    if (active.kind != WorkspaceTabKind::home && !event.isAutoRepeat()) requestCloseTab(active.uid);
    return true;
  }
  if ((key == Qt::Key_Tab || key == Qt::Key_Backtab) && ctrl) {
    if (_fields.inlineFormDirty) return true;
    const Batch batch(*this);
    _tabs->cycle(shift ? -1 : 1);
    _applyActiveTab();
    return true;
  }
  const bool digit = key >= Qt::Key_1 && key <= Qt::Key_9 && !mods.testFlag(Qt::KeypadModifier);
  if (digit && ctrlOrMeta && !shift && !alt) {
    if (_fields.inlineFormDirty) return true;
    const Batch batch(*this);
    const int n = key - Qt::Key_0;
    if (n == 9)
      _tabs->activateLast();
    else
      _tabs->activateIndex(n - 1);
    _applyActiveTab();
    return true;
  }
  return false;
}

WorkspaceTabBarItem WorkspaceTabSession::tabBarItem(const WorkspaceTab& tab) const {
  const auto titled = [&tab](const auto* row, char32_t glyph) {
    return WorkspaceTabBarItem{tab.uid, row ? row->title : QString::fromUtf8(kUnavailable), glyph, true};
  };
  switch (tab.kind) {
    case WorkspaceTabKind::home:
      return {tab.uid, kHomeTitle, kHomeGlyph, false};
    case WorkspaceTabKind::task:
      return titled(_controller.tasks.byId(tab.id), kTaskGlyph);
    case WorkspaceTabKind::document:
      return titled(_controller.documents.byId(_controller.resolveId(tab.id)), kDocumentGlyph);
    case WorkspaceTabKind::focus:
      return titled(_controller.groups.byId(tab.id), kFocusGlyph);
  }
  return {tab.uid, {}, 0, false};
}

}  // namespace dravel
