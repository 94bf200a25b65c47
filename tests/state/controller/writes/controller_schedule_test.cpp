#include <gtest/gtest.h>

#include <QDateTime>
#include <functional>

#include "tests/state/controller/drain_fixture.h"

namespace dravel::test {
namespace {

// The encrypted store with a hook that runs after every read of the snapshot.
class HookedStore final : public WorkspaceStore {
 public:
  explicit HookedStore(std::shared_ptr<WorkspaceStore> inner) : _inner(std::move(inner)) {}
  QCoro::Task<std::optional<Json>> read(WorkspaceScope scope, QString record) override {
    auto inner = _inner;
    const bool snapshot = record == QLatin1String("snapshot");
    auto reading = inner->read(std::move(scope), std::move(record));
    auto value = co_await std::move(reading);
    if (snapshot) {
      ++snapshotReads;
      if (afterSnapshotRead) afterSnapshotRead();
    }
    co_return value;
  }
  QCoro::Task<> writeAtomic(WorkspaceScope scope, QString record, Json map) override {
    auto inner = _inner;
    auto writing = inner->writeAtomic(std::move(scope), std::move(record), std::move(map));
    co_await std::move(writing);
  }
  int snapshotReads = 0;
  std::function<void()> afterSnapshotRead;

 private:
  std::shared_ptr<WorkspaceStore> _inner;
};

const QString kScheduled = QStringLiteral("2027-01-15");

class ControllerScheduleTest : public DrainFixture {
 protected:
  // Task 4 has a due date, so it is on the calendar.
  static constexpr int kTask = 4;

  void SetUp() override {
    DrainFixture::SetUp();
    hooked = std::make_shared<HookedStore>(store);
    DravelControllerOptions options;
    options.workspaceOrigin = origin;
    options.workspaceStore = hooked;
    options.clock = &clock;
    controller = std::make_unique<DravelController>(makeRepository(), std::move(options));
    await(controller->login(kAnaEmail, kAnaPassword));
    ASSERT_EQ(controller->phase, DravelPhase::ready);
    ASSERT_TRUE(waitUntil([&] { return !controller->_flushInFlight; }));
    await(controller->flushSnapshot());
    ASSERT_TRUE(storedSnapshot());
    id = taskId(kTask);
    ASSERT_TRUE(taskOf(*controller, id));
  }

  [[nodiscard]] TaskItem live() const { return *taskOf(*controller, id); }
  [[nodiscard]] const CalendarItem* liveCalendar() const {
    return controller->calendarItems.find([&](const CalendarItem& item) { return item.id == id; });
  }
  [[nodiscard]] static std::vector<Json> calendarRowsOf(const Json& snapshot, const QString& taskId) {
    std::vector<Json> rows;
    for (const auto& row : snapshot["calendarItems"])
      if (row["id"] == taskId.toStdString()) rows.push_back(row);
    return rows;
  }

  // The server's receipt of a save to `kScheduled` at 09:30 for 45 minutes.
  [[nodiscard]] Json receipt(const QString& forId) const {
    Json server = Json::object();
    server["id"] = forId.toStdString();
    server["userId"] = userId.toStdString();
    server["updatedAt"] = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toStdString();
    server["dueDate"] = kScheduled.toStdString();
    server["dueTime"] = "09:30";
    server["dueTimeZone"] = "America/Bogota";
    server["calendarDurationMinutes"] = 45;
    Json base = Json::object();
    base["dueDate"] = live().dueDate.value_or(QString()).toStdString();
    return Json{{"serverReceipt", server}, {"formDraft", Json{{"base", base}}}};
  }

  // The state error the receipt fails with, or none.
  [[nodiscard]] std::optional<QString> applyFailure(const Json& given) {
    try {
      await(controller->applyScheduleReceipt(id, given));
    } catch (const StoreError& failure) {
      return failure.message();
    }
    return std::nullopt;
  }

  std::shared_ptr<HookedStore> hooked;
  std::unique_ptr<DravelController> controller;
  QString id;
};

TEST_F(ControllerScheduleTest, ASaveIsBracketedAndBlocksTheTasksOtherEdits) {
  const auto task = live();
  ASSERT_TRUE(controller->beginTaskSchedule(task));
  EXPECT_TRUE(controller->scheduleTaskBlocked(id));
  EXPECT_FALSE(controller->beginTaskSchedule(task));
  EXPECT_FALSE(await(controller->updateTask(task, TaskPatch{Json{{"title", "x"}}})));
  EXPECT_EQ(controller->error, QStringLiteral("Revisa el horario pendiente antes de editar esta tarea."));
  EXPECT_FALSE(await(controller->updateTaskText(id, Json{{"title", "x"}})));
  // The end of a save of an earlier session leaves the mark alone.
  controller->endTaskSchedule(id, controller->epoch + 1);
  EXPECT_TRUE(controller->scheduleTaskBlocked(id));
  controller->endTaskSchedule(id, controller->epoch);
  EXPECT_FALSE(controller->scheduleTaskBlocked(id));

  // A queued edit of the task, or being offline, keeps a save from starting.
  serverDown();
  ASSERT_TRUE(await(controller->updateTask(task, TaskPatch{Json{{"title", "En cola"}}})));
  EXPECT_FALSE(controller->beginTaskSchedule(live()));
  controller->offline = true;
  EXPECT_FALSE(controller->beginTaskSchedule(*taskOf(*controller, taskId(0))));
  EXPECT_FALSE(controller->scheduleTaskBlocked(id));
}

TEST_F(ControllerScheduleTest, AConfirmedSaveKeepsTheTaskBlockedUntilItsReceiptIsApplied) {
  const auto task = live();
  const auto epoch = controller->epoch;
  ASSERT_TRUE(controller->beginTaskSchedule(task));
  Json body = Json::object();
  body["dueDate"] = kScheduled.toStdString();
  body["dueTime"] = "08:00";
  body["dueTimeZone"] = "America/Bogota";
  body["calendarDurationMinutes"] = 60;
  body["expectedUpdatedAt"] = task.updatedAt->toStdString();
  Json formDraft = Json{{"base", Json{{"dueDate", task.dueDate->toStdString()}}}};
  Json sent = Json{{"ownerId", userId.toStdString()}, {"taskId", id.toStdString()}, {"formDraft", formDraft}};
  await(controller->performGuardedAction(QStringLiteral("schedule:") + id,
                                         QStringLiteral("/api/tasks/%1/schedule").arg(id), body,
                                         QStringLiteral("PUT"), sent));
  controller->endTaskSchedule(id, epoch);
  const auto receipts = controller->queue->scheduleReceipts(id);
  ASSERT_EQ(receipts.size(), 1);
  EXPECT_TRUE(controller->scheduleTaskBlocked(id));

  EXPECT_FALSE(applyFailure(receipts[0]));
  EXPECT_EQ(live().dueTime, QStringLiteral("08:00"));
  EXPECT_EQ(storedTask(*storedSnapshot(), id).value("calendarDurationMinutes", Json()), 60);
  await(controller->clearScheduleDraftReceipt(id, formDraft));
  await(controller->queue->consumeScheduleReceipt(QString::fromStdString(receipts[0].value("opId", ""))));
  EXPECT_FALSE(controller->scheduleTaskBlocked(id));
  EXPECT_TRUE(await(controller->updateTask(live(), TaskPatch{Json{{"title", "Libre otra vez"}}})));
}

TEST_F(ControllerScheduleTest, AReceiptRewritesTheStoredSnapshotAndTheCalendar) {
  ASSERT_TRUE(liveCalendar());
  const auto revision = controller->localRevision;
  EXPECT_FALSE(applyFailure(receipt(id)));
  EXPECT_EQ(live().dueDate, kScheduled);
  EXPECT_EQ(live().dueTime, QStringLiteral("09:30"));
  EXPECT_EQ(live().calendarDurationMinutes, 45);
  ASSERT_TRUE(liveCalendar());
  EXPECT_EQ(liveCalendar()->dueDate, kScheduled);
  EXPECT_EQ(liveCalendar()->dueTime, QStringLiteral("09:30"));
  EXPECT_GT(controller->localRevision, revision);

  const auto stored = storedSnapshot();
  ASSERT_TRUE(stored);
  const Json row = storedTask(*stored, id);
  EXPECT_EQ(row.value("dueDate", Json()), kScheduled.toStdString());
  EXPECT_EQ(row.value("calendarDurationMinutes", Json()), 45);
  const auto calendar = calendarRowsOf(*stored, id);
  ASSERT_EQ(calendar.size(), 1);
  EXPECT_EQ(calendar[0].value("dueTime", Json()), "09:30");
  EXPECT_EQ(calendar[0].value("canEdit", Json()), true);
}

TEST_F(ControllerScheduleTest, MalformedReceiptsChangeNothing) {
  Json otherTask = receipt(taskId(0));
  Json badVersion = receipt(id);
  badVersion["serverReceipt"]["updatedAt"] = "ayer";
  Json noServerReceipt = receipt(id);
  noServerReceipt.erase("serverReceipt");
  const struct {
    const char* name;
    Json given;
    QString error;
  } cases[] = {
      {"another task's receipt", otherTask, QStringLiteral("Recibo de horario inválido.")},
      {"no server receipt", noServerReceipt, QStringLiteral("Recibo de horario inválido.")},
      {"an edit time that is no instant", badVersion, QStringLiteral("Versión de horario inválida.")},
  };
  const auto before = storedSnapshot();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(applyFailure(c.given), c.error);
    EXPECT_EQ(storedSnapshot(), before);
    EXPECT_NE(live().dueDate, kScheduled);
  }
}

TEST_F(ControllerScheduleTest, ALocalChangeDuringEveryStoreWaitEndsAfterFourAttempts) {
  const auto before = storedSnapshot();
  hooked->snapshotReads = 0;
  hooked->afterSnapshotRead = [&] { ++controller->localRevision; };
  EXPECT_EQ(applyFailure(receipt(id)), QStringLiteral("La copia local cambió durante la confirmación."));
  EXPECT_EQ(hooked->snapshotReads, 4);
  EXPECT_EQ(storedSnapshot(), before);
  EXPECT_NE(live().dueDate, kScheduled);
}

TEST_F(ControllerScheduleTest, LosingTheEditRightMidRewriteLeavesTheStoredCalendarReadOnly) {
  hooked->afterSnapshotRead = [&] { controller->_accessChanged = true; };
  EXPECT_EQ(applyFailure(receipt(id)), QStringLiteral("Acceso cambiado."));
  const auto stored = storedSnapshot();
  ASSERT_TRUE(stored);
  const auto calendar = calendarRowsOf(*stored, id);
  ASSERT_FALSE(calendar.empty());
  for (const auto& row : calendar) EXPECT_EQ(row.value("canEdit", Json()), false);
  // Still owned: the task stays in the stored copy, without the new schedule.
  EXPECT_NE(storedTask(*stored, id).value("dueDate", Json()), kScheduled.toStdString());
}

TEST_F(ControllerScheduleTest, AnUnsentTitleEditStaysOutOfTheStoredSnapshotAndStillShows) {
  const QString original = live().title;
  serverDown();
  ASSERT_TRUE(await(controller->updateTask(live(), TaskPatch{Json{{"title", "Sin enviar"}}})));
  ASSERT_TRUE(waitUntil([&] { return !controller->_flushInFlight; }));
  ASSERT_EQ(controller->queue->operations().size(), 1);
  EXPECT_FALSE(applyFailure(receipt(id)));

  EXPECT_EQ(live().title, QStringLiteral("Sin enviar"));
  EXPECT_EQ(live().dueDate, kScheduled);
  EXPECT_EQ(liveCalendar()->title, QStringLiteral("Sin enviar"));
  const auto stored = storedSnapshot();
  ASSERT_TRUE(stored);
  const Json row = storedTask(*stored, id);
  EXPECT_EQ(row.value("title", Json()), original.toStdString());
  EXPECT_EQ(row.value("dueDate", Json()), kScheduled.toStdString());
  EXPECT_EQ(calendarRowsOf(*stored, id)[0].value("title", Json()), original.toStdString());
}

TEST_F(ControllerScheduleTest, AStoredRowNewerThanTheReceiptKeepsItsSchedule) {
  Json late = receipt(id);
  late["serverReceipt"]["updatedAt"] = "2001-01-01T00:00:00.000Z";
  const auto dueBefore = live().dueDate;
  EXPECT_FALSE(applyFailure(late));
  EXPECT_EQ(live().dueDate, dueBefore);
  EXPECT_EQ(storedTask(*storedSnapshot(), id).value("dueDate", Json()), Json(dueBefore->toStdString()));
}

}  // namespace
}  // namespace dravel::test
