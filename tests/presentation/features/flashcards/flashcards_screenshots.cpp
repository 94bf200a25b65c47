// flashcards_screenshots OUT_DIR: writes the flashcards view on the sample
// workspace of the local workspace server, in a light and a dark theme: the
// view at 1280, 900 and 599 wide with deck edit mode on, the deck and card
// forms, and the review dialog's question, answer, blocked and finished
// faces at 1280 x 800 and 600 x 650, for a person to look at.
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>

#include "app/data/demo/fixture_dravel_repository.h"
#include "app/data/http/http_dravel_repository.h"
#include "app/data/store/memory_workspace_store.h"
#include "app/platform/external_actions.h"
#include "app/platform/memory_secret_store.h"
#include "app/presentation/features/flashcards/flashcard_review_dialog.h"
#include "app/presentation/features/flashcards/flashcard_tiles.h"
#include "app/presentation/features/flashcards/flashcards_screen.h"
#include "app/presentation/workspace/workspace_screen.h"
#include "app/state/controller/dravel_controller.h"
#include "app/ui/controls/dv_pressable.h"
#include "app/ui/foundation/dv_environment.h"
#include "app/ui/overlays/dv_overlay.h"
#include "tests/presentation/workspace/workspace_device_files.h"
#include "tests/support/local_workspace_server.h"
#include "tests/support/test_support.h"
#include "tests/support/workspace_load_routes.h"

using namespace dravel;

namespace {

void settle() {
  for (int i = 0; i < 6; ++i) {
    QApplication::processEvents();
    QTest::qWait(25);
  }
}

int failures = 0;

void shot(QWidget& window, const QString& path) {
  settle();
  if (!window.grab().save(path)) {
    std::fprintf(stderr, "could not write %s\n", qPrintable(path));
    ++failures;
  }
}

// The workspace screen on view 6, as the run commands reach it.
void workspaceShot(DravelController& controller, bool demo, const QString& theme, const QString& path) {
  ExternalActions externalActions;
  test::WorkspaceDeviceFiles deviceFiles;
  WorkspaceScreen screen(controller, demo, externalActions, {}, deviceFiles.services());
  DvEnvironment& env = DvEnvironment::attach(&screen);
  env.setTheme(theme);
  env.setReducedMotion(true);
  screen.resize(1280, 800);
  screen.show();
  settle();
  screen.onTopLink(6);
  shot(screen, path);
}

void closeRoutes(QWidget& window) {
  dvCloseRoutesAboveFirst(&window);
  settle();
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  const QString out = argc > 1 ? QString::fromUtf8(argv[1]) : QStringLiteral(".");
  QDir().mkpath(out);
  test::LocalWorkspaceServer server;
  server.start();
  const QString user =
      server.addAccount(QStringLiteral("ana@example.com"), QStringLiteral("secreto"), QStringLiteral("Ana"));
  test::seedSampleWorkspace(server, user);
  auto repository =
      std::make_shared<HttpDravelRepository>(std::make_shared<MemorySecretStore>(), server.origin());
  DravelControllerOptions options;
  options.workspaceOrigin = QUrl(server.origin());
  options.workspaceStore = std::make_shared<MemoryWorkspaceStore>();
  DravelController controller(repository, options);
  test::await(controller.login(QStringLiteral("ana@example.com"), QStringLiteral("secreto")));
  const QString group = user + QStringLiteral("-group-0");
  ManualClock clock;
  auto fixture = std::make_shared<FixtureDravelRepository>(clock);
  DravelController demo(fixture, DravelControllerOptions{.clock = &clock});
  test::await(demo.login(QStringLiteral("demo@example.com"), QStringLiteral("demo")));
  for (const QString& theme : {QStringLiteral("light"), QStringLiteral("dark")}) {
    workspaceShot(controller, false, theme, QStringLiteral("%1/workspace-%2.png").arg(out, theme));
    workspaceShot(demo, true, theme, QStringLiteral("%1/workspace-demo-%2.png").arg(out, theme));
  }

  for (const QString& theme : {QStringLiteral("light"), QStringLiteral("dark")}) {
    for (const int width : {1280, 900, 599}) {
      QWidget window;
      DvEnvironment& env = DvEnvironment::attach(&window);
      env.setTheme(theme);
      env.setReducedMotion(true);
      auto* screen = new FlashcardsScreen(controller, &window);
      window.resize(width, 800);
      screen->resize(window.size());
      window.show();
      screen->setGroup(group);
      screen->setEditingDecks(true);
      shot(window, QStringLiteral("%1/view-%2-%3.png").arg(out, theme).arg(width));
      screen->setDeck(user + QStringLiteral("-deck-0"));
      shot(window, QStringLiteral("%1/view-deck-%2-%3.png").arg(out, theme).arg(width));
      if (width == 1280) {
        screen->openDeckForm(group, std::nullopt);
        shot(window, QStringLiteral("%1/form-deck-%2.png").arg(out, theme));
        closeRoutes(window);
        screen->openCardForm(group, std::nullopt, controller.cards[0]);
        shot(window, QStringLiteral("%1/form-card-%2.png").arg(out, theme));
        closeRoutes(window);
      }
    }
    for (const QSize size : {QSize(1280, 800), QSize(600, 650)}) {
      QWidget window;
      DvEnvironment& env = DvEnvironment::attach(&window);
      env.setTheme(theme);
      env.setReducedMotion(true);
      window.resize(size);
      window.show();
      settle();
      const QString tag = QStringLiteral("%1-%2x%3").arg(theme).arg(size.width()).arg(size.height());
      std::vector<FlashcardItem> cards(controller.cards.begin(), controller.cards.begin() + 2);
      showFlashcardReview(&window, controller, cards);
      shot(window, QStringLiteral("%1/review-question-%2.png").arg(out, tag));
      auto* dialog = window.findChild<FlashcardReviewDialog*>();
      dialog->setRevealed(true);
      shot(window, QStringLiteral("%1/review-answer-%2.png").arg(out, tag));
      controller.pendingReviewCardIds.insert(cards[0].id);
      emit controller.changed();
      shot(window, QStringLiteral("%1/review-blocked-%2.png").arg(out, tag));
      controller.pendingReviewCardIds.clear();
      emit controller.changed();
      test::await(dialog->grade(3));
      dialog->setRevealed(true);
      test::await(dialog->grade(4));
      shot(window, QStringLiteral("%1/review-finished-%2.png").arg(out, tag));
      closeRoutes(window);
    }
  }
  return failures == 0 ? 0 : 1;
}
