#include "app/presentation/password_reveal.h"

#include "app/ui/controls/dv_button.h"
#include "app/ui/controls/dv_text_field.h"

namespace dravel {

PasswordReveal::PasswordReveal(DvTextField* field)
    : QObject(field),
      _field(field),
      _button(new DvIconButton(
          "eye", [this] { toggle(); }, QStringLiteral("Mostrar contraseña"))) {
  _button->setObjectName(field->objectName() + QStringLiteral("-reveal"));
  _field->setSuffix(_button);
  apply();
}

void PasswordReveal::toggle() {
  _hidden = !_hidden;
  apply();
}

void PasswordReveal::apply() {
  _field->setObscure(_hidden);
  _button->setIcon(_hidden ? "eye" : "eye-off");
  _button->setTooltip(_hidden ? QStringLiteral("Mostrar contraseña") : QStringLiteral("Ocultar contraseña"));
}

}  // namespace dravel
