// The blockers view as the workspace shows it (view 4), on a controller
// signed in to the local workspace server with the real encrypted store.
#include "app/presentation/features/blockers/blockers_screen.h"

#include <gtest/gtest.h>

#include <QContextMenuEvent>
#include <QTest>

#include "app/platform/external_actions.h"
#include "app/presentation/workspace/workspace_screen.h"
#include "app/ui/controls/dv_label.h"
#include "app/ui/controls/dv_pressable.h"
#include "app/ui/controls/dv_select.h"
#include "app/ui/controls/dv_text_field.h"
#include "app/ui/foundation/dv_environment.h"
#include "app/ui/overlays/dv_menu.h"
#include "app/ui/overlays/dv_overlay.h"
#include "tests/presentation/workspace/workspace_device_files.h"
#include "tests/presentation/workspace/workspace_screen_fixture.h"
#include "tests/state/controller/controller_fixture.h"

namespace dravel::test {
namespace {

class BlockersScreenTest : public ControllerFixture {
 protected:
  void SetUp() override {
    ControllerFixture::SetUp();
    // Of the six sample tasks (task n in group n), 0 is blocked already.
    block(1, "Falta el presupuesto");
    block(2, nullptr);
    block(4, "Esperando al proveedor");
    server.collection(QStringLiteral("tasks"))[taskId(4).toStdString()]["groupId"] = groupId(1).toStdString();
    controller = signedIn();
    open();
  }
  void TearDown() override {
    screen.reset();
    controller.reset();
  }

  void block(int n, const char* reason) {
    Json& row = server.collection(QStringLiteral("tasks"))[taskId(n).toStdString()];
    row["isBlocked"] = true;
    row["blockingReason"] = reason ? Json(reason) : Json();
  }
  void open() {
    screen = std::make_unique<WorkspaceScreen>(*controller, false, externalActions, recorded.presenters(),
                                               deviceFiles.services());
    DvEnvironment::of(screen.get()).setReducedMotion(true);
    screen->resize(1280, 800);
    screen->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(screen.get()));
    screen->onTopLink(WorkspaceScreen::kBlockersView);
    settle();
    view = screen->findChild<BlockersScreen*>();
    ASSERT_NE(view, nullptr);
  }
  void settle() {
    for (int i = 0; i < 4; ++i) QCoreApplication::processEvents();
    if (view) view->syncNow();
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  }
  // Replaces the controller's tasks, as a change from elsewhere would.
  void editTasks(const std::function<void(TaskItem&)>& edit) {
    std::vector<TaskItem> tasks = controller->tasks.values();
    for (TaskItem& t : tasks) edit(t);
    controller->tasks = RowList<TaskItem>::of(std::move(tasks));
    emit controller->changed();
    settle();
  }
  template <typename T = QWidget>
  [[nodiscard]] T* find(const QString& key) const {
    return screen->findChild<T*>(key);
  }
  [[nodiscard]] bool shown(const QString& key) const {
    QWidget* w = find(key);
    return w && w->isVisibleTo(screen.get());
  }
  [[nodiscard]] QString text(const QString& key) const {
    auto* label = find<DvLabel>(key);
    return label ? label->text() : QStringLiteral("<none>");
  }
  [[nodiscard]] DvPressable* header(const QString& section) const {
    return find<DvPressable>(QStringLiteral("blocker-section-header-") + section);
  }
  [[nodiscard]] QStringList sectionIds() const {
    QStringList out;
    for (const BlockerSection& s : view->sections()) out << s.id;
    return out;
  }
  [[nodiscard]] QStringList shownTaskIds() const {
    QStringList out;
    for (const BlockerSection& s : view->sections())
      for (const TaskItem& t : s.tasks) out << t.id;
    return out;
  }
  [[nodiscard]] bool tileShown(int n) const { return shown(QStringLiteral("blocker-task-") + taskId(n)); }
  void search(const QString& text) {
    find<DvTextField>(QStringLiteral("blockers-search"))->setText(text);
    view->setSearch(text);
    settle();
  }
  void click(QWidget* widget) {
    QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(widget->width() / 2, widget->height() / 2));
    settle();
  }

  WorkspaceDeviceFiles deviceFiles;
  ExternalActions externalActions;
  RecordedOpens recorded;
  std::unique_ptr<DravelController> controller;
  std::unique_ptr<WorkspaceScreen> screen;
  QPointer<BlockersScreen> view;
};

TEST_F(BlockersScreenTest, ListsTheBlockedTasksByGroupAndOpensATappedOne) {
  EXPECT_EQ(text(QStringLiteral("blockers-count")), QStringLiteral("4 tareas bloqueadas"));
  // Group 0 stands in column 0, groups 1 and 2 in columns 1 and 2.
  EXPECT_EQ(sectionIds(), (QStringList{groupId(0), groupId(1), groupId(2)}));
  EXPECT_EQ(shownTaskIds(), (QStringList{taskId(0), taskId(1), taskId(4), taskId(2)}));
  for (int g = 0; g < 3; ++g) {
    EXPECT_TRUE(shown(QStringLiteral("blocker-section-") + groupId(g)));
    ASSERT_TRUE(header(groupId(g)));
    EXPECT_TRUE(header(groupId(g))->isEnabled());
  }
  EXPECT_EQ(header(groupId(1))->semanticLabel(), QStringLiteral("Proyecto 2, 2 tareas"));
  EXPECT_FALSE(shown(QStringLiteral("blockers-empty")));
  EXPECT_TRUE(shown(QStringLiteral("blockers-tip")));
  // The page starts below the chrome, with its gap.
  QWidget* title = find(QStringLiteral("blockers-title"));
  EXPECT_GE(title->mapTo(screen.get(), QPoint(0, 0)).y(), screen->topInset() + 28);
  EXPECT_LE(find(QStringLiteral("blocker-section-") + groupId(0))->width(), BlockersScreen::kMaxWidth);

  auto* tile = find<DvPressable>(QStringLiteral("blocker-task-") + taskId(2));
  ASSERT_TRUE(tile);
  click(tile);
  ASSERT_EQ(recorded.opened.size(), 1);
  EXPECT_TRUE(recorded.opened.front().endsWith(taskId(2))) << recorded.opened.front().toStdString();
}

TEST_F(BlockersScreenTest, ATileShowsItsSprintReasonAndProgressOnlyWhenThere) {
  // Task 2 has a sprint and two subtasks (one done) and no reason; task 1
  // has a reason, no sprint and one subtask.
  auto* two = find(QStringLiteral("blocker-task-") + taskId(2));
  auto* one = find(QStringLiteral("blocker-task-") + taskId(1));
  ASSERT_TRUE(two && one);
  const auto lines = [](QWidget* tile) {
    QStringList out;
    for (auto* label : tile->findChildren<DvLabel*>())
      if (label->isVisibleTo(tile)) out << label->text();
    return out;
  };
  EXPECT_EQ(lines(two), (QStringList{controller->tasks.byId(taskId(2))->title, QStringLiteral("Sprint 1"),
                                     QStringLiteral("1/2 subtareas")}));
  EXPECT_EQ(lines(one),
            (QStringList{controller->tasks.byId(taskId(1))->title, QStringLiteral("Falta el presupuesto"),
                         QStringLiteral("1/1 subtareas")}));
}

TEST_F(BlockersScreenTest, AFoldIsStoredKeptThroughASearchAndSurvivesARestart) {
  const QString section = groupId(1);
  click(header(section));
  EXPECT_TRUE(controller->blockerCollapsedSections.contains(section));
  EXPECT_FALSE(tileShown(1)) << "a folded body is not built";
  EXPECT_EQ(find(QStringLiteral("blocker-task-") + taskId(1)), nullptr);
  EXPECT_EQ(header(section)->accessibleExpanded(), std::optional<bool>(false));

  search(QStringLiteral("PRESUPUESTO"));
  EXPECT_EQ(shownTaskIds(), QStringList{taskId(1)});
  EXPECT_TRUE(tileShown(1)) << "a search opens every section";
  EXPECT_FALSE(header(section)->isEnabled());
  click(header(section));
  EXPECT_TRUE(controller->blockerCollapsedSections.contains(section)) << "headers are inert while searching";

  search(QString());
  EXPECT_FALSE(tileShown(1)) << "the fold comes back";
  EXPECT_TRUE(tileShown(0));

  // Stored on the device: a new start reads it back.
  ASSERT_TRUE(waitUntil([&] {
    const auto stored = await(store->read(scope(), QStringLiteral("preferences")));
    return stored && stored->dump().find(section.toStdString()) != std::string::npos;
  }));
  screen.reset();
  view = nullptr;
  controller.reset();
  controller = signedIn();
  EXPECT_TRUE(controller->blockerCollapsedSections.contains(section));
  open();
  EXPECT_FALSE(tileShown(1));
  click(header(section));
  EXPECT_FALSE(controller->blockerCollapsedSections.contains(section));
  EXPECT_TRUE(tileShown(1));
}

TEST_F(BlockersScreenTest, SearchesTitleAndReasonJoinedByOneSpaceAsTyped) {
  const QString lastTitleWord = controller->tasks.byId(taskId(4))->title.section(QLatin1Char(' '), -1);
  const std::pair<QString, QStringList> cases[] = {
      {QStringLiteral("esperando AL"), {taskId(4)}},
      {lastTitleWord + QStringLiteral(" esperando"), {taskId(0), taskId(4)}},
      // Not trimmed: a trailing space must be in the text.
      {QStringLiteral("presupuesto "), {}},
      {QStringLiteral("nada parecido"), {}},
  };
  for (const auto& [needle, expected] : cases) {
    search(needle);
    EXPECT_EQ(shownTaskIds(), expected) << needle.toStdString();
  }
}

TEST_F(BlockersScreenTest, ASearchOfOneSpaceMatchesEverythingButIsNoSearch) {
  click(header(groupId(0)));
  ASSERT_FALSE(tileShown(0));
  search(QStringLiteral(" "));
  // The joined text always holds a space; the trimmed search is empty, so
  // the sections stay as folded and their headers still toggle.
  EXPECT_EQ(shownTaskIds().size(), 4);
  for (int g = 0; g < 3; ++g) EXPECT_TRUE(header(groupId(g))->isEnabled());
  EXPECT_FALSE(tileShown(0));
  EXPECT_TRUE(tileShown(1));
  EXPECT_EQ(header(groupId(0))->accessibleExpanded(), std::optional<bool>(false));
}

TEST_F(BlockersScreenTest, GroupAndSprintFiltersAndAnotherGroupClearsTheSprint) {
  auto* groups = find<DvSelect>(QStringLiteral("blockers-group"));
  auto* sprints = find<DvSelect>(QStringLiteral("blockers-sprint"));
  ASSERT_TRUE(groups && sprints);
  EXPECT_EQ(groups->value(), QString());
  view->setGroupFilter(groupId(2));
  settle();
  EXPECT_EQ(shownTaskIds(), QStringList{taskId(2)});
  EXPECT_EQ(groups->value(), groupId(2));
  const QString sprint = QString::fromStdString(
      server.collection(QStringLiteral("tasks"))[taskId(2).toStdString()]["sprintId"].get<std::string>());
  view->setSprintFilter(sprint);
  settle();
  EXPECT_EQ(shownTaskIds(), QStringList{taskId(2)});
  EXPECT_EQ(sprints->value(), sprint);
  // The other sprint of the group shows nothing.
  const Sprint* other =
      controller->sprints.find([&](const Sprint& s) { return s.groupId == groupId(2) && s.id != sprint; });
  ASSERT_TRUE(other);
  view->setSprintFilter(other->id);
  settle();
  EXPECT_TRUE(shownTaskIds().isEmpty());
  EXPECT_TRUE(shown(QStringLiteral("blockers-empty")));

  view->setGroupFilter(groupId(2));
  settle();
  EXPECT_FALSE(view->sprintFilter().has_value()) << "choosing a group always clears the sprint";
  EXPECT_EQ(sprints->value(), QString());

  // A sprint of another group than the group filter: simply empty.
  view->setSprintFilter(sprint);
  view->setGroupFilter(groupId(1));
  view->setSprintFilter(sprint);
  settle();
  EXPECT_TRUE(shownTaskIds().isEmpty());
}

TEST_F(BlockersScreenTest, AFilterFollowsAReplacedIdAndGoesWhenItNamesNothing) {
  view->setGroupFilter(groupId(1));
  settle();
  ASSERT_EQ(shownTaskIds(), (QStringList{taskId(1), taskId(4)}));

  // A group made offline whose id the server replaced.
  controller->reboundIds[QStringLiteral("tmp-group")] = groupId(1);
  view->setGroupFilter(QStringLiteral("tmp-group"));
  settle();
  EXPECT_EQ(find<DvSelect>(QStringLiteral("blockers-group"))->value(), groupId(1));
  EXPECT_EQ(view->groupFilter(), std::optional<QString>(groupId(1)));
  EXPECT_EQ(shownTaskIds(), (QStringList{taskId(1), taskId(4)}));

  // A sprint deleted elsewhere: the sprint filter goes, the group stays.
  const Sprint* sprint = controller->sprints.find([&](const Sprint& s) { return s.groupId == groupId(1); });
  ASSERT_TRUE(sprint);
  view->setSprintFilter(sprint->id);
  settle();
  const QString gone = sprint->id;
  controller->sprints = controller->sprints.without([&](const Sprint& s) { return s.id == gone; });
  emit controller->changed();
  settle();
  EXPECT_FALSE(view->sprintFilter().has_value());
  EXPECT_EQ(view->groupFilter(), std::optional<QString>(groupId(1)));

  // The group itself deleted: everything shows again.
  controller->groups = controller->groups.without([&](const TaskGroup& g) { return g.id == groupId(1); });
  emit controller->changed();
  settle();
  EXPECT_FALSE(view->groupFilter().has_value());
  EXPECT_EQ(find<DvSelect>(QStringLiteral("blockers-group"))->value(), QString());
  EXPECT_EQ(shownTaskIds().size(), 4);
  EXPECT_TRUE(sectionIds().contains(QStringLiteral("__sin_grupo__")));
}

TEST_F(BlockersScreenTest, ATrashedBlockedTaskIsNeverShown) {
  editTasks([&](TaskItem& t) {
    if (t.id == taskId(2)) t.status = QStringLiteral("trash");
  });
  EXPECT_FALSE(shownTaskIds().contains(taskId(2)));
  EXPECT_EQ(find(QStringLiteral("blocker-section-") + groupId(2)), nullptr);
  view->setGroupFilter(groupId(2));
  settle();
  EXPECT_TRUE(shownTaskIds().isEmpty());
}

TEST_F(BlockersScreenTest, CountsOneAndNone) {
  editTasks([&](TaskItem& t) { t.isBlocked = t.id == taskId(2); });
  EXPECT_EQ(text(QStringLiteral("blockers-count")), QStringLiteral("1 tarea bloqueada"));
  EXPECT_EQ(header(groupId(2))->semanticLabel(),
            controller->groups.byId(groupId(2))->title + QStringLiteral(", 1 tarea"));
  EXPECT_EQ(find(QStringLiteral("blocker-section-") + groupId(0)), nullptr)
      << "a section with nothing left goes";

  editTasks([](TaskItem& t) { t.isBlocked = false; });
  EXPECT_EQ(text(QStringLiteral("blockers-count")), QStringLiteral("0 tareas bloqueadas"));
  EXPECT_TRUE(shown(QStringLiteral("blockers-empty")));
  EXPECT_EQ(text(QStringLiteral("blockers-empty")),
            QStringLiteral("No hay tareas bloqueadas con estos filtros."));
  EXPECT_TRUE(
      screen->findChildren<QWidget*>(QRegularExpression(QStringLiteral("^blocker-section-"))).isEmpty());
  EXPECT_TRUE(shown(QStringLiteral("blockers-tip")));
}

TEST_F(BlockersScreenTest, FollowsTheSavedOrderOfTheSharedConfiguration) {
  controller->sharedConfig["focusBlockerTaskOrder"] = Json::array({taskId(4).toStdString(), "x"});
  emit controller->changed();
  settle();
  EXPECT_EQ(shownTaskIds(), (QStringList{taskId(0), taskId(4), taskId(1), taskId(2)}));
}

TEST_F(BlockersScreenTest, ARightClickOpensTheTaskMenuWithTheFocusBoardOnly) {
  auto* tile = find(QStringLiteral("blocker-task-") + taskId(4));
  ASSERT_TRUE(tile);
  const QPoint local = tile->rect().center();
  QContextMenuEvent event(QContextMenuEvent::Mouse, local, tile->mapToGlobal(local));
  QApplication::sendEvent(tile, &event);
  const auto menu = [&]() -> DvMenuPanel* {
    DvRoute* route = DvOverlayStack::of(screen.get())->top();
    return route ? qobject_cast<DvMenuPanel*>(route->card()) : nullptr;
  };
  ASSERT_TRUE(waitUntil([&] { return menu() != nullptr; }));
  QStringList labels;
  int focusAt = -1;
  const auto& entries = menu()->entries();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].kind != DvMenuKind::item) continue;
    labels << entries[i].label;
    if (entries[i].label == QStringLiteral("Ir a Focus")) focusAt = static_cast<int>(i);
  }
  EXPECT_FALSE(labels.contains(QStringLiteral("Abrir en pestaña nueva")));
  EXPECT_FALSE(labels.contains(QStringLiteral("Abrir en ventana nueva")));
  EXPECT_FALSE(labels.contains(QStringLiteral("Seleccionar")));
  ASSERT_GE(focusAt, 0) << labels.join(u',').toStdString();
  menu()->setHighlighted(focusAt);
  menu()->activateHighlighted();
  settle();
  EXPECT_TRUE(waitUntil([&] { return screen->session().fields().focusGroupId == groupId(1); }));
  EXPECT_TRUE(recorded.opened.isEmpty()) << "the menu opens no task";
}

}  // namespace
}  // namespace dravel::test
