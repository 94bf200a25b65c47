// The social sign-in block over a scripted browser sign-in, and the Apple
// button's states.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QUrlQuery>
#include <QVBoxLayout>
#include <coroutine>

#include "app/data/http/server_oauth.h"
#include "app/data/http/url_safe_token.h"
#include "app/platform/native_method_channel.h"
#include "app/platform/platform_web_authenticator.h"
#include "app/presentation/features/account/apple_sign_in_button.h"
#include "app/presentation/features/account/social_sign_in.h"
#include "app/ui/controls/dv_button.h"
#include "app/ui/controls/dv_label.h"
#include "app/ui/foundation/dv_environment.h"
#include "tests/state/controller/controller_fixture.h"

namespace dravel::test {
namespace {

// The browser's answer, given when the test says so.
class HeldCallback {
 public:
  struct Awaiter {
    HeldCallback* held;
    bool await_ready() const noexcept { return held->_url.has_value(); }
    void await_suspend(std::coroutine_handle<> handle) { held->_waiter = handle; }
    QString await_resume() const { return *held->_url; }
  };
  Awaiter operator co_await() { return Awaiter{this}; }
  void give(QString url) {
    _url = std::move(url);
    if (_waiter) std::exchange(_waiter, {}).resume();
  }

 private:
  std::optional<QString> _url;
  std::coroutine_handle<> _waiter;
};

// The platform's web sign-in window as a script: it answers with the
// callback the test hands over, made from the start page's state.
class BrowserWindow final : public NativeMethodChannel {
 public:
  [[nodiscard]] QString name() const override { return QString::fromLatin1(kWebAuthChannelName); }
  [[nodiscard]] QCoro::Task<Json> invoke(QString method, Json arguments) override {
    if (method == u"cancel") co_return Json();
    const QUrl start(json::toQString(arguments["url"].get<std::string>()));
    state = QUrlQuery(start).queryItemValue(QStringLiteral("mobile_state"));
    const QString callback = co_await held;
    co_return Json(json::toStd(callback));
  }
  HeldCallback held;
  QString state;
};

class SocialSignInTest : public ControllerFixture {
 protected:
  void SetUp() override {
    ControllerFixture::SetUp();
    oauth = std::make_shared<ServerOAuth>(QUrl(server.origin()), secureRandomSource(), authenticator);
    auto repository = std::make_shared<HttpDravelRepository>(
        secrets, HttpDravelRepository::SignInOptions{false, oauth}, server.origin());
    controller = makeController(repository);
    window = std::make_unique<QWidget>();
    DvEnvironment::attach(window.get()).setReducedMotion(true);
    auto* column = new QVBoxLayout(window.get());
    withMessages = new SocialSignIn(*controller, true);
    withoutMessages = new SocialSignIn(*controller, false);
    column->addWidget(withMessages);
    column->addWidget(withoutMessages);
    QObject::connect(controller.get(), &DravelController::changed, window.get(), [this] {
      withMessages->sync();
      withoutMessages->sync();
    });
    window->resize(420, 600);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  }
  void TearDown() override {
    window.reset();
    controller.reset();
  }
  template <typename T = QWidget>
  T* in(SocialSignIn* block, const char* key) const {
    return block->findChild<T*>(QString::fromLatin1(key));
  }

  BrowserWindow browser;
  PlatformWebAuthenticator authenticator{browser};
  std::shared_ptr<ServerOAuth> oauth;
  std::unique_ptr<DravelController> controller;
  std::unique_ptr<QWidget> window;
  SocialSignIn* withMessages = nullptr;
  SocialSignIn* withoutMessages = nullptr;
};

TEST_F(SocialSignInTest, AGoogleSignInDisablesBothButtonsAndAFailureOffersARetry) {
  auto* google = in<DvButton>(withMessages, "google-sign-in");
  auto* apple = in<AppleSignInButton>(withMessages, "apple-sign-in");
  ASSERT_NE(google, nullptr);
  ASSERT_NE(apple, nullptr);
  EXPECT_TRUE(google->interactive());
  EXPECT_TRUE(apple->interactive());
  // Ten pixels between the two buttons.
  QApplication::processEvents();
  EXPECT_EQ(google->geometry().top() - apple->geometry().bottom() - 1, 10);

  QTest::mouseClick(google, Qt::LeftButton, {}, google->rect().center());
  ASSERT_TRUE(waitUntil([&] { return !browser.state.isEmpty(); }));
  EXPECT_EQ(google->label(), QStringLiteral("Abriendo Google…"));
  EXPECT_FALSE(google->interactive());
  EXPECT_FALSE(apple->interactive());
  EXPECT_TRUE(in(withMessages, "server-oauth-cancel")->isVisibleTo(window.get()));
  EXPECT_FALSE(in(withMessages, "server-oauth-retry")->isVisibleTo(window.get()));

  browser.held.give(QStringLiteral("com.corvath.dravel://auth/google?state=%1&error=server_error").arg(browser.state));
  ASSERT_TRUE(waitUntil([&] { return in(withMessages, "server-oauth-retry")->isVisibleTo(window.get()); }));
  EXPECT_FALSE(in(withMessages, "server-oauth-cancel")->isVisibleTo(window.get()));
  EXPECT_EQ(google->label(), QStringLiteral("Continuar con Google"));
  EXPECT_TRUE(google->interactive());
  // The controller's error shows in the block that shows messages only.
  ASSERT_TRUE(controller->error.has_value());
  const auto errorShown = [&](SocialSignIn* block) {
    for (auto* label : block->findChildren<DvLabel*>())
      if (label->isVisibleTo(window.get()) && label->text() == *controller->error) return true;
    return false;
  };
  EXPECT_TRUE(errorShown(withMessages));
  EXPECT_FALSE(errorShown(withoutMessages));
}

TEST(AppleSignInButtonTest, LabelOpacityAndEnabledFollowTheState) {
  QWidget host;
  DvEnvironment::attach(&host).setReducedMotion(true);
  int pressed = 0;
  auto* button = new AppleSignInButton([&] { ++pressed; }, false, &host);
  host.resize(320, 60);
  button->setGeometry(0, 0, 300, button->sizeHint().height());
  host.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
  EXPECT_EQ(button->label(), QStringLiteral("Continuar con Apple"));
  EXPECT_EQ(button->accessibleName(), QStringLiteral("Continuar con Apple"));
  EXPECT_TRUE(button->interactive());
  QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
  EXPECT_EQ(pressed, 1);

  button->setBusy(true);
  EXPECT_EQ(button->label(), QStringLiteral("Abriendo Apple…"));
  EXPECT_FALSE(button->interactive());
  QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
  EXPECT_EQ(pressed, 1) << "busy: a click does nothing";
  button->setBusy(false);
  button->setOnPressed({});
  EXPECT_FALSE(button->interactive()) << "no action: disabled";

  struct Case {
    DvPressState state;
    double opacity;
    double scale;
  };
  const Case cases[] = {
      {{false, false, false, true}, 1.0, 1.0},
      {{true, false, false, true}, 0.88, 1.0},
      {{true, true, false, true}, 0.88, 0.98},
      {{false, false, false, false}, 0.55, 1.0},
  };
  for (const Case& c : cases) {
    button->showState(c.state);
    EXPECT_DOUBLE_EQ(button->targetOpacity(), c.opacity);
    EXPECT_DOUBLE_EQ(button->targetScale(), c.scale);
  }
}

}  // namespace
}  // namespace dravel::test
