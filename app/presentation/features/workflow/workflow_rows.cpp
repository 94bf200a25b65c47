#include "app/presentation/features/workflow/workflow_rows.h"

#include <QHBoxLayout>
#include <algorithm>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

#include "app/platform/diagnostics.h"
#include "app/presentation/features/workflow/workflow_drag.h"
#include "app/presentation/features/workflow/workflow_operations.h"
#include "app/presentation/features/workflow/workflow_view.h"
#include "app/presentation/features/workflow/workflow_view_rules.h"
#include "app/presentation/features/workflow/zen_anchored_row.h"
#include "app/presentation/features/workflow/zen_subtasks.h"
#include "app/presentation/features/workflow/zen_subtasks_rules.h"
#include "app/state/controller/dravel_controller.h"
#include "app/ui/ai/dv_ai_signal.h"
#include "app/ui/ai/dv_ai_text.h"
#include "app/ui/controls/dv_flow_layout.h"
#include "app/ui/controls/dv_label.h"
#include "app/ui/controls/dv_pressable.h"
#include "app/ui/controls/dv_surface.h"
#include "app/ui/foundation/dv_palette.h"
#include "app/ui/foundation/dv_tokens.h"

namespace dravel {

namespace {

using Col = WorkflowRowColumns;

constexpr int kMinHeight = 48;
constexpr int kInsetY = 4;
constexpr int kHeaderPadY = 8;
// The type glyph's box: the table row centres its chevron on it.
constexpr double kGlyphLine = 24;
constexpr double kRowIndent = 38;
constexpr double kNarrowTitleTop = 4;
constexpr int kNarrowHandle = 24;
constexpr int kNarrowChips = 4;
constexpr int kCellTop = 4;
// The plain slot kept between glyph and title when the screen offers no chevron.
constexpr int kPlainTitleGap = 29;

QWidget* fixedGap(int width) {
  auto* gap = new QWidget;
  gap->setFixedSize(width, 0);
  gap->setAttribute(Qt::WA_TransparentForMouseEvents);
  return gap;
}

bool isTask(const WorkflowItem& entry) { return entry.workflowType == QLatin1String(kWorkflowTypeTask); }

// A cell of a fixed width under `key`: `child` itself made that wide, or an
// empty box; a keyed child as wide as the cell keeps its own key.
// No wrapper: every widget of a row costs on each frame of a long list.
QWidget* fixedCell(QWidget* child, int width, const QString& key) {
  if (child) {
    // A keyed child already as wide as its cell is the cell.
    if (!child->objectName().isEmpty() && child->minimumWidth() == width &&
        child->maximumWidth() == width)
      return child;
    auto* holder = child;
    // A wrapper only where the child keeps a key of its own.
    if (!child->objectName().isEmpty()) {
      holder = new QWidget;
      auto* layout = new QHBoxLayout(holder);
      layout->setContentsMargins(0, 0, 0, 0);
      layout->addWidget(child, 0, Qt::AlignLeft | Qt::AlignVCenter);
    }
    holder->setObjectName(key);
    holder->setFixedWidth(width);
    return holder;
  }
  auto* cell = new QWidget;
  cell->setObjectName(key);
  cell->setFixedWidth(width);
  return cell;
}

// The frame: the selection's soft accent, the row line above all rows but the
// first. It is opaque on the list's surface, so a row gliding past another
// hides it; the surface's outline and round corners show around it.
class RowFrame final : public QWidget {
 public:
  RowFrame(bool selected, bool first, bool last) : _selected(selected), _lineAbove(!first), _last(last) {
    setProperty("selected", selected);
    setProperty("lineAbove", _lineAbove);
    setMinimumHeight(kMinHeight);
  }
  [[nodiscard]] bool hasHeightForWidth() const override { return layout() && layout()->hasHeightForWidth(); }
  [[nodiscard]] int heightForWidth(int width) const override {
    return std::max(kMinHeight, layout() ? layout()->totalHeightForWidth(width) : kMinHeight);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    const DravelPalette& palette = DravelPalette::of(this);
    const double border = DvTokens::px(this, 1);
    const QRectF box = QRectF(rect()).adjusted(border, _lineAbove ? 0 : border, -border, _last ? -border : 0);
    const double radius = DvTokens::px(this, DvTokens::rLg) - border;
    QPainterPath backdrop;
    backdrop.setFillRule(Qt::WindingFill);
    backdrop.addRoundedRect(box, radius, radius);
    // Square where the row meets its neighbours.
    if (_lineAbove) backdrop.addRect(box.adjusted(0, 0, 0, -box.height() / 2));
    if (!_last) backdrop.addRect(box.adjusted(0, box.height() / 2, 0, 0));
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(backdrop, palette.surface);
    painter.setRenderHint(QPainter::Antialiasing, false);
    if (_selected) painter.fillRect(rect(), palette.accentSoft());
    if (_lineAbove) painter.fillRect(QRect(0, 0, width(), 1), palette.rowLine());
  }

 private:
  bool _selected;
  bool _lineAbove;
  bool _last;
};

// The line under the list's header, in the row line's colour.
class RuleLine final : public QWidget {
 public:
  RuleLine() { setFixedHeight(1); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), DravelPalette::of(this).rowLine());
  }
};

// The tap surface: a tap activates the entry, a long press runs the row's long press.
class RowTap final : public DvPressable {
 public:
  explicit RowTap(QWidget* child) {
    setObjectName(QStringLiteral("workflow-row-tap"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(child);
  }
  [[nodiscard]] bool hasHeightForWidth() const override { return layout()->hasHeightForWidth(); }
  [[nodiscard]] int heightForWidth(int width) const override { return layout()->totalHeightForWidth(width); }
};

// The title text inside the signal title: pills beside it only when asked.
QWidget* titleView(const WorkflowRowContext& c, const WorkflowItem& entry, int maxLines, bool pills) {
  auto* text = new DvAiText(entry.title, DvText::body(c.cells.palette.text, 500), maxLines);
  text->setObjectName(QStringLiteral("workflow-title-") + entry.id);
  auto* title = new DvAiSignalTitle(isTask(entry) ? std::optional<QString>(entry.id) : std::nullopt, std::nullopt,
                                    entry.title, text, &c.entry.host.controller().taskSignals(), pills);
  title->setObjectName(QStringLiteral("workflow-row-title-") + entry.id);
  title->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  return title;
}

// The glyph's right side: the screen's chevron slot, or a plain one of its width.
void addTitleGap(QBoxLayout* line, const WorkflowRowContext& c, const WorkflowItem& entry, const TaskItem* task,
                 double lineHeight, double top) {
  std::vector<QWidget*> gap = c.entry.host.zenTitleGap(entry, task, lineHeight, top, c.keptChevron);
  if (c.keptChevron && std::find(gap.begin(), gap.end(), c.keptChevron) == gap.end()) c.keptChevron->deleteLater();
  if (gap.empty()) {
    line->addSpacing(kPlainTitleGap);
    return;
  }
  for (QWidget* part : gap) {
    // A bare spacer becomes room in the layout: every widget of a row costs on each frame of a long list.
    if (!qobject_cast<ZenSubtasksChevron*>(part) && part->metaObject() == &QWidget::staticMetaObject &&
        part->children().isEmpty() && part->minimumWidth() == part->maximumWidth()) {
      line->addSpacing(part->minimumWidth());
      delete part;
      continue;
    }
    line->addWidget(part, 0, Qt::AlignTop);
    part->show();
  }
}

// The task's subtask list in the gap marker that carries its opening to the row.
QWidget* subtasks(const WorkflowRowContext& c, const WorkflowItem& entry, const TaskItem* task, double indent) {
  ZenSubtasks* list = c.entry.host.zenSubtasks(entry, task, indent, c.keptList);
  if (c.keptList && list != c.keptList) c.keptList->deleteLater();
  if (!list) return nullptr;
  auto* gap = new ZenRowGap(list, list->curve());
  list->show();
  gap->setObjectName(QStringLiteral("workflow-row-subtasks-") + entry.id);
  QObject::connect(list, &ZenSubtasks::curveChanged, gap, [gap](double curve) { gap->setProgress(curve); });
  return gap;
}

// The row's drop target moves a dropped ref before or after this entry.
void addDrop(QWidget* row, const WorkflowRowContext& c, const WorkflowItem& entry) {
  QPointer<QWidget> view = c.entry.view;
  WorkflowOperations* operations = &c.entry.operations;
  const WorkflowRef target = workflowRef(entry);
  new WorkflowDrop(row, c.enabled, [view, operations, target](const WorkflowRef& ref, bool after) {
    if (!view) return;
    startCaught(operations->moveWorkflow(ref, target, after), "workflow move");
  });
}

QWidget* wideContent(const WorkflowRowContext& c, int index, const WorkflowItem& entry, const TaskItem* task,
                     const std::vector<const WorkflowItem*>& list) {
  const WorkflowRowCells shown = workflowRowCells(c.cells.width, c.hiddenColumns);
  const QWidget* context = c.entry.view;
  auto* row = new ZenAnchoredRow;
  row->setObjectName(QStringLiteral("workflow-row-cells-") + entry.id);
  row->setSpacing(Col::kGap);

  row->addCell(fixedCell(workflowHandle(c.entry, index, entry, list), Col::kHandle,
                         QStringLiteral("workflow-row-handle-") + entry.id));

  auto* body = new QWidget;
  body->setObjectName(QStringLiteral("workflow-row-body-") + entry.id);
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  // The title line lays out glyph, gap and title itself: no box inside it.
  auto* titleLine = new ZenRowLine(nullptr);
  titleLine->setObjectName(QStringLiteral("workflow-row-line-") + entry.id);
  auto* line = new QHBoxLayout(titleLine);
  line->setContentsMargins(0, 0, 0, 0);
  line->setSpacing(0);
  line->addWidget(workflowTypeGlyph(c.cells, entry, task), 0, Qt::AlignTop);
  addTitleGap(line, c, entry, task, kGlyphLine, 0);
  line->addWidget(titleView(c, entry, 1, shown.titlePills), 1, Qt::AlignVCenter);
  column->addWidget(titleLine);
  if (entry.noteText && !entry.noteText->isEmpty())
    if (QWidget* note = workflowNotesPreview(c.cells, entry)) column->addWidget(note);
  if (QWidget* list = subtasks(c, entry, task, kRowIndent)) column->addWidget(list);
  if (shown.tags)
    if (QWidget* tags = workflowTags(c.cells, entry, task)) {
      column->addSpacing(kCellTop);
      column->addWidget(tags);
    }
  if (shown.compactProgress || shown.compactDue) {
    QWidget* progress = shown.compactProgress ? workflowProgressCell(c.cells, entry, task) : nullptr;
    const QString progressKey = QStringLiteral("workflow-row-progress-") + entry.id;
    // A task without subtasks has only its signal pill there, often nothing: at its own
    // width after the deadline, so the deadline does not stand past an empty cell.
    const bool barless = progress && isTask(entry) && zenVisibleSubtaskRefs(task).empty();
    if (barless)
      progress->setObjectName(progressKey);
    else if (progress)
      progress = fixedCell(progress, Col::kProgress, progressKey);
    QWidget* due = shown.compactDue && task ? workflowDeadlinePill(c.cells, task->dueDate) : nullptr;
    if (progress || due) {
      auto* wrap = new QWidget;
      wrap->setObjectName(QStringLiteral("workflow-row-compact-") + entry.id);
      auto* flow = new DvFlowLayout(wrap, Col::kGap);
      flow->setContentsMargins(0, kCellTop, 0, 0);
      if (progress && !barless) flow->addWidget(progress);
      if (due) {
        due->setObjectName(QStringLiteral("workflow-row-due-") + entry.id);
        flow->addWidget(due);
      }
      if (barless) flow->addWidget(progress);
      column->addWidget(wrap);
    }
  }
  row->addCell(body, {.body = true});

  if (shown.group) {
      row->addCell(fixedCell(workflowGroup(c.cells, entry), Col::kGroup, QStringLiteral("workflow-row-group-") + entry.id),
                 {.lineHeight = workflowChipHeight(context, c.cells, entry)});
  }
  if (shown.progress) {
      row->addCell(fixedCell(workflowProgressCell(c.cells, entry, task), Col::kProgress,
                           QStringLiteral("workflow-row-progress-") + entry.id),
                 {.lineHeight = workflowProgressLine(context, entry, task)});
  }
  if (shown.due) {
    // The pill is its own cell, drawn at its width at the cell's left.
    QWidget* due = task ? workflowDeadlinePill(c.cells, task->dueDate) : nullptr;
    const QString key = QStringLiteral("workflow-row-due-") + entry.id;
    if (due) {
      due->setObjectName(key);
      due->setFixedWidth(Col::kDue);
    }
    row->addCell(fixedCell(due, Col::kDue, key));
  }
  auto* actions = new QWidget;
  actions->setObjectName(QStringLiteral("workflow-row-actions-") + entry.id);
  actions->setFixedWidth(shown.status ? Col::kActions : Col::kActionsNoStatus);
  auto* buttons = new QHBoxLayout(actions);
  buttons->setContentsMargins(0, 0, 0, 0);
  buttons->setSpacing(0);
  buttons->addStretch(1);
  if (shown.status)
    if (QWidget* status = c.entry.operations.entryStatus(entry, actions)) buttons->addWidget(status);
  buttons->addWidget(workflowNotesButton(c.cells, entry));
  buttons->addWidget(workflowMenu(c.entry, entry, list, index));
  row->addCell(actions);
  return row;
}

}  // namespace

WorkflowRowCells workflowRowCells(double width, const QSet<QString>& hidden) {
  WorkflowRowCells cells;
  cells.compact = width < kWorkflowRowCompact;
  const bool progress = !hidden.contains(QStringLiteral("progress"));
  const bool due = !hidden.contains(QStringLiteral("due"));
  cells.group = !hidden.contains(QStringLiteral("group"));
  cells.progress = progress && !cells.compact;
  cells.due = due && !cells.compact;
  cells.status = !hidden.contains(QStringLiteral("status"));
  cells.tags = !hidden.contains(QStringLiteral("tags"));
  cells.compactProgress = cells.compact && progress;
  cells.compactDue = cells.compact && due;
  cells.titlePills = !progress;
  return cells;
}

WorkflowListSurface::WorkflowListSurface(QWidget* rows, QWidget* parent) : QWidget(parent), _rows(rows) {
  setObjectName(QStringLiteral("workflow-list"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* inner = new QWidget;
  auto* column = new QVBoxLayout(inner);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  _header = new QWidget;
  _header->setObjectName(QStringLiteral("workflow-list-header"));
  auto* line = new QHBoxLayout(_header);
  line->setContentsMargins(Col::kInsetWide, kHeaderPadY, Col::kInsetWide, kHeaderPadY);
  line->setSpacing(0);
  const auto label = [](const QString& text, const QString& key, int width) {
    auto* made = new DvLabel(text, DvTextRole::overline, DvColorRole::textFaint);
    made->setMaxLines(1);
    made->setObjectName(key);
    if (width > 0) made->setFixedWidth(width);
    return made;
  };
  line->addWidget(label(QStringLiteral("#"), QStringLiteral("workflow-list-header-number"), Col::kHandle));
  line->addWidget(fixedGap(Col::kGap));
  auto* title = label(QStringLiteral("Título"), QStringLiteral("workflow-list-header-title"), 0);
  title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  line->addWidget(title, 1);
  _groupGap = fixedGap(Col::kGap);
  line->addWidget(_groupGap);
  _group = label(QStringLiteral("Grupo"), QStringLiteral("workflow-list-header-group"), Col::kGroup);
  line->addWidget(_group);
  _progressGap = fixedGap(Col::kGap);
  line->addWidget(_progressGap);
  _progress = label(QStringLiteral("Progreso"), QStringLiteral("workflow-list-header-progress"), Col::kProgress);
  line->addWidget(_progress);
  _dueGap = fixedGap(Col::kGap);
  line->addWidget(_dueGap);
  _due = label(QStringLiteral("Vencimiento"), QStringLiteral("workflow-list-header-due"), Col::kDue);
  line->addWidget(_due);
  line->addWidget(fixedGap(Col::kGap));
  _actions = label(QString(), QStringLiteral("workflow-list-header-actions"), Col::kActions);
  line->addWidget(_actions);
  column->addWidget(_header);
  auto* rule = new RuleLine;
  rule->setObjectName(QStringLiteral("workflow-list-header-rule"));
  column->addWidget(rule);
  column->addWidget(_rows);
  _surface = new DvSurface(inner, 0);
  outer->addWidget(_surface);
}

void WorkflowListSurface::sync(double width, const QSet<QString>& hidden) {
  const bool shown = width >= kWorkflowRowWide;
  const WorkflowRowCells cells = workflowRowCells(width, hidden);
  _header->setVisible(shown);
  if (QWidget* rule = findChild<QWidget*>(QStringLiteral("workflow-list-header-rule"))) rule->setVisible(shown);
  _group->setVisible(cells.group);
  _groupGap->setVisible(cells.group);
  _progress->setVisible(cells.progress);
  _progressGap->setVisible(cells.progress);
  _due->setVisible(cells.due);
  _dueGap->setVisible(cells.due);
  _actions->setText(cells.status ? QStringLiteral("Estado / Acciones") : QStringLiteral("Acciones"));
  _actions->setFixedWidth(cells.status ? Col::kActions : Col::kActionsNoStatus);
}

QWidget* workflowMobileContent(const WorkflowRowContext& c, int index, const WorkflowItem& entry,
                               const TaskItem* task, const std::vector<const WorkflowItem*>& list) {
  const QSet<QString>& hidden = c.hiddenColumns;
  const QWidget* context = c.entry.view;
  auto* content = new QWidget;
  content->setObjectName(QStringLiteral("workflow-row-narrow-") + entry.id);
  auto* line = new QHBoxLayout(content);
  line->setContentsMargins(0, 0, 0, 0);
  line->setSpacing(0);
  auto* handleCell = fixedCell(workflowHandle(c.entry, index, entry, list, {.vertical = true, .width = kNarrowHandle}),
                               kNarrowHandle, QStringLiteral("workflow-row-handle-") + entry.id);
  line->addWidget(handleCell, 0, Qt::AlignTop);
  line->addSpacing(Col::kGap);
  line->addWidget(workflowTypeGlyph(c.cells, entry, task), 0, Qt::AlignTop);
  const double titleLine = zenLineHeight(context, DvText::body(c.cells.palette.text, 500));
  auto* gapBox = new QHBoxLayout;
  gapBox->setSpacing(0);
  addTitleGap(gapBox, c, entry, task, titleLine, kNarrowTitleTop);
  line->addLayout(gapBox);

  auto* column = new QVBoxLayout;
  column->setContentsMargins(0, static_cast<int>(kNarrowTitleTop), 0, 0);
  column->setSpacing(0);
  column->addWidget(titleView(c, entry, 2, false));
  if (entry.noteText && !entry.noteText->isEmpty())
    if (QWidget* note = workflowNotesPreview(c.cells, entry)) column->addWidget(note);
  if (QWidget* subtaskList = subtasks(c, entry, task, 0)) column->addWidget(subtaskList);
  auto* chips = new QWidget;
  chips->setObjectName(QStringLiteral("workflow-row-chips-") + entry.id);
  auto* flow = new DvFlowLayout(chips, kNarrowChips);
  flow->setContentsMargins(0, kCellTop, 0, 0);
  if (!hidden.contains(QStringLiteral("tags")))
    if (QWidget* tags = workflowTags(c.cells, entry, task)) flow->addWidget(tags);
  if (!hidden.contains(QStringLiteral("group")))
    if (QWidget* groups = workflowGroup(c.cells, entry)) flow->addWidget(groups);
  if (!hidden.contains(QStringLiteral("due")) && task && task->dueDate)
    if (QWidget* due = workflowDeadlinePill(c.cells, task->dueDate)) {
      due->setObjectName(QStringLiteral("workflow-row-due-") + entry.id);
      flow->addWidget(due);
    }
  const QString& type = entry.workflowType;
  const bool counts = type == QLatin1String(kWorkflowTypeGroup) || type == QLatin1String(kWorkflowTypeSprint);
  const bool subtasksShown = isTask(entry) && task && !zenVisibleSubtasks(*task).empty();
  QWidget* progress = nullptr;
  if ((!hidden.contains(QStringLiteral("progress")) && counts) || subtasksShown)
    progress = workflowProgressCell(c.cells, entry, task);
  else if (isTask(entry))
    progress = workflowProgressCell(c.cells, entry, task, false);
  if (progress) {
    // The bar of a group or sprint keeps its own key.
    if (progress->objectName().isEmpty()) progress->setObjectName(QStringLiteral("workflow-row-progress-") + entry.id);
    flow->addWidget(progress);
  }
  if (flow->count() > 0)
    column->addWidget(chips);
  else
    delete chips;
  line->addLayout(column, 1);

  auto* end = new QHBoxLayout;
  end->setContentsMargins(Col::kGap, 0, 0, 0);
  end->setSpacing(0);
  if (!hidden.contains(QStringLiteral("status")))
    if (QWidget* status = c.entry.operations.entryStatus(entry, content)) end->addWidget(status, 0, Qt::AlignTop);
  end->addWidget(workflowMobileMenu(c.entry, entry, list, index), 0, Qt::AlignTop);
  end->addWidget(workflowRemoveButton(c.entry, entry), 0, Qt::AlignTop);
  auto* endBox = new QWidget;
  endBox->setObjectName(QStringLiteral("workflow-row-actions-") + entry.id);
  endBox->setLayout(end);
  line->addWidget(endBox, 0, Qt::AlignTop);
  return content;
}

QWidget* workflowRow(const WorkflowRowContext& c, int index, const WorkflowItem& entry, const TaskItem* task,
                     const std::vector<const WorkflowItem*>& list) {
  const bool wide = c.cells.width >= kWorkflowRowWide;
  auto* frame = new RowFrame(c.selected, index == 0, index + 1 == static_cast<int>(list.size()));
  frame->setObjectName(QStringLiteral("workflow-row-") + entry.workflowType + QLatin1Char(':') + entry.id);
  auto* layout = new QVBoxLayout(frame);
  const int inset = wide ? Col::kInsetWide : Col::kInsetNarrow;
  layout->setContentsMargins(inset, kInsetY, inset, kInsetY);
  layout->setSpacing(0);
  layout->addWidget(wide ? wideContent(c, index, entry, task, list) : workflowMobileContent(c, index, entry, task, list));

  QWidget* host = workflowAiHost(c.entry, entry, frame, QPointF(0, 0), 0);
  auto* tap = new RowTap(host);
  tap->setOnTap(c.onTap);
  const WorkflowEntryContext controls = c.entry;
  const WorkflowItem copy = entry;
  QPointer<RowTap> anchor(tap);
  tap->setOnLongPress([controls, copy, anchor] {
    if (!controls.view || !anchor) return;
    const TaskItem* now =
        isTask(copy) ? controls.host.controller().tasks.byId(copy.id) : nullptr;
    workflowLongPress(controls, copy, now, anchor);
  });
  QWidget* menu = workflowTaskMenu(c.entry, entry, task, tap);
  auto* slop = new ZenTapSlopHost(menu);
  slop->setObjectName(QStringLiteral("workflow-row-host-") + entry.id);
  addDrop(slop, c, entry);
  return slop;
}

}  // namespace dravel
