// The box around an inline editor: its inline height while no soft keyboard
// shows, and the room above the keyboard (scrolled to its top) while one does.
#pragma once

#include <QPointer>
#include <QWidget>
#include <optional>

#include "app/platform/clock.h"

class QScrollArea;

namespace dravel {

// The box's height: `inlineHeight` without an inset; otherwise the screen
// above the keyboard below the top bars, at most the enclosing viewport, at least 160.
[[nodiscard]] double editorKeyboardBoxHeight(double inlineHeight, double inset, double screenHeight,
                                             double topPadding, std::optional<double> viewportHeight);

class EditorKeyboardBox final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kSettleMs = 140;
  static constexpr double kMinHeight = 160;

  EditorKeyboardBox(double inlineHeight, QWidget* child, QWidget* parent = nullptr);

  [[nodiscard]] QWidget* child() const { return _child; }
  [[nodiscard]] double appliedInset() const { return _applied; }
  [[nodiscard]] double boxHeight() const;
  void setInlineHeight(double height);

  [[nodiscard]] QSize sizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void onMetrics();
  void apply(double inset);
  void refreshHeight();
  void scrollToTop();
  [[nodiscard]] QScrollArea* enclosingScroll() const;

  double _inlineHeight;
  QPointer<QWidget> _child;
  double _applied = 0;
  ClockTimer _timer;
};

}  // namespace dravel
