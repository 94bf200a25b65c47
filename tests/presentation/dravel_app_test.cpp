#include <gtest/gtest.h>

#include <QPointer>

#include "app/presentation/features/canvas/canvas_view.h"
#include "app/presentation/view_support.h"
#include "app/ui/overlays/dv_toast.h"
#include "tests/presentation/shell_fixture.h"

namespace dravel::test {
namespace {

class DravelAppTest : public ShellFixture {
 protected:
  // Signs in with the tasks' answer held: the screen shows before the workspace is there.
  void signInWithTheWorkspaceHeld() {
    server.fail("GET", QStringLiteral("/api/tasks"), Fault{.times = 1, .holdAnswer = true});
    type("login-email", kAnaEmail);
    type("login-password", kAnaPassword);
    tap("login-submit");
    ASSERT_TRUE(waitUntil([&] { return controller->user.has_value() && server.heldAnswerCount() == 1; }));
    emit controller->changed();
    ASSERT_TRUE(waitUntil([&] { return shown("workspace-screen"); }));
  }
};

TEST(RootModeOf, FollowsThePhaseAndWhetherAUserIsKnown) {
  struct Case {
    DravelPhase phase;
    bool user;
    RootMode expected;
  };
  const std::vector<Case> cases = {
      {DravelPhase::signedOut, false, RootMode::login},  {DravelPhase::signedOut, true, RootMode::login},
      {DravelPhase::loading, false, RootMode::progress}, {DravelPhase::loading, true, RootMode::signedIn},
      {DravelPhase::error, false, RootMode::error},      {DravelPhase::error, true, RootMode::signedIn},
      {DravelPhase::ready, true, RootMode::signedIn},    {DravelPhase::ready, false, RootMode::progress},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(rootModeOf(c.phase, c.user), c.expected) << static_cast<int>(c.phase) << " " << c.user;
  }
}

TEST(SyncScheduler, RunsOncePerTurnOfTheEventLoop) {
  QObject view;
  int syncs = 0;
  auto* scheduler = new SyncScheduler(&view, [&] { ++syncs; });
  scheduler->schedule();
  scheduler->schedule();
  scheduler->schedule();
  EXPECT_EQ(syncs, 0);
  QCoreApplication::processEvents();
  EXPECT_EQ(syncs, 1);
  scheduler->schedule();
  QCoreApplication::processEvents();
  EXPECT_EQ(syncs, 2);
}

TEST_F(DravelAppTest, SignInSignOutAndA401SwitchTheRootView) {
  EXPECT_EQ(app->mode(), RootMode::login);
  type("login-email", kAnaEmail);
  type("login-password", kAnaPassword);
  tap("login-submit");
  ASSERT_TRUE(reaches(RootMode::signedIn));
  EXPECT_TRUE(shown("workspace-screen"));
  EXPECT_EQ(app->workspace()->session().tabs().accountKey(), controller->user->id);

  signOut();
  ASSERT_TRUE(reaches(RootMode::login));
  // A new login screen: nothing of the last session's typing is left.
  EXPECT_TRUE(field("login-password")->text().isEmpty());

  type("login-email", kAnaEmail);
  type("login-password", kAnaPassword);
  tap("login-submit");
  ASSERT_TRUE(reaches(RootMode::signedIn));
  server.fail("GET", QStringLiteral("/api/auth/me"),
              Fault{.answer = HttpAnswer::error(401, QStringLiteral("Sesión expirada"))});
  await(controller->refresh());
  ASSERT_TRUE(reaches(RootMode::login));
}

// The screen shows as soon as the user is known; the workspace built on its
// first ready sync (built hidden, then shown in one pass) leaves it shown
// with its canvas, and the focus where it was.
TEST_F(DravelAppTest, TheWorkspaceArrivingUnderAShownScreenLeavesItShownWithItsFocus) {
  signInWithTheWorkspaceHeld();
  if (HasFatalFailure()) return;
  QWidget* screen = find("workspace-screen");
  app->activateWindow();
  // The top bar's account button stays through the workspace's arrival.
  const QPointer<QWidget> focusable = find("workspace-account");
  ASSERT_NE(focusable, nullptr);
  focusable->setFocusPolicy(Qt::StrongFocus);
  focusable->setFocus();
  ASSERT_TRUE(waitUntil([&] { return focusable->hasFocus(); }));

  server.releaseHeldAnswers();
  ASSERT_TRUE(waitUntil([&] { return controller->phase == DravelPhase::ready; }));
  ASSERT_TRUE(waitUntil([&] { return app->workspace() && app->workspace()->findChild<CanvasView*>(); }));
  QCoreApplication::processEvents();
  EXPECT_EQ(app->workspace(), screen);
  EXPECT_TRUE(screen->isVisible());
  EXPECT_TRUE(screen->updatesEnabled());
  auto* canvas = screen->findChild<CanvasView*>();
  EXPECT_TRUE(canvas->isVisible());
  ASSERT_NE(focusable, nullptr);
  EXPECT_TRUE(focusable->hasFocus());
}

// The workspace's first ready sync builds the canvas's cards in view; the
// others follow once frames have been painted, until every group has its card.
TEST_F(DravelAppTest, TheWorkspacesFirstReadySyncBuildsTheCardsInViewAndTheOthersAfterAFrame) {
  Json& groups = server.collection(QStringLiteral("groups"));
  const Json model = groups.begin().value();
  for (int n = 0; n < 36; ++n) {
    Json group = model;
    const std::string id = "many-group-" + std::to_string(n);
    group["id"] = id;
    group["columnIndex"] = n % 3;
    group["positionInColumn"] = 100 + n;
    groups[id] = std::move(group);
  }
  signInWithTheWorkspaceHeld();
  if (HasFatalFailure()) return;

  server.releaseHeldAnswers();
  bool sawWaiting = false;
  const auto canvas = [&] { return app->workspace() ? app->workspace()->findChild<CanvasView*>() : nullptr; };
  ASSERT_TRUE(waitUntil([&] {
    if (controller->phase != DravelPhase::ready || !canvas()) return false;
    sawWaiting = sawWaiting || canvas()->cardsWaiting();
    return !canvas()->cardsWaiting();
  }));
  EXPECT_TRUE(sawWaiting) << "the first build left the cards out of view for later";
  for (const TaskGroup& group : controller->groups)
    EXPECT_NE(canvas()->findChild<QWidget*>(QStringLiteral("canvas-card-") + group.id), nullptr)
        << qPrintable(group.id);
}

TEST_F(DravelAppTest, AFailedLoadBeforeAUserIsKnownShowsTheErrorViewAndRetryLoadsAgain) {
  server.fail("GET", QStringLiteral("/api/auth/me"),
              Fault{.answer = HttpAnswer::error(500, QStringLiteral("Fallo interno")), .times = 1});
  type("login-email", kAnaEmail);
  type("login-password", kAnaPassword);
  tap("login-submit");
  ASSERT_TRUE(reaches(RootMode::error));
  EXPECT_EQ(labelText("root-error-message"), controller->error.value_or(QString()));
  tap("root-error-retry");
  ASSERT_TRUE(reaches(RootMode::signedIn));
  EXPECT_TRUE(shown("workspace-screen"));
  EXPECT_EQ(controller->user->name, QStringLiteral("Ana"));
}

TEST_F(DravelAppTest, TheThemeFollowsTheControllersSettings) {
  EXPECT_TRUE(DvEnvironment::of(app.get()).palette().isDark);
  type("login-email", kAnaEmail);
  type("login-password", kAnaPassword);
  tap("login-submit");
  ASSERT_TRUE(reaches(RootMode::signedIn));
  controller->theme = QStringLiteral("light-warm");
  emit controller->changed();
  ASSERT_TRUE(
      waitUntil([&] { return DvEnvironment::of(app.get()).palette().name == QLatin1String("light-warm"); }));
  EXPECT_FALSE(DvEnvironment::of(app.get()).palette().isDark);
}

TEST_F(DravelAppTest, AWriteTheServerRefusesAfterItWasAppliedShowsItsNoticeAsADangerToast) {
  type("login-email", kAnaEmail);
  type("login-password", kAnaPassword);
  tap("login-submit");
  ASSERT_TRUE(reaches(RootMode::signedIn));
  ASSERT_TRUE(
      waitUntil([&] { return controller->phase == DravelPhase::ready && !controller->tasks.empty(); }));
  server.fail("POST", QStringLiteral("/api/tasks/:id/lifecycle"),
              Fault{.answer = HttpAnswer::error(403, QStringLiteral("Sin permiso.")), .times = 1});
  const TaskItem task = controller->tasks.front();
  // Applied at once; the refusal comes with the queue's answer.
  ASSERT_TRUE(await(controller->trashTask(task)));
  const auto toast = [&] {
    DvToastCard* card = DvToast::current(app.get());
    return card ? card->message() : QString();
  };
  ASSERT_TRUE(waitUntil([&] { return toast().contains(QStringLiteral("Sin permiso.")); }));
  EXPECT_EQ(DvToast::current(app.get())->tone(), DvTone::danger);
  // Taken once: a later sync shows nothing new.
  EXPECT_FALSE(controller->takeSyncNotice().has_value());
}

}  // namespace
}  // namespace dravel::test
