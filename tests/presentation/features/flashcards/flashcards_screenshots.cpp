// flashcards_screenshots OUT_DIR: writes the flashcards view on the sample
// workspace of the local workspace server, in a light and a dark theme: the
// view at 1280, 900 and 599 wide with deck edit mode on, the deck and card
// forms, and the review dialog's question, answer, blocked and finished
// faces at 1280 x 800 and 600 x 650, for a person to look at.

#include "app/data/demo/fixture_dravel_repository.h"
#include "app/presentation/features/flashcards/flashcard_review_dialog.h"
#include "app/presentation/features/flashcards/flashcard_tiles.h"
#include "app/presentation/features/flashcards/flashcards_screen.h"
#include "app/presentation/workspace/workspace_screen.h"
#include "app/state/controller/dravel_controller.h"
#include "app/ui/controls/dv_pressable.h"
#include "app/ui/overlays/dv_overlay.h"
#include "tests/support/screenshot_screen.h"
#include "tests/support/screenshot_support.h"
#include "tests/support/screenshot_workspace.h"
#include "tests/support/test_support.h"

using namespace dravel;

namespace {

// The workspace screen on view 6, as the run commands reach it.
void workspaceShot(test::ShotWriter& shoot, DravelController& controller, bool demo, const QString& theme,
                   const QString& file) {
  test::ScreenshotScreen shown(controller, theme, 1280, 800, {}, demo);
  shown.screen.onTopLink(6);
  shoot.file(shown.screen, file);
}

void closeRoutes(QWidget& window) {
  dvCloseRoutesAboveFirst(&window);
  test::settleForShot();
}

}  // namespace

int main(int argc, char** argv) {
  test::ScreenshotApplication application(argc, argv);
  test::ShotWriter shoot(test::screenshotFolder(argc, argv));
  test::ScreenshotWorkspace workspace(40);
  const QString& user = workspace.userId;
  workspace.signIn();
  DravelController& controller = *workspace.controller;
  const QString group = user + QStringLiteral("-group-0");
  ManualClock clock;
  auto fixture = std::make_shared<FixtureDravelRepository>(clock);
  DravelController demo(fixture, DravelControllerOptions{.clock = &clock});
  test::await(demo.login(QStringLiteral("demo@example.com"), QStringLiteral("demo")));
  for (const QString& theme : test::screenshotThemes()) {
    workspaceShot(shoot, controller, false, theme, QStringLiteral("workspace-%1.png").arg(theme));
    workspaceShot(shoot, demo, true, theme, QStringLiteral("workspace-demo-%1.png").arg(theme));
  }

  for (const QString& theme : test::screenshotThemes()) {
    for (const int width : {1280, 900, 599}) {
      QWidget window;
      test::themeForShot(window, theme, false);
      auto* screen = new FlashcardsScreen(controller, &window);
      window.resize(width, 800);
      screen->resize(window.size());
      window.show();
      screen->setGroup(group);
      screen->setEditingDecks(true);
      shoot.file(window, QStringLiteral("view-%1-%2.png").arg(theme).arg(width));
      screen->setDeck(user + QStringLiteral("-deck-0"));
      shoot.file(window, QStringLiteral("view-deck-%1-%2.png").arg(theme).arg(width));
      if (width == 1280) {
        screen->openDeckForm(group, std::nullopt);
        shoot.file(window, QStringLiteral("form-deck-%1.png").arg(theme));
        closeRoutes(window);
        screen->openCardForm(group, std::nullopt, controller.cards[0]);
        shoot.file(window, QStringLiteral("form-card-%1.png").arg(theme));
        closeRoutes(window);
      }
    }
    for (const QSize size : {QSize(1280, 800), QSize(600, 650)}) {
      QWidget window;
      test::themeForShot(window, theme, false);
      window.resize(size);
      window.show();
      test::settleForShot();
      const QString tag = QStringLiteral("%1-%2x%3").arg(theme).arg(size.width()).arg(size.height());
      std::vector<FlashcardItem> cards(controller.cards.begin(), controller.cards.begin() + 2);
      showFlashcardReview(&window, controller, cards);
      shoot.file(window, QStringLiteral("review-question-%1.png").arg(tag));
      auto* dialog = window.findChild<FlashcardReviewDialog*>();
      dialog->setRevealed(true);
      shoot.file(window, QStringLiteral("review-answer-%1.png").arg(tag));
      controller.pendingReviewCardIds.insert(cards[0].id);
      emit controller.changed();
      shoot.file(window, QStringLiteral("review-blocked-%1.png").arg(tag));
      controller.pendingReviewCardIds.clear();
      emit controller.changed();
      test::await(dialog->grade(3));
      dialog->setRevealed(true);
      test::await(dialog->grade(4));
      shoot.file(window, QStringLiteral("review-finished-%1.png").arg(tag));
      closeRoutes(window);
    }
  }
  return shoot.exitCode();
}
