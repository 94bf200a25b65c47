#include "app/presentation/features/groups/group_forms.h"

#include <QPainter>
#include <QPointer>

#include "app/data/write_drafts.h"
#include "app/models/base/iso8601.h"
#include "app/presentation/display_values.h"
#include "app/presentation/features/groups/entity_form.h"
#include "app/state/controller/dravel_controller.h"
#include "app/ui/foundation/dv_icon.h"
#include "app/ui/overlays/dv_dialog.h"
#include "app/ui/overlays/dv_toast.h"

namespace dravel {

namespace {

const QString kSprintKind = QStringLiteral("sprint");
const QString kGroupKind = QStringLiteral("group");
const QString kSprintField = QStringLiteral("Nombre del sprint");
const QString kNewSprint = QStringLiteral("Nuevo sprint");
const QString kEditSprint = QStringLiteral("Editar sprint");
const QString kEditTitle = QStringLiteral("Editar título");
const QString kEditDescription = QStringLiteral("Editar descripción");
const QString kIconTitle = QStringLiteral("Cambiar icono");
const QString kColorTitle = QStringLiteral("Color del grupo");
const QString kIconFailed = QStringLiteral("No se pudo cambiar el icono.");
const QString kColorFailed = QStringLiteral("No se pudo cambiar el color.");
const QString kReview = QStringLiteral("Revisar");
constexpr double kBlurRadius = 4;
constexpr double kDotDiameter = 10;

Json orNull(const std::optional<QString>& text) { return text ? Json(json::toStd(*text)) : Json(nullptr); }
Json orNull(const std::optional<std::int64_t>& number) { return number ? Json(*number) : Json(nullptr); }

EntityFormDialogOptions dialogOptions(QString key, bool sprint) {
  EntityFormDialogOptions options;
  options.key = std::move(key);
  options.blurBackdrop = true;
  options.blurRadius = kBlurRadius;
  options.bottomWhenNarrow = sprint;
  return options;
}

}  // namespace

Json sprintBase(const Sprint& sprint) {
  Json base = Json::object();
  base["id"] = json::toStd(sprint.id);
  base["groupId"] = json::toStd(sprint.groupId);
  base["name"] = json::toStd(sprint.name);
  base["icon"] = orNull(sprint.icon);
  base["userId"] = orNull(sprint.userId);
  base["order"] = orNull(sprint.order);
  base["updatedAt"] = orNull(sprint.updatedAt);
  return base;
}

Json groupBase(const TaskGroup& group) {
  Json base = Json::object();
  base["id"] = json::toStd(group.id);
  base["userId"] = json::toStd(group.userId);
  base["title"] = json::toStd(group.title);
  base["description"] = orNull(group.description);
  base["color"] = orNull(group.color);
  base["columnIndex"] = orNull(group.columnIndex);
  base["positionInColumn"] = orNull(group.positionInColumn);
  base["updatedAt"] = orNull(group.updatedAt);
  return base;
}

const std::vector<SprintIconChoice>& sprintIconChoices() {
  // Glyphs of the icon font; "flag" is not in the app's own icon set.
  static const std::vector<SprintIconChoice> choices = {
      {QStringLiteral("Rayo"), QStringLiteral("zap"), 0xE1B4},
      {QStringLiteral("Objetivo"), QStringLiteral("target"), 0xE180},
      {QStringLiteral("Bandera"), QStringLiteral("flag"), 0xE0D1},
      {QStringLiteral("Estrella"), QStringLiteral("star"), 0xE176},
      {QStringLiteral("Calendario"), QStringLiteral("calendar"), 0xE063},
      {QStringLiteral("Carpeta"), QStringLiteral("folder"), 0xE0D7},
      {QStringLiteral("Quitar icono"), QString(), 0xE1B2},
  };
  return choices;
}

const std::vector<GroupColorChoice>& groupColorChoices() {
  static const std::vector<GroupColorChoice> choices = {
      {QStringLiteral("Púrpura"), QStringLiteral("#7C3AED")},
      {QStringLiteral("Violeta"), QStringLiteral("#8B5CF6")},
      {QStringLiteral("Azul"), QStringLiteral("#3B82F6")},
      {QStringLiteral("Cian"), QStringLiteral("#06B6D4")},
      {QStringLiteral("Esmeralda"), QStringLiteral("#10B981")},
      {QStringLiteral("Lima"), QStringLiteral("#84CC16")},
      {QStringLiteral("Ámbar"), QStringLiteral("#F59E0B")},
      {QStringLiteral("Naranja"), QStringLiteral("#F97316")},
      {QStringLiteral("Rojo"), QStringLiteral("#EF4444")},
      {QStringLiteral("Rosa"), QStringLiteral("#EC4899")},
      {QStringLiteral("Quitar color"), QString()},
  };
  return choices;
}

bool canEditGroupMetadata(const DravelController& controller, bool demo, const TaskGroup& group) {
  if (!controller.canEditGroup(group.id) || !controller.canMutateEntityMetadata()) return false;
  return demo || (group.updatedAt && parseIso8601Ms(*group.updatedAt).has_value());
}

bool canOpenGroupForm(const DravelController& controller, bool demo, const TaskGroup& group) {
  if (canEditGroupMetadata(controller, demo, group)) return true;
  return controller.offline && controller._entityDraftAccess(kGroupKind, group.id);
}

void showWriteFailureToast(QWidget* context, const DravelController& controller, const QString& fallback,
                           const std::function<void()>& reviewActions) {
  DvToastOptions options;
  options.tone = DvTone::danger;
  if (reviewActions && !controller.uncertainActions().empty()) {
    options.actionLabel = kReview;
    options.onAction = reviewActions;
  }
  DvToast::show(context, controller.error.value_or(fallback), std::move(options));
}

QCoro::Task<> showSprintForm(QWidget* context, DravelController& controller, TaskGroup group,
                             std::optional<Sprint> sprint, std::function<void()> reviewActions) {
  EntityFormConfig config;
  config.kind = kSprintKind;
  config.field = kSprintField;
  config.onReviewSync = std::move(reviewActions);
  DravelController* c = &controller;
  if (sprint) {
    config.id = sprint->id;
    config.title = kEditSprint;
    config.initialValue = sprint->name;
    config.base = sprintBase(*sprint);
    config.onSubmit = [c](QString value, Json base) -> QCoro::Task<bool> {
      Sprint from;
      try {
        from = Sprint::fromJson(base);
      } catch (...) {
        co_return false;
      }
      SprintPatch patch;
      patch.name = value;
      co_return co_await c->updateSprint(std::move(from), std::move(patch));
    };
  } else {
    config.id = QStringLiteral("create:") + group.id;
    config.title = kNewSprint;
    config.base = Json{{"groupId", json::toStd(group.id)}};
    config.onSubmit = [c, groupId = group.id](QString value, Json) -> QCoro::Task<bool> {
      SprintDraft draft;
      draft.groupId = groupId;
      draft.name = value;
      co_return co_await c->createSprint(std::move(draft));
    };
  }
  const QString key = QStringLiteral("focus-sprint-form-") + config.id;
  auto showing = showEntityFormDialog(context, controller, std::move(config), dialogOptions(key, true));
  co_await std::move(showing);
}

QCoro::Task<> showGroupFormDialog(QWidget* context, DravelController& controller, TaskGroup group,
                                  bool description, std::function<void()> reviewActions) {
  EntityFormConfig config;
  config.kind = kGroupKind;
  config.id = group.id;
  config.title = description ? kEditDescription : kEditTitle;
  config.field =
      QString::fromUtf8(description ? EntityForm::kGroupDescriptionField : EntityForm::kGroupTitleField);
  config.initialValue = description ? group.description.value_or(QString()) : group.title;
  config.base = groupBase(group);
  config.onReviewSync = std::move(reviewActions);
  DravelController* c = &controller;
  config.onSubmit = [c, description](QString value, Json base) -> QCoro::Task<bool> {
    TaskGroup from;
    try {
      from = TaskGroup::fromJson(base);
    } catch (...) {
      co_return false;
    }
    GroupPatch patch;
    // An empty description is sent as "" and clears it.
    (description ? patch.description : patch.title) = value;
    co_return co_await c->updateGroup(std::move(from), std::move(patch));
  };
  const QString key = QStringLiteral("focus-group-form-%1-%2")
                          .arg(group.id, description ? QStringLiteral("true") : QStringLiteral("false"));
  auto showing = showEntityFormDialog(context, controller, std::move(config), dialogOptions(key, false));
  co_await std::move(showing);
}

QCoro::Task<> pickSprintIcon(QWidget* context, DravelController& controller, Sprint sprint,
                             std::function<void()> reviewActions) {
  QPointer<QWidget> screen(context);
  std::vector<DvMenuItem> items;
  for (const SprintIconChoice& choice : sprintIconChoices()) {
    DvMenuItem item;
    item.id = choice.key;
    item.label = choice.label;
    const DvIconRef glyph(choice.glyph);
    item.leading = [glyph](QPainter& p, const QRectF& box, const DravelPalette& palette) {
      dvPaintIcon(p, box, glyph, box.height(), palette.textMuted);
    };
    items.push_back(std::move(item));
  }
  auto choosing = showDvChoiceDialog(context, std::move(items), kIconTitle);
  const std::optional<QString> chosen = co_await std::move(choosing);
  if (!chosen || !screen) co_return;
  SprintPatch patch;
  patch.icon = *chosen;
  auto writing = controller.updateSprint(std::move(sprint), std::move(patch));
  const bool written = co_await std::move(writing);
  if (!written && screen) showWriteFailureToast(screen, controller, kIconFailed, reviewActions);
}

QCoro::Task<> pickGroupColor(QWidget* context, DravelController& controller, TaskGroup group,
                             std::function<void()> reviewActions) {
  QPointer<QWidget> screen(context);
  std::vector<DvMenuItem> items;
  for (const GroupColorChoice& choice : groupColorChoices()) {
    DvMenuItem item;
    item.id = choice.value;
    item.label = choice.label;
    const std::optional<QColor> color =
        choice.value.isEmpty() ? std::nullopt : std::optional<QColor>(parseColor(choice.value));
    item.leading = [color](QPainter& p, const QRectF& box, const DravelPalette& palette) {
      const double d = std::min(box.height(), kDotDiameter * box.height() / 16);
      p.setRenderHint(QPainter::Antialiasing);
      p.setPen(Qt::NoPen);
      p.setBrush(color.value_or(palette.textMuted));
      p.drawEllipse(QRectF(box.center().x() - d / 2, box.center().y() - d / 2, d, d));
    };
    items.push_back(std::move(item));
  }
  auto choosing = showDvChoiceDialog(context, std::move(items), kColorTitle);
  const std::optional<QString> chosen = co_await std::move(choosing);
  if (!chosen || !screen) co_return;
  GroupPatch patch;
  patch.color = *chosen;
  auto writing = controller.updateGroup(std::move(group), std::move(patch));
  const bool written = co_await std::move(writing);
  if (!written && screen) showWriteFailureToast(screen, controller, kColorFailed, reviewActions);
}

}  // namespace dravel
