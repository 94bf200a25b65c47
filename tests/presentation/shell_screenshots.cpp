// shell_screenshots OUT_DIR: writes the root view's screens (login, sign-up,
// "Revisa tu correo", the load error and the signed-in frame) in a light and
// a dark theme at 1280 and 600 logical pixels wide, against the local
// workspace server, for a person to look at.
#include <QApplication>
#include <QDir>
#include <QTest>
#include <cstdio>

#include "app/data/http/http_dravel_repository.h"
#include "app/platform/memory_secret_store.h"
#include "app/presentation/dravel_app.h"
#include "app/presentation/features/account/registration_form.h"
#include "app/presentation/login_screen.h"
#include "app/ui/dv_environment.h"
#include "app/ui/dv_text_field.h"
#include "tests/support/local_workspace_server.h"
#include "tests/support/test_support.h"
#include "tests/support/workspace_load_routes.h"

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

void settle() {
  for (int i = 0; i < 5; ++i) {
    QApplication::processEvents();
    QTest::qWait(30);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  const QString out = argc > 1 ? QString::fromUtf8(argv[1]) : QStringLiteral(".");
  QDir().mkpath(out);
  test::LocalWorkspaceServer server;
  server.start();
  test::seedSampleWorkspace(server,
                            server.addAccount(QStringLiteral("ana@example.com"), QStringLiteral("secreto"),
                                              QStringLiteral("Ana Martínez")));
  int failures = 0;
  for (const QString theme : {QStringLiteral("light"), QStringLiteral("dark")}) {
    for (const int width : {1280, 600}) {
      DravelController* current = nullptr;
      const auto shot = [&](QWidget* window, const QString& name) {
        // Sign-in clears the settings' theme: the theme under test stands in for them.
        current->theme = theme;
        emit current->changed();
        settle();
        const QString path = QStringLiteral("%1/%2-%3-%4.png").arg(out, name, theme).arg(width);
        const bool ok = window->grab().save(path);
        failures += ok ? 0 : 1;
        std::printf("%s %s\n", ok ? "wrote" : "could not write", qPrintable(path));
      };
      auto repository =
          std::make_shared<HttpDravelRepository>(std::make_shared<MemorySecretStore>(), server.origin());
      DravelController controller(repository);
      current = &controller;
      DravelApp app(controller, false);
      DvEnvironment::of(&app).setReducedMotion(true);
      app.resize(width, kHeight);
      app.show();
      settle();
      shownChild<DvTextField>(&app, "login-email")->setText(QStringLiteral("ana@example.com"));
      shot(&app, QStringLiteral("login"));

      // The server's refusal under the form.
      shownChild<DvTextField>(&app, "login-password")->setText(QStringLiteral("mala"));
      app.loginScreen()->submit();
      test::waitUntil([&] { return shownChild(&app, "login-error") != nullptr; });
      shot(&app, QStringLiteral("login-error"));

      app.loginScreen()->showRegistration();
      shot(&app, QStringLiteral("signup"));
      auto* form = shownChild<RegistrationForm>(&app, "registration-form");
      form->submit();
      shot(&app, QStringLiteral("signup-error"));
      shownChild<DvTextField>(&app, "registration-name")->setText(QStringLiteral("Nueva Persona"));
      shownChild<DvTextField>(&app, "registration-email")
          ->setText(QStringLiteral("nueva-%1-%2@example.com").arg(theme).arg(width));
      shownChild<DvTextField>(&app, "registration-password")->setText(QStringLiteral("secreto9"));
      form->submit();
      test::waitUntil([&] { return shownChild(&app, "registration-step-sent") != nullptr; });
      form->resend();
      test::waitUntil([&] { return shownChild(&app, "registration-resend-notice") != nullptr; });
      shot(&app, QStringLiteral("signup-sent"));
      app.loginScreen()->showSignIn(QString());

      // The load error: the server refuses the profile once.
      server.fail(
          "GET", QStringLiteral("/api/auth/me"),
          test::Fault{.answer = test::HttpAnswer::error(500, QStringLiteral("Fallo interno")), .times = 1});
      shownChild<DvTextField>(&app, "login-password")->setText(QStringLiteral("secreto"));
      app.loginScreen()->submit();
      test::waitUntil([&] { return app.mode() == RootMode::error; });
      shot(&app, QStringLiteral("load-error"));

      test::await(controller.refresh());
      test::waitUntil([&] { return app.mode() == RootMode::signedIn; });
      shot(&app, QStringLiteral("signed-in"));
      test::await(controller.logout());
      settle();
    }
  }
  return failures == 0 ? 0 : 1;
}
