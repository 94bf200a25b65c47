// The window's theme across sign-in and sign-out: it follows the account's
// settings and never drops to the controller's cleared default in between.
#include <gtest/gtest.h>

#include "tests/presentation/shell_fixture.h"

namespace dravel::test {
namespace {

class ShellThemeTest : public ShellFixture {
 protected:
  [[nodiscard]] QString palette() const { return DvEnvironment::of(app.get()).palette().name; }
  void signIn() {
    type("login-email", kAnaEmail);
    type("login-password", kAnaPassword);
    tap("login-submit");
    ASSERT_TRUE(reaches(RootMode::signedIn));
    ASSERT_TRUE(waitUntil([&] { return controller->phase == DravelPhase::ready; }));
  }
  // Every palette the window shows from now on.
  void recordPalettes() {
    QObject::connect(&DvEnvironment::of(app.get()), &DvEnvironment::changed, app.get(),
                     [this] { shownPalettes << palette(); });
  }
  QStringList shownPalettes;
};

TEST_F(ShellThemeTest, SigningOutAndInAgainKeepsTheAccountsThemeThroughout) {
  signIn();
  ASSERT_TRUE(await(controller->updateTheme(QStringLiteral("light-cool"))));
  ASSERT_TRUE(waitUntil([&] { return palette() == QLatin1String("light-cool"); }));
  recordPalettes();

  signOut();
  ASSERT_TRUE(reaches(RootMode::login));
  // The controller is cleared to its default; the login keeps the window's theme.
  EXPECT_EQ(controller->theme, QStringLiteral("dark"));
  QCoreApplication::processEvents();
  EXPECT_EQ(palette(), QStringLiteral("light-cool"));

  signIn();
  EXPECT_EQ(controller->theme, QStringLiteral("light-cool"));
  EXPECT_EQ(palette(), QStringLiteral("light-cool"));
  EXPECT_TRUE(shownPalettes.isEmpty()) << shownPalettes.join(u' ').toStdString();
}

TEST_F(ShellThemeTest, AnotherAccountsThemeReplacesTheLastOnceItIsLoaded) {
  signIn();
  ASSERT_TRUE(await(controller->updateTheme(QStringLiteral("light"))));
  ASSERT_TRUE(waitUntil([&] { return palette() == QLatin1String("light"); }));
  signOut();
  ASSERT_TRUE(reaches(RootMode::login));

  recordPalettes();
  type("login-email", QStringLiteral("beto@example.com"));
  type("login-password", QStringLiteral("secreto2"));
  tap("login-submit");
  ASSERT_TRUE(reaches(RootMode::signedIn));
  ASSERT_TRUE(waitUntil([&] { return palette() == QLatin1String("dark"); }));
  // Straight from the last account's theme to this one's, with nothing between.
  EXPECT_EQ(shownPalettes, QStringList{QStringLiteral("dark")});
}

}  // namespace
}  // namespace dravel::test
