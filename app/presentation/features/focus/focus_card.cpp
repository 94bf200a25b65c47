#include "app/presentation/features/focus/focus_card.h"

#include <QApplication>
#include <QDateTime>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "app/presentation/display_values.h"
#include "app/presentation/features/canvas/canvas_model.h"
#include "app/presentation/features/focus/focus_rules.h"
#include "app/presentation/features/task_drag/task_drag.h"
#include "app/state/controller/dravel_controller.h"
#include "app/ui/ai/dv_ai_effects.h"
#include "app/ui/ai/dv_ai_signal.h"
#include "app/ui/ai/dv_ai_text.h"
#include "app/ui/controls/dv_flow_layout.h"
#include "app/ui/controls/dv_label.h"
#include "app/ui/foundation/dv_environment.h"
#include "app/ui/foundation/dv_icon.h"
#include "app/ui/foundation/dv_palette.h"
#include "app/ui/foundation/dv_text.h"
#include "app/ui/foundation/dv_tokens.h"

namespace dravel {

namespace {

constexpr QRgb kWarning = 0xFFC98A1B;
constexpr QRgb kRed = 0xFFD0443A;

// Sizes of a card in logical pixels.
constexpr double kChipFont = 11;
constexpr double kChipHeight = 20;
constexpr double kChipMaxWidth = 180;
constexpr double kChipInset = 7;
constexpr double kAvatar = 20;
constexpr double kAvatarFont = 10;
constexpr double kIcon = 12;
constexpr double kRadius = 10;
constexpr double kHandle = 24;

[[nodiscard]] int px(const QWidget* widget, double logical) { return DvTokens::ipx(widget, logical); }

// A small rounded chip of text on a tinted fill.
class FocusChip final : public QWidget {
 public:
  FocusChip(QString text, QColor fill, QColor ink, QWidget* parent = nullptr)
      : QWidget(parent), _text(std::move(text)), _fill(fill), _ink(ink) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }
  [[nodiscard]] QSize sizeHint() const override {
    const int inset = px(this, kChipInset);
    return {
        std::min(px(this, kChipMaxWidth), QFontMetrics(chipFont()).horizontalAdvance(_text) + 2 * inset + 2),
        px(this, kChipHeight)};
  }

 protected:
  // The window arrives with the parent: the size follows its scale.
  void changeEvent(QEvent* event) override {
    if (event->type() == QEvent::FontChange || event->type() == QEvent::ParentChange) updateGeometry();
    QWidget::changeEvent(event);
  }
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(_fill);
    const double radius = DvTokens::px(this, DvTokens::rSm);
    p.drawRoundedRect(rect(), radius, radius);
    const QFont f = chipFont();
    p.setFont(f);
    p.setPen(_ink);
    const int inset = px(this, kChipInset);
    p.drawText(rect().adjusted(inset, 0, -inset, 0), Qt::AlignVCenter | Qt::AlignLeft,
               QFontMetrics(f).elidedText(_text, Qt::ElideRight, width() - 2 * inset));
  }

 private:
  [[nodiscard]] QFont chipFont() const { return DvText::make(_ink, QFont::Medium, kChipFont).fontFor(this); }

  QString _text;
  QColor _fill, _ink;
};

// The first assignee's letter in a 20 px circle.
class FocusAvatar final : public QWidget {
 public:
  FocusAvatar(const FocusAssignee& who, QWidget* parent = nullptr)
      : QWidget(parent), _letter(assigneeInitial(who)) {
    setObjectName(QStringLiteral("focus-avatar"));
    dvFollowEnvironment(this, [this] { setFixedSize(px(this, kAvatar), px(this, kAvatar)); });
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
    p.setFont(DvText::make(palette.accent, QFont::Bold, kAvatarFont).fontFor(this));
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

// A caption after its small icon, both in one colour.
// `scale` is a widget of the card's window.
QWidget* iconCaption(const QWidget* scale, const QString& icon, const QString& text, const QColor& color,
                     int maxLines = 1) {
  auto* item = new QWidget;
  item->setAttribute(Qt::WA_TransparentForMouseEvents);
  auto* row = new QHBoxLayout(item);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(px(scale, DvTokens::gapXs));
  row->addWidget(new DravelIcon(icon, kIcon, color), 0, Qt::AlignTop);
  auto* label = caption(text, color, item);
  label->setMaxLines(maxLines);
  row->addWidget(label, 1);
  return item;
}

QColor towardWhite(const QColor& color, double amount) {
  return QColor::fromRgbF(color.redF() + (1 - color.redF()) * amount,
                          color.greenF() + (1 - color.greenF()) * amount,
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
    const double radius = DvTokens::px(this, DvTokens::rXs);
    p.drawRoundedRect(rect(), radius, radius);
  }
};

// Today's local date as year-month-day text. Each card's face asks; the
// local time conversion runs again only once the day is over.
QString localDayText(std::int64_t nowMs) {
  static std::int64_t from = 1;
  static std::int64_t to = 0;
  static QString text;
  if (nowMs < from || nowMs >= to) {
    const QDate day = QDateTime::fromMSecsSinceEpoch(nowMs).date();
    text = day.toString(Qt::ISODate);
    from = day.startOfDay().toMSecsSinceEpoch();
    to = day.addDays(1).startOfDay().toMSecsSinceEpoch();
  }
  return text;
}

}  // namespace

std::optional<FocusNotePreview> focusNotePreview(const DravelController& controller, const QString& taskId) {
  const std::optional<WorkflowNote> note = controller.latestNote(QStringLiteral("task"), taskId);
  std::optional<WorkflowItem> entry;
  if (!note) entry = controller.workflowEntry(QStringLiteral("task"), taskId);
  const QString text = (note    ? note->content
                        : entry ? entry->noteText.value_or(QString())
                                : QString())
                           .trimmed();
  if (text.isEmpty()) return std::nullopt;
  FocusNotePreview preview;
  preview.text = text;
  const QString kind = note    ? note->originKind
                       : entry ? entry->noteOriginKind.value_or(QString())
                               : QString();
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

FocusCardFace focusCardFace(const DravelController& controller, const DravelPalette& palette,
                            const TaskItem& task, const FocusCardOptions& options) {
  FocusCardFace face;
  face.handle = taskDragHandleVisible(controller, task);
  face.completed = task.status == QLatin1String(kStatusCompleted);
  face.status = task.status;
  face.customStatusId = task.customStatusId;
  face.canEdit = controller.canEditTask(task);
  face.selected = options.selected;
  face.selectionActive = options.selectionActive;
  if (task.isBlocked) {
    const QString reason = task.blockingReason.value_or(QString()).trimmed();
    face.blocked = reason.isEmpty() ? QStringLiteral("Bloqueada") : reason;
  }

  std::vector<const FocusTag*> tags;
  for (const QString& id : task.tagIds)
    if (const FocusTag* tag = controller.tags.byId(id)) tags.push_back(tag);
  const Sprint* sprint =
      !options.sprintChosen && task.sprintId ? controller.sprints.byId(*task.sprintId) : nullptr;
  const bool inWorkflow = controller.workflowItems.find([&](const WorkflowItem& item) {
    return item.workflowType == QLatin1String("task") && item.id == task.id;
  }) != nullptr;
  const bool dark = palette.isDark;
  for (std::size_t i = 0; i < tags.size() && i < 3; ++i) {
    const QColor color = parseColor(tags[i]->color);
    QColor fill = color;
    fill.setAlphaF(0.14);
    face.chips.push_back({tags[i]->name, fill, dark ? towardWhite(color, 0.35) : color});
  }
  if (tags.size() > 3)
    face.chips.push_back(
        {QStringLiteral("+%1").arg(tags.size() - 3), palette.surfaceHover, palette.textMuted});
  if (inWorkflow)
    face.chips.push_back({QStringLiteral("En flujo de trabajo"), palette.accentSoft(), palette.accent});
  if (sprint) face.chips.push_back({sprint->name, palette.surfaceHover, palette.textMuted});

  if (task.dueDate) {
    // The whole text against today's date, so a due text that is no date still compares.
    const QString today = localDayText(controller._clock.nowMs());
    const bool overdue = !face.completed && *task.dueDate < today;
    face.meta.push_back({QStringLiteral("calendar"), dateLabel(*task.dueDate),
                         overdue ? QColor::fromRgba(kRed) : palette.textMuted});
  }
  if (task.urgency == QLatin1String("critical"))
    face.meta.push_back({QStringLiteral("flame"), QStringLiteral("Crítica"), QColor::fromRgba(kRed)});
  else if (task.urgency == QLatin1String("high"))
    face.meta.push_back({QStringLiteral("flame"), QStringLiteral("Alta"), QColor::fromRgba(kWarning)});
  if (task.subtasks && !task.subtasks->empty()) {
    int done = 0;
    for (const Subtask& s : *task.subtasks) done += s.status == QLatin1String(kStatusCompleted) ? 1 : 0;
    face.meta.push_back({QStringLiteral("list-checks"),
                         QStringLiteral("%1/%2").arg(done).arg(task.subtasks->size()), palette.textMuted});
  }
  if (!task.assignees.empty()) face.assignee = task.assignees.front();
  face.note = focusNotePreview(controller, task.id);
  return face;
}

FocusCard::FocusCard(DravelController& controller, const TaskItem& task, FocusCardOptions options,
                     QWidget* parent)
    : DvPressable(parent), _controller(controller), _task(task), _options(std::move(options)) {
  setObjectName(QStringLiteral("focus-card-") + task.id);
  setSemanticLabel(task.title);
  setOnTap([] {});
  const DravelPalette& palette = DravelPalette::of(this);
  _face = focusCardFace(controller, palette, task, _options);
  const FocusCardFace& face = _face;
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(px(this, face.handle ? 3 : 11), px(this, 10), px(this, 11), px(this, 10));
  column->setSpacing(px(this, DvTokens::gapMd));

  auto* titleRow = new QHBoxLayout;
  titleRow->setSpacing(px(this, DvTokens::gapSm));
  if (face.handle) {
    _handle = new TaskDragHandle(controller, task, px(this, kHandle));
    titleRow->addWidget(_handle, 0, Qt::AlignTop);
  }
  _title = new DvLabel(task.title, DvTextRole::body, DvColorRole::text);
  _title->setWeight(QFont::Medium);
  _title->setMaxLines(3);
  _title->setAttribute(Qt::WA_TransparentForMouseEvents);
  if (face.completed) {
    _title->setColorRole(DvColorRole::textFaint);
    _title->setStrike(palette.textFaint);
  }
  // The title lets presses through to the card; the signal pills take theirs.
  auto* title =
      new DvAiSignalTitle(task.id, std::nullopt, std::nullopt, _title, &controller.taskSignals(), true);
  titleRow->addWidget(title, 1, Qt::AlignTop);
  if (_options.statusPicker) titleRow->addWidget(_options.statusPicker(task, this), 0, Qt::AlignTop);
  column->addLayout(titleRow);

  if (face.blocked) {
    auto* banner = new QWidget;
    banner->setObjectName(QStringLiteral("focus-blocked"));
    banner->setAttribute(Qt::WA_StyledBackground);
    QColor fill = QColor::fromRgba(kWarning);
    fill.setAlphaF(0.1);
    banner->setStyleSheet(QStringLiteral("#focus-blocked{background:%1;border-radius:%2px;}")
                              .arg(fill.name(QColor::HexArgb))
                              .arg(px(this, DvTokens::rSm)));
    auto* row = new QHBoxLayout(banner);
    row->setContentsMargins(px(this, 8), px(this, 5), px(this, 8), px(this, 5));
    row->addWidget(
        iconCaption(this, QStringLiteral("alert-triangle"), *face.blocked, QColor::fromRgba(kWarning), 2));
    column->addWidget(banner);
  }

  if (!face.chips.empty()) {
    auto* chips = new QWidget;
    auto* flow = new DvFlowLayout(chips, px(this, 5));
    flow->setContentsMargins(0, 0, 0, 0);
    for (const FocusCardFace::Chip& chip : face.chips)
      flow->addWidget(new FocusChip(chip.text, chip.fill, chip.ink));
    chips->setAttribute(Qt::WA_TransparentForMouseEvents);
    column->addWidget(chips);
  }

  if (!face.meta.empty() || face.assignee) {
    // The items wrap onto further lines; the avatar keeps the right end.
    auto* row = new QHBoxLayout;
    row->setSpacing(px(this, DvTokens::gapSm));
    auto* items = new QWidget;
    items->setObjectName(QStringLiteral("focus-meta"));
    items->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* flow = new DvFlowLayout(items, px(this, 10));
    flow->setLineGap(px(this, DvTokens::gapXs));
    flow->setLineAlignment(Qt::AlignVCenter);
    for (const FocusCardFace::Meta& item : face.meta)
      flow->addWidget(iconCaption(this, item.icon, item.text, item.color));
    row->addWidget(items, 1);
    if (face.assignee) row->addWidget(new FocusAvatar(*face.assignee), 0, Qt::AlignTop);
    column->addLayout(row);
  }

  if (const auto& preview = face.note) {
    auto* box = new FocusNoteBox;
    box->setObjectName(QStringLiteral("focus-note-") + task.id);
    const QString id = task.id;
    auto notes = _options.showNotes;
    box->setOnTap([box, notes, id] {
      if (notes) notes(box, QStringLiteral("task"), id);
    });
    auto* inner = new QVBoxLayout(box);
    inner->setContentsMargins(px(this, 8), px(this, 6), px(this, 8), px(this, 6));
    inner->setSpacing(px(this, 2));
    auto* heading = new QHBoxLayout;
    heading->setSpacing(px(this, DvTokens::gapXs));
    heading->addWidget(
        new DravelIcon(preview->agent ? QStringLiteral("sparkles") : QStringLiteral("message-square"), kIcon,
                       palette.textFaint));
    auto* author = caption(preview->author, palette.textMuted, box);
    author->setWeight(QFont::Medium);
    // The author is cut before the date is.
    author->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    heading->addWidget(author);
    if (!preview->date.isEmpty()) {
      // The separator's own blanks are the gap.
      heading->addSpacing(-heading->spacing());
      heading->addWidget(caption(QStringLiteral(" · ") + preview->date, palette.textFaint, box));
    }
    heading->addStretch(1);
    inner->addLayout(heading);
    // Reveals itself while the host plays the effect of an assistant's new note.
    auto* text = new DvAiText(preview->text, DvText::caption(palette.textMuted), 2);
    text->setAttribute(Qt::WA_TransparentForMouseEvents);
    inner->addWidget(text);
    column->addWidget(new DvAiEffectHost(controller._aiEffects.get(),
                                         AiEffectRegistry::focusNoteKey(QStringLiteral("task"), task.id), box,
                                         DvTokens::rXs, QPointF(1, -1)));
  }

  _draggable = new TaskDraggable(controller, task, this);
  _region = new TaskContextMenuRegion(this, controller, task, _menuOptions());
}

TaskMenuRegionOptions FocusCard::_menuOptions() const {
  TaskMenuRegionOptions menu = _options.menu;
  menu.onSelect = [toggle = _options.toggle, task = _task] {
    if (toggle) toggle(task);
  };
  menu.selected = _options.selected;
  menu.windowNeedsAlt = true;
  return menu;
}

bool FocusCard::refresh(const TaskItem& task, FocusCardOptions options) {
  if (task.id != _task.id) return false;
  if (!(focusCardFace(_controller, DravelPalette::of(this), task, options) == _face)) return false;
  _task = task;
  _options = std::move(options);
  setSemanticLabel(task.title);
  _title->setText(task.title);
  if (_handle) _handle->setTask(task);
  _draggable->setTask(task);
  _region->setTask(task);
  _region->setOptions(_menuOptions());
  return true;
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
  const double radius = DvTokens::px(this, kRadius);
  p.setPen(QPen(_options.selected ? palette.accent : palette.border, 1));
  p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
  if (hasFocus()) {
    const double ring = DvTokens::px(this, DvTokens::focusRing);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(palette.accent, ring));
    p.drawRoundedRect(QRectF(rect()).adjusted(ring / 2, ring / 2, -ring / 2, -ring / 2), radius, radius);
  }
}

}  // namespace dravel
