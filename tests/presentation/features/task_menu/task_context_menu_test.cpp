#include "app/presentation/features/task_menu/task_context_menu.h"

#include <QClipboard>
#include <QGuiApplication>

#include "tests/presentation/features/task_menu/task_menu_fixture.h"

namespace dravel::test {
namespace {

const QString kTmpId = QStringLiteral("tmp_0123456789abcdef0123456789abcdef");

// Each entry's label, with "-" after a disabled one.
QStringList shown(const std::vector<DvMenuItem>& items) {
  QStringList out;
  for (const DvMenuItem& item : items)
    if (item.kind == DvMenuKind::item) out << item.label + (item.enabled ? QString() : QStringLiteral("-"));
  return out;
}

class TaskMenuItemsTest : public TaskMenuFixture {
 protected:
  [[nodiscard]] TaskItem task(int n) const { return *taskOf(*controller, taskId(n)); }
  [[nodiscard]] QStringList itemsOf(const TaskItem& t, const TaskMenuOptions& options = {}) const {
    return shown(taskContextMenuItems(*controller, t, options, false));
  }
};

TEST_F(TaskMenuItemsTest, EntriesAreEnabledByTheTaskAndTheControllersState) {
  const QStringList open{QStringLiteral("Completar"),      QStringLiteral("Estado"),
                         QStringLiteral("Urgencia"),       QStringLiteral("Asignar fecha…"),
                         QStringLiteral("Duplicar"),       QStringLiteral("Posición en el grupo"),
                         QStringLiteral("Ir a Focus"),     QStringLiteral("Agregar nota-"),
                         QStringLiteral("Copiar para IA"), QStringLiteral("Enviar a papelera")};
  const QStringList locked{QStringLiteral("Completar-"),     QStringLiteral("Estado-"),
                           QStringLiteral("Urgencia-"),      QStringLiteral("Asignar fecha…-"),
                           QStringLiteral("Duplicar"),       QStringLiteral("Posición en el grupo-"),
                           QStringLiteral("Ir a Focus"),     QStringLiteral("Agregar nota-"),
                           QStringLiteral("Copiar para IA"), QStringLiteral("Enviar a papelera-")};
  // Task 3 is pending, alone in its group.
  EXPECT_EQ(itemsOf(task(3)), open);

  TaskItem temporary = task(3);
  temporary.id = kTmpId;
  EXPECT_EQ(itemsOf(temporary), locked) << "temporary id";

  controller->pendingTaskWrites.insert(taskId(3));
  EXPECT_EQ(itemsOf(task(3)), locked) << "pending write";
  controller->pendingTaskWrites.clear();

  controller->guardedActionInFlight = true;
  EXPECT_EQ(itemsOf(task(3)), locked) << "guarded action";
  controller->guardedActionInFlight = false;

  // Task 2 is completed.
  EXPECT_EQ(itemsOf(task(2)).front(), QStringLiteral("Reabrir"));

  TaskItem loose = task(3);
  loose.groupId.reset();
  const QStringList looseItems = itemsOf(loose);
  EXPECT_FALSE(looseItems.contains(QStringLiteral("Posición en el grupo")));
  EXPECT_FALSE(looseItems.contains(QStringLiteral("Ir a Focus")));

  TaskItem ruled = task(3);
  ruled.stateCapabilitiesEnabled = true;
  ruled.stateCapabilitiesAllowed = QStringList{QStringLiteral("pending"), QStringLiteral("in_progress")};
  EXPECT_EQ(itemsOf(ruled).front(), QStringLiteral("Completar-"));

  // With the notes presenter the note entry is on.
  TaskMenuOptions notes;
  notes.showNotes = [](QWidget*, const QString&, const QString&) {};
  EXPECT_TRUE(itemsOf(task(3), notes).contains(QStringLiteral("Agregar nota")));
}

TEST_F(TaskMenuItemsTest, ThePositionEntriesFollowTheTasksPlaceInItsGroup) {
  const QString group = groupId(3);
  // A lone task: neither first nor last can move.
  EXPECT_EQ(shown(taskPositionMenuItems(*controller, task(3))),
            (QStringList{QStringLiteral("Colocar de primera-"), QStringLiteral("Mandar de último-"),
                         QStringLiteral("Crear tarea arriba"), QStringLiteral("Crear tarea abajo")}));
  ASSERT_TRUE(await(controller->placeTask(task(1), group, 9)));
  ASSERT_TRUE(await(controller->placeTask(task(5), group, 9)));
  ASSERT_TRUE(waitUntil([&] { return !controller->hasPendingWrites(); }));
  const std::vector<TaskItem> order = controller->orderedTasksOf(group);
  ASSERT_EQ(order.size(), 3U);
  const auto firstLast = [&](const TaskItem& t) {
    const auto items = shown(taskPositionMenuItems(*controller, t));
    return items.mid(0, 2);
  };
  EXPECT_EQ(firstLast(order.front()),
            (QStringList{QStringLiteral("Colocar de primera-"), QStringLiteral("Mandar de último")}));
  EXPECT_EQ(firstLast(order[1]),
            (QStringList{QStringLiteral("Colocar de primera"), QStringLiteral("Mandar de último")}));
  EXPECT_EQ(firstLast(order.back()),
            (QStringList{QStringLiteral("Colocar de primera"), QStringLiteral("Mandar de último-")}));
}

TEST_F(TaskMenuItemsTest, WidthAndShortcutTextsFollowTheCallersActions) {
  const auto none = [] {};
  struct Case {
    const char* name;
    bool tab, window, select, alt;
    int width;
    QStringList shortcuts;
  };
  const std::vector<Case> cases = {
      {"nothing", false, false, false, false, kTaskMenuNarrow, {}},
      {"select only", false, false, true, false, kTaskMenuWide, {QStringLiteral("Ctrl+clic")}},
      {"tab and window",
       true,
       true,
       false,
       false,
       kTaskMenuWide,
       {QStringLiteral("Ctrl+Shift+clic"), QStringLiteral("Ctrl+clic")}},
      {"window with Alt", false, true, false, true, kTaskMenuWide, {QStringLiteral("Ctrl+Alt+clic")}},
  };
  for (const Case& c : cases) {
    TaskMenuOptions options;
    if (c.tab) options.onOpenInTab = none;
    if (c.window) options.onOpenInWindow = none;
    options.windowNeedsAlt = c.alt;
    EXPECT_EQ(taskContextMenuWidth(options, c.select), c.width) << c.name;
    QStringList shortcuts;
    for (const DvMenuItem& item : taskContextMenuItems(*controller, task(3), options, c.select))
      if (!item.shortcut.isEmpty()) shortcuts << item.shortcut;
    EXPECT_EQ(shortcuts, c.shortcuts) << c.name;
  }
}

class TaskContextMenuTest : public TaskMenuFixture {
 protected:
  void SetUp() override {
    TaskMenuFixture::SetUp();
    open();
  }
};

TEST_F(TaskContextMenuTest, ARightClickOnARowOpensTheMenuAtThePointer) {
  rightClick(taskId(3));
  DvMenuPanel* panel = menu();
  EXPECT_EQ(labels(panel).front(), QStringLiteral("Abrir en pestaña nueva"));
  EXPECT_TRUE(labels(panel).contains(QStringLiteral("Enviar a papelera")));
  const QWidget* anchor = screen->window()->findChild<QWidget*>(QStringLiteral("task-menu-anchor"));
  ASSERT_TRUE(anchor);
  const QPoint pointer = row(taskId(3))->mapTo(screen->window(), row(taskId(3))->rect().center());
  EXPECT_EQ(anchor->geometry().topLeft(), pointer);
  DvOverlayStack::of(screen.get())->top()->dismiss();
  EXPECT_TRUE(waitUntil([&] { return anchorGone(); }));
}

TEST_F(TaskContextMenuTest, DuplicateAndCreateBelowMakeTasksInTheGroup) {
  const QString group = groupId(3);
  rightClick(taskId(3));
  choose(QStringLiteral("Duplicar"));
  ASSERT_TRUE(waitUntil([&] { return toastSays(QStringLiteral("Tarea duplicada")); }));
  const std::vector<TaskItem> afterCopy = controller->orderedTasksOf(group);
  ASSERT_EQ(afterCopy.size(), 2U);
  const auto copy = std::find_if(afterCopy.begin(), afterCopy.end(), [](const TaskItem& t) {
    return t.title.endsWith(QStringLiteral(" (Copia)"));
  });
  ASSERT_NE(copy, afterCopy.end());
  EXPECT_TRUE(copy->assignees.empty());
  EXPECT_EQ(copy->status, QStringLiteral("pending"));

  rightClick(taskId(3));
  choose(QStringLiteral("Posición en el grupo"));
  choose(QStringLiteral("Crear tarea abajo"));
  ASSERT_TRUE(waitUntil([&] {
    return std::any_of(recorded.opened.begin(), recorded.opened.end(),
                       [](const QString& o) { return o.startsWith(QStringLiteral("task")); });
  }));
  ASSERT_TRUE(waitUntil([&] { return !controller->hasPendingWrites(); }));
  const std::vector<TaskItem> order = controller->orderedTasksOf(group);
  ASSERT_EQ(order.size(), 3U);
  int at = -1;
  for (std::size_t i = 0; i < order.size(); ++i)
    if (order[i].id == taskId(3)) at = static_cast<int>(i);
  ASSERT_GE(at, 0);
  ASSERT_LT(at + 1, 3);
  EXPECT_EQ(order[static_cast<std::size_t>(at + 1)].title, QStringLiteral("Nueva tarea"));
  // The new task opened, under its temporary id or the server's.
  const QString made = order[static_cast<std::size_t>(at + 1)].id;
  EXPECT_TRUE(std::any_of(recorded.opened.begin(), recorded.opened.end(), [&](const QString& o) {
    return controller->resolveTaskId(o.section(u':', 1)) == made;
  })) << recorded.opened.join(u',').toStdString();

  rightClick(taskId(3));
  choose(QStringLiteral("Posición en el grupo"));
  choose(QStringLiteral("Crear tarea arriba"));
  // Placed once its create and its move have reached the server.
  ASSERT_TRUE(waitUntil([&] {
    const auto now = controller->orderedTasksOf(group);
    return now.size() == 4U && !controller->hasPendingWrites() &&
           std::none_of(now.begin(), now.end(),
                        [](const TaskItem& t) { return t.id.startsWith(QStringLiteral("tmp_")); });
  }));
  const std::vector<TaskItem> four = controller->orderedTasksOf(group);
  for (std::size_t i = 0; i < four.size(); ++i)
    if (four[i].id == taskId(3)) {
      ASSERT_GT(i, 0U);
      EXPECT_EQ(four[i - 1].title, QStringLiteral("Nueva tarea"));
    }
}

TEST_F(TaskContextMenuTest, TheCurrentUrgencySendsNothingAndAnotherOneIsSent) {
  // Task 1's urgency is "medium".
  ASSERT_EQ(taskOf(*controller, taskId(1))->urgency, QStringLiteral("medium"));
  rightClick(taskId(1));
  choose(QStringLiteral("Urgencia"));
  EXPECT_EQ(menu()->entries().size(), 4U);
  choose(QStringLiteral("Media"));
  settle();
  EXPECT_FALSE(controller->hasPendingWrites());
  for (const auto& request : server.requests())
    EXPECT_EQ(request.method, "GET") << request.path.toStdString();

  rightClick(taskId(1));
  choose(QStringLiteral("Urgencia"));
  choose(QStringLiteral("Baja"));
  ASSERT_TRUE(waitUntil([&] { return serverTask(taskId(1)).value("urgency", Json()) == "low"; }));
}

TEST_F(TaskContextMenuTest, CopyForAiPutsTheTaskOnTheClipboard) {
  QGuiApplication::clipboard()->clear();
  rightClick(taskId(3));
  choose(QStringLiteral("Copiar para IA"));
  ASSERT_TRUE(waitUntil([&] { return toastSays(QStringLiteral("Copiado para IA")); }));
  EXPECT_EQ(toast()->tone(), DvTone::success);
  const QString text = QGuiApplication::clipboard()->text();
  EXPECT_TRUE(text.startsWith(QStringLiteral("# Proyecto 4"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("- [ ] ") + taskOf(*controller, taskId(3))->title))
      << text.toStdString();
}

TEST_F(TaskContextMenuTest, TrashThenUndoRestoresTheTask) {
  rightClick(taskId(3));
  choose(QStringLiteral("Enviar a papelera"));
  ASSERT_TRUE(waitUntil([&] { return toastSays(QStringLiteral("Enviada a la papelera")); }));
  EXPECT_FALSE(taskOf(*controller, taskId(3)));
  EXPECT_EQ(toast()->durationMs(), DvToast::kWithActionMs);
  ASSERT_TRUE(toast()->hasAction());
  toast()->triggerAction();
  ASSERT_TRUE(waitUntil([&] { return taskOf(*controller, taskId(3)) != nullptr; }));
  ASSERT_TRUE(waitUntil([&] { return serverTask(taskId(3)).value("status", Json()) != "trash"; }));
  EXPECT_TRUE(anchorGone());
}

TEST_F(TaskContextMenuTest, AFailedRestoreSaysSo) {
  rightClick(taskId(3));
  choose(QStringLiteral("Enviar a papelera"));
  ASSERT_TRUE(waitUntil([&] { return toastSays(QStringLiteral("Enviada a la papelera")); }));
  ASSERT_TRUE(waitUntil([&] { return !controller->hasPendingWrites(); }));
  // The restore cannot be made: the controller answers false at once.
  const auto user = controller->user;
  controller->user.reset();
  toast()->triggerAction();
  ASSERT_TRUE(waitUntil([&] { return toast() && toast()->tone() == DvTone::danger; }));
  controller->user = user;
  EXPECT_EQ(toast()->message(), QStringLiteral("No se pudo restaurar la tarea."));
  EXPECT_FALSE(taskOf(*controller, taskId(3)));
}

TEST_F(TaskContextMenuTest, AnActionThatThrowsEndsInAToastAndLeavesNoAnchor) {
  TaskMenuRegionOptions options;
  options.extras.push_back(
      {QStringLiteral("Falla"), DvIconRef(char32_t(0xE116)), [] { throw std::runtime_error("boom"); }, true});
  CanvasTaskRow* target = row(taskId(3));
  auto* region = target->findChild<TaskContextMenuRegion*>();
  ASSERT_TRUE(region);
  region->setOptions(options);
  region->open(target->mapToGlobal(target->rect().center()));
  choose(QStringLiteral("Falla"));
  ASSERT_TRUE(waitUntil([&] { return toastSays(QString::fromUtf8(kActionFailed)); }));
  EXPECT_EQ(toast()->tone(), DvTone::danger);
  EXPECT_TRUE(waitUntil([&] { return anchorGone(); }));
}

TEST_F(TaskContextMenuTest, ALongPressOpensTheMenuAndAMovedPressDoesNot) {
  CanvasTaskRow* target = row(taskId(3));
  const QPoint centre = target->rect().center();
  QTest::mousePress(target, Qt::LeftButton, {}, centre);
  clock.advance(TaskContextMenuRegion::kLongPressMs - 1);
  settle();
  EXPECT_FALSE(menu());
  clock.advance(1);
  ASSERT_TRUE(waitUntil([&] { return menu() != nullptr; }));
  QTest::mouseRelease(target, Qt::LeftButton, {}, centre);
  settle();
  // The release was not a tap: nothing opened.
  EXPECT_TRUE(recorded.opened.isEmpty()) << recorded.opened.join(u',').toStdString();
  DvOverlayStack::of(screen.get())->top()->dismiss();
  settle();

  QTest::mousePress(target, Qt::LeftButton, {}, centre);
  QMouseEvent move(QEvent::MouseMove, QPointF(centre + QPoint(30, 0)),
                   target->mapToGlobal(QPointF(centre + QPoint(30, 0))), Qt::NoButton, Qt::LeftButton, {});
  QApplication::sendEvent(target, &move);
  clock.advance(TaskContextMenuRegion::kLongPressMs * 2);
  settle();
  EXPECT_FALSE(menu());
  QTest::mouseRelease(target, Qt::LeftButton, {}, centre + QPoint(30, 0));
}

// A task window's controller: its trash names its own task, and no restore reaches the main window.
class TaskWindowController final : public DravelController {
 public:
  using DravelController::DravelController;
  [[nodiscard]] bool inTaskWindow() const override { return true; }
  QCoro::Task<bool> trashTask(TaskItem task) override {
    trashed << task.id;
    co_return true;
  }
  QStringList trashed;
};

TEST_F(TaskContextMenuTest, InATaskWindowTheTrashNamesTheTaskAndOffersNoUndo) {
  TaskWindowController window(makeRepository(), DravelControllerOptions{.clock = &clock});
  window.user = controller->user;
  const TaskItem task = *taskOf(*controller, taskId(3));
  await(trashTaskWithUndo(screen.get(), window, task));
  EXPECT_EQ(window.trashed, QStringList{taskId(3)});
  ASSERT_TRUE(toastSays(QStringLiteral("Enviada a la papelera")));
  EXPECT_FALSE(toast()->hasAction());
}

}  // namespace
}  // namespace dravel::test
