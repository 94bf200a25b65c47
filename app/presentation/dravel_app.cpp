#include "app/presentation/dravel_app.h"

#include <QApplication>
#include <QPainter>
#include <QStackedLayout>
#include <QTimer>

#include "app/presentation/common_views.h"
#include "app/presentation/login_screen.h"
#include "app/presentation/root_views.h"
#include "app/presentation/view_support.h"
#include "app/ui/ai/dv_ai_signal_scope.h"
#include "app/ui/controls/dv_button.h"
#include "app/ui/foundation/dv_environment.h"
#include "app/ui/overlays/dv_toast.h"

namespace dravel {

RootMode rootModeOf(DravelPhase phase, bool userKnown) {
  if (phase == DravelPhase::signedOut) return RootMode::login;
  if (userKnown) return RootMode::signedIn;
  return phase == DravelPhase::error ? RootMode::error : RootMode::progress;
}

DravelApp::DravelApp(DravelController& controller, bool demo, ExternalActions& externalActions,
                     WorkspacePresenters presenters, WorkspaceServices services, QWidget* parent)
    : QWidget(parent),
      _controller(controller),
      _demo(demo),
      _externalActions(externalActions),
      _presenters(std::move(presenters)),
      _services(std::move(services)) {
  setObjectName(QStringLiteral("dravel-app"));
  if (!parent) DvEnvironment::attach(this);
  _scheduler = new SyncScheduler(this, [this] { sync(); });
  _stack = new QStackedLayout(this);
  _stack->setContentsMargins(0, 0, 0, 0);
  _progress = new ProgressView(this);
  _error = new ErrorView(
      QStringLiteral("root-error"), std::nullopt,
      [this] { startCaught(_controller.refresh(), "retry load"); }, this);
  auto* home = new DvButton(
      QStringLiteral("Volver al inicio"), [this] { startCaught(_controller.logout(), "back to start"); },
      DvButtonVariant::ghost);
  home->setObjectName(QStringLiteral("root-error-home"));
  _error->addAction(home);
  _stack->addWidget(_progress);
  _stack->addWidget(_error);
  connect(&_controller, &DravelController::changed, _scheduler, &SyncScheduler::schedule);
  dvFollowEnvironment(this);
  sync();
}

template <typename Screen>
void DravelApp::discard(QPointer<Screen>& screen) {
  if (!screen) return;
  _stack->removeWidget(screen);
  // Deferred: the tap that led here may still be in one of its handlers.
  screen->deleteLater();
  screen = nullptr;
}

template <typename Screen, typename Make>
void DravelApp::showScreen(QPointer<Screen>& screen, Make make) {
  if (!screen) {
    screen = make();
    _stack->addWidget(screen);
  }
  screen->sync();
  if (screen->isVisible()) return;
  // A screen shown for the first time (or built hidden) shows thousands of
  // widgets at once. Each made widget posted a polish request, and each
  // event posted later is merged by a walk over every pending one, so they
  // are handled first; and the screen is drawn once as a whole rather than
  // marked dirty widget by widget.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::PolishRequest);
  screen->setUpdatesEnabled(false);
  _stack->setCurrentWidget(screen);
  screen->show();
  screen->setUpdatesEnabled(true);
}

LoginScreen* DravelApp::loginScreen() const { return _login.data(); }

void DravelApp::showSyncNotice() {
  // A write the server refused after it was applied here (a rolled-back
  // move, a refused restore) says so once; after the frame that shows the
  // rollback, so the toast does not land on a screen about to be rebuilt.
  const std::optional<QString> notice = _controller.takeSyncNotice();
  if (!notice) return;
  QTimer::singleShot(0, this, [screen = _signedIn, text = *notice] {
    if (screen) DvToast::show(screen, text, {.tone = DvTone::danger});
  });
}

void DravelApp::sync() {
  // The controller holds the account's theme only once it is ready: signed
  // out, and while a sign-in or restore loads, it is back at its default, and
  // following that would flash every sign-in and sign-out to the dark theme.
  // The window keeps the theme it shows until the account's is known.
  if (_controller.phase == DravelPhase::ready) DvEnvironment::of(this).setTheme(_controller.theme);
  _mode = rootModeOf(_controller.phase, _controller.user.has_value());

  // The login screen stays through the progress and error views, so what was
  // typed is still there when they end; a signed-in session discards it.
  if (_mode == RootMode::signedIn) {
    discard(_login);
    // A restore shows the screen before the workspace is there; the first
    // sync on it builds every card and row at once. Each widget added inside
    // a shown window queues a show of its own, and the toolkit's merging of
    // posted events grows with the square of their number: built while the
    // screen is hidden, they are shown in one pass (showScreen), before the
    // next paint.
    const bool ready = _controller.phase == DravelPhase::ready;
    const bool firstReady = ready && !_signedInReady;
    const bool buildHidden = firstReady && _signedIn && _signedIn->isVisible();
    _signedInReady = ready;
    QPointer<QWidget> focused = buildHidden && _signedIn->isAncestorOf(QApplication::focusWidget())
                                    ? QApplication::focusWidget()
                                    : nullptr;
    if (buildHidden) _signedIn->hide();
    // The first frame of the workspace shows the cards in view; the rest of the canvas follows it.
    if (firstReady && _signedIn) _signedIn->buildCanvasInViewFirst();
    showScreen(_signedIn, [this, firstReady] {
      auto* screen = new WorkspaceScreen(_controller, _demo, _externalActions, _presenters, _services, this,
                                         {.canvasInViewFirst = firstReady});
      // Every AI-signal control inside the workspace reads the window's signals through it.
      DvAiSignalScope& scope = DvAiSignalScope::attach(screen);
      scope.setTaskTitleById([&controller = _controller](const QString& taskId) -> std::optional<QString> {
        const TaskItem* task = controller.tasks.byId(taskId);
        return task ? std::optional<QString>(task->title) : std::nullopt;
      });
      scope.setSubtaskTitleById([&controller = _controller](const QString& taskId, const QString& subtaskId) {
        return controller.aiSignalSubtaskTitleById(taskId, subtaskId);
      });
      scope.setController(&_controller.taskSignals());
      return screen;
    });
    if (focused) focused->setFocus();
    showSyncNotice();
    return;
  }
  // Sign-out discards the signed-in view and everything it held.
  _signedInReady = false;
  discard(_signedIn);
  switch (_mode) {
    case RootMode::login:
      showScreen(_login, [this] { return new LoginScreen(_controller, this); });
      break;
    case RootMode::error:
      _error->setMessage(_controller.error);
      _stack->setCurrentWidget(_error);
      break;
    default:
      _stack->setCurrentWidget(_progress);
      break;
  }
}

void DravelApp::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), DravelPalette::of(this).bg);
}

}  // namespace dravel
