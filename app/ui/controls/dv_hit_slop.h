// Enlarged hit areas for small controls: a DvHitSlop around a control lets
// presses within a margin of it act on it. Qt hands a press only to the
// widget under it, so the ancestor that would take the press (its host)
// tests the registered margins and re-targets the press into the control.
#pragma once

#include <QEvent>
#include <QMargins>
#include <QMarginsF>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QWidget>
#include <vector>

class QMouseEvent;

namespace dravel {

class DvHitSlop;

class DvHitSlopHost final : public QObject {
  Q_OBJECT

 public:
  // The host of `widget`, made on first use and owned by it.
  static DvHitSlopHost& install(QWidget* widget);
  // The host a slop inside `widget` uses: the nearest ancestor with a host,
  // else the nearest pressable one (it would take the press), else the window.
  [[nodiscard]] static DvHitSlopHost* forDescendant(QWidget* widget);

  [[nodiscard]] QWidget* widget() const { return _widget; }
  void add(DvHitSlop* slop);
  void remove(DvHitSlop* slop);
  // The slop whose enlarged box holds `at` (host coordinates), kept inside
  // the host vertically; null when none does.
  [[nodiscard]] DvHitSlop* slopAt(QPointF at) const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  explicit DvHitSlopHost(QWidget* widget);
  void forward(QEvent::Type type, QWidget* target, QPointF local, const QMouseEvent& source);

  QPointer<QWidget> _widget;
  std::vector<QPointer<DvHitSlop>> _slops;
  // The control a forwarded press went to, and the shift that clamped it in.
  QPointer<QWidget> _target;
  QPointF _shift;
};

class DvHitSlop final : public QWidget {
  Q_OBJECT

 public:
  // Takes `child`; `slop` in logical pixels (left, top, right, bottom).
  DvHitSlop(QMarginsF slop, QWidget* child, QWidget* parent = nullptr);
  ~DvHitSlop() override;

  void setSlop(QMarginsF slop);
  [[nodiscard]] QMarginsF slop() const { return _slop; }
  [[nodiscard]] QWidget* child() const { return _child; }
  // The child's box grown by the slop, in `host`'s coordinates.
  [[nodiscard]] QRectF reachIn(const QWidget* host) const;

  [[nodiscard]] QSize sizeHint() const override;
  [[nodiscard]] QSize minimumSizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void attach();

  QMarginsF _slop;
  QPointer<QWidget> _child;
  QPointer<DvHitSlopHost> _host;
};

}  // namespace dravel
