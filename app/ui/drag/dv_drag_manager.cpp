#include "app/ui/drag/dv_drag_manager.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QMultiHash>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QTextEdit>
#include <algorithm>

#include "app/ui/controls/dv_pressable.h"
#include "app/ui/foundation/dv_paint.h"
#include "app/ui/foundation/dv_palette.h"
#include "app/ui/foundation/dv_text.h"

namespace dravel {

namespace {

constexpr auto kManagerProperty = "dvDragManager";

// Draws the cached feedback image; the pointer passes through it.
class DvDragFeedback final : public QWidget {
 public:
  explicit DvDragFeedback(QWidget* window) : QWidget(window) {
    setObjectName(QStringLiteral("dv-drag-feedback"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    hide();
  }
  void setPicture(QPixmap picture) {
    _picture = std::move(picture);
    const qreal ratio = _picture.devicePixelRatio() > 0 ? _picture.devicePixelRatio() : 1;
    resize((QSizeF(_picture.size()) / ratio).toSize());
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.drawPixmap(0, 0, _picture);
  }

 private:
  QPixmap _picture;
};

// Routes the mouse events of every window to that window's manager, and
// makes the manager on the first press where a source or a pan area lies.
class DvDragRouter final : public QObject {
 public:
  using QObject::QObject;
  static void install() {
    // The application's child, so it goes with the application (and a later
    // application gets its own).
    static QPointer<DvDragRouter> router;
    if (router || !qApp) return;
    router = new DvDragRouter(qApp);
    qApp->installEventFilter(router);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease &&
        type != QEvent::UngrabMouse && type != QEvent::MouseButtonDblClick) {
      return false;
    }
    if (!watched->isWidgetType()) return false;
    auto* widget = static_cast<QWidget*>(watched);
    QWidget* window = widget->window();
    if (!window) return false;
    auto* manager = qobject_cast<DvDragManager*>(window->property(kManagerProperty).value<QObject*>());
    if (!manager && type == QEvent::MouseButtonPress) manager = DvDragManager::of(window);
    return manager && manager->handle(watched, event);
  }
};

[[nodiscard]] bool selectsText(const QWidget* widget) {
  return qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QTextEdit*>(widget) ||
         qobject_cast<const QPlainTextEdit*>(widget);
}

// The targets of each widget that has any: a drag's move looks each widget
// under the pointer up here instead of going through its children.
QMultiHash<const QWidget*, DvDropTarget*>& targetsByWidget() {
  static QMultiHash<const QWidget*, DvDropTarget*> targets;
  return targets;
}

template <typename T>
[[nodiscard]] QList<T*> attachedTo(const QWidget* widget) {
  return widget->findChildren<T*>(QString(), Qt::FindDirectChildrenOnly);
}

}  // namespace

DvDragSource::DvDragSource(QWidget* widget, Start start)
    : QObject(widget), _widget(widget), _start(std::move(start)) {
  DvDragRouter::install();
}

DvDragSource::~DvDragSource() = default;

DvDropTarget::DvDropTarget(QWidget* widget, QString type, Accepts accepts)
    : QObject(widget), _widget(widget), _type(std::move(type)), _accepts(std::move(accepts)) {
  targetsByWidget().insert(widget, this);
}

DvDropTarget::~DvDropTarget() { targetsByWidget().remove(_widget, this); }

DvPanArea::DvPanArea(QWidget* widget, std::function<void(QPoint)> onPan, std::function<void()> onEnd)
    : QObject(widget), _widget(widget), _onPan(std::move(onPan)), _onEnd(std::move(onEnd)) {
  DvDragRouter::install();
}

DvPanArea* dvPanScrollArea(QAbstractScrollArea* area, Qt::Orientations orientations) {
  return new DvPanArea(area, [area, orientations](QPoint delta) {
    if (orientations & Qt::Horizontal) {
      QScrollBar* bar = area->horizontalScrollBar();
      bar->setValue(bar->value() - delta.x());
    }
    if (orientations & Qt::Vertical) {
      QScrollBar* bar = area->verticalScrollBar();
      bar->setValue(bar->value() - delta.y());
    }
  });
}

QPixmap dvDragCard(const QWidget* context, const QString& title, int width, const QColor& border,
                   double radius) {
  constexpr int kPadding = 12;
  const DravelPalette& palette = DravelPalette::of(context);
  const QFont font = DvText::label(palette.text).fontFor(context);
  const QFontMetrics metrics(font);
  const int textWidth = width - 2 * kPadding;
  // Two lines at most: the first breaks at a space, the second is elided.
  QString first = title;
  QString second;
  if (metrics.horizontalAdvance(title) > textWidth) {
    qsizetype cut = title.size();
    while (cut > 1 && metrics.horizontalAdvance(title.left(cut)) > textWidth) --cut;
    const qsizetype space = title.lastIndexOf(QLatin1Char(' '), cut);
    if (space > 0) cut = space;
    first = title.left(cut).trimmed();
    second = metrics.elidedText(title.mid(cut).trimmed(), Qt::ElideRight, textWidth);
  }
  const int lines = second.isEmpty() ? 1 : 2;
  const int height = 2 * kPadding + lines * metrics.lineSpacing();
  const qreal ratio = context ? context->devicePixelRatioF() : 1;
  QPixmap picture(QSize(width, height) * ratio);
  picture.setDevicePixelRatio(ratio);
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  dvFillRounded(painter, QRectF(0.5, 0.5, width - 1, height - 1), radius, palette.surface, border);
  painter.setFont(font);
  painter.setPen(palette.text);
  const QRect line(kPadding, kPadding, textWidth, metrics.lineSpacing());
  painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter, first);
  if (!second.isEmpty())
    painter.drawText(line.translated(0, metrics.lineSpacing()), Qt::AlignLeft | Qt::AlignVCenter, second);
  return picture;
}

DvDragManager* DvDragManager::of(const QWidget* widget) {
  if (!widget) return nullptr;
  QWidget* window = widget->window();
  if (auto* found = qobject_cast<DvDragManager*>(window->property(kManagerProperty).value<QObject*>())) {
    return found;
  }
  auto* made = new DvDragManager(window);
  window->setProperty(kManagerProperty, QVariant::fromValue(static_cast<QObject*>(made)));
  return made;
}

DvDragManager::DvDragManager(QWidget* window) : QObject(window), _window(window) {
  setObjectName(QStringLiteral("dv-drag-manager"));
  DvDragRouter::install();
  _feedback = new DvDragFeedback(window);
  _grabber = new QWidget(window);
  _grabber->setObjectName(QStringLiteral("dv-drag-grab"));
  _grabber->setAttribute(Qt::WA_TransparentForMouseEvents);
  _grabber->setGeometry(0, 0, 1, 1);
  _grabber->hide();
}

bool DvDragManager::handle(QObject* watched, QEvent* event) {
  auto* widget = static_cast<QWidget*>(watched);
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
      return onPress(widget, static_cast<const QMouseEvent&>(*event));
    case QEvent::MouseMove:
      // Moves Qt makes up when widgets move under a still pointer are no input.
      if (!event->spontaneous()) return _drag || _pan;
      return onMove(static_cast<const QMouseEvent&>(*event));
    case QEvent::MouseButtonRelease:
      return onRelease(static_cast<const QMouseEvent&>(*event));
    case QEvent::UngrabMouse:
      // Someone else took the pointer: the drag ends where it is.
      if (widget == _grabber && (_drag || _pan) && !_ending) finish(false);
      return false;
    default:
      return false;
  }
}

bool DvDragManager::onPress(QWidget* widget, const QMouseEvent& event) {
  if (_drag || _pan) return true;
  if (event.button() != Qt::LeftButton) {
    _press.reset();
    return false;
  }
  // The same press reaches the parents of a widget that ignores it: the
  // innermost widget is the one pressed.
  if (_press && _press->timestamp == event.timestamp() &&
      _press->global == event.globalPosition().toPoint()) {
    return false;
  }
  _press = Press{widget, event.globalPosition().toPoint(), event.timestamp()};
  return false;
}

bool DvDragManager::onMove(const QMouseEvent& event) {
  const QPoint global = event.globalPosition().toPoint();
  if ((_drag || _pan) && QWidget::mouseGrabber() != _grabber) {
    // Someone else took the pointer: the drag ends where it is.
    finish(false);
    return false;
  }
  if (_drag) {
    moveDrag(global);
    return true;
  }
  if (_pan) {
    const QPoint delta = global - _panLast;
    _panLast = global;
    if (_pan->_onPan) _pan->_onPan(delta);
    return true;
  }
  if (!_press) return false;
  if (!(event.buttons() & Qt::LeftButton)) {
    _press.reset();
    return false;
  }
  if ((global - _press->global).manhattanLength() < QApplication::startDragDistance()) return false;
  return takePress(global);
}

bool DvDragManager::onRelease(const QMouseEvent& event) {
  _press.reset();
  if (event.button() != Qt::LeftButton) return _drag || _pan;
  if (_drag) {
    moveDrag(event.globalPosition().toPoint());
    finish(true);
    return true;
  }
  if (_pan) {
    finish(false);
    return true;
  }
  return false;
}

bool DvDragManager::takePress(QPoint global) {
  const Press press = *std::exchange(_press, std::nullopt);
  if (!press.widget) return false;
  for (QWidget* at = press.widget; at; at = at->isWindow() ? nullptr : at->parentWidget()) {
    if (selectsText(at)) return false;
    for (DvDragSource* source : attachedTo<DvDragSource>(at)) {
      std::optional<DvDragStart> start = source->begin(at->mapFromGlobal(press.global));
      if (!start) continue;
      cancelPressOf(press.widget);
      startDrag(source, std::move(*start), press.global);
      moveDrag(global);
      return true;
    }
  }
  for (QWidget* at = press.widget; at; at = at->isWindow() ? nullptr : at->parentWidget()) {
    const QList<DvPanArea*> areas = attachedTo<DvPanArea>(at);
    if (areas.isEmpty()) continue;
    cancelPressOf(press.widget);
    _pan = areas.front();
    _panLast = global;
    grab();
    if (_pan && _pan->_onPan) _pan->_onPan(global - press.global);
    return true;
  }
  return false;
}

void DvDragManager::startDrag(DvDragSource* source, DvDragStart start, QPoint pressGlobal) {
  QPoint offset;
  if (start.anchor == DvFeedbackAnchor::grabOffset) offset = source->widget()->mapFromGlobal(pressGlobal);
  _drag = Drag{std::move(start.payload), source, offset};
  _pointer = pressGlobal;
  auto* feedback = static_cast<DvDragFeedback*>(_feedback);
  feedback->setPicture(std::move(start.feedback));
  feedback->move(_window->mapFromGlobal(pressGlobal) - offset);
  feedback->show();
  feedback->raise();
  grab();
  source->_dragging = true;
  emit source->started();
  emit dragStarted();
}

void DvDragManager::moveDrag(QPoint global) {
  if (!_drag) return;
  _pointer = global;
  _feedback->move(_window->mapFromGlobal(global) - _drag->offset);
  _feedback->raise();
  DvDropTarget* next = targetAt(global);
  if (next != _target) {
    if (DvDropTarget* left = _target) {
      left->_hovered = false;
      _target = nullptr;
      if (left->_onLeave) left->_onLeave();
    }
    _target = next;
    if (next) {
      next->_hovered = true;
      if (next->_onEnter) next->_onEnter({_drag->payload, global, next->widget()->mapFromGlobal(global)});
    }
  }
  // A handler may have ended the drag or removed the target.
  if (!_drag) return;
  if (DvDropTarget* over = _target; over && over->_onMove) {
    over->_onMove({_drag->payload, global, over->widget()->mapFromGlobal(global)});
  }
  if (!_drag) return;
  if (DvDragSource* source = _drag->source) emit source->moved(global);
  emit pointerMoved(global);
}

DvDropTarget* DvDragManager::targetAt(QPoint global) const {
  if (!_drag) return nullptr;
  QWidget* hit = _window->childAt(_window->mapFromGlobal(global));
  for (QWidget* at = hit; at; at = at->isWindow() ? nullptr : at->parentWidget()) {
    if (!at->isVisible()) continue;
    // Added first, asked first.
    QList<DvDropTarget*> targets = targetsByWidget().values(at);
    std::reverse(targets.begin(), targets.end());
    for (DvDropTarget* target : targets) {
      if (target->accepts(_drag->payload)) return target;
    }
  }
  return nullptr;
}

void DvDragManager::cancel() {
  if (_drag || _pan) finish(false);
}

void DvDragManager::finish(bool drop) {
  if (_ending) return;
  _ending = true;
  releaseGrab();
  if (_pan) {
    QPointer<DvPanArea> pan = std::exchange(_pan, nullptr);
    if (pan && pan->_onEnd) pan->_onEnd();
    _ending = false;
    return;
  }
  std::optional<Drag> drag = std::exchange(_drag, std::nullopt);
  _feedback->hide();
  QPointer<DvDropTarget> target = std::exchange(_target, nullptr);
  bool dropped = false;
  if (drag && target) {
    target->_hovered = false;
    if (drop && target->_onDrop) {
      dropped = true;
      target->_onDrop({drag->payload, _pointer, target->widget()->mapFromGlobal(_pointer)});
    } else if (target && target->_onLeave) {
      target->_onLeave();
    }
  }
  if (drag && drag->source) {
    drag->source->_dragging = false;
    emit drag->source->ended(dropped);
  }
  _ending = false;
  if (drag) emit dragEnded(dropped);
}

void DvDragManager::grab() {
  _grabber->show();
  _grabber->grabMouse();
}

void DvDragManager::releaseGrab() {
  if (QWidget::mouseGrabber() == _grabber) _grabber->releaseMouse();
  _grabber->hide();
}

void DvDragManager::cancelPressOf(QWidget* widget) {
  for (QWidget* at = widget; at; at = at->isWindow() ? nullptr : at->parentWidget()) {
    if (qobject_cast<DvPressable*>(at)) {
      QEvent ungrab(QEvent::UngrabMouse);
      QCoreApplication::sendEvent(at, &ungrab);
    }
  }
}

}  // namespace dravel
