// The calendar: the workspace's view of dated tasks as a month grid, a week
// strip or an agenda, with the selected day's panel, the owner, group,
// assignee, state and title filters, rows grouped by assignee, and tasks
// scheduled by dropping their row on a day. The focus board embeds it
// without header and toolbar. Its host calls sync() on every change of the
// controller; the screen listens to nothing itself.
#pragma once

#include <QCoro/QCoroTask>
#include <QDate>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

#include "app/models/logic/focus_filters.h"
#include "app/presentation/features/calendar/calendar_rules.h"

class QScrollArea;
class QVBoxLayout;

namespace dravel {

class Clock;
class DravelController;
class DvLabel;
class DvSegmented;
class DvTextField;
class ErrorView;

namespace calendar {
class CalendarBody;
class CalendarToolbar;
class PeriodRow;
}  // namespace calendar

// What a dragged calendar row carries.
struct CalendarDrag {
  QString taskId;
  QString ownerId;
  QString userId;
  QString sessionKey;
};
inline constexpr auto kCalendarDragType = "calendar-task";

// Opens a task's schedule dialog, preset to the day `initialDay` (a date key) when given.
using CalendarScheduleDialog =
    std::function<QCoro::Task<>(QWidget* context, DravelController& controller, QString taskId, QString title,
                                std::optional<QString> initialDay)>;

struct CalendarScreenOptions {
  std::function<void(const TaskItem&)> onOpenTask;
  std::optional<QString> focusGroupId;
  std::optional<FocusFilters> focusFilters;
  std::optional<QString> initialMode;
  std::function<void(const QString&)> onModeChanged;
  // Without it rows offer no drag handle and no schedule button.
  CalendarScheduleDialog scheduleDialog;
  // Today's date comes from it; the system clock when none.
  Clock* clock = nullptr;
};

class CalendarScreen final : public QWidget {
  Q_OBJECT

 public:
  CalendarScreen(DravelController& controller, CalendarScreenOptions options, QWidget* parent = nullptr);
  ~CalendarScreen() override;

  // Reads the controller again and rebuilds what changed.
  void sync();

  [[nodiscard]] DravelController& controller() const { return _controller; }
  [[nodiscard]] bool embedded() const { return _options.focusGroupId.has_value(); }
  [[nodiscard]] const std::optional<QString>& focusGroupId() const { return _options.focusGroupId; }
  [[nodiscard]] QString mode() const { return _mode; }
  // The agenda whenever an embedded board shows undated tasks.
  [[nodiscard]] QString effectiveMode() const;
  [[nodiscard]] QDate visibleMonth() const { return _visibleMonth; }
  [[nodiscard]] QDate selectedDay() const { return _selectedDay; }
  // The selected day's date key, made at each sync.
  [[nodiscard]] const QString& selectedKey() const { return _selectedKey; }
  // Read from the clock at each sync: a local date costs a time-zone lookup.
  [[nodiscard]] QDate today() const { return _today; }
  [[nodiscard]] const QString& todayKey() const { return _todayKey; }
  [[nodiscard]] const calendar::CalendarFilters& filters() const { return _filters; }
  [[nodiscard]] const QString& agendaRange() const { return _agendaRange; }
  [[nodiscard]] const std::optional<QString>& notice() const { return _notice; }
  [[nodiscard]] const std::vector<const CalendarItem*>& scoped() const { return _scoped; }
  // The scoped items due on a date key, in their order.
  [[nodiscard]] const std::vector<const CalendarItem*>& itemsOn(const QString& dateKey) const;
  [[nodiscard]] bool folded(const QString& collapseKey) const {
    return _collapsedGroups.contains(collapseKey);
  }
  // Read on the width the screen has, in the window's logical pixels.
  [[nodiscard]] bool narrow() const;
  [[nodiscard]] bool wide() const;
  // The window's interface scale, and a length in its logical pixels as device-independent ones.
  [[nodiscard]] double scale() const;
  [[nodiscard]] int px(double logical) const;
  [[nodiscard]] QString me() const;
  // The assignees of the scoped items by id, read on first use after a sync.
  [[nodiscard]] const QHash<QString, FocusAssignee>& known();

  // The task of an item, by owner and id; null when the controller has none.
  [[nodiscard]] const TaskItem* taskOf(const CalendarItem& item);
  // Changes with today's date, the palette, the session, the status
  // catalogue and the groups, which every row's look depends on besides its item.
  [[nodiscard]] const QString& generation() const { return _generation; }
  // Changes with the folded groups and the grouping preference.
  [[nodiscard]] int layoutGeneration() const { return _layoutGeneration; }
  [[nodiscard]] calendar::ItemVisual visualOf(const CalendarItem& item);
  // A payload for a row, while someone is signed in.
  [[nodiscard]] std::optional<CalendarDrag> dragFor(const CalendarItem& item) const;
  [[nodiscard]] bool canSchedule(const CalendarDrag& drag);
  void schedule(const CalendarDrag& drag, std::optional<QString> day = std::nullopt);
  void openTask(const TaskItem& task);

  // What the controls change.
  void setMode(const QString& mode);
  void setOnlyMine(bool onlyMine);
  void step(int direction);
  void goToday();
  void selectDay(const QDate& day, bool moveMonth);
  void setSearch(const QString& search);
  void setStatusFilter(const QString& status);
  void setGroupFilter(QSet<QString> ids);
  void setAssigneeFilter(QSet<QString> ids);
  void clearFilters();
  void setAgendaRange(const QString& range);
  void toggleGroup(const QString& collapseKey);
  void setGrouping(bool byAssignee);

  [[nodiscard]] DvTextField* searchField() const { return _searchField; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void _resetForSession();
  void _rebuild();
  void _applyScale();

  DravelController& _controller;
  CalendarScreenOptions _options;
  [[nodiscard]] QDate _clockDate() const;
  QDate _today;
  QString _todayKey;
  QString _generation;
  int _statusGeneration = 0;
  int _layoutGeneration = 0;
  std::optional<RowList<CustomStatus>> _generationStatuses;
  std::optional<RowList<TaskGroup>> _generationGroups;
  QDate _visibleMonth;
  QDate _selectedDay;
  QString _selectedKey;
  QString _mode;
  QSet<QString> _collapsedGroups;
  std::optional<QString> _sessionKey;
  std::optional<QString> _notice;
  calendar::CalendarFilters _filters;
  QString _agendaRange = QStringLiteral("all");
  std::optional<RowList<TaskItem>> _taskIndexSource;
  // By task id; the owner is checked on lookup.
  QMultiHash<QString, const TaskItem*> _taskIndex;
  // The rows the scoped items point into, held until the next sync.
  RowList<CalendarItem> _itemsSource;
  std::vector<CalendarItem> _embeddedItems;
  std::vector<const CalendarItem*> _scoped;
  // The scoped items of the days on show (the grid's six weeks and the
  // selected day's week), made on first use after a sync: one list for
  // each day number from `_firstCode` on (see dateCode), unused numbers
  // of a month's end included.
  void _bucket() const;
  mutable bool _bucketed = false;
  mutable int _firstCode = -1;
  mutable std::vector<std::vector<const CalendarItem*>> _dayItems;
  // Any other day asked for, found by a walk over the scoped items.
  mutable QHash<QString, std::vector<const CalendarItem*>> _otherDays;
  // Owner and id to scoped item, made on first use after a sync.
  std::optional<QHash<QString, const CalendarItem*>> _scopedIndex;
  std::optional<QHash<QString, FocusAssignee>> _known;
  std::optional<RowList<CustomStatus>> _statusSource;
  std::vector<CustomStatus> _statuses;
  int _lastWidthClass = -1;

  QScrollArea* _scroll;
  QVBoxLayout* _column;
  QWidget* _header = nullptr;
  DvSegmented* _modeSegment = nullptr;
  DvSegmented* _ownerSegment = nullptr;
  DvTextField* _searchField = nullptr;
  calendar::CalendarToolbar* _toolbar = nullptr;
  calendar::PeriodRow* _period;
  DvLabel* _noticeLabel;
  DvLabel* _truncated;
  ErrorView* _error;
  QPointer<calendar::CalendarBody> _body;
};

}  // namespace dravel
