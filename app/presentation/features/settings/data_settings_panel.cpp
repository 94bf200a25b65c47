#include "app/presentation/features/settings/data_settings_panel.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>
#include <array>

#include "app/models/json/json.h"
#include "app/presentation/features/settings/settings_blocks.h"
#include "app/presentation/view_support.h"
#include "app/state/controller/dravel_controller.h"
#include "app/ui/controls/dv_button.h"
#include "app/ui/controls/dv_label.h"
#include "app/ui/controls/dv_text_field.h"
#include "app/ui/foundation/dv_icon.h"
#include "app/ui/foundation/dv_palette.h"
#include "app/ui/foundation/dv_tokens.h"
#include "app/ui/overlays/dv_dialog.h"
#include "app/ui/overlays/dv_overlay.h"
#include "app/ui/overlays/dv_toast.h"

namespace dravel {

namespace {

constexpr std::array<const char*, 7> kExportedKeys = {
    "defaultView",         "defaultCalendarViewMode", "urgencyDaysThreshold",     "focusSubcategoriesEnabled",
    "focusCardFieldOrder", "focusCardHiddenFields",   "personalMemoryBetaEnabled"};

bool exported(const std::string& key) {
  return std::any_of(kExportedKeys.begin(), kExportedKeys.end(), [&](const char* k) { return key == k; });
}

// The exported entries of `config`, in its own order.
Json exportedEntries(const Json& config) {
  Json out = Json::object();
  if (!config.is_object()) return out;
  for (const auto& [key, value] : config.items())
    if (exported(key)) out[key] = value;
  return out;
}

// An action card: an icon, a title over a description, and a button.
QWidget* actionCard(const QString& key, const QString& icon, const QString& title, const QString& description,
                    DvButton* button) {
  auto* card = new SettingsBox;
  card->setObjectName(key);
  auto* line = new QWidget;
  auto* row = new QHBoxLayout(line);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(DvTokens::ipx(card, 12));
  row->addWidget(new DravelIcon(icon, 20), 0, Qt::AlignVCenter);
  row->addWidget(new SettingsRow(title, description, button), 1);
  card->add(line);
  return card;
}

}  // namespace

DataSettingsPanel::DataSettingsPanel(DravelController& controller, QWidget* parent)
    : QWidget(parent), _controller(controller) {
  setObjectName(QStringLiteral("settings-data"));
  auto* copy = new DvButton(QStringLiteral("Copiar configuración"), {}, DvButtonVariant::secondary);
  copy->setObjectName(QStringLiteral("data-export"));
  copy->setOnPressed([this] { startCaught(_export(), "settings export"); });
  auto* paste = new DvButton(QStringLiteral("Pegar configuración"), {}, DvButtonVariant::secondary);
  paste->setObjectName(QStringLiteral("data-import"));
  paste->setOnPressed([this] { startCaught(_import(), "settings import"); });

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(DvTokens::ipx(this, 14));
  column->addWidget(new SettingsHeading(
      QStringLiteral("Datos"), QStringLiteral("Lleva tus preferencias contigo o restaura una copia.")));
  column->addWidget(actionCard(QStringLiteral("data-export-card"), QStringLiteral("copy"),
                               QStringLiteral("Exportar configuración"),
                               QStringLiteral("Copia tu tema y tus preferencias como JSON."), copy));
  column->addWidget(
      actionCard(QStringLiteral("data-import-card"), QStringLiteral("cloud-upload"),
                 QStringLiteral("Importar configuración"),
                 QStringLiteral("Aplica las preferencias de un archivo que hayas exportado antes."), paste));
}

QString DataSettingsPanel::exportJson(const DravelController& controller) {
  Json out = Json::object();
  out["version"] = 1;
  out["theme"] = controller.theme.toStdString();
  out["config"] = exportedEntries(controller.sharedConfig);
  return QString::fromStdString(out.dump(2));
}

QCoro::Task<std::optional<QString>> DataSettingsPanel::importJson(DravelController& controller,
                                                                  QString text) {
  Json decoded;
  try {
    decoded = parseJsonBounded(text.toStdString());
  } catch (const std::exception&) {
    co_return kImportFailed;
  }
  if (!decoded.is_object()) co_return kImportFailed;
  const Json* config = json::find(decoded, "config");
  const Json collected = config && config->is_object() ? exportedEntries(*config) : Json::object();
  const std::optional<QString> theme = json::stringIfString(decoded, "theme");
  const bool themeCounts = theme && DravelPalette::isThemeName(*theme);
  if (!themeCounts && collected.empty()) co_return kImportFailed;
  if (themeCounts) {
    const bool saved = co_await controller.updateTheme(*theme);
    if (!saved) co_return kImportFailed;
  }
  if (!collected.empty()) {
    const bool saved = co_await controller.updateSharedConfig(collected);
    if (!saved) co_return kImportFailed;
  }
  co_return std::nullopt;
}

QCoro::Task<> DataSettingsPanel::_export() {
  const QString text = exportJson(_controller);
  QGuiApplication::clipboard()->setText(text);
  DvToast::show(this, QStringLiteral("Configuración copiada al portapapeles."));
  co_return;
}

QCoro::Task<> DataSettingsPanel::_import() {
  QPointer<DataSettingsPanel> self(this);
  DravelController& controller = _controller;
  auto shown = showDvDialog<bool>(this, [&controller](DvCloser<bool> closer) -> QWidget* {
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(DvTokens::ipx(body, 10));
    auto* line = new DvLabel(QStringLiteral("Pega el contenido del archivo que exportaste antes."),
                             DvTextRole::body, DvColorRole::textMuted);
    line->setMaxLines(0);
    auto* field = new DvTextField;
    field->setObjectName(QStringLiteral("data-import-field"));
    field->setLines(4, 8);
    field->setHint(QStringLiteral("{ \"version\": 1, ... }"));
    column->addWidget(line);
    column->addWidget(field);
    auto* cancel = new DvButton(
        QStringLiteral("Cancelar"), [closer] { closer.close(false); }, DvButtonVariant::secondary);
    cancel->setObjectName(QStringLiteral("data-import-cancel"));
    QPointer<DvTextField> fieldRef(field);
    auto* confirm = new DvButton(
        QStringLiteral("Importar"),
        [closer, fieldRef, &controller] {
          if (!fieldRef) return;
          auto run = [](DravelController& c, QPointer<DvTextField> f, DvCloser<bool> done) -> QCoro::Task<> {
            auto importing = importJson(c, f->text());
            const std::optional<QString> failure = co_await std::move(importing);
            if (!failure) {
              done.close(true);
            } else if (f) {
              // Stays open with the pasted text, to be corrected.
              f->setError(*failure);
            }
          };
          startCaught(run(controller, fieldRef, closer), "settings import");
        },
        DvButtonVariant::primary);
    confirm->setObjectName(QStringLiteral("data-import-confirm"));
    auto* card = new DvDialog(QStringLiteral("Importar configuración"), body, {cancel, confirm});
    card->setTone(DvTone::violet);
    card->setDialogWidth(kImportWidth);
    return card;
  });
  const std::optional<bool> imported = co_await std::move(shown);
  if (self && imported.value_or(false)) {
    DvToast::show(self, QStringLiteral("Configuración importada. Tus preferencias ya están aplicadas."));
  }
}

}  // namespace dravel
