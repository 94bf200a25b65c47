// The native touch chrome around the editor's web view: the toolbar above
// the soft keyboard, the caret's menu and the cover over a page not yet
// shown; it follows the keyboard in the full-screen page.
#pragma once

#include <QColor>
#include <QPointer>
#include <QWidget>
#include <optional>

#include "app/editor/chrome/editor_chrome_layout.h"
#include "app/platform/clock.h"
#include "app/ui/foundation/dv_motion.h"

namespace dravel {

class EditorChromeController;
class EditorMenuView;
class EditorToolbarBar;

class EditorNativeChrome final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kSurfaceMs = 200;
  static constexpr int kCoverMs = 150;
  static constexpr int kKeyboardSettleMs = 120;

  // `followsKeyboard`: only the full-screen page makes room for the keyboard.
  // `cover` (optional) is shown over the page while the host says so.
  EditorNativeChrome(EditorChromeController* controller, QWidget* webView, bool followsKeyboard,
                     QWidget* cover = nullptr, QWidget* parent = nullptr);
  ~EditorNativeChrome() override;

  void setCoverVisible(bool visible);
  [[nodiscard]] bool coverVisible() const { return _coverVisible; }

  [[nodiscard]] EditorChromeMetrics metrics() const;
  [[nodiscard]] double appliedKeyboard() const { return _appliedKeyboard; }
  [[nodiscard]] QWidget* webView() const { return _webView; }
  [[nodiscard]] EditorToolbarBar* toolbar() const { return _toolbar; }
  [[nodiscard]] EditorMenuView* menuView() const { return _menu; }
  [[nodiscard]] QWidget* coverLayer() const { return _coverLayer; }

  // The keyboard height seen last in this process; none before a keyboard showed.
  [[nodiscard]] static std::optional<double> rememberedKeyboardHeight();
  static void forgetKeyboardHeight();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void sync();
  void relayout();
  void onMetrics();
  void dismissKeyboard();

  QPointer<EditorChromeController> _controller;
  QPointer<QWidget> _webView;
  bool _followsKeyboard;
  QWidget* _coverLayer = nullptr;
  bool _coverVisible = false;
  DvAnimation _coverOpacity;
  EditorToolbarBar* _toolbar = nullptr;
  EditorMenuView* _menu = nullptr;
  double _appliedKeyboard = 0;
  double _lastInset = 0;
  ClockTimer _keyboardTimer;
  QColor _surfaceFrom, _surfaceTo;
  DvAnimation _surface;
};

}  // namespace dravel
