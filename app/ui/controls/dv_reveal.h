// A holder that grows to its child's height when it opens and shrinks to
// nothing when it closes, anchored at the top, on the kit's clock. It may
// also fade its child with the height, and keep the child while closed.
#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>

#include "app/ui/foundation/dv_motion.h"

namespace dravel {

class DvReveal final : public QWidget {
  Q_OBJECT

 public:
  explicit DvReveal(QWidget* parent = nullptr);

  // Shows `child` (the holder takes it) and grows to its height; without
  // `animate` it stands at its full height at once (a first build).
  void open(QWidget* child, bool animate = true);
  // Shrinks to nothing, then deletes the child (or hides a kept one);
  // without `animate` at once.
  void close(bool animate = true);
  // The curve of both ways; OutCubic unless set.
  void setEasing(QEasingCurve::Type easing) { _easing = easing; }
  // The child fades in and out with its height, over the page background.
  void setFades(bool fades);
  // A closed holder hides its child instead of deleting it, so a large child
  // keeps what it built; opening shows it again.
  void setKeepsChild(bool keeps) { _keepsChild = keeps; }
  [[nodiscard]] QWidget* child() const { return _child; }
  [[nodiscard]] bool isOpen() const { return _open; }
  // 0 closed, 1 open, between while it moves.
  [[nodiscard]] double amount() const { return _t.value(); }

  [[nodiscard]] QSize sizeHint() const override;
  [[nodiscard]] QSize minimumSizeHint() const override;
  [[nodiscard]] bool hasHeightForWidth() const override { return true; }
  [[nodiscard]] int heightForWidth(int width) const override;

 signals:
  // The holder's own height changed (a step of the animation was laid out).
  void heightChanged(int height);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  [[nodiscard]] int childHeight(int width) const;
  void place();
  void settleClosed();

  QPointer<QWidget> _child;
  bool _open = false;
  bool _keepsChild = false;
  QEasingCurve::Type _easing = QEasingCurve::OutCubic;
  // Paints the background over the child while it fades.
  QWidget* _veil = nullptr;
  DvAnimation _t;
};

}  // namespace dravel
