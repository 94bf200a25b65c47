#include "app/presentation/features/calendar/calendar_rules.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QTextBoundaryFinder>
#include <QTimeZone>
#include <algorithm>
#include <array>

namespace dravel::calendar {

namespace {

const QString kCompleted = QStringLiteral("completed");
const QString kInProgress = QStringLiteral("in_progress");
const QString kPending = QStringLiteral("pending");
const QString kOverdue = QStringLiteral("overdue");
const QString kTrash = QStringLiteral("trash");

QString lowered(const QString& text) { return text.toLower(); }

}  // namespace

QString keyFor(const QDate& date) { return date.toString(QStringLiteral("yyyy-MM-dd")); }

std::optional<QString> dateOf(const std::optional<QString>& due) {
  if (!due || due->size() < 10) return std::nullopt;
  return due->left(10);
}

std::optional<QString> validDate(const std::optional<QString>& due) {
  const std::optional<QString> key = dateOf(due);
  if (!key) return std::nullopt;
  // "yyyy-MM-dd" in ASCII digits, naming a day that exists (2026-02-30 does not).
  const QString& k = *key;
  const auto digit = [&k](int i) { return k[i] >= u'0' && k[i] <= u'9'; };
  for (int i : {0, 1, 2, 3, 5, 6, 8, 9})
    if (!digit(i)) return std::nullopt;
  if (k[4] != u'-' || k[7] != u'-') return std::nullopt;
  const auto number = [&k](int from, int count) {
    int n = 0;
    for (int i = from; i < from + count; ++i) n = n * 10 + (k[i].unicode() - u'0');
    return n;
  };
  const int year = number(0, 4);
  if (year < 1 || !QDate::isValid(year, number(5, 2), number(8, 2))) return std::nullopt;
  return key;
}

QString calendarState(const CalendarItem& item, const QString& todayKey) {
  if (item.status == kCompleted) return kCompleted;
  if (const auto key = validDate(item.dueDate); key && *key < todayKey) return kOverdue;
  if (item.status == kInProgress) return kInProgress;
  return kPending;
}

const QString& monthName(int month) {
  static const std::array<QString, 12> names = {
      QStringLiteral("Enero"),   QStringLiteral("Febrero"),    QStringLiteral("Marzo"),
      QStringLiteral("Abril"),   QStringLiteral("Mayo"),       QStringLiteral("Junio"),
      QStringLiteral("Julio"),   QStringLiteral("Agosto"),     QStringLiteral("Septiembre"),
      QStringLiteral("Octubre"), QStringLiteral("Noviembre"),  QStringLiteral("Diciembre")};
  return names[static_cast<std::size_t>(std::clamp(month, 1, 12) - 1)];
}

const QString& weekdayName(int weekday) {
  static const std::array<QString, 7> names = {QStringLiteral("Lunes"),  QStringLiteral("Martes"),
                                               QStringLiteral("Miércoles"), QStringLiteral("Jueves"),
                                               QStringLiteral("Viernes"), QStringLiteral("Sábado"),
                                               QStringLiteral("Domingo")};
  return names[static_cast<std::size_t>(std::clamp(weekday, 1, 7) - 1)];
}

const QString& weekdayShort(int weekday) {
  static const std::array<QString, 7> names = {QStringLiteral("Lun"), QStringLiteral("Mar"),
                                               QStringLiteral("Mié"), QStringLiteral("Jue"),
                                               QStringLiteral("Vie"), QStringLiteral("Sáb"),
                                               QStringLiteral("Dom")};
  return names[static_cast<std::size_t>(std::clamp(weekday, 1, 7) - 1)];
}

std::vector<const CalendarItem*> scopedItems(const RowList<CalendarItem>& items, const QString& me,
                                      const CalendarFilters& filters, const QString& mode,
                                      const QString& todayKey,
                                      const std::function<QString(const QString&)>& resolve) {
  const auto resolved = [&resolve](const QSet<QString>& ids) {
    if (!resolve) return ids;
    QSet<QString> out;
    for (const QString& id : ids) out.insert(resolve(id));
    return out;
  };
  const QSet<QString> groups = resolved(filters.groupFilter);
  const QSet<QString> assignees = resolved(filters.assigneeFilter);
  const QString search = filters.search.trimmed().toLower();
  const QString& wanted = filters.statusFilter;
  const bool anyStatus = wanted == QLatin1String("all");
  const bool wantsPending = wanted == kPending;
  const bool wantsInProgressAgenda = wanted == kInProgress && mode == QLatin1String(kModeAgenda);
  std::vector<const CalendarItem*> out;
  out.reserve(items.size());
  for (const CalendarItem& item : items) {
    if (item.status == kTrash) continue;
    const QStringList& ids = item.assigneeUserIds;
    if (filters.onlyMine && !(ids.contains(me) || (ids.isEmpty() && item.userId == me))) continue;
    if (!groups.isEmpty() && !groups.contains(item.groupId.value_or(QString::fromLatin1(kUngrouped)))) continue;
    if (!assignees.isEmpty()) {
      const bool byId = std::any_of(ids.begin(), ids.end(), [&](const QString& id) { return assignees.contains(id); });
      const bool unassigned = ids.isEmpty() && assignees.contains(QString::fromLatin1(kUnassigned));
      const bool others = !ids.isEmpty() && !ids.contains(me) && assignees.contains(QString::fromLatin1(kOtherAssignees));
      if (!byId && !unassigned && !others) continue;
    }
    if (!anyStatus && wanted != calendarState(item, todayKey) && !(wantsPending && item.status == kPending) &&
        !(wantsInProgressAgenda && item.status == kInProgress)) {
      continue;
    }
    if (!search.isEmpty() && !lowered(item.title).contains(search)) continue;
    out.push_back(&item);
  }
  return out;
}

std::vector<QDate> monthDays(const QDate& visibleMonth) {
  const QDate first(visibleMonth.year(), visibleMonth.month(), 1);
  const QDate start = first.addDays(1 - first.dayOfWeek());
  std::vector<QDate> days;
  days.reserve(42);
  for (int i = 0; i < 42; ++i) days.push_back(start.addDays(i));
  return days;
}

std::vector<QDate> weekDays(const QDate& day) {
  const QDate monday = day.addDays(1 - day.dayOfWeek());
  std::vector<QDate> days;
  for (int i = 0; i < 7; ++i) days.push_back(monday.addDays(i));
  return days;
}

QString periodTitle(const QString& mode, const QDate& visibleMonth, const QDate& selectedDay) {
  if (mode == QLatin1String(kModeMonth))
    return monthName(visibleMonth.month()) + QStringLiteral(" de ") + QString::number(visibleMonth.year());
  const std::vector<QDate> week = weekDays(selectedDay);
  const QDate& monday = week.front();
  const QDate& sunday = week.back();
  return QString::number(monday.day()) + QStringLiteral(" de ") + monthName(monday.month()).left(3) +
         QStringLiteral(" – ") + QString::number(sunday.day()) + QStringLiteral(" de ") +
         monthName(sunday.month()).left(3) + QStringLiteral(" de ") + QString::number(sunday.year());
}

Period stepPeriod(const QString& mode, const Period& now, int direction) {
  if (mode == QLatin1String(kModeMonth)) {
    const QDate month = QDate(now.visibleMonth.year(), now.visibleMonth.month(), 1).addMonths(direction);
    return {month, month};
  }
  const QDate day = now.selectedDay.addDays(7 * direction);
  return {QDate(day.year(), day.month(), 1), day};
}

ItemVisual visualOf(const DravelPalette& palette, const std::vector<CustomStatus>& statuses,
                    const CalendarItem& item, const TaskItem* task, const QString& todayKey) {
  const QString status = item.status == kTrash ? kPending : item.status;
  std::optional<QString> customId =
      task && task->status == item.status ? task->customStatusId : item.customStatusId;
  const std::vector<CustomStatus>* catalogue = &statuses;
  std::vector<CustomStatus> own;
  if (customId) {
    const CustomStatus* found = nullptr;
    for (const CustomStatus& s : statuses)
      if (s.id == *customId) found = &s;
    if (!found && item.customStatus && item.customStatus->id == *customId) {
      // The status came with the row: a catalogue of that one status.
      own = {*item.customStatus};
      catalogue = &own;
      found = &own.front();
    }
    if (found && found->category != status) customId.reset();
  }
  ItemVisual out;
  out.visual = statusVisualFor(palette, *catalogue, status, customId);
  out.overdue = calendarState(item, todayKey) == kOverdue;
  if (out.overdue && !out.visual.customStatus) {
    out.visual.color = QColor::fromRgba(kOverdueRed);
    out.visual.icon = QStringLiteral("alert-circle");
    out.visual.label = QStringLiteral("Vencida");
  }
  return out;
}

QColor tint(const QColor& color, const DravelPalette& palette) {
  QColor out = color;
  out.setAlphaF(palette.isDark ? 0.11F : 0.07F);
  return out;
}

QColor stateColor(const QString& state, const DravelPalette& palette) {
  if (state == kOverdue) return QColor::fromRgba(kOverdueRed);
  return statusVisualFor(palette, {}, state, std::nullopt).color;
}

std::vector<WeekSummaryEntry> weekSummary(const std::vector<const CalendarItem*>& items,
                                          const std::vector<ItemVisual>& visuals, const QString& dayKey,
                                          const QString& todayKey) {
  std::vector<WeekSummaryEntry> entries;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const CalendarItem& item = *items[i];
    const StatusVisual& visual = visuals[i].visual;
    const bool late = item.status != kCompleted && dayKey < todayKey;
    const QString key = visual.customStatus ? visual.customStatus->id : late ? kOverdue : item.status;
    const bool red = !visual.customStatus && late;
    const QColor color = red ? QColor::fromRgba(kOverdueRed) : visual.color;
    const QString name = red ? QStringLiteral("Vencida") : visual.label;
    auto entry = std::find_if(entries.begin(), entries.end(), [&](const WeekSummaryEntry& e) { return e.key == key; });
    if (entry == entries.end()) {
      entries.push_back({key, color, 1, name});
    } else {
      ++entry->count;
      entry->color = color;
      entry->name = name;
    }
  }
  return entries;
}

QString weekDayLabel(const QDate& day, int count, const std::vector<WeekSummaryEntry>& summary, bool today) {
  QString label = weekdayShort(day.dayOfWeek()) + QStringLiteral(", ") + QString::number(day.day()) +
                  QStringLiteral(" de ") + monthName(day.month()) + QStringLiteral(", ") + QString::number(count) +
                  (count == 1 ? QStringLiteral(" tarea") : QStringLiteral(" tareas"));
  if (!summary.empty()) {
    QStringList parts;
    for (const WeekSummaryEntry& entry : summary) parts << QString::number(entry.count) + QLatin1Char(' ') + entry.name;
    label += QStringLiteral(" (") + parts.join(QStringLiteral(", ")) + QLatin1Char(')');
  }
  if (today) label += QStringLiteral(", hoy");
  return label;
}

QString initialsOf(const QString& text) {
  static const QRegularExpression blanks(QStringLiteral("\\s+"));
  const QString trimmed = text.trimmed();
  // Whole grapheme clusters: never half of a surrogate pair or of an accent.
  const auto firstClusters = [](const QString& word, int count) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, word);
    qsizetype end = 0;
    for (int i = 0; i < count; ++i) {
      const qsizetype next = finder.toNextBoundary();
      if (next < 0) break;
      end = next;
    }
    return word.left(end);
  };
  const QStringList words = trimmed.split(blanks, Qt::SkipEmptyParts);
  if (words.size() >= 2) return (firstClusters(words[0], 1) + firstClusters(words[1], 1)).toUpper();
  return firstClusters(trimmed, 2).toUpper();
}

QHash<QString, FocusAssignee> knownAssignees(const std::vector<const CalendarItem*>& items) {
  QHash<QString, FocusAssignee> known;
  for (const CalendarItem* item : items)
    for (const FocusAssignee& assignee : item->assignees) known.insert(assignee.id, assignee);
  return known;
}

std::vector<AssigneeGroup> assigneeGroups(const std::vector<const CalendarItem*>& items, const QString& me,
                                          const QHash<QString, FocusAssignee>& known) {
  std::vector<AssigneeGroup> groups;
  const auto groupOf = [&groups](const QString& key) -> AssigneeGroup& {
    for (AssigneeGroup& group : groups)
      if (group.key == key) return group;
    groups.push_back({key, {}, std::nullopt, {}});
    return groups.back();
  };
  for (const CalendarItem* item : items) {
    if (item->assigneeUserIds.isEmpty()) {
      groupOf(QString()).items.push_back(item);
      continue;
    }
    QSet<QString> seen;
    for (const QString& id : item->assigneeUserIds) {
      if (seen.contains(id)) continue;
      seen.insert(id);
      groupOf(id).items.push_back(item);
    }
  }
  for (AssigneeGroup& group : groups) {
    const auto found = known.constFind(group.key);
    if (!group.key.isEmpty() && found != known.constEnd()) group.assignee = found.value();
    if (group.key.isEmpty()) group.name = QStringLiteral("Sin responsable");
    else if (group.assignee && !group.assignee->name.isEmpty()) group.name = group.assignee->name;
    else if (group.assignee && !group.assignee->email.isEmpty()) group.name = group.assignee->email;
    else if (group.key == me) group.name = QStringLiteral("Tú");
    else group.name = QStringLiteral("Responsable");
    std::stable_sort(group.items.begin(), group.items.end(), [](const CalendarItem* a, const CalendarItem* b) {
      return lowered(a->title) < lowered(b->title);
    });
  }
  const auto rank = [&me](const AssigneeGroup& g) { return g.key.isEmpty() ? 2 : g.key == me ? 0 : 1; };
  std::stable_sort(groups.begin(), groups.end(), [&](const AssigneeGroup& a, const AssigneeGroup& b) {
    if (rank(a) != rank(b)) return rank(a) < rank(b);
    const QString an = lowered(a.name);
    const QString bn = lowered(b.name);
    if (an != bn) return an < bn;
    return a.key < b.key;
  });
  return groups;
}

QString collapseKey(const QString& me, const std::optional<QString>& focusGroupId, const QString& dateKey,
                    const QString& groupKey) {
  const QChar nul(u'\0');
  return me + nul + focusGroupId.value_or(QStringLiteral("calendar")) + nul + dateKey + nul + groupKey;
}

const QStringList& summaryStates() {
  static const QStringList states = {kPending, kInProgress, kCompleted, kOverdue};
  return states;
}

QString groupHeaderLabel(bool open, const QString& name, const std::vector<int>& stateCounts) {
  static const std::array<std::pair<const char*, const char*>, 4> words = {{{"pendiente", "pendientes"},
                                                                             {"en progreso", "en progreso"},
                                                                             {"completada", "completadas"},
                                                                             {"vencida", "vencidas"}}};
  QStringList parts;
  for (std::size_t i = 0; i < words.size() && i < stateCounts.size(); ++i) {
    const int count = stateCounts[i];
    if (count <= 0) continue;
    parts << QString::number(count) + QLatin1Char(' ') +
                 QString::fromUtf8(count == 1 ? words[i].first : words[i].second);
  }
  return (open ? QStringLiteral("Plegar") : QStringLiteral("Desplegar")) + QStringLiteral(" tareas de ") + name +
         QStringLiteral(": ") + parts.join(QStringLiteral(", "));
}

std::vector<const CalendarItem*> agendaItems(const std::vector<const CalendarItem*>& scoped, const QString& range,
                                            bool embedded, const QDate& today) {
  const QString todayKey = keyFor(today);
  const QString sundayKey = keyFor(today.addDays(7 - today.dayOfWeek()));
  std::vector<std::pair<QString, const CalendarItem*>> keyed;
  for (const CalendarItem* item : scoped) {
    const std::optional<QString> key = dateOf(item->dueDate);
    if (!embedded) {
      if (range == QLatin1String("undated")) {
        if (key) continue;
      } else {
        if (!key) continue;
        if (range == QLatin1String("week") && *key > sundayKey) continue;
        if (*key < todayKey && item->status == kCompleted) continue;
      }
    }
    keyed.emplace_back(key.value_or(QString()), item);
  }
  // By date key as text, an undated item counting as ""; one date keeps the scoped order.
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<const CalendarItem*> out;
  out.reserve(keyed.size());
  for (const auto& entry : keyed) out.push_back(entry.second);
  return out;
}

QStringList agendaSections(const std::vector<const CalendarItem*>& items) {
  QStringList keys;
  for (const CalendarItem* item : items) {
    const QString key = dateOf(item->dueDate).value_or(QString());
    if (keys.isEmpty() || keys.back() != key) keys << key;
  }
  return keys;
}

std::vector<FilterOption> groupFilterOptions(const RowList<CalendarItem>& items, const RowList<TaskGroup>& groups) {
  QSet<QString> used;
  for (const CalendarItem& item : items)
    if (item.groupId) used.insert(*item.groupId);
  std::vector<FilterOption> options{{QString::fromLatin1(kUngrouped), QStringLiteral("Sin grupo"), {}}};
  for (const TaskGroup& group : groups)
    if (used.contains(group.id)) options.push_back({group.id, group.title, {}});
  return options;
}

std::vector<FilterOption> assigneeFilterOptions(const RowList<CalendarItem>& items) {
  std::vector<FilterOption> options{
      {QString::fromLatin1(kUnassigned), QStringLiteral("Sin responsable"), {}},
      {QString::fromLatin1(kOtherAssignees), QStringLiteral("Otras personas (no yo)"),
       QStringLiteral("Asignadas a otros, sin incluirte")}};
  QHash<QString, std::size_t> at;
  for (const CalendarItem& item : items) {
    for (const FocusAssignee& person : item.assignees) {
      if (!item.assigneeUserIds.contains(person.id)) continue;
      FilterOption option{person.id, person.name.isEmpty() ? person.email : person.name, person.email};
      const auto found = at.constFind(person.id);
      if (found == at.constEnd()) {
        at.insert(person.id, options.size());
        options.push_back(std::move(option));
      } else {
        options[found.value()] = std::move(option);
      }
    }
  }
  return options;
}

QString filterSummary(const std::vector<FilterOption>& options, const QSet<QString>& selected,
                      const QString& allLabel) {
  std::vector<const FilterOption*> chosen;
  for (const FilterOption& option : options)
    if (selected.contains(option.id)) chosen.push_back(&option);
  if (chosen.empty()) return allLabel;
  if (chosen.size() == 1) return chosen.front()->label;
  return QString::number(chosen.size()) + QStringLiteral(" seleccionados");
}

bool optionVisible(const FilterOption& option, bool assigneeFilter, const QString& query) {
  if (assigneeFilter &&
      (option.id == QLatin1String(kUnassigned) || option.id == QLatin1String(kOtherAssignees)))
    return true;
  return (option.label + QLatin1Char(' ') + option.subtitle).toLower().contains(query.trimmed().toLower());
}

}  // namespace dravel::calendar
