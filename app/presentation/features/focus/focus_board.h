// View 2 of the workspace screen: one group's tasks in status columns,
// side by side (a strip that scrolls sideways when they do not fit),
// stacked as a list, or one at a time on a narrow window, with the header
// row, the page header and its notices, the selection bar and the slot of
// the focus timer bar. A sync that finds only task rows changed patches
// the cards of those tasks; any other change rebuilds the board whole.
#pragma once

#include <QHash>
#include <QSet>
#include <map>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "app/models/logic/focus_board_filters.h"
#include "app/models/logic/focus_filters.h"
#include "app/presentation/features/focus/focus_rules.h"
#include "app/presentation/workspace/workspace_presenters.h"
#include "app/presentation/workspace/workspace_view_fields.h"
#include "app/state/controller/row_list.h"
#include "app/ui/overlays/dv_menu_item.h"

#include <QScrollArea>
class QKeyEvent;
class QScrollBar;

namespace dravel {

class CanvasHost;
class DravelController;
class DvDropTarget;
class FocusColumnPanel;
class FocusTimerSlot;
struct FocusCardOptions;

// A task's status as its card shows it.
struct FocusTaskVisual {
  QString icon;
  QColor color;
  QString label;
};
[[nodiscard]] FocusTaskVisual focusTaskStatus(const DravelController& controller, const DravelPalette& palette,
                                              const TaskItem& task);
// The status picker's entries ("status:custom id" ids) and the current one.
struct FocusPickerItems {
  std::vector<DvMenuItem> items;
  QString current;
};
[[nodiscard]] FocusPickerItems focusStatusPickerItems(const DravelController& controller,
                                                      const DravelPalette& palette, const TaskItem& task);

// One entry of the people or tag picker; an id still chosen that has no
// option any more is listed as not available, so it can be unticked.
struct FocusPickerOption {
  QString id;
  QString label;
  QString detail;
  bool available = true;
};
[[nodiscard]] std::vector<FocusPickerOption> focusPickerOptions(const DravelController& controller,
                                                                const QString& groupId, bool people,
                                                                const QSet<QString>& selected);
// Whether the option's label and detail, lower-cased, contain the lower-case query.
[[nodiscard]] bool focusPickerMatches(const FocusPickerOption& option, const QString& query);

inline constexpr int kFocusSidebarWidth = 240;

// What the board keeps on the screen beyond the tabs: the page is rebuilt
// on every tab switch, these are not.
struct FocusScreenState {
  bool sidebarCollapsed = false;
  std::optional<QString> calendarMode;
  int pageScroll = 0;
  int stripScroll = 0;
  // Node-based: the columns keep pointers to their entries.
  std::map<QString, int> columnScrolls;
};

// The screen's entry points the board calls beyond the canvas's.
struct FocusBoardServices {
  std::function<void()> back;
  std::function<void(const TaskItem& task, std::function<void()> onSelect)> clickTask;
  std::function<void(TaskFormPresets presets)> createTask;
  std::function<void(QWidget* context, const TaskGroup& group)> showShare;
  // The calendar for the board's group and filters; none shows the empty page.
  std::function<QWidget*(const QString& groupId, const FocusFilters& filters,
                         std::optional<QString> mode, std::function<void(std::optional<QString>)> onMode)>
      calendarView;
  // "Ajustes de la aplicación"; none leaves it disabled.
  std::function<void(QWidget* context)> openSettings;
  // The group's title or description form and the rights that offer the forms and the colour.
  std::function<void(const TaskGroup& group, bool description)> editGroup;
  std::function<bool(const TaskGroup& group)> canOpenGroupForm;
  std::function<bool(const TaskGroup& group)> canEditGroupMetadata;
  // The compact status control of a "group" or "sprint".
  std::function<QWidget*(const QString& kind, const QString& id, const QString& name)> stateControl;
  // The new-sprint form without a sprint, the sprint's form with one.
  std::function<void(const TaskGroup& group, std::optional<Sprint> sprint)> sprintForm;
  std::function<void(const Sprint& sprint)> pickSprintIcon;
  // Confirms and deletes the sprint.
  std::function<void(const Sprint& sprint)> deleteSprint;
  // Points the active tab at the group when it is a focus tab.
  std::function<void(const QString& groupId)> retargetFocusTab;
  // Fills the focus timer bar's slot of a group; none leaves it empty.
  std::function<QWidget*(const QString& groupId)> timerBar;
};

// What a build reads beside the task rows and the lists kept by identity:
// while it stays equal, a sync need only look at the rows that changed.
struct FocusBuildKey {
  double windowWidth = 0;
  WorkspaceViewFields fields;
  bool sidebarCollapsed = false;
  std::optional<QString> calendarMode;
  FocusTaskScope taskScope = FocusTaskScope::all;
  std::optional<QString> tagsError;
  std::optional<QString> workflowError;
  std::optional<QString> focusScopeError;
  bool guardedActionInFlight = false;
  bool offline = false;
  bool notesReady = false;
  std::size_t notes = 0;
  std::size_t uncertain = 0;
  QSet<QString> pendingWrites;
  QString userId;
  Json sharedConfig;
  QString palette;
  QRgb accent = 0;
  QRgb background = 0;
  friend bool operator==(const FocusBuildKey&, const FocusBuildKey&) = default;
};

class FocusBoard final : public QWidget {
  Q_OBJECT

 public:
  FocusBoard(CanvasHost& host, FocusBoardServices services, FocusScreenState& state, QWidget* parent = nullptr);
  ~FocusBoard() override;

  // Reads the controller and the screen state and builds the board afresh.
  void sync();

  [[nodiscard]] bool wide() const { return _windowWidth >= 1024; }
  [[nodiscard]] bool narrow() const { return _windowWidth < 640; }
  // The sidebar stands beside the board from 1024 wide unless folded away.
  [[nodiscard]] bool sidebarShown() const { return wide() && !_state.sidebarCollapsed; }
  [[nodiscard]] const std::vector<FocusCol>& columns() const { return _columns; }
  [[nodiscard]] const std::vector<TaskItem>& shownTasks() const { return _shown; }
  [[nodiscard]] FocusFilters filters() const;
  // The column strip, or null in other layouts.
  [[nodiscard]] QScrollArea* strip() const { return _strip; }
  // Leaves the board, or closes its drawer.
  void back();
  // Where the focus timer bar floats, in the board's pixels; none while it is away.
  [[nodiscard]] std::optional<QRect> timerBarRect() const;

 signals:
  // The focus timer bar came, went or moved: floating buttons keep clear of it.
  void timerBarMoved();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void _build();
  void _resync();
  [[nodiscard]] FocusBuildKey _buildKey() const;
  // Whether what the last build read still holds.
  [[nodiscard]] bool _keyHolds() const;
  // Brings the cards of the changed task rows up to date; false when the
  // change reaches beyond them and the board must be rebuilt.
  bool _patch();
  void _saveScrolls();
  // Cards that left a board column for none shown fade out where they stood.
  void _fadeLeavers(const std::vector<QPointer<FocusColumnPanel>>& before);
  // Lays the new content out at its kept scroll offsets with the cards in
  // view built, before the reorder scope looks where its items went.
  void _settle();
  void _keep(QScrollBar* bar, int* offset);
  QWidget* _headerRow();
  QWidget* _pageHeader(const TaskGroup* group, int done, int total, bool canCreate);
  QWidget* _notices();
  QWidget* _selectionBar(const TaskGroup& group);
  QWidget* _body(const TaskGroup* group);
  QWidget* _stripBody(const TaskGroup& group);
  QWidget* _chips(const std::vector<bool>& selected, std::function<void(int)> tap);
  FocusColumnPanel* _column(const FocusCol& column, bool listForm);
  QWidget* _card(const TaskItem& task);
  [[nodiscard]] FocusCardOptions _cardOptions(const TaskItem& task);
  QWidget* _statusPicker(const TaskItem& task, QWidget* parent);
  QWidget* _toolbar(const TaskGroup* group);
  QWidget* _settingsButton(const TaskGroup* group);
  void _runSettings(const QString& id, const std::optional<QString>& groupId);
  std::vector<QWidget*> _filters(const TaskGroup* group);
  void _newTask(const std::optional<QString>& status = std::nullopt,
                const std::optional<QString>& customStatusId = std::nullopt);
  void _toggleSelection(const TaskItem& task);
  QCoro::Task<> _moveSelectedToSprint(std::optional<QString> target);
  QCoro::Task<> _selectFocusOptions(bool people);
  QWidget* _sidebar(const TaskGroup* group, const std::vector<TaskItem>& tasks, bool drawer);
  QWidget* _drawer(const TaskGroup* group, const std::vector<TaskItem>& tasks);
  QWidget* _sprintRow(const TaskGroup& group, const Sprint& sprint, bool handles, bool drawer);
  QWidget* _sprintMenu(const TaskGroup& group, const Sprint& sprint, std::function<void()> before);
  void _runSprintMenu(const QString& id, const TaskGroup& group, const Sprint& sprint);
  QWidget* _groupPicker();
  void _chooseGroup(const QString& id);
  // Slides the drawer out, then clears its flag and rebuilds.
  void _closeDrawer();

  CanvasHost& _host;
  FocusBoardServices _services;
  FocusScreenState& _state;
  double _windowWidth = 0;
  QWidget* _content = nullptr;
  // Holds the content through rebuilds: columns and cards that change place glide.
  class DvReorderScope* _scope;
  QPointer<QScrollArea> _page;
  QPointer<QScrollArea> _strip;
  std::vector<FocusCol> _columns;
  std::vector<TaskItem> _shown;
  QHash<QString, std::size_t> _shownAt;
  std::vector<QPointer<FocusColumnPanel>> _panels;
  bool _building = false;
  // What the last build read, to tell a change of task rows alone.
  bool _built = false;
  FocusBuildKey _key;
  RowList<TaskItem> _seenTasks;
  RowList<TaskGroup> _seenGroups;
  RowList<Sprint> _seenSprints;
  RowList<CustomStatus> _seenStatuses;
  RowList<FocusTag> _seenTags;
  RowList<WorkflowItem> _seenWorkflow;
  FocusTaskFilter _filter;
  // Kept across builds so typing keeps its focus.
  QPointer<class DvTextField> _search;
  bool _searchHadFocus = false;
  QPointer<class FocusDrawer> _drawerView;
  QPointer<class DvRoute> _menuWait;
  QPointer<class DvDragManager> _drags;
  QPointer<class TaskDrag> _taskDrag;
  QPointer<class DvOverlayStack> _overlays;
  // The focus timer bar with its session, kept across builds for its group.
  QPointer<FocusTimerSlot> _timerSlot;
  // Where the drawer's slide stands, kept across builds so a rebuild does not replay it.
  double _drawerValue = 0;
};

}  // namespace dravel
