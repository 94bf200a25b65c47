// shell_screenshots OUT_DIR: writes the root view's screens (login, sign-up,
// "Revisa tu correo", the load error and the workspace screen on the sample
// workspace: the canvas, the focus board, a task tab and the home tab under
// the tab strip) at 1280, 900 and 600
// logical pixels wide, against the local workspace server, for a person to
// look at: first in the theme a fresh window signs out in, then in a light
// and a dark account theme, which the window keeps once signed out. Then the
// shared pieces and a rich content document in the paper frame.
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "app/platform/external_actions.h"
#include "app/presentation/common_views.h"
#include "app/presentation/dravel_app.h"
#include "app/presentation/features/account/registration_form.h"
#include "app/presentation/login_screen.h"
#include "app/presentation/workspace/workspace_tab_session.h"
#include "app/ui/controls/dv_text_field.h"
#include "app/ui/foundation/dv_environment.h"
#include "tests/presentation/rich_content_sheets.h"
#include "tests/presentation/workspace/workspace_device_files.h"
#include "tests/support/local_workspace_server.h"
#include "tests/support/screenshot_support.h"
#include "tests/support/screenshot_workspace.h"
#include "tests/support/test_support.h"

using namespace dravel;

namespace {

constexpr int kHeight = 800;

template <typename T = QWidget>
T* shownChild(QWidget* root, const char* key) {
  for (T* widget : root->findChildren<T*>(QString::fromUtf8(key))) {
    if (widget->isVisibleTo(root)) return widget;
  }
  return nullptr;
}

// The screens' shared pieces side by side, in a light and a dark theme.
void helperSheets(test::ShotWriter& shoot) {
  for (const QString& theme : test::screenshotThemes()) {
    for (const int width : test::screenshotWidths()) {
      QWidget sheet;
      // The page background the pieces stand on in a screen.
      test::themeForShot(sheet, theme);
      auto* page = new QVBoxLayout(&sheet);
      auto* row = new QHBoxLayout;
      row->setSpacing(8);
      row->addWidget(chip(QStringLiteral("Sprint 12")));
      row->addWidget(chip(QStringLiteral("Lanzamiento de otoño con un nombre largo")));
      row->addWidget(darkChip(QStringLiteral("Sin fecha")));
      for (const char* status : {"pending", "in_progress", "completed", "blocked"})
        row->addWidget(new StatusBadge(QString::fromUtf8(status)));
      row->addStretch(1);
      page->addLayout(row);
      auto* views = new QHBoxLayout;
      views->addWidget(new EmptyView("workflow", QStringLiteral("Elige un grupo para ver sus tareas."),
                                     QStringLiteral("No hay elementos en tu flujo de trabajo.")),
                       1);
      views->addWidget(new ErrorView(QStringLiteral("sheet-error"), std::nullopt, [] {}), 1);
      page->addLayout(views, 1);
      sheet.resize(width, 480);
      sheet.show();
      shoot(sheet, QStringLiteral("helpers"), theme, width);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  test::ScreenshotApplication application(argc, argv);
  test::ShotWriter shoot(test::screenshotFolder(argc, argv), 5);
  test::ScreenshotWorkspace workspace(40);
  test::LocalWorkspaceServer& server = workspace.server;
  const QString email = QString::fromLatin1(test::ScreenshotWorkspace::kEmail);
  const QString password = QString::fromLatin1(test::ScreenshotWorkspace::kPassword);
  int registrations = 0;
  for (const int width : {1280, 900, 600}) {
    // As the application has them, with the keys kept in memory.
    const auto made = workspace.newController();
    DravelController& controller = *made;
    ExternalActions externalActions;
    test::WorkspaceDeviceFiles deviceFiles;
    DravelApp app(controller, false, externalActions, {}, deviceFiles.services());
    DvEnvironment::of(&app).setReducedMotion(true);
    app.resize(width, kHeight);
    app.show();
    test::settleForShot(5);
    QString theme = QStringLiteral("signed-out");
    const auto shot = [&](const QString& name) { shoot(app, name, theme, width); };
    const auto typeInto = [&](const char* key, const QString& text) {
      if (auto* field = shownChild<DvTextField>(&app, key)) field->setText(text);
    };
    // Sign-in's refusal, the sign-up form, its refusal, "Revisa tu correo"
    // and the load error.
    const auto signedOutScreens = [&] {
      typeInto("login-email", email);
      typeInto("login-password", QString());
      shot(QStringLiteral("login"));
      typeInto("login-password", QStringLiteral("mala"));
      app.loginScreen()->submit();
      test::waitUntil([&] { return shownChild(&app, "login-error") != nullptr; });
      shot(QStringLiteral("login-error"));

      app.loginScreen()->showRegistration();
      shot(QStringLiteral("signup"));
      auto* form = shownChild<RegistrationForm>(&app, "registration-form");
      form->submit();
      shot(QStringLiteral("signup-error"));
      typeInto("registration-name", QStringLiteral("Nueva Persona"));
      typeInto("registration-email", QStringLiteral("nueva-%1@example.com").arg(++registrations));
      typeInto("registration-password", QStringLiteral("secreto9"));
      form->submit();
      test::waitUntil([&] { return shownChild(&app, "registration-step-sent") != nullptr; });
      form->resend();
      test::waitUntil([&] { return shownChild(&app, "registration-resend-notice") != nullptr; });
      shot(QStringLiteral("signup-sent"));
      app.loginScreen()->showSignIn(email);

      // The server refuses the profile once: the full-window error.
      server.fail(
          "GET", QStringLiteral("/api/auth/me"),
          test::Fault{.answer = test::HttpAnswer::error(500, QStringLiteral("Fallo interno")), .times = 1});
      typeInto("login-password", password);
      app.loginScreen()->submit();
      test::waitUntil([&] { return app.mode() == RootMode::error; });
      shot(QStringLiteral("load-error"));
      test::await(controller.logout());
    };

    signedOutScreens();
    for (const QString& accountTheme : test::screenshotThemes()) {
      theme = accountTheme;
      test::await(controller.login(email, password));
      test::waitUntil([&] { return app.mode() == RootMode::signedIn; });
      // Saved on the server as a person would in the settings.
      test::await(controller.updateTheme(accountTheme));
      shot(QStringLiteral("signed-in"));
      app.workspace()->onTopLink(2);
      shot(QStringLiteral("signed-in-focus"));
      // A focus tab and a task tab: the tab strip, and the task tab's view
      // over the views (the home tab alone below 640).
      app.workspace()->onTopLink(0);
      if (!controller.groups.empty()) app.workspace()->openFocus(controller.groups[0].id);
      if (!controller.tasks.empty()) app.workspace()->session().openTaskTab(controller.tasks[0]);
      shot(QStringLiteral("signed-in-tabs"));
      app.workspace()->session().selectTab(app.workspace()->session().tabs().home().uid);
      shot(QStringLiteral("signed-in-tabs-home"));
      test::await(controller.logout());
      test::waitUntil([&] { return app.mode() == RootMode::login; });
      signedOutScreens();
    }
  }
  helperSheets(shoot);
  test::richContentSheets(shoot);
  return shoot.exitCode();
}
