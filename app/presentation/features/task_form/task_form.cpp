#include "app/presentation/features/task_form/task_form.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QRegularExpression>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "app/presentation/features/task_form/task_card.h"
#include "app/presentation/features/task_form/task_date_dialog.h"
#include "app/presentation/view_support.h"
#include "app/state/controller/dravel_controller.h"
#include "app/ui/controls/dv_button.h"
#include "app/ui/controls/dv_combo_row.h"
#include "app/ui/controls/dv_label.h"
#include "app/ui/controls/dv_select.h"
#include "app/ui/controls/dv_text_field.h"
#include "app/ui/controls/dv_toggles.h"
#include "app/ui/foundation/dv_environment.h"
#include "app/ui/foundation/dv_palette.h"
#include "app/ui/foundation/dv_text.h"
#include "app/ui/foundation/dv_tokens.h"
#include "app/ui/overlays/dv_dialog.h"
#include "app/ui/overlays/dv_menu_item.h"
#include "app/ui/overlays/dv_overlay.h"

namespace dravel {

namespace {

constexpr int kWideFrom = 600;
constexpr int kWideField = 296;
constexpr int kNarrowInset = 72;
constexpr int kMaxWidth = 670;
constexpr int kPadding = 20;
constexpr int kEdgeMargin = 16;
constexpr double kRadius = 14;
constexpr int kBodyMaxHeight = 560;
constexpr int kUnavailableWidth = 420;
constexpr int kSettingsSync = 7;
constexpr double kChipAvatar = 8;
constexpr double kItemAvatar = 10;
constexpr QRgb kWarning = 0xFFC98A1B;
constexpr QRgb kDanger = 0xFFD0443A;
const QDate kFirstPickable(1900, 1, 1);
const QDate kLastPickable(2100, 1, 1);
const QString kNoTitle = QStringLiteral("Escribe un título.");
const QString kBadDate = QStringLiteral("Usa una fecha válida con formato AAAA-MM-DD.");
const QString kNoPermission = QStringLiteral("No hay permiso confirmado para guardar en este destino.");

QString personLabel(const FocusAssignee& person) {
  return person.name.isEmpty() ? person.email : person.name;
}

void paintAvatar(QPainter& painter, const QRectF& box, const DravelPalette& palette, const QString& initials,
                 double radiusPx, double scale) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF circle(box.center().x() - radiusPx, box.center().y() - radiusPx, 2 * radiusPx, 2 * radiusPx);
  painter.setPen(Qt::NoPen);
  painter.setBrush(palette.accentSoft());
  painter.drawEllipse(circle);
  QFont font = DvText::make(palette.accent, 600, std::max(7.0, 0.8 * radiusPx / scale)).font(scale);
  painter.setFont(font);
  painter.setPen(palette.accent);
  painter.drawText(circle, Qt::AlignCenter, initials);
  painter.restore();
}

// A person's initials on the soft accent colour.
class Avatar final : public QWidget {
 public:
  Avatar(QString initials, double radius) : _initials(std::move(initials)), _radius(radius) {
    dvFollowEnvironment(this);
    const int side = DvTokens::ipx(this, 2 * radius);
    setFixedSize(side, side);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    paintAvatar(painter, rect(), DravelPalette::of(this), _initials, DvTokens::px(this, _radius),
                DvTokens::px(this, 1));
  }

 private:
  QString _initials;
  double _radius;
};

DvMenuItem personItem(const FocusAssignee& person) {
  DvMenuItem item;
  item.id = person.id;
  item.label = personLabel(person);
  if (!person.name.isEmpty() && !person.email.isEmpty()) item.subtitle = person.email;
  const QString initials = taskFormInitials(person);
  item.leading = [initials](QPainter& painter, const QRectF& box, const DravelPalette& palette) {
    paintAvatar(painter, box, palette, initials, kItemAvatar, 1.0);
  };
  return item;
}

DvLabel* colouredText(QRgb colour, const char* key) {
  auto* label = new DvLabel(QString(), DvTextRole::small);
  label->setColor(QColor::fromRgba(colour));
  label->setMaxLines(0);
  label->setObjectName(QString::fromLatin1(key));
  return label;
}

}  // namespace

int taskFormFieldWidth(int windowWidth) {
  return windowWidth >= kWideFrom ? kWideField : windowWidth - kNarrowInset;
}

bool taskFormDateAccepted(const QString& trimmed) {
  if (trimmed.isEmpty()) return true;
  static const QRegularExpression pattern(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
  if (!pattern.match(trimmed).hasMatch()) return false;
  const QDate day = QDate::fromString(trimmed, QStringLiteral("yyyy-MM-dd"));
  return day.isValid() && taskCivilDate(day) == trimmed;
}

QDate taskFormPickerStart(const QString& text, QDate today) {
  const QDate day = QDate::fromString(text.trimmed(), QStringLiteral("yyyy-MM-dd"));
  if (!day.isValid() || day.year() < 1900 || day.year() > 2100) return today;
  // A day of 2100 past the picker's last day opens on that last day.
  return std::min(day, kLastPickable);
}

QString taskFormInitials(const FocusAssignee& person) {
  static const QRegularExpression space(QStringLiteral("\\s+"));
  const QStringList parts = personLabel(person).trimmed().split(space);
  QString out;
  for (int i = 0; i < std::min<qsizetype>(2, parts.size()); ++i)
    if (!parts[i].isEmpty()) out += parts[i].left(1).toUpper();
  return out;
}

QString taskFormDroppedNotice(const QStringList& dropped, const std::vector<FocusAssignee>& before) {
  if (dropped.size() == 1) {
    const auto it = std::find_if(before.begin(), before.end(),
                                 [&](const FocusAssignee& p) { return p.id == dropped.front(); });
    if (it != before.end())
      return QStringLiteral("Se quitó a ") + personLabel(*it) +
             QStringLiteral(": no tiene acceso a este destino.");
  }
  return QStringLiteral("Se quitaron ") + QString::number(dropped.size()) +
         QStringLiteral(" responsables sin acceso a este destino.");
}

// The property controls, each W wide, flowing in rows 12 apart.
class TaskForm::Flow final : public QWidget {
 public:
  explicit Flow(TaskForm& form) : _form(form) {}
  void add(QWidget* child) {
    child->setParent(this);
    _children.push_back(child);
  }
  [[nodiscard]] bool hasHeightForWidth() const override { return true; }
  [[nodiscard]] int heightForWidth(int width) const override { return place(width, false); }
  [[nodiscard]] QSize sizeHint() const override {
    // As wide as the card lets it be once placed, two controls before that.
    const int w = width() > 0 ? width() : 2 * _form.fieldWidth() + DvTokens::ipx(this, DvTokens::gapLg);
    return {w, heightForWidth(w)};
  }
  [[nodiscard]] QSize minimumSizeHint() const override { return {_form.fieldWidth(), 0}; }
  void relayout() {
    updateGeometry();
    place(width(), true);
  }

 protected:
  void resizeEvent(QResizeEvent*) override { place(width(), true); }

 private:
  int place(int width, bool apply) const {
    const int w = _form.fieldWidth();
    const int gap = DvTokens::ipx(this, DvTokens::gapLg);
    int x = 0, y = 0, rowHeight = 0;
    for (QWidget* child : _children) {
      if (child->isHidden()) continue;
      if (x > 0 && x + w > width) {
        x = 0;
        y += rowHeight + gap;
        rowHeight = 0;
      }
      const int h = child->hasHeightForWidth() ? child->heightForWidth(w) : child->sizeHint().height();
      if (apply) child->setGeometry(x, y, w, h);
      rowHeight = std::max(rowHeight, h);
      x += w + gap;
    }
    return y + rowHeight;
  }
  TaskForm& _form;
  std::vector<QWidget*> _children;
};

TaskForm::TaskForm(DravelController& controller, TaskFormOptions options, std::function<void()> close,
                   QWidget* parent)
    : QWidget(parent),
      _controller(controller),
      _options(std::move(options)),
      _original(_options.task),
      _close(std::move(close)) {
  setObjectName(QStringLiteral("task-form"));
  dvFollowEnvironment(this);
  _sync = new SyncScheduler(this, [this] { sync(); });
  connect(&controller, &DravelController::changed, this, [this] { _sync->schedule(); });
  connect(&DvEnvironment::of(this), &DvEnvironment::widthChanged, this, [this] { _sync->schedule(); });

  _createStatus = _options.status;
  if (_original) {
    _urgency = _original->urgency.value_or(QStringLiteral("medium"));
    _groupId = _original->groupId ? _original->groupId : _options.groupId;
    _sprintId = _original->sprintId ? _original->sprintId : _options.sprintId;
  } else {
    _groupId = _options.groupId;
    _sprintId = _options.sprintId;
  }

  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  _gone = new DvDialog(QStringLiteral("Acceso no disponible"),
                       new DvLabel(QStringLiteral("Esta tarea ya no está disponible."), DvTextRole::body,
                                   DvColorRole::textMuted),
                       {new DvButton(
                           QStringLiteral("Cerrar"), [this] { _close(); }, DvButtonVariant::ghost)});
  _gone->setObjectName(QStringLiteral("task-form-unavailable"));
  _gone->setTone(DvTone::violet);
  _gone->setDialogWidth(kUnavailableWidth);
  root->addWidget(_gone);

  _form = new QWidget;
  root->addWidget(_form);
  auto* column = new QVBoxLayout(_form);
  const int pad = DvTokens::ipx(this, kPadding);
  column->setContentsMargins(0, pad, 0, 0);
  column->setSpacing(0);

  auto* heading = new DvLabel(editMode() ? QStringLiteral("Editar tarea") : QStringLiteral("Nueva Tarea"),
                              DvTextRole::heading);
  auto* closeButton = new DvIconButton(
      QStringLiteral("x"), [this] { _close(); }, QStringLiteral("Cerrar"));
  closeButton->setObjectName(QStringLiteral("task-form-close"));
  auto* header = taskDialogHeader(heading, closeButton);
  header->layout()->setContentsMargins(pad, 0, pad, pad);
  column->addWidget(header);
  column->addWidget(new TaskRule);

  auto* body = new QWidget;
  auto* inner = new QVBoxLayout(body);
  inner->setContentsMargins(pad, pad, pad, pad);
  inner->setSpacing(0);
  _title = new DvTextField;
  _title->setObjectName(QStringLiteral("task-form-title"));
  _title->setBare(true);
  _title->setHint(QStringLiteral("Título de la tarea"));
  _title->setTextStyle([](const QWidget* w) {
    DvTextStyle style = DvText::make(DravelPalette::of(w).text, 600, 22);
    style.letterSpacing = -0.3;
    return style;
  });
  _title->setText(_original ? _original->title : _options.title.value_or(QString()));
  _title->setAutofocus(!editMode());
  inner->addWidget(_title);
  inner->addSpacing(DvTokens::ipx(this, DvTokens::gapXl));

  _flow = new Flow(*this);
  const auto select = [&](const char* label, const char* key) {
    auto* s = new DvSelect;
    s->setLabel(QString::fromUtf8(label));
    s->setObjectName(QString::fromLatin1(key));
    _flow->add(s);
    return s;
  };
  if (!editMode()) {
    _status = select("Estado", "task-form-status");
    _status->setPlaceholder(QStringLiteral("Seleccionar"));
    _status->setItems(
        {DvMenuItem{.id = QStringLiteral("pending"), .label = QStringLiteral("Pendiente")},
         DvMenuItem{.id = QStringLiteral("in_progress"), .label = QStringLiteral("En progreso")},
         DvMenuItem{.id = QStringLiteral("completed"), .label = QStringLiteral("Completada")}});
    _status->setOnChanged([this](const QString& value) {
      _createStatus = value;
      sync();
    });
  }
  _urgencySelect = select("Urgencia", "task-form-urgency");
  _urgencySelect->setItems(
      {DvMenuItem{.id = QStringLiteral("low"), .label = QStringLiteral("Baja")},
       DvMenuItem{.id = QStringLiteral("medium"), .label = QStringLiteral("Media")},
       DvMenuItem{.id = QStringLiteral("high"), .label = QStringLiteral("Alta")},
       DvMenuItem{.id = QStringLiteral("critical"), .label = QStringLiteral("Crítica")}});
  _urgencySelect->setOnChanged([this](const QString& value) {
    _urgency = value;
    sync();
  });
  _date = new DvTextField;
  _date->setObjectName(QStringLiteral("task-form-due"));
  _date->setLabel(QStringLiteral("Fecha límite"));
  _date->setHint(QStringLiteral("AAAA-MM-DD"));
  if (_original && _original->dueDate) _date->setText(_original->dueDate->left(10));
  auto* pick = new DvIconButton(
      QStringLiteral("calendar"), [this] { startCaught(pickDate(), "task form date"); },
      QStringLiteral("Elegir fecha"));
  pick->setObjectName(QStringLiteral("task-form-pick-date"));
  _date->setSuffix(pick);
  _flow->add(_date);
  _group = select("Grupo", "task-form-group");
  _group->setOnChanged([this](const QString& value) { chooseGroup(value); });
  _sprint = select("Sprint", "task-form-sprint");
  _sprint->setOnChanged([this](const QString& value) { chooseSprint(value); });

  if (!editMode()) {
    _assigneeBlock = new QWidget;
    _assigneeBlock->setObjectName(QStringLiteral("task-form-assignees"));
    auto* block = new QVBoxLayout(_assigneeBlock);
    block->setContentsMargins(0, 0, 0, 0);
    block->setSpacing(DvTokens::ipx(this, DvTokens::gapXs));
    _assigneeOpen = new QWidget;
    auto* open = new QVBoxLayout(_assigneeOpen);
    open->setContentsMargins(0, 0, 0, 0);
    open->setSpacing(DvTokens::ipx(this, DvTokens::gapXs));
    auto* label = new DvLabel(QStringLiteral("Responsables"), DvTextRole::label, DvColorRole::textMuted);
    open->addWidget(label);
    _picker = new DvMultiCombobox;
    _picker->setObjectName(QStringLiteral("task-form-assignees-picker"));
    _picker->setIcon(QStringLiteral("user"));
    _picker->setTitle(QStringLiteral("Responsables"));
    _picker->setSearchHint(QStringLiteral("Nombre o correo…"));
    _picker->setItems([this] {
      std::vector<DvMenuItem> items;
      for (const auto& person : _candidates) items.push_back(personItem(person));
      return items;
    });
    _picker->setSelectedItems([this] {
      std::vector<DvMenuItem> items;
      for (const auto& person : chosenCandidates()) items.push_back(personItem(person));
      return items;
    });
    _picker->setSelection([this] { return _assignees; });
    _picker->setOnToggle([this](const QString& id) { toggleAssignee(id); });
    open->addWidget(_picker);
    _chips = new QWidget;
    auto* chips = new QHBoxLayout(_chips);
    chips->setContentsMargins(0, 0, 0, 0);
    chips->setSpacing(DvTokens::ipx(this, DvTokens::gapXs));
    open->addWidget(_chips);
    _noticeLabel = new DvLabel(QString(), DvTextRole::caption, DvColorRole::textFaint);
    _noticeLabel->setMaxLines(0);
    _noticeLabel->setObjectName(QStringLiteral("task-form-assignees-notice"));
    open->addWidget(_noticeLabel);
    block->addWidget(_assigneeOpen);

    _locked = new QWidget;
    auto* locked = new QVBoxLayout(_locked);
    locked->setContentsMargins(0, 0, 0, 0);
    locked->setSpacing(DvTokens::ipx(this, DvTokens::gapXs));
    auto* lockedSelect = new DvSelect;
    lockedSelect->setObjectName(QStringLiteral("task-form-assignees-locked"));
    lockedSelect->setLabel(QStringLiteral("Responsables"));
    lockedSelect->setPlaceholder(QStringLiteral("Sin permiso para asignar"));
    lockedSelect->setEnabledFlag(false);
    locked->addWidget(lockedSelect);
    auto* caption = new DvLabel(QStringLiteral("Tu acceso a este destino no permite asignar responsables."),
                                DvTextRole::caption, DvColorRole::textMuted);
    caption->setMaxLines(0);
    locked->addWidget(caption);
    block->addWidget(_locked);
    _flow->add(_assigneeBlock);
  }
  inner->addWidget(_flow);

  inner->addSpacing(DvTokens::ipx(this, DvTokens::gapXl));
  _description = new DvTextField;
  _description->setObjectName(QStringLiteral("task-form-description"));
  _description->setLabel(QStringLiteral("Descripción breve"));
  _description->setLines(3, 3);
  if (_original) _description->setText(_original->description.value_or(QString()));
  inner->addWidget(_description);
  _description->setVisible(descriptionShown());

  _permission = colouredText(kWarning, "task-form-permission");
  _permission->setText(kNoPermission);
  _errorLabel = colouredText(kDanger, "task-form-error");
  inner->addSpacing(DvTokens::ipx(this, DvTokens::gapMd));
  inner->addWidget(_permission);
  inner->addWidget(_errorLabel);
  _review = new DvButton(
      QStringLiteral("Revisar acción pendiente"),
      [this] {
        if (_options.openSettings) _options.openSettings(this, kSettingsSync);
      },
      DvButtonVariant::ghost);
  _review->setObjectName(QStringLiteral("task-form-review"));
  inner->addWidget(_review, 0, Qt::AlignLeft);
  inner->addStretch(1);
  column->addWidget(new TaskBodyScroll(body, kBodyMaxHeight));

  column->addWidget(new TaskRule);
  auto* footer = new QHBoxLayout;
  footer->setContentsMargins(pad, pad, pad, pad);
  footer->setSpacing(DvTokens::ipx(this, DvTokens::gapMd));
  footer->addStretch(1);
  auto* cancel = new DvButton(
      QStringLiteral("Cancelar"), [this] { _close(); }, DvButtonVariant::ghost);
  cancel->setObjectName(QStringLiteral("task-form-cancel"));
  _primary = new DvButton(
      QString(), [this] { startCaught(save(), "task form save"); }, DvButtonVariant::primary);
  _primary->setObjectName(QStringLiteral("task-form-save"));
  footer->addWidget(cancel);
  footer->addWidget(_primary);
  column->addLayout(footer);

  sync();
  if (!editMode()) startCaught(loadCandidates(), "task form candidates");
}

TaskForm::~TaskForm() { *_alive = false; }

int TaskForm::fieldWidth() const {
  return DvTokens::ipx(this, taskFormFieldWidth(DvEnvironment::of(this).logicalWidth()));
}

QSize TaskForm::sizeHint() const {
  if (unavailable()) return _gone->sizeHint();
  const int w =
      std::min(DvTokens::ipx(this, kMaxWidth),
               2 * fieldWidth() + DvTokens::ipx(this, DvTokens::gapLg) + 2 * DvTokens::ipx(this, kPadding));
  return {std::max(w, fieldWidth() + 2 * DvTokens::ipx(this, kPadding)), heightForWidth(w)};
}

int TaskForm::heightForWidth(int width) const { return dvLayoutHeightForWidth(layout(), width); }

const TaskItem* TaskForm::currentTask() const {
  if (!_original) return nullptr;
  // The server's receipt may have replaced the id the form was opened with.
  const QString id = _controller.resolveTaskId(_original->id);
  return _controller.tasks.find([&](const TaskItem& task) { return task.id == id; });
}

bool TaskForm::unavailable() const { return !_controller.user || (editMode() && !currentTask()); }

bool TaskForm::allowed() const {
  if (!editMode()) return _controller.canCreateTaskIn(_groupId, _sprintId);
  const TaskItem* task = currentTask();
  return task && _controller.canEditTask(*task);
}

bool TaskForm::saving() const {
  const TaskItem* task = currentTask();
  return task && _controller.pendingTaskWrites.contains(task->id);
}

bool TaskForm::needsReview() const {
  if (!editMode()) return _controller.uncertainCreate();
  const TaskItem* task = currentTask();
  return task && _controller.uncertainTaskWrites.contains(task->id);
}

bool TaskForm::descriptionShown() const {
  if (!_original || !_original->description || _original->description->isEmpty()) return true;
  static const QRegularExpression markup(QStringLiteral("<[^>]+>"));
  return !markup.match(*_original->description).hasMatch();
}

std::vector<FocusAssignee> TaskForm::chosenCandidates() const {
  std::vector<FocusAssignee> out;
  for (const QString& id : _assignees) {
    const auto it = std::find_if(_candidates.begin(), _candidates.end(),
                                 [&](const FocusAssignee& p) { return p.id == id; });
    if (it != _candidates.end()) out.push_back(*it);
  }
  return out;
}

void TaskForm::sync() {
  const bool gone = unavailable();
  _gone->setVisible(gone);
  _form->setVisible(!gone);
  if (gone) {
    relayoutRouteSoon(this);
    update();
    return;
  }
  if (_status) _status->setValue(_createStatus);
  _urgencySelect->setValue(_urgency);

  std::vector<DvMenuItem> groups{DvMenuItem{.id = QString(), .label = QStringLiteral("Sin grupo")}};
  for (const auto& group : _controller.groups)
    if (editMode() || _controller.canCreateTaskIn(group.id))
      groups.push_back(DvMenuItem{.id = group.id, .label = group.title});
  _group->setItems(std::move(groups));
  _group->setValue(_groupId.value_or(QString()));
  std::vector<DvMenuItem> sprints{DvMenuItem{.id = QString(), .label = QStringLiteral("Sin sprint")}};
  for (const auto& sprint : _controller.sprints)
    if (sprint.groupId == _groupId) sprints.push_back(DvMenuItem{.id = sprint.id, .label = sprint.name});
  _sprint->setItems(std::move(sprints));
  _sprint->setValue(_sprintId.value_or(QString()));

  if (_assigneeBlock) {
    const bool canAssign = _controller.canAssignOnCreate(_groupId, _sprintId);
    _assigneeOpen->setVisible(canAssign);
    _locked->setVisible(!canAssign);
    const auto chosen = chosenCandidates();
    _picker->setSummary(chosen.empty() ? QStringLiteral("Sin responsables")
                                       : QStringLiteral("Agregar o quitar…"));
    _picker->setEmptyText(_loadingCandidates ? QStringLiteral("Cargando personas…")
                                             : QStringLiteral("Nadie con acceso a este destino"));
    _picker->refresh();
    auto* chips = _chips->layout();
    while (auto* item = chips->takeAt(0)) {
      delete item->widget();
      delete item;
    }
    for (const auto& person : chosen) {
      auto* chip = new DvChip(personLabel(person));
      chip->setObjectName(QStringLiteral("task-form-assignee-") + person.id);
      chip->setLeading(new Avatar(taskFormInitials(person), kChipAvatar));
      const QString id = person.id;
      chip->setOnRemove([this, id] { toggleAssignee(id); });
      chips->addWidget(chip);
    }
    static_cast<QHBoxLayout*>(chips)->addStretch(1);
    _chips->setVisible(!chosen.empty());
    _noticeLabel->setText(_notice.value_or(QString()));
    _noticeLabel->setVisible(_notice.has_value());
  }

  const bool allowedNow = allowed();
  const bool savingNow = saving();
  const bool reviewNow = needsReview();
  _permission->setVisible(!allowedNow);
  const auto error = _error ? _error : _controller.error;
  _errorLabel->setText(error.value_or(QString()));
  _errorLabel->setVisible(error.has_value());
  _review->setVisible(reviewNow);
  _review->setEnabled(static_cast<bool>(_options.openSettings));
  _primary->setLabel(savingNow    ? QStringLiteral("Guardando…")
                     : editMode() ? QStringLiteral("Guardar cambios")
                                  : QStringLiteral("Crear Tarea"));
  _primary->setEnabled(allowedNow && !savingNow && !reviewNow &&
                       !(_loadingCandidates && !_assignees.isEmpty()));
  _flow->relayout();
  relayoutRouteSoon(this);
}

void TaskForm::chooseGroup(const QString& value) {
  const std::optional<QString> next = value.isEmpty() ? std::nullopt : std::optional(value);
  if (next == _groupId) return;
  _groupId = next;
  _sprintId.reset();
  if (!editMode()) destinationChanged();
  sync();
}

void TaskForm::chooseSprint(const QString& value) {
  const std::optional<QString> next = value.isEmpty() ? std::nullopt : std::optional(value);
  if (next == _sprintId) return;
  _sprintId = next;
  if (!editMode()) destinationChanged();
  sync();
}

void TaskForm::destinationChanged() {
  _notice.reset();
  _loadingCandidates = true;
  startCaught(loadCandidates(), "task form candidates");
}

QCoro::Task<> TaskForm::loadCandidates() {
  const int load = ++_candidateLoad;
  _loadingCandidates = true;
  const std::weak_ptr<bool> alive = _alive;
  std::vector<FocusAssignee> found;
  if (_controller.canAssignOnCreate(_groupId, _sprintId)) {
    try {
      auto loading = _controller.createAssigneeCandidates(_groupId, _sprintId);
      found = co_await std::move(loading);
    } catch (...) {
      found.clear();
    }
  }
  // Only the latest load counts.
  if (alive.expired() || load != _candidateLoad) co_return;
  _loadingCandidates = false;
  const auto before = std::move(_candidates);
  _candidates = std::move(found);
  QStringList kept, dropped;
  for (const QString& id : _assignees) {
    const bool present = std::any_of(_candidates.begin(), _candidates.end(),
                                     [&](const FocusAssignee& p) { return p.id == id; });
    (present ? kept : dropped) << id;
  }
  if (!dropped.isEmpty()) {
    _notice = taskFormDroppedNotice(dropped, before);
    _assignees = kept;
  }
  sync();
}

void TaskForm::toggleAssignee(const QString& id) {
  QStringList next = _assignees;
  if (next.contains(id))
    next.removeAll(id);
  else
    next << id;
  _assignees = next;
  _notice.reset();
  sync();
}

QCoro::Task<> TaskForm::pickDate() {
  const std::weak_ptr<bool> alive = _alive;
  const QDate start = taskFormPickerStart(_date->text(), taskToday(_controller._clock));
  auto picking = showDvDatePicker(this, start, QStringLiteral("Fecha límite"));
  const auto picked = co_await std::move(picking);
  if (alive.expired() || !picked) co_return;
  _date->setText(taskCivilDate(std::clamp(*picked, kFirstPickable, kLastPickable)));
}

QCoro::Task<> TaskForm::save() {
  const std::weak_ptr<bool> alive = _alive;
  const QString title = _title->text().trimmed();
  if (title.isEmpty()) {
    _error = kNoTitle;
    sync();
    co_return;
  }
  const QString date = _date->text().trimmed();
  if (!taskFormDateAccepted(date)) {
    _error = kBadDate;
    sync();
    co_return;
  }
  _error.reset();
  if (!editMode()) {
    TaskDraft draft;
    draft.title = title;
    draft.description = _description->text();
    draft.urgency = _urgency;
    draft.status = _createStatus;
    draft.customStatusId = _options.customStatusId;
    if (!date.isEmpty()) draft.dueDate = date;
    draft.groupId = _groupId;
    draft.sprintId = _sprintId;
    if (_controller.canAssignOnCreate(_groupId, _sprintId)) {
      for (const auto& person : chosenCandidates()) draft.assigneeUserIds << person.id;
      for (const auto& person : _candidates)
        if (draft.assigneeUserIds.contains(person.id)) draft.assignees.push_back(person);
    }
    auto creating = _controller.createTaskNow(std::move(draft));
    const auto created = co_await std::move(creating);
    if (alive.expired()) co_return;
    if (!created) {
      sync();
      co_return;
    }
    const auto onCreated = _options.onCreated;
    _close();
    if (onCreated) onCreated(*created);
    co_return;
  }

  const TaskItem& original = *_original;
  Json changed = Json::object();
  if (title != original.title) changed["title"] = json::toStd(title);
  if (descriptionShown() && _description->text() != original.description.value_or(QString()))
    changed["description"] = json::toStd(_description->text());
  if (_urgency != original.urgency.value_or(QString())) changed["urgency"] = json::toStd(_urgency);
  if (date != original.dueDate.value_or(QString()).left(10)) changed["dueDate"] = json::toStd(date);
  const auto orNull = [](const std::optional<QString>& v) { return v ? Json(json::toStd(*v)) : Json(); };
  if (_groupId != original.groupId) changed["groupId"] = orNull(_groupId);
  if (_sprintId != original.sprintId) changed["sprintId"] = orNull(_sprintId);
  if (changed.empty()) {
    _close();
    co_return;
  }
  const TaskItem* current = currentTask();
  if (!current) co_return;
  TaskPatch patch;
  patch.fields = changed;
  auto updating = _controller.updateTask(*current, std::move(patch));
  const bool ok = co_await std::move(updating);
  if (alive.expired()) co_return;
  if (ok)
    _close();
  else
    sync();
}

void TaskForm::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The route focuses its first control; a new task starts in its title.
  if (!editMode())
    QTimer::singleShot(0, this, [this] {
      if (auto* editor = _title->editor()) editor->setFocus(Qt::OtherFocusReason);
    });
}

void TaskForm::paintEvent(QPaintEvent*) {
  if (!unavailable()) paintTaskCard(this, kRadius);
}

QCoro::Task<> showTaskForm(QWidget* context, DravelController& controller, TaskFormOptions options) {
  DvRouteOptions route;
  route.margin = kEdgeMargin;
  auto build = [&](DvCloser<bool> closer) -> QWidget* {
    return new TaskForm(controller, std::move(options), [closer] { closer.dismiss(); });
  };
  auto shown = showDvRoute<bool>(context, build, route);
  static_cast<void>(co_await std::move(shown));
}

decltype(WorkspacePresenters::createTask) taskFormPresenter(DravelController& controller,
                                                            std::function<void(QWidget*, int)> openSettings) {
  return [&controller, openSettings](QWidget* context, TaskFormPresets presets,
                                     std::function<void(const TaskItem&)> onCreated) -> QCoro::Task<> {
    TaskFormOptions options;
    options.groupId = presets.groupId;
    options.sprintId = presets.sprintId;
    options.status = presets.status;
    options.customStatusId = presets.customStatusId;
    options.title = presets.title;
    options.onCreated = std::move(onCreated);
    options.openSettings = openSettings;
    auto showing = showTaskForm(context, controller, std::move(options));
    co_await std::move(showing);
  };
}

}  // namespace dravel
