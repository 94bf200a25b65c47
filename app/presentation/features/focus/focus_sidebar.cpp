#include "app/presentation/features/focus/focus_sidebar.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QSet>
#include <cmath>

#include "app/models/base/iso8601.h"
#include "app/presentation/features/focus/focus_rules.h"
#include "app/presentation/features/task_drag/sprint_row_drop.h"
#include "app/presentation/workflow_link.h"
#include "app/state/controller/dravel_controller.h"
#include "app/ui/controls/dv_label.h"
#include "app/ui/drag/dv_drag_manager.h"
#include "app/ui/foundation/dv_icon.h"
#include "app/ui/foundation/dv_palette.h"
#include "app/ui/foundation/dv_tokens.h"

namespace dravel {

namespace {

bool stampReadable(const Sprint& sprint) { return sprint.updatedAt && parseIso8601Ms(*sprint.updatedAt).has_value(); }

DvMenuItem entry(const char* id, const QString& label, bool enabled = true) {
  DvMenuItem item;
  item.id = QString::fromLatin1(id);
  item.label = label;
  item.enabled = enabled;
  return item;
}

}  // namespace

bool focusCanEditSprint(const DravelController& controller, bool demo, const Sprint& sprint) {
  return controller.canEditSprint(sprint.id) && (demo || stampReadable(sprint));
}

bool focusCanDeleteSprint(const DravelController& controller, bool demo, const Sprint& sprint) {
  return controller.canDeleteSprint(sprint.id) && (demo || stampReadable(sprint));
}

bool focusCanOpenSprintForm(const DravelController& controller, bool demo, const Sprint& sprint) {
  if (focusCanEditSprint(controller, demo, sprint)) return true;
  return controller.offline && controller._entityDraftAccess(QStringLiteral("sprint"), sprint.id);
}

bool focusCanCreateSprint(const DravelController& controller, const TaskGroup* group) {
  return group && controller.canEditGroup(group->id) && controller.canCreateGroup() &&
         !controller.guardedActionInFlight && controller.uncertainActions().empty();
}

std::vector<DvMenuItem> focusSprintMenuItems(const DravelController& controller, bool demo, const Sprint& sprint) {
  std::vector<DvMenuItem> items;
  items.push_back(entry("notes", QStringLiteral("Notas")));
  if (const std::optional<QString> action =
          workflowToggleAction(controller, WorkflowRef{QStringLiteral("sprint"), sprint.id}))
    items.push_back(entry("workflow", *action == QLatin1String("remove") ? QStringLiteral("Quitar del flujo")
                                                                          : QStringLiteral("Agregar al flujo")));
  const bool canEdit = focusCanEditSprint(controller, demo, sprint);
  const bool access = controller._canEditSprintAccess(sprint.id);
  if (focusCanOpenSprintForm(controller, demo, sprint)) items.push_back(entry("edit", QStringLiteral("Editar sprint")));
  if (canEdit) items.push_back(entry("icon", QStringLiteral("Cambiar icono")));
  if (access && canEdit) items.push_back(DvMenuItem::divider());
  if (access) {
    const std::vector<Sprint> sprints = controller.sprintsOf(sprint.groupId);
    const bool first = !sprints.empty() && sprints.front().id == sprint.id;
    const bool last = !sprints.empty() && sprints.back().id == sprint.id;
    items.push_back(entry("up", QStringLiteral("Subir sprint"), !first));
    items.push_back(entry("down", QStringLiteral("Bajar sprint"), !last));
  }
  if (focusCanDeleteSprint(controller, demo, sprint)) {
    DvMenuItem remove = entry("delete", QStringLiteral("Eliminar sprint"));
    remove.tone = DvTone::danger;
    items.push_back(std::move(remove));
  }
  return items;
}

QString focusSidebarSummary(const std::vector<TaskItem>& tasks) {
  QSet<QString> people;
  for (const TaskItem& task : tasks)
    for (const QString& id : task.assigneeUserIds) people.insert(id);
  return QStringLiteral("%1 tareas · %2 personas").arg(tasks.size()).arg(people.size());
}

QString focusProgressPercent(int done, int total) {
  const int percent = total == 0 ? 0 : static_cast<int>(std::lround(100.0 * done / total));
  return QString::number(percent) + QLatin1Char('%');
}

int focusSprintCount(const DravelController& controller, const QString& sprintId) {
  int count = 0;
  for (const TaskItem& task : controller.tasks)
    count += task.sprintId == sprintId && task.status != QLatin1String("trash") ? 1 : 0;
  return count;
}

FocusSideRow::FocusSideRow(const QString& count, const QString& icon, const QString& label, Action onTap,
                           bool selected, bool hot, QWidget* leading, std::vector<QWidget*> trailing,
                           QWidget* parent)
    : DvPressable(parent), _selected(selected), _hot(hot) {
  setOnTap(std::move(onTap));
  setFixedHeight(kHeight);
  setSemanticLabel(label);
  auto* line = new QHBoxLayout(this);
  line->setContentsMargins(leading ? 2 : 8, 0, 6, 0);
  line->setSpacing(8);
  if (leading) {
    line->addWidget(leading);
    line->addSpacing(2 - line->spacing());
  }
  auto* glyph = new DravelIcon(icon, 15);
  glyph->setAttribute(Qt::WA_TransparentForMouseEvents);
  line->addWidget(glyph);
  auto* text = new DvLabel(label, DvTextRole::small, selected ? DvColorRole::text : DvColorRole::textMuted);
  text->setMaxLines(1);
  text->setWeight(selected ? QFont::DemiBold : QFont::Normal);
  text->setAttribute(Qt::WA_TransparentForMouseEvents);
  line->addWidget(text, 1);
  auto* number = new DvLabel(count, DvTextRole::small, DvColorRole::textFaint);
  number->setAttribute(Qt::WA_TransparentForMouseEvents);
  line->addWidget(number);
  for (QWidget* control : trailing) line->addWidget(control);
}

void FocusSideRow::paintEvent(QPaintEvent* event) {
  const DravelPalette& palette = DravelPalette::of(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  if (_hot) {
    QColor fill = palette.accent;
    fill.setAlphaF(0.16);
    p.setBrush(fill);
    p.setPen(QPen(palette.accent, 1));
    p.drawRoundedRect(box, 8, 8);
  } else if (_selected) {
    QColor fill = palette.accent;
    fill.setAlphaF(palette.isDark ? 0.18 : 0.10);
    p.setBrush(fill);
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(box, 8, 8);
  } else if (hoverAmount() > 0) {
    QColor fill = palette.surfaceHover;
    fill.setAlphaF(fill.alphaF() * hoverAmount());
    p.setBrush(fill);
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(box, 8, 8);
  }
  dvPaintFocusRing(p, this, box, 8, state().focused);
  static_cast<void>(event);
}

SprintDragHandle::SprintDragHandle(Sprint sprint, QWidget* parent) : QWidget(parent), _sprint(std::move(sprint)) {
  setFixedSize(20, 32);
  setCursor(Qt::OpenHandCursor);
  setAccessibleName(QStringLiteral("Ordenar ") + _sprint.name);
  setObjectName(QStringLiteral("focus-sprint-handle-") + _sprint.id);
  new DvDragSource(this, [this](QPoint) -> std::optional<DvDragStart> {
    DvDragStart start;
    start.payload = DvDragPayload{QString::fromLatin1(kSprintPayload), _sprint};
    start.feedback = feedback();
    start.anchor = DvFeedbackAnchor::pointer;
    return start;
  });
}

void SprintDragHandle::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  dvPaintIcon(p, QRectF(rect()), QStringLiteral("grip-vertical"), 14, DravelPalette::of(this).textFaint);
}

QPixmap SprintDragHandle::feedback() const {
  const DravelPalette& palette = DravelPalette::of(this);
  const qreal ratio = devicePixelRatioF();
  QPixmap image(QSize(kFeedbackWidth, 36) * ratio);
  image.setDevicePixelRatio(ratio);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setBrush(palette.surface);
  p.setPen(QPen(palette.accent, 1));
  p.drawRoundedRect(QRectF(0.5, 0.5, kFeedbackWidth - 1, 35), 8, 8);
  dvPaintIcon(p, QRectF(8, 0, 18, 36), QStringLiteral("zap"), 14, palette.accent);
  p.setPen(palette.text);
  QFont font = this->font();
  font.setWeight(QFont::DemiBold);
  p.setFont(font);
  const QRectF textBox(32, 0, kFeedbackWidth - 42, 36);
  p.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft,
             QFontMetrics(font).elidedText(_sprint.name, Qt::ElideRight, static_cast<int>(textBox.width())));
  return image;
}

FocusDrawer::FocusDrawer(QWidget* panel, double panelWidth, double start, std::function<void()> onClosed,
                         QWidget* parent)
    : QWidget(parent), _panel(panel), _panelWidth(panelWidth), _onClosed(std::move(onClosed)), _slide(start) {
  setObjectName(QStringLiteral("focus-drawer"));
  _panel->setParent(this);
  _panel->setObjectName(QStringLiteral("focus-drawer-panel"));
  connect(&_slide, &DvAnimation::valueChanged, this, [this] {
    place();
    update();
  });
  connect(&_slide, &DvAnimation::finished, this, [this] {
    if (_closing && _slide.value() <= 0 && _onClosed) _onClosed();
  });
  place();
}

void FocusDrawer::open() {
  _closing = false;
  _slide.animateTo(1, DvMotion::d(this), QEasingCurve::OutCubic);
}

void FocusDrawer::close() {
  if (_closing) return;
  _closing = true;
  const int duration = DvMotion::d(this);
  if (duration == 0 || _slide.value() <= 0) {
    _slide.setValue(0);
    place();
    if (_onClosed) _onClosed();
    return;
  }
  _slide.animateTo(0, duration, QEasingCurve::InCubic);
}

void FocusDrawer::place() {
  const double t = _slide.value();
  // The panel's width and its gaps are logical pixels of the window.
  _panel->setGeometry(DvTokens::ipx(this, focusDrawerLeft(_panelWidth, t)), DvTokens::ipx(this, 8),
                      DvTokens::ipx(this, _panelWidth), std::max(0, height() - DvTokens::ipx(this, 16)));
  setVisible(t > 0 || !_closing);
}

void FocusDrawer::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const bool dark = DravelPalette::of(this).isDark;
  p.fillRect(rect(), QColor(0, 0, 0, static_cast<int>(std::lround(255 * _slide.value() * (dark ? 0.5 : 0.3)))));
}

void FocusDrawer::mousePressEvent(QMouseEvent* event) {
  if (!_panel->geometry().contains(event->position().toPoint())) close();
  event->accept();
}

void FocusDrawer::resizeEvent(QResizeEvent*) { place(); }

}  // namespace dravel
