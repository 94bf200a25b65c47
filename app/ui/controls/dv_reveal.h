// A holder that grows to its child's height when it opens and shrinks to
// nothing when it closes, anchored at the top, on the kit's clock.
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
  // Shrinks to nothing, then deletes the child.
  void close();
  [[nodiscard]] QWidget* child() const { return _child; }
  [[nodiscard]] bool isOpen() const { return _open; }
  // 0 closed, 1 open, between while it moves.
  [[nodiscard]] double amount() const { return _t.value(); }

  [[nodiscard]] QSize sizeHint() const override;
  [[nodiscard]] QSize minimumSizeHint() const override;
  [[nodiscard]] bool hasHeightForWidth() const override { return true; }
  [[nodiscard]] int heightForWidth(int width) const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  [[nodiscard]] int childHeight(int width) const;
  void place();

  QPointer<QWidget> _child;
  bool _open = false;
  DvAnimation _t;
};

}  // namespace dravel
