// The "Sincronización" section against the local workspace server, with the
// real controller and queue: what it shows and what each decision does.
#include "app/presentation/features/settings/sync/sync_review_panel.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPlainTextEdit>

#include "app/data/queue/durable_queue.h"
#include "app/ui/controls/dv_lazy_column.h"
#include "app/presentation/features/settings/sync/sync_review_cards.h"
#include "app/ui/controls/dv_button.h"
#include "tests/presentation/features/settings/settings_fixture.h"

namespace dravel::test {
namespace {

class SyncReviewPanelTest : public SettingsFixture {
 protected:
  SyncReviewPanel* openSync() {
    open(kSettingsSync);
    auto* panel = find<SyncReviewPanel>(QStringLiteral("sync-review"));
    EXPECT_NE(panel, nullptr);
    layOut();
    return panel;
  }
  // Queue changes made here notify nobody; the controller tells the screens.
  void changed() {
    controller->_notify();
    layOut();
  }
  [[nodiscard]] SyncReviewPanel* panel() const {
    return find<SyncReviewPanel>(QStringLiteral("sync-review"));
  }

  static DvButton* buttonIn(QWidget* within, const QString& label) {
    if (!within) return nullptr;
    for (DvButton* b : within->findChildren<DvButton*>())
      if (b->label() == label && b->isVisibleTo(within)) return b;
    return nullptr;
  }
  DvButton* dialogButton(const QString& label) const {
    for (DvButton* b : window->findChildren<DvButton*>())
      if (b->label() == label && b->isVisible() && !panel()->isAncestorOf(b)) return b;
    return nullptr;
  }
  static QStringList labelsIn(QWidget* within) {
    QStringList out;
    if (!within) return out;
    for (DvLabel* l : within->findChildren<DvLabel*>())
      if (l->isVisibleTo(within)) out << l->text();
    return out;
  }
  bool shown(const QString& name) const {
    QWidget* w = find(name);
    return w && w->isVisible();
  }

  QString uncertainAction(const QString& key, const QString& path, Json body, ActionOptions options = {}) {
    const QString opId =
        await(controller->queue->enqueueAction(key, path, std::move(body), std::move(options)));
    await(controller->queue->_setPhase(opId, PendingPhase::uncertain));
    return opId;
  }
  QString taskChange(int n, Json patch, PendingPhase phase) {
    Json base = Json::object();
    for (const auto& [key, value] : patch.items()) base[key] = "antes";
    const QString opId = await(controller->queue->enqueueTask(taskId(n), std::move(patch), std::move(base)));
    await(controller->queue->_setPhase(opId, phase));
    return opId;
  }
  [[nodiscard]] bool queued(const QString& opId) const {
    for (const auto& op : controller->pendingOperations())
      if (op.id == opId) return true;
    return false;
  }
  QWidget* card(const QString& opId) {
    QWidget* made = panel()->cardFor(opId);
    layOut();
    return made;
  }
};

TEST_F(SyncReviewPanelTest, AnEmptyQueueOnlineShowsOneBoxAndNoHeadings) {
  openSync();
  EXPECT_EQ(text(QStringLiteral("sync-status")), QStringLiteral("Sin cambios pendientes."));
  EXPECT_TRUE(shown(QStringLiteral("sync-no-actions")));
  EXPECT_EQ(labelsIn(find(QStringLiteral("sync-no-actions"))),
            QStringList{QStringLiteral("No hay acciones por revisar.")});
  EXPECT_FALSE(shown(QStringLiteral("sync-saved-heading")));
  EXPECT_FALSE(shown(QStringLiteral("sync-log-heading")));
  EXPECT_FALSE(shown(QStringLiteral("sync-error")));
  EXPECT_TRUE(text(QStringLiteral("sync-ws-status")).startsWith(QStringLiteral("Tiempo real: ")));
}

TEST_F(SyncReviewPanelTest, OfflineWithASyncErrorShowsTheError) {
  openSync();
  controller->offline = true;
  controller->syncError = QStringLiteral("Sin conexión: los cambios se enviarán al reconectar.");
  controller->error = QStringLiteral("Algo falló.");
  panel()->syncNow();
  EXPECT_EQ(text(QStringLiteral("sync-status")),
            QStringLiteral("Sin conexión: los cambios se enviarán al reconectar."));
  EXPECT_EQ(text(QStringLiteral("sync-error")), QStringLiteral("Algo falló."));
  EXPECT_EQ(need<DvLabel>(QStringLiteral("sync-error"))->style().color, dvToneColor(DvTone::danger));
}

TEST_F(SyncReviewPanelTest, ALogOfTwelveShowsTheEightNewestNewestFirst) {
  // The log comes with the journal of the account's next session.
  controller.reset();
  Json log = Json::array();
  for (int i = 0; i < 12; ++i)
    log.push_back(Json{
        {"at", QStringLiteral("2026-01-%1T10:00:00.000Z").arg(i + 1, 2, 10, QLatin1Char('0')).toStdString()},
        {"kind", i % 2 ? "document" : "task"},
        {"resourceId", QStringLiteral("r%1").arg(i).toStdString()},
        {"fields", {"title"}},
        {"status", i % 3 ? 404 : 403}});
  await(store->writeAtomic(scope(), QStringLiteral("journal"),
                           Json{{"version", 1}, {"operations", Json::array()}, {"syncLog", log}}));
  controller = signedIn();
  openSync();
  EXPECT_TRUE(shown(QStringLiteral("sync-log-heading")));
  QStringList keys;
  for (DvLabel* line : find(QStringLiteral("sync-review"))->findChildren<DvLabel*>())
    if (line->objectName().startsWith(QStringLiteral("sync-log-")) && line->isVisible() &&
        line->objectName() != QStringLiteral("sync-log-heading"))
      keys << line->objectName();
  ASSERT_EQ(keys.size(), 8);
  EXPECT_EQ(keys.first(), QStringLiteral("sync-log-2026-01-12T10:00:00.000Z-r11"));
  EXPECT_EQ(keys.last(), QStringLiteral("sync-log-2026-01-05T10:00:00.000Z-r4"));
  EXPECT_EQ(text(keys.first()), QStringLiteral("Cambio en un documento retirado: ya no existe."));
  EXPECT_EQ(text(QStringLiteral("sync-log-2026-01-10T10:00:00.000Z-r9")),
            QStringLiteral("Cambio en un documento retirado: sin acceso."));
}

TEST_F(SyncReviewPanelTest, AnUncertainCreationIsReviewedAfterARefreshAndThenLeaves) {
  const QString title = QStringLiteral("Tarea 2: revisar la propuesta de diseño");
  const QString opId =
      uncertainAction(QStringLiteral("create-task"), QStringLiteral("/api/tasks"),
                      Json{{"title", title.toStdString()}, {"groupId", groupId(1).toStdString()}});
  controller->reviewRefreshDone = false;
  openSync();
  EXPECT_EQ(text(QStringLiteral("sync-status")), QStringLiteral("Hay acciones pendientes de revisión."));
  EXPECT_FALSE(shown(QStringLiteral("sync-no-actions")));
  QWidget* made = card(opId);
  ASSERT_TRUE(made);
  EXPECT_TRUE(labelsIn(made).contains(QStringLiteral("Grupo: Proyecto 2")));
  click(buttonIn(made, QStringLiteral("Actualizar y revisar")));
  ASSERT_TRUE(
      waitUntil([&] { return buttonIn(card(opId), QStringLiteral("Ya revisé; permitir otro intento")); }));
  EXPECT_TRUE(labelsIn(card(opId)).contains(QStringLiteral("1 tarea visible con el mismo título y grupo")));
  click(buttonIn(card(opId), QStringLiteral("Ya revisé; permitir otro intento")));
  ASSERT_TRUE(waitUntil([&] { return !queued(opId) && shown(QStringLiteral("sync-no-actions")); }));
  EXPECT_EQ(panel()->actionCards()->count(), 0);
}

TEST_F(SyncReviewPanelTest, ARefusedConfirmationLeavesTheCardAndShowsWhyAtTheFoot) {
  const QString opId =
      uncertainAction(QStringLiteral("create-task"), QStringLiteral("/api/tasks"), Json{{"title", "Nueva"}});
  await(controller->refresh());
  openSync();
  controller->offline = true;
  click(buttonIn(card(opId), QStringLiteral("Ya revisé; permitir otro intento")));
  ASSERT_TRUE(waitUntil([&] { return shown(QStringLiteral("sync-error")); }));
  EXPECT_EQ(text(QStringLiteral("sync-error")),
            QStringLiteral("Actualiza y revisa la información antes de confirmar."));
  EXPECT_TRUE(queued(opId));
  EXPECT_NE(card(opId), nullptr);
}

TEST_F(SyncReviewPanelTest, AWorkflowActionIsCheckedBeforeItIsConfirmed) {
  ActionOptions options;
  options.receipt = Json{{"items", Json::array()}};
  const QString opId = uncertainAction(QStringLiteral("workflow"), QStringLiteral("/api/workflow/native"),
                                       Json{{"token", "t"}, {"action", "add"}}, options);
  await(controller->refresh());
  openSync();
  controller->offline = true;
  panel()->syncNow();
  DvButton* check = buttonIn(card(opId), QStringLiteral("Comprobar flujo actual"));
  ASSERT_TRUE(check);
  EXPECT_FALSE(check->hasTapAction());
  controller->offline = false;
  panel()->syncNow();
  check = buttonIn(card(opId), QStringLiteral("Comprobar flujo actual"));
  ASSERT_TRUE(check && check->hasTapAction());
  click(check);
  ASSERT_TRUE(
      waitUntil([&] { return buttonIn(card(opId), QStringLiteral("Ya revisé; permitir otro intento")); }));
  EXPECT_TRUE(labelsIn(card(opId)).contains(QStringLiteral("Flujo personal")));
}

TEST_F(SyncReviewPanelTest, RetryTurnsADeniedChangeIntoAPendingOne) {
  const QString opId = taskChange(1, Json{{"title", "Otra"}}, PendingPhase::denied);
  openSync();
  EXPECT_TRUE(shown(QStringLiteral("sync-saved-heading")));
  QWidget* made = card(opId);
  ASSERT_TRUE(made);
  EXPECT_TRUE(labelsIn(made).contains(QStringLiteral("Acceso no disponible")));
  EXPECT_TRUE(
      labelsIn(made).contains(QStringLiteral("No se pudo aplicar un cambio en \"Tarea 2: revisar la "
                                             "propuesta de diseño\": sin acceso o ya no disponible.")));
  // Unreachable, so the retried change stays waiting where the test can see it.
  server.stop();
  click(need(QStringLiteral("denied-retry-") + opId));
  ASSERT_TRUE(
      waitUntil([&] { return labelsIn(card(opId)).contains(QStringLiteral("Cambio de tarea pendiente")); }));
  EXPECT_TRUE(
      labelsIn(card(opId)).contains(QStringLiteral("Guardado en este dispositivo; espera sincronización.")));
  EXPECT_EQ(find(QStringLiteral("denied-retry-") + opId), nullptr);
}

TEST_F(SyncReviewPanelTest, DiscardAsksFirstAndOnlyAConfirmationDropsTheChange) {
  const QString opId = taskChange(2, Json{{"status", "completed"}}, PendingPhase::parked);
  openSync();
  ASSERT_TRUE(card(opId));
  EXPECT_TRUE(labelsIn(card(opId)).contains(QStringLiteral("No se pudo sincronizar")));
  click(need(QStringLiteral("denied-discard-") + opId));
  ASSERT_TRUE(waitUntil([&] { return dialogButton(QStringLiteral("Cancelar")) != nullptr; }));
  EXPECT_TRUE(labelsIn(window.get()).contains(QStringLiteral("¿Descartar este cambio?")));
  click(dialogButton(QStringLiteral("Cancelar")));
  ASSERT_TRUE(waitUntil([&] { return dialogButton(QStringLiteral("Descartar")) == nullptr; }));
  EXPECT_TRUE(queued(opId));
  click(need(QStringLiteral("denied-discard-") + opId));
  ASSERT_TRUE(waitUntil([&] { return dialogButton(QStringLiteral("Descartar")) != nullptr; }));
  click(dialogButton(QStringLiteral("Descartar")));
  ASSERT_TRUE(waitUntil([&] { return !queued(opId) && !shown(QStringLiteral("sync-saved-heading")); }));
}

TEST_F(SyncReviewPanelTest, TheConflictCardComparesCopiesAndAsksAgainWhenTheServerMovedOn) {
  server.collection(QStringLiteral("tasks"))[taskId(1).toStdString()]["title"] = "A";
  const QString opId = taskChange(1, Json{{"title", "B"}}, PendingPhase::conflict);
  openSync();
  auto* conflict = qobject_cast<SyncConflictCard*>(card(opId));
  ASSERT_TRUE(conflict);
  EXPECT_EQ(conflict->objectName(), opId);
  click(conflict->button(QStringLiteral("Comparar versiones")));
  ASSERT_TRUE(waitUntil([&] { return conflict->view().has_value() && !conflict->loading(); }));
  layOut();
  auto* remote = conflict->findChild<QPlainTextEdit*>(QStringLiteral("conflict-remote"));
  auto* draft = conflict->findChild<QPlainTextEdit*>(QStringLiteral("conflict-draft"));
  ASSERT_TRUE(remote && draft);
  EXPECT_EQ(remote->toPlainText(), QStringLiteral("{\n  \"title\": \"A\"\n}"));
  EXPECT_EQ(draft->toPlainText(), QStringLiteral("{\n  \"title\": \"B\"\n}"));
  EXPECT_TRUE(labelsIn(conflict).contains(QStringLiteral("Versión del servidor · revisión ") +
                                          json::toQString(conflict->view()->version.get<std::string>())));
  QGuiApplication::clipboard()->clear();
  click(conflict->button(QStringLiteral("Copiar borrador")));
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("{\n  \"title\": \"B\"\n}"));

  server.collection(QStringLiteral("tasks"))[taskId(1).toStdString()]["updatedAt"] =
      "2030-01-01T00:00:00.000Z";
  click(conflict->button(QStringLiteral("Reaplicar borrador")));
  ASSERT_TRUE(waitUntil([&] { return conflict->button(QStringLiteral("Comparar versiones")) != nullptr; }));
  EXPECT_EQ(conflict->error(), QStringLiteral("El recurso cambió; vuelve a revisarlo."));
  EXPECT_FALSE(conflict->view().has_value());
  EXPECT_TRUE(queued(opId));
}

class ScheduleReviewTest : public SyncReviewPanelTest {
 protected:
  QString scheduleAction(const QString& task, Json body) {
    ActionOptions options;
    options.method = QStringLiteral("PUT");
    options.receipt = Json{{"ownerId", userId.toStdString()},
                           {"taskId", task.toStdString()},
                           {"formDraft", Json{{"fields", body}, {"base", Json::object()}}}};
    body["expectedUpdatedAt"] = "2026-01-01T00:00:00.000Z";
    return uncertainAction(QStringLiteral("schedule:") + task,
                           QStringLiteral("/api/tasks/") + task + QStringLiteral("/schedule"), body, options);
  }
  static Json requested() {
    return Json{{"dueDate", "2027-01-05T10:00:00.000Z"},
                {"dueTime", ""},
                {"dueTimeZone", "America/Bogota"},
                {"calendarDurationMinutes", 45}};
  }
};

TEST_F(ScheduleReviewTest, AGoneTaskOffersOnlyToArchiveTheReview) {
  const QString opId = scheduleAction(QStringLiteral("ya-no-existe"), requested());
  openSync();
  auto* review = qobject_cast<SyncScheduleReview*>(card(opId));
  ASSERT_TRUE(review);
  EXPECT_EQ(review->objectName(), QStringLiteral("schedule-review-") + opId);
  const QStringList lines = labelsIn(review);
  EXPECT_EQ(lines.mid(0, 6),
            (QStringList{QStringLiteral("Horario por revisar"), QStringLiteral("Horario solicitado"),
                         QStringLiteral("Fecha: 2027-01-05"), QStringLiteral("Hora: Sin especificar"),
                         QStringLiteral("Zona: America/Bogota"), QStringLiteral("Duración (minutos): 45")}));
  EXPECT_TRUE(lines.contains(QStringLiteral(
      "Tu intención sigue guardada en este dispositivo. La tarea no está disponible para revisión.")));
  EXPECT_FALSE(buttonIn(review, QStringLiteral("Actualizar horario")));
  click(buttonIn(review, QStringLiteral("Archivar revisión")));
  ASSERT_TRUE(waitUntil([&] { return !queued(opId) && shown(QStringLiteral("sync-no-actions")); }));
}

TEST_F(ScheduleReviewTest, AnArchiveTheQueueRefusesShowsItsMessageAndKeepsTheAction) {
  const QString opId = scheduleAction(QStringLiteral("ya-no-existe"), requested());
  // A parked action is not one the queue archives.
  await(controller->queue->_setPhase(opId, PendingPhase::parked));
  openSync();
  auto* review = qobject_cast<SyncScheduleReview*>(card(opId));
  ASSERT_TRUE(review);
  click(buttonIn(review, QStringLiteral("Archivar revisión")));
  ASSERT_TRUE(waitUntil(
      [&] { return labelsIn(review).contains(QStringLiteral("No se pudo archivar la revisión local.")); }));
  EXPECT_TRUE(queued(opId));
  EXPECT_TRUE(buttonIn(review, QStringLiteral("Archivar revisión"))->hasTapAction());
}

TEST_F(ScheduleReviewTest, AnEditableTaskComparesBothSchedulesAndTheDecisionSettlesTheAction) {
  const QString opId = scheduleAction(taskId(1), requested());
  openSync();
  auto* review = qobject_cast<SyncScheduleReview*>(card(opId));
  ASSERT_TRUE(review);
  EXPECT_TRUE(labelsIn(review).contains(QStringLiteral("Tarea 2: revisar la propuesta de diseño")));
  EXPECT_TRUE(labelsIn(review).contains(
      QStringLiteral("Actualiza la tarea para comparar el horario antes de decidir.")));
  click(buttonIn(review, QStringLiteral("Actualizar horario")));
  ASSERT_TRUE(waitUntil([&] { return labelsIn(review).contains(QStringLiteral("Horario actual")); }));
  EXPECT_TRUE(labelsIn(review).contains(QStringLiteral(
      "La coincidencia ayuda a revisar el resultado. Confirma tu decisión para cerrar la revisión.")));
  ASSERT_TRUE(buttonIn(review, QStringLiteral("Aplicar mi programación")));
  click(buttonIn(review, QStringLiteral("Usar horario actual")));
  ASSERT_TRUE(waitUntil([&] { return !queued(opId); }));
  ASSERT_TRUE(waitUntil([&] { return shown(QStringLiteral("sync-no-actions")); }));
}

TEST_F(ScheduleReviewTest, NoDecisionWithoutATextUpdatedAt) {
  server.collection(QStringLiteral("tasks"))[taskId(1).toStdString()]["updatedAt"] = 17;
  const QString opId = scheduleAction(taskId(1), requested());
  openSync();
  auto* review = qobject_cast<SyncScheduleReview*>(card(opId));
  ASSERT_TRUE(review);
  click(buttonIn(review, QStringLiteral("Actualizar horario")));
  ASSERT_TRUE(waitUntil([&] { return labelsIn(review).contains(QStringLiteral("Horario actual")); }));
  EXPECT_FALSE(buttonIn(review, QStringLiteral("Usar horario actual")));
  EXPECT_FALSE(buttonIn(review, QStringLiteral("Aplicar mi programación")));
  EXPECT_TRUE(queued(opId));
}

TEST_F(SyncReviewPanelTest, TheFocusTimeCardOpensThePrivateReviewOfItsGroup) {
  std::vector<QString> opened;
  FocusSession session;
  session.taskId = taskId(1);
  session.workMs = 65000;
  session.lastTickMs = 1'700'000'000'000;
  await(controller->queue->saveFocusSession(groupId(1), session, 0));
  const QString opId = await(controller->queue->enqueueFocusTime(
      groupId(1), taskId(1), userId, Json(), *controller->queue->focusSession(groupId(1)), false));
  // The dialog as the application opens it, with a recorder for the review.
  SettingsDialogOptions options;
  options.reviewFocusTime = [&opened](QWidget* context, const QString& group) {
    EXPECT_NE(context, nullptr);
    opened.push_back(group);
  };
  startCaught(showSettingsDialog(window.get(), *controller, false, kSettingsSync, options),
              "settings in a test");
  ASSERT_TRUE(waitUntil([&] { return panel() != nullptr; }));
  layOut();
  QWidget* made = card(opId);
  ASSERT_TRUE(made);
  EXPECT_TRUE(labelsIn(made).contains(QStringLiteral("Duración: 01:05")));
  click(buttonIn(made, QStringLiteral("Revisar tiempo de enfoque")));
  EXPECT_EQ(opened, std::vector<QString>{groupId(1)});
}

TEST_F(SyncReviewPanelTest, ManyQueuedChangesBuildOnlyTheCardsInView) {
  for (int i = 0; i < 300; ++i) {
    const QString opId = await(controller->queue->enqueueTask(
        taskId(i % kTaskCount), Json{{"title", QStringLiteral("t%1").arg(i).toStdString()}},
        Json{{"title", "antes"}}));
    await(controller->queue->_setPhase(opId, i % 2 ? PendingPhase::denied : PendingPhase::parked));
  }
  openSync();
  DvLazyColumn* saved = panel()->savedCards();
  ASSERT_EQ(saved->count(), 300);
  ASSERT_TRUE(waitUntil([&] { return saved->builtCount() > 0; }));
  EXPECT_LT(saved->builtCount(), 60);
  // One operation leaving touches no other card.
  QWidget* first = card(controller->pendingOperations().front().id);
  QWidget* second = card(controller->pendingOperations()[1].id);
  await(controller->discardDeniedOperation(controller->pendingOperations().front().id));
  ASSERT_TRUE(waitUntil([&] { return saved->count() == 299; }));
  EXPECT_EQ(card(controller->pendingOperations().front().id), second);
  EXPECT_NE(first, second);
}

}  // namespace
}  // namespace dravel::test
