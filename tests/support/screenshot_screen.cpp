#include "tests/support/screenshot_screen.h"

#include <QTest>

#include "tests/support/screenshot_support.h"

namespace dravel::test {

ScreenshotScreen::ScreenshotScreen(DravelController& controller, const QString& theme, int width, int height,
                                   WorkspacePresenters presenters, bool demo)
    : screen(controller, demo, externalActions, std::move(presenters), deviceFiles.services()) {
  // The screen paints its own page.
  themeForShot(screen, theme, false);
  screen.resize(width, height);
  screen.show();
  QTest::qWaitForWindowExposed(&screen);
  settleForShot();
}

}  // namespace dravel::test
