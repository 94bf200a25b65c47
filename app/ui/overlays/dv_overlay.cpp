#include "app/ui/overlays/dv_overlay.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <exception>

#include "app/platform/diagnostics.h"
#include "app/ui/foundation/dv_environment.h"
#include "app/ui/foundation/dv_palette.h"

namespace dravel {

namespace {

constexpr const char* kStackName = "dravel-overlay-stack";
// Gap between an anchor and the card it opens.
constexpr int kAnchorGap = 4;
// The blurred backdrop is drawn from a copy this many times smaller.
constexpr int kBlurDownscale = 10;

bool isDescendant(const QWidget* widget, const QWidget* ancestor) {
  for (const QWidget* w = widget; w; w = w->parentWidget()) {
    if (w == ancestor) return true;
  }
  return false;
}

bool takesTabFocus(const QWidget* w) {
  return (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(w->window());
}

// The card's preferred height at `width`.
int preferredHeight(const QWidget* card, int width) {
  const int h = card->hasHeightForWidth() ? card->heightForWidth(width) : -1;
  if (h >= 0) return h;
  return card->layout() ? dvLayoutHeightForWidth(card->layout(), width) : card->sizeHint().height();
}

}  // namespace

int dvLayoutHeightForWidth(const QLayout* layout, int width) {
  if (!layout) return 0;
  const int h = layout->hasHeightForWidth() ? layout->totalHeightForWidth(width) : -1;
  return h >= 0 ? h : layout->totalSizeHint().height();
}

DvRouteOptions dvAnchoredRoute(const QRect& anchor, int margin) {
  DvRouteOptions options;
  options.placement = DvRoutePlacement::anchored;
  options.dimmed = false;
  options.animateIn = false;
  options.anchor = anchor;
  options.margin = margin;
  return options;
}

// ---- stack ----

DvOverlayStack::DvOverlayStack(QWidget* window) : QObject(window), _window(window) {
  setObjectName(QString::fromLatin1(kStackName));
  window->installEventFilter(this);
}

DvOverlayStack* DvOverlayStack::of(const QWidget* widget) {
  if (!widget) return nullptr;
  QWidget* window = widget->window();
  if (auto* stack =
          window->findChild<DvOverlayStack*>(QString::fromLatin1(kStackName), Qt::FindDirectChildrenOnly)) {
    return stack;
  }
  return new DvOverlayStack(window);
}

DvRoute* DvOverlayStack::top() const {
  for (auto it = _routes.rbegin(); it != _routes.rend(); ++it) {
    if (*it) return *it;
  }
  return nullptr;
}

DvRoute* DvOverlayStack::routeOf(const QWidget* widget) {
  for (const QWidget* w = widget; w; w = w->parentWidget()) {
    if (auto* route = qobject_cast<DvRoute*>(const_cast<QWidget*>(w))) return route;
  }
  return nullptr;
}

bool DvOverlayStack::routeLiesAbove(const QWidget* widget) const {
  const DvRoute* own = routeOf(widget);
  if (!own) return !_routes.empty();
  const auto it = std::find(_routes.begin(), _routes.end(), own);
  return it != _routes.end() && std::next(it) != _routes.end();
}

void DvOverlayStack::closeRoutesAboveFirst() {
  // Copy: each close edits the list.
  const auto routes = _routes;
  for (auto it = routes.rbegin(); it != routes.rend(); ++it) {
    if (*it && !(*it)->closed()) (*it)->dismiss();
  }
}

void DvOverlayStack::setToast(QWidget* toast) {
  _toast = toast;
  if (toast) toast->raise();
}

void DvOverlayStack::push(DvRoute* route) {
  _routes.emplace_back(route);
  if (_toast) _toast->raise();
  emit routesChanged();
}

void DvOverlayStack::remove(DvRoute* route) {
  const auto before = _routes.size();
  std::erase_if(_routes, [route](const QPointer<DvRoute>& r) { return !r || r == route; });
  if (_routes.size() != before) emit routesChanged();
}

bool DvOverlayStack::eventFilter(QObject* watched, QEvent* event) {
  if (watched == _window && event->type() == QEvent::Resize) {
    for (const auto& route : _routes) {
      if (route) route->relayout();
    }
  }
  return false;
}

namespace {
QCoro::Task<> whenClosed(QPointer<QObject> owner, DvRoute* route,
                         std::function<void(std::optional<QString>)> then) {
  try {
    auto waiting = dvAwaitRoute<QString>(route);
    std::optional<QString> value = co_await std::move(waiting);
    if (owner) then(std::move(value));
  } catch (const std::exception& e) {
    syncDiag(QStringLiteral("overlay: %1").arg(QString::fromUtf8(e.what())));
  }
}
}  // namespace

void dvWhenClosed(QObject* owner, DvRoute* route, std::function<void(std::optional<QString>)> then) {
  auto task = whenClosed(owner, route, std::move(then));
  Q_UNUSED(task);
}

bool dvRouteLiesAbove(const QWidget* widget) {
  const DvOverlayStack* stack = DvOverlayStack::of(widget);
  return stack && stack->routeLiesAbove(widget);
}

void dvCloseRoutesAboveFirst(const QWidget* widget) {
  if (DvOverlayStack* stack = DvOverlayStack::of(widget)) stack->closeRoutesAboveFirst();
}

// ---- route ----

DvRoute::DvRoute(QWidget* window, DvRouteOptions options)
    : QWidget(window), _options(options), _enter(0) {
  setAccessibleName(_options.barrierLabel);
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_NoMousePropagation);
  connect(&_enter, &DvAnimation::valueChanged, this, [this] { onEnterStep(); });
}

DvRoute* DvRoute::push(QWidget* context, const std::function<QWidget*(DvRoute*)>& builder,
                       DvRouteOptions options) {
  DvOverlayStack* stack = DvOverlayStack::of(context);
  if (!stack || !stack->window()) return nullptr;
  QWidget* window = stack->window();
  auto* route = new DvRoute(window, options);
  route->_previousFocus = QApplication::focusWidget();
  if (options.blurBackdrop) route->captureBackdrop();
  route->setGeometry(window->rect());
  route->setCard(builder(route));
  stack->push(route);
  route->show();
  route->raise();
  if (stack->toast()) stack->toast()->raise();
  route->relayout();

  // Focus moves into the card: its first control, else the route itself so
  // Escape still reaches it.
  QWidget* first = nullptr;
  for (QWidget* w = route->nextInFocusChain(); w && w != route; w = w->nextInFocusChain()) {
    if (isDescendant(w, route) && takesTabFocus(w)) {
      first = w;
      break;
    }
  }
  (first ? first : static_cast<QWidget*>(route))->setFocus(Qt::PopupFocusReason);

  const int duration = options.animateIn ? DvMotion::d(window, options.enterMs.value_or(kEnterMs)) : 0;
  if (duration > 0 && route->_card) {
    if (route->_card->layout()) route->_card->layout()->activate();
    route->_cardShot = route->_card->grab();
    auto* hide = new QGraphicsOpacityEffect(route->_card);
    hide->setOpacity(0);
    route->_card->setGraphicsEffect(hide);
    const bool held = options.placement == DvRoutePlacement::heldByCorner;
    route->_enter.animateTo(1, duration, held ? QEasingCurve::InOutCubic : options.easing);
  } else {
    route->_enter.setValue(1);
  }
  return route;
}

DvRoute::~DvRoute() {
  if (!_state->done) {
    _state->done = true;
    if (auto h = std::exchange(_state->waiting, {})) {
      QMetaObject::invokeMethod(
          qApp, [h] { h.resume(); }, Qt::QueuedConnection);
    }
  }
  // The card goes while this is still a whole route: what it holds removes
  // its pop checks as it goes, which QWidget's own teardown would make too late.
  delete _card.data();
  if (auto* stack = DvOverlayStack::of(this)) stack->remove(this);
}

void DvRoute::setCard(QWidget* card) {
  _card = card;
  if (!card) return;
  card->setParent(this);
  card->installEventFilter(this);
  card->show();
}

void DvRoute::close(std::any value) {
  if (_state->done) return;
  _state->done = true;
  _state->value = std::move(value);
  if (_onClosed) std::exchange(_onClosed, {})();
  if (auto* stack = DvOverlayStack::of(this)) stack->remove(this);
  // Focus goes back where it was, unless it already moved elsewhere.
  const bool focusInside = isDescendant(QApplication::focusWidget(), this);
  const int exit = _options.exitMs && isVisible() ? DvMotion::d(this, *_options.exitMs) : 0;
  if (exit > 0) {
    fadeOut(exit);
  } else {
    hide();
    deleteLater();
  }
  if (_previousFocus && (focusInside || !QApplication::focusWidget()))
    _previousFocus->setFocus(Qt::PopupFocusReason);
  if (auto h = std::exchange(_state->waiting, {})) {
    // Resume after the event that closed us has finished with its widgets.
    QMetaObject::invokeMethod(
        qApp, [h] { h.resume(); }, Qt::QueuedConnection);
  }
}

void DvRoute::fadeOut(int duration) {
  // The card's picture fades while input already reaches the window below.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setFocusPolicy(Qt::NoFocus);
  if (_card) {
    _cardShot = _card->grab();
    _card->hide();
  }
  disconnect(&_enter, nullptr, this, nullptr);
  connect(&_enter, &DvAnimation::valueChanged, this, [this] { update(); });
  connect(&_enter, &DvAnimation::finished, this, [this] {
    hide();
    deleteLater();
  });
  _enter.animateTo(0, duration, _options.easing);
}

void DvRoute::requestDismiss() {
  if (_options.onDismissRequest) {
    // Copied: the handler may close this route.
    const auto ask = _options.onDismissRequest;
    ask();
    return;
  }
  if (_options.dismissible) requestPop();
}

bool DvRoute::requestPop() {
  if (_state->done) return false;
  // Copy: a check may add or remove checks while it is asked.
  const auto checks = _popChecks;
  std::vector<std::function<void()>> refused;
  for (const auto& [handle, check] : checks) {
    if (check.allows && !check.allows()) refused.push_back(check.refused);
  }
  if (refused.empty()) {
    dismiss();
    return true;
  }
  for (const auto& tell : refused) {
    if (tell) tell();
  }
  return false;
}

DvRoute::PopCheckHandle DvRoute::addPopCheck(DvPopCheck check) {
  const PopCheckHandle handle = _nextPopCheck++;
  _popChecks.emplace_back(handle, std::move(check));
  return handle;
}

void DvRoute::removePopCheck(PopCheckHandle handle) {
  std::erase_if(_popChecks, [handle](const auto& entry) { return entry.first == handle; });
}

QRect DvRoute::cardGeometry() const {
  if (!_card) return {};
  const QRect area = rect();
  const int m = _options.margin;
  const QRect safe = area.adjusted(m, m, -m, -m);
  if (_options.place) return _options.place(area.size());
  const QSize hint = _card->sizeHint();
  switch (_options.placement) {
    case DvRoutePlacement::centered: {
      const int my = _options.marginY.value_or(m);
      const QRect box = area.adjusted(m, my, -m, -my);
      const int w = std::clamp(hint.width(), 0, std::max(0, box.width()));
      const int h = std::clamp(preferredHeight(_card, w), 0, std::max(0, box.height()));
      const double align = std::clamp(_options.verticalAlignment, -1.0, 1.0);
      const int y = box.top() + static_cast<int>(std::lround((box.height() - h) * (1 + align) / 2));
      return QRect(box.left() + (box.width() - w) / 2, y, w, h);
    }
    case DvRoutePlacement::anchored: {
      const QRect anchor = _options.anchor;
      const int w = std::min(_options.matchAnchorWidth ? anchor.width() : hint.width(), area.width() - 2 * m);
      const int h = preferredHeight(_card, w);
      if (_options.beside) {
        const int maxH = std::max(0, area.height() - 2 * m);
        const int shown = std::min(h, maxH);
        int x = anchor.right() + 1;
        if (x + w > area.width() - m) x = std::max(m, anchor.left() - w);
        const int y = std::clamp(anchor.top(), m, std::max(m, area.height() - m - shown));
        return QRect(x, y, w, shown);
      }
      const int x = std::clamp(anchor.left(), m, std::max(m, area.width() - m - w));
      const int below = area.height() - m - (anchor.bottom() + 1 + kAnchorGap);
      const int above = anchor.top() - kAnchorGap - m;
      if (h <= below || below >= above) {
        return QRect(x, anchor.bottom() + 1 + kAnchorGap, w, std::clamp(h, 0, std::max(0, below)));
      }
      const int shown = std::clamp(h, 0, std::max(0, above));
      return QRect(x, anchor.top() - kAnchorGap - shown, w, shown);
    }
    case DvRoutePlacement::bottom: {
      const int w = std::min(hint.width(), area.width());
      const int h = std::min(preferredHeight(_card, w), area.height() - m);
      return QRect((area.width() - w) / 2, area.height() - h, w, h);
    }
    case DvRoutePlacement::side: {
      const int w = std::min(hint.width(), area.width());
      return QRect(area.width() - w, 0, w, area.height());
    }
    case DvRoutePlacement::fullWindow:
      return area;
    case DvRoutePlacement::heldByCorner: {
      // The card's bottom-right corner over the anchor's top-right one.
      const int w = std::min(hint.width(), area.width() - 2 * m);
      const int h = std::min(preferredHeight(_card, w), std::max(0, _options.anchor.top() - m));
      return QRect(_options.anchor.right() + 1 - w, _options.anchor.top() - h, w, h);
    }
  }
  return {};
}

void DvRoute::relayout() {
  if (QWidget* window = parentWidget()) setGeometry(window->rect());
  if (_card) _card->setGeometry(cardGeometry());
  update();
}

void DvRoute::onEnterStep() {
  if (_enter.value() >= 1 && !_enter.running() && _card) {
    _card->setGraphicsEffect(nullptr);
    _cardShot = QPixmap();
  }
  update();
}

void DvRoute::captureBackdrop() {
  QWidget* window = parentWidget();
  if (!window) return;
  const QImage full = window->grab().toImage();
  if (full.isNull()) return;
  // Down and up by about twice the radius spreads each pixel over the radius.
  const double factor = _options.blurRadius > 0
                            ? std::max(2.0, 2 * _options.blurRadius * DvEnvironment::of(window).scale())
                            : kBlurDownscale;
  const QSize small = (full.size() / factor).expandedTo(QSize(1, 1));
  // Down and up again with smoothing: a cheap, even blur.
  const QImage reduced = full.scaled(small, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  _backdrop =
      QPixmap::fromImage(reduced.scaled(full.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
  _backdrop.setDevicePixelRatio(full.devicePixelRatio());
}

void DvRoute::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const double t = std::clamp(_enter.value(), 0.0, 1.0);
  if (!_backdrop.isNull()) {
    p.setOpacity(t);
    p.drawPixmap(rect(), _backdrop);
    p.setOpacity(1);
  }
  if (_options.dimmed) {
    const bool dark = DravelPalette::of(this).isDark;
    p.fillRect(rect(), QColor(0, 0, 0, qRound(255 * (dark ? kBarrierDark : kBarrierLight) * t)));
  }
  if (_cardShot.isNull() || !_card) return;
  // The card's stand-in while it enters.
  const QRectF box = _card->geometry();
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  p.setOpacity(t);
  switch (_options.placement) {
    case DvRoutePlacement::centered:
    case DvRoutePlacement::heldByCorner: {
      const double from = _options.enterScale;
      const double s = from + (1 - from) * t;
      const QPointF about =
          _options.placement == DvRoutePlacement::centered ? box.center() : box.bottomRight();
      p.translate(about);
      p.scale(s, s);
      p.translate(-about);
      break;
    }
    case DvRoutePlacement::bottom:
      p.translate(0, (1 - t) * box.height());
      break;
    case DvRoutePlacement::side:
      p.translate((1 - t) * box.width(), 0);
      break;
    case DvRoutePlacement::anchored:
    case DvRoutePlacement::fullWindow:
      break;
  }
  p.drawPixmap(box.topLeft(), _cardShot);
}

void DvRoute::mousePressEvent(QMouseEvent* event) {
  if (_card && _card->geometry().contains(event->position().toPoint())) return;
  event->accept();
  requestDismiss();
}

void DvRoute::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    event->accept();
    requestDismiss();
    return;
  }
  QWidget::keyPressEvent(event);
}

bool DvRoute::focusNextPrevChild(bool next) {
  // Tab stays inside the card.
  std::vector<QWidget*> chain;
  for (QWidget* w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain()) {
    if (isDescendant(w, this) && takesTabFocus(w)) chain.push_back(w);
  }
  if (chain.empty()) return true;
  const auto it = std::find(chain.begin(), chain.end(), QApplication::focusWidget());
  std::size_t i = 0;
  if (it != chain.end()) {
    const auto at = static_cast<std::size_t>(it - chain.begin());
    i = next ? (at + 1) % chain.size() : (at + chain.size() - 1) % chain.size();
  } else if (!next) {
    i = chain.size() - 1;
  }
  chain[i]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
  return true;
}

bool DvRoute::event(QEvent* event) {
  // Shortcuts of the window below do not fire through a modal route; Escape is ours.
  if (event->type() == QEvent::ShortcutOverride) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Escape) {
      event->accept();
      return true;
    }
  }
  return QWidget::event(event);
}

bool DvRoute::eventFilter(QObject* watched, QEvent* event) {
  if (watched == _card && (event->type() == QEvent::LayoutRequest)) {
    // The card's content changed size: place it again.
    QMetaObject::invokeMethod(
        this, [this] { relayout(); }, Qt::QueuedConnection);
  }
  return false;
}

}  // namespace dravel
