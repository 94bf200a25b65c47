#include <gtest/gtest.h>

#include <QRegularExpression>

#include "app/data/demo/fixture_dravel_repository.h"
#include "app/state/dravel_controller.h"

namespace dravel {
namespace {

TEST(ControllerStateTest, NewControllerStartsSignedOutWithInitialSettings) {
  auto repository = std::make_shared<FixtureDravelRepository>();
  DravelController first(repository);
  DravelController second(repository);

  EXPECT_EQ(first.phase, DravelPhase::signedOut);
  EXPECT_FALSE(first.user);
  EXPECT_TRUE(first.tasks.empty());
  EXPECT_EQ(first.theme, "dark");
  EXPECT_EQ(first.workflowLayout, "cards");
  EXPECT_EQ(first.sharedConfig, DravelController::initialSharedConfig());
  EXPECT_EQ(first.sharedConfig["urgencyDaysThreshold"], 7);
  EXPECT_EQ(first.linkState, WsLinkState::disconnected);
  EXPECT_TRUE(QRegularExpression("^[0-9a-f]{32}$").match(first.clientId).hasMatch());
  EXPECT_NE(first.clientId, second.clientId);
  EXPECT_TRUE(first.pendingOperations().empty());
  EXPECT_TRUE(first._demoMode());
}

}  // namespace
}  // namespace dravel
