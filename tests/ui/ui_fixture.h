// A window with its kit environment and a manual clock for the kit's timers.
#pragma once

#include <gtest/gtest.h>

#include <QPoint>
#include <QWidget>
#include <memory>

#include "app/platform/clock.h"
#include "app/ui/foundation/dv_environment.h"
#include "app/ui/foundation/dv_motion.h"

namespace dravel::test {

class UiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DvMotion::setClock(&clock);
    window = std::make_unique<QWidget>();
    window->resize(1000, 700);
    env = &DvEnvironment::attach(window.get());
  }
  void TearDown() override {
    window.reset();
    DvMotion::setClock(nullptr);
  }

  // Shows the window and makes it active, so focus and hover work offscreen.
  void showWindow();

  ManualClock clock;
  std::unique_ptr<QWidget> window;
  DvEnvironment* env = nullptr;
};

// Plays a glide on `clock`: halfway its copy stands between `from` and `to`;
// then the glide runs out and its deferred deletions are done. The copy may
// be gone afterwards.
void expectGlidesBetween(ManualClock& clock, const QWidget& copy, QPoint from, QPoint to);

}  // namespace dravel::test
