// The small cells the workflow rows and cards are made of: the type glyph,
// the deadline pill, the progress, the group and tag chips, the notes button
// and the latest-note line. Each reads the controller when it is made and
// keeps no state: the view makes them again when their inputs change.
#pragma once

#include <QColor>
#include <QFont>
#include <QDate>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include "app/models/records/task_item.h"
#include "app/models/records/workflow_item.h"
#include "app/ui/foundation/dv_text.h"

namespace dravel {

class DravelController;
struct DravelPalette;

// Opens the notes thread of a resource next to `anchor`.
using WorkflowNotesAction = std::function<void(QWidget* anchor, const QString& type, const QString& id)>;

// Shows the widget's toolTip() in the kit's tooltip while hovered.
void workflowKitTooltip(QWidget* widget, const QString& text);

// A rounded label: optional icon, text in `color` on `fill`, padded 7 by 3
// (4 vertically with `tall`), one line elided at `maxWidth` (0: none).
class WorkflowPill final : public QWidget {
  Q_OBJECT

 public:
  WorkflowPill(QString text, DvTextStyle style, QColor fill, QString icon = {}, int maxWidth = 0,
               bool tall = false, QWidget* parent = nullptr);
  [[nodiscard]] QString text() const { return _text; }
  [[nodiscard]] QColor fill() const { return _fill; }
  [[nodiscard]] QSize sizeHint() const override;
  [[nodiscard]] QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString _text;
  DvTextStyle _style;
  QColor _fill;
  QString _icon;
  int _maxWidth;
  int _padY;
  // The text's width in the font it was last measured in; -1 until measured.
  mutable QFont _measuredFont;
  mutable double _advance = -1;
};

struct WorkflowCellContext {
  const DravelController& controller;
  const DravelPalette& palette;
  // The window's width, for the cells that change at 640.
  double width = 0;
  QDate today;
  WorkflowNotesAction showNotes;
};

[[nodiscard]] QWidget* workflowTypeGlyph(const WorkflowCellContext& c, const WorkflowItem& entry,
                                         const TaskItem* task);
// Null when the due text is not a date.
[[nodiscard]] QWidget* workflowDeadlinePill(const WorkflowCellContext& c, const std::optional<QString>& due);
// The bar with its counts, "Sin tareas", or null. `barWidth` none: the bar fills the width.
[[nodiscard]] QWidget* workflowProgress(const WorkflowCellContext& c, const WorkflowItem& entry,
                                        const TaskItem* task, std::optional<int> barWidth = 56,
                                        bool dense = false);
// The progress and, for tasks, the AI-signal pill below it; null when empty.
[[nodiscard]] QWidget* workflowProgressCell(const WorkflowCellContext& c, const WorkflowItem& entry,
                                            const TaskItem* task, bool progress = true);
// The height of the progress cell's first line; none for a task without shown subtasks.
[[nodiscard]] std::optional<double> workflowProgressLine(const QWidget* context, const WorkflowItem& entry,
                                                         const TaskItem* task);
// The chips in a wrap, or null when there are none.
[[nodiscard]] QWidget* workflowTags(const WorkflowCellContext& c, const WorkflowItem& entry, const TaskItem* task);
[[nodiscard]] QWidget* workflowGroup(const WorkflowCellContext& c, const WorkflowItem& entry);
[[nodiscard]] double workflowChipHeight(const QWidget* context, const WorkflowCellContext& c,
                                        const WorkflowItem& entry);
// The urgency chip of a card.
[[nodiscard]] QWidget* workflowUrgencyChip(const WorkflowCellContext& c, const std::optional<QString>& urgency);
[[nodiscard]] QWidget* workflowNotesButton(const WorkflowCellContext& c, const WorkflowItem& entry);
// The latest-note line in its AI effect host; null without a note.
[[nodiscard]] QWidget* workflowNotesPreview(const WorkflowCellContext& c, const WorkflowItem& entry);

}  // namespace dravel
