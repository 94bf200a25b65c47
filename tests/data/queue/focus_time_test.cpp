// The focus-time ledger against the local workspace server: sessions saved
// with their versions, bookings in both request forms, and every way a
// booking ends. The work is held by the session or by one pending booking,
// never both and never neither, until a receipt settles it.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <limits>

#include "app/data/demo/fixture_dravel_repository.h"
#include "app/data/demo/fixture_focus_api.h"
#include "app/data/demo/fixture_sample_data.h"
#include "app/data/store/encrypted_workspace_store.h"
#include "app/data/write_drafts.h"
#include "app/models/base/iso8601.h"
#include "app/models/records/task_item.h"
#include "app/models/records/workspace.h"
#include "app/platform/platform_secure_secret_store.h"
#include "tests/data/queue/queue_server_fixture.h"

namespace dravel {
namespace {

using test::Fault;
using test::HttpAnswer;
using test::Outcome;
using test::QueueServer;

const QString kGroup = QStringLiteral("group-1");
const QString kTask = QStringLiteral("task-1");
constexpr std::int64_t kWorked = 60'000;
constexpr std::int64_t kTaskTotal = 5'000;
constexpr std::int64_t kMaxBookedMs = 9'007'199'254'740'991;

FocusSession worked(std::int64_t workMs = kWorked, std::int64_t version = 0) {
  FocusSession session;
  session.taskId = kTask;
  session.running = true;
  session.workMs = workMs;
  session.lastTickMs = 1'700'000'000'000;
  session.version = version;
  return session;
}

// A server task with some time already booked, and a saved session of its group.
struct Ledger : QueueServer {
  explicit Ledger(std::shared_ptr<WorkspaceStore> journalStore = nullptr)
      : QueueServer(std::move(journalStore)) {
    seed("tasks", "task-1", Json{{"title", "Pan"}, {"status", "pending"}, {"timerElapsed", kTaskTotal}});
    session = test::complete(queue->saveFocusSession(kGroup, worked(), 0));
  }

  QString book(bool web = false) {
    return test::complete(
        queue->enqueueFocusTime(kGroup, kTask, userId, Json(kTaskTotal), *queue->focusSession(kGroup), web));
  }

  // The session's work plus the work of the group's pending booking.
  [[nodiscard]] std::int64_t held() const {
    std::int64_t total = queue->focusSession(kGroup)->workMs;
    if (const auto booking = queue->focusTimeForGroup(kGroup))
      total += booking->base["deltaMs"].get<std::int64_t>();
    return total;
  }

  [[nodiscard]] Json serverTotal() {
    return server.collection(QStringLiteral("tasks"))["task-1"]["timerElapsed"];
  }

  // The decisions of the journal's receipts, in order.
  [[nodiscard]] std::vector<std::string> decisions() {
    std::vector<std::string> found;
    for (const Json& receipt : receipts()) found.push_back(receipt.value("decision", std::string()));
    return found;
  }

  FocusSession session;
};

// ---- sessions ----

TEST(FocusSessions, EachSaveExpectsTheVersionLastRead) {
  QueueServer s;
  const Outcome stale = test::outcome(s.queue->saveFocusSession(kGroup, worked(), 1));
  EXPECT_EQ(stale.other, QStringLiteral("La sesión cambió"));
  const FocusSession first = test::complete(s.queue->saveFocusSession(kGroup, worked(), 0));
  EXPECT_EQ(first.version, 1);
  const FocusSession second = test::complete(s.queue->saveFocusSession(kGroup, worked(1000), 1));
  EXPECT_EQ(second.version, 2);
  EXPECT_EQ(test::outcome(s.queue->saveFocusSession(kGroup, worked(), 1)).other,
            QStringLiteral("La sesión cambió"));
  EXPECT_EQ(s.queue->focusSession(kGroup), second);
  EXPECT_EQ(s.journal()["focusSessions"]["group-1"], second.toJson());
  EXPECT_FALSE(s.queue->focusSession(QStringLiteral("group-2")));

  FocusSession broken = worked();
  broken.workMs = -1;
  EXPECT_EQ(test::outcome(s.queue->saveFocusSession(kGroup, broken, 2)).other,
            QString::fromUtf8(kInvalidFocusSession));
  EXPECT_EQ(test::outcome(s.queue->saveFocusSession(QString(), worked(), 0)).other,
            QStringLiteral("Sesión no disponible"));
}

TEST(FocusSessions, APendingBookingHoldsTheSessionUntilSettled) {
  Ledger l;
  const QString id = l.book();
  EXPECT_EQ(test::outcome(l.queue->saveFocusSession(kGroup, worked(), 2)).other,
            QStringLiteral("Tiempo pendiente de revisión"));
  test::complete(l.queue->resolveFocusTime(id));
  EXPECT_EQ(test::complete(l.queue->saveFocusSession(kGroup, worked(), 3)).version, 4);
}

// A stored base at the end of the range: the total it implies does not
// exist, so no task can show it, whatever a wrapped sum would say.
TEST(FocusReceipts, ATotalPastTheRangeSettlesNothing) {
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  Ledger l;
  const QString id = l.book(/*web=*/true);
  PendingOperation op = *l.op(id);
  op.base["observedBase"] = kMax;
  test::complete(l.queue->_replace(op));
  const auto wrapped = static_cast<std::int64_t>(static_cast<std::uint64_t>(kMax) + kWorked);
  l.server.collection(QStringLiteral("tasks"))["task-1"]["timerElapsed"] = wrapped;
  EXPECT_EQ(test::outcome(l.queue->inspectFocusReceipt(id)).other, QStringLiteral("Recibo inválido"));
  EXPECT_TRUE(l.op(id));
}

// ---- booking ----

TEST(EnqueueFocusTime, MovesTheWorkIntoOneBookingOfEitherForm) {
  for (const bool web : {false, true}) {
    Ledger l;
    const QString id = l.book(web);
    const PendingOperation op = *l.op(id);
    EXPECT_EQ(op.resourceId, QStringLiteral("focus-time:group-1:task-1"));
    EXPECT_EQ(op.phase, PendingPhase::queued);
    EXPECT_EQ(op.payloadHash, DurableQueue::payloadHash(op.patch));
    const std::string base =
        web ? R"({"path":"/api/tasks/task-1","method":"PUT","focusWeb":true,"focusProtocol":1,"observedBase":5000,)"
              R"("focusGroupId":"group-1","focusTaskId":"task-1","ownerId":"USER","deltaMs":60000,"sessionVersion":2})"
            : R"({"path":"/api/tasks/task-1/time","method":"POST","focusProtocol":1,"observedBase":5000,)"
              R"("focusGroupId":"group-1","focusTaskId":"task-1","ownerId":"USER","deltaMs":60000,"sessionVersion":2})";
    QString expectedBase = QString::fromStdString(base);
    expectedBase.replace(QStringLiteral("USER"), l.userId);
    EXPECT_EQ(QString::fromStdString(json::compact(op.base)), expectedBase);
    const std::string patch =
        web ? R"({"timerElapsed":65000,"expectedFields":{"timerElapsed":5000}})"
            : R"({"operationId":")" + id.toStdString() + R"(","groupId":"group-1","deltaMs":60000})";
    EXPECT_EQ(json::compact(op.patch), patch);
    const FocusSession stored = *l.queue->focusSession(kGroup);
    EXPECT_EQ(stored.workMs, 0);
    EXPECT_FALSE(stored.running);
    EXPECT_EQ(stored.version, 2);
    EXPECT_EQ(l.held(), kWorked);
  }
}

TEST(EnqueueFocusTime, WithoutAnObservedTotalBooksOnZero) {
  Ledger l;
  const QString id = test::complete(l.queue->enqueueFocusTime(kGroup, kTask, l.userId, Json(),
                                                              *l.queue->focusSession(kGroup), /*web=*/true));
  EXPECT_EQ(json::compact(l.op(id)->patch), R"({"timerElapsed":60000,"expectedFields":{"timerElapsed":0}})");
  EXPECT_TRUE(l.op(id)->base["observedBase"].is_null());
}

TEST(EnqueueFocusTime, RefusesWhatCannotBeBooked) {
  struct Case {
    const char* name;
    std::function<QCoro::Task<QString>(Ledger&)> call;
    const char* error;
  };
  const auto withWork = [](std::int64_t workMs) {
    return [workMs](Ledger& l) {
      return l.queue->enqueueFocusTime(kGroup, kTask, l.userId, Json(kTaskTotal), worked(workMs, 1), false);
    };
  };
  const std::vector<Case> cases = {
      {"no work", withWork(0), "Registro inválido"},
      {"more than 2^53-1", withWork(kMaxBookedMs + 1), "Registro inválido"},
      {"negative observed total",
       [](Ledger& l) {
         return l.queue->enqueueFocusTime(kGroup, kTask, l.userId, Json(-1), worked(kWorked, 1), false);
       },
       "Registro inválido"},
      {"session of another task",
       [](Ledger& l) {
         FocusSession other = worked(kWorked, 1);
         other.taskId = QStringLiteral("task-2");
         return l.queue->enqueueFocusTime(kGroup, kTask, l.userId, Json(kTaskTotal), other, false);
       },
       "Registro inválido"},
      {"older session version",
       [](Ledger& l) {
         return l.queue->enqueueFocusTime(kGroup, kTask, l.userId, Json(kTaskTotal), worked(kWorked, 0),
                                          false);
       },
       "La sesión cambió"},
      {"group never saved",
       [](Ledger& l) {
         return l.queue->enqueueFocusTime(QStringLiteral("group-9"), kTask, l.userId, Json(kTaskTotal),
                                          worked(kWorked, 0), false);
       },
       "La sesión cambió"},
      {"total past every limit",
       [](Ledger& l) {
         return l.queue->enqueueFocusTime(kGroup, kTask, l.userId,
                                          Json(std::numeric_limits<std::int64_t>::max()), worked(kWorked, 1),
                                          false);
       },
       "Total de tiempo inválido"},
  };
  for (const Case& c : cases) {
    Ledger l;
    EXPECT_EQ(test::outcome(c.call(l)).other, QString::fromUtf8(c.error)) << c.name;
    EXPECT_TRUE(l.queue->operations().empty()) << c.name;
    EXPECT_EQ(l.queue->focusSession(kGroup)->workMs, kWorked) << c.name;
  }
  Ledger l;
  EXPECT_TRUE(test::outcome(withWork(kMaxBookedMs)(l)).ok);
}

TEST(EnqueueFocusTime, OneBookingPerTaskAndGroupAtATime) {
  Ledger l;
  static_cast<void>(
      test::complete(l.queue->enqueueTask(kTask, Json{{"title", "Pan"}}, Json{{"title", "Pan viejo"}})));
  EXPECT_EQ(
      test::outcome(l.queue->enqueueFocusTime(kGroup, kTask, l.userId, Json(kTaskTotal), l.session, false))
          .other,
      QStringLiteral("Hay cambios pendientes para esta tarea"));

  Ledger second;
  static_cast<void>(second.book());
  const FocusSession again =
      test::complete(second.queue->saveFocusSession(QStringLiteral("group-2"), worked(), 0));
  EXPECT_EQ(test::outcome(second.queue->enqueueFocusTime(QStringLiteral("group-2"), kTask, second.userId,
                                                         Json(kTaskTotal), again, false))
                .other,
            QStringLiteral("Hay cambios pendientes para esta tarea"));
  // The task patch that would overwrite the booked total waits too.
  EXPECT_EQ(
      test::outcome(second.queue->enqueueTask(kTask, Json{{"timerElapsed", 1}}, Json{{"timerElapsed", 0}}))
          .other,
      QStringLiteral("Tiempo pendiente de revisión"));
}

// ---- every way a booking ends ----

TEST(FocusTimeSettles, ConfirmedBySendingIt) {
  for (const bool web : {false, true}) {
    Ledger l;
    const QString id = l.book(web);
    const Outcome sent = test::outcome(l.queue->sendAction(id));
    ASSERT_TRUE(sent.ok) << sent.message.toStdString();
    EXPECT_FALSE(l.op(id));
    EXPECT_EQ(l.serverTotal(), kTaskTotal + kWorked);
    EXPECT_EQ(l.queue->focusSession(kGroup)->workMs, 0);
    EXPECT_EQ(l.decisions(), std::vector<std::string>{"applied"});
    const Json receipt = l.receipts()[0];
    EXPECT_EQ(receipt["opId"], id.toStdString());
    EXPECT_EQ(receipt["serverReceipt"], web ? Json() : sent.value["receipt"]);
  }
}

TEST(FocusTimeSettles, AnswerLostThenInspected) {
  for (const bool web : {false, true}) {
    Ledger l;
    const QString id = l.book(web);
    l.server.fail(web ? "PUT" : "POST",
                  web ? QStringLiteral("/api/tasks/task-1") : QStringLiteral("/api/tasks/task-1/time"),
                  Fault{.closeInBody = true});
    const Outcome lost = test::outcome(l.queue->sendAction(id));
    EXPECT_TRUE(lost.unconfirmed);
    EXPECT_EQ(l.op(id)->phase, PendingPhase::uncertain);
    EXPECT_EQ(l.serverTotal(), kTaskTotal + kWorked) << "the server applied it";
    EXPECT_EQ(l.held(), kWorked) << "until a receipt settles it, the booking keeps the work";
    EXPECT_TRUE(l.decisions().empty());
    // Its work cannot go back without the server's word.
    EXPECT_EQ(test::outcome(l.queue->resolveFocusTime(id)).other,
              QStringLiteral("La devolución requiere un recibo de cancelación"));

    const Json receipt = test::complete(l.queue->inspectFocusReceipt(id));
    EXPECT_EQ(receipt["status"], "applied");
    test::complete(l.queue->acknowledgeFocusReceipt(id, receipt));
    EXPECT_FALSE(l.op(id));
    EXPECT_EQ(l.queue->focusSession(kGroup)->workMs, 0);
    EXPECT_EQ(l.decisions(), std::vector<std::string>{"applied"});
    EXPECT_EQ(l.receipts()[0]["serverReceipt"], receipt["receipt"]);
  }
}

// The journal on disk, its key in the platform's secure store, as for a user.
TEST(FocusTimeSettles, ABookingWhoseAnswerWasLostSurvivesARestart) {
  QTemporaryDir dir;
  auto secrets = std::make_shared<PlatformSecureSecretStore>();
  const auto onDisk = [&] {
    return std::make_shared<EncryptedWorkspaceStore>(dir.filePath(QStringLiteral("store")), secrets);
  };
  Ledger l(onDisk());
  const QString id = l.book();
  l.server.fail("POST", QStringLiteral("/api/tasks/task-1/time"), Fault{.closeInBody = true});
  static_cast<void>(test::outcome(l.queue->sendAction(id)));

  const auto restart = [&] {
    l.store = onDisk();
    l.queue = l.makeQueue();
    test::complete(l.queue->restore());
  };
  restart();
  ASSERT_TRUE(l.op(id));
  EXPECT_EQ(l.op(id)->phase, PendingPhase::uncertain);
  EXPECT_EQ(l.held(), kWorked);
  const Json receipt = test::complete(l.queue->inspectFocusReceipt(id));
  test::complete(l.queue->acknowledgeFocusReceipt(id, receipt));

  restart();
  EXPECT_FALSE(l.op(id));
  EXPECT_EQ(l.queue->focusSession(kGroup)->workMs, 0);
  EXPECT_EQ(l.decisions(), std::vector<std::string>{"applied"});
  EXPECT_EQ(test::complete(l.queue->saveFocusSession(kGroup, worked(), 2)).version, 3)
      << "the group is free again";
}

TEST(FocusTimeSettles, CancellingAnAppliedBookingKeepsItBooked) {
  Ledger l;
  const QString id = l.book();
  l.server.fail("POST", QStringLiteral("/api/tasks/task-1/time"), Fault{.closeInBody = true});
  static_cast<void>(test::outcome(l.queue->sendAction(id)));
  EXPECT_FALSE(test::complete(l.queue->cancelFocusTime(id)));
  EXPECT_FALSE(l.op(id));
  EXPECT_EQ(l.queue->focusSession(kGroup)->workMs, 0);
  EXPECT_EQ(l.serverTotal(), kTaskTotal + kWorked);
  EXPECT_EQ(l.decisions(), std::vector<std::string>{"applied"});
}

TEST(FocusTimeSettles, CancelledWhileQueued) {
  Ledger l;
  const QString id = l.book();
  l.server.clearRequests();
  EXPECT_TRUE(test::complete(l.queue->cancelFocusTime(id)));
  EXPECT_TRUE(l.server.requests().isEmpty()) << "the server never heard of it";
  EXPECT_FALSE(l.op(id));
  const FocusSession back = *l.queue->focusSession(kGroup);
  EXPECT_EQ(back.workMs, kWorked);
  EXPECT_FALSE(back.running);
  EXPECT_EQ(back.version, 3);
  EXPECT_EQ(l.decisions(), std::vector<std::string>{"return-work"});
  EXPECT_EQ(l.receipts()[0]["payloadHash"], l.journal()["receipts"][0]["payloadHash"]);
  EXPECT_EQ(l.serverTotal(), kTaskTotal);
}

TEST(FocusTimeSettles, CancelledOnTheServer) {
  Ledger l;
  const QString id = l.book();
  // Answered 503 without being applied: its outcome stays open.
  l.server.fail("POST", QStringLiteral("/api/tasks/task-1/time"),
                Fault{.answer = HttpAnswer::error(503, QStringLiteral("Ocupado."))});
  static_cast<void>(test::outcome(l.queue->sendAction(id)));
  ASSERT_EQ(l.op(id)->phase, PendingPhase::uncertain);
  EXPECT_EQ(l.held(), kWorked);

  EXPECT_TRUE(test::complete(l.queue->cancelFocusTime(id)));
  EXPECT_FALSE(l.op(id));
  EXPECT_EQ(l.queue->focusSession(kGroup)->workMs, kWorked);
  EXPECT_EQ(l.decisions(), std::vector<std::string>{"cancelled-return-work"});
  EXPECT_EQ(l.receipts()[0]["serverReceipt"]["status"], "cancelled");
  // The cancellation keeps a late copy of the booking from applying.
  l.server.clearFaults();
  EXPECT_EQ(l.server.collection(QStringLiteral("task-time"))[id.toStdString()]["status"], "cancelled");
  EXPECT_EQ(l.serverTotal(), kTaskTotal);
}

// A refusal proves nothing was booked, yet only a receipt that settles the
// time may take the booking out of the queue.
TEST(FocusTimeSettles, RefusedBookingsStayForReviewAndGiveTheirWorkBack) {
  struct Case {
    int status;
    PendingPhase phase;
  };
  for (const Case c :
       {Case{403, PendingPhase::denied}, Case{404, PendingPhase::denied}, Case{409, PendingPhase::conflict},
        Case{400, PendingPhase::parked}, Case{422, PendingPhase::parked}, Case{401, PendingPhase::queued},
        Case{429, PendingPhase::uncertain}}) {
    Ledger l;
    const QString id = l.book();
    l.server.fail("POST", QStringLiteral("/api/tasks/task-1/time"),
                  Fault{.answer = HttpAnswer::error(c.status, QStringLiteral("Rechazado.")), .times = 1});
    static_cast<void>(test::outcome(l.queue->sendAction(id)));
    ASSERT_TRUE(l.op(id)) << c.status;
    EXPECT_EQ(l.op(id)->phase, c.phase) << c.status;
    if (c.phase == PendingPhase::parked)
      EXPECT_EQ(l.op(id)->parkCode, QStringLiteral("http-%1").arg(c.status));
    EXPECT_EQ(l.held(), kWorked) << c.status;
    EXPECT_TRUE(l.decisions().empty()) << c.status;
    EXPECT_EQ(test::outcome(l.queue->resolveAction(id)).other,
              c.phase == PendingPhase::parked ? QStringLiteral("La acción ya no está pendiente de revisión.")
                                              : QStringLiteral("Usa la revisión de tiempo"))
        << c.status;

    if (c.status == 401) {
      static_cast<void>(
          test::complete(l.repository->login(QStringLiteral("ana@example.com"), QStringLiteral("secreto1"))));
    }
    EXPECT_TRUE(test::complete(l.queue->cancelFocusTime(id))) << c.status;
    EXPECT_FALSE(l.op(id)) << c.status;
    EXPECT_EQ(l.queue->focusSession(kGroup)->workMs, kWorked) << c.status;
    EXPECT_EQ(l.decisions().size(), 1u) << c.status;
    EXPECT_EQ(l.serverTotal(), kTaskTotal) << c.status;
  }
}

// ---- receipts ----

TEST(FocusReceipts, InspectionRefusesAReceiptThatDoesNotSettleThisBooking) {
  Ledger l;
  const QString id = l.book();
  l.server.fail("POST", QStringLiteral("/api/tasks/task-1/time"), Fault{.closeInBody = true});
  static_cast<void>(test::outcome(l.queue->sendAction(id)));
  Json& stored = l.server.collection(QStringLiteral("task-time"))[id.toStdString()];
  const Json good = stored;

  stored["receipt"]["totalTimerElapsed"] = 1;
  EXPECT_EQ(test::outcome(l.queue->inspectFocusReceipt(id)).other, QStringLiteral("Recibo inválido"));
  Json broken = good;
  broken["receipt"]["totalTimerElapsed"] = 1;
  EXPECT_EQ(test::outcome(l.queue->acknowledgeFocusReceipt(id, broken)).other,
            QStringLiteral("Recibo de tiempo inválido"));
  stored = good;
  stored["receipt"]["appliedAt"] = "2024-05-01T12:00:00.000+02:00";
  EXPECT_EQ(test::outcome(l.queue->inspectFocusReceipt(id)).other, QStringLiteral("Recibo inválido"));
  stored = good;
  stored["receipt"]["ownerId"] = l.otherUserId.toStdString();
  EXPECT_EQ(test::outcome(l.queue->inspectFocusReceipt(id)).other, QStringLiteral("Recibo inválido"));
  stored = good;
  stored["receipt"].erase("ownerId");
  EXPECT_EQ(test::complete(l.queue->inspectFocusReceipt(id))["status"], "applied");
  stored = good;
  stored["deltaMs"] = 1;
  EXPECT_EQ(test::outcome(l.queue->inspectFocusReceipt(id)).other, QStringLiteral("Recibo inválido"));
  EXPECT_EQ(l.held(), kWorked);
  EXPECT_TRUE(l.decisions().empty());
}

TEST(FocusReceipts, APreparedBookingIsReportedButNotCancelled) {
  Ledger l;
  const QString id = l.book();
  l.server.fail("POST", QStringLiteral("/api/tasks/task-1/time"),
                Fault{.answer = HttpAnswer::error(503, QStringLiteral("Ocupado."))});
  static_cast<void>(test::outcome(l.queue->sendAction(id)));
  Json prepared = Json{{"operationId", id.toStdString()},
                       {"taskId", "task-1"},
                       {"groupId", "group-1"},
                       {"deltaMs", kWorked},
                       {"status", "prepared"}};
  l.server.route("POST", QStringLiteral("/api/task-time/:operationId/cancel"),
                 [prepared](const test::RecordedRequest&, const test::RouteParams&) {
                   return HttpAnswer::ok(prepared);
                 });
  l.server.collection(QStringLiteral("task-time"))[id.toStdString()] = prepared;

  EXPECT_EQ(test::complete(l.queue->inspectFocusReceipt(id)), prepared);
  EXPECT_EQ(test::outcome(l.queue->cancelFocusTime(id)).other, QStringLiteral("Cancelación no confirmada"));
  EXPECT_EQ(l.op(id)->phase, PendingPhase::uncertain);
  EXPECT_EQ(l.held(), kWorked);
}

// Without a receipt of its own (the web form, or a cancel answered 404) a
// sent booking is judged by the task's total alone. Only the base plus the
// booking, or the base untouched, tell its outcome; any other total may or
// may not hold it, and giving its work back could book that time twice.
TEST(FocusReceipts, WithoutAReceiptTheTasksTotalDecidesOnlyWhenItTellsTheOutcome) {
  enum class Reads { applied, cancelled, review };
  struct Case {
    const char* what;
    std::int64_t total;
    Reads reads;
  };
  const Case cases[] = {
      {"the booking alone moved it", kTaskTotal + kWorked, Reads::applied},
      {"nothing moved it", kTaskTotal, Reads::cancelled},
      {"another device booked as well", kTaskTotal + kWorked + 30'000, Reads::review},
      {"edited by hand", kTaskTotal + 1'000, Reads::review},
      {"edited below the base", 0, Reads::review},
  };
  for (const bool web : {true, false}) {
    for (const Case& c : cases) {
      const std::string label = std::string(web ? "web form, " : "time form, ") + c.what;
      Ledger l;
      const QString id = l.book(web);
      l.server.fail(web ? "PUT" : "POST",
                    web ? QStringLiteral("/api/tasks/task-1") : QStringLiteral("/api/tasks/task-1/time"),
                    Fault{.answer = HttpAnswer::error(503, QStringLiteral("Ocupado."))});
      static_cast<void>(test::outcome(l.queue->sendAction(id)));
      ASSERT_EQ(l.op(id)->phase, PendingPhase::uncertain) << label;
      l.server.collection(QStringLiteral("tasks"))["task-1"]["timerElapsed"] = c.total;
      if (!web) {
        l.server.fail("POST", QStringLiteral("/api/task-time/:operationId/cancel"),
                      Fault{.answer = HttpAnswer::error(404, QStringLiteral("Ruta desconocida"))});
      }

      if (web) {
        const Outcome inspected = test::outcome(l.queue->inspectFocusReceipt(id));
        switch (c.reads) {
          case Reads::applied:
            EXPECT_EQ(inspected.value["status"], "applied") << label;
            EXPECT_EQ(inspected.value["receipt"]["totalTimerElapsed"], c.total) << label;
            break;
          case Reads::cancelled:
            EXPECT_EQ(inspected.value["status"], "cancelled") << label;
            break;
          case Reads::review:
            EXPECT_EQ(inspected.other, QStringLiteral("El registro anterior requiere revisión manual."))
                << label;
            break;
        }
      }

      const Outcome cancelled = test::outcome(l.queue->cancelFocusTime(id));
      switch (c.reads) {
        case Reads::applied:
          EXPECT_TRUE(cancelled.ok) << label;
          EXPECT_EQ(cancelled.value, false) << label << ": the work stays booked";
          EXPECT_EQ(l.decisions(), std::vector<std::string>{"applied"}) << label;
          EXPECT_EQ(l.queue->focusSession(kGroup)->workMs, 0) << label;
          break;
        case Reads::cancelled:
          EXPECT_EQ(cancelled.value, true) << label << ": the work goes back";
          EXPECT_EQ(l.decisions(), std::vector<std::string>{"cancelled-return-work"}) << label;
          EXPECT_EQ(l.queue->focusSession(kGroup)->workMs, kWorked) << label;
          break;
        case Reads::review:
          EXPECT_EQ(cancelled.other, QStringLiteral("El registro anterior requiere revisión manual."))
              << label;
          ASSERT_TRUE(l.op(id)) << label << ": kept for review";
          EXPECT_EQ(l.op(id)->phase, PendingPhase::uncertain) << label;
          EXPECT_EQ(l.queue->focusSession(kGroup)->workMs, 0) << label << ": nothing given back";
          EXPECT_EQ(l.held(), kWorked) << label;
          EXPECT_TRUE(l.decisions().empty()) << label;
          break;
      }
      if (c.reads != Reads::review) {
        EXPECT_FALSE(l.op(id)) << label;
      }
    }
  }
}

TEST(FocusReceipts, SettlingTwiceFindsNothingTheSecondTime) {
  Ledger l;
  const QString id = l.book();
  l.server.fail("POST", QStringLiteral("/api/tasks/task-1/time"),
                Fault{.answer = HttpAnswer::error(503, QStringLiteral("Ocupado."))});
  static_cast<void>(test::outcome(l.queue->sendAction(id)));
  const Json cancelled = Json{{"operationId", id.toStdString()},
                              {"taskId", "task-1"},
                              {"groupId", "group-1"},
                              {"deltaMs", kWorked},
                              {"status", "cancelled"}};
  test::complete(l.queue->_restoreCancelledFocusTime(id, cancelled));
  EXPECT_EQ(test::outcome(l.queue->_restoreCancelledFocusTime(id, cancelled)).other,
            QStringLiteral("Registro no disponible"));
  EXPECT_EQ(test::outcome(l.queue->cancelFocusTime(id)).other, QStringLiteral("Registro no disponible"));
  EXPECT_EQ(l.queue->focusSession(kGroup)->workMs, kWorked) << "returned once";
}

TEST(FocusReceipts, ReturnedWorkNeedsTheSessionItWasTakenFrom) {
  Ledger l;
  const QString id = l.book();
  l.server.fail("POST", QStringLiteral("/api/tasks/task-1/time"),
                Fault{.answer = HttpAnswer::error(503, QStringLiteral("Ocupado."))});
  static_cast<void>(test::outcome(l.queue->sendAction(id)));
  // A session stored behind the ledger's back, as by an older client.
  Json journal = l.journal();
  journal["focusSessions"]["group-1"]["version"] = 7;
  test::complete(l.store->writeAtomic(l.scope, QStringLiteral("journal"), journal));
  l.queue = l.makeQueue();
  test::complete(l.queue->restore());
  EXPECT_EQ(test::outcome(l.queue->cancelFocusTime(id)).other,
            QStringLiteral("La sesión cambió; vuelve a revisar"));
  EXPECT_TRUE(l.op(id));
}

// ---- the earlier form ----

TEST(UpgradeQueuedFocusTime, ConvertsAnEarlierBookingBeforeItIsSent) {
  Ledger l;
  Json journal = l.journal();
  const std::string id = "00000000000000000000000000000abc";
  journal["operations"] = Json::array(
      {Json{{"id", id},
            {"resourceId", "focus-time:group-1:task-1"},
            {"kind", "action"},
            {"patch", Json{{"timerElapsed", 65000}, {"expectedFields", Json{{"timerElapsed", 5000}}}}},
            {"base", Json{{"focusGroupId", "group-1"},
                          {"focusTaskId", "task-1"},
                          {"ownerId", l.userId.toStdString()},
                          {"deltaMs", kWorked},
                          {"sessionVersion", 1}}},
            {"phase", "queued"},
            {"attempts", 2}}});
  test::complete(l.store->writeAtomic(l.scope, QStringLiteral("journal"), journal));
  l.queue = l.makeQueue();
  test::complete(l.queue->restore());
  const QString opId = QString::fromStdString(id);
  EXPECT_EQ(test::outcome(l.queue->sendAction(opId)).other,
            QStringLiteral("El registro anterior necesita revisión"));
  EXPECT_EQ(test::outcome(l.queue->inspectFocusReceipt(opId)).other,
            QStringLiteral("Registro no disponible"));

  test::complete(l.queue->upgradeQueuedFocusTime(opId, /*web=*/false));
  const PendingOperation upgraded = *l.op(opId);
  EXPECT_EQ(json::compact(upgraded.patch),
            R"({"operationId":")" + id + R"(","groupId":"group-1","deltaMs":60000})");
  EXPECT_EQ(json::compact(upgraded.base),
            R"({"focusGroupId":"group-1","focusTaskId":"task-1","ownerId":")" + l.userId.toStdString() +
                R"(","deltaMs":60000,"sessionVersion":1,)"
                R"("path":"/api/tasks/task-1/time","method":"POST","focusProtocol":1,"observedBase":5000})");
  EXPECT_EQ(upgraded.attempts, 0);
  EXPECT_EQ(upgraded.payloadHash, DurableQueue::payloadHash(upgraded.patch));
  // Already in the current form: nothing changes, whatever form is asked.
  test::complete(l.queue->upgradeQueuedFocusTime(opId, /*web=*/true));
  EXPECT_EQ(*l.op(opId), upgraded);
  EXPECT_TRUE(test::outcome(l.queue->sendAction(opId)).ok);
  EXPECT_EQ(l.serverTotal(), kTaskTotal + kWorked);
}

TEST(UpgradeQueuedFocusTime, AnEarlierBookingAlreadySentNeedsReview) {
  Ledger l;
  Json journal = l.journal();
  journal["operations"] = Json::array(
      {Json{{"id", "00000000000000000000000000000abd"},
            {"resourceId", "focus-time:group-1:task-1"},
            {"kind", "action"},
            {"patch", Json{{"timerElapsed", 65000}, {"expectedFields", Json{{"timerElapsed", 5000}}}}},
            {"base", Json{{"focusGroupId", "group-1"}, {"focusTaskId", "task-1"}, {"deltaMs", kWorked}}},
            {"phase", "uncertain"}}});
  test::complete(l.store->writeAtomic(l.scope, QStringLiteral("journal"), journal));
  l.queue = l.makeQueue();
  test::complete(l.queue->restore());
  const QString opId = QStringLiteral("00000000000000000000000000000abd");
  EXPECT_EQ(test::outcome(l.queue->upgradeQueuedFocusTime(opId, true)).other,
            QStringLiteral("El registro anterior necesita revisión"));
  EXPECT_EQ(test::outcome(l.queue->cancelFocusTime(opId)).other,
            QStringLiteral("El registro necesita revisión"));
  EXPECT_EQ(test::outcome(l.queue->upgradeQueuedFocusTime(QStringLiteral("nada"), true)).other,
            QStringLiteral("Registro no disponible"));
}

// ---- the demo ----

TEST(DemoFocusTime, TheTimersOwnWriteThenTheDemoConfirmation) {
  auto repository = std::make_shared<FixtureDravelRepository>();
  static_cast<void>(
      test::complete(repository->login(QStringLiteral("demo@example.com"), QStringLiteral("x"))));
  TaskItem task;
  for (const TaskItem& item : test::complete(repository->loadWorkspace()).tasks) {
    if (item.id == kTask) task = item;
  }
  TaskPatch total;
  total.fields["timerElapsed"] = kTaskTotal;
  static_cast<void>(test::complete(repository->updateTask(task, total)));

  auto api = std::make_shared<FixtureFocusApi>(repository);
  auto store = std::make_shared<MemoryWorkspaceStore>();
  ManualClock clock;
  const WorkspaceScope scope{QUrl(QStringLiteral("https://demo.invalid")),
                             QString::fromLatin1(fixture::kDemoUserId)};
  auto queue = std::make_shared<DurableQueue>(
      api, [] { return true; }, scope, store, DurableQueueOptions{.synthetic = true, .clock = clock});
  test::complete(queue->restore());
  static_cast<void>(test::complete(queue->saveFocusSession(kGroup, worked(), 0)));
  const QString id = test::complete(queue->enqueueFocusTime(kGroup, kTask, scope.userId, Json(kTaskTotal),
                                                            *queue->focusSession(kGroup), /*web=*/true));
  const QString hash = *queue->operations()[0].payloadHash;
  // The focus timer writes the booked total itself, then confirms the booking.
  const Json written = test::complete(
      api->request(QStringLiteral("PUT"), QStringLiteral("/api/tasks/task-1"), queue->operations()[0].patch));
  EXPECT_EQ(written["timerElapsed"], kTaskTotal + kWorked);
  test::complete(queue->confirmDemoFocusTime(id));
  EXPECT_TRUE(queue->operations().empty());
  const Json journal = test::complete(store->read(scope, QStringLiteral("journal"))).value();
  ASSERT_EQ(journal["receipts"].size(), 1u);
  EXPECT_EQ(json::compact(journal["receipts"][0]),
            json::compact(Json{{"opId", id.toStdString()},
                               {"resourceId", "focus-time:group-1:task-1"},
                               {"payloadHash", hash.toStdString()},
                               {"decision", "demo-ack"},
                               {"resolvedAt", formatIso8601UtcMs(clock.nowMs()).toStdString()}}));
  EXPECT_EQ(queue->focusSession(kGroup)->workMs, 0);
}

TEST(DemoFocusTime, TheDemoClientAnswersOnlyTheTaskUpdate) {
  auto repository = std::make_shared<FixtureDravelRepository>();
  static_cast<void>(
      test::complete(repository->login(QStringLiteral("demo@example.com"), QStringLiteral("x"))));
  FixtureFocusApi api(repository);
  // Give the task a total, then book on it.
  TaskItem task;
  for (const TaskItem& item : test::complete(repository->loadWorkspace()).tasks) {
    if (item.id == kTask) task = item;
  }
  TaskPatch first;
  first.fields["timerElapsed"] = 1000;
  static_cast<void>(test::complete(repository->updateTask(task, first)));

  const Json body = Json{{"timerElapsed", 61000}, {"expectedFields", Json{{"timerElapsed", 1000}}}};
  const Json answer =
      test::complete(api.request(QStringLiteral("PUT"), QStringLiteral("/api/tasks/task-1"), body));
  EXPECT_EQ(json::compact(answer), R"({"id":"task-1","userId":"demo-user","timerElapsed":61000})");
  EXPECT_EQ(
      test::outcome(api.request(QStringLiteral("PUT"), QStringLiteral("/api/tasks/task-1"), body)).status,
      409);
  const Outcome receipt =
      test::outcome(api.request(QStringLiteral("GET"), QStringLiteral("/api/task-time/abc")));
  EXPECT_EQ(receipt.status, 404);
  EXPECT_EQ(receipt.message, QStringLiteral("Tarea no disponible."));
  const Outcome wrongMethod =
      test::outcome(api.request(QStringLiteral("POST"), QStringLiteral("/api/tasks/task-1"), body));
  EXPECT_EQ(wrongMethod.status, 400);
  EXPECT_EQ(wrongMethod.message, QStringLiteral("Acción inválida."));
}

TEST(DemoFocusTime, OnlyTheDemoQueueConfirmsByItself) {
  Ledger l;
  const QString id = l.book();
  EXPECT_EQ(test::outcome(l.queue->confirmDemoFocusTime(id)).other,
            QStringLiteral("Confirmación solo disponible en demo"));
  EXPECT_TRUE(l.op(id));
}

}  // namespace
}  // namespace dravel
