// The focus timer's bar, dialog and task picker, and the private review's
// dialog, on the offscreen platform against the local workspace server.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include "app/models/records/shared_timer.h"
#include "app/presentation/features/focus_timer/focus_time_private_review.h"
#include "app/presentation/features/focus_timer/focus_timer_bar.h"
#include "app/presentation/features/focus_timer/focus_timer_dialog.h"
#include "app/presentation/features/focus_timer/timer_task_picker.h"
#include "app/ui/controls/dv_button.h"
#include "app/ui/controls/dv_combo_row.h"
#include "app/ui/controls/dv_label.h"
#include "app/ui/controls/dv_text_field.h"
#include "app/ui/controls/dv_toggles.h"
#include "app/ui/foundation/dv_environment.h"
#include "app/ui/overlays/dv_dialog.h"
#include "app/ui/overlays/dv_overlay.h"
#include "tests/state/focus_timer/focus_timer_fixture.h"

namespace dravel::test {
namespace {

void settle() {
  for (int i = 0; i < 4; ++i) QApplication::processEvents();
}

template <typename T>
T* child(const QWidget& root, const char* key) {
  return root.findChild<T*>(QString::fromLatin1(key));
}

bool shownIn(const QWidget& root, const char* key) {
  auto* widget = child<QWidget>(root, key);
  return widget && widget->isVisibleTo(&root);
}

QString textOf(const QWidget& root, const char* key) {
  auto* label = child<DvLabel>(root, key);
  return label ? label->text() : QString();
}

bool interactive(const QWidget& root, const char* key) {
  auto* pressable = child<DvPressable>(root, key);
  return pressable && pressable->interactive();
}

class FocusTimerViewTest : public FocusTimerFixture {
 protected:
  void SetUp() override {
    FocusTimerFixture::SetUp();
    window.resize(1280, 800);
    DvEnvironment::attach(&window).setReducedMotion(true);
    window.show();
  }

  FocusTimerBar& barFor(DravelController& controller, const QString& groupId = {}) {
    bar = new FocusTimerBar(controller, groupId.isEmpty() ? group() : groupId, lifecycle, &window);
    bar->show();
    EXPECT_TRUE(waitUntil([&] { return !bar->timer().loading; }));
    settle();
    return *bar;
  }

  // The dialog of `bar`'s controller, shown as a plain widget in the window.
  FocusTimerDialog& dialogFor(DravelController& controller) {
    dialog = new FocusTimerDialog(bar->timer(), controller, group(), &window);
    dialog->resize(FocusTimerDialog::kWidth, 800);
    dialog->show();
    settle();
    return *dialog;
  }

  [[nodiscard]] DvRoute* topRoute() const { return DvOverlayStack::of(&window)->top(); }

  QWidget window;
  AppLifecycleSource lifecycle;
  QPointer<FocusTimerBar> bar;
  QPointer<FocusTimerDialog> dialog;
};

TEST(FocusTimerText, ClockTextOfTheTimer) {
  EXPECT_EQ(formatTimerClock(0), QStringLiteral("00:00"));
  EXPECT_EQ(formatTimerClock(59'999), QStringLiteral("00:59"));
  EXPECT_EQ(formatTimerClock(3'600'000), QStringLiteral("1:00:00"));
  EXPECT_EQ(formatTimerClock(90'061'000), QStringLiteral("25:01:01"));
}

TEST(FocusTimerText, ReviewStatusLines) {
  EXPECT_EQ(focusReviewStatusText(QStringLiteral("unsent")), QStringLiteral("El registro permanece en este dispositivo."));
  EXPECT_EQ(focusReviewStatusText(QStringLiteral("applied")), QStringLiteral("Revisión actualizada."));
  EXPECT_EQ(focusReviewStatusText(QStringLiteral("otro")), QStringLiteral("Revisión actualizada."));
  EXPECT_EQ(focusReviewStatusText(std::nullopt), QStringLiteral("Revisión actualizada."));
}

TEST(FocusTimerText, TheTaskPickerMatchesCaseInsensitively) {
  std::vector<TaskItem> tasks(3);
  tasks[0].id = QStringLiteral("a");
  tasks[0].title = QStringLiteral("Informe");
  tasks[1].id = QStringLiteral("b");
  tasks[1].title = QStringLiteral("Llamar");
  tasks[2].id = QStringLiteral("c");
  tasks[2].title = QStringLiteral("Revisar INFRA");
  QStringList found;
  for (const auto& task : timerTaskOptions(tasks, QStringLiteral(" inf "))) found << task.id;
  EXPECT_EQ(found, (QStringList{"a", "c"}));
  EXPECT_EQ(timerTaskOptions(tasks, QStringLiteral(" ")).size(), 3u);
}

TEST_F(FocusTimerViewTest, TheBarShowsFrom640WideForAListedGroupOfASignedInUser) {
  auto controller = ready();
  auto& shown = barFor(*controller);
  EXPECT_EQ(shown.objectName(), QStringLiteral("focus-timer-") + group());
  EXPECT_TRUE(shown.shown());
  window.resize(639, 800);
  settle();
  EXPECT_FALSE(shown.shown());
  EXPECT_EQ(shown.size(), QSize(0, 0));
  window.resize(640, 800);
  settle();
  EXPECT_TRUE(shown.shown());
  EXPECT_GT(shown.width(), 0);

  auto& stranger = barFor(*controller, QStringLiteral("no-such-group"));
  EXPECT_FALSE(stranger.shown());
  await(controller->logout());
  settle();
  EXPECT_FALSE(shown.shown());
}

TEST_F(FocusTimerViewTest, TheBarShowsTheModeClockAndLabel) {
  auto controller = ready();
  auto& shown = barFor(*controller);
  auto& timer = shown.timer();
  ASSERT_TRUE(await(timer.setMode(QStringLiteral("pomodoro"))));
  settle();
  EXPECT_EQ(shown.toggleButton()->icon().name, QStringLiteral("play"));
  EXPECT_EQ(shown.toggleButton()->toolTip(), QStringLiteral("Iniciar temporizador"));
  ASSERT_TRUE(await(timer.toggle()));
  clock.advance(3'000);
  settle();
  EXPECT_EQ(shown.toggleButton()->toolTip(), QStringLiteral("Pausar temporizador"));
  EXPECT_EQ(timer.session.remainingMs, kFocusWorkMs - 3'000);
}

struct EnablingCase {
  const char* name;
  bool mode, picker, start, book, reset, discard, barToggle;
};

void PrintTo(const EnablingCase& c, std::ostream* os) { *os << c.name; }

class FocusTimerEnabling : public FocusTimerViewTest, public ::testing::WithParamInterface<EnablingCase> {};

TEST_P(FocusTimerEnabling, FollowOneRuleOfBusy) {
  const EnablingCase& c = GetParam();
  const std::string name = c.name;
  auto controller = ready();
  auto& shown = barFor(*controller);
  auto& timer = shown.timer();
  ASSERT_TRUE(await(timer.setTask(bareTask())));
  if (name == "running") {
    ASSERT_TRUE(await(timer.toggle()));
  } else if (name != "stopped_empty") {
    work(timer, bareTask(), kBookedMs);
  }
  if (name == "pending_booking") {
    server.fail("POST", timePath(), Fault{.answer = HttpAnswer::error(503, QStringLiteral("No.")), .times = 1});
    ASSERT_TRUE(await(timer.registerTime()));
    ASSERT_TRUE(timer.hasPendingRecord());
  }
  if (name == "task_not_editable") controller->invalidateFocusTaskAccess(bareTask(), false);
  if (name == "offline") controller->offline = true;
  settle();
  auto& view = dialogFor(*controller);
  view.sync();
  EXPECT_EQ(child<DvSegmented>(view, "focus-timer-mode")->segmentAt(1)->interactive(), c.mode);
  ASSERT_TRUE(view.picker());
  EXPECT_EQ(view.picker()->field()->isEnabled(), c.picker);
  EXPECT_EQ(interactive(view, "focus-timer-start"), c.start);
  EXPECT_EQ(interactive(view, "focus-timer-register"), c.book);
  EXPECT_EQ(interactive(view, "focus-timer-reset"), c.reset);
  EXPECT_EQ(interactive(view, "focus-timer-discard-confirm"), c.discard);
  EXPECT_TRUE(interactive(view, "focus-timer-keep"));
  EXPECT_EQ(shown.toggleButton()->interactive(), c.barToggle);
  controller->offline = false;
}

INSTANTIATE_TEST_SUITE_P(
    States, FocusTimerEnabling,
    ::testing::Values(EnablingCase{"stopped_empty", true, true, true, false, true, true, true},
                      EnablingCase{"running", false, false, true, false, true, true, true},
                      EnablingCase{"stopped_with_time", false, false, true, true, true, true, true},
                      EnablingCase{"pending_booking", false, false, false, false, false, false, false},
                      EnablingCase{"task_not_editable", false, true, true, false, true, true, true},
                      EnablingCase{"offline", false, false, true, false, true, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FocusTimerViewTest, ResettingWorkedTimeAsksFirst) {
  auto controller = ready();
  auto& timer = barFor(*controller).timer();
  work(timer, bareTask(), kBookedMs);
  settle();
  auto& view = dialogFor(*controller);
  EXPECT_EQ(textOf(view, "focus-timer-booking-note"),
            QStringLiteral("01:30 de trabajo por registrar. Guarda o reinicia antes de cambiar de modo o tarea."));
  EXPECT_FALSE(shownIn(view, "focus-timer-discard"));
  child<DvPressable>(view, "focus-timer-reset")->activate();
  settle();
  EXPECT_TRUE(shownIn(view, "focus-timer-discard"));
  EXPECT_EQ(timer.session.workMs, kBookedMs);
  child<DvPressable>(view, "focus-timer-keep")->activate();
  settle();
  EXPECT_FALSE(shownIn(view, "focus-timer-discard"));

  child<DvPressable>(view, "focus-timer-reset")->activate();
  settle();
  child<DvPressable>(view, "focus-timer-discard-confirm")->activate();
  ASSERT_TRUE(waitUntil([&] {
    settle();
    return !shownIn(view, "focus-timer-discard");
  }));
  EXPECT_EQ(timer.session.workMs, 0);
  EXPECT_EQ(textOf(view, "focus-timer-booking-note"), QStringLiteral("El descanso no se suma al tiempo trabajado."));
}

TEST_F(FocusTimerViewTest, ClosingSavesThenCloses) {
  auto controller = ready();
  auto& shown = barFor(*controller);
  ASSERT_TRUE(await(shown.timer().setTask(bareTask())));
  ASSERT_TRUE(await(shown.timer().toggle()));
  shown.open();
  settle();
  ASSERT_TRUE(topRoute());
  auto* view = topRoute()->findChild<FocusTimerDialog*>();
  ASSERT_TRUE(view);
  // A click beside the dialog does nothing.
  QTest::mouseClick(topRoute(), Qt::LeftButton, {}, QPoint(4, 4));
  settle();
  ASSERT_TRUE(topRoute());
  const int writes = counting->journalWrites;
  clock.advance(2'000);
  QTest::keyClick(view, Qt::Key_Escape);
  ASSERT_TRUE(waitUntil([&] {
    settle();
    return topRoute() == nullptr;
  }));
  EXPECT_EQ(counting->journalWrites, writes + 1);
  EXPECT_FALSE(shown.dialogOpen());
}

TEST_F(FocusTimerViewTest, AFailedSaveKeepsTheDialogWithAWayOutWithoutSaving) {
  auto controller = ready();
  auto& shown = barFor(*controller);
  auto& timer = shown.timer();
  work(timer, bareTask(), 4'000);
  // Another writer moved the stored session on.
  auto elsewhere = controller->queue->saveFocusSession(group(), timer.session, timer.session.version);
  static_cast<void>(await(std::move(elsewhere)));
  shown.open();
  settle();
  auto* view = topRoute()->findChild<FocusTimerDialog*>();
  child<DvPressable>(*view, "focus-timer-close")->activate();
  ASSERT_TRUE(waitUntil([&] {
    settle();
    return shownIn(*view, "focus-timer-close-without-saving");
  }));
  ASSERT_TRUE(topRoute());
  EXPECT_EQ(textOf(*view, "focus-timer-error"), kFocusSaveFailedText);
  child<DvPressable>(*view, "focus-timer-close-without-saving")->activate();
  ASSERT_TRUE(waitUntil([&] {
    settle();
    return topRoute() == nullptr;
  }));
}

TEST_F(FocusTimerViewTest, APendingBookingOrNoQueueClosesAtOnceWithoutSaving) {
  auto controller = ready();
  auto& shown = barFor(*controller);
  auto& timer = shown.timer();
  work(timer, bareTask(), kBookedMs);
  server.fail("POST", timePath(), Fault{.answer = HttpAnswer::error(503, QStringLiteral("No.")), .times = 1});
  ASSERT_TRUE(await(timer.registerTime()));
  for (const bool noQueue : {false, true}) {
    SCOPED_TRACE(noQueue ? "no queue" : "pending booking");
    if (noQueue) timer.queue.reset();
    shown.open();
    settle();
    ASSERT_TRUE(topRoute());
    const int writes = counting->journalWrites;
    child<DvPressable>(*topRoute(), "focus-timer-close")->activate();
    settle();
    EXPECT_EQ(topRoute(), nullptr);
    EXPECT_EQ(counting->journalWrites, writes);
    ASSERT_TRUE(waitUntil([&] { return !shown.dialogOpen(); }));
  }
}

TEST_F(FocusTimerViewTest, LeavingTheForegroundSavesTheAdvancedSession) {
  auto controller = ready();
  auto& timer = barFor(*controller).timer();
  ASSERT_TRUE(await(timer.setTask(bareTask())));
  ASSERT_TRUE(await(timer.toggle()));
  const int writes = counting->journalWrites;
  clock.advance(5'000);
  settle();
  EXPECT_EQ(timer.session.workMs, 5'000);  // ticked in memory only
  EXPECT_EQ(counting->journalWrites, writes);
  lifecycle.setState(AppLifecycleState::inactive);
  ASSERT_TRUE(waitUntil([&] { return counting->journalWrites == writes + 1; }));
  EXPECT_EQ(controller->queue->focusSession(group())->workMs, 5'000);
}

TEST_F(FocusTimerViewTest, TheBarGoingSavesItsSession) {
  auto controller = ready();
  auto& timer = barFor(*controller).timer();
  ASSERT_TRUE(await(timer.setTask(bareTask())));
  ASSERT_TRUE(await(timer.toggle()));
  clock.advance(3'000);
  const int writes = counting->journalWrites;
  delete bar;
  ASSERT_TRUE(waitUntil([&] { return counting->journalWrites == writes + 1; }));
  EXPECT_EQ(controller->queue->focusSession(group())->workMs, 3'000);
}

TEST_F(FocusTimerViewTest, AnEmptyPickerListsEveryEditableTaskAndEnterPicks) {
  auto controller = ready();
  auto& timer = barFor(*controller).timer();
  auto& view = dialogFor(*controller);
  TimerTaskPicker* picker = view.picker();
  ASSERT_TRUE(picker);
  EXPECT_EQ(picker->objectName(), QStringLiteral("timer-task-"));
  const auto editable = focusTimerEditableTasks(*controller, group());
  ASSERT_EQ(editable.size(), 3u);
  QTest::mouseClick(picker->field()->lineEdit(), Qt::LeftButton);
  settle();
  ASSERT_TRUE(picker->list());
  EXPECT_EQ(picker->rows().size(), editable.size());
  EXPECT_LE(picker->list()->height(), TimerTaskPicker::kListMaxHeight);

  picker->field()->lineEdit()->setFocus();
  QTest::keyClicks(picker->field()->lineEdit(), QStringLiteral("inf"));
  settle();
  ASSERT_EQ(picker->rows().size(), 2u);
  QTest::keyClick(picker->field()->lineEdit(), Qt::Key_Down);
  QTest::keyClick(picker->field()->lineEdit(), Qt::Key_Return);
  ASSERT_TRUE(waitUntil([&] { return timer.session.taskId == infraTask(); }));
  settle();
  EXPECT_EQ(view.picker()->objectName(), QStringLiteral("timer-task-") + infraTask());
  EXPECT_EQ(view.picker()->field()->text(), QStringLiteral("Revisar INFRA"));
}

TEST_F(FocusTimerViewTest, TheReviewPanelShowsTheBookingAndItsReview) {
  auto controller = ready();
  const QString opId = queuedBooking(*controller);
  controller->offline = true;
  auto& timer = barFor(*controller).timer();
  controller->offline = false;
  ASSERT_TRUE(timer.pendingOperation());
  auto& view = dialogFor(*controller);
  EXPECT_TRUE(shownIn(view, "focus-timer-review"));
  EXPECT_EQ(textOf(view, "focus-timer-review-task"), QStringLiteral("Informe · 01:30"));
  EXPECT_TRUE(shownIn(view, "focus-timer-review-queued"));
  EXPECT_TRUE(shownIn(view, "focus-timer-review-button"));
  EXPECT_FALSE(shownIn(view, "focus-timer-resolve"));

  child<DvPressable>(view, "focus-timer-review-button")->activate();
  ASSERT_TRUE(waitUntil([&] {
    settle();
    return shownIn(view, "focus-timer-resolve");
  }));
  EXPECT_EQ(textOf(view, "focus-timer-review-status"), QStringLiteral("El registro permanece en este dispositivo."));
  EXPECT_EQ(textOf(view, "focus-timer-review-remote"), QStringLiteral("Tiempo remoto actual: No disponible"));
  child<DvPressable>(view, "focus-timer-resolve")->activate();
  ASSERT_TRUE(waitUntil([&] {
    settle();
    return !timer.hasPendingRecord();
  }));
  EXPECT_EQ(timer.session.workMs, kBookedMs);
  EXPECT_FALSE(shownIn(view, "focus-timer-review"));
  Q_UNUSED(opId);
}

TEST_F(FocusTimerViewTest, ABookingWithoutANumericDurationSaysSo) {
  {
    auto seeding = ready();
    static_cast<void>(queuedBooking(*seeding));
  }
  Json journal = await(store->read(scope(), QStringLiteral("journal"))).value();
  journal["operations"][0]["base"]["deltaMs"] = "noventa";
  await(store->writeAtomic(scope(), QStringLiteral("journal"), journal));
  auto controller = ready();
  controller->offline = true;
  barFor(*controller);
  controller->offline = false;
  auto& view = dialogFor(*controller);
  EXPECT_EQ(textOf(view, "focus-timer-review-task"), QStringLiteral("Informe · Duración no disponible"));
}

// ---- The private review ----

struct PrivateCase {
  const char* name;
  bool duration;
  QString line;  // the status, applied or returned line shown after the review; "" for none
  QString button;  // "" for none
};

void PrintTo(const PrivateCase& c, std::ostream* os) { *os << c.name; }

class PrivateReviewTable : public FocusTimerViewTest, public ::testing::WithParamInterface<PrivateCase> {};

TEST_P(PrivateReviewTable, LinesAndButtonAfterAReview) {
  const PrivateCase& c = GetParam();
  const std::string name = c.name;
  auto controller = ready();
  QString opId;
  if (name == "queued") opId = queuedBooking(*controller);
  if (name == "applied") opId = sentBooking(*controller, Fault{.closeInBody = true, .times = 1});
  if (name == "missing" || name == "prepared" || name == "cancelled") {
    opId = sentBooking(*controller, Fault{.answer = HttpAnswer::error(503, QStringLiteral("No.")), .times = 1});
  }
  if (name == "prepared" || name == "cancelled") {
    server.collection(QStringLiteral("task-time"))[opId.toStdString()] =
        Json{{"operationId", opId.toStdString()}, {"taskId", bareTask().toStdString()},
             {"groupId", group().toStdString()}, {"deltaMs", kBookedMs}, {"status", name}};
  }
  FocusTimePrivateReviewCard card(*controller, group(), [] {});
  card.resize(FocusTimePrivateReviewCard::kWidth, 400);
  card.show();
  settle();
  if (name == "signed_out") {
    await(controller->logout());
    settle();
    EXPECT_EQ(card.dialog()->title(), FocusTimePrivateReviewCard::kUnavailableTitle);
    EXPECT_TRUE(interactive(card, "focus-review-close"));
    return;
  }
  EXPECT_EQ(card.dialog()->title(), FocusTimePrivateReviewCard::kTitle);
  EXPECT_EQ(shownIn(card, "focus-review-duration"), !opId.isEmpty());
  if (!opId.isEmpty()) EXPECT_EQ(textOf(card, "focus-review-duration"), QStringLiteral("Duración: 01:30"));
  EXPECT_EQ(shownIn(card, "focus-review-action"), !opId.isEmpty());
  if (opId.isEmpty()) return;

  child<DvPressable>(card, "focus-review-action")->activate();
  settle();
  EXPECT_FALSE(interactive(card, "focus-review-close"));  // while the review runs
  ASSERT_TRUE(waitUntil([&] {
    settle();
    return !card.review().loading;
  }));
  settle();
  EXPECT_EQ(shownIn(card, "focus-review-duration"), c.duration);
  QString line;
  for (const char* key : {"focus-review-status", "focus-review-applied", "focus-review-returned"})
    if (shownIn(card, key)) line = textOf(card, key);
  EXPECT_EQ(line, c.line);
  const bool action = shownIn(card, "focus-review-action");
  EXPECT_EQ(action ? child<DvButton>(card, "focus-review-action")->label() : QString(), c.button);
  EXPECT_TRUE(interactive(card, "focus-review-close"));

  if (c.button == QStringLiteral("Devolver tiempo a la sesión")) {
    child<DvPressable>(card, "focus-review-action")->activate();
    ASSERT_TRUE(waitUntil([&] {
      settle();
      return card.returned();
    }));
    EXPECT_TRUE(shownIn(card, "focus-review-returned"));
    EXPECT_FALSE(shownIn(card, "focus-review-action"));
    const auto stored = controller->queue->focusSession(group());
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->workMs, kBookedMs);
    EXPECT_FALSE(stored->running);
  }
}

const QString kReturn = QStringLiteral("Devolver tiempo a la sesión");

INSTANTIATE_TEST_SUITE_P(
    Bookings, PrivateReviewTable,
    ::testing::Values(
        PrivateCase{"queued", true, QStringLiteral("El registro permanece en este dispositivo."), kReturn},
        PrivateCase{"applied", false, QStringLiteral("El recibo confirma que el tiempo fue registrado."), {}},
        PrivateCase{"missing", true, QStringLiteral("No se encontró un recibo para este registro."), kReturn},
        PrivateCase{"prepared", true, QStringLiteral("El registro está preparado y pendiente de confirmación."),
                    kReturn},
        PrivateCase{"cancelled", true, QStringLiteral("El registro fue cancelado."), kReturn},
        PrivateCase{"no_booking", false, {}, {}}, PrivateCase{"signed_out", false, {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FocusTimerViewTest, ThePrivateReviewRefusesEscapeWhileItRuns) {
  auto controller = ready();
  static_cast<void>(queuedBooking(*controller));
  bool closed = false;
  FocusTimePrivateReviewCard card(*controller, group(), [&] { closed = true; });
  card.show();
  settle();
  server.fail("GET", QStringLiteral("/api/tasks"), Fault{.times = 1, .holdAnswer = true});
  child<DvPressable>(card, "focus-review-action")->activate();
  ASSERT_TRUE(waitUntil([&] { return server.heldAnswerCount() == 1; }));
  QTest::keyClick(&card, Qt::Key_Escape);
  EXPECT_FALSE(closed);
  server.releaseHeldAnswers();
  ASSERT_TRUE(waitUntil([&] { return !card.review().loading; }));
  QTest::keyClick(&card, Qt::Key_Escape);
  EXPECT_TRUE(closed);
}

}  // namespace
}  // namespace dravel::test
