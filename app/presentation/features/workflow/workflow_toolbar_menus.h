// The workflow toolbar's "Secciones" and "Columnas" menus: the entries each
// shows for the hidden set, the set a choice asks for, and the buttons that
// open them and save the choice through the controller.
#pragma once

#include <QSet>
#include <QString>
#include <vector>

#include "app/ui/overlays/dv_menu_item.h"

class QWidget;

namespace dravel {

class DravelController;
class DvButton;

// "watch" then "focus"; an entry is disabled while its section shows and
// the other one is hidden, so the last table cannot be hidden.
[[nodiscard]] std::vector<DvMenuItem> workflowSectionsMenuItems(const QSet<QString>& hidden);
// The five columns in menu order, all enabled.
[[nodiscard]] std::vector<DvMenuItem> workflowColumnsMenuItems(const QSet<QString>& hidden);
// `hidden` with `key` added, or removed when it was there.
[[nodiscard]] QSet<QString> workflowToggledSet(QSet<QString> hidden, const QString& key);

// The buttons; a refused save shows the controller's error (or the menu's
// own text) as a danger toast while the button still shows.
[[nodiscard]] DvButton* workflowSectionsMenu(DravelController& controller);
[[nodiscard]] DvButton* workflowColumnsMenu(DravelController& controller);

}  // namespace dravel
