#include "app/presentation/features/settings/profile_settings_panel.h"

#include <QVBoxLayout>

#include "app/presentation/features/settings/account_danger_zone.h"
#include "app/presentation/features/settings/settings_blocks.h"
#include "app/presentation/legal_notice.h"
#include "app/presentation/view_support.h"
#include "app/state/controller/dravel_controller.h"
#include "app/ui/controls/dv_label.h"
#include "app/ui/foundation/dv_tokens.h"

namespace dravel {

ProfileSettingsPanel::ProfileSettingsPanel(DravelController& controller, bool demo, QWidget* parent)
    : QWidget(parent),
      _controller(controller),
      _demo(demo),
      _name(new DvLabel(QString(), DvTextRole::body, DvColorRole::text)),
      _email(new DvLabel(QString(), DvTextRole::small, DvColorRole::textMuted)),
      _session(new DvLabel(QString(), DvTextRole::small, DvColorRole::textMuted)),
      _scheduler(new SyncScheduler(this, [this] { _sync(); })) {
  setObjectName(QStringLiteral("settings-profile"));
  _name->setObjectName(QStringLiteral("profile-name"));
  _name->setWeight(QFont::Medium);
  _email->setObjectName(QStringLiteral("profile-email"));
  _session->setObjectName(QStringLiteral("profile-session"));

  auto* profile = new SettingsBox({settingsBoxTitle(QStringLiteral("Perfil")), _name, _email, _session});
  profile->setObjectName(QStringLiteral("profile-box"));
  auto* legalTitle = new DvLabel(QStringLiteral("Información legal"), DvTextRole::body, DvColorRole::text);
  legalTitle->setWeight(QFont::DemiBold);
  auto* legalLine = new DvLabel(QStringLiteral("Cómo tratamos tus datos y las condiciones de uso de Dravel."),
                                DvTextRole::small, DvColorRole::textMuted);
  legalLine->setMaxLines(0);
  auto* legal = new SettingsBox({legalTitle, legalLine, new LegalLinks});
  legal->setObjectName(QStringLiteral("legal-box"));

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(DvTokens::ipx(this, 14));
  column->addWidget(profile);
  column->addWidget(legal);
  column->addWidget(new AccountDangerZone(_controller, _demo));
  connect(&_controller, &DravelController::changed, _scheduler, &SyncScheduler::schedule);
  _sync();
}

void ProfileSettingsPanel::syncNow() { _sync(); }

void ProfileSettingsPanel::_sync() {
  _name->setText(_controller.user ? _controller.user->name : QString());
  _email->setText(_controller.user ? _controller.user->email : QString());
  _session->setText(_demo ? QStringLiteral("Cuenta de demostración") : QStringLiteral("Sesión activa"));
}

}  // namespace dravel
