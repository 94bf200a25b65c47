// The root view of the main window: login while signed out, progress while
// loading without a user, the full-window error when loading failed before a
// user is known, and the signed-in view once the user is known; themed from
// the controller's settings.
#pragma once

#include <QPointer>
#include <QWidget>

#include "app/presentation/workspace/workspace_presenters.h"
#include "app/presentation/workspace/workspace_screen.h"
#include "app/state/controller/dravel_controller.h"

class QStackedLayout;

namespace dravel {

class ErrorView;
class ExternalActions;
class LoginScreen;
class ProgressView;
class SyncScheduler;

enum class RootMode { login, progress, error, signedIn };

[[nodiscard]] RootMode rootModeOf(DravelPhase phase, bool userKnown);

class DravelApp final : public QWidget {
  Q_OBJECT

 public:
  // The controller and the inbox of external actions outlive the view; the
  // presenters and services go to the workspace screen.
  DravelApp(DravelController& controller, bool demo, ExternalActions& externalActions,
            WorkspacePresenters presenters = {}, WorkspaceServices services = {}, QWidget* parent = nullptr);

  [[nodiscard]] RootMode mode() const { return _mode; }
  [[nodiscard]] bool demo() const { return _demo; }
  [[nodiscard]] LoginScreen* loginScreen() const;
  [[nodiscard]] WorkspaceScreen* workspace() const { return _signedIn.data(); }
  // Reads the controller; runs at most once per turn of the event loop after `changed()`.
  void sync();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  // Shows the controller's waiting synchronisation notice as a danger toast.
  void showSyncNotice();
  template <typename Screen>
  void discard(QPointer<Screen>& screen);
  template <typename Screen, typename Make>
  void showScreen(QPointer<Screen>& screen, Make make);

  DravelController& _controller;
  bool _demo;
  ExternalActions& _externalActions;
  WorkspacePresenters _presenters;
  WorkspaceServices _services;
  RootMode _mode = RootMode::progress;
  // Whether the signed-in screen has been synced on a ready controller.
  bool _signedInReady = false;
  SyncScheduler* _scheduler;
  QStackedLayout* _stack;
  ProgressView* _progress;
  ErrorView* _error;
  QPointer<LoginScreen> _login;
  QPointer<WorkspaceScreen> _signedIn;
};

}  // namespace dravel
