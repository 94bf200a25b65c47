// The screen's frame: the tab strip, the view stack (canvas dots, the
// current view's page, the top and bottom chrome, the floating buttons), the
// entity tab layer, and what changes with the window's width.
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <cmath>

#include "app/presentation/common_views.h"
#include "app/presentation/features/blockers/blockers_screen.h"
#include "app/presentation/features/ai_signals/ai_signals_fab.h"
#include "app/presentation/features/calendar/calendar_screen.h"
#include "app/presentation/features/canvas/canvas_model.h"
#include "app/presentation/features/canvas/canvas_view.h"
#include "app/presentation/features/canvas/group_menu/canvas_invitations.h"
#include "app/presentation/features/canvas/group_menu/canvas_group_menu.h"
#include "app/presentation/workspace/workspace_tabs.h"
#include "app/presentation/features/documents/documents_screen.h"
#include "app/presentation/features/flashcards/flashcards_screen.h"
#include "app/presentation/features/groups/entity_state_control.h"
#include "app/presentation/features/task_drag/task_drag.h"
#include "app/presentation/features/task_form/task_schedule_dialog.h"
#include "app/presentation/features/workflow/workflow_drag.h"
#include "app/presentation/features/workflow/zen_controls.h"
#include "app/presentation/features/workflow/zen_subtasks_rules.h"
#include "app/presentation/view_support.h"
#include "app/presentation/workspace/entity_tab_layer.h"
#include "app/presentation/workspace/grid_painter.h"
#include "app/presentation/workspace/tab_entities.h"
#include "app/presentation/workspace/workspace_chrome.h"
#include "app/presentation/workspace/workspace_page_host.h"
#include "app/presentation/workspace/workspace_screen.h"
#include "app/presentation/workspace/workspace_shared_timer.h"
#include "app/presentation/workspace/workspace_tab_bar.h"
#include "app/presentation/workspace/workspace_tab_session.h"
#include "app/presentation/workspace/zen_chrome.h"
#include "app/state/controller/dravel_controller.h"
#include "app/state/prefs/workflow_zen_prefs.h"
#include "app/ui/controls/dv_zoom_dock.h"
#include "app/ui/foundation/dv_environment.h"
#include "app/ui/foundation/dv_tokens.h"

namespace dravel {

namespace {

constexpr double kWideTopBar = 68;
constexpr double kTopBar = 60;
constexpr double kChromeShift = 0.03;
constexpr double kFloatingRight = 16;
constexpr double kFloatingDesktopBottom = 64;
// 12 of margin, the 62-high navigation and 10 of gap.
constexpr double kFloatingNarrowBottom = 84;
constexpr double kFloatingFocusBottom = 12;
constexpr double kTimerButton = 62;
constexpr double kAiButton = 44;
constexpr double kAiButtonGap = 10;
constexpr double kReserveMargin = 12;
constexpr double kScrollSlop = 0.5;

// What each view's page shows until the view itself is built.
struct PageFace {
  const char* icon;
  const char* title;
};
constexpr std::array<PageFace, 7> kPages{{
    {"layout-dashboard", "Canvas"},
    {"workflow", "Flujo"},
    {"columns-3", "Tablero"},
    {"calendar", "Calendario"},
    {"lock", "Bloqueos"},
    {"file-text", "Documentos"},
    {"layers", "Tarjetas"},
}};

// A view index the pages know; anything else shows the canvas.
int pageOf(int view) { return view >= 0 && view < static_cast<int>(kPages.size()) ? view : 0; }

// Whether `top` are the last child widgets of `parent`, in this order.
bool onTop(const QWidget* parent, std::initializer_list<const QWidget*> top) {
  const QObjectList& children = parent->children();
  auto wanted = std::rbegin(top);
  for (auto it = children.crbegin(); it != children.crend() && wanted != std::rend(top); ++it) {
    if (!(*it)->isWidgetType()) continue;
    if (*it != *wanted) return false;
    ++wanted;
  }
  return wanted == std::rend(top);
}

}  // namespace

void WorkspaceScreen::_buildFrame() {
  _tabStrip = new QWidget(this);
  _tabStrip->setObjectName(QStringLiteral("workspace-tab-strip"));
  _tabBar = new WorkspaceTabBar(_tabStrip);
  _tabBar->setOnSelect([this](int uid) { _session->selectTab(uid); });
  _tabBar->setOnClose([this](int uid) { _session->requestCloseTab(uid); });
  _tabBar->setOnReorder([this](int from, int to) { _session->tabs().reorder(from, to); });
  _tabStripHeight = new DvAnimation(0, this);
  connect(_tabStripHeight, &DvAnimation::valueChanged, this, [this] { _layout(); });

  _content = new QWidget(this);
  _content->setObjectName(QStringLiteral("workspace-content"));
  _viewStack = new QWidget(_content);
  _viewStack->setObjectName(QStringLiteral("workspace-view-stack"));
  _grid = new GridPainter(DravelPalette::of(this).dot, _viewStack);
  _grid->setObjectName(QStringLiteral("workspace-grid"));
  _inset = new DvTopInset(_viewStack);
  _inset->setObjectName(QStringLiteral("workspace-inset"));
  _pages = new WorkspacePageHost;
  _inset->setChild(_pages);

  WorkspaceChromeActions actions;
  actions.onTopLink = [this](int view) { onTopLink(view); };
  actions.onNavigate = [this](int view) { onNavigate(view); };
  actions.onSearch = [this] {
    if (!_quickOpenShown) _quickOpen(QString());
  };
  actions.onRefresh = [this] { startCaught(_controller.refresh(), "refresh from the top bar"); };
  actions.onLogout = [this] { startCaught(_controller.logout(), "sign-out from the account menu"); };
  if (_presenters.openSettings) actions.onSettings = [this] { _presenters.openSettings(this, 0); };
  _topOverlay = new WorkspaceTopOverlay(actions);
  // Below the canvas's breakpoint the invitations leave the canvas for the bar.
  _barInvitations = new CanvasInvitationsButton(_controller, reviewAction());
  _topOverlay->setLeadingAction(_barInvitations);
  _topChrome = new ZenChrome(false, false, QPointF(0, -kChromeShift), _topOverlay, _viewStack);
  _topChrome->setObjectName(QStringLiteral("workspace-top-chrome"));
  _bottomOverlay = new WorkspaceBottomOverlay(actions);
  _bottomChrome = new ZenChrome(false, false, QPointF(0, kChromeShift), _bottomOverlay, _viewStack);
  _bottomChrome->setObjectName(QStringLiteral("workspace-bottom-chrome"));

  // Zen mode's strip over the workflow view, shown only while zen is active.
  ZenControlsActions zenActions;
  zenActions.setLimit = [this](int limit) {
    _zenPrefs.setLimit(limit);
    rebuild();
  };
  zenActions.setSubtasks = [this](bool on) { _setSubtasksSwitchOn(on); };
  zenActions.toggleTimer = [this] {
    _zenPrefs.setShowTimer(!_zenPrefs.showTimer());
    rebuild();
  };
  zenActions.exit = [this] { _exitZen(); };
  _zenControls = new ZenControls(std::move(zenActions));
  _zenChrome = new ZenChrome(true, false, QPointF(0, -kChromeShift), _zenControls, _viewStack);
  _zenChrome->setObjectName(QStringLiteral("workspace-zen-strip"));

  // The timer and AI-signals buttons stand here, right-aligned, once built.
  _floating = new QWidget(_viewStack);
  _floating->setObjectName(QStringLiteral("workspace-floating"));
  auto* floatingColumn = new QVBoxLayout(_floating);
  floatingColumn->setContentsMargins(0, 0, 0, 0);
  // The AI button carries the gap above the timer button itself, scaled.
  floatingColumn->setSpacing(0);
  floatingColumn->setAlignment(Qt::AlignRight | Qt::AlignBottom);
  _sharedTimer = new WorkspaceSharedTimer(_controller, _demo,
                                          {_floating, [this](const TaskItem& task) { openTask(task); },
                                           [this] { _layout(); }, _notifications, &_controller._clock},
                                          this);
  AiSignalsFab::Sources fabSources;
  fabSources.taskTitleById = [this](const QString& taskId) { return _taskTitleById(taskId); };
  fabSources.subtaskTitleById = [this](const QString& taskId, const QString& subtaskId) {
    return _controller.aiSignalSubtaskTitleById(taskId, subtaskId);
  };
  fabSources.openTask = [this](const QString& taskId) {
    if (const TaskItem* task = _taskById(taskId)) clickTask(*task);
  };
  _aiFab = new AiSignalsFab(_controller.taskSignals(), std::move(fabSources), DvMotion::clock());
  floatingColumn->insertWidget(0, _aiFab, 0, Qt::AlignRight);
  // The column is as wide as the wider button; both keep to its right edge.
  if (_sharedTimer->button()) floatingColumn->setAlignment(_sharedTimer->button(), Qt::AlignRight);
  _aiFab->setCollapsed(_scrollingDown->value());
  connect(_scrollingDown, &WorkspaceFlag::changed, _aiFab, &AiSignalsFab::setCollapsed);
  _aiFab->setOnResized([this] {
    QMetaObject::invokeMethod(
        this, [this] { _layout(); }, Qt::QueuedConnection);
  });

  _entityLayer = new EntityTabLayer(
      _controller, *_session, _presenters, [this](const TaskItem& task) { openTask(task); }, _content);

  dvFollowWidth(this, [this] { _scheduler->schedule(); });
  dvFollowEnvironment(this, [this] { _scheduler->schedule(); });
}

double WorkspaceScreen::_width() const { return DvEnvironment::of(this).logicalWidth(); }

bool WorkspaceScreen::_activeIsEntityTab() const { return isEntityTab(_session->tabs().active()); }

void WorkspaceScreen::sync() {
  _session->validateFocus();
  const double width = _width();
  const bool wide = width >= kWideMinWidth;
  const bool desktop = width >= kDesktopMinWidth;
  _session->setWidth(width);
  const bool tabBarVisible = _session->tabBarVisible(zenActive());

  // Narrow windows use the home tab alone; the tab shown falls back to it
  // once this frame is out.
  const WorkspaceTabs& tabs = _session->tabs();
  if (!desktop && tabs.active().uid != tabs.home().uid && !_homeSelectPending) {
    _homeSelectPending = true;
    _afterFrame([this] {
      _homeSelectPending = false;
      _session->selectTab(_session->tabs().home().uid);
    });
  }
  const bool entityShown = desktop && _activeIsEntityTab();

  const WorkspaceViewFields& fields = _session->fields();
  const bool chromeAway = fields.view == kFocusView || zenActive();
  _topInset = chromeAway ? 0 : (wide ? kWideTopBar : kTopBar);
  _mobileNavInset = (desktop || chromeAway) ? 0 : kMobileNavInset;
  if (!desktop && fields.view == 1 && !_workflowSelection.isEmpty()) _mobileNavInset += kSelectionBarReserve;
  if (UiZoomDock::lift() != _mobileNavInset) {
    _afterFrame([this] {
      if (UiZoomDock::lift() != _mobileNavInset) UiZoomDock::setLift(_mobileNavInset);
    });
  }

  _syncTabStrip(tabBarVisible);
  _viewStack->setVisible(!entityShown);
  _entityLayer->sync(entityShown);
  _grid->setVisible(pageOf(fields.view) == 0);
  _grid->setColor(DravelPalette::of(this).dot);
  _syncChrome(desktop, width);
  _syncPage();
  // After the page: the strip counts what the workflow view shows.
  _syncZenStrip();
  _layout();
}

void WorkspaceScreen::_syncTabStrip(bool visible) {
  if (visible) {
    std::vector<WorkspaceTabBarItem> items;
    for (const WorkspaceTab& tab : _session->tabs().tabs()) items.push_back(_session->tabBarItem(tab));
    _tabBar->setItems(std::move(items), _session->tabs().active().uid);
  }
  _tabBar->setVisible(visible);
  _tabStripHeight->animateTo(visible ? kTabStripHeight : 0, DvMotion::d(this), QEasingCurve::InOutCubic);
}

void WorkspaceScreen::_syncChrome(bool desktop, double width) {
  const WorkspaceViewFields& fields = _session->fields();
  WorkspaceChromeState state;
  state.view = fields.view;
  state.width = width;
  state.demo = _demo;
  state.signedIn = _controller.user.has_value();
  state.userName = _controller.user ? _controller.user->name : QString();
  state.syncState = _controller.syncState();
  state.syncLabel = _controller.syncLabel();
  state.error = _controller.error.value_or(QString());
  state.refreshing = _controller.refreshing;
  state.inlineFormDirty = fields.inlineFormDirty;
  state.tabStripShown = _session->tabBarVisible(zenActive());
  _barInvitations->setVisible(fields.view == 0 && width < kCanvasWideMinWidth);
  // A hidden bar is brought up to date when it shows again, in the same sync.
  const bool topShown = fields.view != kFocusView;
  _topChrome->setVisible(topShown);
  _topChrome->setChromeHidden(zenActive());
  if (topShown) _topOverlay->sync(state);
  const bool bottomShown = !desktop && fields.view != kFocusView;
  _bottomChrome->setVisible(bottomShown);
  _bottomChrome->setChromeHidden(zenActive());
  if (bottomShown) _bottomOverlay->sync(state);
  _zenChrome->setVisible(fields.view == 1);
  _zenChrome->setChromeHidden(!zenActive());
}

void WorkspaceScreen::_syncPage() {
  const WorkspaceViewFields& fields = _session->fields();
  const int view = pageOf(fields.view);
  _pages->show({fields.view, _session->viewTabUid()}, [this, view]() -> QWidget* {
    // The canvas lays itself out under the chrome.
    if (view == 0) return new CanvasView(*this);
    if (view == 1) return new WorkflowView(*this);
    if (view == kFocusView) {
      auto* board = new FocusBoard(*this, _focusServices(), _focusState);
      board->setObjectName(QStringLiteral("workspace-page-2"));
      connect(board, &FocusBoard::timerBarMoved, this, [this] { _layout(); });
      return board;
    }
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("workspace-page-%1").arg(view));
    auto* column = new QVBoxLayout(page);
    const PageFace& face = kPages[static_cast<std::size_t>(view)];
    if (view == kFlashcardsView) {
      column->addWidget(new FlashcardsScreen(_controller));
    } else if (view == kDocumentsView) {
      column->addWidget(_documentsScreen());
    } else if (view == kCalendarView) {
      CalendarScreenOptions options;
      options.onOpenTask = [this](const TaskItem& task) { clickTask(task); };
      options.initialMode = _calendarMode;
      // Remembered for the next time the view opens; nothing to rebuild.
      options.onModeChanged = [this](const QString& mode) { _calendarMode = mode; };
      options.scheduleDialog = showTaskScheduleDialog;
      column->addWidget(new CalendarScreen(_controller, std::move(options)));
    } else if (view == kBlockersView) {
      const QPointer<WorkspaceScreen> self(this);
      column->addWidget(new BlockersScreen(
          _controller,
          [self](const TaskItem& task) {
            if (self) self->clickTask(task);
          },
          [self](const QString& groupId, const std::optional<QString>& sprint, bool resetView) {
            if (self) self->openFocus(groupId, sprint, resetView);
          }));
    } else {
      column->addWidget(new EmptyView(face.icon, QString::fromUtf8(face.title)));
    }
    // The page keeps clear of the chrome laid over it; the flashcards view
    // scrolls beneath the chrome and keeps its content clear itself.
    const bool ownInsets =
        view == kFlashcardsView || view == kDocumentsView || view == kBlockersView || view == kCalendarView;
    const auto follow = [this, page, column, ownInsets] {
      column->setContentsMargins(0, ownInsets ? 0 : DvTokens::ipx(page, _inset->top()), 0,
                                 ownInsets ? 0 : DvTokens::ipx(page, _inset->bottom()));
    };
    connect(_inset, &DvTopInset::insetsChanged, page, follow);
    dvFollowEnvironment(page, follow);
    follow();
    return page;
  });
  // Before the views below, which read the bottom room from it.
  _syncContentInsets();
  if (CanvasView* canvasView = canvas()) {
    if (_canvasInViewFirst) canvasView->buildInViewFirst();
    canvasView->sync();
  }
  // Only this sync's canvas: one opened later builds at once.
  _canvasInViewFirst = false;
  if (FocusBoard* board = focusBoard()) board->sync();
  if (WorkflowView* workflow = workflowView()) workflow->sync();
  // A calendar stands on its own page or on a board in its calendar layout;
  // the page is not searched otherwise (a board holds thousands of widgets).
  const bool calendarShown = view == kCalendarView || (view == kFocusView && fields.focusLayout == 2);
  if (auto* calendarView = calendarShown && _pages->page() ? _pages->page()->findChild<CalendarScreen*>() : nullptr)
    calendarView->sync();
  if (view == kFocusView) {
    const QString name = QStringLiteral("focus:%1:%2")
                             .arg(fields.focusGroupId.value_or(QStringLiteral("null")),
                                  fields.focusSprintId.value_or(QStringLiteral("inicio")));
    // Each new name is announced to assistive tools.
    if (_pages->page()->accessibleName() != name) _pages->page()->setAccessibleName(name);
  }
}

void WorkspaceScreen::_syncContentInsets() {
  _bottomInset = std::max(_mobileNavInset, floatingReserve(_desktop(), _aiFabShown->value()));
  _inset->setInsets(static_cast<int>(_topInset), static_cast<int>(_bottomInset));
}

void WorkspaceScreen::_layout() {
  // The strip's height runs in logical pixels.
  const int stripHeight = DvTokens::ipx(this, _tabStripHeight->value());
  const int barHeight = DvTokens::ipx(this, kTabStripHeight);
  _tabStrip->setGeometry(0, 0, width(), stripHeight);
  _tabStrip->setVisible(stripHeight > 0);
  _tabBar->setGeometry(0, stripHeight - barHeight, width(), barHeight);
  _content->setGeometry(0, stripHeight, width(), std::max(0, height() - stripHeight));
  const QRect area(0, 0, _content->width(), _content->height());
  _viewStack->setGeometry(area);
  _entityLayer->setGeometry(area);
  _grid->setGeometry(area);
  _inset->setGeometry(area);
  const int w = area.width();
  _topChrome->setGeometry(0, 0, w, std::max(0, _topChrome->heightForWidth(w)));
  const int bottomHeight = std::max(0, _bottomChrome->heightForWidth(w));
  _bottomChrome->setGeometry(0, area.height() - bottomHeight, w, bottomHeight);
  const QSize strip = _zenChrome->sizeHint().expandedTo(QSize(0, 0));
  _zenChrome->setGeometry(w - static_cast<int>(ZenControls::kRight) - strip.width(),
                          static_cast<int>(ZenControls::kTop), strip.width(), strip.height());
  // The zen strip and then the floating buttons stay on top; raising a
  // widget repaints it, so only when the order is not so already.
  if (!onTop(_viewStack, {_zenChrome, _floating})) {
    _zenChrome->raise();
    _floating->raise();
  }
  const FloatingSlot slot = floatingSlot(_desktop());
  if (_sharedTimer) _sharedTimer->setShown(slot.timer);
  // The gap above the timer button, while that button stands below.
  const bool timerBelow = _sharedTimer && _sharedTimer->button() && slot.timer;
  _aiFab->setBottomOffset(timerBelow ? kAiButtonGap : 0);
  // The column asks its buttons again once they changed (the timer button
  // resizes itself); every sync lays out, most of them with nothing new here.
  QWidget* timerButton = _sharedTimer ? _sharedTimer->button() : nullptr;
  const FloatingInputs inputs{slot.timer, timerBelow, _aiFab->sizeHint(),
                              timerButton ? timerButton->sizeHint() : QSize()};
  if (inputs != _floatingLaid) {
    _floatingLaid = inputs;
    _floating->layout()->invalidate();
  }
  const QSize floating = _floating->sizeHint().expandedTo(QSize(0, 0));
  int floatingBottom = area.height() - DvTokens::ipx(this, slot.bottom);
  // The focus board's timer bar holds the bottom right: the buttons stand above it.
  if (FocusBoard* board = _session->fields().view == kFocusView ? focusBoard() : nullptr) {
    if (const std::optional<QRect> bar = board->timerBarRect()) {
      const int barTop = _viewStack->mapFrom(this, board->mapTo(this, bar->topLeft())).y();
      floatingBottom = std::min(floatingBottom, barTop - DvTokens::ipx(this, kAiButtonGap));
    }
  }
  _floating->setGeometry(w - DvTokens::ipx(this, slot.right) - floating.width(),
                         floatingBottom - floating.height(), floating.width(), floating.height());
  if (!onTop(_content, {_entityLayer})) _entityLayer->raise();
}

void WorkspaceScreen::resizeEvent(QResizeEvent*) {
  _layout();
  // "Abrir en pestaña" follows the window across 640.
  if (auto* documents = findChild<DocumentsScreen*>()) documents->setOnOpenInTab(_documentTabAction());
}

void WorkspaceScreen::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), DravelPalette::of(this).bg);
}

FloatingSlot WorkspaceScreen::floatingSlot(bool desktop) const {
  // The focus board's own timer bar holds the bottom right there, at every width.
  const bool focus = _session->fields().view == kFocusView;
  if (desktop) return {kFloatingDesktopBottom, kFloatingRight, !focus && timerVisible()};
  if (focus) return {kFloatingFocusBottom, kFloatingRight, false};
  return {kFloatingNarrowBottom, kFloatingRight, timerVisible()};
}

bool WorkspaceScreen::timerVisible() const { return !zenActive() || _zenPrefs.showTimer(); }

double WorkspaceScreen::floatingReserve(bool desktop, bool aiShown) const {
  const FloatingSlot slot = floatingSlot(desktop);
  double reserve = slot.bottom;
  if (slot.timer) reserve += kTimerButton;
  if (aiShown) reserve += kAiButton + (slot.timer ? kAiButtonGap : 0);
  return reserve + kReserveMargin;
}

bool WorkspaceScreen::onContentScroll(const ContentScroll& scroll) {
  if (!scroll.vertical) return false;
  if (scroll.kind == ContentScroll::Kind::end) {
    _scrollingDown->set(false);
  } else if (scroll.delta > kScrollSlop && scroll.extentAfter > 0) {
    _scrollingDown->set(true);
  } else if (scroll.delta < -kScrollSlop) {
    _scrollingDown->set(false);
  }
  return false;
}

void WorkspaceScreen::onTopLink(int view) {
  _session->fields().view = view;
  _scheduler->schedule();
}

void WorkspaceScreen::onNavigate(int view) {
  _session->fields().view = view;
  _session->fields().focusQuery.clear();
  _scheduler->schedule();
}

}  // namespace dravel

namespace dravel {

CanvasView* WorkspaceScreen::canvas() const { return qobject_cast<CanvasView*>(_pages->page()); }

WorkflowView* WorkspaceScreen::workflowView() const { return qobject_cast<WorkflowView*>(_pages->page()); }

WorkflowGroupFilter WorkspaceScreen::workflowFilter() {
  return {_session->fields().workflowGroupFilter, _workflowGroupFilterExcludes, _workflowSprintFilter};
}

void WorkspaceScreen::setWorkflowFilter(const WorkflowGroupFilter& filter) {
  _session->fields().workflowGroupFilter = filter.groupIds;
  _workflowGroupFilterExcludes = filter.exclude;
  _workflowSprintFilter = filter.sprintId;
}

int WorkspaceScreen::zenLimit() const { return _zenPrefs.limit(); }

void WorkspaceScreen::openDocumentTab(const TaskDocument& document) {
  if (_desktop())
    _session->openDocumentTab(document);
  else
    _showDocument(document);
}

FocusBoard* WorkspaceScreen::focusBoard() const { return qobject_cast<FocusBoard*>(_pages->page()); }

FocusBoardServices WorkspaceScreen::_focusServices() {
  const QPointer<WorkspaceScreen> self(this);
  FocusBoardServices services;
  services.back = [self] {
    if (self) self->_focusBack();
  };
  services.clickTask = [self](const TaskItem& task, std::function<void()> onSelect) {
    if (self) self->clickTask(task, std::move(onSelect));
  };
  services.createTask = [self](TaskFormPresets presets) {
    if (self) startCaught(self->createTask(std::move(presets)), "open the task form");
  };
  if (_presenters.showGroupShare) {
    services.showShare = [self](QWidget* context, const TaskGroup& group) {
      if (self) showGroupShare(context, self->groupMenuServices(), group);
    };
  }
  if (_presenters.focusCalendarView) {
    services.calendarView = [self](const QString& groupId, const FocusFilters& filters,
                                   std::optional<QString> mode,
                                   std::function<void(std::optional<QString>)> onMode) -> QWidget* {
      if (!self) return nullptr;
      return self->_presenters.focusCalendarView(groupId, filters, std::move(mode), std::move(onMode),
                                                 [self](const TaskItem& task) {
                                                   if (self) self->openTask(task);
                                                 });
    };
  }
  services.timerBar = _presenters.focusTimerBar;
  if (_presenters.openSettings) {
    services.openSettings = [self](QWidget* context) {
      if (self && self->_presenters.openSettings) self->_presenters.openSettings(context, 0);
    };
  }
  services.editGroup = [self](const TaskGroup& group, bool description) {
    if (self) startCaught(self->_groupFormDialog(group, description), "open a group form");
  };
  services.stateControl = [self](const QString& kind, const QString& id, const QString& name) -> QWidget* {
    return self ? self->_entityStateControl(kind, id, name, true) : nullptr;
  };
  services.sprintForm = [self](const TaskGroup& group, std::optional<Sprint> sprint) {
    if (self) startCaught(self->_sprintForm(group, std::move(sprint)), "open the sprint form");
  };
  services.pickSprintIcon = [self](const Sprint& sprint) {
    if (self) startCaught(self->_pickSprintIcon(sprint), "pick a sprint's icon");
  };
  services.deleteSprint = [self](const Sprint& sprint) {
    if (self) startCaught(self->_deleteEntity(sprint), "delete a sprint");
  };
  services.retargetFocusTab = [self](const QString& groupId) {
    if (!self) return;
    WorkspaceTabs& tabs = self->_session->tabs();
    if (tabs.active().kind == WorkspaceTabKind::focus) tabs.retarget(tabs.active().uid, groupId);
  };
  services.canOpenGroupForm = [self](const TaskGroup& group) { return self && self->_canOpenGroupForm(group); };
  services.canEditGroupMetadata = [self](const TaskGroup& group) {
    return self && self->_canEditGroupMetadata(group);
  };
  return services;
}

void WorkspaceScreen::_focusBack() {
  WorkspaceViewFields& fields = _session->fields();
  if (fields.focusDrawerOpen) {
    fields.focusDrawerOpen = false;
    rebuild();
    return;
  }
  const WorkspaceTabs& tabs = _session->tabs();
  if (tabs.active().kind == WorkspaceTabKind::focus) {
    if (!fields.inlineFormDirty) _session->selectTab(tabs.home().uid);
    return;
  }
  fields.view = fields.focusOrigin == kFocusView ? 0 : fields.focusOrigin;
  rebuild();
}

bool WorkspaceScreen::userDragging() const {
  // Asked by every animated list on every layout: the window's states are looked up once.
  if (!_taskDrag || _taskDrag->parent() != window()) {
    _taskDrag = &TaskDrag::of(this);
    _groupDrag = &CanvasGroupDrag::of(this);
    _workflowDrag = &WorkflowDrag::of(this);
  }
  return _taskDrag->active().has_value() || _groupDrag->active().has_value() || _workflowDrag->active();
}

WorkspaceViewFields& WorkspaceScreen::fields() { return _session->fields(); }

void WorkspaceScreen::rebuild() { _scheduler->schedule(); }

QWidget* WorkspaceScreen::groupStateControl(const TaskGroup& group) {
  return _entityStateControl(QStringLiteral("group"), group.id, group.title);
}

void WorkspaceScreen::chooseGroupColor(const TaskGroup& group) {
  startCaught(_pickGroupColor(group), "pick a group's colour");
}

void WorkspaceScreen::deleteGroup(const TaskGroup& group) {
  startCaught(_deleteEntity(group), "delete a group");
}

void WorkspaceScreen::createTaskIn(const QString& groupId) {
  TaskFormPresets presets;
  presets.groupId = groupId;
  startCaught(createTask(std::move(presets)), "create a task in a group");
}

}  // namespace dravel
