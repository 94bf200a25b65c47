// The workspace's AI signals against the local workspace server: a live
// signal reaches the floating button and the canvas row, and a dismissal
// travels to the server and comes back when refused.
#include <gtest/gtest.h>

#include <QTest>

#include "app/platform/external_actions.h"
#include "app/presentation/features/ai_signals/ai_signals_fab.h"
#include "app/presentation/workspace/workspace_screen.h"
#include "app/state/signals/task_signals_controller.h"
#include "app/ui/ai/dv_ai_signal.h"
#include "app/ui/controls/dv_button.h"
#include "app/ui/controls/dv_hit_slop.h"
#include "app/ui/foundation/dv_environment.h"
#include "app/ui/overlays/dv_overlay.h"
#include "app/ui/overlays/dv_toast.h"
#include "tests/presentation/workspace/workspace_server_fixture.h"
#include "tests/support/task_signal_routes.h"

namespace dravel::test {
namespace {

class WorkspaceAiSignalsTest : public WorkspaceServerFixture {
 protected:
  void SetUp() override {
    WorkspaceServerFixture::SetUp();
    // The event stream is open once the controller took its first load of signals.
    ASSERT_TRUE(
        waitUntil([&] { return server.requestsTo("GET", QStringLiteral("/api/task-signals")).size() > 0; }));
    ASSERT_TRUE(waitUntil([&] { return !controller->taskSignals().loading(); }));
  }
  void TearDown() override {
    if (DvOverlayStack* stack = DvOverlayStack::of(screen.get()))
      for (const auto& route : stack->routes())
        if (route) route->dismiss();
    WorkspaceServerFixture::TearDown();
  }
  void publishBlocked() {
    putTaskSignal(server, userId,
                  Json{{"id", "sig-1"},
                       {"taskId", taskId(0).toStdString()},
                       {"kind", "blocked"},
                       {"message", "Sin acceso"},
                       {"sourceLabel", "Asistente"}});
  }
  [[nodiscard]] AiSignalsFab* fab() const { return screen->aiSignalsFab(); }
  [[nodiscard]] DvHitSlop* rowChip() const {
    QWidget* row = screen->findChild<QWidget*>(QStringLiteral("canvas-row-") + taskId(0));
    return row ? row->findChild<DvHitSlop*>(QStringLiteral("ai-signal-chip-blocked")) : nullptr;
  }
  void openDetailFromTheRow() {
    DvHitSlop* chip = rowChip();
    ASSERT_TRUE(chip);
    QTest::mouseClick(chip->child(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return screen->findChild<DvButton*>(QStringLiteral("ai-signal-dismiss")); }));
  }
};

TEST_F(WorkspaceAiSignalsTest, ALiveSignalShowsOnTheButtonAndTheCanvasRow) {
  ASSERT_TRUE(fab());
  EXPECT_FALSE(fab()->isVisibleTo(screen.get())) << "no signals yet";
  publishBlocked();
  ASSERT_TRUE(waitUntil([&] { return fab()->isVisibleTo(screen.get()); }));
  EXPECT_TRUE(screen->aiFabShown().value());
  auto* count = fab()->findChild<QWidget*>(QStringLiteral("ai-signals-fab-count-blocked"));
  ASSERT_TRUE(count);
  EXPECT_EQ(fab()->shownSignals().size(), 1u);
  ASSERT_TRUE(waitUntil([&] { return rowChip() && rowChip()->isVisibleTo(screen.get()); }));
  auto* floating = screen->findChild<QWidget*>(QStringLiteral("workspace-floating"));
  EXPECT_EQ(fab()->parentWidget(), floating);
}

TEST_F(WorkspaceAiSignalsTest, DismissingFromTheDetailDeletesOnTheServerAndHidesTheButton) {
  publishBlocked();
  ASSERT_TRUE(waitUntil([&] { return rowChip() != nullptr; }));
  openDetailFromTheRow();
  QTest::mouseClick(screen->findChild<DvButton*>(QStringLiteral("ai-signal-dismiss")), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] {
    return server.requestsTo("DELETE", QStringLiteral("/api/tasks/") + taskId(0) + QStringLiteral("/signal"))
               .size() == 1;
  }));
  ASSERT_TRUE(waitUntil([&] { return !fab()->isVisibleTo(screen.get()); }));
  EXPECT_TRUE(storedTaskSignals(server, userId).empty());
}

TEST_F(WorkspaceAiSignalsTest, ARefusedDismissalBringsTheSignalBackWithAWarning) {
  publishBlocked();
  ASSERT_TRUE(waitUntil([&] { return rowChip() != nullptr; }));
  server.fail("DELETE", QStringLiteral("/api/tasks/:id/signal"),
              Fault{.answer = HttpAnswer::error(500, QStringLiteral("Fallo"))});
  openDetailFromTheRow();
  QTest::mouseClick(screen->findChild<DvButton*>(QStringLiteral("ai-signal-dismiss")), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return DvToast::current(screen.get()) != nullptr; }));
  EXPECT_EQ(DvToast::current(screen.get())->message(), QStringLiteral("No se pudo descartar el aviso."));
  EXPECT_EQ(DvToast::current(screen.get())->tone(), DvTone::warning);
  ASSERT_TRUE(waitUntil([&] { return rowChip() != nullptr; }));
  auto* pill = static_cast<DvAiSignalPill*>(rowChip()->child());
  EXPECT_TRUE(pill->options().warning.has_value()) << "the warning icon";
  EXPECT_TRUE(fab()->isVisibleTo(screen.get()));
}

}  // namespace
}  // namespace dravel::test
