#include "app/presentation/features/focus/focus_rules.h"

#include <gtest/gtest.h>

#include "app/presentation/features/focus/focus_board.h"
#include "tests/state/controller/demo_controller.h"

namespace dravel {
namespace {

CustomStatus status(const char* id, const char* name, const char* category, std::int64_t order,
                    bool isDefault = false, std::optional<QString> color = std::nullopt) {
  CustomStatus s;
  s.id = QString::fromLatin1(id);
  s.name = QString::fromUtf8(name);
  s.category = QString::fromLatin1(category);
  s.userId = QStringLiteral("ana");
  s.order = order;
  s.isDefault = isDefault;
  s.color = std::move(color);
  return s;
}

TaskItem task(const char* id, const char* statusName, std::optional<QString> custom = std::nullopt,
              const char* group = "g1") {
  TaskItem t;
  t.id = QString::fromLatin1(id);
  t.title = t.id;
  t.userId = QStringLiteral("ana");
  t.groupId = QString::fromLatin1(group);
  t.status = QString::fromLatin1(statusName);
  t.customStatusId = std::move(custom);
  return t;
}

class FocusColumns : public ::testing::Test {
 protected:
  void SetUp() override {
    controller = test::demoController(clock, QStringLiteral("ana"));
    TaskGroup g;
    g.id = QStringLiteral("g1");
    g.userId = QStringLiteral("ana");
    g.title = QStringLiteral("Uno");
    controller->groups = RowList<TaskGroup>::of({g});
  }
  void extended(std::vector<CustomStatus> statuses) {
    controller->statuses = RowList<CustomStatus>::of(std::move(statuses));
    controller->sharedConfig["focusSubcategoriesEnabled"] = true;
  }
  [[nodiscard]] std::vector<FocusCol> cols() const {
    return focusCols(*controller, controller->groups.byId(QStringLiteral("g1")), palette);
  }
  [[nodiscard]] static QStringList labels(const std::vector<FocusCol>& columns) {
    QStringList out;
    for (const FocusCol& c : columns) out << c.label + (c.primary ? QStringLiteral("*") : QString());
    return out;
  }
  [[nodiscard]] QStringList idsIn(const QString& columnId, const std::vector<TaskItem>& tasks) const {
    const std::vector<FocusCol> columns = cols();
    QStringList out;
    for (const FocusCol& c : columns)
      if (c.id == columnId)
        for (const TaskItem& t : focusColTasks(columns, c, tasks)) out << t.id;
    return out;
  }

  ManualClock clock;
  std::unique_ptr<DravelController> controller;
  DravelPalette palette = DravelPalette::named(QStringLiteral("light"));
};

TEST_F(FocusColumns, FollowTheCategoriesAndTheOwnersStatuses) {
  struct Case {
    const char* name;
    std::vector<CustomStatus> statuses;
    bool on;
    QStringList expected;
  };
  const std::vector<Case> cases{
      {"custom statuses off", {status("a", "A", "in_progress", 1)}, false,
       {"Pendientes*", "En progreso*", "Completadas*"}},
      {"two in progress, order then first as primary",
       {status("a", "A", "in_progress", 1), status("b", "B", "in_progress", 0)},
       true,
       {"Pendientes*", "B*", "A", "Completadas*"}},
      {"the default is primary",
       {status("a", "A", "in_progress", 1, true), status("b", "B", "in_progress", 0)},
       true,
       {"Pendientes*", "B", "A*", "Completadas*"}},
      {"equal orders by name",
       {status("z", "Zeta", "pending", 3), status("m", "Eme", "pending", 3)},
       true,
       {"Eme*", "Zeta", "En progreso*", "Completadas*"}},
  };
  for (const Case& c : cases) {
    controller->statuses = RowList<CustomStatus>::of(c.statuses);
    controller->sharedConfig["focusSubcategoriesEnabled"] = c.on;
    EXPECT_EQ(labels(cols()), c.expected) << c.name;
  }
}

TEST_F(FocusColumns, ColoursComeFromTheCategoryUnlessTheStatusHasItsOwn) {
  extended({status("a", "A", "in_progress", 0, true, QStringLiteral("#FF0000")),
            status("b", "B", "in_progress", 1, false, QStringLiteral("#00FF00")),
            status("c", "C", "in_progress", 2, false, QStringLiteral("#zz"))});
  const std::vector<FocusCol> columns = cols();
  EXPECT_EQ(columns[1].color, palette.accent);
  EXPECT_EQ(columns[2].color, QColor(0, 255, 0));
  EXPECT_EQ(columns[3].color, QColor(0x5B, 0x4B, 0xD6));
  EXPECT_EQ(columns[4].color, QColor(0x2F, 0x8F, 0x5B));
}

TEST_F(FocusColumns, TasksFallIntoTheirColumnOrThePrimaryOne) {
  extended({status("a", "A", "in_progress", 1), status("b", "B", "in_progress", 0)});
  CustomStatus foreign = status("x", "Ajeno", "in_progress", 0);
  foreign.userId = QStringLiteral("beto");
  controller->statuses = RowList<CustomStatus>::of({status("a", "A", "in_progress", 1),
                                                    status("b", "B", "in_progress", 0), foreign});
  const std::vector<TaskItem> tasks{task("t-a", "in_progress", QStringLiteral("a")),
                                    task("t-none", "in_progress"),
                                    task("t-foreign", "in_progress", QStringLiteral("x")),
                                    task("t-deleted", "in_progress", QStringLiteral("gone")),
                                    task("t-blocked", "blocked"),
                                    task("t-dash", "in-progress")};
  EXPECT_EQ(idsIn(QStringLiteral("b"), tasks),
            (QStringList{"t-none", "t-foreign", "t-deleted"}));
  EXPECT_EQ(idsIn(QStringLiteral("a"), tasks), QStringList{"t-a"});
  EXPECT_TRUE(idsIn(QStringLiteral("pending"), tasks).isEmpty());
  controller->sharedConfig["focusSubcategoriesEnabled"] = false;
  EXPECT_EQ(idsIn(QStringLiteral("in_progress"), tasks),
            (QStringList{"t-a", "t-none", "t-foreign", "t-deleted"}));
}

// The reorder scope's keys: each column, then its cards in order; nothing
// without a group or in the calendar layout.
TEST_F(FocusColumns, TheReorderKeysListEachColumnThenItsCards) {
  extended({status("a", "A", "in_progress", 1), status("b", "B", "in_progress", 0)});
  const std::vector<TaskItem> tasks{task("t1", "completed"), task("t2", "in_progress", QStringLiteral("a")),
                                    task("t3", "pending"),   task("t4", "in_progress"),
                                    task("t5", "completed"), task("t6", "blocked")};
  const QStringList full{"focus-col-pending",   "focus-card-t3", "focus-col-b",
                         "focus-card-t4",       "focus-col-a",   "focus-card-t2",
                         "focus-col-completed", "focus-card-t1", "focus-card-t5"};
  const QStringList empty{"focus-col-pending", "focus-col-b", "focus-col-a", "focus-col-completed"};
  struct Case {
    const char* name;
    bool group;
    int layout;
    bool withTasks;
    QStringList expected;
  };
  const std::vector<Case> cases{
      {"board with tasks", true, 0, true, full},
      {"list with tasks", true, 1, true, full},
      {"calendar", true, 2, true, {}},
      {"board of empty columns", true, 0, false, empty},
      {"list of empty columns", true, 1, false, empty},
      {"calendar of empty columns", true, 2, false, {}},
      {"no group, board", false, 0, true, {}},
      {"no group, list", false, 1, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(focusReorderIds(c.group, c.layout, cols(), c.withTasks ? tasks : std::vector<TaskItem>{}),
              c.expected);
  }
}

// The accepted drops run against the local server in the board's tests.
TEST_F(FocusColumns, ADropSetsTheNonDefaultCustomStatusAndRefusesOthers) {
  extended({status("d", "Haciendo", "in_progress", 0, true), status("r", "Revisión", "in_progress", 1)});
  const std::vector<FocusCol> columns = cols();
  EXPECT_EQ(focusColStatusId(*controller, columns[1]), std::nullopt);
  EXPECT_EQ(focusColStatusId(*controller, columns[2]), QStringLiteral("r"));
  EXPECT_EQ(focusColStatusId(*controller, columns[0]), std::nullopt);

  TaskItem limited = task("t1", "pending");
  limited.stateCapabilitiesEnabled = true;
  limited.stateCapabilitiesAllowed = QStringList{QStringLiteral("completed")};
  TaskItem free = task("t2", "pending");
  TaskItem elsewhere = task("t3", "pending", std::nullopt, "g2");
  controller->tasks = RowList<TaskItem>::of({limited, free, elsewhere});
  const std::optional<QString> group = QStringLiteral("g1");
  EXPECT_FALSE(focusCanDrop(*controller, group, limited, columns[2]));
  EXPECT_FALSE(focusCanDrop(*controller, group, elsewhere, columns[2]));
  EXPECT_FALSE(focusCanDrop(*controller, group, task("missing", "pending"), columns[2]));
  controller->pendingTaskWrites.insert(QStringLiteral("t2"));
  EXPECT_FALSE(focusCanDrop(*controller, group, free, columns[2]));
  // Already in the column: no write starts.
  EXPECT_FALSE(focusDropStatus(*controller, group, palette, free, columns[0]));
}

TEST_F(FocusColumns, TheGroupsCountsLeaveTrashOut) {
  controller->tasks = RowList<TaskItem>::of(
      {task("a", "completed"), task("b", "trash"), task("c", "blocked"), task("d", "pending", std::nullopt, "g2")});
  QStringList ids;
  for (const TaskItem& t : focusGroupTasks(*controller, QStringLiteral("g1"))) ids << t.id;
  EXPECT_EQ(ids, (QStringList{"a", "c"}));
}

TEST_F(FocusColumns, ThePickerListsCategoriesOrTheOwnersStatuses) {
  const auto shown = [&](const TaskItem& t) {
    QStringList out;
    for (const DvMenuItem& item : focusStatusPickerItems(*controller, palette, t).items)
      out << (item.kind == DvMenuKind::heading ? QStringLiteral("[") + item.label + QStringLiteral("]")
                                               : item.label + (item.enabled ? QString() : QStringLiteral("-")));
    return out;
  };
  TaskItem plain = task("t1", "in_progress", QStringLiteral("gone"));
  EXPECT_EQ(shown(plain), (QStringList{"Pendiente", "En progreso", "Completada"}));
  EXPECT_EQ(focusStatusPickerItems(*controller, palette, plain).current, QStringLiteral("in_progress:"));
  extended({status("r", "Revisión", "in_progress", 1)});
  TaskItem limited = task("t2", "in_progress", QStringLiteral("r"));
  limited.stateCapabilitiesEnabled = true;
  limited.stateCapabilitiesAllowed = QStringList{QStringLiteral("completed")};
  EXPECT_EQ(shown(limited), (QStringList{"[Pendientes]", "Pendiente-", "[En progreso]", "Revisión-",
                                         "[Completadas]", "Completada"}));
  EXPECT_EQ(focusStatusPickerItems(*controller, palette, limited).current, QStringLiteral("in_progress:r"));
  const FocusTaskVisual blocked = focusTaskStatus(*controller, palette, task("t3", "blocked"));
  EXPECT_EQ(blocked.label, QStringLiteral("Bloqueada"));
  EXPECT_EQ(blocked.icon, QStringLiteral("circle"));
  EXPECT_EQ(blocked.color, palette.textFaint);
}

TEST(FocusFitRule, SharesTheWidthOrPagesTheColumns) {
  struct Case {
    int n;
    double width, window;
    bool fits;
    int visible;
    double column;
  };
  const std::vector<Case> cases{
      {3, 868, 1000, true, 3, (868 - 28) / 3.0}, {3, 867, 1000, false, 2, 426.5},
      {3, 1000, 1000, true, 3, (1000 - 28) / 3.0}, {4, 1000, 1000, false, 3, 324},
      {4, 600, 700, false, 1, 600},               {5, 1056, 1280, true, 5, 200},
  };
  for (const Case& c : cases) {
    const FocusFit fit = focusFit(c.n, c.width, c.window);
    EXPECT_EQ(fit.fits, c.fits) << c.n << " at " << c.width;
    EXPECT_EQ(fit.visible, c.visible) << c.n << " at " << c.width;
    EXPECT_DOUBLE_EQ(fit.width, c.column) << c.n << " at " << c.width;
    EXPECT_DOUBLE_EQ(fit.stride, c.column + 14);
  }
}

TEST(FocusVisible, AColumnCountsOnceMoreThanEightPixelsShow) {
  // Columns 100 wide at a stride of 114 in a 300 viewport: column 2 starts at 228.
  EXPECT_EQ(focusVisibleColumns(0, 4, 114, 100, 300), (std::vector<bool>{true, true, true, false}));
  // Scrolled so that 8 pixels of column 0 remain: 92.
  EXPECT_EQ(focusVisibleColumns(92, 4, 114, 100, 300)[0], false);
  EXPECT_EQ(focusVisibleColumns(91, 4, 114, 100, 300)[0], true);
  // Column 3 starts at 342: 8 pixels inside at offset 50, 9 at 51.
  EXPECT_EQ(focusVisibleColumns(50, 4, 114, 100, 300)[3], false);
  EXPECT_EQ(focusVisibleColumns(51, 4, 114, 100, 300)[3], true);
}

TEST(FocusSnap, AFlingGoesToTheNextEdgeAndASlowReleaseToTheNearest) {
  EXPECT_FALSE(focusBoardPhysics(FocusPlatform::desktop, 300)) << "desktop clamps, no snapping";
  ASSERT_TRUE(focusBoardPhysics(FocusPlatform::touch, 300));
  const FocusColumnSnapPhysics physics = *focusBoardPhysics(FocusPlatform::touch, 300);
  using Kind = FocusSettle::Kind;
  struct Case {
    double pixels;
    double velocity;
    Kind kind;
    double target;
  };
  // Stride 300, extents 0 to 1000.
  const std::vector<Case> cases{
      {140, 0, Kind::spring, 0},          // a slow release before the middle
      {160, 0, Kind::spring, 300},        // past the middle
      {150, 0, Kind::spring, 300},        // a half goes away from zero
      {10, 500, Kind::spring, 300},       // a fling forward goes to the next edge
      {590, 500, Kind::spring, 600},      // and no further
      {590, -500, Kind::spring, 300},     // a fling back
      {600, 0, Kind::none, 0},            // already on an edge
      {0, -100, Kind::inherited, 0},      // at the start, moving back
      {1000, 100, Kind::inherited, 0},    // at the end, moving on
      {950, 0, Kind::spring, 900},        // the nearest edge
      {950, 500, Kind::spring, 1000},     // clamped to the end
  };
  for (const Case& c : cases) {
    const FocusSettle settle = physics.settle(c.pixels, c.velocity, 0, 1000);
    EXPECT_EQ(settle.kind, c.kind) << c.pixels << " " << c.velocity;
    if (settle.kind == Kind::spring) EXPECT_EQ(settle.motion.to, c.target) << c.pixels << " " << c.velocity;
  }
}

TEST(FocusSnap, TheSpringRunsFromTheReleaseToTheTargetAndStops) {
  const FocusSpringMotion motion{140, 0, -200};
  EXPECT_DOUBLE_EQ(motion.x(0), 140);
  EXPECT_DOUBLE_EQ(motion.dx(0), -200);
  EXPECT_FALSE(motion.done(0));
  EXPECT_LT(motion.x(100), 140);
  EXPECT_TRUE(motion.done(1000));
  EXPECT_NEAR(motion.x(1000), 0, 0.5);
}

TEST(FocusTexts, LabelsWidthsAndToasts) {
  const std::vector<std::pair<int, const char*>> origins{{1, "Flujo"}, {3, "Calendario"}, {4, "Bloqueos"},
                                                         {5, "Docs"},  {6, "Tarjetas"},   {0, "Canvas"},
                                                         {2, "Canvas"}, {-1, "Canvas"}};
  for (const auto& [origin, label] : origins) EXPECT_EQ(focusOriginLabel(origin), QString::fromUtf8(label));
  EXPECT_EQ(focusToolbarForm(939, false), FocusToolbarForm::compact);  // content 899
  EXPECT_EQ(focusToolbarForm(940, false), FocusToolbarForm::row);      // content 900
  EXPECT_EQ(focusToolbarForm(639, false), FocusToolbarForm::narrow);
  EXPECT_EQ(focusToolbarForm(640, false), FocusToolbarForm::compact);
  EXPECT_EQ(focusToolbarForm(1200, true), FocusToolbarForm::row);
  EXPECT_EQ(focusToolbarForm(1199, true), FocusToolbarForm::compact);
  EXPECT_EQ(focusDrawerWidth(900), 360);
  EXPECT_EQ(focusDrawerWidth(500), 460);
  EXPECT_EQ(focusDrawerLeft(360, 0), 8 - 376);
  EXPECT_EQ(focusDrawerLeft(360, 1), 8);
  EXPECT_EQ(focusMoveToast(2, 0, QStringLiteral("Sprint 1")), QStringLiteral("2 tareas movidas a Sprint 1"));
  EXPECT_EQ(focusMoveToast(1, 0, QStringLiteral("sin sprint")), QStringLiteral("1 tarea movida a sin sprint"));
  EXPECT_EQ(focusMoveToast(0, 1, {}), QStringLiteral("0 movidas; 1 no se pudo mover"));
  EXPECT_EQ(focusSelectionCount(1), QStringLiteral("1 seleccionada"));
  EXPECT_EQ(focusSelectionCount(2), QStringLiteral("2 seleccionadas"));
  EXPECT_EQ(focusNoteDate(QStringLiteral("no")), QString());
  EXPECT_EQ(focusNoteDate(QStringLiteral("2025-03-05T12:00:00Z")).endsWith(QStringLiteral(" de mar")), true);
}

}  // namespace
}  // namespace dravel
