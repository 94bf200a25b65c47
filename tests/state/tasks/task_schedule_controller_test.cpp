#include "app/state/tasks/task_schedule_controller.h"

#include <gtest/gtest.h>

#include "tests/state/controller/drain_fixture.h"

namespace dravel::test {
namespace {

const QString kReadFailed = QStringLiteral("No se pudo leer el borrador de horario.");
const QString kConnectFirst = QStringLiteral("Conéctate y actualiza antes de guardar el horario.");
const QString kUncertain = QStringLiteral("Resultado incierto: revisa el horario antes de repetir.");
const QString kServerChanged = QStringLiteral("El horario cambió; revisa la versión actual.");
const QString kInvalid = QStringLiteral("Revisa fecha, hora, zona y duración.");

class TaskScheduleControllerTest : public DrainFixture {
 protected:
  // Task 4 carries a due date.
  static constexpr int kTask = 4;

  void SetUp() override {
    DrainFixture::SetUp();
    controller = ready();
    ASSERT_TRUE(controller);
    id = taskId(kTask);
    path = QStringLiteral("/api/tasks/") + id + QStringLiteral("/schedule");
    ASSERT_TRUE(taskOf(*controller, id));
  }

  std::unique_ptr<TaskScheduleController> bound() {
    return std::make_unique<TaskScheduleController>(*controller, id);
  }

  // Loads and drafts 2027-01-15 at 08:00 for 60 minutes.
  void loadAndDraft(TaskScheduleController& schedule) {
    ASSERT_TRUE(await(schedule.load()));
    ASSERT_TRUE(await(schedule.saveDraft(QStringLiteral("2027-01-15"), 60, QStringLiteral("60"),
                                         QStringLiteral("08:00"), QStringLiteral("Europe/Madrid"))));
  }

  [[nodiscard]] std::optional<Json> storedDraft() {
    return await(controller->getEntityFormDraftOrThrow(QStringLiteral("task-schedule"), id));
  }

  std::unique_ptr<DravelController> controller;
  QString id;
  QString path;
};

TEST_F(TaskScheduleControllerTest, ASavedScheduleIsConfirmedAndItsDraftAndReceiptGo) {
  auto schedule = bound();
  loadAndDraft(*schedule);
  ASSERT_TRUE(storedDraft());
  EXPECT_TRUE(await(schedule->saveSchedule())) << schedule->error().value_or(QString()).toStdString();
  EXPECT_FALSE(schedule->saving());
  EXPECT_FALSE(schedule->error());

  const Json row = serverTask(id);
  EXPECT_EQ(row.value("dueDate", Json()), "2027-01-15");
  EXPECT_EQ(row.value("dueTime", Json()), "08:00");
  EXPECT_EQ(row.value("dueTimeZone", Json()), "Europe/Madrid");
  EXPECT_EQ(row.value("calendarDurationMinutes", Json()), 60);
  const auto sent = server.requestsTo("PUT", path);
  ASSERT_EQ(sent.size(), 1);
  EXPECT_EQ(sent[0].json()->value("expectedUpdatedAt", Json()).is_string(), true);
  EXPECT_EQ(taskOf(*controller, id)->dueTime, QStringLiteral("08:00"));
  EXPECT_TRUE(controller->queue->scheduleReceipts(id).empty());
  EXPECT_FALSE(controller->scheduleTaskBlocked(id));
  EXPECT_FALSE(storedDraft());
  EXPECT_FALSE(schedule->pendingOperation());
}

TEST_F(TaskScheduleControllerTest, AScheduleChangedOnTheServerIsNotOverwritten) {
  auto schedule = bound();
  loadAndDraft(*schedule);
  server.collection(QStringLiteral("tasks"))[id.toStdString()]["dueTime"] = "17:45";
  EXPECT_FALSE(await(schedule->saveSchedule()));
  EXPECT_EQ(schedule->error(), kServerChanged);
  EXPECT_TRUE(server.requestsTo("PUT", path).isEmpty());
  EXPECT_FALSE(controller->scheduleTaskBlocked(id));
  // The edit is kept for the next try.
  EXPECT_TRUE(storedDraft());
}

TEST_F(TaskScheduleControllerTest, ALostAnswerLeavesAPendingSaveThatTheReviewReloads) {
  auto schedule = bound();
  loadAndDraft(*schedule);
  Fault lost;
  lost.closeInBody = true;
  lost.times = 1;
  server.fail("PUT", path, lost);
  EXPECT_FALSE(await(schedule->saveSchedule()));
  EXPECT_EQ(schedule->error(), kUncertain);
  ASSERT_TRUE(schedule->pendingOperation());
  EXPECT_TRUE(schedule->uncertain());
  // Saving again waits for the review.
  EXPECT_FALSE(await(schedule->saveSchedule()));

  ASSERT_TRUE(await(schedule->review()));
  ASSERT_TRUE(schedule->serverReview());
  const auto updatedAt = json::stringIfString(*schedule->serverReview(), "updatedAt");
  ASSERT_TRUE(updatedAt);
  // The server did take the save before its answer was lost.
  EXPECT_EQ(schedule->serverReview()->value("dueTime", Json()), "08:00");
  // A stale version is refused.
  EXPECT_FALSE(
      await(schedule->resolve(QStringLiteral("2000-01-01T00:00:00.000Z"), QStringLiteral("reload"))));
  EXPECT_TRUE(await(schedule->resolve(*updatedAt, QStringLiteral("reload"))));
  EXPECT_FALSE(schedule->pendingOperation());
  EXPECT_FALSE(schedule->serverReview());
  EXPECT_EQ(schedule->dueTime(), QStringLiteral("08:00"));
  EXPECT_FALSE(storedDraft());
  EXPECT_FALSE(controller->scheduleTaskBlocked(id));
}

TEST_F(TaskScheduleControllerTest, ALostAnswerReappliedIsSavedOnTheServersVersion) {
  auto schedule = bound();
  loadAndDraft(*schedule);
  Fault lost;
  lost.closeInBody = true;
  lost.times = 1;
  server.fail("PUT", path, lost);
  ASSERT_FALSE(await(schedule->saveSchedule()));
  ASSERT_TRUE(schedule->pendingOperation());
  // Someone else moves the task meanwhile; reapplying puts the edit back over it.
  server.collection(QStringLiteral("tasks"))[id.toStdString()]["dueTime"] = "18:00";
  ASSERT_TRUE(await(schedule->review()));
  const auto updatedAt = json::stringIfString(*schedule->serverReview(), "updatedAt");
  ASSERT_TRUE(updatedAt);
  EXPECT_TRUE(await(schedule->resolve(*updatedAt, QStringLiteral("reapply"))))
      << schedule->error().value_or(QString()).toStdString();
  EXPECT_FALSE(schedule->pendingOperation());
  EXPECT_EQ(serverTask(id).value("dueTime", Json()), "08:00");
  EXPECT_EQ(server.requestsTo("PUT", path).size(), 2);
}

TEST_F(TaskScheduleControllerTest, OfflineALoadTakesTheStoredDraftOrFails) {
  {
    auto first = bound();
    loadAndDraft(*first);
  }
  controller->offline = true;
  auto schedule = bound();
  EXPECT_TRUE(await(schedule->load()));
  EXPECT_EQ(schedule->error(), kConnectFirst);
  EXPECT_EQ(schedule->dueDate(), QStringLiteral("2027-01-15"));
  EXPECT_EQ(schedule->durationText(), QStringLiteral("60"));
  // Offline, the save is refused.
  EXPECT_FALSE(await(schedule->saveSchedule()));
  EXPECT_EQ(schedule->error(), QStringLiteral("Espera o revisa los cambios pendientes de esta tarea."));

  ASSERT_TRUE(await(controller->discardEntityFormDraft(QStringLiteral("task-schedule"), id)));
  auto without = bound();
  EXPECT_FALSE(await(without->load()));
  EXPECT_EQ(without->error(), kReadFailed);
  EXPECT_FALSE(without->loaded());
  EXPECT_FALSE(without->loading());
}

TEST_F(TaskScheduleControllerTest, ARefusedReadFailsTheLoadAndForgetsTheAccess) {
  controller->_taskCapabilities.insert(id, Json{{"canEdit", true}});
  Fault denied;
  denied.answer = HttpAnswer::error(403, QStringLiteral("Sin acceso"));
  server.fail("GET", QStringLiteral("/api/tasks/") + id, denied);
  auto schedule = bound();
  EXPECT_FALSE(await(schedule->load()));
  EXPECT_EQ(schedule->error(), kReadFailed);
  EXPECT_FALSE(controller->_taskCapabilities.contains(id));
}

TEST_F(TaskScheduleControllerTest, AResultAfterSignOutAppliesNothing) {
  auto schedule = bound();
  loadAndDraft(*schedule);
  Fault held;
  held.holdAnswer = true;
  server.fail("PUT", path, held);
  bool done = false;
  bool result = true;
  auto saving = [&]() -> QCoro::Task<> {
    result = co_await schedule->saveSchedule();
    done = true;
  };
  auto running = saving();
  ASSERT_TRUE(waitUntil([&] { return server.heldAnswerCount() == 1; }));
  EXPECT_TRUE(schedule->saving());
  await(controller->logout());
  EXPECT_FALSE(schedule->isCurrent());
  server.releaseHeldAnswers();
  ASSERT_TRUE(waitUntil([&] { return done; }));
  EXPECT_FALSE(result);
  EXPECT_FALSE(schedule->error());
  EXPECT_FALSE(schedule->task());
  EXPECT_FALSE(schedule->pendingOperation());
  // Nothing more is answered.
  EXPECT_FALSE(await(schedule->load()));
}

TEST_F(TaskScheduleControllerTest, AProposedDayBecomesTheDraftAndAnInvalidOneIsRefused) {
  auto refused = bound();
  EXPECT_FALSE(await(refused->load(QStringLiteral("2025-02-30"))));
  EXPECT_EQ(refused->error(), QStringLiteral("Selecciona una fecha válida."));
  auto schedule = bound();
  ASSERT_TRUE(await(schedule->load(QStringLiteral("2026-05-04"))));
  EXPECT_EQ(schedule->dueDate(), QStringLiteral("2026-05-04"));
  const auto draft = storedDraft();
  ASSERT_TRUE(draft);
  EXPECT_EQ((*draft)["fields"]["dueDate"], "2026-05-04");
}

TEST_F(TaskScheduleControllerTest, AnInvalidScheduleIsRefusedBeforeAnyRequest) {
  auto schedule = bound();
  ASSERT_TRUE(await(schedule->load()));
  ASSERT_TRUE(await(schedule->saveDraft(QStringLiteral("7/3/2025"), 30, QStringLiteral("30"), QString(),
                                        QStringLiteral("America/Bogota"))));
  EXPECT_FALSE(await(schedule->saveSchedule()));
  EXPECT_EQ(schedule->error(), kInvalid);
  EXPECT_TRUE(server.requestsTo("PUT", path).isEmpty());
}

TEST_F(TaskScheduleControllerTest, ADateIsPatchedAndItsDraftDropped) {
  auto schedule = bound();
  ASSERT_TRUE(taskOf(*controller, id)->dueDateKnown);
  ASSERT_TRUE(await(schedule->setDate(QStringLiteral("2027-02-03"))));
  EXPECT_EQ(taskOf(*controller, id)->dueDate.value_or(QString()).left(10), QStringLiteral("2027-02-03"));
  EXPECT_FALSE(await(controller->getEntityFormDraftOrThrow(QStringLiteral("task-date"), id)));
  ASSERT_TRUE(await(schedule->clearDate()));
  EXPECT_TRUE(taskOf(*controller, id)->dueDate.value_or(QString()).isEmpty());
  // Not while a save's outcome is open.
  await(controller->logout());
  EXPECT_FALSE(await(schedule->setDate(QStringLiteral("2027-02-04"))));
}

TEST(TaskScheduleValidation, TheValuesASaveAccepts) {
  const struct {
    const char* date;
    const char* time;
    const char* zone;
    int minutes;
    const char* text;
    bool valid;
  } cases[] = {
      {"2025-03-07", "", "America/Bogota", 30, "30", true},
      {"31/02/2025", "", "America/Bogota", 30, "30", false},
      {"2025-02-31", "", "America/Bogota", 30, "30", false},
      {"7/3/2025", "", "America/Bogota", 30, "30", false},
      {"", "", "America/Bogota", 30, "30", false},
      {"2025-03-07", "9:30", "America/Bogota", 30, "30", false},
      {"2025-03-07", "23:59", "America/Bogota", 30, "30", true},
      {"2025-03-07", "24:00", "America/Bogota", 30, "30", false},
      {"2025-03-07", "", "", 30, "30", false},
      {"2025-03-07", "09:30", "", 30, "30", false},
      {"2025-03-07", "", "America/Bogota", 0, "0", false},
      {"2025-03-07", "", "America/Bogota", 1, "1", true},
      {"2025-03-07", "", "America/Bogota", 1440, "1440", true},
      {"2025-03-07", "", "America/Bogota", 1441, "1441", false},
      {"2025-03-07", "", "America/Bogota", 0, "abc", false},
      {"2025-03-07", "", "America/Bogota", 30, "45", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.date) + " " + c.time + " " + c.zone + " " + c.text);
    EXPECT_EQ(TaskScheduleController::validSchedule(QString::fromUtf8(c.date), QString::fromUtf8(c.time),
                                                    QString::fromUtf8(c.zone), c.minutes,
                                                    QString::fromUtf8(c.text)),
              c.valid);
  }
}

}  // namespace
}  // namespace dravel::test
