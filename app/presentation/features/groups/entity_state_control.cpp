#include "app/presentation/features/groups/entity_state_control.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>

#include "app/presentation/common_views.h"
#include "app/presentation/display_values.h"
#include "app/presentation/features/groups/group_forms.h"
#include "app/presentation/view_support.h"
#include "app/presentation/workspace/dv_list_row.h"
#include "app/state/controller/dravel_controller.h"
#include "app/ui/controls/dv_button.h"
#include "app/ui/controls/dv_combo_row.h"
#include "app/ui/controls/dv_label.h"
#include "app/ui/foundation/dv_environment.h"
#include "app/ui/foundation/dv_paint.h"
#include "app/ui/foundation/dv_tokens.h"
#include "app/ui/overlays/dv_menu.h"
#include "app/ui/overlays/dv_overlay.h"
#include "app/ui/overlays/dv_sheet.h"

namespace dravel {

namespace {

struct BuiltIn {
  const char* category;
  const char* label;
  const char* icon;
  QRgb color;
  const char* caption;
};
constexpr BuiltIn kBuiltIns[] = {
    {"pending", "Pendiente", "circle", 0xFF5B4BD6, "PENDIENTE"},
    {"in_progress", "En progreso", "rotate-cw", 0xFF4A7FD0, "EN PROGRESO"},
    {"completed", "Completada", "check-circle", 0xFF2F8F5B, "COMPLETADOS"},
};
constexpr QRgb kCompletedColor = 0xFF2F8F5B;

const QString kStatePrefix = QStringLiteral("Estado de ");
const QString kStateShort = QStringLiteral("Estado: ");
const QString kChangeFailed = QStringLiteral("No se pudo cambiar el estado.");
const QString kSheetTitle = QStringLiteral("Acciones");
const QString kSheetClose = QStringLiteral("Cerrar estados");
const QString kFallbackIcon = QStringLiteral("circle");

constexpr double kCustomSide = 32, kCustomSideCompact = 28;
constexpr double kIcon = 16, kIconCompact = 15;
constexpr double kCompactSide = 28;
constexpr double kRadius = 8;
constexpr double kTint = 0.12;
constexpr double kSheetHeightShare = 0.8;
constexpr double kOptionIcon = 16;
constexpr int kSheetFallbackHeight = 600;

template <typename Row>
const Row* rowById(const RowList<Row>& rows, const QString& id) {
  return rows.find([&](const Row& row) { return row.id == id; });
}

QString optionKey(std::size_t index) { return QStringLiteral("state:") + QString::number(index); }

}  // namespace

std::optional<EntityStateRead> readEntityState(const DravelController& controller, const QString& kind,
                                               const QString& id) {
  EntityStateRead read;
  if (kind == QLatin1String("group")) {
    const TaskGroup* group = rowById(controller.groups, id);
    if (!group) return std::nullopt;
    read.owner = group->userId;
    read.status = group->status.value_or(group->completed.value_or(false) ? QStringLiteral("completed")
                                                                          : QStringLiteral("pending"));
    read.customStatusId = group->customStatusId;
  } else if (kind == QLatin1String("sprint")) {
    const Sprint* sprint = rowById(controller.sprints, id);
    if (!sprint) return std::nullopt;
    read.owner = sprint->userId.value_or(QString());
    read.status = sprint->status.value_or(QStringLiteral("pending"));
    read.customStatusId = sprint->customStatusId;
  } else if (kind == QLatin1String("document")) {
    const TaskDocument* document = rowById(controller.documents, id);
    if (!document) return std::nullopt;
    read.owner = document->userId;
    read.status = document->status.value_or(QStringLiteral("pending"));
    read.customStatusId = document->customStatusId;
  } else {
    return std::nullopt;
  }
  for (const CustomStatus& status : controller.statuses)
    if (status.userId == read.owner) read.catalogue.push_back(status);
  std::stable_sort(read.catalogue.begin(), read.catalogue.end(),
                   [](const CustomStatus& a, const CustomStatus& b) { return a.name < b.name; });
  if (read.customStatusId) {
    for (const CustomStatus& status : read.catalogue)
      if (status.id == *read.customStatusId) read.current = status;
  }
  read.label = read.current ? read.current->name : statusLabel(read.status);
  return read;
}

std::vector<EntityStateOption> entityStateOptions(const std::vector<CustomStatus>& catalogue) {
  std::vector<EntityStateOption> options;
  for (const BuiltIn& builtIn : kBuiltIns) {
    const QString category = QString::fromLatin1(builtIn.category);
    options.push_back({category, std::nullopt, QString::fromUtf8(builtIn.label),
                       QString::fromLatin1(builtIn.icon), QColor::fromRgba(builtIn.color)});
    for (const CustomStatus& status : catalogue) {
      if (status.category != category || status.isDefault) continue;
      options.push_back({category, status.id, status.name,
                         status.icon && !status.icon->isEmpty() ? *status.icon : kFallbackIcon,
                         parseColor(status.color)});
    }
  }
  return options;
}

EntityStateControl::EntityStateControl(DravelController& controller, QString kind, QString id, QString name,
                                       EntityStateControlOptions options, QWidget* parent)
    : DvPressable(parent),
      _controller(controller),
      _kind(std::move(kind)),
      _id(std::move(id)),
      _name(std::move(name)),
      _key(_kind + QLatin1Char(':') + _id),
      _config(std::move(options)),
      _scheduler(new SyncScheduler(this, [this] { sync(); })),
      _badge(new StatusBadge(QStringLiteral("pending"), this)) {
  setObjectName(QStringLiteral("entity-state-%1-%2").arg(_kind, _id));
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  _badge->setAttribute(Qt::WA_TransparentForMouseEvents);
  // A change elsewhere (most changes touch task rows) posts nothing: the
  // control asks for a sync only when what it shows would change.
  connect(&_controller, &DravelController::changed, _scheduler, [this] {
    if (_stale()) _scheduler->schedule();
  });
  dvFollowEnvironment(this);
  dvFollowWidth(this, [this] { update(); });
  sync();
}

void EntityStateControl::setName(const QString& name) {
  _name = name;
  sync();
}

bool EntityStateControl::_listsSeen() const {
  if (!_controller.statuses.sameAs(_seenStatuses)) return false;
  if (_kind == QLatin1String("group")) return _controller.groups.sameAs(_seenGroups);
  if (_kind == QLatin1String("sprint")) return _controller.sprints.sameAs(_seenSprints);
  if (_kind == QLatin1String("document")) return _controller.documents.sameAs(_seenDocuments);
  return true;
}

bool EntityStateControl::_allowedNow(bool present) const {
  return present && _controller.canChangeEntityState(_kind, _id) && !_controller.guardedActionInFlight &&
         _controller.uncertainActions().empty() && !_controller.refreshing && !(_config.busy && _config.busy(_key));
}

bool EntityStateControl::_stale() const {
  if (!_synced || _name != _syncedName) return true;
  // Rows are never changed in place: the same lists read the same.
  if (!_listsSeen()) return true;
  if (_allowedNow(_read.has_value()) != _allowed) return true;
  // A sync also shows a present control that was hidden, and hides an absent one.
  return _read ? parentWidget() && isHidden() : !isHidden();
}

void EntityStateControl::sync() {
  std::optional<EntityStateRead> read = _listsSeen() && _synced ? _read : readEntityState(_controller, _kind, _id);
  _seenGroups = _controller.groups;
  _seenSprints = _controller.sprints;
  _seenDocuments = _controller.documents;
  _seenStatuses = _controller.statuses;
  const bool allowed = _allowedNow(read.has_value());
  // Made without a parent, showing it would open a window of its own (and
  // take the window focus away): its layout shows it.
  if (!read) hide();
  else if (parentWidget()) show();
  // Most controller changes touch other rows: what the control shows stays as it is.
  if (_synced && read == _read && allowed == _allowed && _name == _syncedName) return;
  _synced = true;
  _syncedName = _name;
  _read = std::move(read);
  _allowed = allowed;
  _options = _read ? entityStateOptions(_read->catalogue) : std::vector<EntityStateOption>();
  if (!_read) {
    setOnTap({});
    updateGeometry();
    return;
  }
  const QString state = kStatePrefix + _name + QStringLiteral(": ") + _read->label;
  setSemanticLabel(state);
  setToolTip(state);
  _badge->setStatus(_read->status);
  _badge->setAccessibleName(kStateShort + statusLabel(_read->status));
  _badge->setVisible(!_read->current && !_config.compact);
  setOnTap(_allowed ? [this] { open(); } : Action());
  updateGeometry();
  update();
}

double EntityStateControl::side() const {
  if (_read && _read->current) return _config.compact ? kCustomSideCompact : kCustomSide;
  if (_config.compact) return kCompactSide;
  return _badge->sizeHint().height() / DvEnvironment::of(this).scale();
}

QSize EntityStateControl::sizeHint() const {
  if (!_read) return {0, 0};
  const int s = DvTokens::ipx(this, side());
  return {s, s};
}

void EntityStateControl::resizeEvent(QResizeEvent*) { _badge->setGeometry(rect()); }

void EntityStateControl::paintEvent(QPaintEvent*) {
  if (!_read) return;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const DravelPalette& pal = DravelPalette::of(this);
  const QRectF box(rect());
  if (!isEnabled() || !_allowed)
    p.setOpacity(DvTokens::disabledOpacity + (1 - DvTokens::disabledOpacity) / 2);
  if (const auto& current = _read->current) {
    const QColor color = parseColor(current->color);
    const QString icon = current->icon && !current->icon->isEmpty() ? *current->icon : kFallbackIcon;
    if (!_config.compact) dvFillRounded(p, box, DvTokens::px(this, kRadius), dvWithAlpha(color, kTint));
    dvPaintIcon(p, box, DvIconRef(icon), DvTokens::px(this, _config.compact ? kIconCompact : kIcon), color);
  } else if (_config.compact) {
    const QString& status = _read->status;
    QString icon = kFallbackIcon;
    QColor color = pal.textMuted;
    if (status == QLatin1String("completed")) {
      icon = QStringLiteral("check");
      color = QColor::fromRgba(kCompletedColor);
    } else if (status == QLatin1String("in_progress")) {
      icon = QStringLiteral("rotate-cw");
      color = pal.accent;
    }
    dvPaintIcon(p, box, DvIconRef(icon), DvTokens::px(this, kIconCompact), color);
  }
  const DvPressState shown = state();
  if (shown.hovered && _allowed)
    dvFillRounded(p, box, DvTokens::px(this, kRadius), dvWithAlpha(pal.text, 0.06));
  dvPaintFocusRing(p, this, box, DvTokens::px(this, kRadius), shown.focused);
}

void EntityStateControl::open() {
  if (!_allowed) return;
  if (DvEnvironment::of(this).logicalWidth() >= kMenuMinWidth) {
    openMenu();
  } else {
    openSheet();
  }
}

void EntityStateControl::openMenu() {
  std::vector<DvMenuItem> items;
  for (std::size_t i = 0; i < _options.size(); ++i) {
    const EntityStateOption& option = _options[i];
    DvMenuItem item;
    item.id = optionKey(i);
    item.label = option.label;
    item.enabled = _allowed;
    const DvIconRef icon(option.icon);
    const QColor color = option.color;
    item.leading = [icon, color](QPainter& painter, const QRectF& box, const DravelPalette&) {
      dvPaintIcon(painter, box, icon, box.height(), color);
    };
    items.push_back(std::move(item));
  }
  const std::vector<EntityStateOption> options = _options;
  DvRoute* route = dvOpenMenu(this, dvBoxInWindow(this), items);
  if (route) route->setObjectName(QStringLiteral("entity-state-menu"));
  dvWhenClosed(this, route, [this, options](const std::optional<QString>& chosen) {
    if (!chosen) return;
    for (std::size_t i = 0; i < options.size(); ++i) {
      if (optionKey(i) != *chosen) continue;
      startCaught(apply(options[i].category, options[i].customStatusId), "entity state from the menu");
      return;
    }
  });
}

void EntityStateControl::openSheet() {
  const std::vector<EntityStateOption> options = _options;
  const bool captions = _read && !_read->catalogue.empty();
  auto build = [options, captions](DvRoute* route) -> QWidget* {
    QPointer<DvRoute> closer(route);
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("entity-state-sheet"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(DvTokens::ipx(content, DvTokens::gapXs));
    auto* header = new QHBoxLayout;
    header->addWidget(new DvLabel(kSheetTitle, DvTextRole::title), 1);
    auto* close = new DvIconButton(
        QStringLiteral("x"),
        [closer] {
          if (closer) closer->dismiss();
        },
        kSheetClose);
    close->setObjectName(QStringLiteral("entity-state-sheet-close"));
    header->addWidget(close);
    column->addLayout(header);
    auto* list = new QWidget;
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    for (std::size_t i = 0; i < options.size(); ++i) {
      const EntityStateOption& option = options[i];
      if (captions && !option.customStatusId) {
        for (const BuiltIn& builtIn : kBuiltIns) {
          if (option.category != QLatin1String(builtIn.category)) continue;
          auto* caption =
              new DvLabel(QString::fromUtf8(builtIn.caption), DvTextRole::overline, DvColorRole::textFaint);
          caption->setObjectName(QStringLiteral("entity-state-caption-") + option.category);
          rows->addWidget(caption);
        }
      }
      const QString key = optionKey(i);
      auto* row =
          new DvListRow(option.label, new DravelIcon(option.icon, kOptionIcon, option.color), [closer, key] {
            if (closer) closer->close(std::any(key));
          });
      row->setObjectName(QStringLiteral("entity-state-option-") + QString::number(i));
      rows->addWidget(row);
    }
    const int maxHeight =
        route->parentWidget()
            ? static_cast<int>(route->parentWidget()->height() * kSheetHeightShare / DvTokens::px(route, 1))
            : QWIDGETSIZE_MAX;
    column->addWidget(new DvBoundedScroll(list, std::max(0, maxHeight - 80)), 1);
    return new DvSheet(DvSheetEdge::bottom, content);
  };
  DvRouteOptions routeOptions;
  routeOptions.placement = DvRoutePlacement::bottom;
  routeOptions.dimmed = false;
  routeOptions.margin = 0;
  DvRoute* route = DvRoute::push(this, build, routeOptions);
  dvWhenClosed(this, route, [this, options](const std::optional<QString>& chosen) {
    if (!chosen) return;
    for (std::size_t i = 0; i < options.size(); ++i) {
      if (optionKey(i) != *chosen) continue;
      startCaught(apply(options[i].category, options[i].customStatusId), "entity state from the sheet");
      return;
    }
  });
}

QCoro::Task<> EntityStateControl::apply(QString category, std::optional<QString> customStatusId) {
  if (_config.onChoose) {
    auto choosing = _config.onChoose(std::move(category), std::move(customStatusId));
    co_await std::move(choosing);
    co_return;
  }
  // The toast belongs to the window, which outlives a control its host rebuilt.
  QPointer<QWidget> screen(window());
  DravelController& controller = _controller;
  const std::function<void()> review = _config.reviewActions;
  auto writing = controller.mutateEntityState(_kind, _id, std::move(category), std::move(customStatusId));
  const bool written = co_await std::move(writing);
  if (!written && screen) showWriteFailureToast(screen, controller, kChangeFailed, review);
}

}  // namespace dravel
