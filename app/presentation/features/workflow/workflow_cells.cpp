#include "app/presentation/features/workflow/workflow_cells.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <cmath>

#include "app/presentation/display_values.h"
#include "app/presentation/features/workflow/workflow_view_rules.h"
#include "app/presentation/features/workflow/zen_subtasks_rules.h"
#include "app/presentation/features/workflow/zen_anchored_row.h"
#include "app/state/controller/dravel_controller.h"
#include "app/state/signals/ai_effect_registry.h"
#include "app/ui/ai/dv_ai_effects.h"
#include "app/ui/ai/dv_ai_signal_views.h"
#include "app/ui/ai/dv_ai_text.h"
#include "app/ui/controls/dv_button.h"
#include "app/ui/controls/dv_flow_layout.h"
#include "app/ui/controls/dv_label.h"
#include "app/ui/controls/dv_pressable.h"
#include "app/ui/controls/dv_status.h"
#include "app/ui/foundation/dv_environment.h"
#include "app/ui/foundation/dv_icon.h"
#include "app/ui/foundation/dv_palette.h"
#include "app/ui/overlays/dv_tooltip.h"

namespace dravel {

namespace {

constexpr int kPadX = 7;
constexpr int kPadY = 3;
constexpr double kPillRadius = 6;
constexpr double kChipAlpha = 0.13;
constexpr double kGroupChipAlpha = 0.14;
constexpr int kGroupChipMaxWidth = 200;
constexpr int kChipSpacing = 4;
constexpr double kChipFont = 11.5;
constexpr int kGlyphBox = 24;
constexpr double kGlyphRadius = 7;
constexpr double kGlyphIcon = 14;
constexpr double kDeadlineIcon = 12;
constexpr char kNotesIcon[] = "message-square";
constexpr char kAssistantIcon[] = "sparkles";

// The kit's tooltip with the widget's own tooltip text: one filter shared by
// every widget, not a child of each (a widget's children are walked on each
// render).
class KitTooltip final : public QObject {
 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* widget = static_cast<QWidget*>(watched);
    if (event->type() == QEvent::ToolTip) return true;
    if (event->type() == QEvent::Enter) DvTooltip::showFor(widget, widget->toolTip());
    if (event->type() == QEvent::Leave || event->type() == QEvent::Hide) DvTooltip::hideFor(widget);
    return false;
  }
};

KitTooltip& kitTooltip() {
  static auto* filter = new KitTooltip;
  return *filter;
}

// A rounded box filled with one colour, its icon painted in the middle: no
// child widget, as a long list has one in every row.
class Glyph final : public QWidget {
 public:
  Glyph(QColor fill, QString icon, QColor color) : _fill(fill), _icon(std::move(icon)), _color(color) {
    dvFollowEnvironment(this);
    setFixedSize(kGlyphBox, kGlyphBox);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(_fill);
    painter.drawRoundedRect(QRectF(rect()), kGlyphRadius, kGlyphRadius);
    const double size = DvEnvironment::of(this).px(kGlyphIcon);
    const double side = std::ceil(size);
    const QRectF box(std::floor((width() - side) / 2), std::floor((height() - side) / 2), side, side);
    dvPaintIcon(painter, box, DvIconRef(_icon), size, _color);
  }

 private:
  QColor _fill;
  QString _icon;
  QColor _color;
};

QWidget* wrap(std::vector<QWidget*> items) {
  if (items.empty()) return nullptr;
  auto* box = new QWidget;
  auto* flow = new DvFlowLayout(box, kChipSpacing);
  flow->setContentsMargins(0, 0, 0, 0);
  for (QWidget* item : items) flow->addWidget(item);
  return box;
}

DvTextStyle chipStyle(const QColor& color) { return DvText::make(color, 500, kChipFont); }

bool isTask(const WorkflowItem& entry) { return entry.workflowType == QLatin1String(kWorkflowTypeTask); }

void openNotes(const WorkflowCellContext& c, QWidget* anchor, const WorkflowItem& entry) {
  if (c.showNotes) c.showNotes(anchor, entry.workflowType, entry.id);
}

}  // namespace

void workflowKitTooltip(QWidget* widget, const QString& text) {
  // A later call replaces the text; the filter is installed once.
  widget->setToolTip(text);
  widget->installEventFilter(&kitTooltip());
}

WorkflowPill::WorkflowPill(QString text, DvTextStyle style, QColor fill, QString icon, int maxWidth, bool tall,
                           QWidget* parent)
    : QWidget(parent),
      _text(std::move(text)),
      _style(std::move(style)),
      _fill(fill),
      _icon(std::move(icon)),
      _maxWidth(maxWidth),
      _padY(tall ? kPadY + 1 : kPadY) {
  setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

QSize WorkflowPill::sizeHint() const {
  // Layouts ask many times over; the text is shaped once per font.
  const QFont font = _style.fontFor(this);
  if (_advance < 0 || font != _measuredFont) {
    _measuredFont = font;
    _advance = QFontMetricsF(font).horizontalAdvance(_text);
  }
  double w = _advance + 2 * kPadX;
  if (!_icon.isEmpty()) w += kDeadlineIcon + 4;
  if (_maxWidth > 0) w = std::min<double>(w, _maxWidth);
  return {static_cast<int>(std::ceil(w)), static_cast<int>(std::ceil(_style.lineHeightPx() + 2 * _padY))};
}

QSize WorkflowPill::minimumSizeHint() const { return {2 * kPadX + 12, sizeHint().height()}; }

void WorkflowPill::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(_fill);
  // Given more room than it needs (as a cell of its own), the pill keeps its width at the left.
  const double shownWidth = std::min(width(), sizeHint().width());
  painter.drawRoundedRect(QRectF(0, 0, shownWidth, height()), kPillRadius, kPillRadius);
  double x = kPadX;
  if (!_icon.isEmpty()) {
    const double dpr = devicePixelRatioF();
    const QPixmap pm = DravelIcon::pixmap(_icon, kDeadlineIcon, _style.color, dpr);
    painter.drawPixmap(QPointF(x, (height() - kDeadlineIcon) / 2), pm);
    x += kDeadlineIcon + 4;
  }
  painter.setFont(_style.fontFor(this));
  painter.setPen(_style.color);
  const QRectF box(x, 0, shownWidth - x - kPadX, height());
  painter.drawText(box, Qt::AlignVCenter | Qt::AlignLeft,
                   painter.fontMetrics().elidedText(_text, Qt::ElideRight, static_cast<int>(box.width())));
}

QWidget* workflowTypeGlyph(const WorkflowCellContext& c, const WorkflowItem& entry, const TaskItem* task) {
  const QColor color = workflowTypeColor(c.controller, entry, task, c.palette);
  auto* glyph = new Glyph(dvWithAlpha(color, 0.14), workflowTypeIcon(entry.workflowType), color);
  glyph->setObjectName(QStringLiteral("workflow-glyph-%1-%2").arg(entry.workflowType, entry.id));
  workflowKitTooltip(glyph, workflowTypeName(entry.workflowType));
  return glyph;
}

QWidget* workflowDeadlinePill(const WorkflowCellContext& c, const std::optional<QString>& due) {
  const std::optional<WorkflowDeadline> deadline = workflowDeadline(due, c.today);
  if (!deadline) return nullptr;
  const QColor color = deadline->muted ? c.palette.textMuted : deadline->color;
  const QColor fill = deadline->muted ? c.palette.surfaceHover : dvWithAlpha(color, kChipAlpha);
  auto* pill = new WorkflowPill(deadline->text, DvText::caption(color, 500), fill,
                                workflowDeadlineIconName(deadline->icon));
  pill->setObjectName(QStringLiteral("workflow-deadline"));
  return pill;
}

QWidget* workflowProgress(const WorkflowCellContext& c, const WorkflowItem& entry, const TaskItem* task,
                          std::optional<int> barWidth, bool dense) {
  const std::optional<WorkflowUnits> units = workflowProgressUnits(c.controller, entry, task);
  if (!units) {
    if (isTask(entry)) return nullptr;
    auto* none = new DvLabel(QStringLiteral("Sin tareas"), DvTextRole::caption, DvColorRole::textFaint);
    none->setObjectName(QStringLiteral("workflow-progress-none-%1").arg(entry.id));
    return none;
  }
  auto* box = new QWidget;
  box->setObjectName(QStringLiteral("workflow-progress-%1-%2").arg(entry.workflowType, entry.id));
  auto* row = new QHBoxLayout(box);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  auto* bar = new DvSubtaskProgress;
  bar->setProgress(entry.workflowType + QLatin1Char(':') + entry.id, units->done, units->total);
  bar->setColor(c.palette.accent);
  bar->setTrackColor(c.palette.border);
  bar->setThickness(4);
  if (isTask(entry)) {
    AiEffectRegistry* registry = c.controller._aiEffects.get();
    bar->setEffectMark(AiEffectRegistry::subtaskProgressKey(entry.id), [registry](const QString& key) {
      return registry && registry->take(key) == AiEffectKind::subtaskProgress;
    });
  }
  // The texts keep their width; a bar of a given width gives way in a narrow cell.
  bar->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  if (barWidth) {
    bar->setMinimumWidth(0);
    bar->setMaximumWidth(*barWidth);
  }
  row->addWidget(bar, 1, Qt::AlignVCenter);
  row->addSpacing(dense ? 6 : 8);
  const double size = dense ? 10.5 : 11.5;
  auto* pct = new DvLabel(workflowProgressText(entry, *units, !barWidth), DvTextRole::caption, DvColorRole::textMuted);
  pct->setObjectName(QStringLiteral("workflow-progress-text-") + entry.id);
  pct->setWeight(500);
  pct->setSize(size);
  pct->setMinimumWidth(pct->sizeHint().width());
  row->addWidget(pct, 0, Qt::AlignVCenter);
  if (isTask(entry)) {
    row->addSpacing(5);
    auto* count = new DvLabel(QStringLiteral("%1/%2").arg(units->done).arg(units->total), DvTextRole::caption,
                              DvColorRole::textMuted);
    count->setObjectName(QStringLiteral("workflow-subtasks-count-") + entry.id);
    count->setColor(dvWithAlpha(c.palette.textMuted, 0.72));
    count->setSize(size - 1);
    count->setMinimumWidth(count->sizeHint().width());
    row->addWidget(count, 0, Qt::AlignVCenter);
  }
  if (barWidth) row->addStretch(1);
  workflowKitTooltip(box, workflowProgressTooltip(entry, *units));
  return box;
}

QWidget* workflowProgressCell(const WorkflowCellContext& c, const WorkflowItem& entry, const TaskItem* task,
                              bool progress) {
  const bool hasSubtasks = !zenVisibleSubtaskRefs(task).empty();
  QWidget* part = progress && (!isTask(entry) || hasSubtasks) ? workflowProgress(c, entry, task) : nullptr;
  if (!isTask(entry)) return part;
  auto* column = new QWidget;
  auto* layout = new QVBoxLayout(column);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->setAlignment(Qt::AlignTop | Qt::AlignLeft);
  if (part) layout->addWidget(part);
  auto* pill = new DvAiSignalTaskPill(entry.id, part ? 4 : 0);
  pill->setObjectName(QStringLiteral("workflow-ai-signal-") + entry.id);
  layout->addWidget(pill);
  return column;
}

std::optional<double> workflowProgressLine(const QWidget* context, const WorkflowItem& entry,
                                           const TaskItem* task) {
  if (isTask(entry) && zenVisibleSubtaskRefs(task).empty()) return std::nullopt;
  return zenLineHeight(context, DvText::caption(QColor(), 500));
}

QWidget* workflowTags(const WorkflowCellContext& c, const WorkflowItem& entry, const TaskItem* task) {
  std::vector<QWidget*> chips;
  for (const FocusTag* tag : workflowTagChips(c.controller, entry, task)) {
    const QColor color = parseColor(tag->color);
    chips.push_back(new WorkflowPill(tag->name, chipStyle(color), dvWithAlpha(color, kChipAlpha)));
  }
  return wrap(std::move(chips));
}

QWidget* workflowGroup(const WorkflowCellContext& c, const WorkflowItem& entry) {
  std::vector<QWidget*> chips;
  for (const TaskGroup* group : workflowGroupChips(c.controller, entry)) {
    const QColor color = parseColor(group->color);
    chips.push_back(new WorkflowPill(QStringLiteral("● ") + group->title, chipStyle(color),
                                     dvWithAlpha(color, kGroupChipAlpha), {}, kGroupChipMaxWidth));
  }
  if (const std::optional<QString> sprint = workflowSprintChip(entry)) {
    auto* chip = new WorkflowPill(*sprint, DvText::caption(c.palette.accent, 500), c.palette.accentSoft(), {},
                                  0, true);
    chip->setObjectName(QStringLiteral("workflow-sprint-chip"));
    chips.push_back(chip);
  }
  return wrap(std::move(chips));
}

double workflowChipHeight(const QWidget* context, const WorkflowCellContext& c, const WorkflowItem& entry) {
  const double line = zenLineHeight(context, DvText::caption(QColor(), 500));
  const bool onlySprint = workflowSprintChip(entry) && workflowGroupChips(c.controller, entry).empty();
  return line + (onlySprint ? 8 : 6);
}

QWidget* workflowUrgencyChip(const WorkflowCellContext& c, const std::optional<QString>& urgency) {
  const QColor color = workflowUrgencyColor(urgency, c.palette);
  auto* chip = new WorkflowPill(workflowUrgencyLabel(urgency), DvText::caption(color, 500),
                                dvWithAlpha(color, kChipAlpha));
  chip->setObjectName(QStringLiteral("workflow-urgency"));
  return chip;
}

QWidget* workflowNotesButton(const WorkflowCellContext& c, const WorkflowItem& entry) {
  auto* button = new DvIconButton(QString::fromLatin1(kNotesIcon), {}, QStringLiteral("Notas de ") + entry.title);
  button->setTone(DvTone::neutral);
  button->setBoxSize(28);
  button->setIconSize(15);
  button->setFilled(false);
  button->setObjectName(QStringLiteral("workflow-notes-") + entry.id);
  // A missing notes presenter leaves the button disabled.
  if (c.showNotes) {
    const WorkflowNotesAction show = c.showNotes;
    const WorkflowItem copy = entry;
    button->setOnPressed([button, show, copy] { show(button, copy.workflowType, copy.id); });
  }
  return button;
}

QWidget* workflowNotesPreview(const WorkflowCellContext& c, const WorkflowItem& entry) {
  const std::optional<WorkflowNoteLine> note = workflowNoteLine(entry, c.width);
  if (!note) return nullptr;
  auto* row = new DvPressable;
  row->setObjectName(QStringLiteral("workflow-note-") + entry.id);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 6, 0, 2);
  layout->setSpacing(0);
  auto* icon = new DravelIcon(QString::fromLatin1(note->agent ? kAssistantIcon : kNotesIcon), 13, c.palette.textFaint);
  layout->addWidget(icon);
  layout->addSpacing(6);
  const auto separator = [&] {
    layout->addSpacing(4);
    layout->addWidget(new DvLabel(QStringLiteral("·"), DvTextRole::small, DvColorRole::textFaint));
    layout->addSpacing(4);
  };
  auto* author = new DvLabel(note->author, DvTextRole::small, DvColorRole::textMuted);
  author->setWeight(500);
  author->setMaxLines(2);
  // Author and date take what they need (up to their share); the note text the rest.
  author->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
  layout->addWidget(author, 0);
  if (!note->date.isEmpty()) {
    separator();
    auto* date = new DvLabel(note->date, DvTextRole::small, DvColorRole::textFaint);
    date->setMaxLines(2);
    date->setObjectName(QStringLiteral("workflow-note-date"));
    date->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    layout->addWidget(date, 0);
  }
  separator();
  auto* text = new DvAiText(note->text, DvText::small(c.palette.textFaint), 1);
  layout->addWidget(text, 1);
  if (c.showNotes) {
    const WorkflowNotesAction show = c.showNotes;
    const WorkflowItem copy = entry;
    row->setOnTap([row, show, copy] { show(row, copy.workflowType, copy.id); });
  }
  return new DvAiEffectHost(c.controller._aiEffects.get(),
                            AiEffectRegistry::notePreviewKey(entry.workflowType, entry.id), row, 4,
                            QPointF(1, -1));
}

}  // namespace dravel
