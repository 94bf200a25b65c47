// The workflow toolbar's menus against the local workspace server and the
// real encrypted store: what they hide survives a restart, and a save the
// store refuses keeps the old set and says so.
#include "app/presentation/features/workflow/workflow_toolbar_menus.h"
#include "app/ui/controls/dv_button.h"
#include "app/ui/overlays/dv_menu.h"
#include "app/ui/overlays/dv_overlay.h"
#include "app/ui/overlays/dv_toast.h"
#include "tests/presentation/workspace/workspace_device_files.h"
#include "tests/presentation/workspace/workspace_server_fixture.h"
#include "tests/state/controller/scripted_store_fixture.h"

namespace dravel::test {
namespace {

class WorkflowMenusServerTest : public ScriptedStoreTest {
 protected:
  void TearDown() override {
    screen.reset();
    controller.reset();
  }
  void openScreen() {
    controller = start();
    screen = shownWorkspaceScreen(*controller, externalActions, recorded, deviceFiles);
    sections = workflowSectionsMenu(*controller);
    columns = workflowColumnsMenu(*controller);
    for (DvButton* button : {sections, columns}) {
      button->setParent(screen.get());
      button->show();
    }
    sections->move(600, 100);
    columns->move(800, 100);
  }
  // Opens the menu of `button` and chooses `id` in it.
  void choose(DvButton* button, const QString& id) {
    button->activate();
    ASSERT_TRUE(waitUntil([&] { return DvOverlayStack::of(screen.get())->depth() == 1; }));
    auto* panel = DvOverlayStack::of(screen.get())->top()->findChild<DvMenuPanel*>();
    ASSERT_NE(panel, nullptr);
    const auto& entries = panel->entries();
    const auto at = std::find_if(entries.begin(), entries.end(), [&](const DvMenuItem& e) { return e.id == id; });
    ASSERT_NE(at, entries.end());
    ASSERT_TRUE(at->enabled);
    panel->setHighlighted(static_cast<int>(at - entries.begin()));
    panel->activateHighlighted();
  }
  [[nodiscard]] std::vector<DvMenuItem> entriesOf(DvButton* button) {
    button->activate();
    EXPECT_TRUE(waitUntil([&] { return DvOverlayStack::of(screen.get())->depth() == 1; }));
    auto* panel = DvOverlayStack::of(screen.get())->top()->findChild<DvMenuPanel*>();
    std::vector<DvMenuItem> out = panel ? panel->entries() : std::vector<DvMenuItem>{};
    dvCloseRoutesAboveFirst(screen.get());
    QCoreApplication::processEvents();
    return out;
  }

  WorkspaceDeviceFiles deviceFiles;
  ExternalActions externalActions;
  RecordedOpens recorded;
  std::unique_ptr<DravelController> controller;
  std::unique_ptr<WorkspaceScreen> screen;
  DvButton* sections = nullptr;
  DvButton* columns = nullptr;
};

TEST_F(WorkflowMenusServerTest, HiddenSectionsColumnsAndTheLayoutSurviveARestart) {
  openScreen();
  choose(columns, QStringLiteral("due"));
  ASSERT_TRUE(waitUntil([&] { return controller->workflowHiddenColumns.contains(QStringLiteral("due")); }));
  choose(sections, QStringLiteral("watch"));
  ASSERT_TRUE(waitUntil([&] { return controller->workflowHiddenSections().contains(QStringLiteral("watch")); }));
  ASSERT_TRUE(await(controller->updateWorkflowLayout(QStringLiteral("list"))));

  // With "watch" hidden the menu keeps the last table from being hidden.
  const std::vector<DvMenuItem> shown = entriesOf(sections);
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_TRUE(shown[0].enabled);
  EXPECT_TRUE(shown[0].trailingIcon.isEmpty()) << "no check mark on the hidden section";
  EXPECT_FALSE(shown[1].enabled);
  EXPECT_FALSE(shown[1].trailingIcon.isEmpty());

  screen.reset();
  controller.reset();
  auto restarted = start();
  EXPECT_EQ(restarted->workflowHiddenColumns, QSet<QString>{QStringLiteral("due")});
  EXPECT_EQ(restarted->workflowHiddenSections(), QSet<QString>{QStringLiteral("watch")});
  EXPECT_EQ(restarted->workflowLayout, QStringLiteral("list"));
}

TEST_F(WorkflowMenusServerTest, ASaveTheStoreRefusesShowsTheToastAndKeepsTheOldSet) {
  openScreen();
  scripted->failWrites = true;
  const QSet<QString> before = controller->workflowHiddenColumns;
  choose(columns, QStringLiteral("tags"));
  ASSERT_TRUE(waitUntil([&] { return DvToast::current(screen.get()) != nullptr; }));
  DvToastCard* toast = DvToast::current(screen.get());
  const QString expected = controller->settingsError.value_or(QStringLiteral("No se pudieron guardar las columnas."));
  EXPECT_EQ(toast->message(), expected);
  EXPECT_EQ(controller->workflowHiddenColumns, before);
}

}  // namespace
}  // namespace dravel::test
