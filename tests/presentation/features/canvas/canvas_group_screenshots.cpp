// canvas_group_screenshots OUT_DIR: writes the group card's pieces on the
// sample workspace at 1280, 700 and 600 logical pixels wide in a light and a
// dark theme: the group menu with its shared tail, the invitations button
// (over the canvas or in the top bar) and its dialog, the shared column, the
// documents panel as a list and as cards with the tag menu open, the
// shared card alone, and the cards' last notes, for a person to look at.
#include <QApplication>
#include <QDir>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>

#include "app/data/http/http_dravel_repository.h"
#include "app/data/store/encrypted_workspace_store.h"
#include "app/platform/external_actions.h"
#include "app/platform/memory_secret_store.h"
#include "app/presentation/features/canvas/canvas_group_card.h"
#include "app/presentation/features/canvas/canvas_view.h"
#include "app/presentation/features/canvas/card_sections/group_document_tags_picker.h"
#include "app/presentation/features/canvas/group_menu/canvas_invitations.h"
#include "app/presentation/workspace/workspace_screen.h"
#include "app/state/controller/dravel_controller.h"
#include "app/ui/controls/dv_button.h"
#include "app/ui/controls/dv_pressable.h"
#include "app/ui/foundation/dv_environment.h"
#include "app/ui/overlays/dv_menu.h"
#include "app/ui/overlays/dv_overlay.h"
#include "tests/presentation/workspace/workspace_device_files.h"
#include "tests/support/local_workspace_server.h"
#include "tests/support/test_support.h"
#include "tests/support/workspace_load_routes.h"

using namespace dravel;

namespace {

constexpr int kHeight = 820;

void settle() {
  for (int i = 0; i < 6; ++i) {
    QApplication::processEvents();
    QTest::qWait(30);
  }
}

void seed(test::LocalWorkspaceServer& server, const QString& userId, const QString& otherId) {
  const std::string user = userId.toStdString();
  const auto group = [&](int n) { return user + "-group-" + std::to_string(n); };
  // Notes on the first groups.
  const char* notes[] = {"Revisamos el alcance con el cliente; quedan dos dudas sobre la entrega.",
                         "Listo el primer borrador del plan."};
  for (int g = 0; g < 2; ++g) {
    const std::string id = "note-" + std::to_string(g);
    server.collection(QStringLiteral("notes"))[id] =
        Json{{"id", id},
             {"ownerId", user},
             {"authorUserId", user},
             {"resourceType", "group"},
             {"resourceId", group(g)},
             {"content", notes[g]},
             {"createdAt", "2026-01-05T10:00:00.000Z"},
             {"author", Json{{"name", g == 0 ? "Ana Martínez" : ""}, {"email", "ana@example.com"}}}};
  }
  // Tags of the first group's documents, and more documents there.
  const char* tagNames[] = {"Arquitectura", "Presupuesto", "Cliente"};
  const char* colors[] = {"#3B82F6", "#F59E0B", "#10B981"};
  for (int t = 0; t < 3; ++t) {
    const std::string id = "gtag-" + std::to_string(t);
    server.collection(QStringLiteral("tags"))[id] = Json{
        {"id", id}, {"name", tagNames[t]}, {"color", colors[t]}, {"groupId", group(0)}, {"userId", user}};
  }
  Json& documents = server.collection(QStringLiteral("documents"));
  documents[user + "-doc-0"]["tagIds"] = Json::array({"gtag-0", "gtag-1"});
  documents[user + "-doc-0"]["content"] =
      "<h1>Plan de obra</h1><p>Fases, plazos y responsables.</p><script>x()</script>";
  documents[user + "-doc-0"]["title"] = "Plan de obra";
  Json extra = documents[user + "-doc-0"];
  extra["id"] = user + "-doc-9";
  extra["title"] = "Presupuesto anual";
  extra["content"] = "<p>Partidas</p><p>revisadas</p>";
  extra["tagIds"] = Json::array({"gtag-2"});
  extra["isFavorite"] = false;
  documents[user + "-doc-9"] = extra;
  // One group another person shares, and an invitation waiting.
  Json& shared = server.collection(QStringLiteral("groups"))[group(7)];
  shared["sharedWithMe"] = true;
  shared["owner"] = Json{{"id", otherId.toStdString()}, {"name", "Beto Ruiz"}, {"email", "beto@example.com"}};
  server.collection(QStringLiteral("shares"))["share-1"] =
      Json{{"id", "share-1"},
           {"ownerUserId", otherId.toStdString()},
           {"owner", Json{{"id", otherId.toStdString()}, {"name", "Beto Ruiz"}}},
           {"granteeEmail", "ana@example.com"},
           {"status", "pending"},
           {"resourceType", "group"},
           {"resourceId", "g-beto"},
           {"resourceTitle", "Reforma de la oficina"},
           {"role", "editor"}};
  server.collection(QStringLiteral("shares"))["share-2"] =
      Json{{"id", "share-2"},     {"ownerUserId", otherId.toStdString()}, {"granteeEmail", "ana@example.com"},
           {"status", "pending"}, {"resourceType", "document"},           {"resourceId", "d-beto"},
           {"role", "viewer"}};
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  const QString out = argc > 1 ? QString::fromUtf8(argv[1]) : QStringLiteral(".");
  QDir().mkpath(out);
  test::LocalWorkspaceServer server;
  server.start();
  const QString email = QStringLiteral("ana@example.com");
  const QString password = QStringLiteral("secreto");
  const QString userId = server.addAccount(email, password, QStringLiteral("Ana Martínez"));
  const QString otherId =
      server.addAccount(QStringLiteral("beto@example.com"), password, QStringLiteral("Beto"));
  test::seedSampleWorkspace(server, userId, 24);
  seed(server, userId, otherId);
  QTemporaryDir storeFolder;
  int failures = 0;
  for (const QString& theme : {QStringLiteral("light"), QStringLiteral("dark")}) {
    for (const int width : {1280, 700, 600}) {
      const auto secrets = std::make_shared<MemorySecretStore>();
      auto repository = std::make_shared<HttpDravelRepository>(secrets, server.origin());
      DravelControllerOptions options;
      options.workspaceOrigin = QUrl(server.origin());
      options.workspaceStore = std::make_shared<EncryptedWorkspaceStore>(storeFolder.path(), secrets);
      DravelController controller(repository, options);
      test::await(controller.login(email, password));
      test::await(controller.loadShares());
      ExternalActions externalActions;
      test::WorkspaceDeviceFiles deviceFiles;
      WorkspacePresenters presenters;
      presenters.showGroupConfig = [](QWidget*, const TaskGroup&) {};
      presenters.showGroupPerformance = [](QWidget*, const TaskGroup&) {};
      WorkspaceScreen screen(controller, false, externalActions, presenters, deviceFiles.services());
      DvEnvironment::of(&screen).setTheme(theme);
      DvEnvironment::of(&screen).setReducedMotion(true);
      screen.resize(width, kHeight);
      screen.show();
      QTest::qWaitForWindowExposed(&screen);
      settle();
      const auto shot = [&](const QString& name) {
        settle();
        const QString path = QStringLiteral("%1/group-%2-%3-%4.png").arg(out, name, theme).arg(width);
        const bool ok = screen.grab().save(path);
        failures += ok ? 0 : 1;
        std::printf("%s %s\n", ok ? "wrote" : "could not write", qPrintable(path));
      };
      CanvasView* canvas = screen.canvas();
      if (!canvas) continue;
      const QString first = userId + QStringLiteral("-group-0");
      // The last notes and the invitations button (over the canvas or in the bar).
      shot(QStringLiteral("notes"));
      // The group menu with its tail.
      if (auto* menu = screen.findChild<DvMenuButton*>(QStringLiteral("canvas-group-menu-") + first)) {
        if (auto* card = screen.findChild<CanvasGroupCard*>(QStringLiteral("canvas-card-") + first))
          menu->setItems(card->groupMenuItems());
        menu->open();
        shot(QStringLiteral("menu"));
        if (menu->openRoute()) menu->openRoute()->dismiss();
        settle();
      }
      // The invitations dialog.
      for (auto* button : screen.findChildren<CanvasInvitationsButton*>()) {
        if (!button->isVisible()) continue;
        button->button()->activate();
        shot(QStringLiteral("invitations"));
        for (auto* close : screen.findChildren<DvButton*>(QStringLiteral("invitations-close")))
          close->activate();
        settle();
        break;
      }
      // The documents panel as a list, then as cards with the tag menu open.
      if (auto* chip = screen.findChild<DvPressable*>(QStringLiteral("canvas-documents-") + first)) {
        chip->activate();
        settle();
        shot(QStringLiteral("documents-list"));
        if (auto* cards = screen.findChild<DvPressable*>(QStringLiteral("canvas-document-view-") + first +
                                                         QStringLiteral("-cards")))
          cards->activate();
        settle();
        if (auto* picker = screen.findChild<GroupDocumentTagsPicker*>()) {
          picker->toggleMenu();
          shot(QStringLiteral("documents-cards-tags"));
          if (picker->menuRoute()) picker->menuRoute()->dismiss();
        }
      }
      // The shared column: the end of the strip, or the last page.
      if (canvas->wide()) {
        canvas->strip()->horizontalScrollBar()->setValue(canvas->strip()->horizontalScrollBar()->maximum());
      } else {
        canvas->goToPage(canvas->pageCount() - 1);
      }
      shot(QStringLiteral("shared"));
      // The shared card alone, its badge and owner line near.
      if (auto* card = screen.findChild<CanvasGroupCard*>(QStringLiteral("canvas-card-") + userId +
                                                          QStringLiteral("-group-7"))) {
        const QString path = QStringLiteral("%1/group-shared-card-%2-%3.png").arg(out, theme).arg(width);
        const bool ok = card->grab().save(path);
        failures += ok ? 0 : 1;
        std::printf("%s %s\n", ok ? "wrote" : "could not write", qPrintable(path));
      }
    }
  }
  return failures == 0 ? 0 : 1;
}
