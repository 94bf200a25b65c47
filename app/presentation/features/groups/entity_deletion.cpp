// The one confirmation and deletion routine of groups and sprints.
#include <QPointer>
#include <QVBoxLayout>

#include "app/presentation/features/groups/entity_state_control.h"
#include "app/presentation/features/groups/group_forms.h"
#include "app/presentation/view_support.h"
#include "app/state/controller/dravel_controller.h"
#include "app/ui/controls/dv_button.h"
#include "app/ui/controls/dv_label.h"
#include "app/ui/overlays/dv_dialog.h"
#include "app/ui/overlays/dv_overlay.h"

namespace dravel {

namespace {

const QString kCancel = QStringLiteral("Cancelar");
const QString kDelete = QStringLiteral("Eliminar");
const QString kGone = QStringLiteral("Acceso no disponible");
const QString kGoneText = QStringLiteral("Este recurso ya no está disponible.");
const QString kFailed = QStringLiteral("No se pudo completar la acción.");
constexpr int kWidth = 420;

// What the dialog shows now; it is rebuilt only when this changes.
struct DeleteFace {
  bool present = false;
  QString title;
  QString text;
  bool deletable = false;
  bool operator==(const DeleteFace&) const = default;
};

DeleteFace faceOf(const DravelController& controller, bool group, const QString& id) {
  DeleteFace face;
  if (!controller.user) return face;
  if (group) {
    const TaskGroup* found = controller.groups.find([&](const TaskGroup& g) { return g.id == id; });
    if (!found) return face;
    face.title = kDelete + QStringLiteral(" grupo");
    face.text = QStringLiteral("Se eliminará el grupo «") + found->title +
                QStringLiteral("» y sus roadmaps, y se retirará de los portales.");
    face.deletable = controller.canDeleteGroup(id);
  } else {
    const Sprint* found = controller.sprints.find([&](const Sprint& s) { return s.id == id; });
    if (!found) return face;
    face.title = kDelete + QStringLiteral(" sprint");
    face.text = QStringLiteral("Se eliminará el sprint «") + found->name + QStringLiteral("».");
    face.deletable = controller.canDeleteSprint(id);
  }
  face.present = true;
  face.deletable =
      face.deletable && !controller.guardedActionInFlight && controller.uncertainActions().empty();
  return face;
}

class DeleteEntityCard final : public QWidget {
 public:
  DeleteEntityCard(DravelController& controller, bool group, QString id, std::function<void(bool)> answer)
      : _controller(controller), _group(group), _id(std::move(id)), _answer(std::move(answer)) {
    setObjectName(QStringLiteral("entity-delete-dialog"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* scheduler = new SyncScheduler(this, [this] { sync(); });
    connect(&_controller, &DravelController::changed, scheduler, &SyncScheduler::schedule);
    sync();
  }

  [[nodiscard]] QSize sizeHint() const override { return _dialog ? _dialog->sizeHint() : QSize(); }
  [[nodiscard]] bool hasHeightForWidth() const override { return true; }
  [[nodiscard]] int heightForWidth(int width) const override {
    return _dialog ? _dialog->heightForWidth(width) : 0;
  }

 private:
  void sync() {
    const DeleteFace face = faceOf(_controller, _group, _id);
    if (_dialog && face == _face) return;
    _face = face;
    const std::function<void(bool)> answer = _answer;
    auto* cancel = new DvButton(
        kCancel, [answer] { answer(false); }, DvButtonVariant::secondary);
    cancel->setObjectName(QStringLiteral("entity-delete-cancel"));
    std::vector<QWidget*> actions{cancel};
    if (face.present) {
      auto* confirm = new DvButton(kDelete, DvButton::Action(), DvButtonVariant::danger);
      confirm->setObjectName(QStringLiteral("entity-delete-confirm"));
      if (face.deletable) confirm->setOnPressed([answer] { answer(true); });
      actions.push_back(confirm);
    }
    auto* text = new DvLabel(face.present ? face.text : kGoneText, DvTextRole::body, DvColorRole::textMuted);
    text->setObjectName(QStringLiteral("entity-delete-text"));
    text->setMaxLines(0);
    auto* dialog = new DvDialog(face.present ? face.title : kGone, text, std::move(actions));
    dialog->setObjectName(QStringLiteral("entity-delete-card"));
    dialog->setTone(DvTone::violet);
    dialog->setDialogWidth(kWidth);
    if (_dialog) _dialog->deleteLater();
    _dialog = dialog;
    layout()->addWidget(dialog);
    updateGeometry();
  }

  DravelController& _controller;
  bool _group;
  QString _id;
  std::function<void(bool)> _answer;
  DeleteFace _face;
  QPointer<DvDialog> _dialog;
};

}  // namespace

QWidget* entityDeleteCard(DravelController& controller, bool group, const QString& id,
                          std::function<void(bool)> answer) {
  return new DeleteEntityCard(controller, group, id, std::move(answer));
}

QCoro::Task<> deleteEntity(QWidget* context, DravelController& controller, std::optional<TaskGroup> group,
                           std::optional<Sprint> sprint, std::function<void()> reviewActions) {
  if (!group && !sprint) co_return;
  QPointer<QWidget> screen(context);
  const bool isGroup = group.has_value();
  const QString id = isGroup ? group->id : sprint->id;
  auto asking = showDvDialog<bool>(context, [&controller, isGroup, id](DvCloser<bool> closer) -> QWidget* {
    return entityDeleteCard(controller, isGroup, id, [closer](bool yes) { closer.close(yes); });
  });
  const bool confirmed = (co_await std::move(asking)).value_or(false);
  if (!confirmed || !screen) co_return;
  bool deleted = false;
  if (isGroup) {
    auto deleting = controller.deleteGroup(std::move(*group));
    deleted = co_await std::move(deleting);
  } else {
    auto deleting = controller.deleteSprint(std::move(*sprint));
    deleted = co_await std::move(deleting);
  }
  if (!deleted && screen) showWriteFailureToast(screen, controller, kFailed, reviewActions);
}

}  // namespace dravel
