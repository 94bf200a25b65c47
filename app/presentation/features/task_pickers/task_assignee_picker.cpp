#include "app/presentation/features/task_pickers/task_assignee_picker.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QRegularExpression>
#include <QSet>
#include <QVBoxLayout>
#include <algorithm>

#include "app/presentation/features/task_pickers/floating_panel.h"
#include "app/presentation/features/task_pickers/picker_row_list.h"
#include "app/presentation/view_support.h"
#include "app/state/controller/dravel_controller.h"
#include "app/ui/controls/dv_button.h"
#include "app/ui/controls/dv_label.h"
#include "app/ui/controls/dv_pressable.h"
#include "app/ui/controls/dv_status.h"
#include "app/ui/controls/dv_text_field.h"
#include "app/ui/foundation/dv_environment.h"
#include "app/ui/foundation/dv_icon.h"
#include "app/ui/foundation/dv_text.h"
#include "app/ui/foundation/dv_tokens.h"

namespace dravel {

namespace {

const QString kUnavailableTitle = QStringLiteral("Responsable no disponible");
const QString kUnavailableQuery = QStringLiteral("responsable no disponible");
constexpr int kListMax = 256;
constexpr int kListEmpty = 56;
constexpr int kPanelMax = 360;
constexpr int kPanelInset = 32;
constexpr int kNarrowScreen = 600;
constexpr int kNarrowShift = 20;
constexpr int kArmDelayMs = 300;
constexpr double kAvatar = 22;
// How far the second avatar sits from the first, in avatar widths.
constexpr double kAvatarStep = 0.75;
constexpr double kTriggerHeight = 32;

const QRegularExpression& spaces() {
  static const QRegularExpression pattern(QStringLiteral("\\s+"));
  return pattern;
}

}  // namespace

namespace assignee_picker {

QString initials(const FocusAssignee& person) {
  const QString source = (person.name.isEmpty() ? person.email : person.name).trimmed();
  QString out;
  int taken = 0;
  for (const QString& part : source.split(spaces(), Qt::SkipEmptyParts)) {
    if (taken++ == 2) break;
    out += part.left(1).toUpper();
  }
  return out;
}

QString displayName(const FocusAssignee& person) { return person.name.isEmpty() ? person.email : person.name; }

QString triggerLabel(const QStringList& selection, const std::vector<FocusAssignee>& people) {
  if (selection.isEmpty()) return QStringLiteral("Sin responsable");
  QStringList names;
  for (const FocusAssignee& person : people)
    if (selection.contains(person.id)) names << displayName(person);
  if (!names.isEmpty()) return names.join(QStringLiteral(", "));
  return QString::number(selection.size()) + QStringLiteral(" responsables");
}

QString savedSummary(const TaskItem& task) {
  const int ids = static_cast<int>(task.assigneeUserIds.size());
  if (ids == 0) return QStringLiteral("Sin responsable");
  QStringList names;
  for (const FocusAssignee& person : task.assignees)
    if (const QString name = displayName(person); !name.isEmpty()) names << name;
  if (names.isEmpty()) return QString::number(ids) + QStringLiteral(" responsables sin perfil disponible");
  QString text = names.join(QStringLiteral(", "));
  if (names.size() < ids)
    text += QStringLiteral(" · ") + QString::number(ids - names.size()) + QStringLiteral(" sin perfil disponible");
  return text;
}

int listHeight(int rows) {
  return rows > 0 ? std::clamp(rows * TaskAssigneePicker::kRowHeight, 0, kListMax) : kListEmpty;
}

int panelWidth(int screenWidth) { return std::min(screenWidth - kPanelInset, kPanelMax); }

int panelShift(int screenWidth) { return screenWidth < kNarrowScreen ? kNarrowShift : 0; }

}  // namespace assignee_picker

TaskAssigneePicker::TaskAssigneePicker(DravelController& controller, QString taskId, OnDirty onDirtyChanged,
                                       QWidget* parent)
    : QWidget(parent),
      _controller(controller),
      _taskId(std::move(taskId)),
      _onDirty(std::move(onDirtyChanged)),
      _editor(std::make_unique<TaskAssigneesController>(controller, _taskId)) {
  setObjectName(QStringLiteral("task-assignees-") + _taskId);
  _sync = new SyncScheduler(this, [this] { sync(); });
  connect(_editor.get(), &TaskBinding::changed, this, [this] { _sync->schedule(); });
  connect(&_controller, &DravelController::changed, this, [this] {
    workspaceChanged();
    _sync->schedule();
  });

  auto* line = new QHBoxLayout(this);
  line->setContentsMargins(0, 0, 0, 0);
  line->setSpacing(DvTokens::ipx(this, DvTokens::gapSm));
  _trigger = new DvPressable;
  _trigger->setObjectName(QStringLiteral("task-assignees-trigger"));
  _trigger->setMinimumHeight(DvTokens::ipx(this, kTriggerHeight));
  _trigger->setFacePainter([this](QPainter& painter, const QRect& rect, const DvPressState& state) {
    painter.setRenderHint(QPainter::Antialiasing);
    const DravelPalette& palette = DravelPalette::of(this);
    if (state.hovered || state.focused) {
      painter.setPen(Qt::NoPen);
      painter.setBrush(palette.surfaceHover);
      painter.drawRoundedRect(QRectF(rect), 8, 8);
    }
    const QStringList chosen = selection();
    std::vector<FocusAssignee> shown;
    for (const FocusAssignee& person : peopleRef())
      if (chosen.contains(person.id) && shown.size() < 2) shown.push_back(person);
    const double d = DvTokens::ipx(this, kAvatar);
    const double mid = rect.center().y() + 0.5;
    double x = rect.left() + DvTokens::ipx(this, 6);
    if (shown.empty()) {
      dvPaintIcon(painter, QRectF(x, mid - d / 2, d, d), QStringLiteral("user"), DvTokens::ipx(this, 16),
                  palette.textMuted);
      x += d;
    } else {
      const QFont font = DvText::caption(palette.accent, 600).fontFor(this);
      // Each later one whole over the one before, ringed in the surface
      // colour and opaque under the soft tint, so two initials never cut
      // each other.
      for (std::size_t i = 0; i < shown.size(); ++i) {
        const QRectF circle(x + i * d * kAvatarStep, mid - d / 2, d, d);
        painter.setPen(QPen(palette.surface, 2));
        painter.setBrush(palette.surface);
        painter.drawEllipse(circle);
        painter.setPen(Qt::NoPen);
        painter.setBrush(palette.accentSoft());
        painter.drawEllipse(circle);
        painter.setFont(font);
        painter.setPen(palette.accent);
        painter.drawText(circle, Qt::AlignCenter, assignee_picker::initials(shown[i]));
      }
      x += d + (shown.size() - 1) * d * kAvatarStep;
    }
    x += DvTokens::ipx(this, 8);
    const double chevron = DvTokens::ipx(this, 16);
    double right = rect.right() - DvTokens::ipx(this, 6) - chevron;
    dvPaintIcon(painter, QRectF(right, mid - chevron / 2, chevron, chevron), QStringLiteral("chevron-down"), chevron,
                palette.textMuted);
    if (chosen.size() >= 2) {
      const QFont small = DvText::caption(palette.textMuted).fontFor(this);
      const QString count = QString::number(chosen.size());
      const double w = QFontMetricsF(small).horizontalAdvance(count) + DvTokens::ipx(this, 6);
      right -= w + DvTokens::ipx(this, 4);
      painter.setFont(small);
      painter.setPen(palette.textMuted);
      painter.drawText(QRectF(right, rect.top(), w, rect.height()), Qt::AlignCenter, count);
    }
    const QFont font = DvText::body(palette.text).fontFor(this);
    painter.setFont(font);
    painter.setPen(palette.text);
    const double width = std::max(0.0, right - x - DvTokens::ipx(this, 4));
    painter.drawText(QRectF(x, rect.top(), width, rect.height()), Qt::AlignVCenter | Qt::AlignLeft,
                     QFontMetricsF(font).elidedText(label(), Qt::ElideRight, width));
  });
  line->addWidget(_trigger, 1);
  _status = new DvRowStatus;
  _status->setObjectName(QStringLiteral("task-assignees-status"));
  _status->setLabel(QStringLiteral("Responsables"));
  _status->setArmDelay(kArmDelayMs);
  line->addWidget(_status, 0, Qt::AlignVCenter);

  _panel = new FloatingPanel(_trigger);
  _panel->setObjectName(QStringLiteral("task-assignees-panel"));
  _panel->setPlace([this](const QRect& anchor, const QSize& window) {
    const int screen = DvEnvironment::of(this).logicalWidth();
    const int width = DvTokens::ipx(this, assignee_picker::panelWidth(screen));
    int left = anchor.left() - DvTokens::ipx(this, assignee_picker::panelShift(screen));
    left = std::clamp(left, 0, std::max(0, window.width() - width));
    return QRect(left, anchor.bottom() + 1 + DvTokens::ipx(this, 4), width, 0);
  });
  auto* column = new QVBoxLayout(_panel);
  const int pad = DvTokens::ipx(this, 8);
  column->setContentsMargins(pad, pad, pad, pad);
  column->setSpacing(DvTokens::ipx(this, DvTokens::gapSm));
  _search = new DvTextField;
  _search->setObjectName(QStringLiteral("task-assignees-search"));
  _search->setHint(QStringLiteral("Nombre o correo…"));
  _search->setPrefixIcon(QStringLiteral("search"));
  _search->setOnChanged([this](const QString&) { refreshRows(); });
  column->addWidget(_search);
  auto* header = new QHBoxLayout;
  _count = new DvLabel(QString(), DvTextRole::small, DvColorRole::textMuted);
  header->addWidget(_count, 1);
  _clearButton = new DvButton(QStringLiteral("Limpiar"), {}, DvButtonVariant::ghost, DvButtonSize::sm);
  _clearButton->setObjectName(QStringLiteral("task-assignees-clear"));
  header->addWidget(_clearButton);
  column->addLayout(header);
  _list = new PickerRowList;
  _list->setObjectName(QStringLiteral("task-assignees-list"));
  _list->setOnActivate([this](int index) { activateRow(index); });
  column->addWidget(_list);

  loadIfAllowed();
  sync();
}

TaskAssigneePicker::~TaskAssigneePicker() {
  _editor->dispose();
  delete _panel;
}

void TaskAssigneePicker::dirty(bool value) {
  if (_onDirty) _onDirty(value);
}

const TaskItem* TaskAssigneePicker::task() const {
  return _controller.tasks.find([&](const TaskItem& t) { return t.id == _taskId; });
}

bool TaskAssigneePicker::assignable() const { return _editor->canAssign(); }

QStringList TaskAssigneePicker::selection() const {
  if (assignable() && _loaded) return _editor->selectedIds();
  const TaskItem* listed = task();
  return listed ? listed->assigneeUserIds : QStringList();
}

std::vector<FocusAssignee> TaskAssigneePicker::people() const { return peopleRef(); }

const std::vector<FocusAssignee>& TaskAssigneePicker::peopleRef() const {
  static const std::vector<FocusAssignee> kNone;
  if (assignable() && _loaded) return _editor->candidates();
  const TaskItem* listed = task();
  return listed ? listed->assignees : kNone;
}

std::optional<PendingOperation> TaskAssigneePicker::pendingOperation() const {
  for (auto& op : _controller.pendingOperations())
    if (op.kind == PendingKind::task && op.resourceId == _taskId) return op;
  return std::nullopt;
}

bool TaskAssigneePicker::pending() const {
  return pendingOperation().has_value() || _controller.pendingTaskWrites.contains(_taskId) ||
         _controller.uncertainTaskWrites.contains(_taskId) || _controller.refreshing;
}

bool TaskAssigneePicker::editable() const {
  return assignable() && _loaded && !_editor->loading() && !_busy && !pending();
}

QString TaskAssigneePicker::label() const { return assignee_picker::triggerLabel(selection(), peopleRef()); }

QStringList TaskAssigneePicker::unavailableShown() const {
  const QString query = _search->text().trimmed().toLower();
  if (!query.isEmpty() && !kUnavailableQuery.contains(query)) return {};
  const auto& everyone = peopleRef();
  QStringList missing;
  for (const QString& id : selection())
    if (std::none_of(everyone.begin(), everyone.end(), [&](const FocusAssignee& p) { return p.id == id; }))
      missing << id;
  return missing;
}

std::vector<int> TaskAssigneePicker::matchingIndexes() const {
  const QString query = _search->text().trimmed().toLower();
  const std::vector<FocusAssignee>& everyone = peopleRef();
  if (_haystackOf != everyone.data() || _haystackSize != everyone.size()) {
    _haystackOf = everyone.data();
    _haystackSize = everyone.size();
    _haystacks.clear();
    _haystacks.reserve(everyone.size());
    for (const FocusAssignee& person : everyone) _haystacks.push_back((person.name + u' ' + person.email).toLower());
  }
  std::vector<int> found;
  for (std::size_t i = 0; i < everyone.size(); ++i)
    if (query.isEmpty() || _haystacks[i].contains(query)) found.push_back(static_cast<int>(i));
  return found;
}

std::vector<FocusAssignee> TaskAssigneePicker::matching() const {
  const std::vector<FocusAssignee>& everyone = peopleRef();
  std::vector<FocusAssignee> found;
  for (const int i : matchingIndexes()) found.push_back(everyone[i]);
  return found;
}

QString TaskAssigneePicker::statusMessage() const {
  std::optional<QString> phase;
  const auto op = pendingOperation();
  if (op && op->phase == PendingPhase::conflict)
    phase = QStringLiteral("Hay un conflicto. Revisa Sincronización.");
  else if (op && op->phase == PendingPhase::denied)
    phase = QStringLiteral("La edición ya no está disponible.");
  else if (op && op->phase == PendingPhase::uncertain)
    phase = QStringLiteral("Resultado por revisar en Sincronización.");
  else if (_controller.uncertainTaskWrites.contains(_taskId))
    phase = QStringLiteral("Resultado por revisar. Actualiza la tarea.");
  const auto& error = _editor->error();
  if (!error) {
    if (phase) return *phase;
    if (_unsaved && !_busy) return QStringLiteral("Hay cambios de responsables sin guardar.");
    return QString();
  }
  QStringList lines{*error};
  if (_unsaved && !pending()) {
    const TaskItem* listed = task();
    lines << QStringLiteral("Asignación actual de la tarea: ") +
                 (listed ? assignee_picker::savedSummary(*listed) : QStringLiteral("Sin responsable"));
  }
  if (phase) lines << *phase;
  return lines.join(u'\n');
}

DvTone TaskAssigneePicker::statusTone() const {
  const auto op = pendingOperation();
  if (_editor->error() || (op && (op->phase == PendingPhase::conflict || op->phase == PendingPhase::denied)))
    return DvTone::warning;
  return DvTone::neutral;
}

bool TaskAssigneePicker::panelOpen() const { return _panel->isOpen(); }

void TaskAssigneePicker::togglePanel() {
  if (!editable()) return;
  if (panelOpen()) {
    _panel->close();
    return;
  }
  _search->setText(QString());
  _shownListHeight = -1;
  refreshRows();
  _panel->open();
  if (_search->lineEdit()) _search->lineEdit()->setFocus();
}

// ---- Loading ----

void TaskAssigneePicker::loadIfAllowed() {
  if (!assignable() || _loadRequested || _busy || pending()) return;
  _loadRequested = true;
  startCaught(load(), "assignees load");
}

QCoro::Task<> TaskAssigneePicker::load() {
  const std::weak_ptr<bool> alive = _alive;
  auto loading = _editor->load();
  const bool loaded = co_await std::move(loading);
  if (alive.expired()) co_return;
  _loaded = loaded;
  _sync->schedule();
}

void TaskAssigneePicker::workspaceChanged() {
  if (assignable()) {
    if (pending()) {
      _reloadWhenIdle = true;
    } else {
      if (_reloadWhenIdle && !_busy) {
        _reloadWhenIdle = false;
        _loadRequested = false;
      }
      loadIfAllowed();
    }
    return;
  }
  _loadRequested = false;
  _loaded = false;
  _unsaved = false;
  if (_draftFailed && !_busy) {
    _draftFailed = false;
    dirty(false);
  }
}

// ---- Changes ----

QCoro::Task<> TaskAssigneePicker::select(QStringList ids) {
  if (_busy || pending() || !assignable()) co_return;
  const std::weak_ptr<bool> alive = _alive;
  _busy = true;
  _unsaved = true;
  sync();
  dirty(true);
  std::exception_ptr failure;
  try {
    auto drafting = _editor->saveDraft(ids);
    const bool stored = co_await std::move(drafting);
    if (alive.expired()) co_return;
    _draftFailed = !stored && _editor->canAssign();
    if (stored) {
      auto saving = _editor->save();
      const bool saved = co_await std::move(saving);
      if (alive.expired()) co_return;
      if (saved) _unsaved = false;
      if (saved && !pending() && assignable()) {
        auto loading = load();
        co_await std::move(loading);
        if (alive.expired()) co_return;
      }
    }
  } catch (...) {
    failure = std::current_exception();
  }
  if (alive.expired()) co_return;
  _busy = false;
  dirty(_draftFailed && _editor->canAssign());
  if (pending()) _reloadWhenIdle = true;
  sync();
  // The step's end ran; what failed goes on to the caller.
  if (failure) std::rethrow_exception(failure);
}

void TaskAssigneePicker::selectCaught(QStringList ids) { startCaught(select(std::move(ids)), "assignees select"); }

QCoro::Task<> TaskAssigneePicker::discard() {
  if (_busy || !assignable()) co_return;
  const std::weak_ptr<bool> alive = _alive;
  _busy = true;
  sync();
  dirty(true);
  auto discarding = _editor->discardDraft();
  const bool removed = co_await std::move(discarding);
  if (alive.expired()) co_return;
  _busy = false;
  if (removed) {
    _draftFailed = false;
    _unsaved = false;
  }
  dirty(_draftFailed);
  sync();
}

void TaskAssigneePicker::retry() {
  if (_unsaved) {
    selectCaught(_editor->selectedIds());
    return;
  }
  _loadRequested = false;
  loadIfAllowed();
}

// ---- View ----

void TaskAssigneePicker::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  _panel->relayout();
}

void TaskAssigneePicker::activateRow(int index) {
  QStringList ids = selection();
  const int unavailable = static_cast<int>(_shownUnavailable.size());
  if (index < unavailable) {
    ids.removeAll(_shownUnavailable[index]);
  } else if (index - unavailable < static_cast<int>(_shownPeople.size())) {
    const QString id = peopleRef()[_shownPeople[index - unavailable]].id;
    if (ids.contains(id))
      ids.removeAll(id);
    else
      ids << id;
  } else {
    return;
  }
  selectCaught(ids);
}

void TaskAssigneePicker::refreshRows() {
  _shownUnavailable = unavailableShown();
  _shownPeople = matchingIndexes();
  const QStringList chosen = selection();
  const QSet<QString> ticked(chosen.begin(), chosen.end());
  const int count = static_cast<int>(_shownUnavailable.size() + _shownPeople.size());
  // Rows are made only as they are drawn.
  _list->setRows(
      count,
      [this, ticked](int index) {
        const int unavailable = static_cast<int>(_shownUnavailable.size());
        if (index < unavailable)
          return PickerRow{.title = kUnavailableTitle,
                           .subtitle = QStringLiteral("Quitar para guardar la asignación"),
                           .icon = QStringLiteral("user-x"),
                           .marked = true,
                           .checkbox = true};
        const FocusAssignee& person = peopleRef()[_shownPeople[index - unavailable]];
        return PickerRow{.title = assignee_picker::displayName(person),
                         .subtitle = person.email,
                         .initials = assignee_picker::initials(person),
                         .marked = ticked.contains(person.id),
                         .checkbox = true};
      },
      kRowHeight, assignee_picker::listHeight(count), QStringLiteral("Sin resultados"));
  const bool live = editable();
  _list->setInteractive(live);
  const QString header = QString::number(chosen.size()) + QStringLiteral(" seleccionados");
  if (header != _shownHeader) {
    _shownHeader = header;
    _count->setText(header);
  }
  const bool canClear = live && !chosen.isEmpty();
  if (canClear != _clearable) {
    _clearable = canClear;
    _clearButton->setOnPressed(canClear ? DvButton::Action([this] { selectCaught({}); }) : DvButton::Action());
  }
  // The panel is placed again only when the list's height changed.
  const int height = assignee_picker::listHeight(count);
  if (height != _shownListHeight) {
    _shownListHeight = height;
    _panel->relayout();
  }
}

void TaskAssigneePicker::sync() {
  const bool shown = _controller.user && task();
  setVisible(shown);
  if (!shown) {
    _panel->close();
    return;
  }
  _trigger->setToolTip(assignable() ? QStringLiteral("Seleccionar responsables")
                                    : QStringLiteral("Asignación no disponible"));
  _trigger->setOnTap(editable() ? DvPressable::Action([this] { togglePanel(); }) : DvPressable::Action());
  _trigger->setSemanticLabel(label());
  _trigger->update();
  _status->setTone(statusTone());
  _status->setMessage(statusMessage());
  _status->setBusy(_busy || _editor->loading());
  _status->setBusyLabel(_editor->loading() ? QStringLiteral("Cargando responsables")
                                           : QStringLiteral("Guardando responsables"));
  std::vector<DvRowStatusAction> actions;
  const bool isPending = pending();
  if ((_editor->error() || _unsaved) && assignable() && !_busy && !isPending)
    actions.push_back({QStringLiteral("Reintentar"), [this] { retry(); }});
  if (_unsaved && assignable() && !_busy && !isPending)
    actions.push_back({QStringLiteral("Descartar cambios"), [this] { startCaught(discard(), "assignees discard"); }});
  _status->setActions(std::move(actions));
  if (!assignable()) _panel->close();
  if (panelOpen()) refreshRows();
}

}  // namespace dravel
