// What the review of synchronisation says, free of widgets: the status and
// link lines, the log lines, and one card's model (heading, name, lines and
// buttons) for each queued operation, read from the controller's state.
#pragma once

#include <QColor>
#include <QString>
#include <optional>
#include <vector>

#include "app/data/queue/pending_operation.h"
#include "app/models/json/json.h"

namespace dravel {

class DravelController;

// Which card an operation gets.
enum class SyncCardKind {
  focusTime,
  schedule,
  tagCreation,
  taskCreation,
  flashcardReview,
  structure,
  denied,
  conflict,
  pending,
};

enum class SyncLineStyle { heading, body, small, muted, warning };

enum class SyncCardAction {
  refresh,
  resolve,
  reviewWorkflow,
  reviewFocusTime,
  retry,
  discard,
  // The schedule review's own.
  archiveSchedule,
  loadSchedule,
  keepCurrentSchedule,
  reapplySchedule,
};

struct SyncCardLine {
  QString text;
  SyncLineStyle style = SyncLineStyle::body;
  // The view key; empty for none.
  QString key;
  // A colour dot before the text, `dotSize` logical pixels wide; an invalid
  // colour paints the palette's faint text colour.
  int dotSize = 0;
  QColor dot;
  // The key names the dot rather than the line.
  bool keyOnDot = false;

  friend bool operator==(const SyncCardLine&, const SyncCardLine&) = default;
};

struct SyncCardButton {
  QString label;
  SyncCardAction action = SyncCardAction::refresh;
  bool primary = false;
  bool ghost = false;
  bool refreshIcon = false;
  bool enabled = true;
  bool small = false;
  QString key;

  friend bool operator==(const SyncCardButton&, const SyncCardButton&) = default;
};

struct SyncCardModel {
  SyncCardKind kind = SyncCardKind::pending;
  QString heading;
  // Shown under the heading; empty for cards that show none.
  QString name;
  std::vector<SyncCardLine> lines;
  std::vector<SyncCardButton> buttons;
  // Under the buttons.
  std::vector<SyncCardLine> footer;

  friend bool operator==(const SyncCardModel&, const SyncCardModel&) = default;
};

// A line and a button of a card model.
[[nodiscard]] SyncCardLine syncLine(QString text, SyncLineStyle style = SyncLineStyle::body);
[[nodiscard]] SyncCardButton syncButton(QString label, SyncCardAction action, bool primary, bool refreshIcon,
                                        bool enabled = true);

// The status line under the section's title.
[[nodiscard]] QString syncStatusLine(const DravelController& controller, bool anyUncertain);
// The live link line, with the last event's local time as hh:mm:ss.
[[nodiscard]] QString syncLinkLabel(const DravelController& controller);
// One line of the sync log.
[[nodiscard]] QString retiredChangeLabel(const Json& entry);
// Why a refused or parked change waits.
[[nodiscard]] QString deniedChangeLabel(const DravelController& controller,
                                        const PendingOperation& operation);
// The name of a flashcard grade; none or any other value is "Sin dato".
[[nodiscard]] QString gradeLabel(const Json* grade);

// The card of an uncertain action (`action` true) or of a saved change.
[[nodiscard]] SyncCardKind syncCardKind(const PendingOperation& operation, bool action);
// The model of a card of any kind but schedule and conflict, which hold state of their own.
[[nodiscard]] SyncCardModel syncCardModel(const DravelController& controller,
                                          const PendingOperation& operation, bool action);

// The focus group of a focus-time booking, empty for any other operation.
[[nodiscard]] QString syncFocusGroupId(const PendingOperation& operation);
// An opaque colour from "#rrggbb"; invalid for anything else.
[[nodiscard]] QColor syncHexColor(const QString& text);

}  // namespace dravel
