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
using CalendarScheduleDialog = std::function<QCoro::Task<>(QWidget* context, DravelController& controller,
                                                           QString taskId, QString title,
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
  [[nodiscard]] QDate today() const;
  [[nodiscard]] QString todayKey() const { return calendar::keyFor(today()); }
  [[nodiscard]] const calendar::CalendarFilters& filters() const { return _filters; }
  [[nodiscard]] const QString& agendaRange() const { return _agendaRange; }
  [[nodiscard]] const std::optional<QString>& notice() const { return _notice; }
  [[nodiscard]] const std::vector<CalendarItem>& scoped() const { return _scoped; }
  [[nodiscard]] bool folded(const QString& collapseKey) const { return _collapsedGroups.contains(collapseKey); }
  [[nodiscard]] bool narrow() const { return width() < 640; }
  [[nodiscard]] bool wide() const { return width() >= 1024; }
  [[nodiscard]] QString me() const;
  [[nodiscard]] const QHash<QString, FocusAssignee>& known() const { return _known; }

  // The task of an item, by owner and id; null when the controller has none.
  [[nodiscard]] const TaskItem* taskOf(const CalendarItem& item);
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

  DravelController& _controller;
  CalendarScreenOptions _options;
  QDate _visibleMonth;
  QDate _selectedDay;
  QString _mode;
  QSet<QString> _collapsedGroups;
  std::optional<QString> _sessionKey;
  std::optional<QString> _notice;
  calendar::CalendarFilters _filters;
  QString _agendaRange = QStringLiteral("all");
  std::optional<RowList<TaskItem>> _taskIndexSource;
  QHash<QString, const TaskItem*> _taskIndex;
  std::vector<CalendarItem> _scoped;
  QHash<QString, FocusAssignee> _known;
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
