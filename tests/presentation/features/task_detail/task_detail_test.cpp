#include <gtest/gtest.h>

#include <QGraphicsOpacityEffect>
#include <QKeyEvent>

#include "app/data/http/url_safe_token.h"
#include "app/data/queue/durable_queue.h"
#include "app/presentation/display_values.h"
#include "app/presentation/features/task_form/task_form.h"
#include "app/presentation/features/task_pickers/picker_row_list.h"
#include "app/presentation/features/task_pickers/task_assignee_picker.h"
#include "app/presentation/features/task_pickers/task_tag_picker.h"
#include "app/presentation/features/workflow/workflow_toggle.h"
#include "app/state/tasks/task_recurrence_controller.h"
#include "app/state/tasks/task_schedule_controller.h"
#include "app/ui/controls/dv_select.h"
#include "app/ui/controls/dv_status.h"
#include "app/ui/controls/dv_toggles.h"
#include "tests/presentation/features/task_detail/task_detail_fixture.h"

namespace dravel::test {
namespace {

TEST(TaskDetailVisualTest, StatusVisuals) {
  const DravelPalette& palette = DravelPalette::named(QStringLiteral("light"));
  CustomStatus byDefault{.id = "d", .name = "Hecho", .category = "completed", .isDefault = true, .color = "#123456"};
  CustomStatus hex{.id = "h", .name = "Revisión", .category = "in_progress", .color = "#ef4444", .icon = "eye"};
  CustomStatus notHex{.id = "n", .name = "Raro", .category = "pending", .color = "azul"};
  struct Case {
    const char* status;
    const CustomStatus* custom;
    TaskDetailVisual visual;
  };
  for (const Case& c : {
           Case{"completed", nullptr, {"check-circle", QColor::fromRgba(0xFF2F8F5B)}},
           Case{"in_progress", nullptr, {"rotate-cw", palette.accent}},
           Case{"in-progress", nullptr, {"circle", palette.textFaint}},
           Case{"blocked", nullptr, {"circle", palette.textFaint}},
           Case{"completed", &byDefault, {"check-circle", QColor::fromRgba(0xFF2F8F5B)}},
           Case{"in_progress", &hex, {"eye", QColor::fromRgba(0xFFEF4444)}},
           Case{"pending", &notHex, {"circle", QColor::fromRgba(0xFF5B4BD6)}},
       }) {
    SCOPED_TRACE(c.status);
    EXPECT_EQ(taskDetailStatusVisual(palette, QString::fromLatin1(c.status), c.custom), c.visual);
  }
  EXPECT_EQ(statusLabel(QStringLiteral("in-progress")), QStringLiteral("En progreso"));
}

TEST(TaskDetailVisualTest, UrgencyVisualsAndLabels) {
  const DravelPalette& palette = DravelPalette::named(QStringLiteral("dark"));
  struct Case {
    std::optional<QString> urgency;
    const char* label;
    TaskDetailVisual visual;
  };
  for (const Case& c : {
           Case{QStringLiteral("critical"), "Crítica", {"alert-triangle", QColor::fromRgba(0xFFEF4444)}},
           Case{QStringLiteral("high"), "Alta", {"arrow-up", QColor::fromRgba(0xFFF97316)}},
           Case{QStringLiteral("medium"), "Media", {"minus", QColor::fromRgba(0xFFF59E0B)}},
           Case{QStringLiteral("low"), "Baja", {"arrow-down", palette.textMuted}},
           Case{std::nullopt, "Sin definir", {"minus", palette.textFaint}},
           Case{QStringLiteral("urgentísima"), "Baja", {"minus", palette.textFaint}},
       }) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(taskDetailUrgencyLabel(c.urgency), QString::fromUtf8(c.label));
    EXPECT_EQ(taskDetailUrgencyVisual(palette, c.urgency), c.visual);
  }
}

TEST(TaskDetailVisualTest, SprintIdsAreTwentyFourLowercaseHexDigitsOfTwelveBytes) {
  int asked = 0;
  const QString id = newSprintId([&](int count) {
    asked = count;
    return QByteArray::fromHex("00ff0a10abcdef0102030405");
  });
  EXPECT_EQ(asked, 12);
  EXPECT_EQ(id, QStringLiteral("00ff0a10abcdef0102030405"));
  EXPECT_EQ(newSprintId(secureRandomSource()).size(), 24);
}

// A task window's controller as the detail sees it: the window's own task,
// with the hub's "edit" capability.
class TaskWindowController final : public DravelController {
 public:
  using DravelController::DravelController;
  [[nodiscard]] bool inTaskWindow() const override { return true; }
  [[nodiscard]] bool canEditTask(const TaskItem& task) const override { return task.id == ownTaskId && edit; }
  [[nodiscard]] bool canTrashTask(const TaskItem&) const override { return false; }
  QString ownTaskId;
  bool edit = false;
};

class TaskDetailTest : public DetailFixture {
 protected:
  void signInTaskWindow(const QString& own) {
    DravelControllerOptions options;
    options.workspaceOrigin = origin;
    options.workspaceStore = store;
    options.clock = &clock;
    auto made = std::make_unique<TaskWindowController>(makeRepository(), std::move(options));
    made->ownTaskId = own;
    await(made->login(kAnaEmail, kAnaPassword));
    ASSERT_EQ(made->phase, DravelPhase::ready);
    ASSERT_TRUE(waitUntil([&] { return !made->_flushInFlight; }));
    controller = std::move(made);
  }
};

TEST_F(TaskDetailTest, InATaskWindowItLoadsAtStartAndFollowsTheEditCapability) {
  const QString id = taskId(1);
  signInTaskWindow(id);
  auto& taskWindow = static_cast<TaskWindowController&>(*controller);
  taskWindow.edit = true;
  TaskDetail* detail = inTab(id);
  // Never a pending create in a task window: the controllers load at once.
  ASSERT_TRUE(waitUntil([&] { return detail->schedule().loaded(); }));
  EXPECT_EQ(taskReads(id), 1);
  EXPECT_TRUE(find<QWidget>(detail, QStringLiteral("task-detail-edit")));
  EXPECT_TRUE(find<QWidget>(detail, QStringLiteral("task-detail-status-menu")));
  EXPECT_EQ(find<DvIconButton>(detail, QStringLiteral("task-detail-notes"))->toolTip(),
            QStringLiteral("Abrir notas en la ventana principal"));
  // "edit" false: the structure rows are read-only and "Editar tarea" is absent.
  taskWindow.edit = false;
  controller->_notify();
  settle();
  EXPECT_FALSE(find<QWidget>(detail, QStringLiteral("task-detail-edit")));
  EXPECT_FALSE(find<QWidget>(detail, QStringLiteral("task-detail-status-menu")));
  EXPECT_FALSE(find<QWidget>(detail, QStringLiteral("task-detail-group")));
  EXPECT_FALSE(find<DvSwitch>(detail, QStringLiteral("task-detail-blocked-switch"))->interactive());
}

TEST_F(TaskDetailTest, TheFlujoRowPutsTheTaskOnTheWorkflowListAndTakesItOff) {
  signIn();
  QString id;
  for (const TaskItem& task : controller->tasks)
    if (id.isEmpty() && !controller->workflowEntry(QStringLiteral("task"), task.id)) id = task.id;
  ASSERT_FALSE(id.isEmpty()) << "a task off the sample workflow list";
  TaskDetail* detail = inTab(id);
  auto* toggle = find<WorkflowToggle>(detail, QStringLiteral("task-detail-workflow-toggle"));
  ASSERT_TRUE(toggle);
  EXPECT_FALSE(toggle->inWorkflow());
  EXPECT_EQ(toggle->label(), QStringLiteral("Agregar al flujo"));
  EXPECT_EQ(toggle->toolTip(), QStringLiteral("Agregar al flujo"));
  EXPECT_TRUE(toggle->interactive());
  EXPECT_EQ(toggle->graphicsEffect(), nullptr) << "fully opaque while it can act";

  QTest::mouseClick(toggle, Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return controller->workflowEntry(QStringLiteral("task"), id).has_value(); }));
  ASSERT_TRUE(waitUntil([&] { return toggle->inWorkflow(); }));
  EXPECT_EQ(toggle->label(), QStringLiteral("En flujo de trabajo"));
  EXPECT_EQ(toggle->toolTip(), QStringLiteral("Quitar del flujo"));
  EXPECT_FALSE(server.requestsTo("POST", QStringLiteral("/api/workflow/native")).isEmpty());

  // While a change of the list runs, the pill stands at half opacity and
  // a click does nothing.
  controller->workflowBusy = true;
  controller->_notify();
  ASSERT_TRUE(waitUntil([&] { return !toggle->interactive(); }));
  auto* faded = qobject_cast<QGraphicsOpacityEffect*>(toggle->graphicsEffect());
  ASSERT_TRUE(faded);
  EXPECT_DOUBLE_EQ(faded->opacity(), 0.5);
  const auto sent = server.requestsTo("POST", QStringLiteral("/api/workflow/native")).size();
  QTest::mouseClick(toggle, Qt::LeftButton);
  settle();
  EXPECT_EQ(server.requestsTo("POST", QStringLiteral("/api/workflow/native")).size(), sent);
  EXPECT_TRUE(controller->workflowEntry(QStringLiteral("task"), id).has_value());

  controller->workflowBusy = false;
  controller->_notify();
  ASSERT_TRUE(waitUntil([&] { return toggle->interactive(); }));
  QTest::mouseClick(toggle, Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return !controller->workflowEntry(QStringLiteral("task"), id).has_value(); }));
  EXPECT_TRUE(waitUntil([&] { return !toggle->inWorkflow(); }));
}

TEST_F(TaskDetailTest, AnUncertainWriteLocksTheRowsAndOffersARefresh) {
  signIn();
  const QString id = taskId(1);
  TaskDetail* detail = inTab(id);
  EXPECT_TRUE(find<QWidget>(detail, QStringLiteral("task-detail-status-menu")));
  controller->uncertainTaskWrites.insert(id);
  controller->error = QStringLiteral("El servidor rechazó el cambio.");
  controller->_notify();
  settle();
  EXPECT_FALSE(find<QWidget>(detail, QStringLiteral("task-detail-status-menu")));
  EXPECT_FALSE(find<QWidget>(detail, QStringLiteral("task-detail-group")));
  EXPECT_FALSE(find<DvIconButton>(detail, QStringLiteral("task-detail-trash"))->interactive());
  EXPECT_FALSE(find<QWidget>(detail, QStringLiteral("task-description-") + id));
  auto* rowStatus = find<DvRowStatus>(find<QWidget>(detail, QStringLiteral("task-detail-field-ESTADO")), QString());
  ASSERT_TRUE(rowStatus);
  const DvRowStatusDetail shown = rowStatus->detail();
  EXPECT_EQ(shown.message, QString::fromUtf8(
      "No se pudo confirmar el último cambio. Actualiza la tarea para ver su estado real."));
  ASSERT_EQ(shown.buttons.size(), 2u);
  EXPECT_EQ(shown.buttons.back().label, QStringLiteral("Actualizar estado"));
  const DvRowStatusDetail error = find<DvRowStatus>(detail, QStringLiteral("task-detail-error"))->detail();
  EXPECT_EQ(error.title, QStringLiteral("No se pudo completar"));
  EXPECT_EQ(error.message, QStringLiteral("El servidor rechazó el cambio."));
}

TEST_F(TaskDetailTest, AnExistingTaskLoadsAtStartAndAnUnchangedIdKeepsItsControllers) {
  signIn();
  const QString id = taskId(1);
  TaskDetail* detail = inTab(id);
  ASSERT_TRUE(waitUntil([&] { return detail->schedule().loaded() && detail->recurrence().loaded(); }));
  EXPECT_EQ(taskReads(id), 1);
  // New controllers would start unloaded and read the task again.
  for (int i = 0; i < 3; ++i) controller->_notify();
  settle();
  EXPECT_TRUE(detail->schedule().loaded());
  EXPECT_TRUE(detail->recurrence().loaded());
  EXPECT_EQ(taskReads(id), 1);
}

TEST_F(TaskDetailTest, AJustCreatedTaskIsBoundWithoutLoadingAndRebindsOnceAtItsReceipt) {
  signIn();
  serverDown();
  TaskDraft draft;
  draft.title = QStringLiteral("Recién creada");
  draft.urgency = QStringLiteral("medium");
  draft.status = QStringLiteral("pending");
  const auto created = await(controller->createTaskNow(draft));
  ASSERT_TRUE(created);
  ASSERT_TRUE(DurableQueue::isTempId(created->id));
  TaskDetail* detail = inTab(created->id);
  settle();
  EXPECT_EQ(detail->boundId(), created->id);
  EXPECT_FALSE(detail->schedule().loading());
  EXPECT_FALSE(detail->schedule().loaded());

  back(*controller);
  ASSERT_TRUE(waitUntil([&] { return !DurableQueue::isTempId(controller->resolveTaskId(created->id)); }));
  const QString serverId = controller->resolveTaskId(created->id);
  ASSERT_TRUE(waitUntil([&] { return detail->schedule().loaded(); }));
  EXPECT_EQ(detail->boundId(), serverId);
  EXPECT_EQ(detail->schedule().taskId(), serverId);
  EXPECT_EQ(detail->recurrence().taskId(), serverId);
  settle();
  EXPECT_EQ(taskReads(serverId), 1);
}

TEST_F(TaskDetailTest, ADetailOpenedBeforeTheCreatesReceiptKeepsItsPickersForTheServersId) {
  // The catalogue the tag picker accepts holds the user's own tags.
  for (auto& [key, tag] : server.collection(QStringLiteral("tags")).items())
    tag["userId"] = userId.toStdString();
  signIn();
  server.fail("POST", QStringLiteral("/api/tasks"), Fault{.times = 1, .holdAnswer = true});
  TaskDetail* detail = nullptr;
  auto presenter = taskFormPresenter(*controller);
  auto running = presenter(host.get(), TaskFormPresets{.title = QStringLiteral("Recién creada")},
                           [&](const TaskItem& task) { detail = inTab(task.id); });
  settle();
  auto* save = find<DvButton>(host.get(), QStringLiteral("task-form-save"));
  ASSERT_TRUE(save);
  EXPECT_EQ(save->label(), QStringLiteral("Crear Tarea"));
  QTest::mouseClick(save, Qt::LeftButton, {}, save->rect().center());
  ASSERT_TRUE(waitUntil([&] { return detail != nullptr; }));
  const QString tmpId = detail->boundId();
  ASSERT_TRUE(DurableQueue::isTempId(tmpId));
  ASSERT_TRUE(waitUntil([&] { return server.heldAnswerCount() == 1; }));
  auto shown = [&](QWidget* picker) { return picker && picker->isVisibleTo(detail); };
  EXPECT_TRUE(shown(find<TaskTagPicker>(detail, QStringLiteral("task-tags-") + tmpId)));
  EXPECT_TRUE(shown(find<TaskAssigneePicker>(detail, QStringLiteral("task-assignees-") + tmpId)));

  server.releaseHeldAnswers();
  ASSERT_TRUE(waitUntil([&] { return !DurableQueue::isTempId(controller->resolveTaskId(tmpId)); }));
  const QString serverId = controller->resolveTaskId(tmpId);
  settle();
  EXPECT_EQ(detail->boundId(), serverId);
  // Both rows hold pickers of the server's id, which show the task.
  auto* tags = find<TaskTagPicker>(detail, QStringLiteral("task-tags-") + serverId);
  auto* assignees = find<TaskAssigneePicker>(detail, QStringLiteral("task-assignees-") + serverId);
  ASSERT_TRUE(shown(tags));
  ASSERT_TRUE(shown(assignees));
  EXPECT_EQ(assignees->label(), QStringLiteral("Sin responsable"));

  const QString tagId = userId + QStringLiteral("-tag-1");
  ASSERT_TRUE(waitUntil([&] { return tags->interactive(); }));
  tags->toggle(tagId);
  ASSERT_TRUE(waitUntil(
      [&] { return serverTask(serverId).value("tagIds", Json()) == Json::array({tagId.toStdString()}); }));
  ASSERT_TRUE(waitUntil([&] { return assignees->editable(); }));
  assignees->togglePanel();
  ASSERT_GT(assignees->list()->rowCount(), 0);
  assignees->list()->activate(0);
  ASSERT_TRUE(waitUntil([&] {
    return serverTask(serverId).value("assigneeUserIds", Json()) == Json::array({userId.toStdString()});
  }));
  EXPECT_TRUE(server.requestsTo("PUT", QStringLiteral("/api/tasks/") + tmpId).isEmpty());
  EXPECT_TRUE(detail->canLeave());
}

TEST_F(TaskDetailTest, TheLeaveMatrix) {
  signIn();
  const QString id = taskId(1);
  struct Case {
    const char* name;
    std::function<void(TaskDetail&, bool)> set;
  };
  const std::vector<Case> cases = {
      {"tags", [](TaskDetail& d, bool v) { d.setTagsDirty(v); }},
      {"assignees", [](TaskDetail& d, bool v) { d.setAssigneesDirty(v); }},
      {"content", [](TaskDetail& d, bool v) { d.setContentUnpersisted(v); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The dialog: barrier and Escape are refused silently; the own close is not asked.
    DvRoute* route = inDialog(id);
    ASSERT_TRUE(route);
    QPointer<DvRoute> held = route;
    TaskDetail* detail = detailOf(route);
    c.set(*detail, true);
    route->requestDismiss();
    settle();
    EXPECT_TRUE(held && !held->closed());
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(route, &escape);
    settle();
    EXPECT_TRUE(held && !held->closed());
    EXPECT_FALSE(find<DvIconButton>(detail, QStringLiteral("task-detail-close"))->interactive());
    c.set(*detail, false);
    settle();
    EXPECT_TRUE(find<DvIconButton>(detail, QStringLiteral("task-detail-close"))->interactive());
    route->requestDismiss();
    settle();
    EXPECT_TRUE(!held || held->closed());

    // The tab: its guard refuses while the detail holds work; its own close does not ask.
    auto guard = std::make_shared<EntityTabGuard>();
    TaskDetail* tab = inTab(id, guard);
    c.set(*tab, true);
    EXPECT_FALSE(guard->canClose());
    tab->close();
    EXPECT_EQ(tabCloses, 1);
    tabCloses = 0;
    c.set(*tab, false);
    EXPECT_TRUE(guard->canClose());
    delete tab;
    // A gone detail's guard lets the tab close.
    EXPECT_TRUE(guard->canClose());
  }
}

TEST_F(TaskDetailTest, SignedOutOrAnUnresolvedIdShowsTheCard) {
  signIn();
  TaskItem ghost = listed(taskId(1));
  ghost.id = QStringLiteral("no-such-task");
  TaskDetailHost made;
  made.onClose = [this] { ++tabCloses; };
  auto* detail = new TaskDetail(*controller, ghost, made, presenters);
  column->addWidget(detail);
  settle();
  auto* card = find<QWidget>(detail, QStringLiteral("task-detail-gone"));
  ASSERT_TRUE(card);
  EXPECT_TRUE(card->isVisibleTo(detail));
  auto* closeButton = find<DvButton>(detail, QStringLiteral("task-detail-gone-close"));
  QTest::mouseClick(closeButton, Qt::LeftButton, {}, closeButton->rect().center());
  EXPECT_EQ(tabCloses, 1);

  TaskDetail* real = inTab(taskId(1));
  EXPECT_FALSE(find<QWidget>(real, QStringLiteral("task-detail-gone"))->isVisibleTo(real));
  await(controller->logout());
  settle();
  EXPECT_TRUE(find<QWidget>(real, QStringLiteral("task-detail-gone"))->isVisibleTo(real));
}

TEST_F(TaskDetailTest, TheTenRowsCarryTheirKeys) {
  signIn();
  TaskDetail* detail = inTab(taskId(1));
  for (const char* label :
       {"ESTADO", "URGENCIA", "FECHA LÍMITE", "REPETICIÓN", "GRUPO", "SPRINT", "RESPONSABLES", "ETIQUETAS",
        "BLOQUEANTE"})
    EXPECT_TRUE(find<QWidget>(detail, QStringLiteral("task-detail-field-") + QString::fromUtf8(label))) << label;
  EXPECT_TRUE(find<QWidget>(detail, QStringLiteral("task-detail-trash")));
  // A tab has no "Abrir en pestaña": it is one already.
  EXPECT_FALSE(find<QWidget>(detail, QStringLiteral("task-detail-expand")));
  EXPECT_EQ(find<DvIconButton>(detail, QStringLiteral("task-detail-close"))->toolTip(), QStringLiteral("Cerrar pestaña"));
}

TEST_F(TaskDetailTest, TheStatusMenuFollowsTheCapabilitiesAndTheOwnersStatuses) {
  signIn();
  const QString id = taskId(1);
  const TaskItem task = listed(id);
  CustomStatus mine{.id = "mine", .userId = task.userId, .name = "Mía", .category = "in_progress", .order = 1};
  CustomStatus theirs{.id = "theirs", .userId = "someone-else", .name = "Ajena", .category = "pending", .order = 2};
  CustomStatus second{.id = "second", .userId = task.userId, .name = "Otra", .category = "pending", .order = 3};
  controller->statuses = RowList<CustomStatus>::of({mine, theirs, second});
  auto setCaps = [&](bool enabled, std::optional<QStringList> allowed) {
    TaskItem changed = listed(id);
    changed.stateCapabilitiesEnabled = enabled;
    changed.stateCapabilitiesAllowed = std::move(allowed);
    controller->tasks = controller->tasks.replaced(*controller->tasks.indexOf(id), changed);
  };
  TaskDetail* detail = inTab(id);
  auto labels = [&] {
    QStringList out;
    for (const DvMenuItem& item : detail->statusMenuItems()) out << item.label;
    return out;
  };
  EXPECT_EQ(labels(), (QStringList{"Pendiente", "En progreso", "Completada", "Mía", "Otra"}));
  setCaps(true, QStringList{"completed", "mine"});
  EXPECT_EQ(labels(), (QStringList{"Completada", "Mía"}));
  setCaps(true, std::nullopt);
  EXPECT_TRUE(labels().isEmpty());
}

TEST_F(TaskDetailTest, AGroupMoveClearsTheSprintAndThePresentGroupWritesNothing) {
  signIn();
  // A task with a group and a sprint.
  const TaskItem* withSprint = controller->tasks.find([](const TaskItem& t) { return t.groupId && t.sprintId; });
  ASSERT_TRUE(withSprint);
  const TaskItem task = *withSprint;
  const TaskGroup* other = controller->groups.find([&](const TaskGroup& g) { return g.id != *task.groupId; });
  ASSERT_TRUE(other);
  TaskDetail* detail = inTab(task.id);
  const int before = controller->queue->operations().size();
  detail->chooseGroup(*task.groupId);
  settle();
  EXPECT_EQ(int(controller->queue->operations().size()), before);
  detail->chooseGroup(other->id);
  ASSERT_TRUE(waitUntil([&] { return listed(task.id).groupId == std::optional(other->id); }));
  EXPECT_FALSE(listed(task.id).sprintId);
}

TEST_F(TaskDetailTest, SprintNamesOfSpacesOrTooLongSendNoPatch) {
  signIn();
  const TaskItem* grouped = controller->tasks.find([](const TaskItem& t) { return t.groupId.has_value(); });
  ASSERT_TRUE(grouped);
  const TaskItem task = *grouped;
  TaskDetail* detail = inTab(task.id);
  const auto sprintsBefore = controller->sprints.size();
  const auto writesBefore = writes().size();
  await(detail->createSprint(QStringLiteral("   ")));
  await(detail->createSprint(QString(101, QLatin1Char('x'))));
  settle();
  EXPECT_EQ(controller->sprints.size(), sprintsBefore);
  EXPECT_EQ(listed(task.id).sprintId, task.sprintId);
  EXPECT_EQ(writes().size(), writesBefore);

  detail->setRandomSource([](int) { return QByteArray::fromHex("0102030405060708090a0b0c"); });
  await(detail->createSprint(QStringLiteral("  Nuevo sprint ")));
  ASSERT_TRUE(waitUntil([&] { return listed(task.id).sprintId == std::optional(QStringLiteral("0102030405060708090a0b0c")); }));
  const Sprint* made = controller->sprints.byId(QStringLiteral("0102030405060708090a0b0c"));
  ASSERT_TRUE(made);
  EXPECT_EQ(made->name, QStringLiteral("Nuevo sprint"));
}

TEST_F(TaskDetailTest, OnlyTheLatestOfTwoQuickRecurrenceChangesApplies) {
  signIn();
  const TaskItem* repeatable = controller->tasks.find([](const TaskItem& t) { return t.recurrenceKnown; });
  ASSERT_TRUE(repeatable);
  TaskDetail* detail = inTab(repeatable->id);
  ASSERT_TRUE(waitUntil([&] { return detail->recurrence().loaded() && detail->recurrence().canEdit(); }));
  RecurrenceRule weekly;
  weekly.unit = QString::fromLatin1(kRecurrenceUnitWeek);
  weekly.interval = 1;
  auto first = detail->changeRecurrence(weekly);
  RecurrenceRule daily = weekly;
  daily.unit = QString::fromLatin1(kRecurrenceUnitDay);
  auto second = detail->changeRecurrence(daily);
  EXPECT_TRUE(detail->recurrenceSaving());
  await(std::move(first));
  // The first's outcome is not the latest: the marks stay as the second left them.
  EXPECT_TRUE(detail->recurrenceSaving());
  await(std::move(second));
  EXPECT_FALSE(detail->recurrenceSaving());
  EXPECT_FALSE(detail->recurrenceDraftUnsaved());
  EXPECT_TRUE(detail->canLeave());
}

TEST_F(TaskDetailTest, AnUnknownDueDateCannotBeChangedQuicklyButCanBeScheduled) {
  signIn();
  const QString id = taskId(1);
  TaskItem changed = listed(id);
  changed.dueDateKnown = false;
  controller->tasks = controller->tasks.replaced(*controller->tasks.indexOf(id), changed);
  TaskDetail* detail = inTab(id);
  ASSERT_TRUE(waitUntil([&] { return detail->schedule().loaded(); }));
  settle();
  auto* quick = find<DvButton>(detail, QStringLiteral("task-detail-date"));
  ASSERT_TRUE(quick);
  EXPECT_EQ(quick->label(), QStringLiteral("Fecha no disponible"));
  EXPECT_FALSE(quick->interactive());
  auto* plan = find<DvButton>(detail, QStringLiteral("task-detail-schedule"));
  EXPECT_EQ(plan->interactive(), detail->schedule().canEdit());
}

TEST_F(TaskDetailTest, TheBlockedSwitchWritesAndClearsTheReason) {
  signIn();
  const QString id = taskId(1);
  TaskDetail* detail = inTab(id);
  detail->setBlocked(true);
  ASSERT_TRUE(waitUntil([&] { return listed(id).isBlocked; }));
  settle();
  // A blocked editable task shows its (empty) reason field.
  EXPECT_TRUE(find<QWidget>(detail, QStringLiteral("task-blocking-reason-") + id));
  detail->setBlocked(false);
  ASSERT_TRUE(waitUntil([&] { return !listed(id).isBlocked; }));
  EXPECT_FALSE(listed(id).blockingReason.has_value() && !listed(id).blockingReason->isEmpty());
  settle();
  EXPECT_FALSE(find<QWidget>(detail, QStringLiteral("task-blocking-reason-") + id));
}

TEST_F(TaskDetailTest, ADescriptionWithMarkupLeavesTheDescriptionSectionOut) {
  signIn();
  const QString id = taskId(1);
  TaskItem changed = listed(id);
  changed.description = QStringLiteral("<p>Hola</p>");
  controller->tasks = controller->tasks.replaced(*controller->tasks.indexOf(id), changed);
  TaskDetail* detail = inTab(id);
  EXPECT_FALSE(find<QWidget>(detail, QStringLiteral("task-description-") + id));
  changed.description = QStringLiteral("Texto llano");
  controller->tasks = controller->tasks.replaced(*controller->tasks.indexOf(id), changed);
  controller->_notify();
  settle();
  EXPECT_TRUE(find<QWidget>(detail, QStringLiteral("task-description-") + id));
}

TEST_F(TaskDetailTest, TheDialogsExpandOpensTheTabAndClosesTheDialog) {
  signIn();
  const QString id = taskId(1);
  DvRoute* route = inDialog(id);
  QPointer<DvRoute> held = route;
  TaskDetail* detail = detailOf(route);
  auto* expand = find<DvIconButton>(detail, QStringLiteral("task-detail-expand"));
  ASSERT_TRUE(expand);
  EXPECT_EQ(find<DvIconButton>(detail, QStringLiteral("task-detail-close"))->toolTip(), QStringLiteral("Cerrar"));
  detail->setTagsDirty(true);
  EXPECT_FALSE(expand->interactive());
  detail->setTagsDirty(false);
  QTest::mouseClick(expand, Qt::LeftButton, {}, expand->rect().center());
  settle();
  EXPECT_EQ(openedTabs, QStringList{id});
  EXPECT_TRUE(!held || held->closed());
}

}  // namespace
}  // namespace dravel::test
