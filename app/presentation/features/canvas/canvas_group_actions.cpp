#include "app/presentation/features/canvas/canvas_group_actions.h"

#include <QVBoxLayout>

#include "app/data/write_drafts.h"
#include "app/models/base/iso8601.h"
#include "app/presentation/features/canvas/canvas_host.h"
#include "app/presentation/features/canvas/canvas_model.h"
#include "app/presentation/features/groups/entity_form.h"
#include "app/presentation/features/groups/group_forms.h"
#include "app/presentation/workspace/dv_big_button.h"
#include "app/presentation/workspace/workspace_view_fields.h"
#include "app/state/controller/dravel_controller.h"
#include "app/ui/controls/dv_label.h"
#include "app/ui/foundation/dv_icon.h"
#include "app/ui/overlays/dv_toast.h"

namespace dravel {

namespace {

constexpr auto kTileTitle = "Crear Grupo de Tareas";
constexpr auto kTileHint = "Organiza tus tareas creando un nuevo grupo";
constexpr auto kCreateFormTitle = "Nuevo Grupo de Tareas";
constexpr auto kCreateFieldLabel = "Nombre del grupo";
constexpr int kTileIcon = 22;

[[nodiscard]] bool quiet(const DravelController& controller) {
  return !controller.guardedActionInFlight && controller.uncertainActions().empty();
}

// What the forms report back: their closing and their unsaved input.
void watchForm(CanvasHost& host, EntityFormConfig& config, std::function<void()> onClose) {
  config.onReviewSync = host.reviewAction();
  config.onClose = [&host, onClose = std::move(onClose)] {
    onClose();
    host.rebuild();
  };
  config.onUnsavedChanged = [&host](bool dirty) {
    if (host.fields().inlineFormDirty == dirty) return;
    host.fields().inlineFormDirty = dirty;
    host.rebuild();
  };
}

void toast(QWidget* context, const QString& message, DvTone tone, std::function<void()> review = {}) {
  DvToastOptions options;
  options.tone = tone;
  if (review) {
    options.actionLabel = QStringLiteral("Revisar");
    options.onAction = std::move(review);
  }
  DvToast::show(context, message, std::move(options));
}

}  // namespace

bool groupCreationOpen(CanvasHost& host) {
  DravelController& controller = host.controller();
  return controller.canCreateGroup() && quiet(controller);
}

QWidget* createGroupControl(CanvasHost& host, int column, int position) {
  CanvasScreenState& state = host.canvasState();
  if (state.newGroupColumn == column) {
    EntityFormConfig config;
    config.kind = QStringLiteral("group");
    config.id = QStringLiteral("create:column:%1").arg(column);
    config.title = QString::fromUtf8(kCreateFormTitle);
    config.field = QString::fromUtf8(kCreateFieldLabel);
    config.mode = EntityFormMode::card;
    watchForm(host, config, [&state] { state.newGroupColumn.reset(); });
    config.onSubmit = [&host, column, position, context = config.id](QString name,
                                                                     Json) -> QCoro::Task<bool> {
      GroupDraft draft;
      draft.title = name.trimmed();
      draft.columnIndex = column;
      draft.positionInColumn = position;
      co_return co_await host.controller().createGroup(std::move(draft), context);
    };
    auto* form = new EntityForm(host.controller(), std::move(config));
    form->setObjectName(QStringLiteral("canvas-create-form-%1").arg(column));
    return form;
  }
  auto* face = new QWidget;
  auto* layout = new QVBoxLayout(face);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(6);
  auto* icon = new DravelIcon(QStringLiteral("plus"), kTileIcon);
  layout->addWidget(icon, 0, Qt::AlignHCenter);
  auto* title = new DvLabel(QString::fromUtf8(kTileTitle), DvTextRole::title);
  title->setAlignment(Qt::AlignCenter);
  layout->addWidget(title);
  auto* hint = new DvLabel(QString::fromUtf8(kTileHint), DvTextRole::small, DvColorRole::textMuted);
  hint->setAlignment(Qt::AlignCenter);
  hint->setMaxLines(2);
  layout->addWidget(hint);
  const bool open = groupCreationOpen(host) && !state.newGroupColumn;
  auto* tile = new DvBigButton(open ? DvPressable::Action([&host, column] {
                                 host.canvasState().newGroupColumn = column;
                                 host.rebuild();
                               })
                                    : DvPressable::Action(),
                               face);
  tile->setObjectName(QStringLiteral("canvas-create-group-%1").arg(column));
  return tile;
}

void editGroup(CanvasHost& host, const TaskGroup& group, bool description) {
  if (host.fields().inlineFormDirty) return;
  host.fields().editingGroupId = group.id;
  host.canvasState().editingGroupDescription = description;
  host.rebuild();
}

QWidget* inlineGroupForm(CanvasHost& host, const TaskGroup& group, bool description) {
  EntityFormConfig config;
  config.kind = QStringLiteral("group");
  config.id = group.id;
  config.title = QString::fromUtf8(description ? "Editar descripción" : "Editar título");
  config.field =
      QString::fromUtf8(description ? EntityForm::kGroupDescriptionField : EntityForm::kGroupTitleField);
  config.initialValue = description ? group.description.value_or(QString()) : group.title;
  config.base = groupBase(group);
  config.mode = EntityFormMode::inlineField;
  watchForm(host, config, [&host] { host.fields().editingGroupId.reset(); });
  config.onSubmit = [&host, description](QString value, Json base) -> QCoro::Task<bool> {
    // The edit is checked against the version it started from.
    const TaskGroup edited = TaskGroup::fromJson(base);
    GroupPatch patch;
    if (description) {
      patch.description = value;
    } else {
      patch.title = value;
    }
    co_return co_await host.controller().updateGroup(edited, std::move(patch));
  };
  auto* form = new EntityForm(host.controller(), std::move(config));
  form->setObjectName(QStringLiteral("group-%1-%2")
                          .arg(group.id, description ? QStringLiteral("true") : QStringLiteral("false")));
  return form;
}

bool canDeleteGroup(CanvasHost& host, const TaskGroup& group) {
  if (!host.controller().canDeleteGroup(group.id)) return false;
  if (host.demo()) return true;
  return group.updatedAt && parseIso8601Ms(*group.updatedAt).has_value();
}

QCoro::Task<> createRelativeGroup(CanvasHost& host, TaskGroup group, QString side) {
  // The card may be rebuilt or gone by the time the server answers; the
  // busy flag and the toasts belong to the screen.
  const QPointer<QWidget> context(host.screenView());
  DravelController& controller = host.controller();
  CanvasScreenState& state = host.canvasState();
  const auto allowed = [&] {
    return groupCreationOpen(host) && controller.canEditGroup(group.id) && !group.archived.value_or(false);
  };
  if (state.relativeGroupBusy || host.fields().inlineFormDirty || !allowed()) co_return;
  const std::uint64_t epoch = controller.epoch;
  const int source = columnOf(group);
  const int target = side == QLatin1String(kRelativeRight) ? source + 1 : source;
  const std::int64_t position = nextGroupPosition(controller.groups.values(), target);
  const QString draftContext = QStringLiteral("create:relative:%1:%2").arg(group.id, side);
  state.relativeGroupBusy = true;
  host.rebuild();
  const auto finish = [&] {
    if (!context) return;
    state.relativeGroupBusy = false;
    host.rebuild();
  };
  try {
    const std::optional<Json> draft =
        co_await controller.getEntityFormDraftOrThrow(QStringLiteral("group"), draftContext);
    if (!context) co_return;
    if (controller.epoch != epoch) {
      finish();
      co_return;
    }
    const TaskGroup* now = controller.groups.byId(group.id);
    const bool unchanged =
        now && now->userId == group.userId && columnOf(*now) == source && !now->archived.value_or(false);
    const bool samePlace = nextGroupPosition(controller.groups.values(), target) == position;
    if (draft || !unchanged || !samePlace || !groupCreationOpen(host) || !controller.canEditGroup(group.id)) {
      toast(context, QString::fromUtf8(kRelativeReview), DvTone::warning);
      finish();
      co_return;
    }
    GroupDraft made;
    made.title = QString::fromUtf8(kRelativeTitle);
    made.columnIndex = target;
    made.positionInColumn = position;
    const bool created = co_await controller.createGroup(std::move(made), draftContext);
    if (!created && context && controller.epoch == epoch) {
      const bool uncertain = !controller.uncertainActions().empty();
      toast(context, controller.error.value_or(QString::fromUtf8(kRelativeCreateFailed)), DvTone::danger,
            uncertain ? host.reviewAction() : std::function<void()>());
    }
  } catch (const std::exception&) {
    if (context && controller.epoch == epoch)
      toast(context, QString::fromUtf8(kRelativeCheckFailed), DvTone::danger);
  }
  finish();
}

}  // namespace dravel
