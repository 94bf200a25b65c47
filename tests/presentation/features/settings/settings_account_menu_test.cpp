#include "app/presentation/features/settings/settings_screen.h"
#include "app/presentation/view_support.h"
#include "app/ui/overlays/dv_menu.h"
#include "app/ui/overlays/dv_overlay.h"
#include "tests/presentation/workspace/workspace_screen_fixture.h"

namespace dravel::test {
namespace {

class SettingsAccountMenuTest : public WorkspaceScreenFixture {};

TEST_F(SettingsAccountMenuTest, ConfiguracionInTheAccountMenuOpensTheDialogAtGeneral) {
  WorkspacePresenters presenters = recorded.presenters();
  presenters.openSettings = [this](QWidget* context, int section) {
    startCaught(showSettingsDialog(context, *controller, true, section), "settings dialog in a test");
  };
  screen = std::make_unique<WorkspaceScreen>(*controller, true, externalActions, std::move(presenters),
                                             deviceFiles.services());
  DvEnvironment::of(screen.get()).setReducedMotion(true);
  screen->resize(1280, kHeight);
  screen->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(screen.get()));
  settle();

  auto* account = find(QStringLiteral("workspace-account"));
  ASSERT_NE(account, nullptr);
  // Through the window, so the click reaches whatever lies under the point.
  QTest::mouseClick(screen->windowHandle(), Qt::LeftButton, {},
                    account->mapTo(screen.get(), account->rect().center()));
  settle();
  DvRoute* top = DvOverlayStack::of(screen.get())->top();
  auto* menu = top ? qobject_cast<DvMenuPanel*>(top->card()) : nullptr;
  ASSERT_NE(menu, nullptr);
  int row = -1;
  for (std::size_t i = 0; i < menu->entries().size(); ++i)
    if (menu->entries()[i].label == QStringLiteral("Configuración")) row = static_cast<int>(i);
  ASSERT_GE(row, 0);
  QTest::mouseClick(menu, Qt::LeftButton, {}, menu->rowRect(row).center());

  SettingsScreen* dialog = nullptr;
  ASSERT_TRUE(waitUntil([&] { return (dialog = screen->findChild<SettingsScreen*>()) != nullptr; }));
  EXPECT_EQ(dialog->section(), 0);
  EXPECT_EQ(dialog->panel()->objectName(), QStringLiteral("settings-general"));
  EXPECT_TRUE(recorded.opened.isEmpty());
}

}  // namespace
}  // namespace dravel::test
