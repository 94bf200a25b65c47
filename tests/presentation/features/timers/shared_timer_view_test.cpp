// The shared timer's button and panel on the offscreen platform, over a
// scripted server on a hand-moved clock.
#include <gtest/gtest.h>

#include <QTest>

#include "app/presentation/features/timers/shared_timer_button.h"
#include "app/presentation/features/timers/shared_timer_panel.h"
#include "app/presentation/features/timers/timer_preview.h"
#include "app/presentation/features/timers/timer_task_selection.h"
#include "app/ui/controls/dv_button.h"
#include "app/ui/controls/dv_label.h"
#include "app/ui/controls/dv_select.h"
#include "app/ui/controls/dv_status.h"
#include "app/ui/controls/dv_toggles.h"
#include "app/ui/overlays/dv_overlay.h"
#include "tests/presentation/features/timers/timer_view_fixture.h"

namespace dravel::test {
namespace {

constexpr std::int64_t kT0 = 1'700'000'000'000;
constexpr std::int64_t kMin = 60'000;

SharedTimerState runningPomodoro(std::int64_t startedAt) {
  SharedTimerState state;
  state.status = SharedTimerStatus::running;
  state.startedAt = startedAt;
  return state;
}

// ---- Preview ----

TEST(TimerPreviewRules, ClockProgressAndCaptionOfEachPhase) {
  const DravelPalette& palette = DravelPalette::named(QStringLiteral("light"));
  const SharedTimerState work = runningPomodoro(kT0);
  EXPECT_EQ(timerPreview(work, kT0 + 10 * kMin), (TimerPreview{"15:00", 0.4, "Descanso en 15 min"}));
  EXPECT_EQ(timerPreview(work, kT0 + 10 * kMin + 1),
            (TimerPreview{"14:59", 0.4 + 1.0 / (25 * kMin), "Descanso en 15 min"}));
  EXPECT_EQ(timerPreview(work, kT0 + 10 * kMin + 1000).caption, QStringLiteral("Descanso en 15 min"));
  EXPECT_EQ(timerPhaseColor(palette, work, kT0 + 10 * kMin), palette.accent);

  const auto inBreak = timerPreview(work, kT0 + 26 * kMin);
  EXPECT_EQ(inBreak.caption, QStringLiteral("Descanso"));
  EXPECT_EQ(inBreak.clock, QStringLiteral("04:00"));
  EXPECT_EQ(timerPhaseColor(palette, work, kT0 + 26 * kMin).rgba(), 0xFF2F9E75);

  EXPECT_EQ(timerPreview(work, kT0 + 3 * 30 * kMin + kMin).caption, QStringLiteral("Última sesión"));

  SharedTimerState paused;
  paused.status = SharedTimerStatus::paused;
  paused.accumulatedMs = 5 * kMin;
  EXPECT_EQ(timerPreview(paused, kT0), (TimerPreview{"20:00", 0.2, "En pausa"}));

  SharedTimerState stopwatch = runningPomodoro(kT0);
  stopwatch.mode = SharedTimerMode::stopwatch;
  EXPECT_EQ(timerPreview(stopwatch, kT0 + 90 * kMin), (TimerPreview{"1:30:00", 0.5, "Trabajado"}));
  EXPECT_EQ(timerPhaseColor(palette, stopwatch, kT0 + 90 * kMin), palette.accent);
}

// ---- Button ----

class SharedTimerButtonTest : public ::testing::Test, public TimerViewFixture {
 protected:
  SharedTimerButton& makeButton() {
    makeTimer();
    button = new SharedTimerButton(*controller, &openSignal, {}, &window);
    window.show();
    button->move(window.width() - 16 - button->width(), window.height() - 64 - button->height());
    return *button;
  }

  [[nodiscard]] int panelRoutes() const { return DvOverlayStack::of(&window)->depth(); }

  TimerOpenSignal openSignal;
  SharedTimerButton* button = nullptr;
};

TEST_F(SharedTimerButtonTest, GrowsIntoAPillWhileTheTimerIsActive) {
  SharedTimerButton& shown = makeButton();
  EXPECT_EQ(shown.width(), 62);
  EXPECT_EQ(shown.height(), 62);
  EXPECT_FALSE(shown.preview());
  EXPECT_EQ(shown.semanticLabel(), QStringLiteral("Temporizador"));

  await(controller->act(QStringLiteral("start")));
  EXPECT_EQ(shown.width(), 148);
  ASSERT_TRUE(shown.preview());
  EXPECT_EQ(shown.semanticLabel(), QStringLiteral("Temporizador, 25:00, Descanso en 25 min"));
  clock.advance(61'000);
  EXPECT_EQ(shown.semanticLabel(), QStringLiteral("Temporizador, 23:59, Descanso en 24 min"));

  await(controller->act(QStringLiteral("reset")));
  EXPECT_EQ(shown.width(), 62);
}

TEST_F(SharedTimerButtonTest, OpensOnePanelAtATimeAfterAFrame) {
  SharedTimerButton& shown = makeButton();
  openSignal.raise();
  EXPECT_EQ(panelRoutes(), 0) << "the request waits for the next frame";
  ASSERT_TRUE(waitUntil([&] { return shown.panelOpen(); }));
  EXPECT_EQ(panelRoutes(), 1);
  DvRoute* route = shown.panelRoute();
  ASSERT_TRUE(route);
  EXPECT_EQ(route->accessibleName(), QStringLiteral("Cerrar temporizador"));
  EXPECT_FALSE(route->options().dimmed);
  // The panel's bottom-right corner stands over the button's top-right one.
  const QRect card = route->cardGeometry();
  const QRect face(shown.mapTo(&window, QPoint(0, 0)), shown.size());
  EXPECT_EQ(card.x() + card.width(), face.x() + face.width());
  EXPECT_EQ(card.y() + card.height(), face.y() - 8);
  EXPECT_EQ(card.width(), 340);

  openSignal.raise();
  QCoreApplication::processEvents();
  QCoreApplication::processEvents();
  EXPECT_EQ(panelRoutes(), 1);

  QTest::mouseClick(route, Qt::LeftButton, {}, QPoint(10, 10));
  ASSERT_TRUE(waitUntil([&] { return !shown.panelOpen() && panelRoutes() == 0; }));
  openSignal.raise();
  ASSERT_TRUE(waitUntil([&] { return shown.panelOpen(); }));
  EXPECT_EQ(panelRoutes(), 1);
}

TEST(TimerPanelPlacementRules, KeepsClearOfTheEdgesAndAllowsAtLeast240High) {
  const QRect button(1280 - 16 - 62, 800 - 64 - 62, 62, 62);
  const TimerPanelPlacement wide = timerPanelPlacement({1280, 800}, button);
  EXPECT_EQ(wide.right, 16);
  EXPECT_EQ(wide.bottom, 64 + 62 + 8);
  EXPECT_EQ(wide.maxWidth, 340);
  EXPECT_EQ(wide.maxHeight, 800 - 134 - 12);

  const TimerPanelPlacement narrow = timerPanelPlacement({300, 800}, QRect(222, 654, 62, 62));
  EXPECT_EQ(narrow.maxWidth, 276);
  EXPECT_EQ(narrow.place({300, 800}, [](int) { return 500; }).width(), 276);

  const TimerPanelPlacement low = timerPanelPlacement({600, 240}, QRect(522, 100, 62, 62));
  EXPECT_EQ(low.maxHeight, 240);
  EXPECT_EQ(low.place({600, 240}, [](int) { return 900; }).height(), 240);
  // At least 12 px from the right edge, whatever the button does.
  EXPECT_EQ(timerPanelPlacement({600, 400}, QRect(590, 300, 62, 62)).right, 12);
}

// ---- Panel ----

class SharedTimerPanelTest : public ::testing::Test, public TimerViewFixture {
 protected:
  SharedTimerPanel& makePanel(bool viaServer = true) {
    makeTimer(viaServer);
    SharedTimerPanelSources sources;
    sources.tasks = [this] { return tasks; };
    sources.statuses = [] { return std::vector<CustomStatus>{}; };
    sources.groups = [this] { return groups; };
    sources.onOpenTask = [this](const TaskItem& task) { opened << task.id; };
    panel = new SharedTimerPanel(*controller, std::move(sources), &window);
    panel->resize(340, 900);
    window.show();
    return *panel;
  }

  template <typename T>
  T* find(const QString& key) const {
    T* found = panel->findChild<T*>(key);
    EXPECT_TRUE(found) << key.toStdString();
    return found;
  }
  [[nodiscard]] QString text(const char* key) const {
    return find<DvLabel>(QString::fromLatin1(key))->text();
  }
  [[nodiscard]] bool enabled(const char* key) const {
    return find<DvPressable>(QString::fromLatin1(key))->interactive();
  }
  [[nodiscard]] bool shown(const char* key) const {
    return find<QWidget>(QString::fromLatin1(key))->isVisibleTo(panel);
  }
  void press(const char* key) const { find<DvPressable>(QString::fromLatin1(key))->activate(); }
  // Lets the action the press started finish.
  void settle() const {
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
  }

  static TaskItem task(const char* id, const char* title, const char* status = "pending",
                       std::optional<QString> updatedAt = std::nullopt) {
    TaskItem made;
    made.id = QString::fromLatin1(id);
    made.title = QString::fromUtf8(title);
    made.status = QString::fromLatin1(status);
    made.updatedAt = std::move(updatedAt);
    made.groupId = QStringLiteral("g1");
    return made;
  }

  std::vector<TaskItem> tasks{task("t1", "Redactar"), task("t2", "Revisar"), task("t3", "Publicar")};
  std::vector<TaskGroup> groups;
  QStringList opened;
  SharedTimerPanel* panel = nullptr;
};

TEST_F(SharedTimerPanelTest, AnIdlePomodoro) {
  makePanel();
  EXPECT_EQ(text("shared-timer-sync"), QStringLiteral("Sincronizado"));
  EXPECT_EQ(text("shared-timer-clock"), QStringLiteral("25:00"));
  EXPECT_EQ(text("shared-timer-session"), QStringLiteral("Sesión 1 de 4"));
  EXPECT_EQ(find<TimerRing>(QStringLiteral("shared-timer-ring"))->progress(), 0.0);
  EXPECT_EQ(find<DvButton>(QStringLiteral("shared-timer-main"))->label(), QStringLiteral("Iniciar"));
  EXPECT_TRUE(enabled("shared-timer-main"));
  EXPECT_FALSE(enabled("shared-timer-reset"));
  EXPECT_EQ(text("shared-timer-work-value"), QStringLiteral("25 min"));
  EXPECT_EQ(text("shared-timer-break-value"), QStringLiteral("5 min"));
  EXPECT_EQ(text("shared-timer-sessions-value"), QStringLiteral("4"));
  EXPECT_FALSE(shown("shared-timer-adjust-value"));
  EXPECT_FALSE(shown("shared-timer-caption"));
  EXPECT_FALSE(shown("shared-timer-error"));
  EXPECT_TRUE(find<DvSegmented>(QStringLiteral("shared-timer-mode"))->segmentAt(1)->interactive());
}

TEST_F(SharedTimerPanelTest, RunningPausedFinishedAndBusy) {
  makePanel();
  press("shared-timer-main");
  settle();
  ASSERT_EQ(controller->timer().status, SharedTimerStatus::running);
  EXPECT_EQ(find<DvButton>(QStringLiteral("shared-timer-main"))->label(), QStringLiteral("Pausar"));
  EXPECT_TRUE(enabled("shared-timer-reset"));
  EXPECT_FALSE(find<DvSegmented>(QStringLiteral("shared-timer-mode"))->segmentAt(1)->interactive());
  clock.advance(10 * kMin);
  EXPECT_EQ(text("shared-timer-clock"), QStringLiteral("15:00"));
  EXPECT_EQ(text("shared-timer-caption"), QStringLiteral("Descanso en 15 min"));
  EXPECT_TRUE(shown("shared-timer-caption"));

  server.hold = true;
  press("shared-timer-main");
  EXPECT_TRUE(controller->busy());
  EXPECT_FALSE(enabled("shared-timer-main"));
  EXPECT_FALSE(enabled("shared-timer-reset"));
  EXPECT_TRUE(enabled("shared-timer-work-plus")) << "the steppers stay enabled";
  server.release();
  ASSERT_TRUE(waitUntil([&] { return !controller->busy(); }));
  EXPECT_EQ(find<DvButton>(QStringLiteral("shared-timer-main"))->label(), QStringLiteral("Reanudar"));
  EXPECT_EQ(text("shared-timer-caption"), QStringLiteral("En pausa"));

  press("shared-timer-main");
  settle();
  clock.advance(4 * 30 * kMin);
  EXPECT_EQ(text("shared-timer-clock"), QStringLiteral("Listo"));
  EXPECT_EQ(text("shared-timer-session"), QStringLiteral("4 sesiones"));
  EXPECT_FALSE(shown("shared-timer-caption"));
  EXPECT_EQ(find<DvButton>(QStringLiteral("shared-timer-main"))->label(), QStringLiteral("Iniciar"));
  press("shared-timer-main");
  settle();
  EXPECT_EQ(text("shared-timer-clock"), QStringLiteral("25:00"));
}

TEST_F(SharedTimerPanelTest, BeforeTheFirstRefreshDecidedTheButtonsWait) {
  server.hold = true;
  SharedTimerControllerOptions options;
  options.request = server.function();
  options.player = player;
  options.prefs = &prefs;
  options.clock = &clock;
  controller = std::make_unique<SharedTimerController>(std::move(options));
  auto starting = controller->start();
  SharedTimerPanelSources sources;
  panel = new SharedTimerPanel(*controller, std::move(sources), &window);
  EXPECT_FALSE(enabled("shared-timer-main"));
  server.release();
  await(std::move(starting));
  EXPECT_TRUE(enabled("shared-timer-main"));
}

struct StepperCase {
  const char* name;
  std::int64_t workMs, breakMs, sessions;
  const char* key;
  bool enabled;
};

void PrintTo(const StepperCase& c, std::ostream* os) { *os << c.name; }

class SharedTimerSteppers : public SharedTimerPanelTest, public ::testing::WithParamInterface<StepperCase> {};

TEST_P(SharedTimerSteppers, StopAtTheirLimits) {
  const StepperCase& c = GetParam();
  server.state.config = SharedTimerConfig{c.workMs, c.breakMs, c.sessions};
  makePanel();
  EXPECT_EQ(enabled(c.key), c.enabled);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SharedTimerSteppers,
    ::testing::Values(
        StepperCase{"work_180_plus", 180 * kMin, 5 * kMin, 4, "shared-timer-work-plus", false},
        StepperCase{"work_175_plus", 175 * kMin, 5 * kMin, 4, "shared-timer-work-plus", true},
        StepperCase{"work_5_minus", 5 * kMin, 5 * kMin, 4, "shared-timer-work-minus", false},
        StepperCase{"work_6_minus", 6 * kMin, 5 * kMin, 4, "shared-timer-work-minus", true},
        StepperCase{"break_1_minus", 25 * kMin, kMin, 4, "shared-timer-break-minus", false},
        StepperCase{"break_60_plus", 25 * kMin, 60 * kMin, 4, "shared-timer-break-plus", false},
        StepperCase{"break_59_plus", 25 * kMin, 59 * kMin, 4, "shared-timer-break-plus", true},
        StepperCase{"sessions_1_minus", 25 * kMin, 5 * kMin, 1, "shared-timer-sessions-minus", false},
        StepperCase{"sessions_12_plus", 25 * kMin, 5 * kMin, 12, "shared-timer-sessions-plus", false},
        StepperCase{"sessions_11_plus", 25 * kMin, 5 * kMin, 11, "shared-timer-sessions-plus", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SharedTimerPanelTest, AStepSendsWholeMinutesOfTheOtherLengths) {
  server.state.config = SharedTimerConfig{25 * kMin, 90'000, 4};
  makePanel();
  EXPECT_EQ(text("shared-timer-break-value"), QStringLiteral("1 min"));
  press("shared-timer-work-plus");
  settle();
  ASSERT_EQ(server.posts.size(), 1u);
  EXPECT_EQ(server.posts[0]["workMs"], 30 * kMin);
  EXPECT_EQ(server.posts[0]["breakMs"], 60'000);
  EXPECT_EQ(server.posts[0]["sessions"], 4);
}

TEST_F(SharedTimerPanelTest, TheStopwatchAdjustsByAQuarterOfAnHour) {
  server.state.mode = SharedTimerMode::stopwatch;
  makePanel();
  EXPECT_EQ(text("shared-timer-adjust-value"), QStringLiteral("15 min"));
  EXPECT_FALSE(shown("shared-timer-work-value"));
  EXPECT_EQ(text("shared-timer-session"), QStringLiteral("Trabajado"));
  press("shared-timer-adjust-plus");
  settle();
  press("shared-timer-adjust-minus");
  settle();
  ASSERT_EQ(server.posts.size(), 2u);
  EXPECT_EQ(server.posts[0]["deltaMs"], 900'000);
  EXPECT_EQ(server.posts[1]["deltaMs"], -900'000);
}

TEST_F(SharedTimerPanelTest, SoundRowsFollowThePreferenceAndAReleasePreviewsOnce) {
  makePanel();
  EXPECT_TRUE(shown("shared-timer-volume"));
  EXPECT_TRUE(shown("shared-timer-tick"));
  auto* slider = find<DvSlider>(QStringLiteral("shared-timer-volume"));
  const QRect track = slider->rect();
  QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(track.width() / 4, track.height() / 2));
  QTest::mouseMove(slider, QPoint(track.width() / 2, track.height() / 2));
  QTest::mouseMove(slider, QPoint(track.width() * 3 / 4, track.height() / 2));
  QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(track.width() * 3 / 4, track.height() / 2));
  ASSERT_EQ(player->played.size(), 1u);
  EXPECT_EQ(player->played[0].first, TimerSound::sessionEnd);
  EXPECT_DOUBLE_EQ(player->played[0].second, prefs.volume());
  EXPECT_GT(prefs.volume(), 0.6);
  EXPECT_EQ(slider->accessibleName(), QStringLiteral("Volumen %1 %").arg(std::lround(prefs.volume() * 100)));

  press("shared-timer-sounds");
  EXPECT_FALSE(prefs.enabled());
  EXPECT_FALSE(shown("shared-timer-volume"));
  EXPECT_FALSE(shown("shared-timer-tick"));
}

TEST_F(SharedTimerPanelTest, TogglesDuringASendEndInOneMoreSendOfTheLastList) {
  makePanel();
  TimerTaskSelection& selection = panel->selection();
  server.hold = true;
  selection.toggle(QStringLiteral("t1"));
  ASSERT_EQ(server.postsOf("setTasks"), 1);
  selection.toggle(QStringLiteral("t2"));
  selection.toggle(QStringLiteral("t3"));
  selection.toggle(QStringLiteral("t1"));
  EXPECT_EQ(selection.shownIds(), (QStringList{"t2", "t3"}));
  server.release();
  ASSERT_TRUE(waitUntil([&] { return !selection.flushing(); }));
  EXPECT_EQ(server.postsOf("setTasks"), 2);
  EXPECT_EQ(server.posts.back()["taskIds"], (Json{"t2", "t3"}));
  EXPECT_EQ(controller->timer().taskIds, (QStringList{"t2", "t3"}));
  EXPECT_FALSE(selection.pendingIds());
  EXPECT_TRUE(panel->findChild<QWidget*>(QStringLiteral("shared-timer-task:t3")));
  EXPECT_FALSE(shown("shared-timer-no-tasks"));
}

TEST_F(SharedTimerPanelTest, ChosenTasksOpenAndRemoveUntilNoneIsLeft) {
  server.state.taskIds = QStringList{QStringLiteral("t2"), QStringLiteral("gone")};
  makePanel();
  EXPECT_FALSE(shown("shared-timer-no-tasks"));
  auto* title = panel->findChild<QWidget*>(QStringLiteral("shared-timer-task:t2"))->findChild<DvPressable*>();
  ASSERT_TRUE(title);
  EXPECT_EQ(title->semanticLabel(), QStringLiteral("Abrir Revisar"));
  title->activate();
  EXPECT_EQ(opened, QStringList{QStringLiteral("t2")});
  press("shared-timer-task-remove:t2");
  settle();
  EXPECT_EQ(server.posts.back()["taskIds"], (Json{"gone"}));
  EXPECT_TRUE(shown("shared-timer-no-tasks"));
}

TEST_F(SharedTimerPanelTest, NoticesAndErrors) {
  server.state.stopReason = QStringLiteral("no-devices");
  makePanel(false);
  EXPECT_EQ(text("shared-timer-sync"), QStringLiteral("Solo este dispositivo"));
  EXPECT_FALSE(shown("shared-timer-stop-notice")) << "the local state has no reason";
  controller->applyRemote(
      ApiEvent::make(QStringLiteral("timer:updated"), Json{{"timer", server.state.toJson()}}, nullptr));
  EXPECT_TRUE(shown("shared-timer-stop-notice"));
  EXPECT_EQ(text("shared-timer-stop-notice"),
            QStringLiteral("Se detuvo porque no quedó ningún dispositivo conectado."));
}

TEST(TimerPickerTasksRules, OffersOpenTasksNewestFirstAndUndatedLast) {
  const auto made = [](const char* id, const char* status, std::optional<QString> at) {
    TaskItem task;
    task.id = QString::fromLatin1(id);
    task.status = QString::fromLatin1(status);
    task.updatedAt = std::move(at);
    return task;
  };
  const std::vector<TaskItem> offered = timerPickerTasks({
      made("undated-1", "pending", std::nullopt),
      made("yesterday", "in_progress", QStringLiteral("2026-03-01T10:00:00Z")),
      made("done", "completed", QStringLiteral("2026-03-02T10:00:00Z")),
      made("unreadable", "pending", QStringLiteral("ayer")),
      made("minute-ago", "pending", QStringLiteral("2026-03-02T09:59:00Z")),
      made("undated-2", "pending", std::nullopt),
  });
  QStringList ids;
  for (const TaskItem& task : offered) ids << task.id;
  EXPECT_EQ(ids, (QStringList{"minute-ago", "yesterday", "undated-1", "unreadable", "undated-2"}));
}

}  // namespace
}  // namespace dravel::test
