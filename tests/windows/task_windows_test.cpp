#include <gtest/gtest.h>

#include <QClipboard>

#include "app/data/demo/fixture_dravel_repository.h"
#include "app/presentation/features/inline_fields/inline_autosave_field.h"
#include "app/ui/controls/dv_text_field.h"
#include "app/state/tasks/task_assignees_controller.h"
#include "app/state/tasks/task_schedule_controller.h"
#include "app/windows/relay_repository.h"
#include "tests/windows/task_windows_fixture.h"

namespace dravel::test {
namespace {

using namespace task_window;

class TaskWindowsTest : public TaskWindowsFixture {};

TEST_F(TaskWindowsTest, OpeningATaskTwiceKeepsOneWindowTitledWithItsTask) {
  const QString id = taskId(1);
  TaskWindowHost* host = open(id);
  ASSERT_TRUE(host);
  EXPECT_TRUE(await(hub->openTaskWindow(id)));
  settle();
  EXPECT_EQ(created, 1);
  EXPECT_EQ(hub->registeredWindows().size(), 1);
  EXPECT_EQ(host->window()->windowTitle(), listed(id).title);
  EXPECT_TRUE(host->window()->isVisible());
  // The dialog ignores taps on its barrier.
  EXPECT_FALSE(host->detailRoute()->options().dismissible);
  // A second task gets a window of its own.
  ASSERT_TRUE(open(taskId(2)));
  EXPECT_EQ(created, 2);
  EXPECT_EQ(hub->registeredWindows().size(), 2);
}

// What the detail's card and its window are at the card's first paint.
struct FirstFrame {
  QRect card;
  QRect route;
  QRect window;
  bool windowShown = false;
};

class FirstFrameProbe final : public QObject {
 public:
  FirstFrameProbe(QWidget* card, QWidget* window) : _card(card), _window(window) { card->installEventFilter(this); }
  std::optional<FirstFrame> seen;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint && !seen && _card && _window)
      seen = FirstFrame{QRect(_card->mapTo(_window, QPoint()), _card->size()), _card->parentWidget()->geometry(),
                        _window->rect(), _window->isVisible()};
    return false;
  }

 private:
  QPointer<QWidget> _card;
  QPointer<QWidget> _window;
};

// Gives a window another size as it shows, as a window manager may.
class ResizeAtShow final : public QObject {
 public:
  ResizeAtShow(QWidget* window, std::optional<QSize> size) : _size(size) { window->installEventFilter(this); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show && _size) static_cast<QWidget*>(watched)->resize(*std::exchange(_size, {}));
    return false;
  }

 private:
  std::optional<QSize> _size;
};

TEST_F(TaskWindowsTest, TheDetailsCardIsCentredInTheShownWindowFromItsFirstFrame) {
  enum class Window { asOpened, resizedAtShow, neverSized };
  const struct {
    const char* name;
    Window window;
    QSize shown;
  } cases[] = {
      {"the desktop build's window", Window::asOpened, QSize(900, 640)},
      // A window manager may give the window another size as it maps it.
      {"resized as it shows", Window::resizedAtShow, QSize(760, 560)},
      {"a window nobody sized", Window::neverSized, QSize(900, 640)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TaskWindowHostOptions options;
    options.mirror.clock = &clock;
    const QString id = QStringLiteral("centred-%1").arg(static_cast<int>(c.window));
    TaskWindowHost* host = nullptr;
    if (c.window == Window::neverSized) {
      auto* bare = new QWidget;
      DvEnvironment::attach(bare);
      host = new TaskWindowHost(bare, id, taskId(1), false, options);
      startCaught(host->start(), "unsized task window");
    } else {
      host = startTaskWindow(id, taskId(1), false, options);
    }
    QPointer<QWidget> window = host->window();
    ResizeAtShow resizing(window, c.window == Window::resizedAtShow ? std::optional(c.shown) : std::nullopt);
    std::unique_ptr<FirstFrameProbe> probe;
    QObject::connect(host, &TaskWindowHost::detailShown, window,
                     [&] { probe = std::make_unique<FirstFrameProbe>(host->detailRoute()->card(), window); });
    ASSERT_TRUE(waitUntil([&] { return probe && probe->seen; }));
    const FirstFrame first = *probe->seen;
    EXPECT_TRUE(first.windowShown);
    EXPECT_EQ(first.window.size(), c.shown);
    EXPECT_EQ(first.route, first.window) << "the barrier covers the shown window";
    EXPECT_TRUE(first.window.contains(first.card)) << "the card fits the window";
    EXPECT_LE(std::abs(first.card.center().x() - first.window.center().x()), 1);
    EXPECT_LE(std::abs(first.card.center().y() - first.window.center().y()), 1);
    // Nothing moves the card once it was seen.
    settle();
    QWidget* card = host->detailRoute()->card();
    EXPECT_EQ(QRect(card->mapTo(window, QPoint()), card->size()), first.card);
    delete window.data();
  }
}

TEST_F(TaskWindowsTest, TheSnapshotSharesTheMainListsAndGrantsByTheMainRules) {
  const QString id = taskId(1);
  TaskWindowHost* host = open(id);
  ASSERT_TRUE(host);
  TaskWindowMirror& mirror = host->mirror();
  EXPECT_TRUE(mirror.tasks.sameAs(controller->tasks));
  EXPECT_EQ(mirror.user, controller->user);
  EXPECT_EQ(mirror.hubEpoch(), controller->epoch);
  const TaskItem& task = listed(id);
  const std::map<QString, bool> rules{
      {"edit", controller->canEditTask(task)},
      {"editGroup", task.groupId && controller->canEditGroup(*task.groupId)},
      {"editTags", controller->canEditTaskTags(task)},
      {"assign", controller->canAssignTask(task)},
      {"trash", controller->canTrashTask(task)},
      {"workflow", controller->canMutateWorkflow()},
      {"scheduleBlocked", controller->scheduleTaskBlocked(id)},
  };
  for (const auto& [name, granted] : rules) EXPECT_EQ(mirror._cap(name), granted) << name.toStdString();
}

TEST_F(TaskWindowsTest, EachCapabilityOpensItsCheckForTheOwnTaskOnly) {
  const QString id = taskId(1);
  TaskWindowHost* host = open(id);
  ASSERT_TRUE(host);
  TaskWindowMirror& mirror = host->mirror();
  const TaskItem own = listed(id);
  const TaskItem other = listed(taskId(2));
  struct Case {
    const char* capability;
    std::function<bool(const TaskItem&)> check;
    bool ownOnly;
  };
  const std::vector<Case> cases{
      {"edit", [&](const TaskItem& t) { return mirror.canEditTask(t); }, true},
      {"editTags", [&](const TaskItem& t) { return mirror.canEditTaskTags(t); }, true},
      {"assign", [&](const TaskItem& t) { return mirror.canAssignTask(t); }, true},
      {"trash", [&](const TaskItem& t) { return mirror.canTrashTask(t); }, true},
      {"editGroup", [&](const TaskItem& t) { return mirror.canEditGroup(t.groupId.value_or(QString())); }, false},
      {"workflow", [&](const TaskItem&) { return mirror.canMutateWorkflow(); }, false},
      {"scheduleBlocked", [&](const TaskItem& t) { return mirror.scheduleTaskBlocked(t.id); }, false},
  };
  Json snapshot = parse(hub->snapshotFor(id).text);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.capability);
    Json granted = Json::object();
    for (const char* name : kCapabilityNames) granted[name] = false;
    snapshot["capabilities"] = granted;
    mirror.applySnapshot(snapshot, nullptr);
    EXPECT_FALSE(c.check(own));
    snapshot["capabilities"][c.capability] = true;
    mirror.applySnapshot(snapshot, nullptr);
    EXPECT_TRUE(c.check(own));
    EXPECT_EQ(c.check(other), !c.ownOnly);
  }
  // What the detail offers follows them: no trash and a read-only title without rights.
  Json none = Json::object();
  for (const char* name : kCapabilityNames) none[name] = false;
  snapshot["capabilities"] = none;
  mirror.applySnapshot(snapshot, nullptr);
  settle();
  TaskDetail* detail = detailOf(host);
  ASSERT_TRUE(detail);
  EXPECT_FALSE(find(detail, QStringLiteral("task-detail-trash")));
  snapshot["capabilities"]["trash"] = true;
  snapshot["capabilities"]["edit"] = true;
  mirror.applySnapshot(snapshot, nullptr);
  settle();
  EXPECT_TRUE(find(detail, QStringLiteral("task-detail-trash")));
}

TEST_F(TaskWindowsTest, ATitleTypedInTheWindowGoesThroughTheMainTextWriter) {
  const QString id = taskId(1);
  TaskWindowHost* host = open(id);
  ASSERT_TRUE(host);
  TaskDetail* detail = detailOf(host);
  ASSERT_TRUE(detail);
  // The paper frame names the title view its own way.
  auto* title = detail->findChild<InlineTaskTitle*>();
  ASSERT_TRUE(title);
  QWidget* editor = title->input()->editor();
  editor->setFocus(Qt::OtherFocusReason);
  QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
  QApplication::clipboard()->setText(QStringLiteral("Escrito en su ventana"));
  QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
  await(TextAutosaver::flushAll());
  ASSERT_TRUE(pump([&] { return serverTask(id).value("title", Json()) == "Escrito en su ventana"; }));
  EXPECT_EQ(listed(id).title, QStringLiteral("Escrito en su ventana"));
  // The main window's change comes back to the window in its next snapshot.
  ASSERT_TRUE(pump([&] {
    const TaskItem* mirrored = host->mirror().tasks.byId(id);
    return mirrored && mirrored->title == QStringLiteral("Escrito en su ventana");
  }));
  EXPECT_FALSE(host->mirror().error);
}

TEST_F(TaskWindowsTest, AScheduleIsSavedThroughTheMainGuardedAction) {
  const QString id = taskId(1);
  TaskWindowHost* host = open(id);
  ASSERT_TRUE(host);
  TaskScheduleController schedule(host->mirror(), id);
  ASSERT_TRUE(await(schedule.load())) << schedule.error().value_or(QString()).toStdString();
  ASSERT_TRUE(await(schedule.saveDraft(QStringLiteral("2027-01-15"), 60, QStringLiteral("60"),
                                       QStringLiteral("08:00"), QStringLiteral("Europe/Madrid"))));
  EXPECT_TRUE(await(schedule.saveSchedule())) << schedule.error().value_or(QString()).toStdString();
  EXPECT_EQ(server.requestsTo("PUT", QStringLiteral("/api/tasks/") + id + QStringLiteral("/schedule")).size(), 1);
  EXPECT_EQ(serverTask(id).value("dueTime", Json()), "08:00");
  EXPECT_EQ(listed(id).dueTime, QStringLiteral("08:00"));
}

TEST_F(TaskWindowsTest, ReadsGoThroughTheRelayAndOtherRequestsAreRefused) {
  const QString id = taskId(1);
  TaskWindowHost* host = open(id);
  ASSERT_TRUE(host);
  TaskWindowMirror& mirror = host->mirror();
  TaskAssigneesController people(mirror, id);
  const int before = server.requestsTo("GET", QStringLiteral("/api/shares/assignees")).size();
  ASSERT_TRUE(await(people.load()));
  EXPECT_GT(server.requestsTo("GET", QStringLiteral("/api/shares/assignees")).size(), before);
  DravelApiClient* client = mirror._apiClient();
  ASSERT_TRUE(client);
  const int writesBefore = writes().size();
  for (const char* method : {"POST", "PUT", "DELETE"}) {
    SCOPED_TRACE(method);
    try {
      await(client->request(QString::fromLatin1(method), QStringLiteral("/api/tags"), Json::object()));
      ADD_FAILURE() << "not refused";
    } catch (const DravelException& e) {
      EXPECT_EQ(e.message(), kFromMainWindow);
      EXPECT_EQ(e.statusCode(), 403);
    }
  }
  EXPECT_EQ(writes().size(), writesBefore);
  // A read the main window could not make answers its message and status.
  try {
    await(client->request(QStringLiteral("GET"), QStringLiteral("/api/tasks/no-such-task"), std::nullopt));
    ADD_FAILURE() << "a missing task was read";
  } catch (const DravelException& e) {
    EXPECT_EQ(e.statusCode(), 404);
    EXPECT_FALSE(e.message().isEmpty());
  }
}

TEST_F(TaskWindowsTest, TheRelayRepositoryRefusesWhatTheMainWindowDoes) {
  RelayRepository relay({});
  const auto refused = [](auto&& call) {
    try {
      call();
    } catch (const DravelException& e) {
      return e.message() == kFromMainWindow && e.statusCode() == 403;
    }
    return false;
  };
  EXPECT_TRUE(refused([&] { await(relay.loadWorkspace()); }));
  EXPECT_TRUE(refused([&] { await(relay.login(QStringLiteral("a@b.c"), QStringLiteral("x"))); }));
  EXPECT_TRUE(refused([&] { await(relay.updateStatus(TaskItem{}, QStringLiteral("completed"), std::nullopt)); }));
  EXPECT_TRUE(refused([&] { await(relay.reviewFlashcard(FlashcardItem{}, 3)); }));
  EXPECT_TRUE(await(relay.contactSuggestions(QStringLiteral("an"), 8)).empty());
  auto events = relay.events();
  bool ended = false;
  QObject::connect(events.get(), &ApiEventStream::finishedNormally, [&] { ended = true; });
  events->listen();
  EXPECT_TRUE(waitUntil([&] { return ended; }));
  EXPECT_EQ(dynamic_cast<SettingsApi*>(static_cast<DravelRepository*>(&relay)), nullptr);
}

TEST_F(TaskWindowsTest, TrashingAnotherTaskThanTheWindowsOwnIsRefused) {
  const QString id = taskId(1);
  TaskWindowHost* host = open(id);
  ASSERT_TRUE(host);
  TaskWindowMirror& mirror = host->mirror();
  EXPECT_FALSE(await(mirror.trashTask(listed(taskId(2)))));
  EXPECT_EQ(mirror.error, kSessionChangedMessage);
  EXPECT_TRUE(controller->tasks.byId(taskId(2)));
  EXPECT_TRUE(await(mirror.trashTask(listed(id))));
  EXPECT_FALSE(mirror.error);
  EXPECT_TRUE(pump([&] { return !controller->tasks.byId(id); }));
}

TEST_F(TaskWindowsTest, FiveChangesWithinTheCoalescingPushOnce) {
  TaskWindowHost* host = open(taskId(1));
  ASSERT_TRUE(host);
  int arrived = 0;
  QObject::connect(&host->mirror(), &TaskWindowMirror::snapshotArrived, [&] { ++arrived; });
  const int before = hub->pushes();
  for (int i = 0; i < 5; ++i) {
    controller->_notify();
    clock.advance(7);
  }
  settle();
  EXPECT_EQ(hub->pushes(), before);
  clock.advance(5);
  ASSERT_TRUE(waitUntil([&] { return arrived == 1; }));
  settle();
  EXPECT_EQ(hub->pushes(), before + 1);
  clock.advance(100);
  settle();
  EXPECT_EQ(arrived, 1);
}

// The window takes a push from the values the text was written from: both
// must say the same, and a change in the main window must reach the window.
TEST_F(TaskWindowsTest, APushedSnapshotsTextSaysWhatTheWindowTakes) {
  const QString id = taskId(1);
  TaskWindowHost* host = open(id);
  ASSERT_TRUE(host);
  TaskWindowMirror& mirror = host->mirror();
  int arrived = 0;
  QObject::connect(&mirror, &TaskWindowMirror::snapshotArrived, [&] { ++arrived; });
  const QString theme = mirror.theme == QLatin1String("dark") ? QStringLiteral("light") : QStringLiteral("dark");
  controller->theme = theme;
  controller->refreshing = true;
  controller->_notify();
  clock.advance(40);
  ASSERT_TRUE(waitUntil([&] { return arrived == 1; }));
  EXPECT_EQ(mirror.theme, theme);
  EXPECT_TRUE(mirror.refreshing);
  const WindowMessage pushed = hub->snapshotFor(id);
  const auto* lists = static_cast<const SnapshotLists*>(pushed.attachment.get());
  ASSERT_TRUE(lists);
  EXPECT_EQ(parse(pushed.text), lists->fields);
  EXPECT_EQ(json::stringIfString(lists->fields, "theme"), theme);
  EXPECT_TRUE(json::onlyTrue(lists->fields, "refreshing"));
  controller->refreshing = false;
}

TEST_F(TaskWindowsTest, WithTheHubGoneAWriteSaysTheMainWindowDoesNotAnswer) {
  const QString id = taskId(1);
  TaskWindowHost* host = open(id);
  ASSERT_TRUE(host);
  hub.reset();
  TaskWindowMirror& mirror = host->mirror();
  EXPECT_FALSE(await(mirror.updateTaskText(id, Json{{"title", "Sin respuesta"}})));
  EXPECT_EQ(mirror.error, kMainSilent);
  EXPECT_FALSE(await(mirror.updateTask(listed(id), TaskPatch{Json{{"urgency", "high"}}})));
  EXPECT_EQ(mirror.error, kMainSilent);
  try {
    await(mirror.performGuardedAction(QStringLiteral("k"), QStringLiteral("/api/x"), Json::object(),
                                      QStringLiteral("POST"), std::nullopt));
    ADD_FAILURE() << "no failure";
  } catch (const DravelException& e) {
    EXPECT_EQ(e.message(), kMainSilent);
  }
}

TEST_F(TaskWindowsTest, AWindowWhoseHelloNeverIsAnsweredClosesItselfAfterTwentyTries) {
  hub.reset();
  auto* window = new QWidget;
  window->setAttribute(Qt::WA_DeleteOnClose);
  TaskWindowHostOptions options;
  options.mirror.clock = &clock;
  QPointer<TaskWindowHost> host = new TaskWindowHost(window, QStringLiteral("lonely"), taskId(1), false, options);
  QPointer<QWidget> alive = window;
  startCaught(host->start(), "lonely window");
  settle();
  // The first try is at once, then 19 more 100 ms apart.
  for (int i = 0; i < 18; ++i) {
    clock.advance(100);
    settle();
  }
  EXPECT_TRUE(host && !host->ended());
  clock.advance(100);
  ASSERT_TRUE(waitUntil([&] { return !alive; }));
}

TEST_F(TaskWindowsTest, SignOutEndsEveryWindowAndDropsItsState) {
  TaskWindowHost* first = open(taskId(1));
  TaskWindowHost* second = open(taskId(2));
  ASSERT_TRUE(first && second);
  QPointer<QWidget> a = first->window();
  QPointer<QWidget> b = second->window();
  bool ended = false;
  QObject::connect(&first->mirror(), &TaskWindowMirror::sessionEnded, [&] {
    ended = true;
    EXPECT_EQ(first->mirror().phase, DravelPhase::signedOut);
    EXPECT_TRUE(first->mirror().tasks.empty());
    EXPECT_FALSE(first->mirror().user);
  });
  await(controller->logout());
  ASSERT_TRUE(waitUntil([&] { return !a && !b; }));
  EXPECT_TRUE(ended);
  EXPECT_TRUE(hub->windows().empty());
}

TEST_F(TaskWindowsTest, ALinkedTaskAndTheNotesAskTheMainWindow) {
  QStringList openedInMain;
  hub->setOpenTaskCallback([&](const QString& id) { openedInMain << id; });
  const QString id = taskId(1);
  TaskWindowHost* host = open(id);
  ASSERT_TRUE(host);
  TaskDetail* detail = detailOf(host);
  ASSERT_TRUE(detail);
  auto* notes = find<DvIconButton>(detail, QStringLiteral("task-detail-notes"));
  ASSERT_TRUE(notes);
  EXPECT_EQ(notes->toolTip(), QStringLiteral("Abrir notas en la ventana principal"));
  notes->activate();
  ASSERT_TRUE(waitUntil([&] { return !openedInMain.isEmpty(); }));
  EXPECT_EQ(openedInMain, QStringList{id});
  // The content is edited in the main window too.
  auto* content = find<DvButton>(detail, QStringLiteral("task-detail-edit-content"));
  ASSERT_TRUE(content);
  EXPECT_EQ(content->label(), QStringLiteral("Editar en la ventana principal"));
  detail->toggleContent();
  ASSERT_TRUE(waitUntil([&] { return openedInMain.size() == 2; }));
  EXPECT_FALSE(detail->contentOpen());
  detail->openLinkedTask(listed(taskId(3)));
  ASSERT_TRUE(waitUntil([&] { return created == 2; }));
  EXPECT_TRUE(open(taskId(3)));
}

TEST_F(TaskWindowsTest, ASprintMadeInTheWindowIsCreatedByTheMainController) {
  const QString id = taskId(1);
  TaskWindowHost* host = open(id);
  ASSERT_TRUE(host);
  const TaskItem task = listed(id);
  ASSERT_TRUE(task.groupId);
  TaskDetail* detail = detailOf(host);
  ASSERT_TRUE(detail);
  const std::size_t before = controller->sprints.size();
  await(detail->createSprint(QStringLiteral("Sprint de la ventana")));
  ASSERT_TRUE(pump([&] { return controller->sprints.size() == before + 1; }));
  EXPECT_TRUE(controller->sprints.find([](const Sprint& s) { return s.name == QStringLiteral("Sprint de la ventana"); }));
}

class DemoTaskWindowTest : public ::testing::Test {};

TEST_F(DemoTaskWindowTest, ADemoWindowRunsOnTheDemoRepositoryAndWritesThroughTheHub) {
  ManualClock clock;
  DravelControllerOptions options;
  options.clock = &clock;
  DravelController main(std::make_shared<FixtureDravelRepository>(clock), options);
  await(main.login(QStringLiteral("demo@dravel.app"), QStringLiteral("demo")));
  ASSERT_EQ(main.phase, DravelPhase::ready);
  ASSERT_FALSE(main.tasks.empty());
  QStringList started;
  MainTaskWindowHubOptions hubOptions;
  hubOptions.clock = &clock;
  std::unique_ptr<TaskWindowMirror> mirror;
  hubOptions.createWindow = [&](const QStringList& arguments) {
    const auto start = parseTaskWindowStart(arguments);
    if (!start) return false;
    started = arguments;
    TaskWindowMirrorOptions mirrorOptions;
    mirrorOptions.clock = &clock;
    mirror = std::make_unique<TaskWindowMirror>(start->windowId, start->taskId, start->demo, mirrorOptions);
    return true;
  };
  MainTaskWindowHub hub(main, hubOptions);
  const TaskItem task = main.tasks[0];
  ASSERT_TRUE(await(hub.openTaskWindow(task.id)));
  ASSERT_EQ(started.size(), 3);
  EXPECT_EQ(started[0], QStringLiteral("multi_window"));
  EXPECT_EQ(parseTaskWindowStart(started)->demo, true);
  ASSERT_TRUE(mirror);
  ASSERT_TRUE(await(mirror->start()));
  EXPECT_TRUE(mirror->_demoMode());
  EXPECT_FALSE(mirror->_apiClient());
  EXPECT_TRUE(await(mirror->updateTaskText(task.id, Json{{"title", "Demo en ventana"}})));
  EXPECT_EQ(main.tasks.byId(task.id)->title, QStringLiteral("Demo en ventana"));
}

}  // namespace
}  // namespace dravel::test
