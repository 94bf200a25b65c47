// A signed-in controller against the local workspace server, with the real
// encrypted store, whose first group holds two more tasks that were never
// timed ("Informe" and "Revisar INFRA"), and the steps that make a focus
// timer's session and bookings.
#pragma once

#include <gtest/gtest.h>

#include "app/data/write_drafts.h"
#include "app/state/focus_timer/focus_timer_controller.h"
#include "tests/state/controller/controller_fixture.h"

namespace dravel::test {

inline constexpr std::int64_t kBookedMs = 90'000;

class FocusTimerFixture : public ControllerFixture {
 protected:
  void SetUp() override {
    ControllerFixture::SetUp();
    Json& rows = server.collection(QStringLiteral("tasks"));
    const Json first = rows[taskId(0).toStdString()];
    for (const auto& [id, title] : {std::pair{bareTask(), "Informe"}, std::pair{infraTask(), "Revisar INFRA"}}) {
      Json row = first;
      row["id"] = id.toStdString();
      row["title"] = title;
      row["timerElapsed"] = nullptr;
      rows[id.toStdString()] = row;
    }
  }

  [[nodiscard]] QString bareTask() const { return userId + QStringLiteral("-task-bare"); }
  [[nodiscard]] QString infraTask() const { return userId + QStringLiteral("-task-infra"); }
  [[nodiscard]] QString group() const { return groupId(0); }
  [[nodiscard]] QString timePath() const {
    return QStringLiteral("/api/tasks/") + encodePathComponent(bareTask()) + QStringLiteral("/time");
  }

  // Signed in, with its queue restored and nothing in flight.
  [[nodiscard]] std::unique_ptr<DravelController> ready() {
    auto controller = signedIn();
    EXPECT_TRUE(waitUntil([&] { return controller->queue && controller->queue->restored(); }));
    EXPECT_TRUE(waitUntil([&] { return !controller->_flushInFlight && !controller->refreshing; }));
    return controller;
  }

  [[nodiscard]] std::unique_ptr<FocusTimerController> timerFor(DravelController& controller,
                                                               const QString& groupId = {}) {
    auto timer = std::make_unique<FocusTimerController>(controller, groupId.isEmpty() ? group() : groupId);
    await(timer->load());
    return timer;
  }

  // Runs the timer on `task` for `ms` and pauses it.
  void work(FocusTimerController& timer, const QString& task, std::int64_t ms) {
    ASSERT_TRUE(await(timer.setTask(task)));
    ASSERT_TRUE(await(timer.toggle()));
    clock.advance(ms);
    ASSERT_TRUE(await(timer.toggle()));
    ASSERT_EQ(timer.session.workMs, ms);
  }

  // A booking of 90 s on "Informe", queued and never sent.
  [[nodiscard]] QString queuedBooking(DravelController& controller) {
    const auto& held = controller.queue;
    const auto present = held->focusSession(group());
    FocusSession session = defaultFocusSession();
    session.taskId = bareTask();
    session.workMs = kBookedMs;
    auto saving = held->saveFocusSession(group(), session, present ? present->version : 0);
    const FocusSession stored = await(std::move(saving));
    auto booking = held->enqueueFocusTime(group(), bareTask(), userId, Json(), stored, false);
    return await(std::move(booking));
  }

  // The same booking sent once through `fault`, whose failure leaves it in the queue.
  [[nodiscard]] QString sentBooking(DravelController& controller, Fault fault) {
    const QString opId = queuedBooking(controller);
    server.fail("POST", timePath(), std::move(fault));
    try {
      auto sending = controller.queue->sendAction(opId);
      static_cast<void>(await(std::move(sending)));
      ADD_FAILURE() << "the booking was confirmed";
    } catch (const DravelException&) {
    }
    server.clearFaults();
    return opId;
  }

  void setElapsed(DravelController& controller, const QString& id, std::optional<Json> value) {
    auto rows = controller.tasks.values();
    for (auto& row : rows)
      if (row.id == id) row.timerElapsed = value;
    controller.tasks = RowList<TaskItem>::of(std::move(rows));
  }
};

}  // namespace dravel::test
