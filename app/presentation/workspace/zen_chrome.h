// The frame around a part of the screen that zen mode takes away: the part
// fades out while sliding by a fraction of its size, optionally giving up its
// height as it goes, and takes no pointer input while it is being hidden.
#pragma once

#include <QEasingCurve>
#include <QPointF>
#include <QPointer>
#include <QWidget>

#include "app/ui/foundation/dv_motion.h"

class QGraphicsOpacityEffect;

namespace dravel {

class ZenChrome final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kDurationMs = 300;

  // `offset` is the shift when fully hidden, as a fraction of the child's
  // own width and height. The frame owns the child and its visibility.
  ZenChrome(bool hidden, bool collapse, QPointF offset, QWidget* child, QWidget* parent = nullptr);

  // Runs the frame to hidden or shown over 300 ms (at once under reduced motion).
  void setChromeHidden(bool hidden);
  [[nodiscard]] bool chromeHidden() const { return _hidden; }
  void setCollapse(bool collapse);
  void setOffset(QPointF offset);
  [[nodiscard]] QWidget* child() const { return _child; }

  // 0 hidden, 1 shown, linear in time while it runs.
  [[nodiscard]] double shown() const { return _c.value(); }
  // `shown()` through the ease-in-out curve: the child's opacity.
  [[nodiscard]] double eased() const;

  [[nodiscard]] QSize sizeHint() const override;
  [[nodiscard]] QSize minimumSizeHint() const override;
  [[nodiscard]] bool hasHeightForWidth() const override;
  [[nodiscard]] int heightForWidth(int width) const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The child's own height at the frame's width.
  [[nodiscard]] int childHeight(int width) const;
  // The part of `height` the frame takes now.
  [[nodiscard]] int shareOf(int height) const;
  // The share of the child's height the frame takes: t with collapse, else all of it.
  [[nodiscard]] double heightShare() const;
  void apply();

  bool _hidden;
  bool _collapse;
  QPointF _offset;
  QPointer<QWidget> _child;
  QPointer<QGraphicsOpacityEffect> _fade;
  DvAnimation _c;
  QEasingCurve _curve;
  QSize _lastHint;
};

}  // namespace dravel
