// Lists of keyed children that animate: a column whose children glide to new
// places and fade in, a builder-made list that also keeps fading copies of
// children it drops, and a scope whose keyed items glide when their order
// changes. All hold still while the user drags.
#pragma once

#include <QPixmap>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "app/ui/foundation/dv_motion.h"

namespace dravel {

using DvDraggingTest = std::function<bool()>;

// Set on a list that glides its own children to their new places: a reorder
// scope above leaves those alone while they stay in it.
inline constexpr char kDvGlidesChildren[] = "dvGlidesChildren";

// A picture of a widget that moves and fades on the kit clock, then goes.
class DvGhost final : public QWidget {
  Q_OBJECT

 public:
  DvGhost(QWidget* host, QPixmap picture, QPoint from);
  // Moves to `to` and fades to `opacity` over `durationMs`, then deletes itself.
  void run(QPoint to, double opacity, int durationMs);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QPixmap _picture;
  QPoint _from, _to;
  double _startOpacity = 1, _endOpacity = 1;
  DvAnimation _t;
};

struct DvKeyedChild {
  QString key;
  QWidget* widget = nullptr;
};

class DvAnimatedColumn final : public QWidget {
  Q_OBJECT

 public:
  explicit DvAnimatedColumn(QWidget* parent = nullptr);

  // The children in display order. The column takes the widgets; those of
  // keys no longer listed are handed to `onRemoved` (deleted without one).
  void setChildren(std::vector<DvKeyedChild> children);
  [[nodiscard]] QWidget* child(const QString& key) const;
  [[nodiscard]] QStringList keys() const;
  // Left, right, centre, or justify to fill the width (the default).
  void setAlignment(Qt::Alignment alignment);
  void setSpacing(int spacing);
  // Takes all the height it is given instead of only what its children need.
  void setFillHeight(bool fill);
  void setIsUserDragging(DvDraggingTest test) { _dragging = std::move(test); }
  void setOnRemoved(std::function<void(const QString&, QWidget*)> fn) { _onRemoved = std::move(fn); }
  // Where the child of `key` is going (its place once the animations end).
  [[nodiscard]] QRect targetGeometry(const QString& key) const;
  // Shows an arriving child at once: a reorder scope above shows its arrival.
  void finishFade(const QWidget* widget);

  [[nodiscard]] QSize sizeHint() const override;
  [[nodiscard]] QSize minimumSizeHint() const override;
  [[nodiscard]] bool hasHeightForWidth() const override { return true; }
  [[nodiscard]] int heightForWidth(int width) const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool event(QEvent* event) override;

 private:
  struct Slot {
    QString key;
    QPointer<QWidget> widget;
    std::unique_ptr<DvAnimation> y;
    std::unique_ptr<DvAnimation> opacity;
    QRect target;
    bool placed = false;
  };
  void relayout(bool animate);
  [[nodiscard]] int childHeight(QWidget* w, int width) const;
  [[nodiscard]] QRect place(QWidget* w, int y, int width) const;
  [[nodiscard]] bool holding() const { return _dragging && _dragging(); }

  std::vector<std::unique_ptr<Slot>> _slots;
  Qt::Alignment _alignment = Qt::AlignJustify;
  int _spacing = 0;
  DvDraggingTest _dragging;
  std::function<void(const QString&, QWidget*)> _onRemoved;
};

// A list rebuilt through a builder; children it drops leave a fading copy.
class DvAnimatedChildren final : public QWidget {
  Q_OBJECT

 public:
  // Given the widget already shown for a key (null when new), returns the list.
  using Reuse = std::function<QWidget*(const QString& key)>;
  using Builder = std::function<std::vector<DvKeyedChild>(const Reuse& reuse)>;

  explicit DvAnimatedChildren(Builder builder, QWidget* parent = nullptr);
  void setIsUserDragging(DvDraggingTest test);
  // Runs the builder again and animates the differences.
  void rebuild();
  [[nodiscard]] DvAnimatedColumn* column() const { return _column; }
  [[nodiscard]] int fadingCopies() const;

 private:
  Builder _builder;
  DvAnimatedColumn* _column;
  DvDraggingTest _dragging;
};

class DvReorderScope;

// Names a widget as a keyed item of the reorder scope it stands in; the
// widget owns it.
class DvReorderKey final : public QObject {
  Q_OBJECT

 public:
  DvReorderKey(QString key, QWidget* widget);
  [[nodiscard]] const QString& key() const { return _key; }
  // Gives `widget` the key, replacing one it had.
  static void set(QWidget* widget, const QString& key);

 private:
  QString _key;
};

// A keyed child of a DvReorderScope that glides to its new place.
class DvReorderItem final : public QWidget {
  Q_OBJECT

 public:
  DvReorderItem(QString key, QWidget* child, QWidget* parent = nullptr);
  [[nodiscard]] QString key() const { return _key; }
  // Leaving: fades out. Arriving: fades in.
  void setExiting(bool exiting);
  void setEntering(bool entering);
  [[nodiscard]] QWidget* child() const { return _child; }
  [[nodiscard]] double opacity() const { return _opacity.value(); }

  [[nodiscard]] QSize sizeHint() const override;
  [[nodiscard]] bool hasHeightForWidth() const override;
  [[nodiscard]] int heightForWidth(int width) const override;

 private:
  void fade(double to);

  QString _key;
  QWidget* _child;
  DvAnimation _opacity;
};

// Animates keyed items (DvReorderItem, or widgets given a DvReorderKey) that
// change place between two builds. Children of the kit's animated lists
// glide within their list on their own; the scope glides those that came
// back as another widget, or in another list.
class DvReorderScope final : public QWidget {
  Q_OBJECT

 public:
  explicit DvReorderScope(QWidget* child, QWidget* parent = nullptr);
  void setIsUserDragging(DvDraggingTest test) { _dragging = std::move(test); }
  // The ids in display order. Call before the items are moved: the scope
  // notes where they were and glides them once the layout has settled.
  void setIds(QStringList ids);
  [[nodiscard]] QStringList ids() const { return _ids; }
  [[nodiscard]] bool gliding() const { return _gliding > 0; }

  [[nodiscard]] QSize sizeHint() const override;
  [[nodiscard]] bool hasHeightForWidth() const override;
  [[nodiscard]] int heightForWidth(int width) const override;

 private:
  struct Place {
    QPoint at;
    QPointer<QWidget> widget;
  };
  void glide();
  [[nodiscard]] std::vector<std::pair<QString, QWidget*>> shownItems() const;

  QStringList _ids;
  std::map<QString, Place> _before;
  DvDraggingTest _dragging;
  int _gliding = 0;
};

}  // namespace dravel
