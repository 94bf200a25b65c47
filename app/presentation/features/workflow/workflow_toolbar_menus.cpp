#include "app/presentation/features/workflow/workflow_toolbar_menus.h"

#include <QPointer>
#include <array>

#include "app/platform/diagnostics.h"
#include "app/state/controller/dravel_controller.h"
#include "app/ui/controls/dv_button.h"
#include "app/ui/overlays/dv_overlay.h"
#include "app/ui/overlays/dv_menu.h"
#include "app/ui/overlays/dv_toast.h"

namespace dravel {

namespace {

struct MenuEntry {
  const char* key;
  const char* label;
  const char* icon;
};

constexpr std::array<MenuEntry, 2> kSections{{
    {"watch", "En el radar", "eye"},
    {"focus", "En curso", "target"},
}};
constexpr std::array<MenuEntry, 5> kColumns{{
    {"group", "Grupo / Sprint", nullptr},
    {"progress", "Progreso", nullptr},
    {"due", "Vencimiento", nullptr},
    {"status", "Estado", nullptr},
    {"tags", "Etiquetas", nullptr},
}};
constexpr auto kCheck = "check";
constexpr auto kSectionsFailed = "No se pudieron guardar las secciones.";
constexpr auto kColumnsFailed = "No se pudieron guardar las columnas.";

using Save = QCoro::Task<bool> (DravelController::*)(QSet<QString>);

QCoro::Task<> chooseAndSave(QPointer<DvButton> button, DravelController* controller,
                            std::vector<DvMenuItem> items, QSet<QString> hidden, Save save, QString failed) {
  auto showing = showDvMenu(button, std::move(items));
  const std::optional<QString> chosen = co_await std::move(showing);
  if (!chosen || !button) co_return;
  auto saving = (controller->*save)(workflowToggledSet(std::move(hidden), *chosen));
  const bool saved = co_await std::move(saving);
  if (saved || !button || !button->isVisible()) co_return;
  DvToastOptions options;
  options.tone = DvTone::danger;
  const QString message = controller->settingsError.value_or(QString());
  DvToast::show(button, message.isEmpty() ? failed : message, std::move(options));
}

DvButton* menuButton(const char* key, const QString& label, const char* icon, const QString& tooltip) {
  auto* button = new DvButton(label, {}, DvButtonVariant::secondary, DvButtonSize::sm);
  button->setObjectName(QString::fromLatin1(key));
  button->setIcon(icon);
  button->setToolTip(tooltip);
  return button;
}

}  // namespace

std::vector<DvMenuItem> workflowSectionsMenuItems(const QSet<QString>& hidden) {
  std::vector<DvMenuItem> out;
  for (const MenuEntry& entry : kSections) {
    DvMenuItem item;
    item.id = QString::fromLatin1(entry.key);
    item.label = QString::fromUtf8(entry.label);
    item.icon = QString::fromLatin1(entry.icon);
    const bool shown = !hidden.contains(item.id);
    if (shown) item.trailingIcon = QString::fromLatin1(kCheck);
    item.enabled = !(shown && !hidden.isEmpty());
    out.push_back(std::move(item));
  }
  return out;
}

std::vector<DvMenuItem> workflowColumnsMenuItems(const QSet<QString>& hidden) {
  std::vector<DvMenuItem> out;
  for (const MenuEntry& entry : kColumns) {
    DvMenuItem item;
    item.id = QString::fromLatin1(entry.key);
    item.label = QString::fromUtf8(entry.label);
    if (!hidden.contains(item.id)) item.trailingIcon = QString::fromLatin1(kCheck);
    out.push_back(std::move(item));
  }
  return out;
}

QSet<QString> workflowToggledSet(QSet<QString> hidden, const QString& key) {
  if (!hidden.remove(key)) hidden.insert(key);
  return hidden;
}

DvButton* workflowSectionsMenu(DravelController& controller) {
  auto* button = menuButton("workflow-sections-menu", QStringLiteral("Secciones"), "layers",
                            QStringLiteral("Mostrar u ocultar tablas"));
  button->setOnPressed([button, &controller] {
    const QSet<QString> hidden = controller.workflowHiddenSections();
    startCaught(chooseAndSave(button, &controller, workflowSectionsMenuItems(hidden), hidden,
                              &DravelController::updateWorkflowHiddenSections, QString::fromUtf8(kSectionsFailed)),
                "workflow sections menu");
  });
  return button;
}

DvButton* workflowColumnsMenu(DravelController& controller) {
  auto* button = menuButton("workflow-columns-menu", QStringLiteral("Columnas"), "columns-3",
                            QStringLiteral("Columnas"));
  button->setOnPressed([button, &controller] {
    const QSet<QString> hidden = controller.workflowHiddenColumns;
    startCaught(chooseAndSave(button, &controller, workflowColumnsMenuItems(hidden), hidden,
                              &DravelController::updateWorkflowHiddenColumns, QString::fromUtf8(kColumnsFailed)),
                "workflow columns menu");
  });
  return button;
}

}  // namespace dravel
