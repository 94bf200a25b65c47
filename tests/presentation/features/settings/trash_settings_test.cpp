// The Papelera section against the local server's trash and lifecycle
// routes, with the real controller: its status line, its rows, the
// permissions of each button, restore and delete with their toasts.
#include "app/data/demo/fixture_dravel_repository.h"
#include "app/presentation/features/settings/settings_blocks.h"
#include "app/presentation/features/settings/trash_settings_panel.h"
#include "app/ui/controls/dv_button.h"
#include "tests/presentation/features/settings/settings_fixture.h"

namespace dravel::test {
namespace {

class TrashSettingsTest : public SettingsFixture {
 protected:
  void trash(int n) {
    server.collection(QStringLiteral("tasks"))[taskId(n).toStdString()]["status"] = "trash";
  }
  // The trash route answering `items` as they are.
  void answerTrash(Json items) {
    server.route("GET", QStringLiteral("/api/tasks/trash"),
                 [items](const RecordedRequest&, const RouteParams&) {
                   return HttpAnswer::ok(Json{{"items", items}});
                 });
  }
  TrashSettingsPanel* shown() {
    open(kSettingsTrash);
    return need<TrashSettingsPanel>(QStringLiteral("settings-trash"));
  }
  void loaded(TrashSettingsPanel* panel) {
    ASSERT_TRUE(waitUntil([&] {
      return !server.requestsTo("GET", QStringLiteral("/api/tasks/trash")).isEmpty() &&
             !controller->trashLoading;
    }));
    synced(panel);
  }
  // Rebuilt from the controller, with the rows it dropped gone.
  void synced(TrashSettingsPanel* panel) {
    QApplication::processEvents();
    panel->syncNow();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    layOut();
  }
  [[nodiscard]] bool enabled(const QString& name) const {
    auto* found = need<DvPressable>(name);
    return found && found->interactive();
  }
  [[nodiscard]] std::optional<QString> description(const QString& row) const {
    auto* found = need<SettingsRow>(row);
    if (!found) return std::nullopt;
    auto* label = found->findChild<DvLabel*>(QStringLiteral("settings-row-description"));
    return label ? std::optional(label->text()) : std::nullopt;
  }
  QWidget* confirmButton() {
    QWidget* confirm = nullptr;
    EXPECT_TRUE(waitUntil([&] {
      DvRoute* top = DvOverlayStack::of(window.get())->top();
      confirm = top && top->card() ? top->card()->findChild<QWidget*>(QStringLiteral("dv-confirm")) : nullptr;
      return confirm != nullptr;
    }));
    return confirm;
  }
};

TEST_F(TrashSettingsTest, LoadingThenEmpty) {
  Fault hold;
  hold.holdAnswer = true;
  server.fail("GET", QStringLiteral("/api/tasks/trash"), hold);
  TrashSettingsPanel* panel = shown();
  ASSERT_TRUE(waitUntil([&] { return server.heldAnswerCount() == 1; }));
  synced(panel);
  EXPECT_EQ(panel->statusLine(), QStringLiteral("Cargando…"));
  EXPECT_EQ(text(QStringLiteral("trash-status")), QStringLiteral("Cargando…"));
  server.releaseHeldAnswers();
  loaded(panel);
  EXPECT_EQ(text(QStringLiteral("trash-status")), QStringLiteral("La papelera está vacía."));
  EXPECT_EQ(need<DvLabel>(QStringLiteral("trash-status"))->style().color,
            DravelPalette::of(window.get()).textMuted);
}

TEST_F(TrashSettingsTest, AFailedLoadWithoutRowsShowsTheErrorInDanger) {
  Fault refuse;
  refuse.answer = HttpAnswer::error(500, QStringLiteral("La papelera no responde."));
  server.fail("GET", QStringLiteral("/api/tasks/trash"), refuse);
  TrashSettingsPanel* panel = shown();
  loaded(panel);
  EXPECT_EQ(text(QStringLiteral("trash-status")), QStringLiteral("La papelera no responde."));
  EXPECT_EQ(need<DvLabel>(QStringLiteral("trash-status"))->style().color, dvToneColor(DvTone::danger));
}

TEST_F(TrashSettingsTest, KnownRowsStayThroughAReloadAndAFailedOne) {
  trash(1);
  trash(2);
  TrashSettingsPanel* panel = shown();
  loaded(panel);
  EXPECT_FALSE(panel->statusLine());
  EXPECT_FALSE(need(QStringLiteral("trash-status-box"))->isVisible());
  EXPECT_NE(find(QStringLiteral("trash-row-") + taskId(1)), nullptr);
  EXPECT_EQ(description(QStringLiteral("trash-row-") + taskId(1)), QStringLiteral("Proyecto 2"));
  Fault hold;
  hold.holdAnswer = true;
  hold.answer = HttpAnswer::error(503, QStringLiteral("Sin servicio."));
  server.fail("GET", QStringLiteral("/api/tasks/trash"), hold);
  server.clearRequests();
  startCaught(controller->loadTrash(), "trash reload in a test");
  ASSERT_TRUE(waitUntil([&] { return server.heldAnswerCount() == 1; }));
  synced(panel);
  EXPECT_TRUE(controller->trashLoading);
  EXPECT_FALSE(panel->statusLine());
  server.releaseHeldAnswers();
  loaded(panel);
  EXPECT_EQ(controller->trashError, QStringLiteral("Sin servicio."));
  EXPECT_FALSE(panel->statusLine());
  EXPECT_NE(find(QStringLiteral("trash-row-") + taskId(2)), nullptr);
}

TEST_F(TrashSettingsTest, ButtonsFollowEachTasksPermissions) {
  Json own = server.collection(QStringLiteral("tasks"))[taskId(1).toStdString()];
  own["status"] = "trash";
  own["groupId"] = "no-such-group";
  Json shared = own;
  shared["id"] = "shared-1";
  shared["title"] = "Compartida";
  shared["userId"] = otherUserId.toStdString();
  shared["lifecycleCapabilities"] = {{"canRestore", true}, {"canPermanentlyDelete", false}};
  Json locked = shared;
  locked["id"] = "shared-2";
  locked["lifecycleCapabilities"] = {{"canRestore", false}, {"canPermanentlyDelete", false}};
  answerTrash(Json::array({own, shared, locked}));
  TrashSettingsPanel* panel = shown();
  loaded(panel);
  // A task of no known group has no description.
  EXPECT_EQ(description(QStringLiteral("trash-row-") + taskId(1)), std::nullopt);
  EXPECT_TRUE(enabled(QStringLiteral("trash-restore-") + taskId(1)));
  EXPECT_TRUE(enabled(QStringLiteral("trash-delete-") + taskId(1)));
  EXPECT_TRUE(enabled(QStringLiteral("trash-restore-shared-1")));
  EXPECT_FALSE(enabled(QStringLiteral("trash-delete-shared-1")));
  // Shown disabled, never hidden.
  EXPECT_TRUE(need(QStringLiteral("trash-delete-shared-2"))->isVisible());
  EXPECT_FALSE(enabled(QStringLiteral("trash-restore-shared-2")));
  EXPECT_FALSE(enabled(QStringLiteral("trash-delete-shared-2")));
}

TEST_F(TrashSettingsTest, ARestoredTaskLeavesTheTrashAndIsBackAmongTheTasks) {
  trash(3);
  await(controller->refresh());
  ASSERT_EQ(taskOf(*controller, taskId(3)), nullptr);
  TrashSettingsPanel* panel = shown();
  loaded(panel);
  click(QStringLiteral("trash-restore-") + taskId(3));
  ASSERT_TRUE(waitUntil([&] { return toast() == QStringLiteral("Tarea restaurada"); }));
  EXPECT_EQ(DvToast::current(window.get())->tone(), DvTone::success);
  EXPECT_NE(taskOf(*controller, taskId(3)), nullptr);
  synced(panel);
  EXPECT_EQ(find(QStringLiteral("trash-row-") + taskId(3)), nullptr);
  ASSERT_TRUE(waitUntil([&] {
    return !server
                .requestsTo("POST", QStringLiteral("/api/tasks/") + taskId(3) + QStringLiteral("/lifecycle"))
                .isEmpty();
  }));
}

TEST_F(TrashSettingsTest, DeletingAsksFirstAndCancelSendsNothing) {
  trash(4);
  TrashSettingsPanel* panel = shown();
  loaded(panel);
  const QString lifecycle = QStringLiteral("/api/tasks/") + taskId(4) + QStringLiteral("/lifecycle");
  click(QStringLiteral("trash-delete-") + taskId(4));
  QWidget* confirm = confirmButton();
  ASSERT_NE(confirm, nullptr);
  DvRoute* top = DvOverlayStack::of(window.get())->top();
  QStringList texts;
  for (auto* label : top->card()->findChildren<DvLabel*>()) texts << label->text();
  const QString title = controller->trash.find([&](const TaskItem& t) { return t.id == taskId(4); })->title;
  EXPECT_TRUE(texts.contains(QStringLiteral("Se borrará \"") + title +
                             QStringLiteral("\" para siempre. Esta acción no se puede deshacer.")))
      << texts.join(QLatin1Char('|')).toStdString();
  auto* cancel = top->card()->findChild<QWidget*>(QStringLiteral("dv-cancel"));
  ASSERT_NE(cancel, nullptr);
  click(cancel);
  ASSERT_TRUE(waitUntil([&] { return routes() == 1; }));
  EXPECT_TRUE(server.requestsTo("POST", lifecycle).isEmpty());

  click(QStringLiteral("trash-delete-") + taskId(4));
  click(confirmButton());
  ASSERT_TRUE(waitUntil([&] { return toast() == QStringLiteral("Tarea borrada definitivamente"); }));
  EXPECT_EQ(DvToast::current(window.get())->tone(), DvTone::neutral);
  synced(panel);
  EXPECT_EQ(find(QStringLiteral("trash-row-") + taskId(4)), nullptr);
}

TEST_F(TrashSettingsTest, ARefusedRestoreSaysWhyInDanger) {
  trash(5);
  TrashSettingsPanel* panel = shown();
  loaded(panel);
  // Without a known revision the controller refuses before sending.
  Json row = server.collection(QStringLiteral("tasks"))[taskId(5).toStdString()];
  row.erase("updatedAt");
  answerTrash(Json::array({row}));
  await(controller->loadTrash());
  synced(panel);
  click(QStringLiteral("trash-restore-") + taskId(5));
  ASSERT_TRUE(waitUntil([&] { return !toast().isEmpty(); }));
  EXPECT_EQ(toast(), QStringLiteral("Actualiza y revisa la tarea antes de continuar."));
  EXPECT_EQ(DvToast::current(window.get())->tone(), DvTone::danger);
}

// The server refuses what the panel already applied: the refusal shows as it
// arrives, with the clock never moved, so nothing waits on a back-off.
TEST_F(TrashSettingsTest, AServerRefusalShowsAtOnceInDanger) {
  struct Case {
    const char* button;
    bool confirm;
    const char* refused;
    bool rowBack;
  };
  const Case cases[] = {
      {"trash-restore-", false, "No se pudo restaurar: Sin permiso.", true},
      {"trash-delete-", true, "No se pudo borrar definitivamente: Sin permiso.", false},
  };
  int n = 2;
  for (const Case& c : cases) {
    trash(++n);
    await(controller->refresh());
    TrashSettingsPanel* panel = shown();
    loaded(panel);
    server.fail("POST", QStringLiteral("/api/tasks/:id/lifecycle"),
                Fault{.answer = HttpAnswer::error(403, QStringLiteral("Sin permiso.")), .times = 1});
    const auto before = clock.nowMs();
    click(QString::fromLatin1(c.button) + taskId(n));
    if (c.confirm) click(confirmButton());
    ASSERT_TRUE(waitUntil([&] { return toast() == QString::fromUtf8(c.refused); }))
        << c.button << " shows " << toast().toStdString();
    EXPECT_EQ(DvToast::current(window.get())->tone(), DvTone::danger);
    EXPECT_EQ(clock.nowMs(), before);
    EXPECT_TRUE(controller->queue->operations().empty());
    EXPECT_FALSE(controller->queue->nextRetryAt()) << "nothing left to retry";
    const bool back = controller->trash.find([&](const TaskItem& t) { return t.id == taskId(n); }) != nullptr;
    EXPECT_EQ(back, c.rowBack) << c.button;
    synced(panel);
    EXPECT_EQ(find(QStringLiteral("trash-row-") + taskId(n)) != nullptr, c.rowBack) << c.button;
    DvOverlayStack::of(window.get())->closeRoutesAboveFirst();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

TEST_F(TrashSettingsTest, DemoModeEnablesBothButtons) {
  ManualClock demoClock;
  DravelController demo(std::make_shared<FixtureDravelRepository>(demoClock));
  await(demo.login(QStringLiteral("demo@example.com"), QStringLiteral("demo")));
  ASSERT_FALSE(demo.tasks.empty());
  await(demo.trashTask(*demo.tasks.begin()));
  TrashSettingsPanel panel(demo, window.get());
  panel.resize(700, 500);
  panel.show();
  ASSERT_TRUE(waitUntil([&] { return !demo.trashLoading && !demo.trash.empty(); }));
  panel.syncNow();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  for (const TaskItem& task : demo.trash) {
    EXPECT_TRUE(panel.findChild<DvPressable*>(QStringLiteral("trash-restore-") + task.id)->interactive());
    EXPECT_TRUE(panel.findChild<DvPressable*>(QStringLiteral("trash-delete-") + task.id)->interactive());
  }
}

}  // namespace
}  // namespace dravel::test
