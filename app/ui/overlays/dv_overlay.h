// The overlay stack of a window: dialogs, menus, sheets and drawers are routes
// pushed over the window's content, each with a barrier and a card, and each
// completes with an awaitable result. One stack per top-level window.
#pragma once

#include <QCoro/QCoroTask>
#include <QLayout>
#include <QPointer>
#include <QWidget>
#include <any>
#include <coroutine>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/ui/foundation/dv_motion.h"

namespace dravel {

class DvRoute;

// Where a route puts its card inside the window.
enum class DvRoutePlacement {
  centered,    // dialogs: centred in the safe area
  anchored,    // menus and anchored lists: below (or above) an anchor box
  bottom,      // bottom sheets: along the bottom edge
  side,        // drawers: along the right edge, full height
  fullWindow,  // full-screen pages: the card covers the window and fades
  // Panels over the control that opened them: held by the card's bottom-right
  // corner (over the control's top-right), placed by `place` or `anchor`.
  heldByCorner,
};

// The completion a route hands to whoever awaits it. An empty value means the
// route was dismissed (barrier, Escape, closed from outside).
class DvRouteAwaiter {
 public:
  struct State {
    bool done = false;
    std::any value;
    std::coroutine_handle<> waiting;
  };
  explicit DvRouteAwaiter(std::shared_ptr<State> state) : _state(std::move(state)) {}
  [[nodiscard]] bool await_ready() const noexcept { return _state->done; }
  void await_suspend(std::coroutine_handle<> h) noexcept { _state->waiting = h; }
  std::any await_resume() { return std::move(_state->value); }

 private:
  std::shared_ptr<State> _state;
};

class DvOverlayStack final : public QObject {
  Q_OBJECT

 public:
  // The stack of `widget`'s top-level window, made on first use; null when
  // the widget is null.
  [[nodiscard]] static DvOverlayStack* of(const QWidget* widget);

  [[nodiscard]] QWidget* window() const { return _window; }
  [[nodiscard]] int depth() const { return static_cast<int>(_routes.size()); }
  [[nodiscard]] DvRoute* top() const;
  [[nodiscard]] const std::vector<QPointer<DvRoute>>& routes() const { return _routes; }

  // The toast shown over this window, kept above every route.
  [[nodiscard]] QWidget* toast() const { return _toast; }
  void setToast(QWidget* toast);

  // Whether a route lies above the one that holds `widget` (the window's own
  // content when no route holds it).
  [[nodiscard]] bool routeLiesAbove(const QWidget* widget) const;
  // Dismisses every route above the window's content, the topmost first.
  void closeRoutesAboveFirst();

  // The route that holds `widget`, or null.
  [[nodiscard]] static DvRoute* routeOf(const QWidget* widget);

 signals:
  void routesChanged();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  friend class DvRoute;
  explicit DvOverlayStack(QWidget* window);
  void push(DvRoute* route);
  void remove(DvRoute* route);

  QPointer<QWidget> _window;
  std::vector<QPointer<DvRoute>> _routes;
  QPointer<QWidget> _toast;
};

struct DvRouteOptions {
  DvRoutePlacement placement = DvRoutePlacement::centered;
  // A click on the barrier and Escape dismiss the route.
  bool dismissible = true;
  // Dim the window behind (dialogs, sheets, drawers); menus leave it clear.
  bool dimmed = true;
  // A blurred copy of the window behind the barrier.
  bool blurBackdrop = false;
  // How far the blur spreads, in logical pixels; 0 takes the kit's default.
  double blurRadius = 0;
  // Where a centred card stands vertically: -1 at the top of the safe area,
  // 0 in the middle, 1 at the bottom.
  double verticalAlignment = 0;
  // Replaces what the barrier and Escape do (a route only its card closes
  // asks the card instead of dismissing).
  std::function<void()> onDismissRequest;
  // The 0.96 to 1 scale and fade of a dialog; sheets and drawers slide.
  bool animateIn = true;
  // For anchored routes: the anchor box in window coordinates.
  QRect anchor;
  // For anchored routes: the card matches the anchor's width.
  bool matchAnchorWidth = false;
  // For anchored routes: beside the anchor (submenus) instead of below it.
  bool beside = false;
  // Room kept between the card and the window's edges.
  int margin = 16;
  // Room above and below a centred card, when it differs from `margin`.
  std::optional<int> marginY;
  // Places the card itself in a window of that size, whatever the placement.
  std::function<QRect(QSize)> place;
  // The entry animation's length; the route's default when none.
  std::optional<int> enterMs;
  // A fade out of this length when the route closes; none leaves at once.
  std::optional<int> exitMs;
  // The curve of the entry (and exit) animation; held panels ease both ways.
  QEasingCurve::Type easing = QEasingCurve::OutCubic;
  // The scale the card enters from (centred dialogs and held panels).
  double enterScale = 0.96;
  // The barrier's accessible name.
  QString barrierLabel = QStringLiteral("Cerrar");
};

// A guard inside a route's card that may hold a pop back: `allows` is asked
// before a pop the user or a host asks for; `refused` is told when it said no.
struct DvPopCheck {
  std::function<bool()> allows;
  std::function<void()> refused;
};

// The options of a list or menu that opens under (or beside) `anchor`, a box
// in window coordinates: no dimming, no entry animation, kept `gap` from the
// window's edges.
[[nodiscard]] DvRouteOptions dvAnchoredRoute(const QRect& anchor, int margin);

// One entry of the overlay stack: covers the window, paints the barrier and
// places its card. Made by the show functions; closed with a value or dismissed.
class DvRoute final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kEnterMs = 200;
  static constexpr double kEnterScale = 0.96;
  static constexpr double kBarrierDark = 0.5;
  static constexpr double kBarrierLight = 0.3;

  // Pushes a route over `context`'s window with the card `builder` makes;
  // null when the widget has no window.
  [[nodiscard]] static DvRoute* push(QWidget* context, const std::function<QWidget*(DvRoute*)>& builder,
                                     DvRouteOptions options);

  ~DvRoute() override;

  [[nodiscard]] QWidget* card() const { return _card; }
  [[nodiscard]] const DvRouteOptions& options() const { return _options; }
  [[nodiscard]] bool closed() const { return _state->done; }
  [[nodiscard]] DvRouteAwaiter result() const { return DvRouteAwaiter(_state); }

  // Completes with `value` and leaves the stack.
  void close(std::any value);
  // Completes without a value.
  void dismiss() { close(std::any()); }
  // What the barrier and Escape do: the dismissal handler when given, else a
  // pop request when the route is dismissible.
  void requestDismiss();
  // A pop the user or a host asks for: every pop check is asked; when one
  // refuses the route stays and each refusing check is told. True when it popped.
  bool requestPop();

  // Removes the check it was returned for.
  using PopCheckHandle = std::uint64_t;
  [[nodiscard]] PopCheckHandle addPopCheck(DvPopCheck check);
  void removePopCheck(PopCheckHandle handle);
  [[nodiscard]] std::size_t popCheckCount() const { return _popChecks.size(); }
  // Called just before the route completes (for menus that close their parents).
  void setOnClosed(std::function<void()> fn) { _onClosed = std::move(fn); }

  // The card's place for the current window size.
  [[nodiscard]] QRect cardGeometry() const;
  void relayout();

  // Entry progress, 0 to 1.
  [[nodiscard]] double progress() const { return _enter.value(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool focusNextPrevChild(bool next) override;
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  DvRoute(QWidget* window, DvRouteOptions options);
  void setCard(QWidget* card);
  void onEnterStep();
  void captureBackdrop();
  void fadeOut(int duration);

  DvRouteOptions _options;
  QPointer<QWidget> _card;
  QPointer<QWidget> _previousFocus;
  std::shared_ptr<DvRouteAwaiter::State> _state = std::make_shared<DvRouteAwaiter::State>();
  std::function<void()> _onClosed;
  std::vector<std::pair<PopCheckHandle, DvPopCheck>> _popChecks;
  PopCheckHandle _nextPopCheck = 1;
  DvAnimation _enter;
  QPixmap _cardShot;  // the card while it scales in
  QPixmap _backdrop;  // blurred window behind
};

// Handed to a dialog's builder: closes its route with a typed value.
template <typename T>
class DvCloser {
 public:
  explicit DvCloser(DvRoute* route) : _route(route) {}
  void close(T value) const {
    if (_route) _route->close(std::any(std::move(value)));
  }
  void dismiss() const {
    if (_route) _route->dismiss();
  }
  [[nodiscard]] DvRoute* route() const { return _route; }

 private:
  QPointer<DvRoute> _route;
};

// Awaits any route's result as `T`; none when dismissed.
template <typename T>
QCoro::Task<std::optional<T>> dvAwaitRoute(DvRoute* route) {
  if (!route) co_return std::nullopt;
  DvRouteAwaiter awaiter = route->result();
  std::any value = co_await awaiter;
  std::optional<T> out;
  if (value.has_value()) out = std::any_cast<T>(std::move(value));
  co_return out;
}

// Once `route` closes, calls `then` with its result if `owner` still exists.
// For controls that open a route from an event handler: nothing thrown
// reaches the event loop (it is written to the diagnostics log).
void dvWhenClosed(QObject* owner, DvRoute* route, std::function<void(std::optional<QString>)> then);

struct DvDialogOptions {
  bool dismissible = true;
  bool blurBackdrop = false;
  double blurRadius = 0;
  double verticalAlignment = 0;
  int margin = 16;
  std::optional<int> marginY;
  std::function<void()> onDismissRequest;
};

// Pushes the card `builder` makes as a route and completes with the value it
// was closed with, none when dismissed (or when the widget has no window).
template <typename T>
QCoro::Task<std::optional<T>> showDvRoute(QWidget* context, std::function<QWidget*(DvCloser<T>)> builder,
                                          DvRouteOptions options) {
  const auto make = [&builder](DvRoute* route) { return builder(DvCloser<T>(route)); };
  DvRoute* route = DvRoute::push(context, make, options);
  auto waiting = dvAwaitRoute<T>(route);
  std::optional<T> out = co_await std::move(waiting);
  co_return out;
}

// A modal dialog centred over `context`'s window.
template <typename T>
QCoro::Task<std::optional<T>> showDvDialog(QWidget* context, std::function<QWidget*(DvCloser<T>)> builder,
                                           DvDialogOptions options = {}) {
  DvRouteOptions routeOptions;
  routeOptions.dismissible = options.dismissible;
  routeOptions.blurBackdrop = options.blurBackdrop;
  routeOptions.blurRadius = options.blurRadius;
  routeOptions.verticalAlignment = options.verticalAlignment;
  routeOptions.margin = options.margin;
  routeOptions.marginY = options.marginY;
  routeOptions.onDismissRequest = std::move(options.onDismissRequest);
  return showDvRoute<T>(context, std::move(builder), routeOptions);
}

// The height `layout` asks for at `width`, whether or not its items wrap.
[[nodiscard]] int dvLayoutHeightForWidth(const QLayout* layout, int width);

// Whether a route lies above the one holding `widget`.
[[nodiscard]] bool dvRouteLiesAbove(const QWidget* widget);
// Dismisses every route of `widget`'s window above its content.
void dvCloseRoutesAboveFirst(const QWidget* widget);

}  // namespace dravel
