// The create flow of quick open against the local workspace server: the
// group and column options, the group and task it creates and opens, and a
// refused create that keeps the panel, both texts and the error.
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QTest>

#include "app/data/write_drafts.h"
#include "app/presentation/features/quick_open/quick_open_panel.h"
#include "app/presentation/workspace/workspace_screen.h"
#include "app/ui/controls/dv_text_field.h"
#include "app/ui/foundation/dv_environment.h"
#include "tests/presentation/workspace/workspace_device_files.h"
#include "tests/presentation/workspace/workspace_screen_fixture.h"
#include "tests/state/controller/controller_fixture.h"

namespace dravel::test {
namespace {

class QuickOpenServerTest : public ControllerFixture {
 protected:
  void TearDown() override {
    screen.reset();
    controller.reset();
  }
  // Every sample group moved to `columns`, in turn.
  void placeGroups(const std::vector<int>& columns) {
    Json& groups = server.collection(QStringLiteral("groups"));
    std::size_t i = 0;
    for (auto& [id, group] : groups.items()) group["columnIndex"] = columns[i++ % columns.size()];
  }
  // Signed in (over the encrypted store and its queue, or with neither) and the screen shown.
  void open(bool withStore = true) {
    if (withStore) {
      controller = signedIn();
    } else {
      DravelControllerOptions options;
      options.workspaceOrigin = origin;
      options.clock = &clock;
      controller = std::make_unique<DravelController>(makeRepository(), std::move(options));
      await(controller->login(kAnaEmail, kAnaPassword));
      ASSERT_EQ(controller->phase, DravelPhase::ready);
    }
    screen = std::make_unique<WorkspaceScreen>(*controller, false, externalActions,
                                               recorded.presenters(false), deviceFiles.services());
    DvEnvironment::of(screen.get()).setReducedMotion(true);
    screen->resize(1280, 800);
    screen->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(screen.get()));
    settle();
  }
  [[nodiscard]] QuickOpenPanel* panel() const {
    for (auto* shown : screen->findChildren<QuickOpenPanel*>())
      if (shown->isVisible()) return shown;
    return nullptr;
  }
  void type(const QString& text) {
    for (const QChar ch : text) {
      QPointer<QWidget> target = panel()->field()->editor();
      QKeyEvent down(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
      QApplication::sendEvent(target, &down);
    }
    settle();
  }
  void press(Qt::Key key) {
    QPointer<QWidget> target = panel()->field()->editor();
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(target, &down);
    settle();
  }
  // Quick open with `title` typed and Enter: the group step.
  void startCreate(const QString& title) {
    QTest::keyClick(screen->windowHandle(), Qt::Key_O, Qt::ControlModifier);
    settle();
    ASSERT_NE(panel(), nullptr);
    type(title);
    ASSERT_TRUE(panel()->enterCreates());
    press(Qt::Key_Return);
    ASSERT_EQ(panel()->step(), QuickStep::group);
  }
  [[nodiscard]] QStringList labels() const {
    QStringList out;
    for (const QuickStepOption& option : panel()->stepOptions()) out << option.label;
    return out;
  }
  [[nodiscard]] const TaskItem* taskTitled(const QString& title) const {
    return controller->tasks.find([&](const TaskItem& task) { return task.title == title; });
  }
  static void settle() {
    for (int i = 0; i < 6; ++i) QCoreApplication::processEvents();
  }

  WorkspaceDeviceFiles deviceFiles;
  ExternalActions externalActions;
  RecordedOpens recorded;
  std::unique_ptr<DravelController> controller;
  std::unique_ptr<WorkspaceScreen> screen;
};

TEST_F(QuickOpenServerTest, TheGroupOptionsOfATypedName) {
  open();
  QStringList all{QStringLiteral("Sin grupo (Baúl)")};
  for (const TaskGroup& group : controller->groups)
    if (!group.archived.value_or(false)) all << group.title;
  const QString first = controller->groups[0].title;
  struct Case {
    QString text;
    bool canCreate;
    QStringList labels;
  };
  const std::vector<Case> cases = {
      {QString(), true, all},
      {QStringLiteral("  ") + first.toUpper() + QStringLiteral(" "), true, {first}},
      {QStringLiteral("Lanzamiento"), true, {QStringLiteral("Crear grupo \"Lanzamiento\"")}},
      {QStringLiteral("Lanzamiento"), false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.toStdString() + (c.canCreate ? "" : " without the right"));
    QStringList got;
    for (const QuickStepOption& option : quickGroupOptions(controller->groups, c.text, c.canCreate))
      got << option.label;
    EXPECT_EQ(got, c.labels);
  }
  startCreate(QStringLiteral("Preparar la demo"));
  EXPECT_EQ(labels(), all) << "the panel lists the same";
  type(QStringLiteral("Lanzamiento"));
  EXPECT_EQ(labels(), QStringList{QStringLiteral("Crear grupo \"Lanzamiento\"")});
}

TEST_F(QuickOpenServerTest, ANewGroupAtTheStartOfColumnsTwoAndFiveThenTheTaskOpensOnce) {
  placeGroups({2, 5});
  open();
  startCreate(QStringLiteral("Preparar la demo"));
  type(QStringLiteral("Lanzamiento"));
  press(Qt::Key_Return);
  ASSERT_EQ(panel()->step(), QuickStep::column);
  EXPECT_EQ(labels(), (QStringList{QStringLiteral("Nueva columna al inicio"), QStringLiteral("Más adelante"),
                                   QStringLiteral("Columna 2"), QStringLiteral("Nueva columna al final")}));
  EXPECT_EQ(panel()->stepOptions()[2].subtitle, QStringLiteral("4 grupos"));
  server.clearRequests();
  press(Qt::Key_Return);
  ASSERT_TRUE(waitUntil([&] { return recorded.opened.size() == 1; }));
  EXPECT_EQ(panel(), nullptr);
  ASSERT_TRUE(waitUntil([&] { return !server.requestsTo("POST", QStringLiteral("/api/groups")).isEmpty(); }));
  const Json group = server.requestsTo("POST", QStringLiteral("/api/groups")).first().json().value();
  EXPECT_EQ(group, (Json{{"title", "Lanzamiento"}, {"columnIndex", 0}}));
  const TaskItem* task = taskTitled(QStringLiteral("Preparar la demo"));
  ASSERT_NE(task, nullptr);
  EXPECT_EQ(task->urgency, QStringLiteral("medium"));
  EXPECT_EQ(task->status, QStringLiteral("pending"));
  EXPECT_EQ(recorded.opened, QStringList{QStringLiteral("task-with-tab:") + task->id});
  ASSERT_TRUE(waitUntil([&] { return !server.requestsTo("POST", QStringLiteral("/api/tasks")).isEmpty(); }));
  settle();
  EXPECT_EQ(recorded.opened.size(), 1) << "opened once";
}

TEST_F(QuickOpenServerTest, WhereTheStartAndEndColumnsGo) {
  struct Case {
    std::vector<int> columns;
    Qt::Key key;
    std::int64_t expected;
  };
  // Columns 0 to 2 exist; groups in 2 and 5 end at 6.
  const std::vector<Case> cases = {
      {{-1, 0}, Qt::Key_Return, -2}, {{2, 5}, Qt::Key_End, 6}, {{1, 2}, Qt::Key_Return, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.columns[0]);
    placeGroups(c.columns);
    open();
    const std::vector<std::int64_t> used = quickUsedColumns(controller->groups);
    const QString option = c.key == Qt::Key_End ? kQuickEndColumn : kQuickStartColumn;
    EXPECT_EQ(quickColumnIndexFor(option, used, controller->nextColumnIndex()), c.expected);
    screen.reset();
    controller.reset();
  }
}

TEST_F(QuickOpenServerTest, ARefusedGroupCreateKeepsThePanelAndARetrySucceeds) {
  open();
  startCreate(QStringLiteral("Preparar la demo"));
  type(QStringLiteral("Lanzamiento"));
  press(Qt::Key_Return);
  ASSERT_EQ(panel()->step(), QuickStep::column);
  // The server changed the account's access meanwhile: no structure write until a reload.
  controller->_accessChanged = true;
  server.clearRequests();
  press(Qt::Key_Return);
  ASSERT_TRUE(waitUntil([&] { return !panel()->busy(); }));
  ASSERT_NE(panel(), nullptr) << "the panel stays";
  EXPECT_EQ(panel()->step(), QuickStep::column);
  EXPECT_EQ(panel()->pendingTitle(), QStringLiteral("Preparar la demo"));
  EXPECT_EQ(panel()->pendingGroupName(), QStringLiteral("Lanzamiento"));
  EXPECT_EQ(panel()->createError(), QStringLiteral("No hay permiso o datos confirmados para esta acción."));
  EXPECT_NE(panel()->findChild<QWidget*>(QStringLiteral("quick-open-error")), nullptr);
  EXPECT_TRUE(panel()->findChild<QWidget*>(QStringLiteral("quick-open-error"))->isVisible());
  EXPECT_TRUE(recorded.opened.isEmpty());
  EXPECT_EQ(taskTitled(QStringLiteral("Preparar la demo")), nullptr);
  EXPECT_TRUE(server.requestsTo("POST", QStringLiteral("/api/groups")).isEmpty());

  await(controller->refresh());
  ASSERT_FALSE(controller->_accessChanged);
  press(Qt::Key_Return);
  ASSERT_TRUE(waitUntil([&] { return recorded.opened.size() == 1; }));
  const TaskItem* task = taskTitled(QStringLiteral("Preparar la demo"));
  ASSERT_NE(task, nullptr);
  const TaskGroup* group =
      controller->groups.find([](const TaskGroup& g) { return g.title == QStringLiteral("Lanzamiento"); });
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(task->groupId, group->id);
  ASSERT_TRUE(waitUntil([&] { return !server.requestsTo("POST", QStringLiteral("/api/groups")).isEmpty(); }));
}

TEST_F(QuickOpenServerTest, ARefusedTaskCreateKeepsTheGroupStepAndARetrySucceeds) {
  open();
  const TaskGroup target = controller->groups[0];
  Json& capabilities = server.collection(QStringLiteral("capabilities"));
  capabilities["groups"][json::toStd(target.id)] =
      Json{{"id", json::toStd(target.id)}, {"canRead", true}, {"canEdit", true}, {"canCreateTask", false}};
  await(controller->refresh());
  startCreate(QStringLiteral("Preparar la demo"));
  type(target.title);
  ASSERT_EQ(labels().value(0), target.title);
  press(Qt::Key_Return);
  ASSERT_TRUE(waitUntil([&] { return !panel()->busy(); }));
  EXPECT_EQ(panel()->step(), QuickStep::group);
  EXPECT_EQ(panel()->query(), target.title) << "the group's text stays";
  EXPECT_EQ(panel()->pendingTitle(), QStringLiteral("Preparar la demo"));
  EXPECT_EQ(panel()->createError(), QStringLiteral("No hay permiso confirmado para crear en este destino."));
  type(QStringLiteral(" "));
  EXPECT_TRUE(panel()->createError().isEmpty()) << "the error goes with the next change of the text";

  capabilities["groups"].erase(json::toStd(target.id));
  await(controller->refresh());
  press(Qt::Key_Return);
  ASSERT_TRUE(waitUntil([&] { return recorded.opened.size() == 1; }));
  const TaskItem* task = taskTitled(QStringLiteral("Preparar la demo"));
  ASSERT_NE(task, nullptr);
  EXPECT_EQ(task->groupId, target.id);
}

}  // namespace
}  // namespace dravel::test
