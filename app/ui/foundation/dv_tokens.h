// Control heights of the current density, the kit's radii and spacings, and
// the layout helpers every page shares: top inset, page body, zoom dock.
#pragma once

#include <QMargins>
#include <QObject>
#include <QWidget>
#include <optional>

namespace dravel {

class DvEnvironment;

struct DvTokens {
  // Compact from this logical window width on desktop platforms.
  static constexpr int kCompactMinWidth = 720;

  // A desktop window at least 720 logical pixels wide.
  [[nodiscard]] static bool compact(const DvEnvironment& env);
  [[nodiscard]] static bool compact(const QWidget* widget);

  // Heights in logical pixels: compact / regular.
  [[nodiscard]] static int hSm(const QWidget* widget);   // 28 / 34
  [[nodiscard]] static int hMd(const QWidget* widget);   // 32 / 40
  [[nodiscard]] static int hLg(const QWidget* widget);   // 38 / 46
  [[nodiscard]] static int hRow(const QWidget* widget);  // 32 / 44

  // Corner radii and spacings the controls are drawn with, in logical pixels.
  static constexpr double rXs = 4, rSm = 6, rMd = 8, rLg = 12, rXl = 16;
  static constexpr double gapXs = 4, gapSm = 6, gapMd = 8, gapLg = 12, gapXl = 16;
  // Width of the keyboard focus ring.
  static constexpr double focusRing = 2;
  // Opacity of a disabled control's face.
  static constexpr double disabledOpacity = 0.45;

  // Logical pixels to device-independent pixels in `widget`'s window.
  [[nodiscard]] static double px(const QWidget* widget, double logical);
  [[nodiscard]] static int ipx(const QWidget* widget, double logical);
};

// Carries the heights of the chrome laid over the page at the top and bottom;
// pages below it ask for the room to leave.
class DvTopInset final : public QWidget {
  Q_OBJECT

 public:
  explicit DvTopInset(QWidget* parent = nullptr);
  void setInsets(int top, int bottom);
  [[nodiscard]] int top() const { return _top; }
  [[nodiscard]] int bottom() const { return _bottom; }
  // Its one child fills it.
  void setChild(QWidget* child);

  // The nearest inset above `widget`, 0 when there is none.
  [[nodiscard]] static int of(const QWidget* widget);
  [[nodiscard]] static int bottomOf(const QWidget* widget);

 signals:
  void insetsChanged();

 private:
  int _top = 0;
  int _bottom = 0;
};

// A page body: its child centred at a maximum width inside the page padding.
class DvPageBody final : public QWidget {
  Q_OBJECT

 public:
  explicit DvPageBody(QWidget* child, int maxWidth, QWidget* parent = nullptr);
  void setMaxWidth(int maxWidth);
  // Insets in place of the enclosing DvTopInset's, for a view that keeps its
  // own room under the chrome; none falls back to the DvTopInset's.
  void setInsets(std::optional<int> top, std::optional<int> bottom);

  // Left and right 24, top inset + 28, bottom inset + 32 on windows at least
  // 640 wide; else 16, top inset + 24, bottom inset + 24. The insets default
  // to the enclosing DvTopInset.
  [[nodiscard]] static QMargins padding(const QWidget* widget, std::optional<int> topInset = std::nullopt,
                                        std::optional<int> bottomInset = std::nullopt);

  [[nodiscard]] QSize sizeHint() const override;
  [[nodiscard]] QSize minimumSizeHint() const override;
  [[nodiscard]] bool hasHeightForWidth() const override { return true; }
  [[nodiscard]] int heightForWidth(int width) const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool event(QEvent* event) override;

 private:
  [[nodiscard]] QRect childRect(int width) const;
  QWidget* _child;
  int _maxWidth;
  std::optional<int> _topInset;
  std::optional<int> _bottomInset;
};

}  // namespace dravel
