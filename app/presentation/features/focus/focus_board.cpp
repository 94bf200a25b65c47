#include "app/presentation/features/focus/focus_board.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include "app/presentation/common_views.h"
#include "app/presentation/features/canvas/canvas_host.h"
#include "app/presentation/features/focus/focus_card.h"
#include "app/presentation/features/focus/focus_sidebar.h"
#include "app/presentation/features/focus/focus_strip.h"
#include "app/presentation/features/task_drag/task_drag.h"
#include "app/presentation/view_support.h"
#include "app/presentation/workspace/workspace_view_fields.h"
#include "app/state/controller/dravel_controller.h"
#include "app/state/signals/task_signals_controller.h"
#include "app/ui/controls/dv_animated_list.h"
#include "app/ui/controls/dv_button.h"
#include "app/ui/controls/dv_label.h"
#include "app/ui/controls/dv_lazy_column.h"
#include "app/ui/controls/dv_status.h"
#include "app/ui/controls/dv_surface.h"
#include "app/ui/controls/dv_text_field.h"
#include "app/ui/controls/dv_toggles.h"
#include "app/ui/drag/dv_drag_manager.h"
#include "app/ui/foundation/dv_environment.h"
#include "app/ui/foundation/dv_motion.h"
#include "app/ui/foundation/dv_tokens.h"
#include "app/ui/overlays/dv_menu.h"
#include "app/ui/overlays/dv_overlay.h"
#include "app/ui/overlays/dv_toast.h"

namespace dravel {

namespace {

constexpr QRgb kWarning = 0xFFC98A1B;
constexpr int kTimerGap = 28;
// Free space below each card (the lazy column scales it itself).
constexpr int kCardGap = 8;

}  // namespace

// One status column: its header, its cards and "Añadir tarea…", and a
// drop target outlined while an accepted task hovers over it.
class FocusColumnPanel final : public QWidget {
 public:
  FocusColumnPanel(const FocusCol& column, bool listForm, QWidget* parent = nullptr)
      : QWidget(parent), _column(column), _listForm(listForm) {
    setObjectName(QStringLiteral("focus-col-") + column.id);
  }
  [[nodiscard]] const FocusCol& column() const { return _column; }
  [[nodiscard]] bool listForm() const { return _listForm; }
  [[nodiscard]] bool holds(const QString& taskId) const { return _at.contains(taskId); }
  [[nodiscard]] bool outlined() const { return _outlined; }
  void setOutlined(bool on) {
    if (_outlined == on) return;
    _outlined = on;
    update();
  }
  [[nodiscard]] QScrollArea* cards() const { return _cards; }
  void setCards(QScrollArea* cards) { _cards = cards; }
  // The column's tasks as its cards show them (shared with their lazily built column).
  [[nodiscard]] DvLazyColumn* lazy() const { return _lazy; }
  void setLazy(DvLazyColumn* lazy) { _lazy = lazy; }
  void setTasks(std::shared_ptr<std::vector<TaskItem>> tasks) {
    _tasks = std::move(tasks);
    _at.clear();
    _at.reserve(static_cast<qsizetype>(_tasks->size()));
    for (std::size_t i = 0; i < _tasks->size(); ++i) _at.insert((*_tasks)[i].id, i);
  }
  // Takes the task's new row; false when the column does not hold the task.
  bool replace(const TaskItem& task) {
    const auto at = _at.constFind(task.id);
    if (at == _at.cend()) return false;
    (*_tasks)[*at] = task;
    return true;
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    if (!_outlined) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double line = DvTokens::px(this, 2);
    const double radius = DvTokens::px(this, DvTokens::rLg);
    p.setPen(QPen(DravelPalette::of(this).accent, line));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(rect()).adjusted(line / 2, line / 2, -line / 2, -line / 2), radius, radius);
  }

 private:
  FocusCol _column;
  bool _listForm;
  bool _outlined = false;
  QScrollArea* _cards = nullptr;
  std::shared_ptr<std::vector<TaskItem>> _tasks;
  QHash<QString, std::size_t> _at;
  QPointer<DvLazyColumn> _lazy;
};

// The slot of the focus timer bar over the board's bottom-right corner. It
// keeps its place on every layout: the bar changes size when its session
// loads and as its clock grows.
class FocusTimerSlot final : public QWidget {
 public:
  FocusTimerSlot(QString groupId, QWidget* timer, QWidget* board)
      : QWidget(board), _groupId(std::move(groupId)) {
    setObjectName(QStringLiteral("focus-timer-slot"));
    auto* holder = new QVBoxLayout(this);
    holder->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("focus-timer-") + _groupId);
    auto* inside = new QVBoxLayout(bar);
    inside->setContentsMargins(0, 0, 0, 0);
    if (timer) inside->addWidget(timer);
    holder->addWidget(bar);
  }
  [[nodiscard]] const QString& groupId() const { return _groupId; }
  void setOnPlaced(std::function<void()> fn) { _onPlaced = std::move(fn); }
  void place() {
    adjustSize();
    const QWidget* board = parentWidget();
    const int gap = DvTokens::ipx(this, kTimerGap);
    const QRect was = geometry();
    move(board->width() - gap - width(), board->height() - gap - height());
    raise();
    if (geometry() != was && _onPlaced) _onPlaced();
  }

 protected:
  bool event(QEvent* event) override {
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::LayoutRequest) place();
    return handled;
  }

 private:
  QString _groupId;
  std::function<void()> _onPlaced;
};

FocusBoard::FocusBoard(CanvasHost& host, FocusBoardServices services, FocusScreenState& state, QWidget* parent)
    : QWidget(parent), _host(host), _services(std::move(services)), _state(state) {
  setFocusPolicy(Qt::StrongFocus);
  _scope = new DvReorderScope(nullptr, this);
  _scope->setObjectName(QStringLiteral("focus-reorder"));
  _scope->setIsUserDragging([this] { return _host.userDragging(); });
  // A rebuild waits for the drag to end: the dragged card must outlive it.
  connect(&TaskDrag::of(this), &TaskDrag::activeChanged, this, [this] {
    if (!TaskDrag::of(this).active()) QTimer::singleShot(0, this, [this] { _resync(); });
  });
  QTimer::singleShot(0, this, [this] {
    if (!QApplication::focusWidget() || !isAncestorOf(QApplication::focusWidget())) setFocus();
  });
  qApp->installEventFilter(this);
}

// The screen's state may already be gone here: offsets are kept as they change.
FocusBoard::~FocusBoard() { qApp->removeEventFilter(this); }

FocusFilters FocusBoard::filters() const {
  const WorkspaceViewFields& f = _host.fields();
  FocusFilters filters;
  filters.taskScope = _host.controller().focusScope;
  filters.dateScope = f.focusDateScope;
  filters.workflowScope = f.focusWorkflowScope;
  filters.assigneeIds = QStringList(f.focusPeople.begin(), f.focusPeople.end());
  filters.tagIds = QStringList(f.focusTags.begin(), f.focusTags.end());
  filters.sprintId = f.focusSprintId;
  filters.query = f.focusQuery;
  return filters;
}

void FocusBoard::sync() {
  // A rebuild waits for any drag (a card or a sprint's handle) to end. The
  // window's drag and overlay states are looked up once per window, not per change.
  QWidget* const frame = window();
  if (!_taskDrag || _taskDrag->parent() != frame) _taskDrag = &TaskDrag::of(this);
  if (_taskDrag->active()) return;
  // The window's manager, once the board stands in its window.
  if (!_drags && window() != this) {
    _drags = DvDragManager::of(this);
    connect(_drags, &DvDragManager::dragEnded, this, [this] { QTimer::singleShot(0, this, [this] { _resync(); }); });
  }
  if (_drags && _drags->active()) return;
  // An open menu's choice reaches the control that opened it: that control
  // must outlive the menu, so the rebuild waits for it to close.
  if (frame != this && (!_overlays || _overlays->parent() != frame)) _overlays = DvOverlayStack::of(this);
  if (DvOverlayStack* stack = frame != this ? _overlays.data() : nullptr) {
    DvRoute* top = stack->top();
    if (top && !top->closed() && qobject_cast<DvMenuPanel*>(top->card())) {
      if (_menuWait != top) {
        _menuWait = top;
        connect(top, &QObject::destroyed, this, [this] { QTimer::singleShot(0, this, [this] { _resync(); }); });
      }
      return;
    }
  }
  if (_patch()) return;
  _build();
}

// After a drag or a menu the cards they touched are built afresh.
void FocusBoard::_resync() {
  _built = false;
  sync();
}

namespace {

std::size_t notesFingerprint(const DravelController& controller) {
  std::size_t notes = controller._latestNotes.size();
  for (const auto& [id, note] : controller._latestNotes)
    notes = qHashMulti(notes, id, note.id, note.content, note.updatedAt.value_or(QString()),
                       note.authorName.value_or(QString()), note.originKind);
  return notes;
}

}  // namespace

// The key of the last build against what it reads now, without copying the
// fields, the sets and the configuration: a sync after each live change asks.
bool FocusBoard::_keyHolds() const {
  const FocusBuildKey& key = _key;
  const DravelController& controller = _host.controller();
  if (key.windowWidth != DvEnvironment::of(this).logicalWidth() || !(key.fields == _host.fields()) ||
      key.sidebarCollapsed != _state.sidebarCollapsed || key.calendarMode != _state.calendarMode ||
      key.taskScope != controller.focusScope || key.tagsError != controller.tagsError ||
      key.workflowError != controller.workflowError || key.focusScopeError != controller._focusScopeError ||
      key.guardedActionInFlight != controller.guardedActionInFlight || key.offline != controller.offline ||
      key.notesReady != controller.latestNotesReady() || key.pendingWrites != controller.pendingTaskWrites ||
      key.userId != (controller.user ? controller.user->id : QString()))
    return false;
  const DravelPalette& palette = DravelPalette::of(this);
  if (key.palette != palette.name || key.accent != palette.accent.rgba() ||
      key.background != palette.bg.rgba())
    return false;
  return key.notes == notesFingerprint(controller) && key.uncertain == controller.uncertainActions().size() &&
         key.sharedConfig == controller.sharedConfig;
}

FocusBuildKey FocusBoard::_buildKey() const {
  const WorkspaceViewFields& f = _host.fields();
  const DravelController& controller = _host.controller();
  FocusBuildKey key;
  key.windowWidth = DvEnvironment::of(this).logicalWidth();
  key.fields = f;
  key.sidebarCollapsed = _state.sidebarCollapsed;
  key.calendarMode = _state.calendarMode;
  key.taskScope = controller.focusScope;
  key.tagsError = controller.tagsError;
  key.workflowError = controller.workflowError;
  key.focusScopeError = controller._focusScopeError;
  key.guardedActionInFlight = controller.guardedActionInFlight;
  key.offline = controller.offline;
  key.notesReady = controller.latestNotesReady();
  key.notes = notesFingerprint(controller);
  key.uncertain = controller.uncertainActions().size();
  key.pendingWrites = controller.pendingTaskWrites;
  key.userId = controller.user ? controller.user->id : QString();
  key.sharedConfig = controller.sharedConfig;
  const DravelPalette& palette = DravelPalette::of(this);
  key.palette = palette.name;
  key.accent = palette.accent.rgba();
  key.background = palette.bg.rgba();
  return key;
}

namespace {

// The task's place on the board beside its card: its column, its sprint, its
// people and tags feed the counts, the sidebar and the filter menus.
bool sameStanding(const TaskItem& a, const TaskItem& b) {
  return a.id == b.id && a.groupId == b.groupId && a.status == b.status && a.customStatusId == b.customStatusId &&
         a.sprintId == b.sprintId && a.tagIds == b.tagIds && a.assigneeUserIds == b.assigneeUserIds &&
         a.assignees == b.assignees;
}

}  // namespace

bool FocusBoard::_patch() {
  if (!_built || !_content) return false;
  const WorkspaceViewFields& fields = _host.fields();
  DravelController& controller = _host.controller();
  // The list and calendar layouts, and a board without its group, rebuild.
  if (fields.focusLayout != 0 || !fields.focusGroupId) return false;
  if (!controller.groups.sameAs(_seenGroups) || !controller.sprints.sameAs(_seenSprints) ||
      !controller.statuses.sameAs(_seenStatuses) || !controller.tags.sameAs(_seenTags) ||
      !controller.workflowItems.sameAs(_seenWorkflow))
    return false;
  if (!_keyHolds()) return false;
  const RowList<TaskItem>& tasks = controller.tasks;
  if (tasks.sameAs(_seenTasks)) return true;
  if (tasks.size() != _seenTasks.size()) return false;
  // Rows are shared and never changed in place: a changed task is a new row.
  const std::vector<std::size_t> changed = tasks.changedSince(_seenTasks);
  for (const std::size_t i : changed) {
    const TaskItem& before = _seenTasks[i];
    const TaskItem& now = tasks[i];
    if (!sameStanding(before, now)) return false;
    if (now.groupId != fields.focusGroupId) continue;
    // The signals section names its tasks; a shown card in or out needs new counts.
    if (!controller.taskSignals().signalsForTask(now.id).empty()) return false;
    const bool shown = _filter.passes(before);
    if (shown != _filter.passes(now)) return false;
  }
  for (const std::size_t i : changed) {
    const TaskItem& now = tasks[i];
    if (now.groupId != fields.focusGroupId || !_filter.passes(now)) continue;
    if (const auto at = _shownAt.constFind(now.id); at != _shownAt.cend()) _shown[*at] = now;
    for (const auto& panel : _panels) {
      if (!panel || !panel->replace(now) || !panel->lazy()) continue;
      // A card not built yet is built from the new row when it comes into view.
      auto* card = qobject_cast<FocusCard*>(panel->lazy()->card(now.id));
      if (card && !card->refresh(now, _cardOptions(now))) panel->lazy()->rebuildCard(now.id);
    }
  }
  _seenTasks = tasks;
  return true;
}

void FocusBoard::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (DvEnvironment::of(this).logicalWidth() != _windowWidth) _build();
  _scope->setGeometry(rect());
  if (_content) _content->setGeometry(rect());
  if (_drawerView) _drawerView->setGeometry(rect());
  if (_timerSlot) _timerSlot->place();
}

std::optional<QRect> FocusBoard::timerBarRect() const {
  if (!_timerSlot || _timerSlot->isHidden() || _timerSlot->height() <= 0) return std::nullopt;
  return _timerSlot->geometry();
}

void FocusBoard::_keep(QScrollBar* bar, int* offset) {
  QPointer<QScrollBar> guard(bar);
  QPointer<FocusBoard> self(this);
  // Once laid out, the bar takes the kept offset and then keeps it current.
  QTimer::singleShot(0, bar, [guard, self, offset] {
    if (!guard || !self) return;
    guard->setValue(*offset);
    connect(guard, &QScrollBar::valueChanged, self, [self, offset](int value) {
      if (self && !self->_building) *offset = value;
    });
  });
}

void FocusBoard::_saveScrolls() {
  if (_page) _state.pageScroll = _page->verticalScrollBar()->value();
  if (_strip) _state.stripScroll = _strip->horizontalScrollBar()->value();
  for (const auto& panel : _panels)
    if (panel && panel->cards()) _state.columnScrolls[panel->column().id] = panel->cards()->verticalScrollBar()->value();
}

void FocusBoard::_build() {
  if (_building) return;
  _building = true;
  _saveScrolls();
  WorkspaceViewFields& fields = _host.fields();
  DravelController& controller = _host.controller();
  _windowWidth = DvEnvironment::of(this).logicalWidth();
  const bool isNarrow = narrow();
  const bool isWide = wide();

  // 1. The drawer belongs to narrower windows.
  if (isWide) fields.focusDrawerOpen = false;
  const TaskGroup* group = fields.focusGroupId ? controller.groups.byId(*fields.focusGroupId) : nullptr;
  // 2. Selected tasks that left the group leave the selection.
  for (auto it = fields.focusSelection.begin(); it != fields.focusSelection.end();) {
    const TaskItem* task = controller.tasks.byId(*it);
    if (task && group && task->groupId == group->id) ++it;
    else it = fields.focusSelection.erase(it);
  }
  // 3. The cards' note previews.
  if (group && fields.focusLayout != 2 && !controller.latestNotesReady()) {
    QPointer<FocusBoard> self(this);
    QTimer::singleShot(0, this, [self] {
      if (self) startCaught(self->_host.controller().ensureLatestNotes(), "load the latest notes");
    });
  }

  const std::vector<TaskItem> groupTasks = group ? focusGroupTasks(controller, group->id) : std::vector<TaskItem>{};
  _filter = FocusTaskFilter(filters(), fields.focusGroupId, controller.user ? controller.user->id : QString(),
                            !controller.workflowError.has_value(), controller.workflowItems.values());
  _shown.clear();
  if (group)
    for (const auto& row : controller.tasks.rows())
      if (_filter.passes(*row)) _shown.push_back(*row);
  _shownAt.clear();
  for (std::size_t i = 0; i < _shown.size(); ++i) _shownAt.insert(_shown[i].id, i);
  _columns = focusCols(controller, group, DravelPalette::of(this));
  int done = 0;
  for (const TaskItem& t : groupTasks) done += t.status == QLatin1String(kStatusCompleted) ? 1 : 0;
  const bool canCreate = group && controller.canCreateTaskIn(fields.focusGroupId, fields.focusSprintId) &&
                         !controller.guardedActionInFlight;

  _built = true;
  _key = _buildKey();
  _seenTasks = controller.tasks;
  _seenGroups = controller.groups;
  _seenSprints = controller.sprints;
  _seenStatuses = controller.statuses;
  _seenTags = controller.tags;
  _seenWorkflow = controller.workflowItems;

  // Where everything was is noted before the old content goes.
  _scope->setGeometry(rect());
  _scope->setIds(focusReorderIds(group != nullptr, fields.focusLayout, _columns, _shown));
  QWidget* old = _content;
  const std::vector<QPointer<FocusColumnPanel>> oldPanels = std::move(_panels);
  _panels.clear();
  _content = new QWidget(_scope);
  auto* frame = new QVBoxLayout(_content);
  const int side = DvTokens::ipx(this, isNarrow ? 12 : 20);
  frame->setContentsMargins(side, DvTokens::ipx(this, isNarrow ? 4 : 10), side,
                            DvTokens::ipx(this, isNarrow ? 0 : 20));
  frame->setSpacing(DvTokens::ipx(this, 6));
  frame->addWidget(_headerRow());
  auto* row = new QHBoxLayout;
  row->setSpacing(DvTokens::ipx(this, 20));
  frame->addLayout(row, 1);
  if (sidebarShown()) row->addWidget(_sidebar(group, groupTasks, false));

  auto* header = new QWidget;
  auto* headerColumn = new QVBoxLayout(header);
  headerColumn->setContentsMargins(0, 0, 0, 0);
  headerColumn->setSpacing(0);
  headerColumn->addWidget(_pageHeader(group, done, static_cast<int>(groupTasks.size()), canCreate));
  headerColumn->addWidget(_notices());
  if (group && !fields.focusSelection.isEmpty()) {
    headerColumn->addSpacing(DvTokens::ipx(this, 8));
    headerColumn->addWidget(_selectionBar(*group));
  }
  headerColumn->addSpacing(DvTokens::ipx(this, isNarrow ? 10 : 16));

  const bool boardWithGroup = group && fields.focusLayout == 0;
  if (boardWithGroup) {
    auto* column = new QVBoxLayout;
    column->setSpacing(0);
    column->addWidget(header);
    column->addWidget(_body(group), 1);
    row->addLayout(column, 1);
  } else {
    auto* inner = new QWidget;
    auto* column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0,
                               DvTokens::ipx(this, isNarrow ? std::max(_host.bottomReserve(), 12.0) : 72));
    column->setSpacing(0);
    column->addWidget(header);
    column->addWidget(_body(group));
    column->addStretch(1);
    _page = focusScrollArea(inner, Qt::ScrollBarAlwaysOff, Qt::ScrollBarAsNeeded);
    _page->setObjectName(QStringLiteral("focus-page"));
    new TaskDragEdgeScroll(_page);
    row->addWidget(_page, 1);
    _keep(_page->verticalScrollBar(), &_state.pageScroll);
  }

  // The focus timer bar holds the group's running session: it is made once
  // for its group, goes only with it, and stays hidden on a narrow window.
  const bool timerWasShown = _timerSlot && !_timerSlot->isHidden();
  if (_timerSlot && (!group || _timerSlot->groupId() != group->id)) delete _timerSlot;
  if (group && !isNarrow && !_timerSlot) {
    QWidget* timer = _services.timerBar ? _services.timerBar(group->id) : nullptr;
    _timerSlot = new FocusTimerSlot(group->id, timer, this);
    _timerSlot->setOnPlaced([this] { emit timerBarMoved(); });
  }
  if (_timerSlot) _timerSlot->setVisible(!isNarrow);
  if (timerWasShown != (_timerSlot && !_timerSlot->isHidden())) emit timerBarMoved();

  // The drawer lies over the whole board; a rebuild carries on its slide.
  const bool drawerClosing = _drawerView && _drawerView->closing();
  _drawerValue = _drawerView ? _drawerView->value() : 0;
  if (_drawerView) delete _drawerView;
  if (fields.focusDrawerOpen && !isWide) {
    _drawerView = static_cast<FocusDrawer*>(_drawer(group, groupTasks));
    _drawerView->setGeometry(rect());
    if (drawerClosing) _drawerView->close();
    else if (_drawerView->value() < 1) _drawerView->open();
  }

  _content->setGeometry(rect());
  _content->show();
  if (_drawerView) {
    _drawerView->show();
    _drawerView->raise();
  }
  _fadeLeavers(oldPanels);
  // Builds run from the screen's sync, never from a handler inside the old content.
  delete old;
  if (_searchHadFocus && _search && _search->lineEdit()) _search->lineEdit()->setFocus();
  _building = false;
  QResizeEvent resize(size(), size());
  resizeEvent(&resize);
  _settle();
}

void FocusBoard::_fadeLeavers(const std::vector<QPointer<FocusColumnPanel>>& before) {
  const int duration = DvMotion::visible(this);
  if (duration <= 0 || _host.userDragging()) return;
  const auto heldElsewhere = [this](const QString& taskId) {
    for (const auto& panel : _panels)
      if (panel && panel->holds(taskId)) return true;
    return false;
  };
  for (const auto& was : before) {
    if (!was || was->listForm() || !was->lazy() || !was->cards() || !was->cards()->widget()) continue;
    FocusColumnPanel* now = nullptr;
    for (const auto& panel : _panels)
      if (panel && !panel->listForm() && panel->column().id == was->column().id) now = panel;
    if (!now || !now->cards() || !now->cards()->widget()) continue;
    QWidget* from = was->cards()->widget();
    QWidget* into = now->cards()->widget();
    const QRect seen(from->mapFrom(was->cards()->viewport(), QPoint(0, 0)), was->cards()->viewport()->size());
    for (const int index : was->lazy()->builtIndexes()) {
      auto* card = qobject_cast<FocusCard*>(was->lazy()->cardAt(index));
      // A card shown in another column glides there instead.
      if (!card || !card->isVisible() || heldElsewhere(card->task().id)) continue;
      const QPoint at = card->mapTo(from, QPoint(0, 0));
      if (!seen.intersects(QRect(at, card->size()))) continue;
      auto* copy = new DvGhost(into, card->grab(), at);
      copy->setObjectName(QStringLiteral("dv-fading-copy"));
      copy->run(at, 0, duration);
    }
  }
}

void FocusBoard::_settle() {
  // Nested layouts ask again once their parents have laid out.
  for (int pass = 0; pass < 2; ++pass) QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  if (_page) _page->verticalScrollBar()->setValue(_state.pageScroll);
  if (_strip) _strip->horizontalScrollBar()->setValue(_state.stripScroll);
  for (const auto& panel : _panels) {
    if (!panel) continue;
    if (panel->cards())
      panel->cards()->verticalScrollBar()->setValue(_state.columnScrolls[panel->column().id]);
    if (panel->lazy()) panel->lazy()->materialize();
  }
}

QWidget* FocusBoard::_headerRow() {
  WorkspaceViewFields& fields = _host.fields();
  const TaskGroup* group = fields.focusGroupId ? _host.controller().groups.byId(*fields.focusGroupId) : nullptr;
  auto* row = new QWidget;
  row->setFixedHeight(DvTokens::ipx(this, 40));
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(0, 0, 0, 0);
  line->setSpacing(DvTokens::ipx(this, 4));
  const QString origin = focusOriginLabel(fields.focusOrigin);
  QPointer<FocusBoard> self(this);
  const auto back = [self] {
    if (self) self->back();
  };
  if (_windowWidth >= 400) {
    auto* button = new DvButton(origin, back, DvButtonVariant::ghost, DvButtonSize::sm);
    button->setIcon(QStringLiteral("arrow-left"));
    button->setObjectName(QStringLiteral("focus-back"));
    line->addWidget(button);
  } else {
    auto* button = new DvIconButton(QStringLiteral("arrow-left"), back, origin);
    button->setObjectName(QStringLiteral("focus-back"));
    line->addWidget(button);
  }
  if (!wide()) {
    auto* drawer = new DvIconButton(QStringLiteral("panel-left"), [self] {
      if (!self) return;
      self->_host.fields().focusDrawerOpen = true;
      self->_host.rebuild();
    }, QStringLiteral("Proyectos y sprints"));
    drawer->setObjectName(QStringLiteral("focus-open-drawer"));
    line->addWidget(drawer);
  } else if (_state.sidebarCollapsed) {
    auto* show = new DvIconButton(QStringLiteral("panel-left"), [self] {
      if (!self) return;
      self->_state.sidebarCollapsed = false;
      self->_host.rebuild();
    }, QStringLiteral("Mostrar barra lateral"));
    show->setObjectName(QStringLiteral("focus-show-sidebar"));
    line->addWidget(show);
  }
  line->addStretch(1);
  if (group && !narrow()) {
    const TaskGroup shared = *group;
    auto* share = new DvIconButton(QStringLiteral("external-link"), _services.showShare ? DvPressable::Action([self, shared] {
      if (self && self->_services.showShare) self->_services.showShare(self, shared);
    }) : DvPressable::Action{}, QStringLiteral("Compartir grupo"));
    share->setObjectName(QStringLiteral("focus-share"));
    line->addWidget(share);
  }
  line->addWidget(_settingsButton(group));
  if (narrow()) {
    if (group) line->addWidget(_host.groupStateControl(*group));
    line->addWidget(new DvIconButton(QStringLiteral("rotate-cw"), [self] {
      if (self) startCaught(self->_host.controller().refresh(), "refresh the board");
    }, QStringLiteral("Actualizar")));
    const bool canCreate = group && _host.controller().canCreateTaskIn(fields.focusGroupId, fields.focusSprintId) &&
                           !_host.controller().guardedActionInFlight;
    auto* create = new DvIconButton(QStringLiteral("plus"), canCreate ? DvPressable::Action([self] {
      if (self) self->_newTask();
    }) : DvPressable::Action{}, QStringLiteral("Nueva tarea"));
    create->setFilled(true);
    create->setObjectName(QStringLiteral("focus-new-task"));
    line->addWidget(create);
  }
  return row;
}

QWidget* FocusBoard::_pageHeader(const TaskGroup* group, int done, int total, bool canCreate) {
  const WorkspaceViewFields& fields = _host.fields();
  DravelController& controller = _host.controller();
  auto* header = new DvPageHeader(group ? QStringLiteral("Todo tu proyecto") : QStringLiteral("Selecciona un proyecto"));
  header->setObjectName(QStringLiteral("focus-page-header"));
  header->setEyebrow(QStringLiteral("Vista del proyecto"));
  QStringList parts;
  if (group) parts << group->title;
  if (fields.focusSprintId)
    if (const Sprint* sprint = controller.sprints.byId(*fields.focusSprintId)) parts << sprint->name;
  if (group) parts << QStringLiteral("%1 de %2 completadas").arg(done).arg(total);
  header->setSubtitle(parts.join(QStringLiteral(" · ")));
  QPointer<FocusBoard> self(this);
  if (!narrow()) {
    std::vector<QWidget*> actions;
    actions.push_back(new DvIconButton(QStringLiteral("rotate-cw"), [self] {
      if (self) startCaught(self->_host.controller().refresh(), "refresh the board");
    }, QStringLiteral("Actualizar")));
    if (group && !wide()) actions.push_back(_host.groupStateControl(*group));
    auto* create = new DvButton(QStringLiteral("Nueva tarea"), canCreate ? DvPressable::Action([self] {
      if (self) self->_newTask();
    }) : DvPressable::Action{});
    create->setIcon(QStringLiteral("plus"));
    create->setObjectName(QStringLiteral("focus-new-task"));
    actions.push_back(create);
    header->setActions(std::move(actions));
  }
  auto* bottom = new QWidget;
  auto* column = new QVBoxLayout(bottom);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(DvTokens::ipx(this, 10));
  if (narrow() && group) {
    auto* progress = new DvProgressBar(total == 0 ? 0 : static_cast<double>(done) / total);
    progress->setObjectName(QStringLiteral("focus-progress"));
    progress->setColor(DravelPalette::of(this).accent);
    progress->setTrackColor(DravelPalette::of(this).surfaceHover);
    column->addWidget(progress);
  }
  if (QWidget* toolbar = _toolbar(group)) column->addWidget(toolbar);
  header->setBottom(bottom);
  return header;
}

QWidget* FocusBoard::_notices() {
  DravelController& controller = _host.controller();
  auto* box = new QWidget;
  box->setObjectName(QStringLiteral("focus-notices"));
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(DvTokens::ipx(this, 2));
  QStringList lines;
  if (controller.tagsError) lines << QStringLiteral("Etiquetas no disponibles");
  if (controller.workflowError && _host.fields().focusWorkflowScope != FocusWorkflowScope::all)
    lines << QStringLiteral("No se pudo cargar el flujo de trabajo");
  if (controller._focusScopeError) lines << *controller._focusScopeError;
  for (const QString& text : lines) {
    auto* label = new DvLabel(text, DvTextRole::small, DvColorRole::warning);
    label->setColor(QColor::fromRgba(kWarning));
    column->addWidget(label);
  }
  box->setVisible(!lines.isEmpty());
  return box;
}

QWidget* FocusBoard::_body(const TaskGroup* group) {
  WorkspaceViewFields& fields = _host.fields();
  if (!group) {
    auto* empty = new EmptyView(QStringLiteral("folder"), QStringLiteral("Elige un grupo para ver sus tareas."));
    empty->setObjectName(QStringLiteral("focus-empty"));
    return empty;
  }
  QPointer<FocusBoard> self(this);
  if (fields.focusLayout == 2) {
    if (_services.calendarView) {
      return _services.calendarView(group->id, filters(), _state.calendarMode, [self](std::optional<QString> mode) {
        if (self) self->_state.calendarMode = std::move(mode);
      });
    }
    return new EmptyView(QStringLiteral("calendar"), QStringLiteral("Calendario"));
  }
  if (fields.focusLayout == 1) {
    auto* list = new QWidget;
    list->setObjectName(QStringLiteral("focus-list"));
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(DvTokens::ipx(this, 14));
    for (const FocusCol& col : _columns) column->addWidget(_column(col, true));
    return list;
  }
  if (narrow()) {
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(DvTokens::ipx(this, 10));
    const int shown = std::clamp(fields.focusMobileColumn, 0, static_cast<int>(_columns.size()) - 1);
    std::vector<bool> selected(_columns.size(), false);
    selected[static_cast<std::size_t>(shown)] = true;
    column->addWidget(_chips(selected, [self](int index) {
      if (!self) return;
      self->_host.fields().focusMobileColumn = index;
      self->_host.rebuild();
    }));
    column->addWidget(_column(_columns[static_cast<std::size_t>(shown)], false), 1);
    return box;
  }
  return _stripBody(*group);
}

QWidget* FocusBoard::_stripBody(const TaskGroup& group) {
  static_cast<void>(group);
  const bool sidebar = sidebarShown();
  const double contentWidth = focusContentWidth(_windowWidth, sidebar);
  FocusFit fit = focusFit(static_cast<int>(_columns.size()), contentWidth, _windowWidth);
  // Worked out in the window's logical pixels; the strip lays out in its own.
  fit.width = DvTokens::px(this, fit.width);
  fit.stride = DvTokens::px(this, fit.stride);
  auto* box = new QWidget;
  auto* column = new QVBoxLayout(box);
  // Room under the strip for the focus timer bar.
  column->setContentsMargins(0, 0, 0, DvTokens::ipx(this, 60));
  column->setSpacing(DvTokens::ipx(this, 10));
  FocusChipRow* chips = nullptr;
  QPointer<FocusBoard> self(this);
  if (!fit.fits) {
    chips = static_cast<FocusChipRow*>(_chips(std::vector<bool>(_columns.size(), false), [self, fit](int index) {
      if (self && self->_strip) focusScrollToColumn(self->_strip, index, fit.stride);
    }));
    column->addWidget(chips);
  }
  auto* strip = new FocusStrip(fit, static_cast<int>(_columns.size()));
  for (const FocusCol& col : _columns) strip->addColumn(_column(col, false));
  _strip = strip->area();
  column->addWidget(strip, 1);
  if (chips) {
    QPointer<FocusChipRow> row(chips);
    auto track = [row, fit, count = static_cast<int>(_columns.size()), area = QPointer<QScrollArea>(_strip)] {
      if (!row || !area) return;
      row->setVisibleColumns(focusVisibleColumns(area->horizontalScrollBar()->value(), count, fit.stride,
                                                 fit.width, area->viewport()->width()));
    };
    connect(_strip->horizontalScrollBar(), &QScrollBar::valueChanged, chips, track);
    connect(_strip->horizontalScrollBar(), &QScrollBar::rangeChanged, chips, track);
    QTimer::singleShot(0, chips, track);
  }
  _keep(_strip->horizontalScrollBar(), &_state.stripScroll);
  return box;
}

QWidget* FocusBoard::_chips(const std::vector<bool>& selected, std::function<void(int)> tap) {
  DravelController& controller = _host.controller();
  const std::optional<QString> groupId = _host.fields().focusGroupId;
  auto* row = new FocusChipRow;
  for (std::size_t i = 0; i < _columns.size(); ++i) {
    const FocusCol col = _columns[i];
    const int count = focusColCount(_columns, col, _shown);
    auto* chip = new DvChip(col.label + QLatin1Char(' ') + QString::number(count), [tap, i] { tap(static_cast<int>(i)); });
    chip->setObjectName(QStringLiteral("focus-chip-") + col.id);
    chip->setTone(DvTone::violet);
    QPointer<FocusBoard> self(this);
    auto* target = new DvDropTarget(chip, QString::fromLatin1(kTaskPayload), [&controller, groupId, col](const DvDragPayload& payload) {
      const TaskItem* task = payload.as<TaskItem>();
      return task && focusCanDrop(controller, groupId, *task, col);
    });
    QPointer<DvChip> guard(chip);
    target->setOnEnter([guard](const DvDragEvent&) {
      if (guard) guard->setProperty("dropHover", true), guard->setSelected(true);
    });
    target->setOnLeave([row, guard] {
      if (guard) guard->setProperty("dropHover", false), row->restoreSelection();
    });
    target->setOnDrop([self, &controller, groupId, col, row, guard](const DvDragEvent& event) {
      if (guard) guard->setProperty("dropHover", false);
      if (!self) return;
      TaskDrag::of(self).clear();
      if (const TaskItem* task = event.payload.as<TaskItem>())
        focusDropStatus(controller, groupId, DravelPalette::of(self), *task, col);
    });
    row->addChip(chip, selected[i]);
  }
  return row;
}

FocusColumnPanel* FocusBoard::_column(const FocusCol& col, bool listForm) {
  DravelController& controller = _host.controller();
  const WorkspaceViewFields& fields = _host.fields();
  const auto tasks = std::make_shared<std::vector<TaskItem>>(focusColTasks(_columns, col, _shown));
  auto* panel = new FocusColumnPanel(col, listForm);
  DvReorderKey::set(panel, QStringLiteral("focus-col-") + col.id);
  panel->setTasks(tasks);
  _panels.push_back(panel);
  auto* column = new QVBoxLayout(panel);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* head = new QWidget;
  auto* headLine = new QHBoxLayout(head);
  headLine->setContentsMargins(0, 0, 0, 0);
  headLine->setSpacing(DvTokens::ipx(this, 8));
  auto* icon = new DravelIcon(col.icon, 15);
  icon->setColor(col.color);
  headLine->addWidget(icon);
  auto* label = new DvLabel(col.label, DvTextRole::label, DvColorRole::text);
  label->setWeight(QFont::DemiBold);
  headLine->addWidget(label, 1);
  headLine->addWidget(new DvLabel(QString::number(tasks->size()), DvTextRole::small, DvColorRole::textFaint));
  auto* surface = new DvSurface(head, 12);
  column->addWidget(surface);
  column->addSpacing(DvTokens::ipx(this, 10));

  auto* cards = new QWidget;
  cards->setObjectName(QStringLiteral("focus-cards-") + col.id);
  auto* list = new QVBoxLayout(cards);
  list->setContentsMargins(0, 0, 0, 0);
  list->setSpacing(DvTokens::ipx(this, kCardGap));
  if (listForm && !tasks->empty()) {
    auto* animated = new DvAnimatedColumn;
    animated->setSpacing(DvTokens::ipx(this, kCardGap));
    animated->setIsUserDragging([this] { return _host.userDragging(); });
    std::vector<DvKeyedChild> children;
    for (const TaskItem& task : *tasks)
      children.push_back({QStringLiteral("focus-card-") + task.id, _card(task)});
    animated->setChildren(std::move(children));
    list->addWidget(animated);
  } else if (!listForm && !tasks->empty()) {
    // A board column builds the cards in view (a screen of room either side).
    QPointer<FocusBoard> self(this);
    auto* lazy = new DvLazyColumn([self, tasks](int index) -> QWidget* {
      return self ? self->_card((*tasks)[static_cast<std::size_t>(index)]) : new QWidget;
    }, [](QWidget*, int) {});
    lazy->setIsUserDragging([this] { return _host.userDragging(); });
    lazy->setSpacing(DvTokens::ipx(this, kCardGap));
    std::vector<DvLazyColumn::Item> items;
    items.reserve(tasks->size());
    for (const TaskItem& task : *tasks) items.push_back({task.id, QString()});
    lazy->setItems(std::move(items));
    panel->setLazy(lazy);
    list->addWidget(lazy);
  }
  if (tasks->empty()) {
    auto* empty = new DvLabel(QStringLiteral("Sin tareas en este estado"), DvTextRole::small, DvColorRole::textFaint);
    empty->setAlignment(Qt::AlignCenter);
    list->addSpacing(DvTokens::ipx(this, 28));
    list->addWidget(empty);
    list->addSpacing(DvTokens::ipx(this, 28));
  }
  if (listForm) {
    column->addWidget(cards);
  } else {
    list->addStretch(1);
    auto* area = focusScrollArea(cards, Qt::ScrollBarAlwaysOff, Qt::ScrollBarAlwaysOff);
    panel->setCards(area);
    new TaskDragEdgeScroll(area);
    column->addWidget(area, 1);
    _keep(area->verticalScrollBar(), &_state.columnScrolls[col.id]);
    column->addSpacing(DvTokens::ipx(this, 4));
  }
  if (fields.focusGroupId) {
    QPointer<FocusBoard> self(this);
    const bool enabled = controller.canCreateTaskIn(fields.focusGroupId, fields.focusSprintId);
    auto* add = new DvButton(QStringLiteral("Añadir tarea…"), enabled ? DvPressable::Action([self, col] {
      if (self) self->_newTask(col.category, col.customStatusId);
    }) : DvPressable::Action{}, DvButtonVariant::ghost, DvButtonSize::sm);
    add->setIcon(QStringLiteral("plus"));
    add->setExpand(true);
    add->setObjectName(QStringLiteral("focus-add-") + col.id);
    column->addWidget(add);
  }

  const std::optional<QString> groupId = fields.focusGroupId;
  QPointer<FocusColumnPanel> guard(panel);
  auto* target = new DvDropTarget(panel, QString::fromLatin1(kTaskPayload), [&controller, groupId, col](const DvDragPayload& payload) {
    const TaskItem* task = payload.as<TaskItem>();
    return task && focusCanDrop(controller, groupId, *task, col);
  });
  target->setOnEnter([guard](const DvDragEvent&) {
    if (guard) guard->setOutlined(true);
  });
  target->setOnLeave([guard] {
    if (guard) guard->setOutlined(false);
  });
  QPointer<FocusBoard> self(this);
  target->setOnDrop([self, guard, &controller, groupId, col](const DvDragEvent& event) {
    if (guard) guard->setOutlined(false);
    if (!self) return;
    TaskDrag::of(self).clear();
    if (const TaskItem* task = event.payload.as<TaskItem>())
      focusDropStatus(controller, groupId, DravelPalette::of(self), *task, col);
  });
  return panel;
}

void FocusBoard::_newTask(const std::optional<QString>& status, const std::optional<QString>& customStatusId) {
  if (!_services.createTask) return;
  const WorkspaceViewFields& fields = _host.fields();
  TaskFormPresets presets;
  presets.groupId = fields.focusGroupId;
  presets.sprintId = fields.focusSprintId;
  presets.status = status.value_or(QString::fromLatin1(kStatusPending));
  presets.customStatusId = customStatusId;
  _services.createTask(std::move(presets));
}

void FocusBoard::_toggleSelection(const TaskItem& task) {
  QSet<QString>& selection = _host.fields().focusSelection;
  if (!selection.remove(task.id)) selection.insert(task.id);
  _host.rebuild();
}

void FocusBoard::back() {
  WorkspaceViewFields& fields = _host.fields();
  if (fields.focusDrawerOpen) {
    _closeDrawer();
    return;
  }
  if (_services.back) _services.back();
}

bool FocusBoard::eventFilter(QObject* watched, QEvent* event) {
  // Escape anywhere on the board, a text field first.
  if (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    auto* widget = qobject_cast<QWidget*>(watched);
    if (key->key() == Qt::Key_Escape && widget && (widget == this || isAncestorOf(widget)) && isVisible()) {
      if (event->type() == QEvent::ShortcutOverride) {
        event->accept();
        return false;
      }
      QWidget* focus = QApplication::focusWidget();
      if (focus && (qobject_cast<QLineEdit*>(focus) || qobject_cast<QPlainTextEdit*>(focus)) && isAncestorOf(focus)) {
        setFocus();
      } else {
        back();
      }
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void FocusBoard::keyPressEvent(QKeyEvent* event) { QWidget::keyPressEvent(event); }

}  // namespace dravel
