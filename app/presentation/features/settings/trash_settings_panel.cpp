#include "app/presentation/features/settings/trash_settings_panel.h"

#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include "app/presentation/features/settings/settings_blocks.h"
#include "app/presentation/view_support.h"
#include "app/state/controller/dravel_controller.h"
#include "app/ui/controls/dv_button.h"
#include "app/ui/controls/dv_label.h"
#include "app/ui/foundation/dv_tokens.h"
#include "app/ui/overlays/dv_dialog.h"
#include "app/ui/overlays/dv_toast.h"

namespace dravel {

namespace {

constexpr int kStatusRoom = 14;
constexpr int kButtonGap = 6;
const auto kLoading = QStringLiteral("Cargando…");
const auto kEmpty = QStringLiteral("La papelera está vacía.");

}  // namespace

TrashSettingsPanel::TrashSettingsPanel(DravelController& controller, QWidget* parent)
    : QWidget(parent),
      _controller(controller),
      _status(new DvLabel(QString(), DvTextRole::small, DvColorRole::textMuted)),
      _rows(new QWidget),
      _rowsColumn(new QVBoxLayout(_rows)),
      _scheduler(new SyncScheduler(this, [this] { _sync(); })) {
  setObjectName(QStringLiteral("settings-trash"));
  _status->setObjectName(QStringLiteral("trash-status"));
  _status->setMaxLines(0);
  _rowsColumn->setContentsMargins(0, 0, 0, 0);
  _rowsColumn->setSpacing(SettingsSurface::kSpacing);
  auto* holder = new QWidget;
  auto* holderColumn = new QVBoxLayout(holder);
  const int room = DvTokens::ipx(this, kStatusRoom);
  holderColumn->setContentsMargins(0, 0, 0, 0);
  holderColumn->setSpacing(0);
  auto* statusBox = new QWidget;
  statusBox->setObjectName(QStringLiteral("trash-status-box"));
  auto* statusColumn = new QVBoxLayout(statusBox);
  statusColumn->setContentsMargins(0, room, 0, room);
  statusColumn->addWidget(_status);
  holderColumn->addWidget(statusBox);
  holderColumn->addWidget(_rows);
  auto* card = new SettingsCard(QStringLiteral("Tareas en la papelera"), QString(), {holder});
  card->setObjectName(QStringLiteral("trash-card"));

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(DvTokens::ipx(this, 14));
  column->addWidget(new SettingsHeading(
      QStringLiteral("Papelera"),
      QStringLiteral("Las tareas enviadas a la papelera se pueden restaurar o borrar para siempre.")));
  column->addWidget(card);
  connect(&_controller, &DravelController::changed, _scheduler, &SyncScheduler::schedule);
  _sync();
}

void TrashSettingsPanel::paintEvent(QPaintEvent* event) {
  QWidget::paintEvent(event);
  if (_painted) return;
  _painted = true;
  // Loads once the section has been drawn, and only while it is still shown.
  QTimer::singleShot(0, this, [this] { startCaught(_controller.loadTrash(), "trash load"); });
}

void TrashSettingsPanel::syncNow() { _sync(); }

std::optional<QString> TrashSettingsPanel::statusLine() const {
  const bool none = _controller.trash.empty();
  if (!none) return std::nullopt;
  if (_controller.trashLoading) return kLoading;
  if (_controller.trashError) return *_controller.trashError;
  return kEmpty;
}

void TrashSettingsPanel::_sync() {
  const std::optional<QString> line = statusLine();
  _status->parentWidget()->setVisible(line.has_value());
  _status->setText(line.value_or(QString()));
  const bool failed =
      line && _controller.trash.empty() && !_controller.trashLoading && _controller.trashError;
  _status->setColorRole(failed ? DvColorRole::danger : DvColorRole::textMuted);
  // The rows are rebuilt from the controller's list; they hold nothing of their own.
  settingsClearLayout(_rowsColumn);
  bool first = true;
  for (const TaskItem& task : _controller.trash) {
    if (!first) _rowsColumn->addWidget(new SettingsDivider);
    first = false;
    _rowsColumn->addWidget(_row(task));
  }
}

QWidget* TrashSettingsPanel::_row(const TaskItem& task) {
  QString group;
  if (task.groupId) {
    if (const auto* found =
            _controller.groups.find([&](const TaskGroup& g) { return g.id == *task.groupId; }))
      group = found->title;
  }
  auto* restore = new DvButton(QStringLiteral("Restaurar"), {}, DvButtonVariant::secondary, DvButtonSize::sm);
  restore->setObjectName(QStringLiteral("trash-restore-") + task.id);
  auto* remove =
      new DvButton(QStringLiteral("Borrar definitivamente"), {}, DvButtonVariant::danger, DvButtonSize::sm);
  remove->setObjectName(QStringLiteral("trash-delete-") + task.id);
  // Shown disabled, never hidden, without the permission.
  if (_controller.canRestoreTrashed(task))
    restore->setOnPressed([this, task] { startCaught(_restore(task), "trash restore"); });
  if (_controller.canDeleteTrashed(task))
    remove->setOnPressed([this, task] { startCaught(_delete(task), "trash delete"); });
  auto* buttons = new SettingsWrap(DvTokens::ipx(this, kButtonGap));
  buttons->add(restore);
  buttons->add(remove);
  auto* row = new SettingsRow(task.title, group, buttons);
  row->setObjectName(QStringLiteral("trash-row-") + task.id);
  return row;
}

QCoro::Task<> TrashSettingsPanel::_restore(TaskItem task) {
  QPointer<TrashSettingsPanel> self(this);
  auto restoring = _controller.restoreTask(task);
  const bool restored = co_await std::move(restoring);
  if (!self) co_return;
  if (restored) {
    DvToast::show(this, QStringLiteral("Tarea restaurada"), {.tone = DvTone::success});
    co_await _reportRefusal(task.id);
  } else {
    DvToast::show(this, _controller.error.value_or(QStringLiteral("No se pudo restaurar la tarea")),
                  {.tone = DvTone::danger});
  }
}

// An accepted action is applied at once and sent behind it; when the server
// refuses it, the controller takes it back and the refusal shows as it comes.
QCoro::Task<> TrashSettingsPanel::_reportRefusal(QString taskId) {
  QPointer<TrashSettingsPanel> self(this);
  auto settling = _controller.lifecycleRefusal(taskId);
  const std::optional<QString> refusal = co_await std::move(settling);
  if (self && refusal) DvToast::show(this, *refusal, {.tone = DvTone::danger});
}

QCoro::Task<> TrashSettingsPanel::_delete(TaskItem task) {
  QPointer<TrashSettingsPanel> self(this);
  DvConfirmOptions options;
  options.destructive = true;
  auto asking = showDvConfirm(this, QStringLiteral("Borrar definitivamente"),
                              QStringLiteral("Se borrará \"") + task.title +
                                  QStringLiteral("\" para siempre. Esta acción no se puede deshacer."),
                              QStringLiteral("Borrar definitivamente"), options);
  const bool confirmed = co_await std::move(asking);
  if (!self || !confirmed) co_return;
  auto deleting = _controller.deleteTaskForever(task);
  const bool deleted = co_await std::move(deleting);
  if (!self) co_return;
  if (deleted) {
    DvToast::show(this, QStringLiteral("Tarea borrada definitivamente"));
    co_await _reportRefusal(task.id);
  } else {
    DvToast::show(this, _controller.error.value_or(QStringLiteral("No se pudo borrar la tarea")),
                  {.tone = DvTone::danger});
  }
}

}  // namespace dravel
