// Short messages at the bottom of a window: one at a time, 3 s (8 s with an
// action) on the kit's clock, above every route of the window's overlay stack.
#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

#include "app/platform/clock.h"
#include "app/ui/foundation/dv_palette.h"

namespace dravel {

class DvOverlayStack;
class DvLabel;
class DvPressable;

struct DvToastOptions {
  DvTone tone = DvTone::neutral;
  QString actionLabel;
  std::function<void()> onAction;
  // Without one: 3 s, or 8 s when the toast carries an action.
  std::optional<int> durationMs;
  // The overlay to show in; by default the one of the context's window.
  DvOverlayStack* overlay = nullptr;
  // Colours to draw with; by default the window's palette.
  std::optional<DravelPalette> palette;
};

class DvToastCard;

struct DvToast {
  static constexpr int kShortMs = 3000;
  static constexpr int kWithActionMs = 8000;

  // Shows `message`, replacing the toast already shown over that window.
  // Returns null (and shows nothing) when no overlay is found.
  static DvToastCard* show(QWidget* context, const QString& message, DvToastOptions options = {});
  // The toast now shown over `context`'s window, or null.
  [[nodiscard]] static DvToastCard* current(const QWidget* context);
};

class DvToastCard final : public QWidget {
  Q_OBJECT

 public:
  DvToastCard(QWidget* window, QString message, DvToastOptions options);

  [[nodiscard]] QString message() const { return _message; }
  [[nodiscard]] DvTone tone() const { return _options.tone; }
  [[nodiscard]] int durationMs() const { return _durationMs; }
  [[nodiscard]] bool hasAction() const { return _action != nullptr; }
  // Presses the action: the toast closes first, then the action runs.
  void triggerAction();
  void close();
  // Places the toast at the bottom centre of its window.
  void place();

  [[nodiscard]] QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  [[nodiscard]] const DravelPalette& palette() const;
  [[nodiscard]] QRectF textBox(int width) const;

  QString _message;
  DvToastOptions _options;
  int _durationMs;
  DvLabel* _text = nullptr;
  DvPressable* _action = nullptr;
  ClockTimer _timer;
};

}  // namespace dravel
