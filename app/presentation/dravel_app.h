// The root view of the main window: login while signed out, progress while
// loading without a user, the full-window error when loading failed before a
// user is known, and the signed-in view once the user is known; themed from
// the controller's settings.
#pragma once

#include <QPointer>
#include <QWidget>

#include "app/state/dravel_controller.h"

class QStackedLayout;

namespace dravel {

class ErrorView;
class LoginScreen;
class ProgressView;
class SignedInFrame;
class SyncScheduler;

enum class RootMode { login, progress, error, signedIn };

[[nodiscard]] RootMode rootModeOf(DravelPhase phase, bool userKnown);

class DravelApp final : public QWidget {
  Q_OBJECT

 public:
  DravelApp(DravelController& controller, bool demo, QWidget* parent = nullptr);

  [[nodiscard]] RootMode mode() const { return _mode; }
  [[nodiscard]] bool demo() const { return _demo; }
  [[nodiscard]] LoginScreen* loginScreen() const;
  // Reads the controller; runs at most once per turn of the event loop after `changed()`.
  void sync();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  template <typename Screen>
  void discard(QPointer<Screen>& screen);
  template <typename Screen, typename Make>
  void showScreen(QPointer<Screen>& screen, Make make);

  DravelController& _controller;
  bool _demo;
  RootMode _mode = RootMode::progress;
  SyncScheduler* _scheduler;
  QStackedLayout* _stack;
  ProgressView* _progress;
  ErrorView* _error;
  QPointer<LoginScreen> _login;
  QPointer<SignedInFrame> _signedIn;
};

}  // namespace dravel
