// notes_screenshots OUT_DIR: writes the notes thread of a task for a person to
// look at: the floating panel under a button at 1280 and the bottom sheet at
// 600, light and dark, with a person's and an assistant's notes, a note the
// server refused and the review band of a publish whose answer was lost,
// against the local workspace server.
#include <QApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <cstdio>

#include "app/data/http/http_dravel_repository.h"
#include "app/data/store/encrypted_workspace_store.h"
#include "app/platform/memory_secret_store.h"
#include "app/presentation/features/notes/notes_panel.h"
#include "app/state/controller/dravel_controller.h"
#include "app/state/notes/notes_controller.h"
#include "app/ui/controls/dv_button.h"
#include "app/ui/foundation/dv_environment.h"
#include "tests/support/local_workspace_server.h"
#include "tests/support/test_support.h"
#include "tests/support/workspace_load_routes.h"

using namespace dravel;

namespace {

constexpr int kHeight = 800;

void settle() {
  for (int i = 0; i < 8; ++i) {
    QApplication::processEvents();
    QTest::qWait(30);
  }
}

void addNote(test::LocalWorkspaceServer& server, const QString& id, const QString& owner,
             const QString& author, const QString& task, const char* name, const char* content,
             const char* createdAt, const char* kind) {
  Json row = {{"id", id.toStdString()},
              {"ownerId", owner.toStdString()},
              {"authorUserId", author.toStdString()},
              {"resourceType", "task"},
              {"resourceId", task.toStdString()},
              {"content", content},
              {"createdAt", createdAt},
              {"updatedAt", createdAt},
              {"author", {{"name", name}, {"email", "equipo@example.com"}}},
              {"creationOrigin", {{"kind", kind}}}};
  server.collection(QStringLiteral("notes"))[id.toStdString()] = row;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  const QString out = argc > 1 ? QString::fromUtf8(argv[1]) : QStringLiteral(".");
  QDir().mkpath(out);
  int failures = 0;
  for (const QString theme : {QStringLiteral("light"), QStringLiteral("dark")}) {
    for (const int width : {1280, 600}) {
      test::LocalWorkspaceServer server;
      server.start();
      const QString email = QStringLiteral("ana@example.com");
      const QString password = QStringLiteral("secreto");
      const QString userId = server.addAccount(email, password, QStringLiteral("Ana Martínez"));
      const QString other =
          server.addAccount(QStringLiteral("beto@example.com"), password, QStringLiteral("Beto"));
      test::seedSampleWorkspace(server, userId);
      const QString task = userId + QStringLiteral("-task-1");
      addNote(server, "n-1", userId, other, task, "Beto Ruiz", "¿Podemos mover la revisión al jueves?",
              "2026-03-02T09:05:00.000Z", "human");
      addNote(server, "n-2", userId, userId, task, "Ana Martínez",
              "Sí, lo dejo anotado en el plan del sprint.", "2026-03-02T09:40:00.000Z", "human");
      addNote(server, "n-3", userId, userId, task, "Asistente",
              "Resumen: la revisión pasa al jueves 5 a las 10:00; quedan dos subtareas abiertas.",
              "2026-03-02T10:15:00.000Z", "agent");

      QTemporaryDir storeFolder;
      const auto secrets = std::make_shared<MemorySecretStore>();
      auto repository = std::make_shared<HttpDravelRepository>(secrets, server.origin());
      DravelControllerOptions options;
      options.workspaceOrigin = QUrl(server.origin());
      options.workspaceStore = std::make_shared<EncryptedWorkspaceStore>(storeFolder.path(), secrets);
      DravelController controller(repository, options);
      test::await(controller.login(email, password));

      QWidget window;
      DvEnvironment::attach(&window).setTheme(theme);
      DvEnvironment::of(&window).setReducedMotion(true);
      QPalette background = window.palette();
      background.setColor(QPalette::Window, DravelPalette::named(theme).bg);
      window.setPalette(background);
      window.setAutoFillBackground(true);
      auto* column = new QVBoxLayout(&window);
      auto* row = new QHBoxLayout;
      row->addSpacing(width > 700 ? 180 : 0);
      auto* anchor = new DvButton(
          QStringLiteral("Notas"), [] {}, DvButtonVariant::secondary);
      anchor->setIcon("message-square");
      row->addWidget(anchor);
      row->addStretch(1);
      column->addLayout(row);
      column->addStretch(1);
      window.resize(width, kHeight);
      window.show();
      settle();

      auto opening = showNotesThread(anchor, controller, QStringLiteral("task"), task, anchor);
      settle();
      auto* panel = window.findChild<NotesPanel*>(QStringLiteral("notes-panel"));
      if (!panel || !test::waitUntil([&] { return panel->controller()->loaded; })) {
        std::printf("the thread did not load\n");
        return 1;
      }
      NotesController& notes = *panel->controller();
      // A note the server refuses, then one whose answer is lost.
      server.fail("POST", QStringLiteral("/api/notes"),
                  test::Fault{.answer = test::HttpAnswer::error(422, QStringLiteral("La nota no es válida.")),
                              .times = 1});
      test::await(notes.saveDraft(QStringLiteral("Adjunto el acta en el documento de la reunión.")));
      test::await(notes.create());
      server.fail("POST", QStringLiteral("/api/notes"), test::Fault{.closeAfterRequest = true, .times = 1});
      test::await(notes.saveDraft(QStringLiteral("Confirmado con el cliente.")));
      test::await(notes.create());
      test::await(notes.saveDraft(QStringLiteral("Borrador a medio escribir")));
      settle();
      const auto shot = [&](const QString& name) {
        settle();
        const QString path = QStringLiteral("%1/%2-%3-%4.png").arg(out, name, theme).arg(width);
        const bool ok = window.grab().save(path);
        failures += ok ? 0 : 1;
        std::printf("%s %s\n", ok ? "wrote" : "could not write", qPrintable(path));
      };
      shot(QStringLiteral("notes"));
      // Further down: the assistant's note and a person's.
      if (auto* agent = window.findChild<QWidget*>(QStringLiteral("note-n-3")))
        panel->scrollArea()->ensureWidgetVisible(agent, 0, 0);
      shot(QStringLiteral("notes-scrolled"));
    }
  }
  return failures == 0 ? 0 : 1;
}
