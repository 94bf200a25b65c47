#include "app/presentation/features/settings/account_danger_zone.h"

#include <QVBoxLayout>

#include "app/data/dravel_repository.h"
#include "app/presentation/features/account/account_deletion_dialog.h"
#include "app/presentation/features/settings/settings_blocks.h"
#include "app/presentation/view_support.h"
#include "app/state/controller/dravel_controller.h"
#include "app/ui/controls/dv_button.h"
#include "app/ui/controls/dv_label.h"

namespace dravel {

AccountDangerZone::AccountDangerZone(DravelController& controller, bool demo, QWidget* parent)
    : QWidget(parent),
      _controller(controller),
      _demo(demo),
      _line(new DvLabel(QString(), DvTextRole::small, DvColorRole::textMuted)),
      _button(new DvButton(QStringLiteral("Eliminar cuenta"), {}, DvButtonVariant::dangerSoft)),
      _scheduler(new SyncScheduler(this, [this] { _sync(); })) {
  setObjectName(QStringLiteral("account-danger-zone"));
  _line->setObjectName(QStringLiteral("account-danger-line"));
  _line->setMaxLines(0);
  _button->setObjectName(QStringLiteral("account-danger-delete"));
  _button->setIcon("user-x");
  auto* box = new SettingsBox({settingsBoxTitle(QStringLiteral("Eliminar cuenta")), _line, _button});
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(box);
  connect(&_controller, &DravelController::changed, _scheduler, &SyncScheduler::schedule);
  _sync();
}

bool AccountDangerZone::enabledNow() const {
  return !_demo && dynamic_cast<AccountApi*>(_controller.repository.get()) != nullptr &&
         _controller.user.has_value();
}

void AccountDangerZone::_sync() {
  const bool enabled = enabledNow();
  _line->setText(enabled ? QStringLiteral("Borra tu cuenta y todo lo que te pertenece. No se puede deshacer.")
                         : QStringLiteral("La cuenta de demostración no se puede eliminar."));
  _button->setOnPressed(enabled ? DvPressable::Action{[this] {
    startCaught(showAccountDeletionDialog(this, _controller), "account deletion dialog");
  }}
                                : DvPressable::Action{});
}

}  // namespace dravel
