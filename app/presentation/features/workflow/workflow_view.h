// View 1 of the workspace screen: the entries of the user's flow in "En
// curso" and "En el radar" as cards, under the page header in the zen
// chrome, with the notices, the section headers, the selection bar and the
// opening of entries. Synced from the screen; cards are kept by key and made
// again only when what they show changed.
#pragma once

#include <QCoro/QCoroTask>
#include <QColor>
#include <QDate>
#include <QHash>
#include <QMultiHash>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "app/models/records/task_document.h"
#include "app/models/records/task_group.h"
#include "app/models/records/task_item.h"
#include "app/models/records/workflow_item.h"
#include "app/presentation/features/task_menu/task_context_menu.h"
#include "app/presentation/features/workflow/workflow_cells.h"
#include "app/presentation/features/workflow/workflow_entry_controls.h"
#include "app/presentation/features/workflow/workflow_operations.h"
#include "app/presentation/features/workflow/workflow_toolbar.h"
#include "app/presentation/features/workflow/workflow_view_rules.h"
#include "app/ui/foundation/dv_motion.h"

class QScrollArea;
class QVBoxLayout;

namespace dravel {

class DravelController;
class DvButton;
class DvLazyColumn;
class DvPageBody;
class DvPageHeader;
class EntityStateControl;
class ZenChrome;
class ZenSubtasks;
class ZenSubtasksChevron;
class WorkflowListSurface;

// The local date, read from the time zone at most once a minute: a sync
// that changes one card must not pay for the zone's rules each time.
[[nodiscard]] QDate workflowToday();

// What the view reads and asks of the screen it stands in.
class WorkflowViewHost {
 public:
  virtual ~WorkflowViewHost() = default;
  [[nodiscard]] virtual DravelController& controller() = 0;
  // The view's state on the screen.
  [[nodiscard]] virtual QSet<WorkflowRef>& workflowSelection() = 0;
  [[nodiscard]] virtual WorkflowGroupFilter workflowFilter() = 0;
  virtual void setWorkflowFilter(const WorkflowGroupFilter& filter) = 0;
  [[nodiscard]] virtual QSet<QString>& workflowLeaving() = 0;
  [[nodiscard]] virtual bool zen() const = 0;
  [[nodiscard]] virtual int zenLimit() const = 0;
  // The window's width, the top bar's height and the room kept at the bottom.
  [[nodiscard]] virtual double windowWidth() const = 0;
  [[nodiscard]] virtual double topInset() const = 0;
  [[nodiscard]] virtual double bottomReserve() const = 0;
  [[nodiscard]] virtual double navInset() const = 0;
  [[nodiscard]] virtual bool userDragging() const = 0;
  virtual void rebuild() = 0;
  // Opening.
  virtual void clickTask(const TaskItem& task, std::function<void()> onSelect) = 0;
  virtual void openFocus(const QString& groupId, const std::optional<QString>& sprint, bool resetView) = 0;
  virtual void openDocumentTab(const TaskDocument& document) = 0;
  virtual void showDocumentReader(const TaskDocument& document) = 0;
  // Seams other screens fill; none leaves their controls disabled.
  [[nodiscard]] virtual std::function<void(QWidget* anchor, const QString& type, const QString& id)> notes()
      const = 0;
  [[nodiscard]] virtual std::function<void()> reviewAction() = 0;
  // What the header's toolbar shows and does; none leaves it inert.
  [[nodiscard]] virtual WorkflowToolbarState workflowToolbarState() { return {}; }
  [[nodiscard]] virtual WorkflowToolbarActions workflowToolbarActions() { return {}; }
  // What a task entry's menu opens with (focus, tab, window, notes); none leaves those entries out.
  [[nodiscard]] virtual TaskMenuRegionOptions workflowTaskMenu(const TaskItem&) { return {}; }
  // Whether a task entry's subtask list may be changed now.
  [[nodiscard]] virtual bool workflowSubtasksEditable(const TaskItem&) const { return false; }
  // Today's date for the deadline pills.
  [[nodiscard]] virtual QDate today() const { return workflowToday(); }
  // A task entry's subtask list under its title, or null; whether it is open
  // now. `reuse`, the list or chevron made for the entry before, is brought
  // up to date and returned, so its animation and unconfirmed choices go on.
  [[nodiscard]] virtual ZenSubtasks* zenSubtasks(const WorkflowItem&, const TaskItem*, double /*indent*/,
                                                 ZenSubtasks* /*reuse*/ = nullptr) {
    return nullptr;
  }
  // The current view's subtasks switch and the tasks shown opposite to it, read once per sync.
  [[nodiscard]] virtual bool zenSubtasksSwitchOn() { return false; }
  [[nodiscard]] virtual QSet<QString> zenSubtasksFlips() { return {}; }
  // The controls between an entry's glyph and its title (the subtask chevron
  // centred on a line `lineHeight` high, `top` below the top); none leaves a
  // plain slot of the chevron's width.
  [[nodiscard]] virtual std::vector<QWidget*> zenTitleGap(const WorkflowItem&, const TaskItem*,
                                                          double /*lineHeight*/, double /*top*/,
                                                          ZenSubtasksChevron* /*reuse*/ = nullptr) {
    return {};
  }
  // The state control of a group, sprint or document entry, `onChoose` taking
  // the choice; none leaves the entry without one.
  [[nodiscard]] virtual EntityStateControl* workflowEntityStateControl(
      const QString& kind, const QString& id, const QString& name,
      std::function<QCoro::Task<>(QString status, std::optional<QString> customStatusId)> onChoose) {
    static_cast<void>(kind), static_cast<void>(id), static_cast<void>(name), static_cast<void>(onChoose);
    return nullptr;
  }
  // Leaves zen mode: the flag goes off and the screen rebuilds.
  virtual void exitZen() {}
};

class WorkflowView final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kCardsMaxWidth = 720;
  static constexpr int kListMaxWidth = 960;
  static constexpr int kZenTop = 28;
  static constexpr int kTopMs = 300;
  static constexpr double kWideCard = 640;
  static constexpr double kSelectionHintWidth = 600;
  // How long after the last scroll step the page counts as resting.
  static constexpr int kRestMs = 150;

  explicit WorkflowView(WorkflowViewHost& host, QWidget* parent = nullptr);
  ~WorkflowView() override;

  // Reads the controller and the screen's state; keeps unchanged cards.
  void sync();

  [[nodiscard]] const WorkflowBuild& build() const { return _build; }
  [[nodiscard]] QScrollArea* scrollArea() const { return _scroll; }
  // How many cards were made by the last sync (kept ones are not counted).
  [[nodiscard]] int cardsMadeLastSync() const { return _made; }
  // How many entries' inputs the last sync read: all of them after a change
  // every card reads, else those whose rows or tasks changed and a few built cards.
  [[nodiscard]] int entriesReadLastSync() const { return _read; }
  // The flow's changes the rows and cards call.
  [[nodiscard]] WorkflowOperations& operations() { return *_operations; }

  // A tap on a card: opens the entry where the held keys say, or toggles it.
  void activate(const WorkflowItem& entry, const TaskItem* task);
  void toggleSelection(const WorkflowItem& entry);
  // The information dialog of an entry without a loaded task; ends when it closes.
  QCoro::Task<> openEntry(WorkflowItem entry);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // What a card shows: the same inputs make the same card.
  struct CardInputs {
    // The flow's row; rows the controller did not replace are the same object.
    const WorkflowItem* entry = nullptr;
    const TaskItem* task = nullptr;
    int index = 0;
    int count = 0;
    bool selected = false;
    bool zen = false;
    bool wide = false;
    bool enabled = false;
    QRgb background = 0;
    std::optional<WorkflowUnits> units;
    const void* groups = nullptr;
    const void* documents = nullptr;
    const void* tags = nullptr;
    bool notes = false;
    QDate today;
    // The section entry of the menus.
    bool watch = false;
    // A task's subtask list: open, and whether its statuses may be changed.
    bool subtasksOpen = false;
    bool subtasksEditable = false;
    // The list layout's: its width class, hidden columns, and what its status control reads.
    bool list = false;
    int widthClass = 0;
    QSet<QString> hiddenColumns;
    bool busy = false;

    // Whether the inputs every card of a sync shares are the same.
    [[nodiscard]] bool sameShared(const CardInputs& o) const {
      return count == o.count && zen == o.zen && wide == o.wide && enabled == o.enabled &&
             background == o.background && groups == o.groups && documents == o.documents && tags == o.tags &&
             notes == o.notes && today == o.today && watch == o.watch && list == o.list &&
             widthClass == o.widthClass && hiddenColumns == o.hiddenColumns;
    }
    // Whether the card shows the same but for its subtask list's open or editable state.
    [[nodiscard]] bool sameButSubtasks(const CardInputs& o) const {
      CardInputs same = *this;
      same.subtasksOpen = o.subtasksOpen;
      same.subtasksEditable = o.subtasksEditable;
      return same == o;
    }
    // Whether the card shows the same task and entry but for their titles (and
    // the task's time of change, which a card does not show).
    [[nodiscard]] bool sameButTitle(const CardInputs& o) const;
    bool operator==(const CardInputs& o) const {
      return (entry == o.entry || (entry && o.entry && *entry == *o.entry)) && task == o.task && index == o.index && count == o.count && selected == o.selected &&
             zen == o.zen && wide == o.wide && enabled == o.enabled && background == o.background &&
             (units.has_value() == o.units.has_value() &&
              (!units || (units->done == o.units->done && units->total == o.units->total))) &&
             groups == o.groups && documents == o.documents && tags == o.tags && notes == o.notes && today == o.today &&
             watch == o.watch && subtasksOpen == o.subtasksOpen && subtasksEditable == o.subtasksEditable &&
             list == o.list && widthClass == o.widthClass && hiddenColumns == o.hiddenColumns && busy == o.busy;
    }
  };
  struct Section;
  void _syncHeader();
  void _syncNotices(const WorkflowBody& body);
  void _syncContent(const WorkflowBody& body);
  void _syncSection(Section& section, WorkflowSection which, const std::vector<const WorkflowItem*>& entries,
                    int total, bool emptyWatchPill, bool shown);
  void _syncTable(DvLazyColumn* column, const std::vector<const WorkflowItem*>& entries);
  void _syncSelectionBar();
  void _placeSelectionBar();
  void _openEntity(const WorkflowItem& entry);
  // The card's holder, keyed "wf-<type>:<id>", with its content made now.
  [[nodiscard]] QWidget* _card(int index, const WorkflowItem& entry, const std::vector<const WorkflowItem*>& entries);
  void _fillCard(QWidget* holder, int index, const WorkflowItem& entry,
                 const std::vector<const WorkflowItem*>& entries);
  // Opens, closes or locks the card's subtask list where it stands; false when the card has none.
  bool _syncSubtasks(QWidget* holder, const WorkflowItem& entry, const CardInputs& inputs);
  [[nodiscard]] QWidget* _cardSurface(int index, const WorkflowItem& entry, const TaskItem* task,
                                      const std::vector<const WorkflowItem*>& entries, bool wide);
  [[nodiscard]] QWidget* _cardBody(const WorkflowItem& entry, const TaskItem* task);
  // The list layout's row in its holder, and the surface the column goes into.
  void _fillRow(QWidget* holder, int index, const WorkflowItem& entry, const std::vector<const WorkflowItem*>& entries,
                ZenSubtasks* keptList = nullptr, ZenSubtasksChevron* keptChevron = nullptr);
  [[nodiscard]] QWidget* _tableHolder(DvLazyColumn* column);
  // The holder's new content, in its layout and shown at once.
  void _placeContent(QWidget* holder, QWidget* content);
  [[nodiscard]] bool _listLayout() const;
  [[nodiscard]] QWidget* _watchPill();
  [[nodiscard]] WorkflowCellContext _cells() const;
  [[nodiscard]] WorkflowEntryContext _entryContext();
  [[nodiscard]] bool _enabled() const;

  WorkflowViewHost& _host;
  DravelController& _controller;
  // The last build; the lazy columns index into its sections' entries.
  WorkflowBuild _build;
  WorkflowBuildCache _buildCache;
  // The flow's changes, bounded by this view's life.
  std::unique_ptr<WorkflowOperations> _operations;

  QScrollArea* _scroll = nullptr;
  DvPageBody* _page = nullptr;
  QWidget* _topSpace = nullptr;
  DvAnimation _top{0};
  ZenChrome* _chrome = nullptr;
  class WorkflowToolbar* _toolbar = nullptr;
  DvPageHeader* _header = nullptr;
  DvButton* _clear = nullptr;
  QWidget* _notice = nullptr;
  QWidget* _review = nullptr;
  QWidget* _errorRow = nullptr;
  QVBoxLayout* _contentLayout = nullptr;
  QPointer<QWidget> _contentState;
  QString _contentKey;
  std::unique_ptr<Section> _watch;
  std::unique_ptr<Section> _focus;
  QWidget* _gap = nullptr;
  DvLazyColumn* _table = nullptr;
  QWidget* _selectionBar = nullptr;
  // What each card of a column was made from, in its order.
  struct Slot {
    QString key;
    CardInputs inputs;
    // Where the entry's task stood in the task list, to find it again without a lookup.
    qsizetype taskPos = -1;
    bool isTask = false;
    bool counts = false;
    // Read while its card was built (a card built later read its state itself).
    bool readBuilt = false;
  };
  // What the cards of a column read beside their own rows, the same for all of them.
  struct TableShared {
    CardInputs cards;
    QSet<QString> leaving;
    bool guarded = false;
    bool subtasksOn = false;
    QSet<QString> flips;
    QSet<QString> pending;
    QSet<QString> uncertain;
    QSet<WorkflowRef> selection;
    bool operator==(const TableShared& o) const {
      return cards.sameShared(o.cards) && leaving == o.leaving && guarded == o.guarded &&
             subtasksOn == o.subtasksOn && flips == o.flips && pending == o.pending && uncertain == o.uncertain &&
             selection == o.selection;
    }
  };
  struct Table {
    std::vector<Slot> cells;
    QHash<QString, int> index;
    // The entries and the lists the cells were read from, kept alive while the cells point into them.
    std::vector<const WorkflowItem*> entries;
    RowList<WorkflowItem> flow;
    RowList<TaskItem> tasks;
    RowList<TaskGroup> groups;
    RowList<TaskDocument> documents;
    RowList<FocusTag> tags;
    // The cells of task entries by task id, and those of groups and sprints, whose progress counts tasks.
    QMultiHash<QString, int> taskCells;
    std::vector<int> countCells;
    // What the cells shared when last read; none before the first sync.
    std::optional<TableShared> shared;
    // The list layout's surface around the column; null for cards.
    WorkflowListSurface* surface = nullptr;
    // The build whose entries the cells were read from.
    std::uint64_t generation = 0;
  };
  std::unordered_map<const DvLazyColumn*, Table> _tables;
  int _made = 0;
  int _read = 0;
  QDate _today;
  bool _clearTip = false;
  // Cards paint from pictures while this is set (see the card's repaint boundary).
  std::shared_ptr<bool> _scrolling = std::make_shared<bool>(false);
  QTimer _rest;
  bool _syncing = false;
};

}  // namespace dravel
