#include "app/presentation/features/settings/statuses_settings_panel.h"

#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>

#include "app/presentation/features/settings/settings_blocks.h"
#include "app/presentation/features/settings/status_appearance_picker.h"
#include "app/presentation/view_support.h"
#include "app/state/controller/dravel_controller.h"
#include "app/ui/controls/dv_button.h"
#include "app/ui/controls/dv_flow_layout.h"
#include "app/ui/controls/dv_label.h"
#include "app/ui/controls/dv_reorder_list.h"
#include "app/ui/controls/dv_reveal.h"
#include "app/ui/controls/dv_text_field.h"
#include "app/ui/controls/dv_toggles.h"
#include "app/ui/foundation/dv_icon.h"
#include "app/ui/foundation/dv_paint.h"
#include "app/ui/foundation/dv_palette.h"
#include "app/ui/foundation/dv_tokens.h"
#include "app/ui/overlays/dv_dialog.h"

namespace dravel {

namespace {

constexpr double kPreviewAlpha = 0.14;
constexpr double kPreviewRadius = 6;
constexpr double kRowPreview = 28;
constexpr double kRowPreviewIcon = 15;
constexpr double kFormPreview = 30;
constexpr double kFormPreviewIcon = 16;
constexpr double kActionIcon = 15;
constexpr int kRowMargin = 6;
const auto kFallbackColor = QStringLiteral("#7C3AED");

QString countText(std::size_t n) { return QString::number(n) + QStringLiteral(" estados"); }

}  // namespace

// ---- preview ----

StatusPreview::StatusPreview(double side, double iconSize, QWidget* parent)
    : QWidget(parent), _side(side), _iconSize(iconSize) {
  setFixedSize(DvTokens::ipx(this, side), DvTokens::ipx(this, side));
}

void StatusPreview::setAppearance(const QColor& color, const QString& icon) {
  if (color == _color && icon == _icon) return;
  _color = color;
  _icon = icon;
  QWidget::update();
}

QSize StatusPreview::sizeHint() const { return {DvTokens::ipx(this, _side), DvTokens::ipx(this, _side)}; }

void StatusPreview::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF r = QRectF(rect());
  dvFillRounded(p, r, DvTokens::px(this, kPreviewRadius), dvWithAlpha(_color, kPreviewAlpha));
  dvPaintIcon(p, r, DravelIcon::isKnown(_icon) ? _icon : QStringLiteral("circle"),
              DvTokens::px(this, _iconSize), _color);
}

// ---- row ----

StatusRow::StatusRow(const CustomStatus& status, Actions actions, QWidget* parent)
    : QWidget(parent),
      _status(status),
      _actions(std::move(actions)),
      _isDefault(status.isDefault),
      _preview(new StatusPreview(kRowPreview, kRowPreviewIcon)),
      _actionsBox(new QWidget),
      _appearance(new DvIconButton(QStringLiteral("palette"), {}, QString())),
      _up(new DvIconButton(QStringLiteral("arrow-up"), {}, QString())),
      _down(new DvIconButton(QStringLiteral("arrow-down"), {}, QString())),
      _line(new QHBoxLayout),
      _second(new QHBoxLayout),
      _reveal(new DvReveal) {
  const QString& id = status.id;
  setObjectName(QStringLiteral("status-row-") + id);
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  const QColor faint = DravelPalette::of(this).textFaint;
  QWidget* front = nullptr;
  if (_isDefault) {
    auto* fixed = new DravelIcon(QStringLiteral("lock"), 16, faint);
    fixed->setObjectName(QStringLiteral("status-fixed-") + id);
    front = fixed;
  } else {
    auto* grip = new DravelIcon(QStringLiteral("grip-vertical"), 16, faint);
    grip->setObjectName(QStringLiteral("status-grip-") + id);
    grip->setCursor(Qt::OpenHandCursor);
    grip->setToolTip(QStringLiteral("Arrastrar para reordenar"));
    _grip = grip;
    front = grip;
  }
  _preview->setObjectName(QStringLiteral("status-preview-") + id);

  QWidget* nameView = nullptr;
  if (_isDefault) {
    auto* holder = new QWidget;
    auto* names = new QHBoxLayout(holder);
    names->setContentsMargins(0, 0, 0, 0);
    names->setSpacing(DvTokens::ipx(this, 8));
    _fixedName = new DvLabel(status.name, DvTextRole::body, DvColorRole::text);
    _fixedName->setObjectName(QStringLiteral("status-label-") + id);
    _fixedName->setMaxLines(2);
    auto* tag = new DvLabel(QStringLiteral("Por defecto"), DvTextRole::small, DvColorRole::textFaint);
    tag->setObjectName(QStringLiteral("status-default-") + id);
    names->addWidget(_fixedName);
    names->addWidget(tag);
    names->addStretch(1);
    nameView = holder;
  } else {
    _name = new DvTextField;
    _name->setObjectName(QStringLiteral("status-name-") + id);
    _name->setText(status.name);
    _name->lineEdit()->setCursorPosition(0);
    _name->setOnSubmitted([this](const QString&) { commit(); });
    _name->lineEdit()->installEventFilter(this);
    nameView = _name;
  }

  _appearance->setObjectName(QStringLiteral("status-appearance-") + id);
  _up->setObjectName(QStringLiteral("status-up-") + id);
  _down->setObjectName(QStringLiteral("status-down-") + id);
  auto* actionsLine = new QHBoxLayout(_actionsBox);
  actionsLine->setContentsMargins(0, 0, 0, 0);
  actionsLine->setSpacing(DvTokens::ipx(this, 2));
  for (DvIconButton* button : {_appearance, _up, _down}) {
    button->setIconSize(kActionIcon);
    actionsLine->addWidget(button);
  }
  _appearance->setOnPressed([this] {
    if (_actions.togglePicker) _actions.togglePicker();
  });
  if (!_isDefault) {
    _delete = new DvIconButton(QStringLiteral("trash-2"), {}, QString());
    _delete->setObjectName(QStringLiteral("status-delete-") + id);
    _delete->setTone(DvTone::danger);
    _delete->setIconSize(kActionIcon);
    _delete->setOnPressed([this] {
      if (_actions.remove) _actions.remove();
    });
    actionsLine->addWidget(_delete);
  }

  _line->setContentsMargins(0, 0, 0, 0);
  _line->setSpacing(0);
  _line->addWidget(front, 0, Qt::AlignVCenter);
  _line->addSpacing(DvTokens::ipx(this, 6));
  _line->addWidget(_preview, 0, Qt::AlignVCenter);
  _line->addSpacing(DvTokens::ipx(this, 10));
  _line->addWidget(nameView, 1, Qt::AlignVCenter);
  _line->addSpacing(DvTokens::ipx(this, 8));
  _line->addWidget(_actionsBox, 0, Qt::AlignVCenter);
  _second->setContentsMargins(0, DvTokens::ipx(this, 4), 0, 0);
  _second->addStretch(1);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addLayout(_line);
  column->addLayout(_second);
  column->addWidget(_reveal);
  refresh(status, 0, 1, false);
}

StatusAppearancePicker* StatusRow::picker() const {
  return qobject_cast<StatusAppearancePicker*>(_reveal->child());
}

void StatusRow::refresh(const CustomStatus& status, int index, int count, bool pickerOpen) {
  _status = status;
  const QColor accent = DravelPalette::of(this).accent;
  const QString icon = status.icon.value_or(QStringLiteral("circle"));
  _preview->setAppearance(_hex(status.color, accent), icon);
  if (_fixedName) _fixedName->setText(status.name);
  // While the user types the text is theirs; once the field lets go it shows the stored name.
  if (_name && !_name->hasFocusInside() && _name->text() != status.name) {
    _name->setText(status.name);
    // A long name shows from its start.
    _name->lineEdit()->setCursorPosition(0);
  }
  _appearance->setTooltip(QStringLiteral("Icono y color de ") + status.name);
  _up->setTooltip(QStringLiteral("Subir ") + status.name);
  _down->setTooltip(QStringLiteral("Bajar ") + status.name);
  if (_delete) _delete->setTooltip(QStringLiteral("Eliminar ") + status.name);
  const bool movable = !status.isDefault;
  if (movable && index > 0) {
    _up->setOnPressed([this] {
      if (_actions.move) _actions.move(-1);
    });
  } else {
    _up->setOnPressed({});
  }
  if (movable && index < count - 1) {
    _down->setOnPressed([this] {
      if (_actions.move) _actions.move(1);
    });
  } else {
    _down->setOnPressed({});
  }
  const QString color = status.color.value_or(kFallbackColor);
  if (pickerOpen && !picker()) {
    _reveal->open(new StatusAppearancePicker(
        color, icon,
        [this](const StatusAppearanceChange& change) {
          if (_actions.appearance) _actions.appearance(change);
        },
        [this] {
          if (_actions.togglePicker) _actions.togglePicker();
        }));
  } else if (pickerOpen) {
    picker()->setAppearance(color, icon);
  } else if (_reveal->isOpen()) {
    _reveal->close();
  }
}

void StatusRow::commit() {
  if (!_name) return;
  const QString typed = _name->text().trimmed();
  if (typed.isEmpty()) {
    _name->setText(_status.name);
    return;
  }
  if (typed == _status.name) return;
  if (_actions.rename) _actions.rename(typed);
}

bool StatusRow::eventFilter(QObject* watched, QEvent* event) {
  if (_name && watched == _name->lineEdit() && event->type() == QEvent::FocusOut) commit();
  return QWidget::eventFilter(watched, event);
}

void StatusRow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  placeActions();
}

void StatusRow::placeActions() {
  const bool stacked = settingsLogicalWidth(this, width()) < kOneLineWidth;
  if (stacked == _stacked) return;
  _stacked = stacked;
  // On one line at the right end, or alone on a second line aligned right.
  if (stacked) {
    _line->removeWidget(_actionsBox);
    _second->addWidget(_actionsBox, 0, Qt::AlignRight);
  } else {
    _second->removeWidget(_actionsBox);
    _line->addWidget(_actionsBox, 0, Qt::AlignVCenter);
  }
  updateGeometry();
}

// ---- panel ----

const std::vector<StatusesSettingsPanel::Category>& StatusesSettingsPanel::categories() {
  static const std::vector<Category> all = {
      {QStringLiteral("pending"), QStringLiteral("Pendiente"), QStringLiteral("#7C3AED")},
      {QStringLiteral("in_progress"), QStringLiteral("En progreso"), QStringLiteral("#60A5FA")},
      {QStringLiteral("completed"), QStringLiteral("Completados"), QStringLiteral("#34D399")},
  };
  return all;
}

std::vector<CustomStatus> StatusesSettingsPanel::inCategory(const std::vector<CustomStatus>& statuses,
                                                            const QString& category) {
  std::vector<CustomStatus> out;
  for (const CustomStatus& status : statuses)
    if (status.category == category) out.push_back(status);
  std::stable_sort(out.begin(), out.end(), [](const CustomStatus& a, const CustomStatus& b) {
    if (a.order != b.order) return a.order < b.order;
    // Plain code-unit order, not the locale's.
    return QString::compare(a.name, b.name, Qt::CaseSensitive) < 0;
  });
  return out;
}

QStringList StatusesSettingsPanel::moved(QStringList ids, int from, int to) {
  if (from < 0 || from >= ids.size() || to < 0 || to >= ids.size()) return ids;
  const QString id = ids.takeAt(from);
  ids.insert(to, id);
  return ids;
}

StatusesSettingsPanel::StatusesSettingsPanel(DravelController& controller, QWidget* parent)
    : QWidget(parent),
      _controller(controller),
      _category(categories().front().value),
      _newColor(categories().front().color),
      _newIcon(kDefaultIcon),
      _segmentLine(new QHBoxLayout),
      _listCard(nullptr),
      _list(new DvReorderList),
      _empty(new DvLabel(QStringLiteral("Crea tu primer estado en esta categoría."), DvTextRole::small,
                         DvColorRole::textFaint)),
      _formCard(nullptr),
      _newPreview(new StatusPreview(kFormPreview, kFormPreviewIcon)),
      _newName(new DvTextField),
      _iconButton(new DvButton(QStringLiteral("Icono y color"), {}, DvButtonVariant::secondary)),
      _add(new DvButton(QStringLiteral("Agregar"), {}, DvButtonVariant::primary)),
      _formReveal(new DvReveal),
      _scheduler(new SyncScheduler(this, [this] { _sync(); })) {
  setObjectName(QStringLiteral("settings-statuses"));
  _list->setObjectName(QStringLiteral("status-list"));
  _list->setRowMargin(DvTokens::ipx(this, kRowMargin));
  _list->setOnReorder([this](int from, int to) {
    const std::vector<CustomStatus> listed = _listed();
    if (from < 0 || from >= static_cast<int>(listed.size()) || listed[from].isDefault) return;
    QStringList ids;
    for (const CustomStatus& status : listed) ids << status.id;
    _reorder(moved(ids, from, to));
  });
  _empty->setObjectName(QStringLiteral("status-empty"));
  _empty->setMaxLines(0);
  auto* listHolder = new QWidget;
  auto* listColumn = new QVBoxLayout(listHolder);
  listColumn->setContentsMargins(0, 0, 0, 0);
  listColumn->setSpacing(0);
  listColumn->addWidget(_list);
  listColumn->addWidget(_empty);
  _listCard = new SettingsCard(_current().label, countText(0), {listHolder});
  _listCard->setObjectName(QStringLiteral("status-list-card"));

  _newPreview->setObjectName(QStringLiteral("status-new-preview"));
  _newName->setObjectName(QStringLiteral("status-new-name"));
  _newName->setHint(QStringLiteral("Nombre del estado"));
  _newName->setOnChanged([this](const QString&) { _syncForm(); });
  _newName->setOnSubmitted([this](const QString&) { startCaught(_create(), "custom status creation"); });
  _iconButton->setObjectName(QStringLiteral("status-new-appearance"));
  _iconButton->setOnPressed([this] { _togglePicker(kNewPicker); });
  _add->setObjectName(QStringLiteral("status-new-add"));
  _formReveal->setObjectName(QStringLiteral("status-new-picker"));
  auto* form = new QWidget;
  auto* formColumn = new QVBoxLayout(form);
  formColumn->setContentsMargins(0, 0, 0, 0);
  formColumn->setSpacing(0);
  auto* nameLine = new QHBoxLayout;
  nameLine->setContentsMargins(0, 0, 0, 0);
  nameLine->setSpacing(DvTokens::ipx(this, 10));
  nameLine->addWidget(_newPreview, 0, Qt::AlignVCenter);
  nameLine->addWidget(_newName, 1);
  auto* buttons = new SettingsWrap(DvTokens::ipx(this, 8));
  buttons->add(_iconButton);
  buttons->add(_add);
  formColumn->addLayout(nameLine);
  formColumn->addSpacing(DvTokens::ipx(this, 8));
  formColumn->addWidget(buttons);
  formColumn->addWidget(_formReveal);
  _formCard = new SettingsCard(QStringLiteral("Nuevo estado"), _current().label, {form});
  _formCard->setObjectName(QStringLiteral("status-form-card"));

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(new SettingsHeading(
      QStringLiteral("Estados"), QStringLiteral("Adapta las etapas del trabajo a tu manera de avanzar.")));
  column->addLayout(_segmentLine);
  column->addSpacing(DvTokens::ipx(this, 14));
  column->addWidget(_listCard);
  column->addSpacing(DvTokens::ipx(this, 14));
  column->addWidget(_formCard);
  _segmentLine->setContentsMargins(0, 0, 0, 0);
  _segmentLine->addStretch(1);

  connect(&_controller, &DravelController::changed, _scheduler, &SyncScheduler::schedule);
  _sync();
}

StatusesSettingsPanel::~StatusesSettingsPanel() = default;

const StatusesSettingsPanel::Category& StatusesSettingsPanel::_current() const {
  for (const Category& category : categories())
    if (category.value == _category) return category;
  return categories().front();
}

std::vector<CustomStatus> StatusesSettingsPanel::_listed() const {
  return inCategory(_controller.ownStatuses(), _category);
}

void StatusesSettingsPanel::syncNow() { _sync(); }

void StatusesSettingsPanel::selectCategory(const QString& category) {
  const auto known = std::find_if(categories().begin(), categories().end(),
                                  [&](const Category& c) { return c.value == category; });
  if (known == categories().end()) return;
  _category = category;
  _openPicker.reset();
  // The colour follows the category; the icon and the typed name stay.
  _newColor = known->color;
  _sync();
}

void StatusesSettingsPanel::_sync() {
  const std::vector<CustomStatus> own = _controller.ownStatuses();
  const std::vector<CustomStatus> listed = inCategory(own, _category);
  // A picker of a status that is gone closes.
  if (_openPicker && *_openPicker != kNewPicker &&
      std::none_of(listed.begin(), listed.end(), [&](const CustomStatus& s) { return s.id == *_openPicker; }))
    _openPicker.reset();
  _syncSegments(own);
  _listCard->title()->setText(_current().label);
  _listCard->subtitle()->setText(countText(listed.size()));
  _empty->setVisible(listed.empty());
  _list->setVisible(!listed.empty());
  _syncRows(listed);
  _formCard->subtitle()->setText(_current().label);
  _syncForm();
}

void StatusesSettingsPanel::_syncSegments(const std::vector<CustomStatus>& own) {
  std::vector<DvSegment> segments;
  QString key;
  for (const Category& category : categories()) {
    const auto n = std::count_if(own.begin(), own.end(),
                                 [&](const CustomStatus& s) { return s.category == category.value; });
    segments.push_back({category.value, category.label + QStringLiteral(" · ") + QString::number(n), {}});
    key += QLatin1Char('|') + segments.back().label;
  }
  if (_segments && key == _segmentKey) {
    static_cast<DvSegmented*>(_segments)->setValue(_category);
    return;
  }
  _segmentKey = key;
  // The labels carry the counts: a change of a count makes the control anew
  // (later: a tap on the old one may be what led here).
  if (_segments) {
    _segmentLine->removeWidget(_segments);
    _segments->setObjectName(QString());
    _segments->hide();
    _segments->deleteLater();
  }
  auto* segmented = new DvSegmented(std::move(segments), _category,
                                    [this](const QString& value) { selectCategory(value); });
  segmented->setObjectName(QStringLiteral("status-categories"));
  _segments = segmented;
  _segmentLine->insertWidget(0, segmented, 0, Qt::AlignLeft);
}

void StatusesSettingsPanel::_syncRows(const std::vector<CustomStatus>& listed) {
  std::vector<DvKeyedChild> children;
  std::map<QString, QPointer<StatusRow>> kept;
  const int count = static_cast<int>(listed.size());
  for (int i = 0; i < count; ++i) {
    const CustomStatus& status = listed[i];
    StatusRow* row = nullptr;
    if (auto it = _rows.find(status.id);
        it != _rows.end() && it->second && it->second->isDefaultRow() == status.isDefault) {
      row = it->second;
    } else {
      const QString id = status.id;
      StatusRow::Actions actions;
      actions.togglePicker = [this, id] { _togglePicker(id); };
      actions.remove = [this, id] {
        for (const CustomStatus& s : _listed())
          if (s.id == id) startCaught(_delete(s), "custom status deletion");
      };
      actions.rename = [this, id](const QString& name) {
        startSettingsSave(_controller.updateCustomStatus(id, name), "custom status rename");
      };
      actions.appearance = [this, id](const StatusAppearanceChange& change) {
        startSettingsSave(_controller.updateCustomStatus(id, std::nullopt, change.color, change.icon),
                          "custom status appearance");
      };
      actions.move = [this, id](int step) {
        const std::vector<CustomStatus> now = _listed();
        for (int at = 0; at < static_cast<int>(now.size()); ++at)
          if (now[at].id == id) _move(at, step);
      };
      row = new StatusRow(status, std::move(actions));
      if (QWidget* grip = row->grip()) _list->addGrip(grip, id);
    }
    row->refresh(status, i, count, _openPicker == status.id);
    kept[status.id] = row;
    children.push_back({status.id, row});
  }
  _rows = std::move(kept);
  _list->setRows(std::move(children));
}

void StatusesSettingsPanel::_syncForm() {
  const QColor shown = _hex(_newColor, DravelPalette::of(this).accent);
  _newPreview->setAppearance(shown, _newIcon);
  const bool named = !_newName->text().trimmed().isEmpty();
  _add->setLoading(_busy);
  if (named && !_busy) {
    _add->setOnPressed([this] { startCaught(_create(), "custom status creation"); });
  } else {
    _add->setOnPressed({});
  }
  const bool open = _openPicker == kNewPicker;
  auto* picker = qobject_cast<StatusAppearancePicker*>(_formReveal->child());
  if (open && !picker) {
    _formReveal->open(new StatusAppearancePicker(
        _newColor, _newIcon,
        [this](const StatusAppearanceChange& change) {
          if (change.color) _newColor = *change.color;
          if (change.icon) _newIcon = *change.icon;
          _syncForm();
        },
        [this] {
          _openPicker.reset();
          _sync();
        }));
  } else if (open) {
    picker->setAppearance(_newColor, _newIcon);
  } else if (_formReveal->isOpen()) {
    _formReveal->close();
  }
}

void StatusesSettingsPanel::_togglePicker(const QString& key) {
  if (_openPicker == key) {
    _openPicker.reset();
  } else {
    _openPicker = key;
  }
  _sync();
}

void StatusesSettingsPanel::_move(int index, int step) {
  const std::vector<CustomStatus> listed = _listed();
  const int target = index + step;
  if (target < 0 || target >= static_cast<int>(listed.size())) return;
  QStringList ids;
  for (const CustomStatus& status : listed) ids << status.id;
  _reorder(moved(ids, index, target));
}

void StatusesSettingsPanel::_reorder(const QStringList& ids) {
  // The controller shows the new order at once; the list follows it now so
  // a dropped row stays where it was let go.
  startSettingsSave(_controller.reorderCustomStatuses(_category, ids), "custom status order");
  _sync();
}

QCoro::Task<> StatusesSettingsPanel::_create() {
  if (_newName->text().trimmed().isEmpty() || _busy) co_return;
  _busy = true;
  _syncForm();
  QPointer<StatusesSettingsPanel> self(this);
  auto creating = _controller.createCustomStatus(_newName->text(), _category, _newColor, _newIcon);
  const bool created = co_await std::move(creating);
  if (!self) co_return;
  _busy = false;
  if (created) {
    _newName->setText(QString());
    _newIcon = kDefaultIcon;
    if (_openPicker == kNewPicker) _openPicker.reset();
  }
  _sync();
}

QCoro::Task<> StatusesSettingsPanel::_delete(CustomStatus status) {
  QPointer<StatusesSettingsPanel> self(this);
  DvConfirmOptions options;
  options.destructive = true;
  auto asking =
      showDvConfirm(this, QStringLiteral("Eliminar \"") + status.name + QLatin1Char('"'),
                    QStringLiteral("Las tareas con este estado volverán al estado base de su categoría."),
                    QStringLiteral("Eliminar"), options);
  const bool confirmed = co_await std::move(asking);
  if (!self || !confirmed) co_return;
  if (_openPicker == status.id) {
    _openPicker.reset();
    _sync();
  }
  auto deleting = _controller.deleteCustomStatus(status.id);
  co_await std::move(deleting);
}

}  // namespace dravel
