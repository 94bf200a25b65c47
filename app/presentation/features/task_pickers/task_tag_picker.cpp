#include "app/presentation/features/task_pickers/task_tag_picker.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QRandomGenerator>
#include <QVBoxLayout>
#include <algorithm>

#include "app/presentation/features/task_pickers/floating_panel.h"
#include "app/presentation/features/task_pickers/picker_row_list.h"
#include "app/presentation/features/task_pickers/tag_colors.h"
#include "app/presentation/view_support.h"
#include "app/state/controller/dravel_controller.h"
#include "app/ui/controls/dv_button.h"
#include "app/ui/controls/dv_flow_layout.h"
#include "app/ui/controls/dv_label.h"
#include "app/ui/controls/dv_status.h"
#include "app/ui/controls/dv_text_field.h"
#include "app/ui/foundation/dv_environment.h"
#include "app/ui/foundation/dv_text.h"
#include "app/ui/foundation/dv_tokens.h"

namespace dravel {

namespace {

const QString kLabel = QStringLiteral("Etiquetas");
const QString kUnavailable = QStringLiteral("Etiqueta no disponible");
const QString kUnavailableQuery = QStringLiteral("etiqueta no disponible");
constexpr int kMenuRowStep = 54;
constexpr int kMenuMax = 208;
constexpr int kMenuEmpty = 56;
constexpr int kMinField = 36;
constexpr int kSearchWide = 85;
constexpr int kSearchNarrow = 18;
constexpr int kNarrowField = 180;
constexpr int kSearchHeight = 28;
constexpr int kChipNameMin = 12;
constexpr int kChipNameMax = 100;
constexpr int kChipNameInset = 64;
constexpr int kArmDelayMs = 300;
constexpr double kChipDot = 6;
constexpr int kChipHeight = 24;

// One tag as a chip: its dot and name in its colour, with a remove button.
class TagChip final : public QWidget {
 public:
  TagChip(QString name, QColor color, int nameWidth, std::function<void()> remove, QWidget* parent = nullptr)
      : QWidget(parent), _name(std::move(name)), _color(color), _nameWidth(nameWidth) {
    auto* line = new QHBoxLayout(this);
    const int pad = DvTokens::ipx(this, 8);
    line->setContentsMargins(pad + DvTokens::ipx(this, kChipDot + 6) + _nameWidthShown(), 0, 2, 0);
    line->addStretch(1);
    if (remove) {
      auto* x = new DvIconButton(QStringLiteral("x"), std::move(remove), QStringLiteral("Quitar etiqueta ") + _name);
      x->setObjectName(QStringLiteral("tag-chip-remove"));
      x->setBoxSize(18);
      x->setIconSize(12);
      line->addWidget(x);
    } else {
      line->addSpacing(pad);
    }
    // As tall as the search field and buttons beside it, the pill centred in it.
    setFixedHeight(DvTokens::ipx(this, kSearchHeight));
  }
  [[nodiscard]] const QString& name() const { return _name; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = _color;
    fill.setAlphaF(0.12);
    QColor edge = _color;
    edge.setAlphaF(0.35);
    painter.setPen(QPen(edge, 1));
    painter.setBrush(fill);
    const double inset = (height() - DvTokens::ipx(this, kChipHeight)) / 2.0;
    const QRectF r = QRectF(rect()).adjusted(0.5, inset + 0.5, -0.5, -inset - 0.5);
    painter.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    const double pad = DvTokens::ipx(this, 8);
    const double dot = DvTokens::ipx(this, kChipDot);
    painter.setPen(Qt::NoPen);
    painter.setBrush(_color);
    painter.drawEllipse(QRectF(pad, r.center().y() - dot / 2, dot, dot));
    const QFont font = DvText::small(_color, 500).fontFor(this);
    painter.setFont(font);
    painter.setPen(_color);
    const double x = pad + dot + DvTokens::ipx(this, 6);
    painter.drawText(QRectF(x, 0, _nameWidthShown(), height()), Qt::AlignVCenter | Qt::AlignLeft,
                     QFontMetricsF(font).elidedText(_name, Qt::ElideRight, _nameWidthShown()));
  }

 private:
  [[nodiscard]] int _nameWidthShown() const {
    const QFont font = DvText::small(_color, 500).fontFor(this);
    const int natural = static_cast<int>(std::ceil(QFontMetricsF(font).horizontalAdvance(_name)));
    return std::min(natural, DvTokens::ipx(this, _nameWidth));
  }
  QString _name;
  QColor _color;
  int _nameWidth;
};

QString folded(const QString& text) { return text.toLower(); }

}  // namespace

namespace tag_picker {

int menuHeight(int rows) { return rows <= 0 ? kMenuEmpty : std::min(rows * kMenuRowStep, kMenuMax); }

int chipNameWidth(int fieldWidth) { return std::clamp(fieldWidth - kChipNameInset, kChipNameMin, kChipNameMax); }

}  // namespace tag_picker

TaskTagPicker::TaskTagPicker(DravelController& controller, QString taskId, OnDirty onDirtyChanged, bool enabled,
                             QWidget* parent)
    : QWidget(parent),
      _controller(controller),
      _taskId(std::move(taskId)),
      _onDirty(std::move(onDirtyChanged)),
      _enabled(enabled),
      _editor(std::make_unique<TaskTagsController>(controller, _taskId)),
      _colorIndex([] { return static_cast<int>(QRandomGenerator::system()->bounded(16)); }) {
  setObjectName(QStringLiteral("task-tags-") + _taskId);
  _sync = new SyncScheduler(this, [this] { sync(); });
  connect(_editor.get(), &TaskBinding::changed, this, [this] { _sync->schedule(); });
  connect(&_controller, &DravelController::changed, this, [this] {
    changed();
    _sync->schedule();
  });

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  _notKnown = new DvLabel(QStringLiteral("Etiquetas no disponibles"), DvTextRole::small, DvColorRole::textMuted);
  outer->addWidget(_notKnown);
  _row = new QWidget;
  auto* line = new QHBoxLayout(_row);
  line->setContentsMargins(0, 0, 0, 0);
  line->setSpacing(DvTokens::ipx(this, DvTokens::gapSm));
  _field = new QWidget;
  _field->setObjectName(QStringLiteral("task-tags-field"));
  _field->setMinimumHeight(DvTokens::ipx(this, kMinField));
  _flow = new DvFlowLayout(_field, DvTokens::ipx(this, DvTokens::gapSm));
  _flow->setContentsMargins(0, DvTokens::ipx(this, 4), 0, DvTokens::ipx(this, 4));
  _search = new DvTextField;
  _search->setObjectName(QStringLiteral("task-tags-search"));
  _search->setHint(QStringLiteral("Buscar…"));
  _search->setBare(true);
  _search->setFixedHeight(DvTokens::ipx(this, kSearchHeight));
  _search->setOnChanged([this](const QString&) {
    if (!menuOpen()) openMenu();
    syncMenu();
  });
  _search->setOnSubmitted([this](const QString&) { submitSearch(); });
  if (_search->lineEdit()) _search->lineEdit()->installEventFilter(this);
  _clear = new DvIconButton(
      QStringLiteral("x-circle"), [this] { startCaught(select({}), "tags clear"); },
      QStringLiteral("Limpiar etiquetas"));
  _clear->setObjectName(QStringLiteral("task-tags-clear"));
  _menuButton = new DvIconButton(
      QStringLiteral("chevron-down"),
      [this] {
        if (menuOpen())
          closeMenu();
        else
          openMenu();
      },
      QStringLiteral("Etiquetas"));
  _menuButton->setObjectName(QStringLiteral("task-tags-menu-button"));
  _clear->setBoxSize(kSearchHeight);
  _menuButton->setBoxSize(kSearchHeight);
  _none = new DvLabel(QStringLiteral("Sin etiquetas"), DvTextRole::small, DvColorRole::textMuted);
  // Children of the field from the start: shown while still without a parent,
  // each would open as a window of its own until the flow takes it.
  for (QWidget* part : std::initializer_list<QWidget*>{_search, _clear, _menuButton, _none}) {
    part->setParent(_field);
    part->hide();
  }
  line->addWidget(_field, 1);
  _status = new DvRowStatus;
  _status->setObjectName(QStringLiteral("task-tags-status"));
  _status->setLabel(kLabel);
  _status->setArmDelay(kArmDelayMs);
  line->addWidget(_status, 0, Qt::AlignTop);
  outer->addWidget(_row);

  _menu = new FloatingPanel(_field);
  _menu->setObjectName(QStringLiteral("task-tags-menu"));
  auto* menuColumn = new QVBoxLayout(_menu);
  const int inset = DvTokens::ipx(this, 4);
  menuColumn->setContentsMargins(inset, inset, inset, inset);
  _menuList = new PickerRowList;
  _menuList->setObjectName(QStringLiteral("task-tags-menu-list"));
  _menuList->setOnActivate([this](int index) {
    if (index >= 0 && index < static_cast<int>(_menuActions.size()) && _menuActions[index]) _menuActions[index]();
  });
  menuColumn->addWidget(_menuList);

  loadIfAllowed();
  sync();
}

TaskTagPicker::~TaskTagPicker() {
  _editor->dispose();
  delete _menu;
}

void TaskTagPicker::setPickerEnabled(bool enabled) {
  if (_enabled == enabled) return;
  _enabled = enabled;
  _sync->schedule();
}

void TaskTagPicker::dirty(bool value) {
  if (_onDirty) _onDirty(value);
}

bool TaskTagPicker::authorized() const {
  const TaskItem* task = _controller.tasks.find([&](const TaskItem& t) { return t.id == _taskId; });
  // A task window's controller answers for its own task and "editTags".
  return task && _controller.canEditTaskTags(*task);
}

std::optional<PendingOperation> TaskTagPicker::operation() const {
  for (auto& op : _controller.pendingOperations())
    if (op.kind == PendingKind::task && op.resourceId == _taskId) return op;
  return std::nullopt;
}

bool TaskTagPicker::pending() const {
  return operation().has_value() || _controller.pendingTaskWrites.contains(_taskId) ||
         _controller.uncertainTaskWrites.contains(_taskId) || _controller.refreshing;
}

bool TaskTagPicker::interactive() const {
  return _enabled && _editor->canEdit() && _loaded && !_busy && !_editor->loading() && !pending();
}

QStringList TaskTagPicker::shownSelection() const {
  if (_editor->canEdit() && _loaded) return _editor->selection();
  const TaskItem* task = _controller.tasks.find([&](const TaskItem& t) { return t.id == _taskId; });
  return task ? task->tagIds : QStringList();
}

std::vector<FocusTag> TaskTagPicker::shownCatalogue() const {
  if (_editor->canEdit() && _loaded) return _editor->catalogue();
  return {_controller.tags.begin(), _controller.tags.end()};
}

std::vector<FocusTag> TaskTagPicker::matches() const {
  const QString query = folded(_search->text().trimmed());
  std::vector<FocusTag> found;
  for (const FocusTag& tag : shownCatalogue())
    if (folded(tag.name).contains(query)) found.push_back(tag);
  return found;
}

bool TaskTagPicker::creationOffered() const {
  const QString query = folded(_search->text().trimmed());
  if (query.isEmpty()) return false;
  const auto catalogue = shownCatalogue();
  return std::none_of(catalogue.begin(), catalogue.end(),
                      [&](const FocusTag& tag) { return folded(tag.name.trimmed()) == query; });
}

bool TaskTagPicker::creationUnderReview() const {
  const auto actions = _controller.uncertainActions();
  return std::any_of(actions.begin(), actions.end(),
                     [](const PendingOperation& op) { return op.resourceId == QLatin1String("create-tag"); });
}

QStringList TaskTagPicker::unavailable() const {
  const auto catalogue = shownCatalogue();
  QStringList missing;
  for (const QString& id : shownSelection())
    if (std::none_of(catalogue.begin(), catalogue.end(), [&](const FocusTag& t) { return t.id == id; }))
      missing << id;
  return missing;
}

QStringList TaskTagPicker::unavailableInMenu() const {
  const QString query = folded(_search->text().trimmed());
  return query.isEmpty() || kUnavailableQuery.contains(query) ? unavailable() : QStringList();
}

QString TaskTagPicker::statusMessage() const {
  QStringList lines;
  const auto& error = _editor->error();
  const bool isPending = pending();
  if (error) lines << *error;
  if (error && _unsaved && !isPending) {
    const TaskItem* task = _controller.tasks.find([&](const TaskItem& t) { return t.id == _taskId; });
    const int saved = task ? static_cast<int>(task->tagIds.size()) : 0;
    lines << QStringLiteral("Etiquetas actuales: ") +
                 (saved == 0 ? QStringLiteral("Sin etiquetas") : QString::number(saved) + QStringLiteral(" seleccionadas"));
  }
  if (const auto op = operation()) {
    if (op->phase == PendingPhase::conflict)
      lines << QStringLiteral("Cambio de tarea en conflicto. Revisa Sincronización.");
    else if (op->phase == PendingPhase::denied)
      lines << QStringLiteral("La edición ya no está disponible.");
    else if (op->phase == PendingPhase::uncertain)
      lines << QStringLiteral("Resultado por revisar en Sincronización.");
  }
  if (creationUnderReview()) lines << QStringLiteral("Creación de etiqueta por revisar en Sincronización.");
  if (_editor->hasConfirmedTagPending() && authorized() && !_busy)
    lines << QStringLiteral("Se creó una etiqueta que aún no está aplicada a la tarea.");
  if (!error && _unsaved && !_busy) lines << QStringLiteral("Hay cambios de etiquetas sin guardar.");
  lines.removeAll(QString());
  return lines.join(u'\n');
}

DvTone TaskTagPicker::statusTone() const {
  const auto op = operation();
  if (_editor->error() || (op && (op->phase == PendingPhase::conflict || op->phase == PendingPhase::denied)))
    return DvTone::warning;
  return DvTone::neutral;
}

bool TaskTagPicker::menuOpen() const { return _menu->isOpen(); }

void TaskTagPicker::openMenu() {
  if (!interactive()) return;
  syncMenu();
  _menu->open();
  _menuButton->setIcon(QStringLiteral("chevron-up"));
}

void TaskTagPicker::closeMenu() {
  _menu->close();
  _menuButton->setIcon(QStringLiteral("chevron-down"));
}

// ---- Loading ----

void TaskTagPicker::loadIfAllowed() {
  if (!authorized() || _loadRequested || _busy || pending()) return;
  _loadRequested = true;
  startCaught(load(), "tags load");
}

QCoro::Task<> TaskTagPicker::load() {
  const std::weak_ptr<bool> alive = _alive;
  auto loading = _editor->load();
  const bool loaded = co_await std::move(loading);
  if (alive.expired()) co_return;
  _loaded = loaded;
  _sync->schedule();
}

void TaskTagPicker::changed() {
  if (authorized()) {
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
  if (_atRisk && !_busy) {
    _atRisk = false;
    dirty(false);
  }
}

// ---- Changes ----

void TaskTagPicker::toggle(const QString& id) {
  QStringList ids = shownSelection();
  if (ids.contains(id))
    ids.removeAll(id);
  else
    ids << id;
  startCaught(select(ids), "tags select");
}

QCoro::Task<> TaskTagPicker::select(QStringList ids) {
  if (_busy || pending() || !_editor->canEdit() || !_enabled) co_return;
  const std::weak_ptr<bool> alive = _alive;
  _busy = true;
  _unsaved = true;
  dirty(true);
  sync();
  try {
    auto drafting = _editor->saveDraft(ids);
    const bool ok = co_await std::move(drafting);
    if (alive.expired()) co_return;
    _atRisk = !ok && _editor->canEdit();
    if (ok) {
      auto saving = _editor->save();
      const bool saved = co_await std::move(saving);
      if (alive.expired()) co_return;
      if (saved) {
        _unsaved = false;
        if (!pending() && _editor->canEdit()) {
          auto loading = load();
          co_await std::move(loading);
          if (alive.expired()) co_return;
        }
      }
    }
  } catch (...) {
    if (alive.expired()) co_return;
  }
  _busy = false;
  dirty(_atRisk && _editor->canEdit());
  if (pending()) _reloadWhenIdle = true;
  sync();
}

QCoro::Task<> TaskTagPicker::discard() {
  if (_busy || !_editor->canEdit()) co_return;
  const std::weak_ptr<bool> alive = _alive;
  _busy = true;
  dirty(true);
  sync();
  auto discarding = _editor->discardDraft();
  const bool ok = co_await std::move(discarding);
  if (alive.expired()) co_return;
  _busy = false;
  if (ok) {
    _atRisk = false;
    _unsaved = false;
  }
  dirty(_atRisk);
  sync();
}

QCoro::Task<> TaskTagPicker::create(QString name) {
  if (_busy || pending() || !_editor->canEdit() || !_enabled) co_return;
  const std::weak_ptr<bool> alive = _alive;
  const QString color = kInlineTagColors[std::clamp(_colorIndex(), 0, 15)];
  _busy = true;
  dirty(true);
  sync();
  std::optional<FocusTag> tag;
  try {
    auto creating = _editor->createTag(name, color);
    tag = co_await std::move(creating);
  } catch (...) {
  }
  if (alive.expired()) co_return;
  _busy = false;
  if (tag && _editor->canEdit()) {
    _search->setText(QString());
    auto selecting = select(_editor->selection());
    co_await std::move(selecting);
    if (alive.expired()) co_return;
    dirty(_atRisk);
  } else {
    _atRisk = _editor->hasConfirmedTagPending() && authorized();
    dirty(_atRisk);
  }
  sync();
}

QCoro::Task<> TaskTagPicker::recoverCreatedTag() {
  if (_busy || !authorized()) co_return;
  const std::weak_ptr<bool> alive = _alive;
  _busy = true;
  dirty(true);
  sync();
  auto loading = _editor->load();
  const bool loaded = co_await std::move(loading);
  if (alive.expired()) co_return;
  _busy = false;
  _loaded = loaded;
  _atRisk = loaded ? _editor->hasConfirmedTagPending() : true;
  if (loaded && !_editor->hasConfirmedTagPending()) {
    auto selecting = select(_editor->selection());
    co_await std::move(selecting);
    if (alive.expired()) co_return;
  }
  dirty(_atRisk && authorized());
  sync();
}

void TaskTagPicker::retry() {
  if (_unsaved) {
    startCaught(select(_editor->selection()), "tags retry");
    return;
  }
  _loadRequested = false;
  loadIfAllowed();
}

void TaskTagPicker::submitSearch() {
  const QString text = _search->text().trimmed();
  if (text.isEmpty() || !interactive()) return;
  const QString query = folded(text);
  const auto catalogue = shownCatalogue();
  const QStringList selected = shownSelection();
  auto found = std::find_if(catalogue.begin(), catalogue.end(),
                            [&](const FocusTag& t) { return folded(t.name.trimmed()) == query; });
  std::optional<QString> id;
  if (found != catalogue.end()) {
    id = found->id;
  } else {
    for (const FocusTag& tag : matches())
      if (!selected.contains(tag.id)) {
        id = tag.id;
        break;
      }
  }
  if (id) {
    _search->setText(QString());
    toggle(*id);
    return;
  }
  if (!creationUnderReview() && !_controller.guardedActionInFlight) startCaught(create(text), "tags create");
}

// ---- View ----

bool TaskTagPicker::eventFilter(QObject* watched, QEvent* event) {
  if (_search && watched == _search->lineEdit() && event->type() == QEvent::MouseButtonPress && !menuOpen())
    openMenu();
  return QWidget::eventFilter(watched, event);
}

void TaskTagPicker::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  _sync->schedule();
  _menu->relayout();
}

void TaskTagPicker::syncMenu() {
  std::vector<PickerRow> rows;
  _menuActions.clear();
  const bool live = interactive();
  const QStringList selected = shownSelection();
  for (const QString& id : unavailableInMenu()) {
    rows.push_back(PickerRow{.title = kUnavailable, .icon = QStringLiteral("alert-circle"), .marked = true, .muted = true});
    _menuActions.push_back([this, id] { toggle(id); });
  }
  for (const FocusTag& tag : matches()) {
    rows.push_back(PickerRow{.title = tag.name, .dot = tagPickerColor(tag.color), .marked = selected.contains(tag.id)});
    _menuActions.push_back([this, id = tag.id] {
      _search->setText(QString());
      toggle(id);
    });
  }
  if (creationOffered()) {
    const QString name = _search->text().trimmed();
    rows.push_back(PickerRow{.title = QStringLiteral("Crear «") + name + QStringLiteral("»"), .icon = QStringLiteral("plus")});
    const bool allowed = !creationUnderReview() && !_controller.guardedActionInFlight;
    _menuActions.push_back(allowed ? std::function<void()>([this, name] { startCaught(create(name), "tags create"); })
                                   : std::function<void()>());
  }
  const int count = static_cast<int>(rows.size());
  _menuList->setRows(std::move(rows), kRowHeight, tag_picker::menuHeight(count), QStringLiteral("Sin resultados"));
  _menuList->setInteractive(live);
  _menu->relayout();
}

void TaskTagPicker::sync() {
  const TaskItem* task = _controller.tasks.find([&](const TaskItem& t) { return t.id == _taskId; });
  const bool shown = _controller.user && task;
  // Without a parent yet (just made), showing would open it as a window of
  // its own; it shows with the parent that takes it.
  if (!shown)
    hide();
  else if (parentWidget())
    show();
  if (!shown) {
    closeMenu();
    return;
  }
  _notKnown->setVisible(!task->tagIdsKnown);
  _row->setVisible(task->tagIdsKnown);
  if (!task->tagIdsKnown) {
    closeMenu();
    return;
  }
  const bool live = interactive();
  const QStringList selection = shownSelection();
  const auto catalogue = shownCatalogue();
  // The field's items, rebuilt: chips in catalogue order, then the unavailable ones.
  while (_flow->count() > 0) {
    QLayoutItem* item = _flow->takeAt(0);
    delete item;
  }
  for (QWidget* chip : _chips) {
    // A chip's own remove button may be what runs now: it goes at the next turn.
    chip->hide();
    chip->setObjectName(QString());
    chip->deleteLater();
  }
  _chips.clear();
  const int nameWidth = tag_picker::chipNameWidth(static_cast<int>(_field->width() / std::max(0.01, DvTokens::ipx(this, 1000) / 1000.0)));
  for (const FocusTag& tag : catalogue) {
    if (!selection.contains(tag.id)) continue;
    auto* chip = new TagChip(tag.name, tagPickerColor(tag.color), nameWidth,
                             live ? std::function<void()>([this, id = tag.id] { toggle(id); }) : std::function<void()>());
    chip->setObjectName(QStringLiteral("task-tag-chip-") + tag.id);
    _chips.push_back(chip);
    _flow->addWidget(chip);
  }
  for (const QString& id : unavailable()) {
    auto* chip = new TagChip(kUnavailable, DravelPalette::of(this).textMuted, nameWidth,
                             live ? std::function<void()>([this, id] { toggle(id); }) : std::function<void()>());
    chip->setObjectName(QStringLiteral("task-tag-chip-") + id);
    _chips.push_back(chip);
    _flow->addWidget(chip);
  }
  _search->setVisible(live);
  _clear->setVisible(live && !selection.isEmpty());
  _menuButton->setVisible(live);
  _none->setVisible(selection.isEmpty() && !live);
  if (live) {
    const bool narrow = _field->width() < DvTokens::ipx(this, kNarrowField) && !selection.isEmpty();
    _search->setFixedWidth(DvTokens::ipx(this, narrow ? kSearchNarrow : kSearchWide));
    _flow->addWidget(_search);
    if (!selection.isEmpty()) _flow->addWidget(_clear);
    _flow->addWidget(_menuButton);
  } else {
    closeMenu();
  }
  if (selection.isEmpty() && !live) _flow->addWidget(_none);
  _field->updateGeometry();

  _status->setTone(statusTone());
  _status->setMessage(statusMessage());
  _status->setBusy(_busy || _editor->loading());
  _status->setBusyLabel(_editor->loading() ? QStringLiteral("Cargando etiquetas") : QStringLiteral("Guardando etiquetas"));
  std::vector<DvRowStatusAction> actions;
  const bool isPending = pending();
  if (_editor->hasConfirmedTagPending() && authorized() && !_busy)
    actions.push_back({QStringLiteral("Recuperar etiqueta creada"),
                       [this] { startCaught(recoverCreatedTag(), "tags recover"); }});
  if ((_editor->error() || _unsaved) && _editor->canEdit() && !_busy && !isPending)
    actions.push_back({QStringLiteral("Reintentar"), [this] { retry(); }});
  if (_unsaved && _editor->canEdit() && !_busy && !isPending)
    actions.push_back({QStringLiteral("Descartar cambios"), [this] { startCaught(discard(), "tags discard"); }});
  _status->setActions(std::move(actions));
  if (menuOpen()) syncMenu();
}

}  // namespace dravel
