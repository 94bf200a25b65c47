// The "Continuar con Apple" button of the social sign-in block: painted in
// the platform's own style, white on dark themes and black on light ones.
#pragma once

#include "app/ui/controls/dv_pressable.h"
#include "app/ui/foundation/dv_motion.h"

namespace dravel {

class AppleSignInButton final : public DvPressable {
  Q_OBJECT

 public:
  static constexpr auto kLabel = "Continuar con Apple";
  static constexpr auto kBusyLabel = "Abriendo Apple…";

  // Without `onPressed`, or while busy, the button is disabled.
  AppleSignInButton(Action onPressed, bool busy, QWidget* parent = nullptr);

  void setOnPressed(Action onPressed);
  void setBusy(bool busy);
  [[nodiscard]] bool busy() const { return _busy; }
  [[nodiscard]] QString label() const;
  // The face's opacity as the state asks it: 0.55 disabled, 0.88 hovered, 1 otherwise.
  [[nodiscard]] double targetOpacity() const;
  [[nodiscard]] double targetScale() const;

  [[nodiscard]] QSize sizeHint() const override;
  [[nodiscard]] QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void refresh();

  Action _onPressed;
  bool _busy;
  DvAnimation _opacity;
  DvAnimation _scale;
};

}  // namespace dravel
