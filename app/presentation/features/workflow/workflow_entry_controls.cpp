#include "app/presentation/features/workflow/workflow_entry_controls.h"

#include <QCursor>
#include <QKeyEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>

#include "app/platform/diagnostics.h"
#include "app/presentation/features/notes/notes_panel.h"
#include "app/presentation/features/task_menu/task_bulk_menu.h"
#include "app/presentation/features/task_menu/task_context_menu.h"
#include "app/presentation/features/workflow/workflow_cells.h"
#include "app/presentation/features/workflow/workflow_drag.h"
#include "app/presentation/features/workflow/workflow_operations.h"
#include "app/presentation/features/workflow/workflow_view.h"
#include "app/state/controller/dravel_controller.h"
#include "app/state/signals/ai_effect_registry.h"
#include "app/ui/ai/dv_ai_effects.h"
#include "app/ui/ai/dv_ai_signal.h"
#include "app/ui/ai/dv_ai_text.h"
#include "app/ui/controls/dv_button.h"
#include "app/ui/controls/dv_pressable.h"
#include "app/ui/drag/dv_drag_manager.h"
#include "app/ui/foundation/dv_icon.h"
#include "app/ui/foundation/dv_palette.h"
#include "app/ui/foundation/dv_text.h"
#include "app/ui/overlays/dv_menu.h"
#include "app/ui/overlays/dv_overlay.h"
#include "app/ui/overlays/dv_tooltip.h"

namespace dravel {

namespace {

constexpr auto kGrip = "grip-vertical";
constexpr double kGripSize = 15;
constexpr double kGap = 4;
constexpr double kDraggingOpacity = 0.4;
constexpr double kButtonBox = 28;
constexpr double kButtonIcon = 15;
constexpr int kMenuWidth = 220;
constexpr double kWideScreen = 640;
// The raised card of a drag: its width, corners, padding and the room its shadow takes.
constexpr int kFeedbackWidth = 260;
constexpr double kFeedbackRadius = 8;
constexpr int kFeedbackPadding = 12;
constexpr int kShadowRoom = 6;
constexpr double kElevation = 3;
constexpr double kShadowLight = 0.08;
constexpr double kShadowDark = 0.3;

bool isTask(const WorkflowItem& entry) { return entry.workflowType == QLatin1String(kWorkflowTypeTask); }

// The list as pointers into copies the control keeps: a kept card outlives the rows it was made from.
std::vector<const WorkflowItem*> pointers(const std::vector<WorkflowItem>& copies) {
  std::vector<const WorkflowItem*> out;
  out.reserve(copies.size());
  for (const WorkflowItem& item : copies) out.push_back(&item);
  return out;
}

std::vector<WorkflowItem> copies(const std::vector<const WorkflowItem*>& list) {
  std::vector<WorkflowItem> out;
  out.reserve(list.size());
  for (const WorkflowItem* item : list)
    if (item) out.push_back(*item);
  return out;
}

// What a callback needs of the context after the build: the view bounds it.
struct Bound {
  WorkflowViewHost* host;
  WorkflowOperations* operations;
  QPointer<QWidget> view;

  explicit Bound(const WorkflowEntryContext& c) : host(&c.host), operations(&c.operations), view(c.view) {}
  [[nodiscard]] bool alive() const { return !view.isNull(); }
  [[nodiscard]] WorkflowEntryContext context() const { return {*host, *operations, view}; }
};

void toggleSelection(WorkflowViewHost& host, const WorkflowItem& entry) {
  QSet<WorkflowRef>& selection = host.workflowSelection();
  const WorkflowRef ref = workflowRef(entry);
  if (!selection.remove(ref)) selection.insert(ref);
  host.rebuild();
}

std::function<void()> toggler(const WorkflowEntryContext& c, const WorkflowItem& entry) {
  return [bound = Bound(c), entry] {
    if (bound.alive()) toggleSelection(*bound.host, entry);
  };
}

void removeAlone(const Bound& bound, const WorkflowItem& entry) {
  if (!bound.alive()) return;
  startCaught(bound.operations->removeWorkflow({workflowRef(entry)}), "workflow remove");
}

void openNotes(const Bound& bound, QWidget* anchor, const WorkflowItem& entry) {
  if (!bound.alive()) return;
  if (const auto notes = bound.host->notes()) {
    notes(anchor, entry.workflowType, entry.id);
    return;
  }
  startCaught(showNotesThread(anchor, bound.host->controller(), entry.workflowType, entry.id),
              "workflow notes");
}

DvMenuItem item(const char* id, const QString& label, const char* icon, bool enabled,
                DvTone tone = DvTone::neutral) {
  DvMenuItem made;
  made.id = QString::fromLatin1(id);
  made.label = label;
  made.icon = QString::fromLatin1(icon);
  made.enabled = enabled;
  made.tone = tone;
  return made;
}

DvIconButton* iconButton(const char* icon, const QString& tooltip, const QString& key) {
  auto* button = new DvIconButton(QString::fromLatin1(icon), {}, tooltip);
  button->setTone(DvTone::neutral);
  button->setBoxSize(kButtonBox);
  button->setIconSize(kButtonIcon);
  button->setFilled(false);
  button->setObjectName(key);
  return button;
}

// Opens `items` under the button and runs what was chosen while the view is there.
QCoro::Task<> runMenu(QPointer<QWidget> button, Bound bound, WorkflowItem entry,
                      std::vector<WorkflowItem> list, int index, std::vector<DvMenuItem> items) {
  DvMenuOptions options;
  options.width = kMenuWidth;
  options.growToFit = true;
  auto choosing = showDvMenu(button, std::move(items), options);
  const std::optional<QString> chosen = co_await std::move(choosing);
  if (!chosen || !bound.alive()) co_return;
  const QString& id = *chosen;
  if (id == QLatin1String("notes")) {
    openNotes(bound, button ? button.data() : bound.view.data(), entry);
  } else if (id == QLatin1String("section")) {
    const std::vector<TaskMenuExtra> extras = workflowSectionExtras(bound.context(), entry);
    if (!extras.empty() && extras.front().onTap) extras.front().onTap();
  } else if (id == QLatin1String("up") || id == QLatin1String("down")) {
    bound.operations->moveWorkflowStep(entry, pointers(list), index, id == QLatin1String("up") ? -1 : 1);
  } else if (id == QLatin1String("remove")) {
    removeAlone(bound, entry);
  }
}

QWidget* menuButton(const WorkflowEntryContext& c, const WorkflowItem& entry,
                    const std::vector<const WorkflowItem*>& list, int index, bool mobile) {
  auto* button = iconButton(
      "more-vertical", QStringLiteral("Acciones de ") + entry.title,
      (mobile ? QStringLiteral("workflow-mobile-menu-") : QStringLiteral("workflow-menu-")) + entry.id);
  const QPointer<QWidget> self(button);
  button->setOnPressed([self, bound = Bound(c), entry, kept = copies(list), index, mobile] {
    if (!self || !bound.alive()) return;
    const int count = static_cast<int>(kept.size());
    std::vector<DvMenuItem> items = mobile ? workflowMobileMenuItems(bound.context(), index, count)
                                           : workflowMenuItems(bound.context(), entry, index, count);
    startCaught(runMenu(self, bound, entry, kept, index, std::move(items)), "workflow entry menu");
  });
  return button;
}

// The grip and the position, dimmed while the entry is dragged; Alt and the
// arrows move the entry a step while it has the focus.
class Handle final : public QWidget {
 public:
  Handle(const WorkflowEntryContext& c, int index, WorkflowItem entry, std::vector<WorkflowItem> list,
         WorkflowHandleSize size)
      : _bound(c), _index(index), _entry(std::move(entry)), _list(std::move(list)), _size(size) {
    setObjectName(QStringLiteral("workflow-handle-") + _entry.id);
    setFocusPolicy(Qt::StrongFocus);
    setFixedSize(static_cast<int>(size.width), static_cast<int>(size.height));
    setCursor(Qt::OpenHandCursor);
    setProperty("opacity", 1.0);
    _enabled = workflowEnabled(c.host.controller());
    showTitle();
    if (!_enabled) {
      setCursor(Qt::ArrowCursor);
      return;
    }
    auto* source = new WorkflowDragSource(this, workflowRef(_entry), QPixmap());
    source->setFeedbackMaker([this] { return workflowDragFeedback(this, _entry.title); });
    if (auto* drag = findChild<DvDragSource*>()) {
      connect(drag, &DvDragSource::started, this, [this] { setDimmed(true); });
      connect(drag, &DvDragSource::ended, this, [this] { setDimmed(false); });
    }
  }

  // The entry renamed: its tooltip and the card a drag carries name it anew.
  void retitle(const QString& title) {
    _entry.title = title;
    showTitle();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(property("opacity").toDouble());
    const DravelPalette& palette = DravelPalette::of(this);
    const QColor faint = palette.textFaint;
    if (hasFocus()) dvPaintFocusRing(p, this, QRectF(rect()).adjusted(1, 1, -1, -1), 6, true);
    if (!_size.showNumber) {
      dvPaintIcon(p, QRectF(rect()), DvIconRef(kGrip), kGripSize, faint);
      return;
    }
    const QFont font = DvText::caption(faint).fontFor(this);
    const QFontMetricsF metrics(font);
    const QString number = QString::number(_index + 1);
    p.setFont(font);
    p.setPen(faint);
    if (_size.vertical) {
      const double total = kGripSize + 2 + metrics.height();
      const double top = (height() - total) / 2;
      dvPaintIcon(p, QRectF(0, top, width(), kGripSize), DvIconRef(kGrip), kGripSize, faint);
      p.drawText(QRectF(0, top + kGripSize + 2, width(), metrics.height()), Qt::AlignCenter, number);
      return;
    }
    const double textWidth = metrics.horizontalAdvance(number);
    const double total = kGripSize + kGap + textWidth;
    const double left = (width() - total) / 2;
    dvPaintIcon(p, QRectF(left, 0, kGripSize, height()), DvIconRef(kGrip), kGripSize, faint);
    p.drawText(QRectF(left + kGripSize + kGap, 0, textWidth + 1, height()), Qt::AlignVCenter | Qt::AlignLeft,
               number);
  }

  void keyPressEvent(QKeyEvent* event) override {
    const int key = event->key();
    const bool arrow = key == Qt::Key_Up || key == Qt::Key_Down;
    if (!arrow || !(event->modifiers() & Qt::AltModifier) || !_bound.alive() ||
        !workflowEnabled(_bound.host->controller())) {
      event->ignore();
      return;
    }
    _bound.operations->moveWorkflowStep(_entry, pointers(_list), _index, key == Qt::Key_Up ? -1 : 1);
    event->accept();
  }

  void focusInEvent(QFocusEvent* event) override {
    QWidget::focusInEvent(event);
    update();
  }
  void focusOutEvent(QFocusEvent* event) override {
    QWidget::focusOutEvent(event);
    update();
  }

 private:
  void showTitle() {
    workflowKitTooltip(this, _enabled ? QStringLiteral("Reordenar ") + _entry.title +
                                            QStringLiteral(". Alt y flechas para mover")
                                      : QStringLiteral("Ordenación no disponible"));
  }
  void setDimmed(bool dimmed) {
    // The card the pointer carries names the entry; the tooltip would cover it.
    if (dimmed) DvTooltip::hideFor(this);
    setProperty("opacity", dimmed ? kDraggingOpacity : 1.0);
    update();
  }

  Bound _bound;
  int _index;
  WorkflowItem _entry;
  std::vector<WorkflowItem> _list;
  WorkflowHandleSize _size;
  bool _enabled = false;
};

// The options the task menu of an entry opens with.
TaskMenuRegionOptions menuOptions(const WorkflowEntryContext& c, const WorkflowItem& entry,
                                  const TaskItem& task) {
  TaskMenuRegionOptions options = c.host.workflowTaskMenu(task);
  // A task made from this menu is not opened, and no task tabs exist on narrow screens.
  options.onOpenTask = {};
  if (c.host.windowWidth() < kWideScreen) options.onOpenInTab = {};
  options.windowNeedsAlt = true;
  options.onSelect = toggler(c, entry);
  options.selected = c.host.workflowSelection().contains(workflowRef(entry));
  options.extras = workflowSectionExtras(c, entry);
  return options;
}

}  // namespace

QWidget* workflowHandle(const WorkflowEntryContext& c, int index, const WorkflowItem& entry,
                        const std::vector<const WorkflowItem*>& list, WorkflowHandleSize size) {
  return new Handle(c, index, entry, copies(list), size);
}

void workflowRetitle(QWidget* built, const WorkflowItem& entry, const TaskItem* task) {
  const QString& id = entry.id;
  if (auto* text = built->findChild<DvAiText*>(QStringLiteral("workflow-title-") + id)) {
    text->setText(entry.title);
    for (QWidget* up = text->parentWidget(); up && up != built; up = up->parentWidget())
      if (auto* title = qobject_cast<DvAiSignalTitle*>(up)) {
        title->setIds(title->taskId(), std::nullopt, entry.title);
        break;
      }
  }
  if (auto* handle = dynamic_cast<Handle*>(built->findChild<QWidget*>(QStringLiteral("workflow-handle-") + id)))
    handle->retitle(entry.title);
  for (const QString& key : {QStringLiteral("workflow-menu-"), QStringLiteral("workflow-mobile-menu-")})
    if (auto* menu = built->findChild<DvIconButton*>(key + id)) menu->setTooltip(QStringLiteral("Acciones de ") + entry.title);
  if (auto* notes = built->findChild<DvIconButton*>(QStringLiteral("workflow-notes-") + id))
    notes->setTooltip(QStringLiteral("Notas de ") + entry.title);
  if (task)
    for (TaskContextMenuRegion* region : built->findChildren<TaskContextMenuRegion*>()) region->setTask(*task);
}

QPixmap workflowDragFeedback(const QWidget* context, const QString& title) {
  const DravelPalette& palette = DravelPalette::of(context);
  const QFont font = DvText::label(palette.text).fontFor(context);
  const QFontMetrics metrics(font);
  const int textWidth = kFeedbackWidth - 2 * kFeedbackPadding;
  const int faceHeight = 2 * kFeedbackPadding + metrics.lineSpacing();
  const QSize size(kFeedbackWidth + 2 * kShadowRoom, faceHeight + 2 * kShadowRoom);
  const qreal ratio = context ? context->devicePixelRatioF() : 1;
  QPixmap picture(size * ratio);
  picture.setDevicePixelRatio(ratio);
  picture.fill(Qt::transparent);
  QPainter p(&picture);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF face(kShadowRoom, kShadowRoom, kFeedbackWidth, faceHeight);
  // Widening, fading outlines a little below the face: the shadow of a card lifted 3 high.
  const double strength = palette.isDark ? kShadowDark : kShadowLight;
  p.setPen(Qt::NoPen);
  for (int k = kShadowRoom; k >= 1; --k) {
    QColor shade(0, 0, 0);
    shade.setAlphaF(std::clamp(strength * (1.0 - double(k - 1) / kShadowRoom), 0.0, 1.0));
    p.setBrush(shade);
    p.drawRoundedRect(face.adjusted(-k, -k + kElevation, k, k + kElevation), kFeedbackRadius + k,
                      kFeedbackRadius + k);
  }
  p.setBrush(palette.surface);
  p.setPen(QPen(palette.border, 1));
  p.drawRoundedRect(face.adjusted(0.5, 0.5, -0.5, -0.5), kFeedbackRadius, kFeedbackRadius);
  p.setFont(font);
  p.setPen(palette.text);
  p.drawText(
      QRectF(face.left() + kFeedbackPadding, face.top() + kFeedbackPadding, textWidth, metrics.lineSpacing()),
      Qt::AlignLeft | Qt::AlignVCenter, metrics.elidedText(title, Qt::ElideRight, textWidth));
  return picture;
}

QWidget* workflowRemoveButton(const WorkflowEntryContext& c, const WorkflowItem& entry) {
  auto* button =
      iconButton("x", QStringLiteral("Quitar del flujo"), QStringLiteral("workflow-remove-") + entry.id);
  if (workflowEnabled(c.host.controller()))
    button->setOnPressed([bound = Bound(c), entry] { removeAlone(bound, entry); });
  return button;
}

std::vector<DvMenuItem> workflowMenuItems(const WorkflowEntryContext& c, const WorkflowItem& entry, int index,
                                          int count) {
  const bool enabled = workflowEnabled(c.host.controller());
  std::vector<DvMenuItem> items;
  items.push_back(item("notes", QStringLiteral("Notas"), "message-square", true));
  items.push_back(DvMenuItem::divider());
  const std::vector<TaskMenuExtra> extras = workflowSectionExtras(c, entry);
  if (!extras.empty()) {
    DvMenuItem section = item("section", extras.front().label, "", extras.front().enabled);
    section.icon = extras.front().icon.name;
    items.push_back(std::move(section));
  }
  items.push_back(item("up", QStringLiteral("Mover arriba"), "arrow-up", enabled && index > 0));
  items.push_back(item("down", QStringLiteral("Mover abajo"), "arrow-down", enabled && index < count - 1));
  items.push_back(item("remove", QStringLiteral("Quitar del flujo"), "x", enabled, DvTone::danger));
  return items;
}

std::vector<DvMenuItem> workflowMobileMenuItems(const WorkflowEntryContext& c, int index, int count) {
  const bool enabled = workflowEnabled(c.host.controller());
  return {item("notes", QStringLiteral("Notas"), "message-square", true), DvMenuItem::divider(),
          item("up", QStringLiteral("Mover arriba"), "arrow-up", enabled && index > 0),
          item("down", QStringLiteral("Mover abajo"), "arrow-down", enabled && index < count - 1)};
}

QWidget* workflowMenu(const WorkflowEntryContext& c, const WorkflowItem& entry,
                      const std::vector<const WorkflowItem*>& list, int index) {
  return menuButton(c, entry, list, index, false);
}

QWidget* workflowMobileMenu(const WorkflowEntryContext& c, const WorkflowItem& entry,
                            const std::vector<const WorkflowItem*>& list, int index) {
  return menuButton(c, entry, list, index, true);
}

QWidget* workflowTaskMenu(const WorkflowEntryContext& c, const WorkflowItem& entry, const TaskItem* task,
                          QWidget* child) {
  if (!task) return child;
  // The region listens on a box around the child: the child's own pressable
  // takes the presses (its long press is the entry's), so only the secondary
  // click's context-menu event reaches the region.
  auto* box = new QWidget;
  box->setObjectName(QStringLiteral("workflow-task-menu-") + entry.id);
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(child);
  TaskMenuRegionOptions options = menuOptions(c, entry, *task);
  options.bulk = [bound = Bound(c), entry]() -> std::optional<TaskBulkSelection> {
    if (!bound.alive()) return std::nullopt;
    return workflowBulkSelection(bound.context(), entry);
  };
  new TaskContextMenuRegion(box, c.host.controller(), *task, std::move(options));
  return box;
}

std::vector<TaskMenuExtra> workflowSectionExtras(const WorkflowEntryContext& c, const WorkflowItem& entry) {
  const DravelController& controller = c.host.controller();
  if (!controller.workflowWatchSupported()) return {};
  const bool toWatch = entry.section != WorkflowSection::watch;
  TaskMenuExtra extra;
  extra.label =
      QStringLiteral("Mover a ") + (toWatch ? QStringLiteral("En el radar") : QStringLiteral("En curso"));
  extra.icon = toWatch ? DvIconRef("eye") : DvIconRef("target");
  extra.enabled = workflowEnabled(controller);
  const QString target = QString::fromLatin1(toWatch ? kWorkflowSectionWatch : kWorkflowSectionFocus);
  extra.onTap = [bound = Bound(c), ref = workflowRef(entry), target] {
    if (!bound.alive()) return;
    std::vector<WorkflowRef> refs =
        workflowDragRefs(ref, bound.host->workflowSelection(), bound.host->controller().workflowItems);
    startCaught(bound.operations->moveWorkflowToSection(std::move(refs), target), "workflow section move");
  };
  return {std::move(extra)};
}

std::optional<TaskBulkSelection> workflowBulkSelection(const WorkflowEntryContext& c,
                                                       const WorkflowItem& entry) {
  const QSet<WorkflowRef>& selection = c.host.workflowSelection();
  if (selection.size() <= 1 || !selection.contains(workflowRef(entry))) return std::nullopt;
  const DravelController& controller = c.host.controller();
  TaskBulkSelection bulk;
  for (const WorkflowItem& item : controller.workflowItems) {
    if (!isTask(item) || !selection.contains(workflowRef(item))) continue;
    if (const TaskItem* task = controller.tasks.byId(item.id)) bulk.tasks.push_back(*task);
  }
  bulk.otherCount = static_cast<int>(selection.size()) - static_cast<int>(bulk.tasks.size());
  bulk.onRemoved = [bound = Bound(c)](const QSet<QString>& ids) {
    if (!bound.alive()) return;
    QSet<WorkflowRef>& now = bound.host->workflowSelection();
    for (auto it = now.begin(); it != now.end();) {
      if (it->type == QLatin1String(kWorkflowTypeTask) && ids.contains(it->itemId))
        it = now.erase(it);
      else
        ++it;
    }
  };
  bulk.extras = workflowSectionExtras(c, entry);
  return bulk;
}

void workflowLongPress(const WorkflowEntryContext& c, const WorkflowItem& entry, const TaskItem* task,
                       QWidget* anchor) {
  // At the pointer when it lies on the entry, else under it.
  std::optional<QPoint> at;
  if (anchor && anchor->rect().contains(anchor->mapFromGlobal(QCursor::pos()))) at = QCursor::pos();
  if (task) {
    if (std::optional<TaskBulkSelection> bulk = workflowBulkSelection(c, entry)) {
      startCaught(showTaskBulkMenu(anchor, c.host.controller(), at, toggler(c, entry), std::move(*bulk),
                                   *task, c.host.notes()),
                  "workflow bulk menu");
      return;
    }
    if (c.host.workflowSelection().isEmpty()) {
      const TaskMenuRegionOptions region = menuOptions(c, entry, *task);
      TaskMenuOptions options;
      options.extras = region.extras;
      options.globalPosition = at;
      options.onOpenFocus = region.onOpenFocus;
      options.onOpenInTab = region.onOpenInTab;
      options.onOpenInWindow = region.onOpenInWindow;
      options.selected = region.selected;
      options.windowNeedsAlt = true;
      options.showNotes = region.showNotes;
      startCaught(
          showTaskContextMenu(anchor, c.host.controller(), region.onSelect, *task, std::move(options)),
          "workflow task menu");
      return;
    }
  }
  toggleSelection(c.host, entry);
}

QWidget* workflowAiHost(const WorkflowEntryContext& c, const WorkflowItem& entry, QWidget* child,
                        QPointF sparkleAlignment, double radius) {
  auto* host = new DvAiEffectHost(c.host.controller()._aiEffects.get(),
                                  AiEffectRegistry::workflowKey(entry.workflowType, entry.id), child, radius,
                                  sparkleAlignment);
  host->setObjectName(QStringLiteral("workflow-ai-host-") + entry.id);
  return host;
}

}  // namespace dravel
