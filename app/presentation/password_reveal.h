// The eye button at the end of a password field, which shows or hides what
// was typed; the sign-in and sign-up forms share it.
#pragma once

#include <QObject>

namespace dravel {

class DvIconButton;
class DvTextField;

class PasswordReveal final : public QObject {
  Q_OBJECT

 public:
  // Hides the field's text and puts the button at its end; owned by the field.
  explicit PasswordReveal(DvTextField* field);
  [[nodiscard]] bool hidden() const { return _hidden; }
  void toggle();

 private:
  void apply();
  DvTextField* _field;
  DvIconButton* _button;
  bool _hidden = true;
};

}  // namespace dravel
