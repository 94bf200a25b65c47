// The open menu of a window and a choice in it, as tests and screenshot
// programs pick entries.
#pragma once

#include <QCoreApplication>

#include "app/ui/overlays/dv_menu.h"
#include "app/ui/overlays/dv_overlay.h"

namespace dravel::test {

[[nodiscard]] inline DvMenuPanel* openMenuPanel(QWidget* window) {
  DvRoute* route = DvOverlayStack::of(window)->top();
  return route ? qobject_cast<DvMenuPanel*>(route->card()) : nullptr;
}

// Activates the entry labelled `label`; false when no menu or no such entry.
inline bool chooseMenuEntry(QWidget* window, const QString& label) {
  DvMenuPanel* panel = openMenuPanel(window);
  if (!panel) return false;
  const auto& entries = panel->entries();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].label != label) continue;
    panel->setHighlighted(static_cast<int>(i));
    panel->activateHighlighted();
    for (int k = 0; k < 4; ++k) QCoreApplication::processEvents();
    return true;
  }
  return false;
}

}  // namespace dravel::test
