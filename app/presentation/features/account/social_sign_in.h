// The block of social sign-in buttons above the e-mail forms: Apple and
// Google where the controller offers them, cancel or retry of a server
// sign-in, and the divider before the e-mail fields. Nothing at all when
// neither sign-in is offered.
#pragma once

#include <QWidget>

namespace dravel {

class AppleSignInButton;
class DravelController;
class DvButton;
class DvLabel;

class SocialSignIn final : public QWidget {
  Q_OBJECT

 public:
  static constexpr auto kDivider = "o con tu correo";

  // `showMessages`: the controller's notice and error under the buttons.
  SocialSignIn(DravelController& controller, bool showMessages, QWidget* parent = nullptr);

  [[nodiscard]] static bool available(const DravelController& controller);
  // Re-reads the controller; the screen that holds the block calls it from its own sync().
  void sync();

 private:
  void startGoogle();

  DravelController& _controller;
  bool _showMessages;
  bool _googleStarting = false;
  AppleSignInButton* _apple;
  DvButton* _google;
  DvButton* _cancel;
  DvButton* _retry;
  DvLabel* _notice;
  DvLabel* _error;
  QWidget* _divider;
};

}  // namespace dravel
