#include "app/presentation/features/workflow/workflow_view_rules.h"

#include <gtest/gtest.h>

#include "app/models/records/task_document.h"
#include "app/models/records/task_group.h"
#include "app/presentation/features/workflow/zen_subtasks_rules.h"
#include "app/state/controller/dravel_controller.h"
#include "app/ui/foundation/dv_palette.h"
#include "tests/state/controller/demo_controller.h"

namespace dravel {
namespace {

WorkflowItem entry(const char* type, const char* id, WorkflowSection section = WorkflowSection::focus,
                   std::optional<QString> group = std::nullopt) {
  WorkflowItem e;
  e.workflowType = QString::fromLatin1(type);
  e.id = QString::fromLatin1(id);
  e.title = e.id;
  e.section = section;
  e.groupId = std::move(group);
  return e;
}

TaskItem task(const char* id, const char* group, std::optional<QString> sprint = std::nullopt,
              const char* status = "pending") {
  TaskItem t;
  t.id = QString::fromLatin1(id);
  t.title = t.id;
  t.userId = QStringLiteral("ana");
  t.groupId = QString::fromLatin1(group);
  t.sprintId = std::move(sprint);
  t.status = QString::fromLatin1(status);
  return t;
}

TaskGroup group(const char* id) {
  TaskGroup g;
  g.id = QString::fromLatin1(id);
  g.userId = QStringLiteral("ana");
  g.title = g.id;
  return g;
}

Sprint sprint(const char* id, const char* groupId) {
  Sprint s;
  s.id = QString::fromLatin1(id);
  s.groupId = QString::fromLatin1(groupId);
  s.name = s.id;
  return s;
}

TaskDocument document(const char* id, QStringList groups, bool known = true) {
  TaskDocument d;
  d.id = QString::fromLatin1(id);
  d.title = d.id;
  d.linkedGroupIds = std::move(groups);
  d.linkedGroupIdsKnown = known;
  return d;
}

class WorkflowRules : public ::testing::Test {
 protected:
  void SetUp() override {
    controller = test::demoController(clock, QStringLiteral("ana"));
    controller->groups = RowList<TaskGroup>::of({group("g1"), group("g2")});
    controller->sprints = RowList<Sprint>::of({sprint("s1", "g1")});
    controller->tasks = RowList<TaskItem>::of({task("t1", "g1", QStringLiteral("s1")), task("t2", "g2")});
    controller->documents = RowList<TaskDocument>::of(
        {document("d1", {QStringLiteral("g1")}), document("d2", {}, false)});
    controller->documentsError.reset();
    controller->_workflowHiddenSections.clear();
  }
  void flow(std::vector<WorkflowItem> items) { controller->workflowItems = RowList<WorkflowItem>::of(std::move(items)); }
  [[nodiscard]] QStringList ids(const std::vector<const WorkflowItem*>& list) const {
    QStringList out;
    for (const WorkflowItem* e : list) out << e->id;
    return out;
  }

  ManualClock clock;
  std::unique_ptr<DravelController> controller;
};

TEST_F(WorkflowRules, CompanionsFollowTheFlowOrderAndLeaveMissingRefsOut) {
  flow({entry("task", "P"), entry("task", "Q"), entry("task", "R"), entry("task", "S")});
  const QSet<WorkflowRef> selected{{"task", "Q"}, {"task", "S"}, {"task", "gone"}};
  EXPECT_EQ(workflowDragRefs({"task", "S"}, selected, controller->workflowItems),
            (std::vector<WorkflowRef>{{"task", "Q"}, {"task", "S"}}));
  EXPECT_EQ(workflowDragRefs({"task", "P"}, selected, controller->workflowItems),
            (std::vector<WorkflowRef>{{"task", "P"}}));
  EXPECT_EQ(workflowEntryKey(entry("group", "g1")), QStringLiteral("wf-group:g1"));
  EXPECT_EQ(workflowLeaveKey(entry("sprint", "s1")), QStringLiteral("sprint:s1"));
}

TEST(WorkflowGuard, EveryConditionDisablesChanges) {
  // An uncertain action blocks the flow whatever it concerns.
  struct Case {
    bool canMutate, busy, uncertain, expected;
  };
  for (const Case c : {Case{true, false, false, true}, Case{false, false, false, false},
                       Case{true, true, false, false}, Case{true, false, true, false}})
    EXPECT_EQ(workflowEnabled(c.canMutate, c.busy, c.uncertain), c.expected);
}

TEST_F(WorkflowRules, TheSprintFilterIsKeptOnlyForOneShownGroupThatOwnsIt) {
  flow({entry("task", "t1", WorkflowSection::focus, QStringLiteral("g1"))});
  struct Case {
    QSet<QString> groups;
    bool exclude;
    const char* sprintId;
    bool kept;
  };
  const std::vector<Case> cases = {
      {{"g1"}, false, "s1", true},
      {{"g1", "g2"}, false, "s1", false},
      {{"g2"}, false, "s1", false},
      {{"g1"}, true, "s1", false},
      {{"g1"}, false, "gone", false},
      {{"gone", "g1"}, false, "s1", true},  // the unknown group is pruned first
  };
  for (const Case& c : cases) {
    WorkflowBuildInput input;
    input.filter = {c.groups, c.exclude, QString::fromLatin1(c.sprintId)};
    const WorkflowBuild build = buildWorkflow(*controller, input);
    EXPECT_EQ(build.filter.sprintId.has_value(), c.kept) << c.sprintId << " " << c.groups.size();
    EXPECT_FALSE(build.filter.groupIds.contains(QStringLiteral("gone")));
  }
}

TEST_F(WorkflowRules, DocumentsWhoseGroupsAreUnknownAreHiddenWithTheNotice) {
  flow({entry("document", "d1"), entry("document", "d2"), entry("document", "d3"),
        entry("task", "t1", WorkflowSection::focus, QStringLiteral("g1"))});
  WorkflowBuildInput none;
  WorkflowBuild all = buildWorkflow(*controller, none);
  EXPECT_EQ(ids(all.focus), (QStringList{"d1", "d2", "d3", "t1"}));
  EXPECT_FALSE(all.documentsHidden);

  WorkflowBuildInput marked;
  marked.filter.groupIds = {QStringLiteral("g1")};
  WorkflowBuild shown = buildWorkflow(*controller, marked);
  // d2 has linkedGroupIdsKnown false, d3 is not in the list.
  EXPECT_EQ(ids(shown.focus), (QStringList{"d1", "t1"}));
  EXPECT_TRUE(shown.documentsHidden);

  controller->documentsError = QStringLiteral("No se pudieron cargar");
  WorkflowBuild failed = buildWorkflow(*controller, marked);
  EXPECT_EQ(ids(failed.focus), (QStringList{"t1"}));
  EXPECT_TRUE(failed.documentsHidden);
}

TEST_F(WorkflowRules, TheGroupFilterByItsEdgeCases) {
  // g1 owns the sprint s1 and the task t1 in it; t2 is in g2; t3 has no group;
  // d1 is linked to g1 and d2's groups are not known.
  flow({entry("group", "g1"), entry("sprint", "s1", WorkflowSection::focus, QStringLiteral("g1")),
        entry("task", "t1", WorkflowSection::focus, QStringLiteral("g1")),
        entry("task", "t2", WorkflowSection::focus, QStringLiteral("g2")), entry("task", "t3"),
        entry("document", "d1"), entry("document", "d2")});
  struct Case {
    const char* what;
    WorkflowGroupFilter filter;
    QStringList shown;
    bool notice;
    QString label;
    bool sprintKept = false;
  };
  const QString s1 = QStringLiteral("s1");
  const std::vector<Case> cases = {
      {"nothing marked", {}, {"g1", "s1", "t1", "t2", "t3", "d1", "d2"}, false, "Todos los grupos"},
      {"excluding with nothing marked", {{}, true, std::nullopt},
       {"g1", "s1", "t1", "t2", "t3", "d1", "d2"}, false, "Todos los grupos"},
      {"excluding g1 keeps entries without a group", {{"g1"}, true, std::nullopt}, {"t2", "t3"}, true,
       "Excluir: 1"},
      {"showing g1 hides entries without a group", {{"g1"}, false, std::nullopt}, {"g1", "s1", "t1", "d1"}, true,
       "1 grupos seleccionados"},
      {"a sprint hides its group's own entry and documents", {{"g1"}, false, s1}, {"s1", "t1"}, true,
       "1 grupos seleccionados", true},
      {"a deleted group leaves the set", {{"g1", "gone"}, false, std::nullopt}, {"g1", "s1", "t1", "d1"}, true,
       "1 grupos seleccionados"},
      {"only deleted groups: every entry shows", {{"gone"}, false, s1},
       {"g1", "s1", "t1", "t2", "t3", "d1", "d2"}, false, "Todos los grupos"},
      {"a second marked group drops the sprint", {{"g1", "g2"}, false, s1}, {"g1", "s1", "t1", "t2", "d1"}, true,
       "2 grupos seleccionados"},
      {"an unknown sprint is dropped", {{"g1"}, false, QStringLiteral("gone")}, {"g1", "s1", "t1", "d1"}, true,
       "1 grupos seleccionados"},
      {"a sprint of another group is dropped", {{"g2"}, false, s1}, {"t2"}, true, "1 grupos seleccionados"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WorkflowBuildInput input;
    input.filter = c.filter;
    const WorkflowBuild build = buildWorkflow(*controller, input);
    EXPECT_EQ(ids(build.focus), c.shown);
    EXPECT_EQ(build.documentsHidden, c.notice);
    EXPECT_EQ(workflowGroupFilterLabel(static_cast<int>(build.filter.groupIds.size()), build.filter.exclude),
              c.label);
    EXPECT_EQ(build.filter.sprintId.has_value(), c.sprintKept);
    EXPECT_EQ(build.filter.exclude, c.filter.exclude) << "the mode is never pruned";
  }
}

// A build given the previous build's cache splits the flow as a build without
// one does, across changes it follows (rows replaced in place, tasks under a
// sprint filter) and those it must split again for.
TEST_F(WorkflowRules, ACachedBuildSplitsAsAFreshOne) {
  flow({entry("group", "g1"), entry("sprint", "s1", WorkflowSection::focus, QStringLiteral("g1")),
        entry("task", "t1", WorkflowSection::focus, QStringLiteral("g1")),
        entry("task", "t2", WorkflowSection::watch, QStringLiteral("g2")), entry("document", "d1"),
        entry("document", "d2")});
  const auto replaceEntry = [&](std::size_t i, const std::function<void(WorkflowItem&)>& change) {
    WorkflowItem now = controller->workflowItems[i];
    change(now);
    controller->workflowItems = controller->workflowItems.replaced(i, now);
  };
  const auto replaceTask = [&](std::size_t i, const std::function<void(TaskItem&)>& change) {
    TaskItem now = controller->tasks[i];
    change(now);
    controller->tasks = controller->tasks.replaced(i, now);
  };
  WorkflowGroupFilter filter;
  QSet<WorkflowRef> selection;
  struct Step {
    const char* what;
    std::function<void()> change;
  };
  const std::vector<Step> steps = {
      {"nothing changed", [] {}},
      {"an entry renamed", [&] { replaceEntry(2, [](WorkflowItem& e) { e.title = QStringLiteral("otro"); }); }},
      {"a radar entry renamed", [&] { replaceEntry(3, [](WorkflowItem& e) { e.title = QStringLiteral("vigilada"); }); }},
      {"an entry moved to the radar", [&] { replaceEntry(2, [](WorkflowItem& e) { e.section = WorkflowSection::watch; }); }},
      {"a selection", [&] { selection = {{QStringLiteral("task"), QStringLiteral("t2")}, {QStringLiteral("task"), QStringLiteral("gone")}}; }},
      {"a filter on g1 with its sprint", [&] { filter = {{QStringLiteral("g1")}, false, QStringLiteral("s1")}; }},
      {"a task renamed under the sprint filter", [&] { replaceTask(0, [](TaskItem& t) { t.title = QStringLiteral("x"); }); }},
      {"a task leaving the sprint", [&] { replaceTask(0, [](TaskItem& t) { t.sprintId.reset(); }); }},
      {"the task back in the sprint", [&] { replaceTask(0, [](TaskItem& t) { t.sprintId = QStringLiteral("s1"); }); }},
      {"a filter on g1 alone", [&] { filter = {{QStringLiteral("g1")}, false, std::nullopt}; }},
      {"an entry's group changed", [&] { replaceEntry(3, [](WorkflowItem& e) { e.groupId = QStringLiteral("g1"); }); }},
      {"the documents failing", [&] { controller->documentsError = QStringLiteral("sin red"); }},
      {"no filter", [&] { filter = {}; }},
      {"an entry removed", [&] { controller->workflowItems = controller->workflowItems.without([](const WorkflowItem& e) { return e.id == QLatin1String("d2"); }); }},
      {"the radar unsupported", [&] { controller->_workflowWatchEnabled = false; }},
  };
  WorkflowBuildCache cache;
  // A cache whose every build takes the lists of the one before over.
  WorkflowBuildCache handing;
  WorkflowBuild last;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.change();
    const WorkflowBuild cached = buildWorkflow(*controller, {filter, selection, false, 0}, &cache);
    const WorkflowBuild fresh = buildWorkflow(*controller, {filter, selection, false, 0});
    last = buildWorkflow(*controller, {filter, selection, false, 0}, &handing, std::move(last));
    EXPECT_EQ(last.focus, fresh.focus);
    EXPECT_EQ(last.watch, fresh.watch);
    EXPECT_EQ(cached.focus, fresh.focus);
    EXPECT_EQ(cached.watch, fresh.watch);
    EXPECT_EQ(cached.documentsHidden, fresh.documentsHidden);
    EXPECT_EQ(cached.selection, fresh.selection);
    EXPECT_EQ(cached.filter, fresh.filter);
    EXPECT_EQ(cached.count, fresh.count);
    EXPECT_EQ(cached.focusTotal, fresh.focusTotal);
    // The zen cut reads the same lists; a build handed over that is not the cache's last is not taken.
    const WorkflowBuild cut = buildWorkflow(*controller, {filter, selection, true, 1}, &cache);
    EXPECT_EQ(cut.focus, buildWorkflow(*controller, {filter, selection, true, 1}).focus);
    const WorkflowBuild handedCut = buildWorkflow(*controller, {filter, selection, true, 1}, &cache, cached);
    EXPECT_EQ(handedCut.focus, cut.focus);
  }
}

TEST_F(WorkflowRules, SectionsSplitOnlyWhileTheWatchSectionIsSupported) {
  flow({entry("task", "t1"), entry("task", "t2", WorkflowSection::watch)});
  WorkflowBuild split = buildWorkflow(*controller, {});
  EXPECT_TRUE(split.watchSupported);
  EXPECT_EQ(ids(split.focus), QStringList{"t1"});
  EXPECT_EQ(ids(split.watch), QStringList{"t2"});
  EXPECT_EQ(split.count, 2);

  controller->_workflowWatchEnabled = false;
  controller->_workflowHiddenSections = {QStringLiteral("watch")};
  WorkflowBuild one = buildWorkflow(*controller, {});
  EXPECT_FALSE(one.watchSupported);
  EXPECT_EQ(ids(one.focus), (QStringList{"t1", "t2"}));
  EXPECT_TRUE(one.watch.empty());
  EXPECT_EQ(workflowBody(one, false, false, false).kind, WorkflowContentKind::table);
}

TEST_F(WorkflowRules, ZenCutsTheFocusListAndTheLabelCountsAll) {
  flow({entry("task", "a"), entry("task", "b"), entry("task", "c"), entry("task", "d"), entry("task", "e")});
  WorkflowBuildInput input;
  input.zen = true;
  input.zenPrefsLimit = 2;
  const WorkflowBuild build = buildWorkflow(*controller, input);
  EXPECT_EQ(ids(build.focus), (QStringList{"a", "b"}));
  EXPECT_EQ(build.focusTotal, 5);
  EXPECT_EQ(build.count, 2);
  EXPECT_EQ(workflowSectionLabel(WorkflowSection::focus, 2, 5), QStringLiteral("En curso, 2 de 5 elementos"));
  EXPECT_EQ(workflowSectionLabel(WorkflowSection::watch, 1, 1), QStringLiteral("En el radar, 1 elemento"));
  EXPECT_EQ(workflowCountText(0), QStringLiteral("0 elementos en orden"));
}

TEST_F(WorkflowRules, BodyBlocksByContent) {
  flow({entry("task", "t1")});
  WorkflowBuild build = buildWorkflow(*controller, {});
  // An error with entries keeps the content under a retry row.
  WorkflowBody withEntries = workflowBody(build, true, false, false);
  EXPECT_TRUE(withEntries.errorRow);
  EXPECT_EQ(withEntries.kind, WorkflowContentKind::sections);
  EXPECT_EQ(workflowBody(build, true, true, false).kind, WorkflowContentKind::error);
  // The empty watch section shows as the pill in the focus header.
  WorkflowBody pill = workflowBody(build, false, false, false);
  EXPECT_FALSE(pill.watchBlock);
  EXPECT_TRUE(pill.emptyWatchPill);
  EXPECT_TRUE(pill.focusBlock);
  // "En curso" hidden: the empty watch block shows instead.
  controller->_workflowHiddenSections = {QStringLiteral("focus")};
  WorkflowBuild hidden = buildWorkflow(*controller, {});
  EXPECT_EQ(hidden.count, 0);
  WorkflowBody empty = workflowBody(hidden, false, false, false);
  EXPECT_EQ(empty.kind, WorkflowContentKind::sections);
  EXPECT_TRUE(empty.watchBlock);
  EXPECT_FALSE(empty.focusBlock);
  EXPECT_EQ(empty.gap, 0);
  controller->_workflowHiddenSections.clear();
  // Gaps after a watch block with entries.
  flow({entry("task", "t1"), entry("task", "t2", WorkflowSection::watch)});
  WorkflowBuild both = buildWorkflow(*controller, {});
  EXPECT_EQ(workflowBody(both, false, false, false).gap, 24);
  EXPECT_EQ(workflowBody(both, false, false, true).gap, 12);
  // Nothing after the filter.
  WorkflowBuildInput filtered;
  filtered.filter.groupIds = {QStringLiteral("g2")};
  filtered.filter.exclude = false;
  flow({entry("task", "t1", WorkflowSection::focus, QStringLiteral("g1"))});
  EXPECT_EQ(workflowBody(buildWorkflow(*controller, filtered), false, false, false).kind,
            WorkflowContentKind::empty);
}

TEST(WorkflowDeadline, DaysTextsAndIcons) {
  const QDate today(2024, 5, 1);
  struct Case {
    const char* due;
    const char* text;  // null: no pill
    WorkflowDeadlineIcon icon;
    bool muted;
  };
  const std::vector<Case> cases = {
      {"2024-04-30", "Venció hace 1 d", WorkflowDeadlineIcon::overdue, false},
      {"2024-05-01", "Vence hoy", WorkflowDeadlineIcon::overdue, false},
      {"2024-05-02", "Vence mañana", WorkflowDeadlineIcon::near, false},
      {"2024-05-04", "En 3 días", WorkflowDeadlineIcon::near, false},
      {"2024-05-05", "En 4 días", WorkflowDeadlineIcon::week, false},
      {"2024-05-08", "En 7 días", WorkflowDeadlineIcon::week, false},
      {"2024-05-09", "En 8 días", WorkflowDeadlineIcon::later, true},
      {"2024-05-01T10:00", "Vence hoy", WorkflowDeadlineIcon::overdue, false},
      {"2024-02-30", nullptr, {}, false},
      {"2024-1-05", nullptr, {}, false},
      {"2024-05", nullptr, {}, false},
      {"abcd-ef-gh", nullptr, {}, false},
  };
  for (const Case& c : cases) {
    const auto pill = workflowDeadline(QString::fromLatin1(c.due), today);
    if (!c.text) {
      EXPECT_FALSE(pill) << c.due;
      continue;
    }
    ASSERT_TRUE(pill) << c.due;
    EXPECT_EQ(pill->text, QString::fromUtf8(c.text)) << c.due;
    EXPECT_EQ(pill->icon, c.icon) << c.due;
    EXPECT_EQ(pill->muted, c.muted) << c.due;
    if (!c.muted) EXPECT_EQ(pill->color.rgba(), pill->days <= 0 ? 0xFFD0443Au : 0xFFC98A1Bu) << c.due;
  }
  EXPECT_FALSE(workflowDeadline(std::nullopt, today));
  // Four distinct glyphs.
  QSet<QString> icons;
  for (auto icon : {WorkflowDeadlineIcon::overdue, WorkflowDeadlineIcon::near, WorkflowDeadlineIcon::week,
                    WorkflowDeadlineIcon::later})
    icons.insert(workflowDeadlineIconName(icon));
  EXPECT_EQ(icons.size(), 4);
}

TEST_F(WorkflowRules, ProgressByType) {
  TaskItem trashed = task("t3", "g2");
  trashed.subtasks = std::vector<Subtask>(2);
  (*trashed.subtasks)[0].status = QStringLiteral("trash");
  (*trashed.subtasks)[1].status = QStringLiteral("trash");
  TaskItem mixed = task("t4", "g2");
  mixed.subtasks = std::vector<Subtask>(3);
  (*mixed.subtasks)[0].status = QStringLiteral("completed");
  (*mixed.subtasks)[2].status = QStringLiteral("trash");
  controller->tasks = RowList<TaskItem>::of({task("t1", "g1", QStringLiteral("s1")), task("t2", "g1"), trashed, mixed});
  controller->groups = RowList<TaskGroup>::of({group("g1"), group("g2"), group("g3")});
  const auto units = [&](const WorkflowItem& e) {
    const TaskItem* t = controller->tasks.byId(e.id);
    return workflowProgressUnits(*controller, e, t);
  };
  const auto g1 = units(entry("group", "g1"));
  ASSERT_TRUE(g1);
  EXPECT_EQ(g1->done, 0);
  EXPECT_EQ(g1->total, 2);
  EXPECT_FALSE(units(entry("group", "g3")));  // "Sin tareas"
  EXPECT_FALSE(units(entry("document", "d1")));
  EXPECT_FALSE(units(entry("task", "t3")));  // all subtasks trashed
  const auto t4 = units(entry("task", "t4"));
  ASSERT_TRUE(t4);
  EXPECT_EQ(t4->done, 1);
  EXPECT_EQ(t4->total, 2);
  EXPECT_EQ(workflowProgressTooltip(entry("task", "t4"), *t4), QStringLiteral("1 de 2 subtareas completadas"));
  const auto s1 = units(entry("sprint", "s1"));
  ASSERT_TRUE(s1);
  EXPECT_EQ(s1->total, 1);
  EXPECT_EQ(workflowProgressTooltip(entry("sprint", "s1"), *s1), QStringLiteral("0 de 1 tareas completadas"));
}

TEST(WorkflowProgressText, PercentRoundedAndTheCountOnlyWhereAGroupOrSprintFillsItsRow) {
  const struct {
    const char* type;
    int done;
    int total;
    bool fillsRow;
    const char* text;
  } cases[] = {
      {"task", 1, 3, true, "33%"},      {"task", 2, 3, false, "67%"},
      {"group", 3, 4, true, "3/4 tareas · 75%"}, {"group", 3, 4, false, "75%"},
      {"sprint", 1, 8, true, "1/8 tareas · 13%"}, {"document", 0, 5, true, "0/5 tareas · 0%"},
      {"sprint", 5, 5, false, "100%"},
  };
  for (const auto& c : cases) {
    WorkflowItem e;
    e.workflowType = QString::fromLatin1(c.type);
    e.id = QStringLiteral("x");
    EXPECT_EQ(workflowProgressText(e, {c.done, c.total}, c.fillsRow), QString::fromUtf8(c.text))
        << c.type << " " << c.done << "/" << c.total;
  }
}

TEST_F(WorkflowRules, ChipsFollowTheCatalogueOrderWithTheSprintLast) {
  FocusTag a, b, c;
  a.id = QStringLiteral("a");
  b.id = QStringLiteral("b");
  c.id = QStringLiteral("c");
  controller->tags = RowList<FocusTag>::of({a, b, c});
  TaskDocument d = document("d1", {QStringLiteral("g2"), QStringLiteral("g1"), QStringLiteral("gone")});
  d.tagIds = QStringList{"c", "zzz", "a"};
  controller->documents = RowList<TaskDocument>::of({d});
  QStringList tagIds;
  for (const FocusTag* tag : workflowTagChips(*controller, entry("document", "d1"), nullptr)) tagIds << tag->id;
  EXPECT_EQ(tagIds, (QStringList{"a", "c"}));
  QStringList groupIds;
  for (const TaskGroup* g : workflowGroupChips(*controller, entry("document", "d1"))) groupIds << g->id;
  EXPECT_EQ(groupIds, (QStringList{"g1", "g2"}));
  // A task whose group is gone and that has a sprint title shows only the sprint chip.
  WorkflowItem lone = entry("task", "t9", WorkflowSection::focus, QStringLiteral("gone"));
  lone.sprintTitle = QStringLiteral(" Sprint 4 ");
  EXPECT_TRUE(workflowGroupChips(*controller, lone).empty());
  EXPECT_EQ(workflowSprintChip(lone), QStringLiteral("Sprint 4"));
  lone.sprintTitle = QStringLiteral("   ");
  EXPECT_FALSE(workflowSprintChip(lone));
}

TEST(WorkflowPreview, NotesAtSixHundredAndSixHundredForty) {
  WorkflowItem e = entry("task", "t1");
  EXPECT_FALSE(workflowNoteLine(e, 1280));
  e.noteText = QStringLiteral("Revisar");
  e.noteCreatedAt = QStringLiteral("2024-05-01T12:00:00Z");
  const auto narrow = workflowNoteLine(e, 600);
  ASSERT_TRUE(narrow);
  EXPECT_EQ(narrow->author, QStringLiteral("Usuario"));
  EXPECT_TRUE(narrow->date.isEmpty());
  const auto wide = workflowNoteLine(e, 640);
  ASSERT_TRUE(wide);
  EXPECT_FALSE(wide->date.isEmpty());
  e.noteAuthor = QStringLiteral("Ana");
  e.noteOriginKind = QStringLiteral("agent");
  EXPECT_EQ(workflowNoteLine(e, 640)->author, QStringLiteral("IA de Olmar"));
  EXPECT_TRUE(workflowNoteLine(e, 640)->agent);
}

TEST(WorkflowPreview, MarkupReadsAsText) {
  EXPECT_EQ(workflowDocumentPreview(QStringLiteral("<p>uno</p><p>dos</p>")), QStringLiteral("uno dos"));
  EXPECT_EQ(workflowDocumentPreview(QStringLiteral("uno<br>dos")), QStringLiteral("uno dos"));
  EXPECT_EQ(workflowDocumentPreview(QStringLiteral("<p>  </p>")), QStringLiteral("Sin contenido"));
  EXPECT_EQ(workflowDescriptionText(QStringLiteral("<p>Notas</p><p>del   equipo</p>")),
            QStringLiteral("Notas del equipo"));
  EXPECT_EQ(workflowDescriptionText(QStringLiteral("a < b y c > d")), QStringLiteral("a < b y c > d"));
  // 160 user-perceived characters: a flag is one of them.
  QString longText;
  for (int i = 0; i < 200; ++i) longText += QStringLiteral("🇪🇸");
  const QString cut = workflowDocumentPreview(longText);
  EXPECT_EQ(cut, longText.left(160 * 4));
}

TEST_F(WorkflowRules, DocumentCardsWithoutContent) {
  EXPECT_EQ(workflowDocumentPreview(*controller, QStringLiteral("gone")), QStringLiteral("Sin contenido"));
  EXPECT_EQ(workflowUrgencyLabel(workflowCardUrgency(*controller, entry("document", "gone"), nullptr)),
            QStringLiteral("Baja"));
}

TEST(WorkflowTimelineRules, OneAndThreeCards) {
  const WorkflowTimeline single = workflowTimeline(0, 1, false);
  EXPECT_FALSE(single.line);
  EXPECT_EQ(single.gapBelow, 0);
  const WorkflowTimeline first = workflowTimeline(0, 3, false);
  EXPECT_TRUE(first.line);
  EXPECT_EQ(first.lineTop, 22);
  EXPECT_FALSE(first.lineLength);
  EXPECT_EQ(first.gapBelow, 16);
  const WorkflowTimeline middle = workflowTimeline(1, 3, true);
  EXPECT_EQ(middle.lineTop, 0);
  EXPECT_FALSE(middle.lineLength);
  EXPECT_EQ(middle.gapBelow, 22);
  const WorkflowTimeline last = workflowTimeline(2, 3, false);
  EXPECT_EQ(last.lineLength, 12);
  EXPECT_EQ(last.gapBelow, 0);
}

TEST_F(WorkflowRules, OpenTargetsAndTheInformationDialog) {
  controller->sprints = RowList<Sprint>::of({sprint("s1", "g1"), sprint("orphan", "revoked")});
  struct Case {
    WorkflowItem e;
    double width;
    WorkflowOpenKind kind;
    const char* label;
  };
  const std::vector<Case> cases = {
      {entry("sprint", "s1"), 1280, WorkflowOpenKind::focusSprint, ""},
      {entry("sprint", "orphan"), 1280, WorkflowOpenKind::unavailable, "Este sprint"},
      {entry("group", "g1"), 1280, WorkflowOpenKind::focusGroup, ""},
      {entry("group", "gone"), 1280, WorkflowOpenKind::unavailable, "Este grupo"},
      {entry("document", "d1"), 640, WorkflowOpenKind::documentTab, ""},
      {entry("document", "d1"), 639, WorkflowOpenKind::documentReader, ""},
      {entry("document", "gone"), 1280, WorkflowOpenKind::unavailable, "Este documento"},
      {entry("task", "unloaded"), 1280, WorkflowOpenKind::info, ""},
  };
  for (const Case& c : cases) {
    const WorkflowOpen open = workflowOpenTarget(*controller, c.e, c.width);
    EXPECT_EQ(open.kind, c.kind) << c.e.id.toStdString();
    EXPECT_EQ(open.unavailableLabel, QString::fromLatin1(c.label));
  }
  EXPECT_EQ(workflowUnavailableText(QStringLiteral("Este grupo")),
            QStringLiteral("Este grupo ya no está disponible o no tienes permiso."));
  WorkflowItem e = entry("task", "x");
  e.title = QStringLiteral("Informe");
  e.groupTitle = QStringLiteral("Ventas");
  e.noteText = QStringLiteral("Falta la firma");
  const WorkflowInfo info = workflowInfo(e);
  EXPECT_EQ(info.title, QStringLiteral("Informe"));
  EXPECT_EQ(info.lines, (QStringList{"Tarea", "Grupo: Ventas", "Falta la firma"}));
  const WorkflowInfo gone = workflowInfo(std::nullopt);
  EXPECT_EQ(gone.title, QStringLiteral("Acceso no disponible"));
  EXPECT_EQ(gone.lines, QStringList{"Este elemento ya no está disponible."});
}

}  // namespace
}  // namespace dravel
