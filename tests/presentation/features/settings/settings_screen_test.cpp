#include <QScrollArea>

#include "app/presentation/features/settings/reminders_settings_panel.h"
#include "app/presentation/features/settings/settings_catalogue.h"
#include "app/ui/controls/dv_button.h"
#include "app/ui/controls/dv_toggles.h"
#include "app/ui/foundation/dv_palette.h"
#include "tests/presentation/features/settings/settings_fixture.h"

namespace dravel::test {
namespace {

class SettingsScreenTest : public SettingsFixture {};

TEST_F(SettingsScreenTest, OpensAtTheCallersSectionAndTheNavigationSwitches) {
  SettingsScreen* screen = open(kSettingsSync);
  EXPECT_EQ(screen->section(), 7);
  EXPECT_TRUE(checked(QStringLiteral("settings-nav-7")));
  EXPECT_FALSE(checked(QStringLiteral("settings-nav-0")));
  ASSERT_NE(screen->panel(), nullptr);
  EXPECT_EQ(screen->panel()->objectName(), QStringLiteral("sync-review"));
  EXPECT_EQ(text(QStringLiteral("sync-title")), QStringLiteral("Sincronización"));

  click(QStringLiteral("settings-nav-0"));
  EXPECT_EQ(screen->section(), 0);
  EXPECT_EQ(screen->panel()->objectName(), QStringLiteral("settings-general"));
  EXPECT_TRUE(checked(QStringLiteral("settings-nav-0")));
  EXPECT_EQ(find(QStringLiteral("sync-review")), nullptr);
}

TEST_F(SettingsScreenTest, AnInitialSectionOutsideTheCatalogueOpensTheFirst) {
  for (const int section : {-1, 9, 100}) {
    SettingsScreen* screen = open(section);
    EXPECT_EQ(screen->section(), 0) << section;
    EXPECT_EQ(screen->panel()->objectName(), QStringLiteral("settings-general"));
    click(QStringLiteral("settings-done"));
    ASSERT_TRUE(allClosed());
  }
}

TEST_F(SettingsScreenTest, TheNavigationIsCompactBelow700LogicalPixels) {
  const struct {
    int width;
    int nav;
    bool overline;
  } cases[] = {{699, SettingsScreen::kNavCompact, false}, {700, SettingsScreen::kNavWide, true}};
  for (const auto& c : cases) {
    window->resize(c.width, 900);
    QApplication::processEvents();
    SettingsScreen* screen = open();
    EXPECT_EQ(screen->compact(), !c.overline) << c.width;
    EXPECT_EQ(need(QStringLiteral("settings-nav"))->width(), c.nav) << c.width;
    EXPECT_EQ(need(QStringLiteral("settings-overline"))->isVisible(), c.overline) << c.width;
    // A compact entry stacks its icon over the label.
    EXPECT_EQ(need(QStringLiteral("settings-nav-1"))->height() > 40, !c.overline) << c.width;
    EXPECT_LE(screen->width(), c.width);
    EXPECT_LE(screen->height(), 900 - SettingsScreen::kHeightRoom);
    closeAll();
  }
}

TEST_F(SettingsScreenTest, TheDialogIsAtMost1040WideAndClosesFromBothButtonsAndOutside) {
  SettingsScreen* screen = open();
  EXPECT_EQ(screen->width(), SettingsScreen::kMaxWidth);
  EXPECT_EQ(screen->height(), 900 - SettingsScreen::kHeightRoom);
  for (const QString& how : {QStringLiteral("settings-done"), QStringLiteral("settings-close"), QString()}) {
    if (!find<SettingsScreen>(QStringLiteral("settings-screen"))) open();
    if (how.isEmpty()) {
      // A click on the barrier, outside the card.
      QTest::mouseClick(DvOverlayStack::of(window.get())->top(), Qt::LeftButton, {}, QPoint(4, 4));
    } else {
      click(how);
    }
    EXPECT_TRUE(allClosed()) << how.toStdString();
  }
}

TEST_F(SettingsScreenTest, TheFooterTellsOfASaveInFlightAndOfARefusedOne) {
  SettingsScreen* screen = open();
  EXPECT_EQ(screen->footerText(), SettingsScreen::kIdle);
  EXPECT_EQ(text(QStringLiteral("settings-footer-status")), SettingsScreen::kIdle);

  Fault hold;
  hold.holdAnswer = true;
  hold.times = 1;
  server.fail("PUT", QStringLiteral("/api/config"), hold);
  auto saving = controller->updateTheme(QStringLiteral("light-cool"));
  ASSERT_TRUE(waitUntil([&] { return server.heldAnswerCount() == 1; }));
  screen->syncNow();
  EXPECT_EQ(text(QStringLiteral("settings-footer-status")), QStringLiteral("Guardando preferencias…"));
  server.releaseHeldAnswers();
  EXPECT_TRUE(await(std::move(saving)));
  settled();
  screen->syncNow();
  EXPECT_EQ(text(QStringLiteral("settings-footer-status")), SettingsScreen::kIdle);

  // The footer follows the controller's notifications by itself.
  EXPECT_FALSE(await(controller->updateTheme(QStringLiteral("violeta"))));
  auto* status = need<DvLabel>(QStringLiteral("settings-footer-status"));
  ASSERT_TRUE(waitUntil([&] { return status->text() == QStringLiteral("Tema inválido."); }));
  EXPECT_EQ(status->style().color, dvColor(DvColorRole::danger, DravelPalette::of(status)));
}

TEST_F(SettingsScreenTest, TheProfileTellsTheDemoAccountFromASignedInOne) {
  open(kSettingsProfile, true);
  EXPECT_EQ(text(QStringLiteral("profile-session")), QStringLiteral("Cuenta de demostración"));
  EXPECT_EQ(text(QStringLiteral("profile-name")), QStringLiteral("Ana"));
  EXPECT_EQ(text(QStringLiteral("profile-email")), kAnaEmail);
  EXPECT_EQ(need<DvButton>(QStringLiteral("legal-privacy"))->label(),
            QStringLiteral("Política de privacidad"));
  EXPECT_EQ(need<DvButton>(QStringLiteral("legal-terms"))->label(),
            QStringLiteral("Condiciones del servicio"));
  closeAll();
  open(kSettingsProfile, false);
  EXPECT_EQ(text(QStringLiteral("profile-session")), QStringLiteral("Sesión activa"));
}

TEST_F(SettingsScreenTest, SwitchingSectionsDropsUnsavedReminderEdits) {
  server.collection(QStringLiteral("reminders"))[userId.toStdString()] = {{"email", false}};
  SettingsScreen* screen = open(kSettingsReminders);
  ASSERT_TRUE(waitUntil([&] {
    return find(QStringLiteral("reminders-form")) && find(QStringLiteral("reminders-form"))->isVisible();
  }));
  click(QStringLiteral("reminders-email"));
  EXPECT_TRUE(need<DvSwitch>(QStringLiteral("reminders-email"))->value());

  click(QStringLiteral("settings-nav-0"));
  EXPECT_EQ(find(QStringLiteral("settings-reminders")), nullptr);
  click(QStringLiteral("settings-nav-2"));
  auto* panel = qobject_cast<RemindersSettingsPanel*>(screen->panel());
  ASSERT_NE(panel, nullptr);
  ASSERT_TRUE(waitUntil([&] { return !panel->loading(); }));
  EXPECT_FALSE(need<DvSwitch>(QStringLiteral("reminders-email"))->value());
  EXPECT_EQ(server.requestsTo("GET", QStringLiteral("/api/reminders")).size(), 2);
  EXPECT_TRUE(server.requestsTo("PUT", QStringLiteral("/api/reminders")).isEmpty());
}

}  // namespace
}  // namespace dravel::test
