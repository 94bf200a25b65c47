// What a signal kind or group looks like everywhere: its labels, its icon and
// the three colours of its hue in the current theme.
#pragma once

#include <QColor>
#include <QString>

#include "app/models/records/task_signal.h"
#include "app/ui/foundation/dv_icon.h"
#include "app/ui/foundation/dv_palette.h"

namespace dravel {

// Built anew for every use, so a theme switch shows at the next build.
struct DvSignalStyle {
  QString label;       // a pill that is not compact
  QString shortLabel;  // compact pills, signal rows
  DvIconRef icon;
  QColor color;           // icon, text, hold fill
  QColor background;      // pill fill
  QColor border;          // pill outline
  bool emphasis = false;  // the signal needs the user
  bool spins = false;     // the icon turns while an assistant works

  [[nodiscard]] static DvSignalStyle of(const DravelPalette& palette, TaskSignalKind kind);
  [[nodiscard]] static DvSignalStyle group(const DravelPalette& palette, TaskSignalGroup group);

  bool operator==(const DvSignalStyle&) const = default;
};

// The glyphs of the signal roles; the ones shared with other screens are the
// same glyphs those screens show.
struct DvSignalIcons {
  [[nodiscard]] static DvIconRef review();     // the eye of "Mostrar contraseña"
  [[nodiscard]] static DvIconRef reply();      // only here
  [[nodiscard]] static DvIconRef working();    // only here
  [[nodiscard]] static DvIconRef blocked();    // blocked tasks and the blockers view
  [[nodiscard]] static DvIconRef completed();  // completed tasks
  [[nodiscard]] static DvIconRef needsYou();   // only here
  [[nodiscard]] static DvIconRef warning();    // a failed dismissal
};

}  // namespace dravel
