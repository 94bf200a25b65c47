#include <gtest/gtest.h>

#include "tests/state/controller/controller_fixture.h"

namespace dravel::test {
namespace {

class ControllerSessionTest : public ControllerFixture {};

TEST_F(ControllerSessionTest, EmailSignInLoadsTheWorkspaceAndRestoresTheQueue) {
  auto controller = signedIn();
  EXPECT_EQ(controller->user->id, userId);
  EXPECT_EQ(controller->tasks.size(), static_cast<std::size_t>(kTaskCount));
  EXPECT_FALSE(controller->groups.empty());
  ASSERT_TRUE(controller->queue);
  EXPECT_TRUE(controller->queue->restored());
  EXPECT_FALSE(controller->offline);
  EXPECT_FALSE(controller->error);
  EXPECT_GT(notifications, 0);
  EXPECT_TRUE(controller->_capabilitiesLoaded);
  EXPECT_FALSE(server.requestsTo("POST", QStringLiteral("/api/client-capabilities")).isEmpty());
  EXPECT_TRUE(counting->reads.contains(QStringLiteral("preferences")));
}

TEST_F(ControllerSessionTest, ANewControllerRestoresTheStoredSessionOnline) {
  auto first = signedIn();
  await(first->flushSnapshot());

  auto restored = makeController(makeRepository());
  await(restored->restoreSession());
  EXPECT_EQ(restored->phase, DravelPhase::ready);
  EXPECT_EQ(restored->user->id, userId);
  EXPECT_FALSE(restored->offline);
  EXPECT_EQ(restored->tasks.size(), static_cast<std::size_t>(kTaskCount));
  EXPECT_TRUE(restored->queue);
}

TEST_F(ControllerSessionTest, RestoreWithoutStoredSessionEndsSignedOutWithoutLoading) {
  auto controller = makeController(makeRepository());
  await(controller->restoreSession());
  EXPECT_EQ(controller->phase, DravelPhase::signedOut);
  EXPECT_FALSE(controller->error);
  EXPECT_EQ(loadsOfTasks(), 0);
}

TEST_F(ControllerSessionTest, WithTheServerStoppedRestoreOpensOfflineFromTheSnapshot) {
  auto first = signedIn();
  await(first->flushSnapshot());
  server.stop();

  auto restored = makeController(makeRepository());
  await(restored->restoreSession());
  EXPECT_EQ(restored->phase, DravelPhase::ready);
  EXPECT_TRUE(restored->offline);
  EXPECT_EQ(restored->user->name, QStringLiteral("Ana"));
  EXPECT_EQ(restored->tasks.size(), static_cast<std::size_t>(kTaskCount));
  EXPECT_TRUE(restored->queue);
  EXPECT_FALSE(restored->error);
  // Offline the device preferences are read, but no capabilities are asked for.
  EXPECT_TRUE(counting->reads.contains(QStringLiteral("preferences")));
  EXPECT_FALSE(restored->_capabilitiesLoaded);
  // Offline nothing is flushed and no retry timer waits for the queue.
  EXPECT_FALSE(restored->_queueRetryTimer.active());
}

TEST_F(ControllerSessionTest, OfflineWithoutASnapshotShowsThatNoLocalCopyExists) {
  auto first = signedIn();
  server.stop();

  auto restored = makeController(makeRepository());
  await(restored->restoreSession());
  EXPECT_EQ(restored->phase, DravelPhase::ready) << restored->error.value_or(QString()).toStdString();
  EXPECT_TRUE(restored->offline);
  EXPECT_TRUE(restored->tasks.empty());
  EXPECT_EQ(restored->syncError,
            QStringLiteral("No hay una copia local disponible. Conéctate para cargar la cuenta."));
}

TEST_F(ControllerSessionTest, AConfirmedSessionWhoseLoadCannotConnectOpensOffline) {
  auto first = signedIn();
  await(first->flushSnapshot());
  server.fail("GET", QStringLiteral("/api/tasks"), Fault{.closeAfterRequest = true});

  auto restored = makeController(makeRepository());
  await(restored->restoreSession());
  EXPECT_EQ(restored->phase, DravelPhase::ready);
  EXPECT_TRUE(restored->offline);
  EXPECT_FALSE(restored->error);
  EXPECT_EQ(restored->tasks.size(), static_cast<std::size_t>(kTaskCount));
}

TEST_F(ControllerSessionTest, AStoredSessionOfAnotherAccountSignsOutLocally) {
  auto first = signedIn();
  // The server now answers the stored token with another account.
  for (auto it = server.sessions().cbegin(); it != server.sessions().cend(); ++it)
    if (it.value() == userId) server.addSession(it.key(), otherUserId);

  auto restored = makeController(makeRepository());
  await(restored->restoreSession());
  EXPECT_EQ(restored->phase, DravelPhase::signedOut);
  EXPECT_EQ(restored->error, QStringLiteral("La cuenta de la sesión cambió."));
  EXPECT_FALSE(restored->user);
  EXPECT_TRUE(restored->tasks.empty());
}

TEST_F(ControllerSessionTest, WrongPasswordShowsTheServersMessage) {
  auto controller = makeController(makeRepository());
  await(controller->login(kAnaEmail, QStringLiteral("otra")));
  EXPECT_NE(controller->phase, DravelPhase::ready);
  EXPECT_TRUE(controller->error);
  EXPECT_FALSE(controller->user);
}

TEST_F(ControllerSessionTest, ALogoutWhileRestoreLoadsLeavesNoListsAndNoLaterNotify) {
  auto first = signedIn();
  server.fail("GET", QStringLiteral("/api/tasks"), Fault{.holdAnswer = true});
  auto restored = makeController(makeRepository());
  auto restoring = restored->restoreSession();
  ASSERT_TRUE(waitUntil([&] { return server.heldAnswerCount() > 0; }));

  await(restored->logout());
  const int afterLogout = notifications;
  server.releaseHeldAnswers();
  await(std::move(restoring));

  EXPECT_EQ(restored->phase, DravelPhase::signedOut);
  EXPECT_TRUE(restored->tasks.empty());
  EXPECT_FALSE(restored->queue);
  EXPECT_EQ(notifications, afterLogout);
}

TEST_F(ControllerSessionTest, ASecondSignInOvertakesTheFirst) {
  auto controller = makeController(makeRepository());
  server.fail("GET", QStringLiteral("/api/tasks"), Fault{.times = 1, .holdAnswer = true});
  auto firstSignIn = controller->login(kAnaEmail, kAnaPassword);
  ASSERT_TRUE(waitUntil([&] { return server.heldAnswerCount() > 0; }));

  await(controller->login(QStringLiteral("beto@example.com"), QStringLiteral("secreto2")));
  server.releaseHeldAnswers();
  await(std::move(firstSignIn));

  EXPECT_EQ(controller->phase, DravelPhase::ready);
  EXPECT_EQ(controller->user->id, otherUserId);
  EXPECT_TRUE(controller->tasks.empty());
}

TEST_F(ControllerSessionTest, A401OnRefreshSignsOut) {
  auto controller = signedIn();
  server.fail("GET", QStringLiteral("/api/auth/me"),
              Fault{.answer = HttpAnswer::error(401, QStringLiteral("Inicia sesión."))});
  await(controller->refresh());
  EXPECT_EQ(controller->phase, DravelPhase::signedOut);
  EXPECT_TRUE(controller->error);
  EXPECT_FALSE(controller->user);
  EXPECT_TRUE(controller->tasks.empty());
}

TEST_F(ControllerSessionTest, A401ToAQueuedTaskWriteSignsOut) {
  auto controller = signedIn();
  const auto id = taskId(1);
  Json patch = {{"title", "Nuevo título"}};
  Json base = {
      {"title", controller->tasks.find([&](const TaskItem& t) { return t.id == id; })->title.toStdString()}};
  static_cast<void>(await(controller->queue->enqueueTask(id, patch, base)));
  server.fail("PUT", QStringLiteral("/api/tasks/:id"),
              Fault{.answer = HttpAnswer::error(401, QStringLiteral("Inicia sesión."))});

  await(controller->_flushDurable(controller->epoch));
  EXPECT_EQ(controller->phase, DravelPhase::signedOut);
  EXPECT_TRUE(controller->error);
  EXPECT_FALSE(controller->queue);
  // The write stays in the journal for the next session.
  auto again = journalQueue(makeRepository());
  ASSERT_EQ(again->operations().size(), 1u);
  EXPECT_EQ(again->operations()[0].phase, PendingPhase::uncertain);
}

TEST_F(ControllerSessionTest, AccountDeletionSignsOutAndWipesTheAccountsRecords) {
  auto controller = signedIn(false);
  await(controller->flushSnapshot());
  ASSERT_TRUE(storedSnapshot());
  server.fail("POST", QStringLiteral("/api/account/delete"),
              Fault{.answer = HttpAnswer::error(401, QStringLiteral("Inicia sesión."))});

  await(controller->deleteAccount(QStringLiteral("ELIMINAR"), std::nullopt));
  EXPECT_EQ(controller->phase, DravelPhase::signedOut);
  EXPECT_EQ(controller->signInNotice,
            QStringLiteral("La sesión terminó y borramos los datos de este dispositivo. Si tu cuenta sigue "
                           "existiendo, inicia sesión y vuelve a eliminarla."));
  EXPECT_FALSE(controller->_accountDeletionRunning);
  bool wiped = true;
  try {
    wiped = !storedSnapshot();
  } catch (const std::exception&) {
  }
  EXPECT_TRUE(wiped);
}

TEST_F(ControllerSessionTest, WithoutServerSignInNeitherSocialSignInIsOffered) {
  auto controller = makeController(makeRepository());
  EXPECT_FALSE(controller->supportsGoogleLogin());
  EXPECT_FALSE(controller->supportsAppleLogin());
  EXPECT_FALSE(await(controller->startGoogleLogin()));
  EXPECT_EQ(controller->error,
            QStringLiteral("El acceso con Google no está disponible en este dispositivo."));
  await(controller->loginWithApple());
  EXPECT_EQ(controller->error,
            QStringLiteral("Iniciar sesión con Apple no está disponible en este dispositivo."));
  EXPECT_FALSE(controller->_serverOAuthActive);
  EXPECT_EQ(controller->phase, DravelPhase::signedOut);
}

TEST_F(ControllerSessionTest, ContactSuggestionsOfBlankQueryAskNothing) {
  auto controller = signedIn();
  server.clearRequests();
  EXPECT_TRUE(await(controller->contactSuggestions(QStringLiteral("   "))).empty());
  EXPECT_TRUE(server.requests().isEmpty());
}

}  // namespace
}  // namespace dravel::test
