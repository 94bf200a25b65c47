// A controller signed in with its live link open to the local server's
// WebSocket, with helpers to publish events and watch the refreshes they ask.
#pragma once

#include <QRegularExpression>

#include "tests/state/controller/controller_fixture.h"
#include "tests/support/live_event_server.h"

namespace dravel::test {

class LinkFixture : public ControllerFixture {
 protected:
  void TearDown() override { AppLifecycleSource::instance().setState(AppLifecycleState::resumed); }

  // Signed in with the link open; every event it delivers is counted in `seen`.
  std::unique_ptr<DravelController> linked() {
    auto controller = signedIn();
    EXPECT_TRUE(waitUntil([&] { return controller->linkState == WsLinkState::connected; }));
    controller->addRealtimeListener([this](const ApiEvent& event) { seen << event.event; });
    return controller;
  }

  // Publishes to the signed-in user and waits until the controller has handled it.
  void publish(const QString& event, const Json& data) {
    const auto before = seen.size();
    server.liveEvents().publish(userId, event, data);
    ASSERT_TRUE(waitUntil([&] { return seen.size() > before; })) << event.toStdString();
  }

  // The "ws applied mode=…" the controller logged for the event; empty when none.
  QString appliedMode(const QString& event, const Json& data) {
    testing::internal::CaptureStdout();
    publish(event, data);
    const QString out = QString::fromStdString(testing::internal::GetCapturedStdout());
    const auto match = QRegularExpression(QStringLiteral("ws applied mode=(\\S+)")).match(out);
    return match.hasMatch() ? match.captured(1) : QString();
  }

  [[nodiscard]] int upgrades() const { return server.requestsTo("GET", QStringLiteral("/ws")).size(); }

  // Ends the link from the server's side (aborted, or closed with a
  // handshake) and waits until the controller waits to reconnect.
  void dropLink(DravelController& controller, bool handshake = false) {
    if (handshake) {
      server.liveEvents().closeAll(QWebSocketProtocol::CloseCodeGoingAway);
    } else {
      server.liveEvents().dropAll();
    }
    ASSERT_TRUE(
        waitUntil([&] { return !controller._eventSubscription && controller._reconnectTimer.active(); }));
  }

  void goOffline(DravelController& controller) {
    server.stop();
    await(controller.refresh());
    ASSERT_TRUE(controller.offline);
  }

  static void awaitRefreshEnd(DravelController& controller) {
    ASSERT_TRUE(waitUntil([&] { return !controller.refreshing; }));
  }

  // A refresh starts exactly `waitMs` from now, and none follows it.
  void expectOneRefreshAfter(DravelController& controller, std::int64_t waitMs) {
    clock.advance(waitMs - 1);
    EXPECT_FALSE(controller.refreshing);
    clock.advance(1);
    EXPECT_TRUE(controller.refreshing);
    awaitRefreshEnd(controller);
    clock.advance(5000);
    EXPECT_FALSE(controller.refreshing);
  }

  QStringList seen;
};

}  // namespace dravel::test
