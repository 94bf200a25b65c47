// The in-window drag and drop of the kit: sources that start a drag when
// pressed and moved, drop targets that register the payload they take, and
// one manager per window that holds the pointer grab, carries the feedback
// image in the window's overlay and hands the pointer to the targets under
// it. A press that no source takes pans the nearest pan area instead.
#pragma once

#include <QObject>
#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <any>
#include <functional>
#include <optional>

class QAbstractScrollArea;
class QMouseEvent;

namespace dravel {

// What a drag carries: a type the targets match on and the value itself.
struct DvDragPayload {
  QString type;
  std::any value;

  template <typename T>
  [[nodiscard]] const T* as() const {
    return std::any_cast<T>(&value);
  }
};

// Where the feedback image sits: its top left at the pointer, or kept at
// the offset the pointer had inside the source when pressed.
enum class DvFeedbackAnchor { pointer, grabOffset };

// What a source hands over when it takes a press.
struct DvDragStart {
  DvDragPayload payload;
  QPixmap feedback;
  DvFeedbackAnchor anchor = DvFeedbackAnchor::pointer;
};

// Makes `widget` a drag source. `start` is asked, given the press point in
// the widget, whether a drag begins now; none lets an outer source (or the
// pan area) take the press. Lives as a child of the widget.
class DvDragSource final : public QObject {
  Q_OBJECT

 public:
  using Start = std::function<std::optional<DvDragStart>(QPoint pressed)>;

  DvDragSource(QWidget* widget, Start start);
  ~DvDragSource() override;

  [[nodiscard]] QWidget* widget() const { return _widget; }
  [[nodiscard]] bool dragging() const { return _dragging; }
  [[nodiscard]] std::optional<DvDragStart> begin(QPoint pressed) const { return _start(pressed); }

 signals:
  void started();
  void moved(QPoint global);
  // Dropped on a target that accepted it, or cancelled.
  void ended(bool dropped);

 private:
  friend class DvDragManager;
  QWidget* _widget;
  Start _start;
  bool _dragging = false;
};

// One event of a drag over a target, in global and in the target's coordinates.
struct DvDragEvent {
  const DvDragPayload& payload;
  QPoint global;
  QPoint local;
};

// Makes `widget` a drop target for payloads of `type`. The first target
// from the innermost widget under the pointer outwards whose `accepts`
// holds takes the drag; it alone gets enter, move, leave and drop.
class DvDropTarget final : public QObject {
  Q_OBJECT

 public:
  using Accepts = std::function<bool(const DvDragPayload&)>;
  using Handler = std::function<void(const DvDragEvent&)>;

  DvDropTarget(QWidget* widget, QString type, Accepts accepts);
  ~DvDropTarget() override;

  void setOnEnter(Handler fn) { _onEnter = std::move(fn); }
  void setOnMove(Handler fn) { _onMove = std::move(fn); }
  void setOnLeave(std::function<void()> fn) { _onLeave = std::move(fn); }
  void setOnDrop(Handler fn) { _onDrop = std::move(fn); }

  [[nodiscard]] QWidget* widget() const { return _widget; }
  [[nodiscard]] const QString& type() const { return _type; }
  [[nodiscard]] bool accepts(const DvDragPayload& payload) const {
    return payload.type == _type && (!_accepts || _accepts(payload));
  }
  // The drag now over this target.
  [[nodiscard]] bool hovered() const { return _hovered; }

 private:
  friend class DvDragManager;
  QWidget* _widget;
  QString _type;
  Accepts _accepts;
  Handler _onEnter, _onMove, _onDrop;
  std::function<void()> _onLeave;
  bool _hovered = false;
};

// Makes `widget` pan when a press inside it that no source takes moves:
// `onPan` gets each step of the pointer, `onEnd` the end of the gesture.
class DvPanArea final : public QObject {
  Q_OBJECT

 public:
  DvPanArea(QWidget* widget, std::function<void(QPoint delta)> onPan, std::function<void()> onEnd = {});
  [[nodiscard]] QWidget* widget() const { return _widget; }

 private:
  friend class DvDragManager;
  QWidget* _widget;
  std::function<void(QPoint)> _onPan;
  std::function<void()> _onEnd;
};

// A feedback card `width` wide: `title` in at most two lines on the
// surface colour, outlined in `border` with corners of `radius`.
[[nodiscard]] QPixmap dvDragCard(const QWidget* context, const QString& title, int width,
                                 const QColor& border, double radius);

// A pan area that scrolls a scroll area's bars along `orientations`.
DvPanArea* dvPanScrollArea(QAbstractScrollArea* area, Qt::Orientations orientations);

class DvDragManager final : public QObject {
  Q_OBJECT

 public:
  // The manager of `widget`'s top-level window, made on first use; null
  // for a null widget.
  [[nodiscard]] static DvDragManager* of(const QWidget* widget);

  [[nodiscard]] QWidget* window() const { return _window; }
  [[nodiscard]] bool active() const { return _drag.has_value(); }
  [[nodiscard]] bool panning() const { return _pan != nullptr; }
  // The running drag's payload, or null.
  [[nodiscard]] const DvDragPayload* payload() const { return _drag ? &_drag->payload : nullptr; }
  // The pointer of the running drag in global coordinates.
  [[nodiscard]] std::optional<QPoint> pointer() const {
    return _drag ? std::optional(_pointer) : std::nullopt;
  }
  // The target the drag is over, or null.
  [[nodiscard]] DvDropTarget* target() const { return _target; }
  // The feedback widget laid over the window while a drag runs.
  [[nodiscard]] QWidget* feedback() const { return _feedback; }

  // Ends the running drag without a drop.
  void cancel();
  // The window's mouse events, handed over by the application-wide router.
  bool handle(QObject* watched, QEvent* event);

 signals:
  void dragStarted();
  void pointerMoved(QPoint global);
  void dragEnded(bool dropped);

 private:
  struct Press {
    QPointer<QWidget> widget;
    QPoint global;
    quint64 timestamp = 0;
  };
  struct Drag {
    DvDragPayload payload;
    QPointer<DvDragSource> source;
    QPoint offset;
  };

  explicit DvDragManager(QWidget* window);
  bool onPress(QWidget* widget, const QMouseEvent& event);
  bool onMove(const QMouseEvent& event);
  bool onRelease(const QMouseEvent& event);
  // Hands the press to the innermost source that takes it, else to a pan area.
  bool takePress(QPoint global);
  void startDrag(DvDragSource* source, DvDragStart start, QPoint pressGlobal);
  void moveDrag(QPoint global);
  void finish(bool drop);
  [[nodiscard]] DvDropTarget* targetAt(QPoint global) const;
  void grab();
  void releaseGrab();
  // The pressed controls forget the press that became a drag or a pan.
  void cancelPressOf(QWidget* widget);

  QPointer<QWidget> _window;
  std::optional<Press> _press;
  std::optional<Drag> _drag;
  QPoint _pointer;
  QPointer<DvDropTarget> _target;
  QPointer<DvPanArea> _pan;
  QPoint _panLast;
  QWidget* _feedback = nullptr;
  QWidget* _grabber = nullptr;
  bool _ending = false;
};

}  // namespace dravel
