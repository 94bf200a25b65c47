// What the zen subtask lists and the workflow toolbar decide from values:
// visible subtasks, open and editable lists, the shown limit, the group
// filter's changes and label, the popup's corner and the menus' entries.
#include <gtest/gtest.h>

#include <cmath>

#include "app/data/demo/fixture_dravel_repository.h"
#include "app/presentation/features/workflow/workflow_group_filter_popup.h"
#include "app/presentation/features/workflow/workflow_toolbar_menus.h"
#include "app/presentation/features/workflow/zen_subtasks_rules.h"
#include "app/state/controller/dravel_controller.h"
#include "tests/support/test_support.h"

namespace dravel {
namespace {

using test::await;

Subtask sub(const char* id, std::optional<Json> order = std::nullopt, const char* status = "pending") {
  Subtask s;
  s.id = QString::fromLatin1(id);
  s.title = s.id;
  s.status = QString::fromLatin1(status);
  s.order = std::move(order);
  s.parentTaskId = QStringLiteral("t");
  return s;
}

QStringList ids(const std::vector<Subtask>& list) {
  QStringList out;
  for (const Subtask& s : list) out << s.id;
  return out;
}

TEST(ZenVisibleSubtasks, OrderByOrderOrPositionAmongTheKeptStable) {
  struct Case {
    const char* name;
    std::optional<std::vector<Subtask>> subtasks;
    QStringList expected;
  };
  const Case cases[] = {
      {"orders 2, none, 0 at positions 0, 1, 2",
       std::vector<Subtask>{sub("a", Json(2)), sub("b"), sub("c", Json(0))},
       {"c", "b", "a"}},
      {"no list", std::nullopt, {}},
      {"only trashed", std::vector<Subtask>{sub("a", Json(1), "trash"), sub("b", std::nullopt, "trash")}, {}},
      // Positions count among the kept ones: "c" is at position 1, not 2.
      {"a trashed one leaves no gap",
       std::vector<Subtask>{sub("a", std::nullopt, "trash"), sub("b", Json(1.5)), sub("c")},
       {"c", "b"}},
      {"equal keys keep position order", std::vector<Subtask>{sub("a", Json(1)), sub("b"), sub("c", Json(1))},
       {"a", "b", "c"}},
      {"fractional orders", std::vector<Subtask>{sub("a", Json(0.75)), sub("b", Json(0.25))}, {"b", "a"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TaskItem task;
    task.id = QStringLiteral("t");
    task.subtasks = c.subtasks;
    EXPECT_EQ(ids(zenVisibleSubtasks(task)), c.expected);
  }
}

TEST(ZenSubtasksOpen, SwitchXorFlipAndTheViewByZenAndLayout) {
  const QSet<QString> flipped{QStringLiteral("t1")};
  EXPECT_TRUE(zenSubtasksOpen(true, {}, QStringLiteral("t1")));
  EXPECT_FALSE(zenSubtasksOpen(true, flipped, QStringLiteral("t1")));
  EXPECT_TRUE(zenSubtasksOpen(false, flipped, QStringLiteral("t1")));
  EXPECT_FALSE(zenSubtasksOpen(false, flipped, QStringLiteral("t2")));

  EXPECT_EQ(zenSubtasksView(true, QStringLiteral("cards")), QStringLiteral("zen"));
  EXPECT_EQ(zenSubtasksView(true, QStringLiteral("list")), QStringLiteral("zen"));
  EXPECT_EQ(zenSubtasksView(false, QStringLiteral("cards")), QStringLiteral("cards"));
  EXPECT_EQ(zenSubtasksView(false, QStringLiteral("list")), QStringLiteral("list"));
}

TEST(ZenShownLimit, NeverMoreThanTheFocusEntries) {
  EXPECT_EQ(zenShownLimit(5, 2), 2);
  EXPECT_EQ(zenShownLimit(1, 4), 1);
  EXPECT_EQ(zenShownLimit(3, 3), 3);
}

TEST(WorkflowGroupFilterTopLeft, ByTheAnchorFrom800WideAndFiniteForEveryHeight) {
  const QRectF anchor(700, 100, 120, 30);  // ends at right 820, bottom 130
  struct Case {
    double w, h;
    std::optional<QPoint> expected;
  };
  const Case cases[] = {
      {799, 800, std::nullopt},
      {800, 800, QPoint(400, 138)},  // 820 - 388 = 432 is past 800 - 400
      {1280, 800, QPoint(432, 138)},
      {1280, 529, QPoint(432, 0)},
      {1280, 530, QPoint(432, 0)},  // where the old alignment divided by zero
      {1280, 531, QPoint(432, 0)},
      {1280, 554, QPoint(432, 0)},
      {1280, 555, QPoint(432, 13)},  // 138 clamped to 12 … 13
      {1280, 600, QPoint(432, 58)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(QStringLiteral("%1 x %2").arg(c.w).arg(c.h).toStdString());
    EXPECT_EQ(workflowGroupFilterTopLeft(c.w, c.h, anchor), c.expected);
  }
  // An anchor at the top-left edge is kept 12 from the window's edges.
  EXPECT_EQ(workflowGroupFilterTopLeft(1280, 800, QRectF(0, 0, 20, 0)), QPoint(12, 12));
  // Without a usable anchor box the origin stands in for it.
  const double nan = std::nan("");
  EXPECT_EQ(workflowGroupFilterTopLeft(1280, 800, QRectF(nan, nan, nan, nan)), QPoint(12, 12));
  EXPECT_EQ(workflowGroupFilterTopLeft(nan, 800, anchor), std::nullopt);
  EXPECT_EQ(workflowGroupFilterTopLeft(1280, nan, anchor), QPoint(432, 0));
}

TEST(WorkflowGroupFilter, ModeChipsClearingAndMarkingEmptyWhatTheyMust) {
  const auto same = [](const WorkflowGroupFilter& a, const WorkflowGroupFilter& b) {
    return a.groupIds == b.groupIds && a.exclude == b.exclude && a.sprintId == b.sprintId;
  };
  const WorkflowGroupFilter start{{QStringLiteral("g1"), QStringLiteral("g2")}, false, QStringLiteral("s1")};
  EXPECT_TRUE(same(workflowFilterWithMode(start, true), {{}, true, std::nullopt}));
  EXPECT_TRUE(same(workflowFilterWithMode(start, false), {{}, false, std::nullopt})) << "also on the chosen mode";
  const WorkflowGroupFilter excluding{{QStringLiteral("g1")}, true, std::nullopt};
  EXPECT_TRUE(same(workflowFilterCleared(excluding), {{}, true, std::nullopt})) << "the mode stays";
  EXPECT_EQ(workflowFilterWithGroup(start, QStringLiteral("g3"), true).groupIds,
            (QSet<QString>{QStringLiteral("g1"), QStringLiteral("g2"), QStringLiteral("g3")}));
  EXPECT_EQ(workflowFilterWithGroup(start, QStringLiteral("g3"), true).sprintId, std::nullopt)
      << "marking drops the sprint";
  EXPECT_EQ(workflowFilterWithGroup(start, QStringLiteral("g1"), false).groupIds, QSet<QString>{QStringLiteral("g2")});

  EXPECT_EQ(workflowGroupFilterLabel(0, true), QStringLiteral("Todos los grupos"));
  EXPECT_EQ(workflowGroupFilterLabel(0, false), QStringLiteral("Todos los grupos"));
  EXPECT_EQ(workflowGroupFilterLabel(2, true), QStringLiteral("Excluir: 2"));
  EXPECT_EQ(workflowGroupFilterLabel(3, false), QStringLiteral("3 grupos seleccionados"));
}

struct MenuRow {
  QString id;
  bool enabled;
  bool checked;
  friend bool operator==(const MenuRow&, const MenuRow&) = default;
  friend void PrintTo(const MenuRow& r, std::ostream* os) {
    *os << r.id.toStdString() << (r.enabled ? " enabled" : " disabled") << (r.checked ? " checked" : "");
  }
};

std::vector<MenuRow> rows(const std::vector<DvMenuItem>& items) {
  std::vector<MenuRow> out;
  for (const DvMenuItem& item : items) out.push_back({item.id, item.enabled, !item.trailingIcon.isEmpty()});
  return out;
}

TEST(WorkflowToolbarMenus, TheLastVisibleSectionCannotBeHiddenAndColumnsAlwaysCan) {
  EXPECT_EQ(rows(workflowSectionsMenuItems({})),
            (std::vector<MenuRow>{{"watch", true, true}, {"focus", true, true}}));
  EXPECT_EQ(rows(workflowSectionsMenuItems({QStringLiteral("watch")})),
            (std::vector<MenuRow>{{"watch", true, false}, {"focus", false, true}}));
  EXPECT_EQ(rows(workflowSectionsMenuItems({QStringLiteral("focus")})),
            (std::vector<MenuRow>{{"watch", false, true}, {"focus", true, false}}));
  const auto columns = rows(workflowColumnsMenuItems({QStringLiteral("due")}));
  EXPECT_EQ(columns, (std::vector<MenuRow>{{"group", true, true},
                                           {"progress", true, true},
                                           {"due", true, false},
                                           {"status", true, true},
                                           {"tags", true, true}}));
  EXPECT_EQ(workflowColumnsMenuItems({})[0].label, QStringLiteral("Grupo / Sprint"));
  EXPECT_EQ(workflowToggledSet({QStringLiteral("watch")}, QStringLiteral("watch")), QSet<QString>{});
  EXPECT_EQ(workflowToggledSet({}, QStringLiteral("tags")), QSet<QString>{QStringLiteral("tags")});
}

// A task window's controller: only its own task may be edited.
class OwnTaskController final : public DravelController {
 public:
  using DravelController::DravelController;
  QString own;
  [[nodiscard]] bool canEditTask(const TaskItem& task) const override { return task.id == own; }
};

TEST(ZenSubtasksEditable, EveryConditionOnItsOwnMakesTheListReadOnly) {
  ManualClock clock;
  OwnTaskController controller(std::make_shared<FixtureDravelRepository>(clock), DravelControllerOptions{.clock = &clock});
  await(controller.login(QStringLiteral("demo@example.com"), QStringLiteral("demo")));
  ASSERT_EQ(controller.phase, DravelPhase::ready);
  const TaskItem* found = controller.tasks.find([](const TaskItem& t) { return t.id == QStringLiteral("task-1"); });
  ASSERT_NE(found, nullptr);
  const TaskItem task = *found;
  controller.own = task.id;
  EXPECT_TRUE(zenSubtasksEditable(controller, task, {}));

  controller.own = QStringLiteral("another-task");
  EXPECT_FALSE(zenSubtasksEditable(controller, task, {})) << "another task than the window's own";
  controller.own = task.id;

  TaskItem orphan = task;
  (*orphan.subtasks)[0].status = QStringLiteral("trash");
  (*orphan.subtasks)[0].parentTaskId.reset();
  EXPECT_FALSE(zenSubtasksEditable(controller, orphan, {})) << "a trashed subtask without its parent counts too";

  controller.pendingTaskWrites.insert(task.id);
  EXPECT_FALSE(zenSubtasksEditable(controller, task, {})) << "a queued write";
  controller.pendingTaskWrites.clear();
  controller.uncertainTaskWrites.insert(task.id);
  EXPECT_FALSE(zenSubtasksEditable(controller, task, {})) << "an uncertain write";
  controller.uncertainTaskWrites.clear();

  EXPECT_FALSE(zenSubtasksEditable(controller, task, {QStringLiteral("task:") + task.id})) << "leaving the flow";
  EXPECT_TRUE(zenSubtasksEditable(controller, task, {QStringLiteral("document:") + task.id}));
}

}  // namespace
}  // namespace dravel
