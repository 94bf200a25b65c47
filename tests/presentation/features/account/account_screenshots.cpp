// account_screenshots OUT_DIR: writes, for a person to look at, at 1280 and
// 600 logical pixels wide in a light and a dark theme: the sign-up form with
// the social sign-in block and its Apple button (also busy), the profile
// settings with the danger zone, and the account deletion dialog's form and
// administrator states, against the local workspace server.
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "app/presentation/features/account/account_deletion_dialog.h"
#include "app/presentation/features/account/registration_form.h"
#include "app/presentation/features/settings/settings_catalogue.h"
#include "app/presentation/features/settings/settings_screen.h"
#include "app/presentation/view_support.h"
#include "app/state/controller/dravel_controller.h"
#include "app/ui/overlays/dv_overlay.h"
#include "tests/support/local_workspace_server.h"
#include "tests/support/screenshot_support.h"
#include "tests/support/screenshot_workspace.h"
#include "tests/support/test_support.h"

using namespace dravel;

namespace {

constexpr int kHeight = 820;

Json summaryWithNotices(bool canDelete) {
  Json data = Json::object();
  data["email"] = "ana@example.com";
  data["canDelete"] = canDelete;
  data["requiresPassword"] = true;
  data["confirmationPhrase"] = "ELIMINAR";
  data["owned"] = Json{{"tasks", 42}, {"groups", 1}, {"documents", 0}};
  data["sharedWithMe"] = 2;
  data["sharedGroups"] =
      Json::array({Json{{"id", "g1"}, {"title", "Reforma de la cocina"}, {"collaborators", 3}}});
  data["membership"] = Json{{"plan", "pro"}, {"autoRenew", true}};
  return data;
}

}  // namespace

int main(int argc, char** argv) {
  test::ScreenshotApplication application(argc, argv);
  test::ShotWriter write(test::screenshotFolder(argc, argv));
  // With the browser sign-in offered, so that the social block shows both buttons.
  test::ScreenshotWorkspace workspace(6, true);
  test::LocalWorkspaceServer& server = workspace.server;
  DravelController& controller = *workspace.controller;

  for (const QString& theme : test::screenshotThemes()) {
    for (const int width : test::screenshotWidths()) {
      const auto shown = test::screenshotWindow(theme, width, kHeight);
      QWidget& window = *shown;
      auto* column = new QVBoxLayout(&window);
      column->setContentsMargins(24, 24, 24, 24);
      const auto shot = [&](const QString& name) { write(window, name, theme, width); };

      // Signed out: the sign-up form, then with Apple busy.
      if (controller.user) test::await(controller.logout());
      auto* form = new RegistrationForm(controller, QString(), [](const QString&) {});
      form->setMaximumWidth(420);
      column->addWidget(form, 0, Qt::AlignHCenter);
      shot(QStringLiteral("signup-social"));
      controller.appleInProgress = true;
      form->sync();
      shot(QStringLiteral("signup-social-apple-busy"));
      controller.appleInProgress = false;
      delete form;

      // Signed in: the profile with the danger zone, and the deletion dialog.
      workspace.signIn();
      startCaught(showSettingsDialog(&window, controller, false, kSettingsProfile),
                  "settings in screenshots");
      test::waitUntil([&] { return window.findChild<SettingsScreen*>() != nullptr; });
      test::settleForShot();
      if (auto* scroll = window.findChild<QScrollArea*>(QStringLiteral("settings-content")))
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
      shot(QStringLiteral("settings-profile-danger"));
      for (const bool canDelete : {true, false}) {
        test::Fault fault;
        fault.answer = test::HttpAnswer::ok(summaryWithNotices(canDelete));
        server.fail("GET", QStringLiteral("/api/account/delete"), fault);
        startCaught(showAccountDeletionDialog(&window, controller), "deletion in screenshots");
        test::waitUntil([&] {
          auto* dialog = window.findChild<AccountDeletionDialog*>();
          return dialog && !dialog->loading();
        });
        shot(canDelete ? QStringLiteral("account-deletion") : QStringLiteral("account-deletion-admin"));
        DvOverlayStack::of(&window)->closeRoutesAboveFirst();
        test::settleForShot();
        server.clearFaults();
        if (canDelete) {
          startCaught(showSettingsDialog(&window, controller, false, kSettingsProfile),
                      "settings in screenshots");
          test::settleForShot();
        }
      }
      DvOverlayStack::of(&window)->closeRoutesAboveFirst();
      test::settleForShot();
    }
  }
  return write.failures() == 0 ? 0 : 1;
}
