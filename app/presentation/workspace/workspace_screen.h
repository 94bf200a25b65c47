// The signed-in main screen of the main window: one state for the whole
// screen (the view shown, the chrome's insets, the tabs and what the views
// keep), the frame that lays the tab strip, the views, the chrome, the
// entity tabs and the floating buttons out by window width, and the one
// place where tasks, documents and focus boards are opened.
#pragma once

#include <QCoro/QCoroTask>
#include <QHash>
#include <QMetaObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <tuple>
#include <vector>

#include "app/models/json/json.h"
#include "app/models/records/task_document.h"
#include "app/models/records/task_group.h"
#include "app/models/records/task_item.h"
#include "app/models/records/workflow_item.h"
#include "app/presentation/features/canvas/canvas_host.h"
#include "app/presentation/features/focus/focus_board.h"
#include "app/presentation/features/workflow/workflow_toolbar.h"
#include "app/presentation/features/workflow/workflow_view.h"
#include "app/presentation/workspace/workspace_presenters.h"

namespace dravel {

class WorkflowDrag;

class AiSignalPrefs;
class AiSignalsFab;
class CanvasGroupDrag;
class CanvasInvitationsButton;
class CanvasView;
class DravelController;
class DvAnimation;
class DvTopInset;
class EntityStateControl;
class EntityTabLayer;
class ExternalActions;
class GridPainter;
class LocalNotificationService;
class RecentItems;
class SyncScheduler;
class TaskDrag;
class WorkflowZenPrefs;
class WorkspacePageHost;
class WorkspaceTabBar;
class WorkspaceTabSession;
class WorkspaceSharedTimer;
class WorkspaceTabsStore;
class WorkspaceTopOverlay;
class WorkspaceBottomOverlay;
class ZenChrome;
class ZenControls;
class ZenSubtasks;
class ZenSubtasksChevron;

// A flag others watch; setting the value it already has tells nobody.
class WorkspaceFlag final : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;
  [[nodiscard]] bool value() const { return _value; }
  void set(bool value);

 signals:
  void changed(bool value);

 private:
  bool _value = false;
};

// What the screen reads and writes beyond its controller: the device's
// preference files and the tab store. Left empty, each is the process's own.
struct WorkspaceServices {
  RecentItems* recent = nullptr;
  WorkflowZenPrefs* zenPrefs = nullptr;
  AiSignalPrefs* aiSignalPrefs = nullptr;
  std::shared_ptr<LocalNotificationService> notifications;
  std::shared_ptr<WorkspaceTabsStore> tabsStore;
};

// How a screen starts.
struct WorkspaceStart {
  // Its first build shows the canvas's cards in view first (buildCanvasInViewFirst).
  bool canvasInViewFirst = false;
};

// One scroll notification of a view's content, as the views report it.
struct ContentScroll {
  enum class Kind { update, end };
  Kind kind = Kind::update;
  bool vertical = true;
  // How far the content moved towards its end (negative: back).
  double delta = 0;
  // How much content is left after the viewport.
  double extentAfter = 0;
};

// Where the floating buttons stand: their bottom and right gaps and
// whether the timer button is among them.
struct FloatingSlot {
  double bottom = 0;
  double right = 0;
  bool timer = false;

  friend bool operator==(const FloatingSlot&, const FloatingSlot&) = default;
};

class WorkspaceScreen final : public QWidget, private CanvasHost, private WorkflowViewHost {
  Q_OBJECT

 public:
  static constexpr double kDesktopMinWidth = 640;
  static constexpr double kWideMinWidth = 1024;
  static constexpr int kTabStripHeight = 40;
  static constexpr double kMobileNavInset = 90;
  static constexpr double kSelectionBarReserve = 76;
  static constexpr int kPageRise = 8;

  // Views: 0 canvas, 1 workflow, 2 focus board, 3 calendar, 4 blockers,
  // 5 documents, 6 flashcards.
  static constexpr int kFocusView = 2;
  static constexpr int kDocumentsView = 5;
  static constexpr int kCalendarView = 3;
  static constexpr int kBlockersView = 4;
  static constexpr int kFlashcardsView = 6;

  // The controller and the inbox outlive the screen.
  WorkspaceScreen(DravelController& controller, bool demo, ExternalActions& externalActions,
                  WorkspacePresenters presenters = {}, WorkspaceServices services = {},
                  QWidget* parent = nullptr, WorkspaceStart start = {});
  ~WorkspaceScreen() override;

  // The view a screen starts on for the account's shared configuration.
  [[nodiscard]] static int startViewFor(const Json& sharedConfig);

  // Reads the controller and lays the screen out; runs at most once per
  // turn of the event loop after a change.
  void sync();

  [[nodiscard]] WorkspaceTabSession& session() { return *_session; }
  [[nodiscard]] bool demo() const override { return _demo; }
  [[nodiscard]] double topInset() const override { return _topInset; }
  [[nodiscard]] double mobileNavInset() const { return _mobileNavInset; }
  [[nodiscard]] double bottomInset() const { return _bottomInset; }
  [[nodiscard]] WorkspaceFlag& aiFabShown() { return *_aiFabShown; }
  [[nodiscard]] AiSignalsFab* aiSignalsFab() const { return _aiFab; }
  [[nodiscard]] WorkspaceFlag& scrollingDown() { return *_scrollingDown; }
  [[nodiscard]] QSet<WorkflowRef>& workflowSelection() override { return _workflowSelection; }
  // Entries animating out after completion ("<type>:<id>"); the state controls read it too.
  [[nodiscard]] QSet<QString>& workflowLeaving() override { return _workflowLeaving; }
  [[nodiscard]] const std::optional<QString>& calendarMode() const { return _calendarMode; }
  void setCalendarMode(std::optional<QString> mode) { _calendarMode = std::move(mode); }
  [[nodiscard]] bool quickOpenShown() const { return _quickOpenShown; }
  // Quick open tells the screen when it shows and hides; the external
  // actions that waited meanwhile are handled once it closes.
  void setQuickOpenShown(bool shown);

  // Zen mode: the flag the "Modo Zen" button sets; it is active only on
  // the workflow view with neither a task nor a document tab in front.
  [[nodiscard]] bool zen() const override { return _zen; }
  [[nodiscard]] bool zenActive() const;
  void enterZen();
  // Clears the flag and rebuilds, when it was set.
  void _exitZen();
  // Escape in zen: clears the workflow selection first, then leaves zen.
  bool _onZenEscape(const QKeyEvent& event);
  // The strip of zen mode, over the workflow view.
  [[nodiscard]] ZenControls* zenControls() const { return _zenControls; }
  // How many entries the focus section shows after the group and sprint
  // filters, which caps the zen limit; 0 off the workflow view.
  [[nodiscard]] int _zenFocusEntries() const;
  void _syncZenStrip();

  // The subtask lists of the workflow rows and cards: "zen", "cards" or
  // "list", the switch of that view, its flipped tasks and a task's list.
  [[nodiscard]] QString _subtasksView() const;
  [[nodiscard]] bool _subtasksSwitchOn() const;
  // Stores the switch of the current view and empties that view's flips.
  void _setSubtasksSwitchOn(bool on);
  [[nodiscard]] QSet<QString>& _zenSubtasksFlipped();
  [[nodiscard]] bool _zenSubtasksOpen(const QString& taskId);
  // Flips one task's list in the current view.
  void _toggleZenSubtasks(const QString& taskId);
  [[nodiscard]] bool _zenHasSubtasks(const WorkflowItem& entry, const TaskItem* task) const;
  // The list for a task entry ("zen-subtasks-host-<id>"), or null; `reuse`,
  // the list of the same task made before, is brought up to date instead.
  [[nodiscard]] ZenSubtasks* _zenSubtasks(const WorkflowItem& entry, const TaskItem* task, double indent = 0,
                                          ZenSubtasks* reuse = nullptr);
  // Whether the list of `task` may change statuses.
  [[nodiscard]] bool _zenSubtasksEditable(const TaskItem& task) const;
  // The three controls between an entry's glyph and its title: a gap of 4,
  // the chevron slot and a gap of 5.
  [[nodiscard]] std::vector<QWidget*> _zenTitleGap(const WorkflowItem& entry, const TaskItem* task,
                                                   double lineHeight, double top,
                                                   ZenSubtasksChevron* reuse = nullptr);
  // The group and sprint filters of the workflow view; setting one rebuilds.
  [[nodiscard]] WorkflowGroupFilter workflowGroupFilter() { return workflowFilter(); }
  void setWorkflowGroupFilter(const WorkflowGroupFilter& filter);
  // The group filter popup by `anchor`; completes when it closes.
  QCoro::Task<> _workflowGroupFilter(QWidget* anchor);
  // What the workflow view's toolbar shows and does.
  [[nodiscard]] WorkflowToolbarState workflowToolbarState() override;
  [[nodiscard]] WorkflowToolbarActions workflowToolbarActions() override;
  [[nodiscard]] FloatingSlot floatingSlot(bool desktop) const;
  [[nodiscard]] double floatingReserve(bool desktop, bool aiShown) const;
  [[nodiscard]] bool timerVisible() const;
  // The window's shared timer and its button.
  [[nodiscard]] WorkspaceSharedTimer* sharedTimer() const { return _sharedTimer; }
  // The views report their content's scrolling; never consumes it.
  bool onContentScroll(const ContentScroll& scroll);

  // The chrome's view changes: a top link keeps the focus board's search,
  // the bottom navigation clears it.
  void onTopLink(int view);
  void onNavigate(int view);

  // Opening tasks, documents and focus boards, and starting a new task.
  void openTask(const TaskItem& task);
  void clickTask(const TaskItem& task, std::function<void()> onSelect = {}) override;
  void clickDocument(const TaskDocument& document);
  void openFocus(const QString& groupId, const std::optional<QString>& sprint = std::nullopt,
                 bool resetView = false) override;
  QCoro::Task<> createTask(TaskFormPresets presets = {});

  // A task, group or workflow row drag runs: the animated lists hold still.
  [[nodiscard]] bool userDragging() const override;
  [[nodiscard]] CanvasScreenState& canvasState() override { return _canvasState; }
  // The canvas while view 0 is shown, else null.
  [[nodiscard]] CanvasView* canvas() const;
  // The canvas shown by the next sync builds the cards in view first (CanvasView::buildInViewFirst).
  void buildCanvasInViewFirst() { _canvasInViewFirst = true; }
  // The workflow view while view 1 is shown, else null.
  [[nodiscard]] WorkflowView* workflowView() const;
  // The focus board while view 2 is shown, else null.
  [[nodiscard]] FocusBoard* focusBoard() const;
  [[nodiscard]] FocusScreenState& focusState() { return _focusState; }
  // Leaves the focus board: a focus tab goes home, else back to the view it was opened from.
  void _focusBack();
  // What the canvas sees of the screen.
  [[nodiscard]] CanvasHost& canvasHost() { return *this; }

  // Quick open with `initialText` as its query; completes when it has closed.
  QCoro::Task<> _openQuick(QString initialText = {});

  // The review of pending, uncertain and refused changes (the settings at
  // section 7); does nothing while the settings are not given.
  void _reviewActions();
  // The review as an action for buttons and toasts; none while the settings are not given.
  [[nodiscard]] std::function<void()> reviewAction() override;

  // The group and sprint forms, their pickers and the rights that offer them.
  QCoro::Task<> _sprintForm(TaskGroup group, std::optional<Sprint> sprint = std::nullopt);
  QCoro::Task<> _groupFormDialog(TaskGroup group, bool description);
  QCoro::Task<> _pickSprintIcon(Sprint sprint);
  QCoro::Task<> _pickGroupColor(TaskGroup group);
  [[nodiscard]] bool _canEditGroupMetadata(const TaskGroup& group) const;
  [[nodiscard]] bool _canOpenGroupForm(const TaskGroup& group) const;
  [[nodiscard]] static Json _sprintBase(const Sprint& sprint);
  [[nodiscard]] static Json _groupBase(const TaskGroup& group);

  // The status badge of a group, sprint or document, disabled while a change
  // of it is in flight in `entityStateBusy`; `onChoose` takes the choice
  // instead of the control's own write.
  [[nodiscard]] EntityStateControl* _entityStateControl(
      const QString& kind, const QString& id, const QString& name, bool compact = false,
      std::function<QCoro::Task<>(QString category, std::optional<QString> customStatusId)> onChoose = {});
  // Keys "<kind>:<id>"; a view that changes the set calls sync() on its controls.
  [[nodiscard]] QSet<QString>& entityStateBusy() { return _entityStateBusy; }
  // Confirms and deletes a group or a sprint.
  QCoro::Task<> _deleteEntity(TaskGroup group);
  QCoro::Task<> _deleteEntity(Sprint sprint);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  // Start-up and tear-down.
  void _installAiSignalNotifier();
  void _connectListeners();
  void _syncAiFabShown();
  [[nodiscard]] const TaskItem* _taskById(const QString& taskId) const;
  [[nodiscard]] std::optional<QString> _taskTitleById(const QString& taskId) const;
  void _scheduleDrain();
  void _drainExternal();
  // The given quick open, else the screen's own.
  void _quickOpen(const QString& initialText);
  QCoro::Task<> _createFromAction(QString text);
  QCoro::Task<> _loadZenPrefs();
  // Runs `fn` after the next frame, if the screen still exists, and asks for that frame.
  void _afterFrame(std::function<void()> fn);

  // The frame.
  [[nodiscard]] FocusBoardServices _focusServices();
  void _buildFrame();
  void _layout();
  void _syncTabStrip(bool visible);
  void _syncChrome(bool desktop, double width);
  void _syncPage();
  // The room the views leave for the chrome and the floating buttons.
  void _syncContentInsets();
  [[nodiscard]] double _width() const;
  [[nodiscard]] bool _desktop() const { return _width() >= kDesktopMinWidth; }
  [[nodiscard]] bool _activeIsEntityTab() const;

  // Opening.
  void _showTask(const TaskItem& task);
  void _openTaskWindow(const TaskItem& task);
  // The task windows' request to show a task here: the window comes to the
  // front, then the task opens while the screen exists.
  static QCoro::Task<> _openFromTaskWindow(QPointer<WorkspaceScreen> screen, QString taskId);
  static QCoro::Task<> _settingsFromTaskWindow(QPointer<WorkspaceScreen> screen, int section);
  void _showDocument(const TaskDocument& document);
  [[nodiscard]] std::function<void(const TaskItem&)> _taskTabAction();
  [[nodiscard]] std::function<void(const TaskDocument&)> _documentTabAction();
  // The documents view, opening documents through the screen.
  [[nodiscard]] QWidget* _documentsScreen();
  bool _onGlobalKey(const QKeyEvent& event);

  // What the canvas reads and asks of the screen.
  [[nodiscard]] DravelController& controller() override { return _controller; }
  [[nodiscard]] WorkspaceViewFields& fields() override;
  [[nodiscard]] double bottomReserve() const override { return _bottomInset; }
  [[nodiscard]] double navInset() const override { return _mobileNavInset; }
  void rebuild() override;
  [[nodiscard]] QWidget* screenView() override { return this; }
  void openGroupFocus(const QString& groupId) override { openFocus(groupId); }
  void tapTask(const TaskItem& task) override { clickTask(task); }
  void createTaskIn(const QString& groupId) override;
  [[nodiscard]] TaskMenuRegionOptions taskMenu(const TaskItem& task) override;
  [[nodiscard]] std::function<void(QWidget*, const QString&, const QString&)> notes() const override {
    return _presenters.showNotes;
  }
  [[nodiscard]] QWidget* groupStateControl(const TaskGroup& group) override;
  void chooseGroupColor(const TaskGroup& group) override;
  void deleteGroup(const TaskGroup& group) override;
  [[nodiscard]] GroupMenuServices groupMenuServices() override;
  void openDocument(const TaskDocument& document) override { clickDocument(document); }
  [[nodiscard]] QHash<QString, QString>& groupDocumentQuery() override { return _groupDocumentQuery; }

  // What the workflow view reads and asks beyond the canvas's.
  [[nodiscard]] WorkflowGroupFilter workflowFilter() override;
  void setWorkflowFilter(const WorkflowGroupFilter& filter) override;
  [[nodiscard]] int zenLimit() const override;
  [[nodiscard]] double windowWidth() const override { return _width(); }
  void openDocumentTab(const TaskDocument& document) override;
  void showDocumentReader(const TaskDocument& document) override { _showDocument(document); }
  [[nodiscard]] ZenSubtasks* zenSubtasks(const WorkflowItem& entry, const TaskItem* task, double indent,
                                         ZenSubtasks* reuse) override {
    return _zenSubtasks(entry, task, indent, reuse);
  }
  [[nodiscard]] bool zenSubtasksSwitchOn() override { return _subtasksSwitchOn(); }
  [[nodiscard]] QSet<QString> zenSubtasksFlips() override { return _zenSubtasksFlipped(); }
  [[nodiscard]] std::vector<QWidget*> zenTitleGap(const WorkflowItem& entry, const TaskItem* task, double lineHeight,
                                                  double top, ZenSubtasksChevron* reuse) override {
    return _zenTitleGap(entry, task, lineHeight, top, reuse);
  }
  [[nodiscard]] EntityStateControl* workflowEntityStateControl(
      const QString& kind, const QString& id, const QString& name,
      std::function<QCoro::Task<>(QString status, std::optional<QString> customStatusId)> onChoose) override {
    return _entityStateControl(kind, id, name, true, std::move(onChoose));
  }
  void exitZen() override { _exitZen(); }
  [[nodiscard]] TaskMenuRegionOptions workflowTaskMenu(const TaskItem& task) override { return taskMenu(task); }
  [[nodiscard]] bool workflowSubtasksEditable(const TaskItem& task) const override { return _zenSubtasksEditable(task); }

  DravelController& _controller;
  const bool _demo;
  ExternalActions& _externalActions;
  WorkspacePresenters _presenters;
  RecentItems& _recent;
  WorkflowZenPrefs& _zenPrefs;
  AiSignalPrefs& _aiSignalPrefs;
  std::shared_ptr<LocalNotificationService> _notifications;
  SyncScheduler* _scheduler;
  std::vector<QMetaObject::Connection> _connections;

  // View, frame and chrome.
  double _topInset = 0;
  double _mobileNavInset = 0;
  double _bottomInset = 0;
  WorkspaceFlag* _aiFabShown;
  WorkspaceFlag* _scrollingDown;
  std::optional<QString> _calendarMode;
  bool _quickOpenShown = false;
  // The tabs, the view shown and the focus board's fields.
  WorkspaceTabSession* _session;
  bool _homeSelectPending = false;
  bool _canvasInViewFirst = false;

  // Canvas.
  CanvasScreenState _canvasState;
  // What the focus board keeps while its page is rebuilt.
  FocusScreenState _focusState;
  mutable QPointer<TaskDrag> _taskDrag;
  mutable QPointer<CanvasGroupDrag> _groupDrag;
  mutable QPointer<WorkflowDrag> _workflowDrag;
  QHash<QString, QString> _groupDocumentQuery;

  // Workflow and zen.
  bool _workflowGroupFilterExcludes = false;
  std::optional<QString> _workflowSprintFilter;
  QSet<WorkflowRef> _workflowSelection;
  bool _zen = false;
  QSet<QString> _workflowLeaving;
  std::map<QString, QSet<QString>> _zenSubtasksFlippedByView;
  QSet<QString> _entityStateBusy;

  // The widgets of the frame.
  QWidget* _tabStrip;
  WorkspaceTabBar* _tabBar;
  DvAnimation* _tabStripHeight;
  QWidget* _content;
  QWidget* _viewStack;
  GridPainter* _grid;
  DvTopInset* _inset;
  WorkspacePageHost* _pages;
  WorkspaceTopOverlay* _topOverlay;
  CanvasInvitationsButton* _barInvitations = nullptr;
  ZenChrome* _topChrome;
  WorkspaceBottomOverlay* _bottomOverlay;
  ZenChrome* _bottomChrome;
  ZenChrome* _zenChrome;
  ZenControls* _zenControls;
  QWidget* _floating;
  // What the floating column was last laid out for.
  using FloatingInputs = std::tuple<bool, bool, QSize, QSize>;
  std::optional<FloatingInputs> _floatingLaid;
  AiSignalsFab* _aiFab = nullptr;
  WorkspaceSharedTimer* _sharedTimer = nullptr;
  EntityTabLayer* _entityLayer;
};

}  // namespace dravel
