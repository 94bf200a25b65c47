// Bottom sheets and side drawers in the window's overlay stack, and the frame
// that keeps a sheet's content above the on-screen keyboard.
#pragma once

#include <QPointer>
#include <QWidget>

#include "app/ui/overlays/dv_overlay.h"

namespace dravel {

enum class DvSheetEdge { bottom, side };

// The card of a sheet or drawer: the surface along its edge around one child.
class DvSheet final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kMaxBottomWidth = 640;
  static constexpr int kDefaultDrawerWidth = 360;

  DvSheet(DvSheetEdge edge, QWidget* child, QWidget* parent = nullptr);
  // In logical pixels: the drawer's width, or the widest a bottom sheet grows.
  void setSheetWidth(int width);
  [[nodiscard]] DvSheetEdge edge() const { return _edge; }
  [[nodiscard]] QWidget* child() const { return _child; }

  [[nodiscard]] QSize sizeHint() const override;
  [[nodiscard]] bool hasHeightForWidth() const override { return true; }
  [[nodiscard]] int heightForWidth(int width) const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  DvSheetEdge _edge;
  QWidget* _child;
  int _width;
};

// Pads its child above the keyboard and gives it the height
// max(0, min(0.78 × window height, window height − keyboard − top safe area − 12)).
class DvKeyboardSheetFrame final : public QWidget {
  Q_OBJECT

 public:
  static constexpr double kHeightShare = 0.78;
  static constexpr int kTopGap = 12;

  explicit DvKeyboardSheetFrame(QWidget* child, QWidget* parent = nullptr);

  // The height the frame takes in a window `windowHeight` tall.
  [[nodiscard]] static int frameHeight(int windowHeight, int keyboardInset, int topSafeInset);

  [[nodiscard]] QSize sizeHint() const override;
  [[nodiscard]] bool hasHeightForWidth() const override { return true; }
  [[nodiscard]] int heightForWidth(int width) const override;

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  [[nodiscard]] int keyboardInset() const;
  // Layouts ask a widget's own layout, not the widget, for its height: the
  // frame holds its height as its fixed height, kept with the window's.
  void refit();
  QWidget* _child;
  QPointer<QWidget> _watched;
};

// Whether a caller whose breakpoint is `minWidth` shows a bottom sheet here
// (the window is narrower) instead of its wide form.
[[nodiscard]] bool dvUsesBottomSheet(const QWidget* context, int minWidth);

// A bottom sheet built by `builder`, dismissed by the barrier and Escape.
template <typename T>
QCoro::Task<std::optional<T>> showDvBottomSheet(QWidget* context,
                                                std::function<QWidget*(DvCloser<T>)> builder,
                                                bool dismissible = true) {
  DvRouteOptions options;
  options.placement = DvRoutePlacement::bottom;
  options.dismissible = dismissible;
  options.margin = 0;
  return showDvRoute<T>(
      context,
      [builder = std::move(builder)](DvCloser<T> closer) -> QWidget* {
        return new DvSheet(DvSheetEdge::bottom, builder(closer));
      },
      options);
}

// A drawer along the window's right edge over a scrim.
template <typename T>
QCoro::Task<std::optional<T>> showDvDrawer(QWidget* context, std::function<QWidget*(DvCloser<T>)> builder,
                                           int width = DvSheet::kDefaultDrawerWidth) {
  DvRouteOptions options;
  options.placement = DvRoutePlacement::side;
  options.margin = 0;
  return showDvRoute<T>(
      context,
      [builder = std::move(builder), width](DvCloser<T> closer) -> QWidget* {
        auto* sheet = new DvSheet(DvSheetEdge::side, builder(closer));
        sheet->setSheetWidth(width);
        return sheet;
      },
      options);
}

}  // namespace dravel
