// Column operations and task placement: what each one plans and queues, how
// the canvas shows them until the server acknowledges them, across loads and
// a restart, and the demo's undo.
#include <gtest/gtest.h>

#include "app/data/demo/fixture_dravel_repository.h"
#include "tests/state/controller/drain_fixture.h"

namespace dravel::test {
namespace {

// Seeded canvas: columns 0 to 2; group n is in column n % 3 at position n / 3.
class ControllerColumnsTest : public DrainFixture {
 public:
  [[nodiscard]] static std::pair<std::int64_t, std::int64_t> placeOf(const DravelController& controller,
                                                                     const QString& id) {
    const auto group = shown(controller, id);
    return {group.columnIndex.value_or(0), group.positionInColumn.value_or(0)};
  }
  // The ids of column `n` in shown order.
  [[nodiscard]] static QStringList columnOrder(const DravelController& controller, std::int64_t n) {
    std::vector<TaskGroup> list;
    for (const auto& g : controller.groups)
      if (g.columnIndex.value_or(0) == n) list.push_back(g);
    std::stable_sort(list.begin(), list.end(), [](const TaskGroup& a, const TaskGroup& b) {
      return a.positionInColumn.value_or(0) < b.positionInColumn.value_or(0);
    });
    QStringList ids;
    for (const auto& g : list) ids << g.id;
    return ids;
  }
  [[nodiscard]] static std::optional<QString> titleOf(const DravelController& controller, int n) {
    const auto* column = controller._columnAt(n);
    return column ? std::optional<QString>(column->title) : std::nullopt;
  }
};

TEST_F(ControllerColumnsTest, AMoveWithinItsColumnEndsBeforeTheGroupThatWasAtThePosition) {
  auto controller = ready();
  controller->offline = true;
  ASSERT_EQ(columnOrder(*controller, 0), QStringList({groupId(0), groupId(3), groupId(6)}));
  ASSERT_TRUE(await(controller->moveGroup(shown(*controller, groupId(0)), 0, 2)));
  EXPECT_EQ(columnOrder(*controller, 0), QStringList({groupId(3), groupId(0), groupId(6)}));
  const auto ops = actionsOf(*controller, QStringLiteral("groups:reorder"));
  ASSERT_EQ(ops.size(), 1u);
  const Json expected =
      Json::array({{{"id", groupId(3).toStdString()}, {"columnIndex", 0}, {"positionInColumn", 0}},
                   {{"id", groupId(0).toStdString()}, {"columnIndex", 0}, {"positionInColumn", 1}}});
  EXPECT_EQ(ops[0].patch["groups"], expected);

  // Already in place: nothing more is queued.
  EXPECT_TRUE(await(controller->moveGroup(shown(*controller, groupId(0)), 0, 1)));
  EXPECT_EQ(actionsOf(*controller, QStringLiteral("groups:reorder")).size(), 1u);
}

TEST_F(ControllerColumnsTest, AMoveToAnotherColumnClosesTheGapAndSendsOnlyOwnGroups) {
  auto controller = ready();
  controller->offline = true;
  // Group 1 (column 1, position 0) belongs to someone else now.
  auto rows = controller->_serverGroups.values();
  for (auto& row : rows)
    if (row.id == groupId(1)) row.userId = otherUserId;
  controller->_serverGroups = RowList<TaskGroup>::of(rows);
  controller->_replayColumns();
  ASSERT_TRUE(await(controller->moveGroup(shown(*controller, groupId(3)), 1, 0)));
  const auto ops = actionsOf(*controller, QStringLiteral("groups:reorder"));
  ASSERT_EQ(ops.size(), 1u);
  std::map<QString, std::pair<std::int64_t, std::int64_t>> sent;
  for (const auto& entry : ops[0].patch["groups"])
    sent[QString::fromStdString(entry["id"].get<std::string>())] = {entry["columnIndex"],
                                                                    entry["positionInColumn"]};
  // The other owner's group is planned at index 1 but never sent; group 0 stays where it is.
  const std::map<QString, std::pair<std::int64_t, std::int64_t>> expected = {
      {groupId(3), {1, 0}}, {groupId(4), {1, 2}}, {groupId(7), {1, 3}}, {groupId(6), {0, 1}}};
  EXPECT_EQ(sent, expected);
  EXPECT_EQ(placeOf(*controller, groupId(3)), std::make_pair(std::int64_t{1}, std::int64_t{0}));
  EXPECT_EQ(columnOrder(*controller, 0), QStringList({groupId(0), groupId(6)}));
  EXPECT_EQ(ops[0].base["meta"]["kind"], "groups:move");
}

TEST_F(ControllerColumnsTest, ColumnChangesShowAtOnceAndSurviveLoadsAndARestartWhileTheServerIsDown) {
  auto controller = ready();
  // The restart reads the sign-in's snapshot.
  await(controller->flushSnapshot());
  serverDown();
  ASSERT_TRUE(await(controller->createColumn()));
  ASSERT_TRUE(await(controller->updateColumn(1, QStringLiteral("  Renombrada "))));
  ASSERT_TRUE(await(controller->moveGroup(shown(*controller, groupId(0)), 3, 0)));
  ASSERT_TRUE(await(controller->deleteColumn(2, 1)));
  const auto check = [&](const DravelController& c, int line) {
    SCOPED_TRACE(line);
    EXPECT_TRUE(c._columnAt(3));
    EXPECT_FALSE(c._columnAt(2));
    EXPECT_EQ(titleOf(c, 1), QStringLiteral("Renombrada"));
    EXPECT_EQ(placeOf(c, groupId(0)).first, 3);
    EXPECT_EQ(placeOf(c, groupId(2)).first, 1);
  };
  check(*controller, __LINE__);
  static_cast<void>(controller->_apply(controller->_lastWorkspace, false));
  check(*controller, __LINE__);
  // The same title again, only padded: nothing new to queue.
  const auto queued = controller->queue->operations().size();
  ASSERT_TRUE(await(controller->updateColumn(1, QStringLiteral("Renombrada "))));
  EXPECT_EQ(controller->queue->operations().size(), queued);

  controller.reset();
  auto restarted = makeController(makeRepository());
  await(restarted->restoreSession());
  ASSERT_EQ(restarted->phase, DravelPhase::ready);
  check(*restarted, __LINE__);

  back(*restarted);
  ASSERT_TRUE(waitUntil([&] { return restarted->queue->operations().empty(); }));
  check(*restarted, __LINE__);
  const auto serverHas = [&](int index) {
    for (const auto& [key, row] : server.collection(QStringLiteral("columns")).items())
      if (row.value("index", Json()) == index) return true;
    return false;
  };
  EXPECT_TRUE(serverHas(3));
  EXPECT_FALSE(serverHas(2));
  EXPECT_EQ(server.collection(QStringLiteral("groups"))[groupId(0).toStdString()]["columnIndex"], 3);
  await(restarted->refresh());
  check(*restarted, __LINE__);
}

TEST_F(ControllerColumnsTest, AColumnDeleteNamesItsTargetOrIsRefused) {
  auto controller = ready();
  controller->offline = true;
  struct Case {
    const char* name;
    int column;
    std::optional<int> target;
    bool accepted;
    QString path;
  };
  const Case cases[] = {
      {"its own number", 1, 1, false, {}},
      {"a column that does not exist", 1, 7, false, {}},
      {"no target: the first other column", 1, std::nullopt, true, QStringLiteral("/api/columns/1?moveTo=0")},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(await(controller->deleteColumn(c.column, c.target)), c.accepted) << c.name;
    const auto ops = actionsOf(*controller, QStringLiteral("column:"));
    if (!c.accepted) {
      EXPECT_TRUE(ops.empty()) << c.name;
      EXPECT_EQ(controller->error, QStringLiteral("No hay permiso o datos confirmados para esta acción."));
      continue;
    }
    ASSERT_EQ(ops.size(), 1u);
    EXPECT_EQ(ops[0].base["path"], c.path.toStdString());
    EXPECT_EQ(ops[0].base["method"], "DELETE");
  }
}

TEST_F(ControllerColumnsTest, PlacingATaskClampsItsPositionInTheGroupsOrder) {
  const QString group = groupId(0);
  server.collection(QStringLiteral("tasks"))[taskId(1).toStdString()]["groupId"] = group.toStdString();
  auto controller = ready();
  controller->offline = true;
  const auto ordered = [&] {
    QStringList ids;
    for (const auto& t : controller->orderedTasksOf(group)) ids << t.id;
    return ids;
  };
  ASSERT_EQ(ordered().size(), 2);
  const QString first = ordered()[0];
  const QString second = ordered()[1];
  struct Case {
    const char* name;
    QString task;
    int position;
    QStringList expected;
  };
  const Case cases[] = {
      {"far past the end goes last", first, 99, {second, first}},
      {"a negative position goes first", first, -4, {first, second}},
  };
  for (const auto& c : cases) {
    const auto* task = taskOf(*controller, c.task);
    ASSERT_TRUE(task);
    ASSERT_TRUE(await(controller->placeTask(*task, group, c.position))) << c.name;
    EXPECT_EQ(ordered(), c.expected) << c.name;
    const auto ops = actionsOf(*controller, QStringLiteral("group-order:") + group);
    ASSERT_FALSE(ops.empty());
    EXPECT_EQ(json::stringItems(ops.back().patch, "taskIds"), c.expected) << c.name;
  }
  // The order it already has queues nothing.
  const auto queued = controller->queue->operations().size();
  EXPECT_TRUE(
      await(controller->reorderGroupTasks(group, shown(*controller, group).taskIds.value_or(QStringList{}))));
  EXPECT_EQ(controller->queue->operations().size(), queued);
}

TEST_F(ControllerColumnsTest, AColumnOperationTheQueueCannotStoreIsNotShown) {
  auto controller = ready();
  controller->queue->isCurrent = [] { return false; };
  EXPECT_FALSE(await(controller->createColumn()));
  EXPECT_TRUE(controller->error);
  EXPECT_FALSE(controller->_columnAt(3));
}

TEST_F(ControllerColumnsTest, InDemoModeARefusedColumnChangeIsUndone) {
  auto demo = makeController(std::make_shared<FixtureDravelRepository>(clock));
  await(demo->login(QStringLiteral("demo@example.com"), QStringLiteral("demo")));
  ASSERT_EQ(demo->phase, DravelPhase::ready);
  ASSERT_FALSE(demo->columns.empty());
  const int first = static_cast<int>(demo->columns[0].index);

  ASSERT_TRUE(await(demo->updateColumn(first, QStringLiteral("Demo"))));
  EXPECT_EQ(titleOf(*demo, first), QStringLiteral("Demo"));

  // A column only this device knows: the demo repository refuses to delete it.
  const int extra = demo->nextColumnIndex();
  demo->_serverColumns = demo->_serverColumns.appended(
      CanvasColumn{.id = QStringLiteral("local"), .title = QStringLiteral("Local"), .index = extra});
  demo->_replayColumns();
  const auto columnsBefore = demo->columns.values();
  const auto groupsBefore = demo->groups.values();
  EXPECT_FALSE(await(demo->deleteColumn(extra, first)));
  EXPECT_EQ(demo->columns.values(), columnsBefore);
  EXPECT_EQ(demo->groups.values(), groupsBefore);
  EXPECT_TRUE(demo->takeSyncNotice());
}

}  // namespace
}  // namespace dravel::test
