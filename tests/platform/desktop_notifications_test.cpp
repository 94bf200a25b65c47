// The timer's and the AI signals' desktop notifications against a stand-in
// notification daemon on a bus of the test's own.
#include <gtest/gtest.h>

#include <QCoro/QCoroDBus>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDateTime>

#include "app/platform/freedesktop_notifier.h"
#include "app/platform/local_timer_notifications.h"
#include "app/state/signals/ai_signal_notifications.h"
#include "tests/support/fake_notification_server.h"
#include "tests/support/log_capture.h"
#include "tests/support/test_support.h"

namespace dravel {
namespace {

using test::FakeNotificationServer;

QString soundPath(TimerSound sound) { return QStringLiteral("/sounds/") + timerSoundName(sound) + ".wav"; }

class DesktopNotificationsTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(bus.running()); }

  void startDaemon() {
    daemon = std::make_unique<FakeNotificationServer>(bus.connect(QStringLiteral("daemon")));
    ASSERT_TRUE(daemon->registered());
  }

  TimerNotification at(int id, std::int64_t inMs, std::optional<TimerSound> sound = std::nullopt) {
    return {id, QStringLiteral("Sesión terminada"), QStringLiteral("fase ") + QString::number(id),
            QDateTime::fromMSecsSinceEpoch(clock.nowMs() + inMs), sound};
  }

  // Advances the clock and waits until the daemon has `count` notifications.
  bool advanceUntilReceived(std::int64_t ms, qsizetype count) {
    clock.advance(ms);
    return test::waitUntil([&] { return daemon->received.size() >= count; });
  }

  QStringList receivedBodies() const {
    QStringList bodies;
    for (const auto& n : daemon->received) bodies << n.body;
    return bodies;
  }

  // A round trip from the client to the daemon: what the client sent before
  // has been handled, and what the daemon sent before has arrived.
  void settle() { test::await(pingDaemon(client)); }

  static QCoro::Task<> pingDaemon(QDBusConnection bus) {
    QDBusPendingCall call = bus.asyncCall(
        QDBusMessage::createMethodCall(kNotificationsService, kNotificationsPath, kNotificationsInterface,
                                       QStringLiteral("GetServerInformation")));
    co_await call;
  }

  test::PrivateBus bus;
  ManualClock clock;
  std::unique_ptr<FakeNotificationServer> daemon;
  QDBusConnection client = bus.connect(QStringLiteral("client"));
  std::shared_ptr<LocalNotificationService> service = std::make_shared<LocalNotificationService>(
      std::make_shared<FreedesktopNotifier>(client, soundPath), clock);
  LocalTimerNotifications timer{service};
};

TEST_F(DesktopNotificationsTest, TimerNotificationsAreShownAtTheirInstantsWithTheirSounds) {
  startDaemon();
  test::await(timer.replaceAll({at(0, 1000, TimerSound::sessionEnd), at(1, 5000)}));
  EXPECT_EQ(clock.pendingTimers(), 2u);
  clock.advance(999);
  settle();
  EXPECT_TRUE(daemon->received.isEmpty()) << "nothing before its instant";

  ASSERT_TRUE(advanceUntilReceived(1, 1));
  const auto& first = daemon->received[0];
  EXPECT_EQ(first.appName, "Dravel");
  EXPECT_EQ(first.summary, "Sesión terminada");
  EXPECT_EQ(first.body, "fase 0");
  EXPECT_EQ(first.hints.value("sound-file").toString(), soundPath(TimerSound::sessionEnd));

  ASSERT_TRUE(advanceUntilReceived(4000, 2));
  EXPECT_FALSE(daemon->received[1].hints.contains("sound-file"));
  EXPECT_TRUE(daemon->received[1].hints.value("suppress-sound").toBool());
  EXPECT_EQ(daemon->open.size(), 2);
}

TEST_F(DesktopNotificationsTest, ReplacingCancelsFromTheFirstGivenIdOn) {
  startDaemon();
  test::await(timer.replaceAll({at(0, 1000), at(1, 2000), at(2, 3000)}));
  ASSERT_TRUE(advanceUntilReceived(1000, 1));
  const uint shownFirst = daemon->received[0].id;

  // The timer moved on: phase 0 has ended; 1 and 2 come at other instants.
  auto later = at(1, 5000);
  later.body = QStringLiteral("fase 1 nueva");
  test::await(timer.replaceAll({later}));
  settle();
  EXPECT_TRUE(daemon->closed.isEmpty()) << "the ended phase's notification stays";
  clock.advance(4000);  // where 1 and 2 were due
  settle();
  EXPECT_EQ(receivedBodies(), QStringList{"fase 0"});
  ASSERT_TRUE(advanceUntilReceived(1000, 2));
  EXPECT_EQ(receivedBodies(), (QStringList{"fase 0", "fase 1 nueva"}));

  // An empty list (the timer stopped) takes every one away.
  test::await(timer.replaceAll({}));
  ASSERT_TRUE(test::waitUntil([&] { return daemon->open.isEmpty(); }));
  EXPECT_TRUE(daemon->closed.contains(shownFirst));
  EXPECT_EQ(clock.pendingTimers(), 0u);
}

TEST_F(DesktopNotificationsTest, AtMostTwentyFourAreScheduledAndNoneOutlivesTheirReplacement) {
  startDaemon();
  QList<TimerNotification> many;
  for (int id = 0; id < 30; ++id) many << at(id, 1000 * (id + 1));
  test::await(timer.replaceAll(many));
  EXPECT_EQ(clock.pendingTimers(), 24u);
  clock.advance(24'000);
  ASSERT_TRUE(test::waitUntil([&] { return daemon->received.size() == 24; }));
  EXPECT_EQ(daemon->received.last().body, "fase 23");

  // A long pomodoro's phase indices run past 23; a stop must still silence
  // the later ones.
  QList<TimerNotification> late;
  for (int id = 20; id < 30; ++id) late << at(id, 1000 * id);
  test::await(timer.replaceAll(late));
  test::await(timer.replaceAll({}));
  EXPECT_EQ(clock.pendingTimers(), 0u);
  clock.advance(60'000);
  settle();
  EXPECT_EQ(daemon->received.size(), 24);
  EXPECT_TRUE(daemon->open.isEmpty());
}

TEST_F(DesktopNotificationsTest, AnInstantAlreadyPastIsShownAtOnce) {
  startDaemon();
  test::await(timer.replaceAll({at(3, -500)}));
  ASSERT_TRUE(advanceUntilReceived(0, 1));
  EXPECT_EQ(daemon->received[0].body, "fase 3");
}

TEST_F(DesktopNotificationsTest, AiSignalsShowOneNotificationPerKey) {
  startDaemon();
  LocalAiSignalNotifications aiSignals{service};
  test::await(aiSignals.show(QStringLiteral("t1")));
  test::await(aiSignals.show(QStringLiteral("t1|s1")));
  test::await(aiSignals.show(QStringLiteral("t1")));
  ASSERT_TRUE(test::waitUntil([&] { return daemon->received.size() == 3; }));
  EXPECT_EQ(daemon->received[0].summary, "Avisos de IA");
  EXPECT_FALSE(daemon->received[0].body.isEmpty());
  EXPECT_FALSE(daemon->received[0].hints.contains("suppress-sound")) << "the desktop's own sound is welcome";
  EXPECT_NE(daemon->received[1].id, daemon->received[0].id);
  EXPECT_EQ(daemon->received[2].replacesId, daemon->received[0].id) << "the key's notification is replaced";
  EXPECT_EQ(daemon->open.size(), 2);

  // Dismissed by the user: the daemon may give its id to someone else's
  // notification, so the next one for the key is a new one.
  daemon->dismiss(daemon->received[0].id);
  settle();
  test::await(aiSignals.show(QStringLiteral("t1")));
  ASSERT_TRUE(test::waitUntil([&] { return daemon->received.size() == 4; }));
  EXPECT_EQ(daemon->received[3].replacesId, 0u);
}

TEST_F(DesktopNotificationsTest, WithoutADaemonNothingIsScheduledAndNothingFails) {
  test::LogCapture log;
  LocalAiSignalNotifications aiSignals{service};
  test::await(aiSignals.requestPermission());
  test::await(aiSignals.show(QStringLiteral("t1")));
  test::await(timer.requestPermission());
  test::await(timer.replaceAll({at(0, 1000)}));
  EXPECT_EQ(clock.pendingTimers(), 0u);
  EXPECT_EQ(log.startingWith("Notificaciones de escritorio: servicio no disponible").size(), 1)
      << log.lines.join('\n').toStdString();

  // The daemon starts later: the next call finds it.
  startDaemon();
  test::await(aiSignals.show(QStringLiteral("t1")));
  ASSERT_TRUE(test::waitUntil([&] { return daemon->received.size() == 1; }));
}

TEST_F(DesktopNotificationsTest, ADaemonThatFailsIsLoggedAndTheNextCallsGoOn) {
  startDaemon();
  LocalAiSignalNotifications aiSignals{service};
  test::await(aiSignals.show(QStringLiteral("t1")));
  ASSERT_TRUE(test::waitUntil([&] { return daemon->received.size() == 1; }));

  test::LogCapture log;
  daemon->failWith = QStringLiteral("daemon roto");
  test::await(aiSignals.show(QStringLiteral("t2")));
  test::await(timer.replaceAll({at(0, 0)}));
  clock.advance(0);
  test::await(timer.replaceAll({}));
  settle();
  EXPECT_FALSE(log.startingWith("Notificaciones de escritorio: no se pudo mostrar: daemon roto").isEmpty())
      << log.lines.join('\n').toStdString();

  daemon->failWith.reset();
  test::await(aiSignals.show(QStringLiteral("t3")));
  ASSERT_TRUE(test::waitUntil([&] { return daemon->received.size() == 2; }));
}

TEST(DesktopNotifiersTest, WithoutNotificationsOnTheDesktopTheTimerSchedulesNothing) {
  ManualClock clock;
  struct Case {
    const char* what;
    std::shared_ptr<DesktopNotifier> notifier;
  };
  const std::vector<Case> cases = {
      {"the Windows build", std::make_shared<UnavailableDesktopNotifier>()},
      {"no session bus", std::make_shared<FreedesktopNotifier>(QDBusConnection(QStringLiteral("none")))},
  };
  for (const auto& c : cases) {
    auto service = std::make_shared<LocalNotificationService>(c.notifier, clock);
    LocalTimerNotifications timer(service);
    test::await(timer.requestPermission());
    test::await(timer.replaceAll({{0, "a", "b", QDateTime::fromMSecsSinceEpoch(clock.nowMs() + 10), {}}}));
    EXPECT_EQ(clock.pendingTimers(), 0u) << c.what;
    LocalAiSignalNotifications aiSignals(service);
    test::await(aiSignals.show(QStringLiteral("t1")));
  }
}

}  // namespace
}  // namespace dravel
