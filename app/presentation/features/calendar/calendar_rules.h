// The calendar's rules, free of widgets: date keys, an item's calendar state
// and status visual, which items a view shows, the days of the month grid
// and the week strip, the strip's day summary, assignee groups, the agenda's
// selection and the options of the filter toolbar.
#pragma once

#include <QColor>
#include <QDate>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

#include "app/models/records/calendar_item.h"
#include "app/models/records/task_group.h"
#include "app/presentation/features/task_status/task_status_visual.h"
#include "app/state/controller/row_list.h"
#include "app/ui/foundation/dv_palette.h"

namespace dravel::calendar {

inline constexpr auto kModeMonth = "month";
inline constexpr auto kModeWeek = "week";
inline constexpr auto kModeAgenda = "agenda";
inline constexpr auto kUngrouped = "ungrouped";
inline constexpr auto kUnassigned = "unassigned";
inline constexpr auto kOtherAssignees = "other_assignees";
inline constexpr QRgb kOverdueRed = 0xFFD0443A;
inline constexpr QRgb kCompletedGreen = 0xFF2F8F5B;
inline constexpr QRgb kWarningAmber = 0xFFC98A1B;

// "yyyy-MM-dd" of a local date; keys order as plain text.
[[nodiscard]] QString keyFor(const QDate& date);
// The first ten characters of a due date; none when absent or shorter.
[[nodiscard]] std::optional<QString> dateOf(const std::optional<QString>& due);
// dateOf when it names a real day in the "yyyy-MM-dd" form.
[[nodiscard]] std::optional<QString> validDate(const std::optional<QString>& due);
// "completed", "overdue", "in_progress" or "pending".
[[nodiscard]] QString calendarState(const CalendarItem& item, const QString& todayKey);

[[nodiscard]] const QString& monthName(int month);
[[nodiscard]] const QString& weekdayName(int weekday);
// "Lun" … "Dom".
[[nodiscard]] const QString& weekdayShort(int weekday);

// What the calendar's own filters hold.
struct CalendarFilters {
  bool onlyMine = true;
  QString search;
  QString statusFilter = QStringLiteral("all");
  QSet<QString> groupFilter;
  QSet<QString> assigneeFilter;
};

// The items a page of its own shows, in the controller's order. `resolve`
// maps an id the filters kept to the one the server gave it since.
[[nodiscard]] std::vector<const CalendarItem*> scopedItems(const RowList<CalendarItem>& items, const QString& me,
                                                    const CalendarFilters& filters, const QString& mode,
                                                    const QString& todayKey,
                                                    const std::function<QString(const QString&)>& resolve = {});

// The 42 days from the Monday on or before the first of `visibleMonth`.
[[nodiscard]] std::vector<QDate> monthDays(const QDate& visibleMonth);
// Monday to Sunday of the week of `day`.
[[nodiscard]] std::vector<QDate> weekDays(const QDate& day);
// "Marzo de 2026", or "30 de Mar – 5 de Abr de 2026" over the selected day's week.
[[nodiscard]] QString periodTitle(const QString& mode, const QDate& visibleMonth, const QDate& selectedDay);

// The shown month and the selected day after a step of the period row.
struct Period {
  QDate visibleMonth;
  QDate selectedDay;
};
[[nodiscard]] Period stepPeriod(const QString& mode, const Period& now, int direction);

// An item's status visual and whether it is overdue.
struct ItemVisual {
  bool overdue = false;
  StatusVisual visual;
};
[[nodiscard]] ItemVisual visualOf(const DravelPalette& palette, const std::vector<CustomStatus>& statuses,
                                  const CalendarItem& item, const TaskItem* task, const QString& todayKey);
// The colour at 11 % (dark) or 7 % (light).
[[nodiscard]] QColor tint(const QColor& color, const DravelPalette& palette);
[[nodiscard]] QColor stateColor(const QString& state, const DravelPalette& palette);

struct WeekSummaryEntry {
  QString key;
  QColor color;
  int count = 0;
  QString name;
};
// The strip's summary of one day's items, by first occurrence of each key.
[[nodiscard]] std::vector<WeekSummaryEntry> weekSummary(const std::vector<const CalendarItem*>& items,
                                                        const std::vector<ItemVisual>& visuals,
                                                        const QString& dayKey, const QString& todayKey);
// "Mié, 4 de Marzo, 2 tareas (1 Pendiente, 1 Vencida), hoy".
[[nodiscard]] QString weekDayLabel(const QDate& day, int count, const std::vector<WeekSummaryEntry>& summary,
                                   bool today);

// The first letters of the first two words, or the first two characters
// (whole grapheme clusters), upper-cased.
[[nodiscard]] QString initialsOf(const QString& text);

struct AssigneeGroup {
  QString key;
  QString name;
  std::optional<FocusAssignee> assignee;
  std::vector<const CalendarItem*> items;
};
// The assignees of all items by id, later records winning.
[[nodiscard]] QHash<QString, FocusAssignee> knownAssignees(const std::vector<const CalendarItem*>& items);
// The rows of one date by assignee: me first, then the others by name, then "Sin responsable".
[[nodiscard]] std::vector<AssigneeGroup> assigneeGroups(const std::vector<const CalendarItem*>& items,
                                                        const QString& me,
                                                        const QHash<QString, FocusAssignee>& known);
[[nodiscard]] QString collapseKey(const QString& me, const std::optional<QString>& focusGroupId,
                                  const QString& dateKey, const QString& groupKey);
// "Plegar tareas de Ana: 1 pendiente, 2 vencidas".
[[nodiscard]] QString groupHeaderLabel(bool open, const QString& name, const std::vector<int>& stateCounts);
// The four states of the group summaries, in their order.
[[nodiscard]] const QStringList& summaryStates();

// The agenda's items, sorted by date key ("" first) and the date keys of
// its sections in order.
[[nodiscard]] std::vector<const CalendarItem*> agendaItems(const std::vector<const CalendarItem*>& scoped,
                                                          const QString& range, bool embedded, const QDate& today);
[[nodiscard]] QStringList agendaSections(const std::vector<const CalendarItem*>& items);

struct FilterOption {
  QString id;
  QString label;
  QString subtitle;
};
// "Sin grupo", then the groups that have calendar items, in the controller's order.
[[nodiscard]] std::vector<FilterOption> groupFilterOptions(const RowList<CalendarItem>& items,
                                                           const RowList<TaskGroup>& groups);
// "Sin responsable", "Otras personas (no yo)", then each assignee by first occurrence.
[[nodiscard]] std::vector<FilterOption> assigneeFilterOptions(const RowList<CalendarItem>& items);
// Counts only the selected ids that an option offers; the others still filter.
[[nodiscard]] QString filterSummary(const std::vector<FilterOption>& options, const QSet<QString>& selected,
                                    const QString& allLabel);
[[nodiscard]] bool optionVisible(const FilterOption& option, bool assigneeFilter, const QString& query);

}  // namespace dravel::calendar
