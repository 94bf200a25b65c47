// notes_screenshots OUT_DIR: writes the notes thread of a task for a person to
// look at: the floating panel under a button at 1280 and the bottom sheet at
// 600, light and dark, with a person's and an assistant's notes, a note the
// server refused and the review band of a publish whose answer was lost,
// against the local workspace server.
#include <QHBoxLayout>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>
#include <cstdio>

#include "app/presentation/features/notes/notes_panel.h"
#include "app/state/controller/dravel_controller.h"
#include "app/state/notes/notes_controller.h"
#include "app/ui/controls/dv_button.h"
#include "tests/support/screenshot_support.h"
#include "tests/support/screenshot_workspace.h"
#include "tests/support/test_support.h"

using namespace dravel;

namespace {

constexpr int kHeight = 800;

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
  test::ScreenshotApplication application(argc, argv);
  test::ShotWriter shoot(test::screenshotFolder(argc, argv), 8);
  for (const QString& theme : test::screenshotThemes()) {
    for (const int width : test::screenshotWidths()) {
      test::ScreenshotWorkspace workspace(40);
      test::LocalWorkspaceServer& server = workspace.server;
      const QString& userId = workspace.userId;
      const QString other = server.addAccount(QStringLiteral("beto@example.com"),
                                              QString::fromLatin1(test::ScreenshotWorkspace::kPassword),
                                              QStringLiteral("Beto"));
      const QString task = userId + QStringLiteral("-task-1");
      addNote(server, "n-1", userId, other, task, "Beto Ruiz", "¿Podemos mover la revisión al jueves?",
              "2026-03-02T09:05:00.000Z", "human");
      addNote(server, "n-2", userId, userId, task, "Ana Martínez",
              "Sí, lo dejo anotado en el plan del sprint.", "2026-03-02T09:40:00.000Z", "human");
      addNote(server, "n-3", userId, userId, task, "Asistente",
              "Resumen: la revisión pasa al jueves 5 a las 10:00; quedan dos subtareas abiertas.",
              "2026-03-02T10:15:00.000Z", "agent");

      workspace.signIn();
      DravelController& controller = *workspace.controller;

      QWidget window;
      test::themeForShot(window, theme);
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
      test::settleForShot(8);

      auto opening = showNotesThread(anchor, controller, QStringLiteral("task"), task, anchor);
      test::settleForShot(8);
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
      test::settleForShot(8);
      const auto shot = shoot.of(window, theme, width);
      shot(QStringLiteral("notes"));
      // Further down: the assistant's note and a person's.
      if (auto* agent = window.findChild<QWidget*>(QStringLiteral("note-n-3")))
        panel->scrollArea()->ensureWidgetVisible(agent, 0, 0);
      shot(QStringLiteral("notes-scrolled"));
    }
  }
  return shoot.exitCode();
}
