#include "app/presentation/features/account/social_sign_in.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include "app/presentation/features/account/apple_sign_in_button.h"
#include "app/presentation/view_support.h"
#include "app/state/controller/dravel_controller.h"
#include "app/ui/controls/dv_button.h"
#include "app/ui/controls/dv_label.h"
#include "app/ui/foundation/dv_environment.h"

namespace dravel {

namespace {

constexpr int kButtonGap = 10;
constexpr int kDividerGap = 10;

// A hairline on each side of its text.
class Divider final : public QWidget {
 public:
  explicit Divider(QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kDividerGap);
    row->addWidget(line(), 1);
    row->addWidget(
        new DvLabel(QString::fromUtf8(SocialSignIn::kDivider), DvTextRole::small, DvColorRole::textFaint));
    row->addWidget(line(), 1);
  }

 private:
  QWidget* line() {
    auto* hairline = new QWidget(this);
    hairline->setFixedHeight(1);
    hairline->setAutoFillBackground(false);
    hairline->installEventFilter(this);
    return hairline;
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      auto* hairline = static_cast<QWidget*>(watched);
      QPainter painter(hairline);
      painter.fillRect(hairline->rect(), DravelPalette::of(this).border);
      return true;
    }
    return false;
  }
};

QCoro::Task<> googleSignIn(QPointer<SocialSignIn> block, DravelController* controller,
                           std::function<void()> done) {
  std::exception_ptr failure;
  try {
    auto startingLogin = controller->startGoogleLogin();
    co_await std::move(startingLogin);
  } catch (...) {
    failure = std::current_exception();
  }
  if (block) done();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace

SocialSignIn::SocialSignIn(DravelController& controller, bool showMessages, QWidget* parent)
    : QWidget(parent), _controller(controller), _showMessages(showMessages) {
  setObjectName(QStringLiteral("social-sign-in"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(kButtonGap);
  _apple = new AppleSignInButton({}, false);
  _apple->setObjectName(QStringLiteral("apple-sign-in"));
  _google =
      new DvButton(QStringLiteral("Continuar con Google"), {}, DvButtonVariant::secondary, DvButtonSize::lg);
  _google->setObjectName(QStringLiteral("google-sign-in"));
  _google->setIcon("user");
  _google->setExpand(true);
  _cancel = new DvButton(
      QStringLiteral("Cancelar"),
      [this] { startCaught(_controller.cancelServerLogin(), "cancel server sign-in"); },
      DvButtonVariant::ghost);
  _cancel->setObjectName(QStringLiteral("server-oauth-cancel"));
  _retry = new DvButton(
      QStringLiteral("Reintentar"),
      [this] { startCaught(_controller.retryServerLogin(), "retry server sign-in"); },
      DvButtonVariant::ghost);
  _retry->setObjectName(QStringLiteral("server-oauth-retry"));
  _notice = new DvLabel({}, DvTextRole::small, DvColorRole::success);
  _notice->setMaxLines(0);
  _error = new DvLabel({}, DvTextRole::small, DvColorRole::danger);
  _error->setMaxLines(0);
  _divider = new Divider(this);
  for (QWidget* child : {static_cast<QWidget*>(_apple), static_cast<QWidget*>(_google),
                         static_cast<QWidget*>(_cancel), static_cast<QWidget*>(_retry),
                         static_cast<QWidget*>(_notice), static_cast<QWidget*>(_error), _divider}) {
    column->addWidget(child);
  }
  sync();
}

bool SocialSignIn::available(const DravelController& controller) {
  return controller.supportsAppleLogin() || controller.supportsGoogleLogin();
}

void SocialSignIn::sync() {
  const bool shown = available(_controller);
  setVisible(shown);
  if (!shown) return;
  const bool apple = _controller.supportsAppleLogin();
  const bool google = _controller.supportsGoogleLogin();
  const bool serverRunning = _controller.serverOAuthProvider.has_value();
  const bool googleBusy = serverRunning ? _controller.googleInProgress() : _googleStarting;
  const bool appleBusy = _controller.appleInProgress;

  _apple->setVisible(apple);
  _apple->setBusy(appleBusy);
  _apple->setOnPressed(googleBusy || appleBusy ? DvPressable::Action{} : DvPressable::Action{[this] {
    startCaught(_controller.loginWithApple(), "apple sign-in");
  }});

  _google->setVisible(google);
  _google->setLabel(googleBusy ? QStringLiteral("Abriendo Google…") : QStringLiteral("Continuar con Google"));
  _google->setLoading(googleBusy);
  _google->setOnPressed(googleBusy || appleBusy ? DvPressable::Action{}
                                                : DvPressable::Action{[this] { startGoogle(); }});

  _cancel->setVisible(serverRunning);
  _retry->setVisible(!serverRunning && _controller.retryProvider.has_value());

  const auto notice = _showMessages ? _controller.signInNotice : std::nullopt;
  const auto error = _showMessages ? _controller.error : std::nullopt;
  _notice->setVisible(notice.has_value());
  _notice->setText(notice.value_or(QString()));
  _error->setVisible(error.has_value());
  _error->setText(error.value_or(QString()));
}

void SocialSignIn::startGoogle() {
  _googleStarting = true;
  sync();
  startCaught(googleSignIn(QPointer<SocialSignIn>(this), &_controller,
                           [this] {
                             _googleStarting = false;
                             sync();
                           }),
              "google sign-in");
}

}  // namespace dravel
