#include "app/presentation/features/focus/focus_card.h"

#include <QApplication>
#include <QDate>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "app/presentation/display_values.h"
#include "app/presentation/features/canvas/canvas_model.h"
#include "app/presentation/features/focus/focus_rules.h"
#include "app/presentation/features/task_drag/task_drag.h"
#include "app/state/controller/dravel_controller.h"
#include "app/ui/controls/dv_flow_layout.h"
#include "app/ui/controls/dv_label.h"
#include "app/ui/foundation/dv_palette.h"

namespace dravel {

namespace {

constexpr QRgb kWarning = 0xFFC98A1B;
constexpr QRgb kRed = 0xFFD0443A;

// A small rounded chip of text on a tinted fill.
class FocusChip final : public QWidget {
 public:
  FocusChip(QString text, QColor fill, QColor ink, QWidget* parent = nullptr)
      : QWidget(parent), _text(std::move(text)), _fill(fill), _ink(ink) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }
  [[nodiscard]] QSize sizeHint() const override {
    QFont f = font();
    f.setPixelSize(11);
    f.setWeight(QFont::Medium);
    return {std::min(180, QFontMetrics(f).horizontalAdvance(_text) + 16), 20};
  }

 protected:
  // The font arrives with the parent: the size follows it.
  void changeEvent(QEvent* event) override {
    if (event->type() == QEvent::FontChange || event->type() == QEvent::ParentChange) updateGeometry();
    QWidget::changeEvent(event);
  }
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(_fill);
    p.drawRoundedRect(rect(), 6, 6);
    QFont f = font();
    f.setPixelSize(11);
    f.setWeight(QFont::Medium);
    p.setFont(f);
    p.setPen(_ink);
    p.drawText(rect().adjusted(7, 0, -7, 0), Qt::AlignVCenter | Qt::AlignLeft,
               QFontMetrics(f).elidedText(_text, Qt::ElideRight, width() - 14));
  }

 private:
  QString _text;
  QColor _fill, _ink;
};

// The first assignee's letter in a 20 px circle.
class FocusAvatar final : public QWidget {
 public:
  FocusAvatar(const FocusAssignee& who, QWidget* parent = nullptr)
      : QWidget(parent), _letter(assigneeInitial(who)) {
    setFixedSize(20, 20);
    setToolTip(who.name.isEmpty() ? who.email : who.name);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    const DravelPalette& palette = DravelPalette::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(palette.accentSoft());
    p.drawEllipse(rect());
    QFont f = font();
    f.setPixelSize(10);
    f.setBold(true);
    p.setFont(f);
    p.setPen(palette.accent);
    p.drawText(rect(), Qt::AlignCenter, _letter);
  }

 private:
  QString _letter;
};

DvLabel* caption(const QString& text, const QColor& color, QWidget* parent) {
  auto* label = new DvLabel(text, DvTextRole::caption, DvColorRole::textMuted, parent);
  label->setColor(color);
  label->setAttribute(Qt::WA_TransparentForMouseEvents);
  return label;
}

QColor towardWhite(const QColor& color, double amount) {
  return QColor::fromRgbF(color.redF() + (1 - color.redF()) * amount, color.greenF() + (1 - color.greenF()) * amount,
                          color.blueF() + (1 - color.blueF()) * amount);
}

// Shows the notes thread of the task when pressed.
class FocusNoteBox final : public DvPressable {
 public:
  using DvPressable::DvPressable;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(DravelPalette::of(this).surfaceHover);
    p.drawRoundedRect(rect(), 4, 4);
  }
};

}  // namespace

std::optional<FocusNotePreview> focusNotePreview(const DravelController& controller, const QString& taskId) {
  const std::optional<WorkflowNote> note = controller.latestNote(QStringLiteral("task"), taskId);
  std::optional<WorkflowItem> entry;
  if (!note) entry = controller.workflowEntry(QStringLiteral("task"), taskId);
  const QString text = (note ? note->content : entry ? entry->noteText.value_or(QString()) : QString()).trimmed();
  if (text.isEmpty()) return std::nullopt;
  FocusNotePreview preview;
  preview.text = text;
  const QString kind = note ? note->originKind : entry ? entry->noteOriginKind.value_or(QString()) : QString();
  preview.agent = kind == QLatin1String("agent");
  if (preview.agent) {
    preview.author = QStringLiteral("IA de Olmar");
  } else if (note && note->authorName) {
    preview.author = *note->authorName;
  } else if (note && note->authorEmail) {
    preview.author = *note->authorEmail;
  } else if (entry && entry->noteAuthor) {
    preview.author = *entry->noteAuthor;
  } else {
    preview.author = QStringLiteral("Usuario");
  }
  const std::optional<QString> date = note ? note->createdAt : entry ? entry->noteCreatedAt : std::nullopt;
  preview.date = date ? focusNoteDate(*date) : QString();
  return preview;
}

FocusCard::FocusCard(DravelController& controller, const TaskItem& task, FocusCardOptions options, QWidget* parent)
    : DvPressable(parent), _controller(controller), _task(task), _options(std::move(options)) {
  setObjectName(QStringLiteral("focus-card-") + task.id);
  setSemanticLabel(task.title);
  setOnTap([] {});
  const DravelPalette& palette = DravelPalette::of(this);
  const bool handle = taskDragHandleVisible(controller, task);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(handle ? 3 : 11, 10, 11, 10);
  column->setSpacing(8);

  auto* titleRow = new QHBoxLayout;
  titleRow->setSpacing(6);
  if (handle) titleRow->addWidget(new TaskDragHandle(controller, task, 24), 0, Qt::AlignTop);
  auto* title = new DvLabel(task.title, DvTextRole::body, DvColorRole::text);
  title->setWeight(QFont::Medium);
  title->setMaxLines(3);
  title->setAttribute(Qt::WA_TransparentForMouseEvents);
  const bool completed = task.status == QLatin1String(kStatusCompleted);
  if (completed) {
    title->setColorRole(DvColorRole::textFaint);
    title->setStrike(palette.textFaint);
  }
  titleRow->addWidget(title, 1, Qt::AlignTop);
  if (_options.statusPicker) titleRow->addWidget(_options.statusPicker(task, this), 0, Qt::AlignTop);
  column->addLayout(titleRow);

  if (task.isBlocked) {
    auto* banner = new QWidget;
    banner->setObjectName(QStringLiteral("focus-blocked"));
    banner->setAttribute(Qt::WA_StyledBackground);
    QColor fill = QColor::fromRgba(kWarning);
    fill.setAlphaF(0.1);
    banner->setStyleSheet(QStringLiteral("#focus-blocked{background:%1;border-radius:6px;}").arg(fill.name(QColor::HexArgb)));
    auto* row = new QHBoxLayout(banner);
    row->setContentsMargins(8, 5, 8, 5);
    const QString reason = task.blockingReason.value_or(QString()).trimmed();
    auto* text = caption(reason.isEmpty() ? QStringLiteral("Bloqueada") : reason, QColor::fromRgba(kWarning), banner);
    text->setMaxLines(2);
    row->addWidget(text);
    column->addWidget(banner);
  }

  std::vector<const FocusTag*> tags;
  for (const QString& id : task.tagIds)
    if (const FocusTag* tag = controller.tags.byId(id)) tags.push_back(tag);
  const Sprint* sprint =
      !_options.sprintChosen && task.sprintId ? controller.sprints.byId(*task.sprintId) : nullptr;
  const bool inWorkflow = controller.workflowItems.find([&](const WorkflowItem& item) {
    return item.workflowType == QLatin1String("task") && item.id == task.id;
  }) != nullptr;
  if (!tags.empty() || sprint || inWorkflow) {
    auto* chips = new QWidget;
    auto* flow = new DvFlowLayout(chips, 5);
    flow->setContentsMargins(0, 0, 0, 0);
    const bool dark = palette.isDark;
    for (std::size_t i = 0; i < tags.size() && i < 3; ++i) {
      const QColor color = parseColor(tags[i]->color);
      QColor fill = color;
      fill.setAlphaF(0.14);
      flow->addWidget(new FocusChip(tags[i]->name, fill, dark ? towardWhite(color, 0.35) : color));
    }
    if (tags.size() > 3)
      flow->addWidget(new FocusChip(QStringLiteral("+%1").arg(tags.size() - 3), palette.text, palette.bg));
    if (inWorkflow)
      flow->addWidget(new FocusChip(QStringLiteral("En flujo de trabajo"), palette.surfaceHover, palette.textMuted));
    if (sprint) flow->addWidget(new FocusChip(sprint->name, palette.text, palette.bg));
    chips->setAttribute(Qt::WA_TransparentForMouseEvents);
    column->addWidget(chips);
  }

  std::vector<QWidget*> meta;
  if (task.dueDate) {
    const bool overdue = taskOverdue(task, QDate::currentDate());
    meta.push_back(caption(dateLabel(*task.dueDate), overdue ? QColor::fromRgba(kRed) : palette.textMuted, nullptr));
  }
  if (task.urgency == QLatin1String("critical"))
    meta.push_back(caption(QStringLiteral("Crítica"), QColor::fromRgba(kRed), nullptr));
  else if (task.urgency == QLatin1String("high"))
    meta.push_back(caption(QStringLiteral("Alta"), QColor::fromRgba(kWarning), nullptr));
  if (task.subtasks && !task.subtasks->empty()) {
    int done = 0;
    for (const Subtask& s : *task.subtasks) done += s.status == QLatin1String(kStatusCompleted) ? 1 : 0;
    meta.push_back(caption(QStringLiteral("%1/%2").arg(done).arg(task.subtasks->size()), palette.textMuted, nullptr));
  }
  if (!meta.empty() || !task.assignees.empty()) {
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    for (QWidget* item : meta) row->addWidget(item);
    row->addStretch(1);
    if (!task.assignees.empty()) row->addWidget(new FocusAvatar(task.assignees.front()));
    column->addLayout(row);
  }

  if (const auto preview = focusNotePreview(controller, task.id)) {
    auto* box = new FocusNoteBox;
    box->setObjectName(QStringLiteral("focus-note-") + task.id);
    const QString id = task.id;
    auto notes = _options.showNotes;
    box->setOnTap([box, notes, id] {
      if (notes) notes(box, QStringLiteral("task"), id);
    });
    auto* inner = new QVBoxLayout(box);
    inner->setContentsMargins(8, 6, 8, 6);
    inner->setSpacing(2);
    auto* author = caption(preview->author + (preview->date.isEmpty() ? QString() : QStringLiteral(" · ") + preview->date),
                           palette.textMuted, box);
    author->setWeight(QFont::Medium);
    inner->addWidget(author);
    auto* text = caption(preview->text, palette.textMuted, box);
    text->setMaxLines(2);
    inner->addWidget(text);
    column->addWidget(box);
  }

  new TaskDraggable(controller, task, this);
  TaskMenuRegionOptions menu = _options.menu;
  menu.onSelect = [toggle = _options.toggle, task] {
    if (toggle) toggle(task);
  };
  menu.selected = _options.selected;
  menu.windowNeedsAlt = true;
  new TaskContextMenuRegion(this, controller, task, std::move(menu));
}

int FocusCard::heightForWidth(int width) const { return layout()->heightForWidth(width); }

QSize FocusCard::sizeHint() const { return layout()->sizeHint(); }

void FocusCard::tapped() {
  const Qt::KeyboardModifiers mods = QApplication::keyboardModifiers();
  const bool command = mods & (Qt::ControlModifier | Qt::MetaModifier);
  if (_options.selectionActive && !command) {
    if (_options.toggle) _options.toggle(_task);
    return;
  }
  if (_options.click) {
    auto toggle = _options.toggle;
    const TaskItem task = _task;
    _options.click(_task, [toggle, task] {
      if (toggle) toggle(task);
    });
  }
}

void FocusCard::paintEvent(QPaintEvent*) {
  const DravelPalette& palette = DravelPalette::of(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const bool hovered = hoverAmount() > 0.5;
  p.setBrush(_options.selected ? palette.accentSoft() : hovered ? palette.surfaceHover : palette.surfaceAlt);
  p.setPen(QPen(_options.selected ? palette.accent : palette.border, 1));
  p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
  if (hasFocus()) {
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(palette.accent, 2));
    p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 10, 10);
  }
}

}  // namespace dravel
