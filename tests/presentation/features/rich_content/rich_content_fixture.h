// A signed-in demo controller and helpers to build mentions of its rows.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <memory>

#include "app/data/demo/fixture_dravel_repository.h"
#include "app/platform/clock.h"
#include "app/state/controller/dravel_controller.h"
#include "app/ui/foundation/dv_motion.h"
#include "tests/support/test_support.h"

namespace dravel::test {

inline QString mention(const QString& kind, const QString& id, const QString& label) {
  return QStringLiteral(
             "<span data-type=\"mention\" data-mention-type=\"%1\" data-mention-id=\"%2\">%3</span>")
      .arg(kind, id, label);
}

class RichContentFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    DvMotion::setClock(&clock);
    controller = std::make_unique<DravelController>(std::make_shared<FixtureDravelRepository>(clock),
                                                    DravelControllerOptions{.clock = &clock});
    await(controller->login(QStringLiteral("demo@example.com"), QStringLiteral("demo")));
    ASSERT_EQ(controller->phase, DravelPhase::ready);
    ASSERT_GE(controller->tasks.size(), 3u);
    ASSERT_FALSE(controller->documents.empty());
    ASSERT_FALSE(controller->groups.empty());
  }
  void TearDown() override {
    controller.reset();
    DvMotion::setClock(nullptr);
  }

  // Replaces the first task of that id with `edit` applied, and notifies.
  void editTask(const QString& id, const std::function<void(TaskItem&)>& edit) {
    for (std::size_t i = 0; i < controller->tasks.size(); ++i) {
      if (controller->tasks[i].id != id) continue;
      TaskItem task = controller->tasks[i];
      edit(task);
      controller->tasks = controller->tasks.replaced(i, std::move(task));
      break;
    }
    emit controller->changed();
    settle();
  }

  static void settle() {
    for (int i = 0; i < 4; ++i) QCoreApplication::processEvents();
  }

  ManualClock clock;
  std::unique_ptr<DravelController> controller;
};

}  // namespace dravel::test
