// A controller over the demo's repository, signed in by hand.
#pragma once

#include <memory>

#include "app/data/demo/fixture_dravel_repository.h"
#include "app/platform/clock.h"
#include "app/state/controller/dravel_controller.h"

namespace dravel::test {

// At epoch 1 with the user `userId`, as after a demo sign-in.
inline std::unique_ptr<DravelController> demoController(ManualClock& clock, const QString& userId) {
  auto made = std::make_unique<DravelController>(std::make_shared<FixtureDravelRepository>(clock),
                                                 DravelControllerOptions{.clock = &clock});
  made->user = DravelUser{userId, userId, userId + QStringLiteral("@example.com")};
  made->epoch = 1;
  return made;
}

}  // namespace dravel::test
