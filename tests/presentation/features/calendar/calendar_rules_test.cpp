// The calendar's rules as tables: keys, states, scoping, the grid's days,
// periods, the strip's summary, groups, the agenda and the filter options.
#include <gtest/gtest.h>

#include "app/presentation/features/calendar/calendar_rules.h"

namespace dravel::calendar {
namespace {

const QString kMe = QStringLiteral("me");
const QString kToday = QStringLiteral("2026-03-04");  // a Wednesday

struct ItemSpec {
  const char* id;
  const char* status = "pending";
  std::optional<const char*> due = std::nullopt;
  const char* owner = "me";
  QStringList assignees = {};
  std::optional<const char*> group = std::nullopt;
  const char* title = nullptr;
};

CalendarItem item(const ItemSpec& spec) {
  CalendarItem out;
  out.id = QString::fromUtf8(spec.id);
  out.status = QString::fromUtf8(spec.status);
  if (spec.due) out.dueDate = QString::fromUtf8(*spec.due);
  out.userId = QString::fromUtf8(spec.owner);
  out.assigneeUserIds = spec.assignees;
  for (const QString& id : spec.assignees) out.assignees.push_back(FocusAssignee{id, id.toUpper(), id + "@x.com", {}});
  if (spec.group) out.groupId = QString::fromUtf8(*spec.group);
  out.title = spec.title ? QString::fromUtf8(spec.title) : out.id;
  out.canEdit = true;
  return out;
}

QStringList idsOf(const std::vector<const CalendarItem*>& items) {
  QStringList ids;
  for (const CalendarItem* i : items) ids << i->id;
  return ids;
}

std::vector<const CalendarItem*> pointersTo(const std::vector<CalendarItem>& items) {
  std::vector<const CalendarItem*> out;
  for (const CalendarItem& i : items) out.push_back(&i);
  return out;
}

TEST(CalendarRulesTest, KeysAndValidDates) {
  struct Case {
    std::optional<const char*> due;
    std::optional<const char*> key;
    std::optional<const char*> valid;
  };
  const Case cases[] = {
      {"2026-03-04T10:00:00.000Z", "2026-03-04", "2026-03-04"},
      {"2026-02-30", "2026-02-30", std::nullopt},
      {"2026-2-3", std::nullopt, std::nullopt},
      {"2026-02-3x0", "2026-02-3x", std::nullopt},
      {std::nullopt, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.due.value_or("none"));
    const std::optional<QString> due = c.due ? std::optional(QString::fromUtf8(*c.due)) : std::nullopt;
    EXPECT_EQ(dateOf(due), c.key ? std::optional(QString::fromUtf8(*c.key)) : std::nullopt);
    EXPECT_EQ(validDate(due), c.valid ? std::optional(QString::fromUtf8(*c.valid)) : std::nullopt);
  }
  EXPECT_EQ(keyFor(QDate(2026, 3, 4)), QStringLiteral("2026-03-04"));
}

TEST(CalendarRulesTest, CalendarState) {
  struct Case {
    const char* status;
    std::optional<const char*> due;
    const char* state;
  };
  const Case cases[] = {
      {"completed", "2026-03-03", "completed"},  {"pending", "2026-03-03", "overdue"},
      {"in_progress", "2026-03-03", "overdue"},  {"in_progress", "2026-03-05", "in_progress"},
      {"pending", "2026-03-04", "pending"},      {"trash", std::nullopt, "pending"},
      {"pending", "2026-02-30", "pending"},      {"blocked", "2026-03-10", "pending"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.status) + " " + c.due.value_or("none"));
    EXPECT_EQ(calendarState(item({.id = "a", .status = c.status, .due = c.due}), kToday), QString::fromUtf8(c.state));
  }
}

TEST(CalendarRulesTest, WhichItemsAPageShows) {
  const RowList<CalendarItem> items = RowList<CalendarItem>::of({
      item({.id = "mine-unassigned"}),
      item({.id = "mine-assigned-to-others", .assignees = {"ana"}}),
      item({.id = "assigned-to-me", .owner = "ana", .assignees = {"me"}}),
      item({.id = "others-with-me", .owner = "ana", .assignees = {"me", "beto"}}),
      item({.id = "late-pending", .due = "2026-03-03", .group = "g1", .title = "Informe mensual"}),
      item({.id = "late-in-progress", .status = "in_progress", .due = "2026-03-03", .group = "g2"}),
      item({.id = "trashed", .status = "trash"}),
      item({.id = "foreign", .owner = "ana", .assignees = {"beto"}}),
  });
  struct Case {
    const char* name;
    std::function<void(CalendarFilters&)> set;
    QString mode;
    QStringList ids;
  };
  const auto all = [](CalendarFilters& f) { f.onlyMine = false; };
  const std::vector<Case> cases = {
      {"mine: unassigned and owned, or assigned to me",
       [](CalendarFilters&) {},
       QStringLiteral("month"),
       {"mine-unassigned", "assigned-to-me", "others-with-me", "late-pending", "late-in-progress"}},
      {"everyone's but the trash", all, QStringLiteral("month"),
       {"mine-unassigned", "mine-assigned-to-others", "assigned-to-me", "others-with-me", "late-pending",
        "late-in-progress", "foreign"}},
      {"unassigned only",
       [&](CalendarFilters& f) { all(f); f.assigneeFilter = {QStringLiteral("unassigned")}; },
       QStringLiteral("month"),
       {"mine-unassigned", "late-pending", "late-in-progress"}},
      {"others, none of them me",
       [&](CalendarFilters& f) { all(f); f.assigneeFilter = {QStringLiteral("other_assignees")}; },
       QStringLiteral("month"),
       {"mine-assigned-to-others", "foreign"}},
      {"a user id, whoever else is assigned",
       [&](CalendarFilters& f) { all(f); f.assigneeFilter = {QStringLiteral("beto")}; },
       QStringLiteral("month"),
       {"others-with-me", "foreign"}},
      {"a group and the ungrouped",
       [&](CalendarFilters& f) { all(f); f.groupFilter = {QStringLiteral("g1")}; },
       QStringLiteral("month"),
       {"late-pending"}},
      {"overdue", [](CalendarFilters& f) { f.statusFilter = QStringLiteral("overdue"); }, QStringLiteral("month"),
       {"late-pending", "late-in-progress"}},
      {"pending takes the late pending one",
       [](CalendarFilters& f) { f.statusFilter = QStringLiteral("pending"); },
       QStringLiteral("month"),
       {"mine-unassigned", "assigned-to-me", "others-with-me", "late-pending"}},
      {"in progress: the late one only in the agenda",
       [](CalendarFilters& f) { f.statusFilter = QStringLiteral("in_progress"); },
       QStringLiteral("month"),
       {}},
      {"in progress in the agenda",
       [](CalendarFilters& f) { f.statusFilter = QStringLiteral("in_progress"); },
       QStringLiteral("agenda"),
       {"late-in-progress"}},
      {"a search with blanks and capitals",
       [](CalendarFilters& f) { f.search = QStringLiteral("  Informe "); },
       QStringLiteral("month"),
       {"late-pending"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CalendarFilters filters;
    c.set(filters);
    EXPECT_EQ(idsOf(scopedItems(items, kMe, filters, c.mode, kToday)), c.ids);
  }
}

TEST(CalendarRulesTest, AFilterIdTheServerReplacedStillFilters) {
  const RowList<CalendarItem> items =
      RowList<CalendarItem>::of({item({.id = "a", .group = "g-server"}), item({.id = "b", .group = "g2"})});
  CalendarFilters filters;
  filters.groupFilter = {QStringLiteral("tmp_1")};
  const auto resolve = [](const QString& id) { return id == u"tmp_1" ? QStringLiteral("g-server") : id; };
  EXPECT_EQ(idsOf(scopedItems(items, kMe, filters, QStringLiteral("month"), kToday, resolve)), QStringList{"a"});
}

TEST(CalendarRulesTest, TheGridsDaysAndThePeriods) {
  const std::vector<QDate> february = monthDays(QDate(2027, 2, 1));
  ASSERT_EQ(february.size(), 42u);
  EXPECT_EQ(february[0], QDate(2027, 2, 1));
  EXPECT_EQ(february[27], QDate(2027, 2, 28));
  EXPECT_EQ(february[28], QDate(2027, 3, 1));
  EXPECT_EQ(february[41], QDate(2027, 3, 14));
  const std::vector<QDate> march = monthDays(QDate(2026, 3, 1));
  EXPECT_EQ(march[0], QDate(2026, 2, 23));
  EXPECT_EQ(march[6], QDate(2026, 3, 1));

  const Period january{QDate(2026, 1, 1), QDate(2026, 1, 31)};
  const Period february26 = stepPeriod(QStringLiteral("month"), january, 1);
  EXPECT_EQ(february26.visibleMonth, QDate(2026, 2, 1));
  EXPECT_EQ(february26.selectedDay, QDate(2026, 2, 1));
  EXPECT_EQ(periodTitle(QStringLiteral("month"), february26.visibleMonth, february26.selectedDay),
            QStringLiteral("Febrero de 2026"));
  const Period week = stepPeriod(QStringLiteral("week"), {QDate(2026, 3, 1), QDate(2026, 3, 27)}, 1);
  EXPECT_EQ(week.selectedDay, QDate(2026, 4, 3));
  EXPECT_EQ(week.visibleMonth, QDate(2026, 4, 1));
  EXPECT_EQ(periodTitle(QStringLiteral("week"), week.visibleMonth, week.selectedDay),
            QStringLiteral("30 de Mar – 5 de Abr de 2026"));
  EXPECT_EQ(stepPeriod(QStringLiteral("agenda"), week, -1).selectedDay, QDate(2026, 3, 27));
}

TEST(CalendarRulesTest, TheStripsSummaryAndLabel) {
  const DravelPalette palette = DravelPalette::named(QStringLiteral("light"));
  CustomStatus review{QStringLiteral("cs-review"), kMe, QStringLiteral("Revisión"), QStringLiteral("in_progress"),
                      false, QStringLiteral("#3366ff"), QStringLiteral("eye"), 0};
  CustomStatus qa{QStringLiteral("cs-qa"), kMe, QStringLiteral("QA"), QStringLiteral("in_progress"),
                  false, QStringLiteral("#aa33ff"), QStringLiteral("bug"), 1};
  const std::vector<CustomStatus> statuses = {review, qa};
  const auto summaryOf = [&](std::vector<CalendarItem> items, const QString& day) {
    std::vector<const CalendarItem*> pointers;
    std::vector<ItemVisual> visuals;
    for (const CalendarItem& i : items) pointers.push_back(&i);
    for (const CalendarItem& i : items) visuals.push_back(visualOf(palette, statuses, i, nullptr, kToday));
    return weekSummary(pointers, visuals, day, kToday);
  };
  {
    const auto summary = summaryOf({item({.id = "p", .due = "2026-03-02"}),
                                    item({.id = "c", .status = "completed", .due = "2026-03-02"})},
                                   QStringLiteral("2026-03-02"));
    ASSERT_EQ(summary.size(), 2u);
    EXPECT_EQ(summary[0].name, QStringLiteral("Vencida"));
    EXPECT_EQ(summary[0].color, QColor::fromRgba(kOverdueRed));
    EXPECT_EQ(summary[1].name, QStringLiteral("Completada"));
    EXPECT_EQ(weekDayLabel(QDate(2026, 3, 2), 2, summary, false),
              QStringLiteral("Lun, 2 de Marzo, 2 tareas (1 Vencida, 1 Completada)"));
  }
  {
    CalendarItem a = item({.id = "a", .status = "in_progress", .due = "2026-03-05"});
    CalendarItem b = a;
    b.id = QStringLiteral("b");
    a.customStatusId = review.id;
    b.customStatusId = qa.id;
    CalendarItem c = a;
    c.id = QStringLiteral("c");
    EXPECT_EQ(summaryOf({a, b}, QStringLiteral("2026-03-05")).size(), 2u) << "two statuses of one category";
    const auto twice = summaryOf({a, c}, QStringLiteral("2026-03-05"));
    ASSERT_EQ(twice.size(), 1u);
    EXPECT_EQ(twice[0].count, 2);
    EXPECT_EQ(twice[0].name, QStringLiteral("Revisión"));
  }
  EXPECT_EQ(weekDayLabel(QDate(2026, 3, 4), 1, {}, true), QStringLiteral("Mié, 4 de Marzo, 1 tarea, hoy"));
}

TEST(CalendarRulesTest, AStatusOfAnotherCategoryIsDroppedAndAnOverdueOneTurnsRed) {
  const DravelPalette palette = DravelPalette::named(QStringLiteral("dark"));
  CalendarItem late = item({.id = "l", .due = "2026-03-01"});
  ItemVisual visual = visualOf(palette, {}, late, nullptr, kToday);
  EXPECT_TRUE(visual.overdue);
  EXPECT_EQ(visual.visual.label, QStringLiteral("Vencida"));
  EXPECT_EQ(visual.visual.icon, QStringLiteral("alert-circle"));
  // The row's own embedded status serves when the catalogue lacks it; a category mismatch drops it.
  CalendarItem embedded = item({.id = "e", .status = "completed"});
  embedded.customStatusId = QStringLiteral("cs-x");
  embedded.customStatus = CustomStatus{QStringLiteral("cs-x"), kMe, QStringLiteral("Hecha"), QStringLiteral("completed"),
                                       false, QStringLiteral("#123456"), std::nullopt, 0};
  EXPECT_EQ(visualOf(palette, {}, embedded, nullptr, kToday).visual.label, QStringLiteral("Hecha"));
  embedded.status = QStringLiteral("pending");
  EXPECT_EQ(visualOf(palette, {}, embedded, nullptr, kToday).visual.label, QStringLiteral("Pendiente"));
}

TEST(CalendarRulesTest, InitialsTakeWholeCharacters) {
  EXPECT_EQ(initialsOf(QStringLiteral("  ana   maría ")), QStringLiteral("AM"));
  EXPECT_EQ(initialsOf(QStringLiteral("ana")), QStringLiteral("AN"));
  EXPECT_EQ(initialsOf(QStringLiteral("a")), QStringLiteral("A"));
  EXPECT_EQ(initialsOf(QStringLiteral("😀ana")), QStringLiteral("😀A"));
  EXPECT_EQ(initialsOf(QString::fromUtf8("e\u0301mile")), QString::fromUtf8("E\u0301M"));
}

TEST(CalendarRulesTest, AssigneeGroupsOrderAndNames) {
  std::vector<CalendarItem> items = {
      item({.id = "both", .assignees = {"me", "zoe"}, .title = "Beta"}),
      item({.id = "alpha", .assignees = {"me"}, .title = "alfa"}),
      item({.id = "nobody", .title = "Suelta"}),
      item({.id = "bea", .assignees = {"bea"}}),
      item({.id = "ghost", .assignees = {"ghost"}}),
  };
  items[4].assignees.clear();
  std::vector<const CalendarItem*> pointers;
  for (const CalendarItem& i : items) pointers.push_back(&i);
  QHash<QString, FocusAssignee> known = knownAssignees(pointers);
  known.remove(kMe);
  const std::vector<AssigneeGroup> groups = assigneeGroups(pointers, kMe, known);
  QStringList order;
  for (const AssigneeGroup& g : groups) order << g.key + QLatin1Char('=') + g.name;
  EXPECT_EQ(order, (QStringList{"me=Tú", "bea=BEA", "ghost=Responsable", "zoe=ZOE", "=Sin responsable"}));
  ASSERT_EQ(groups[0].items.size(), 2u);
  EXPECT_EQ(groups[0].items[0]->id, QStringLiteral("alpha")) << "by lower-cased title";
  EXPECT_EQ(groups[3].items[0]->id, QStringLiteral("both")) << "listed under each assignee";

  EXPECT_EQ(groupHeaderLabel(false, QStringLiteral("Sin responsable"), {1, 0, 0, 2}),
            QStringLiteral("Desplegar tareas de Sin responsable: 1 pendiente, 2 vencidas"));
  EXPECT_EQ(collapseKey(kMe, std::nullopt, QStringLiteral("2026-03-02"), QStringLiteral("bea")),
            QStringLiteral("me") + QChar(0) + "calendar" + QChar(0) + "2026-03-02" + QChar(0) + "bea");
  EXPECT_NE(collapseKey(kMe, std::nullopt, QStringLiteral("2026-03-02"), QStringLiteral("bea")),
            collapseKey(kMe, std::nullopt, QStringLiteral("2026-03-03"), QStringLiteral("bea")));
}

TEST(CalendarRulesTest, TheAgendaOnAWednesday) {
  const std::vector<CalendarItem> rows = {
      item({.id = "apr12", .due = "2026-04-12"}),
      item({.id = "late", .due = "2026-03-02"}),
      item({.id = "late-done", .status = "completed", .due = "2026-03-02"}),
      item({.id = "undated"}),
      item({.id = "sunday", .due = "2026-03-08"}),
  };
  const std::vector<const CalendarItem*> scoped = pointersTo(rows);
  const QDate wednesday(2026, 3, 4);
  EXPECT_EQ(idsOf(agendaItems(scoped, QStringLiteral("all"), false, wednesday)),
            (QStringList{"late", "sunday", "apr12"}));
  EXPECT_EQ(idsOf(agendaItems(scoped, QStringLiteral("week"), false, wednesday)), (QStringList{"late", "sunday"}));
  EXPECT_EQ(idsOf(agendaItems(scoped, QStringLiteral("undated"), false, wednesday)), QStringList{"undated"});
  const std::vector<const CalendarItem*> embedded = agendaItems(scoped, QStringLiteral("week"), true, wednesday);
  EXPECT_EQ(idsOf(embedded), (QStringList{"undated", "late", "late-done", "sunday", "apr12"}));
  EXPECT_EQ(agendaSections(embedded), (QStringList{"", "2026-03-02", "2026-03-08", "2026-04-12"}));
}

TEST(CalendarRulesTest, TheFilterOptionsAndSummaries) {
  TaskGroup g1;
  g1.id = QStringLiteral("g1");
  g1.title = QStringLiteral("Obra");
  TaskGroup g2 = g1;
  g2.id = QStringLiteral("g2");
  g2.title = QStringLiteral("Vacía");
  const RowList<CalendarItem> items = RowList<CalendarItem>::of({
      item({.id = "a", .assignees = {"bea"}, .group = "g1"}),
      item({.id = "b", .assignees = {"al"}}),
  });
  const std::vector<FilterOption> groups = groupFilterOptions(items, RowList<TaskGroup>::of({g1, g2}));
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(groups[0].label, QStringLiteral("Sin grupo"));
  EXPECT_EQ(groups[1].id, QStringLiteral("g1")) << "a group without calendar items is not offered";
  const std::vector<FilterOption> people = assigneeFilterOptions(items);
  ASSERT_EQ(people.size(), 4u);
  EXPECT_EQ(people[2].id, QStringLiteral("bea"));
  EXPECT_EQ(people[3].label, QStringLiteral("AL"));
  EXPECT_TRUE(optionVisible(people[0], true, QStringLiteral("zzz")));
  EXPECT_TRUE(optionVisible(people[2], true, QStringLiteral("BEA@X")));
  EXPECT_FALSE(optionVisible(people[3], true, QStringLiteral("bea")));

  // Only the chosen ids that an option offers count: "g2" has no calendar
  // items and "gone" no group, yet both stay in the selection.
  struct Summary {
    QSet<QString> chosen;
    const char* text;
  };
  const QString obra = g1.id, empty = g2.id, gone = QStringLiteral("gone"),
                ungrouped = QStringLiteral("ungrouped");
  for (const Summary& c :
       {Summary{{}, "Todos los grupos"}, Summary{{obra}, "Obra"},
        Summary{{obra, ungrouped}, "2 seleccionados"}, Summary{{obra, ungrouped, gone}, "2 seleccionados"},
        Summary{{obra, empty}, "Obra"}, Summary{{empty, gone}, "Todos los grupos"}}) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(filterSummary(groups, c.chosen, QStringLiteral("Todos los grupos")), QString::fromUtf8(c.text));
  }
}

}  // namespace
}  // namespace dravel::calendar
