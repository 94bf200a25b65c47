#include "app/presentation/features/settings/general_settings_panel.h"

#include <QPainter>
#include <QVBoxLayout>

#include "app/platform/windows_self_updater.h"
#include "app/presentation/features/settings/general_settings_parts.h"
#include "app/presentation/features/settings/settings_blocks.h"
#include "app/presentation/ui_scale.h"
#include "app/presentation/view_support.h"
#include "app/state/controller/dravel_controller.h"
#include "app/ui/controls/dv_label.h"
#include "app/ui/foundation/dv_environment.h"
#include "app/ui/foundation/dv_paint.h"
#include "app/ui/foundation/dv_palette.h"
#include "app/ui/foundation/dv_tokens.h"

namespace dravel {

namespace {

constexpr int kSummaryPad = 12;
const std::vector<double> kTextChoices = {0.85, 0.9, 1.0, 1.1, 1.2, 1.3};

// The summary's panel: the accent's soft tint behind one line.
class TintedPanel final : public QWidget {
 public:
  explicit TintedPanel(QWidget* child) {
    auto* column = new QVBoxLayout(this);
    const auto metrics = [this, column] {
      const int pad = DvTokens::ipx(this, kSummaryPad);
      column->setContentsMargins(pad, pad * 3 / 4, pad, pad * 3 / 4);
    };
    metrics();
    column->addWidget(child);
    dvFollowEnvironment(this, metrics);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const DravelPalette& pal = DravelPalette::of(this);
    dvFillRounded(p, QRectF(rect()), DvTokens::px(this, DvTokens::rMd), pal.accentSoft());
  }
};

// The stored text of a configuration key; none when it holds another kind.
std::optional<QString> storedChoice(const Json& config, const char* key, const QString& fallback) {
  const Json* value = json::find(config, key);
  if (!value) return fallback;
  if (value->is_string()) return QString::fromStdString(value->get<std::string>());
  return std::nullopt;
}

void sendConfig(DravelController& controller, const char* key, const QString& value) {
  Json entries = Json::object();
  entries[key] = value.toStdString();
  startSettingsSave(controller.updateSharedConfig(std::move(entries)), key);
}

}  // namespace

QString connectionSummary(const DravelController& controller, bool demo) {
  if (demo) return QStringLiteral("Modo demostración · datos ficticios");
  const QString base = controller.offline ? QStringLiteral("Sin conexión") : QStringLiteral("Sesión activa");
  std::optional<QString> detail;
  if (controller.settingsSaving) {
    detail = QStringLiteral("Sincronizando preferencias…");
  } else if (controller.settingsError) {
    detail = controller.settingsError;
  } else if (controller.syncError) {
    detail = controller.syncError;
  } else if (controller.hasPendingWrites()) {
    detail = QStringLiteral("Hay cambios pendientes de sincronización");
  }
  return detail ? base + QStringLiteral(" · ") + *detail : base;
}

GeneralSettingsPanel::GeneralSettingsPanel(DravelController& controller, bool demo, QWidget* parent)
    : GeneralSettingsPanel(controller, demo, UiScale::instance(), WindowsSelfUpdater::current(), parent) {}

GeneralSettingsPanel::GeneralSettingsPanel(DravelController& controller, bool demo, UiScale& scale,
                                           WindowsSelfUpdater* updater, QWidget* parent)
    : QWidget(parent),
      _controller(controller),
      _demo(demo),
      _scale(scale),
      _summary(new DvLabel(QString(), DvTextRole::small, DvColorRole::text)),
      _themes(new ThemeTiles(
          [this](const QString& theme) { startSettingsSave(_controller.updateTheme(theme), "theme"); })),
      _interface(new ScaleRow(QStringLiteral("Tamaño de la interfaz"),
                              [this](double factor) { _scale.setInterface(factor); })),
      _text(new ScaleRow(QStringLiteral("Tamaño del texto"),
                         [this](double factor) { _scale.setText(factor); })),
      _firstView(new ChoiceChips(QStringLiteral("first-view-"),
                                 {{QStringLiteral("canvas"), QStringLiteral("Canvas")},
                                  {QStringLiteral("calendar"), QStringLiteral("Calendario")},
                                  {QStringLiteral("workflow"), QStringLiteral("Flujo")},
                                  {QStringLiteral("blocks"), QStringLiteral("Bloqueos")},
                                  {QStringLiteral("documents"), QStringLiteral("Documentos")},
                                  {QStringLiteral("archive"), QStringLiteral("Archivo")}},
                                 [this](const QString& v) { sendConfig(_controller, "defaultView", v); })),
      _calendarView(new ChoiceChips(
          QStringLiteral("calendar-view-"),
          {{QStringLiteral("calendar"), QStringLiteral("Mes")},
           {QStringLiteral("agenda"), QStringLiteral("Agenda")}},
          [this](const QString& v) { sendConfig(_controller, "defaultCalendarViewMode", v); })),
      _workflowLayout(new ChoiceChips(QStringLiteral("workflow-layout-"),
                                      {{QStringLiteral("cards"), QStringLiteral("Tarjetas")},
                                       {QStringLiteral("list"), QStringLiteral("Lista")}},
                                      [this](const QString& v) {
                                        startSettingsSave(_controller.updateWorkflowLayout(v),
                                                          "workflow layout");
                                      })),
      _pace(new PaceSettingsCard(controller)),
      _scheduler(new SyncScheduler(this, [this] { _sync(); })) {
  setObjectName(QStringLiteral("settings-general"));
  _summary->setObjectName(QStringLiteral("settings-summary"));
  _summary->setMaxLines(0);
  _interface->setObjectName(QStringLiteral("scale-interface"));
  _text->setObjectName(QStringLiteral("scale-text"));

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(DvTokens::ipx(this, 14));
  column->addWidget(new TintedPanel(_summary));
  column->addWidget(new SettingsHeading(QStringLiteral("General"),
                                        QStringLiteral("Tu apariencia y preferencias de inicio.")));
  column->addWidget(
      new SettingsBox({settingsBoxTitle(QStringLiteral("Apariencia"),
                                        QStringLiteral("Elige el ambiente en el que te gusta trabajar.")),
                       _themes}));
  column->addWidget(new SettingsBox(
      {settingsBoxTitle(QStringLiteral("Tamaño"),
                        QStringLiteral("Ajusta el zoom de la interfaz y el tamaño del texto.")),
       _interface, _text}));
  column->addWidget(new SettingsBox(
      {settingsBoxTitle(QStringLiteral("Al abrir Dravel"),
                        QStringLiteral("Selecciona la vista que quieres encontrar al entrar.")),
       _firstView}));
  if (updater) {
    _update = new WindowsAutoUpdateCard(*updater);
    column->addWidget(_update);
  }
  column->addWidget(_pace);
  column->addWidget(
      new SettingsBox({settingsBoxTitle(QStringLiteral("Vista inicial del calendario")), _calendarView}));
  column->addWidget(new SettingsBox(
      {settingsBoxTitle(QStringLiteral("Flujo de trabajo en este dispositivo")), _workflowLayout}));

  connect(&_controller, &DravelController::changed, _scheduler, &SyncScheduler::schedule);
  connect(&_scale, &UiScale::changed, _scheduler, &SyncScheduler::schedule);
  _sync();
}

void GeneralSettingsPanel::syncNow() { _sync(); }

void GeneralSettingsPanel::_sync() {
  _summary->setText(connectionSummary(_controller, _demo));
  _themes->setSelected(_controller.theme);
  _interface->setChoices(_scale.interfaceChoices(), _scale.interfaceFactor());
  _text->setChoices(kTextChoices, _scale.textFactor());
  const Json& config = _controller.sharedConfig;
  _firstView->setSelected(storedChoice(config, "defaultView", QStringLiteral("canvas")));
  _calendarView->setSelected(storedChoice(config, "defaultCalendarViewMode", QStringLiteral("calendar")));
  _workflowLayout->setSelected(_controller.workflowLayout);
  _pace->sync();
  if (_update) _update->sync();
}

}  // namespace dravel
