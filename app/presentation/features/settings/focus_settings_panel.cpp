#include "app/presentation/features/settings/focus_settings_panel.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "app/presentation/features/settings/settings_blocks.h"
#include "app/presentation/view_support.h"
#include "app/state/controller/dravel_controller.h"
#include "app/ui/controls/dv_button.h"
#include "app/ui/controls/dv_label.h"
#include "app/ui/controls/dv_toggles.h"
#include "app/ui/foundation/dv_icon.h"
#include "app/ui/foundation/dv_tokens.h"

namespace dravel {

namespace {

const std::vector<std::pair<QString, QString>>& fields() {
  static const std::vector<std::pair<QString, QString>> all = {
      {QStringLiteral("status"), QStringLiteral("Estado")},
      {QStringLiteral("urgency"), QStringLiteral("Prioridad")},
      {QStringLiteral("tags"), QStringLiteral("Etiquetas")},
      {QStringLiteral("dueDate"), QStringLiteral("Fecha límite")},
      {QStringLiteral("assignee"), QStringLiteral("Responsable")},
      {QStringLiteral("timer"), QStringLiteral("Tiempo")},
      {QStringLiteral("sprint"), QStringLiteral("Sprint")},
      {QStringLiteral("subtasks"), QStringLiteral("Subtareas")},
      {QStringLiteral("notes"), QStringLiteral("Notas")},
  };
  return all;
}

// The stored list's texts that name a card field, in order; none when it is no list.
std::optional<QStringList> knownItems(const Json& config, const char* key) {
  const Json* list = json::find(config, key);
  if (!list || !list->is_array()) return std::nullopt;
  QStringList out;
  for (const QString& item : json::stringItems(*list))
    if (FocusSettingsPanel::fieldIds().contains(item)) out << item;
  return out;
}

}  // namespace

const QStringList& FocusSettingsPanel::fieldIds() {
  static const QStringList ids = [] {
    QStringList out;
    for (const auto& [id, label] : fields()) out << id;
    return out;
  }();
  return ids;
}

QString FocusSettingsPanel::fieldLabel(const QString& id) {
  for (const auto& [field, label] : fields())
    if (field == id) return label;
  return id;
}

QStringList FocusSettingsPanel::normalisedOrder(const Json& config) {
  QStringList order;
  for (const QString& id : knownItems(config, "focusCardFieldOrder").value_or(QStringList()))
    if (!order.contains(id)) order << id;
  for (const QString& id : fieldIds())
    if (!order.contains(id)) order << id;
  return order;
}

QSet<QString> FocusSettingsPanel::hiddenFields(const Json& config) {
  const QStringList items = knownItems(config, "focusCardHiddenFields").value_or(QStringList());
  return {items.begin(), items.end()};
}

QStringList FocusSettingsPanel::moved(QStringList order, int from, int to) {
  if (from < 0 || from >= order.size() || to < 0 || to >= order.size()) return order;
  const QString id = order.takeAt(from);
  order.insert(to, id);
  return order;
}

QStringList FocusSettingsPanel::hiddenAfter(const QStringList& order, const QSet<QString>& hidden,
                                            const QString& id, bool show) {
  QStringList out;
  for (const QString& field : order) {
    if (field == id ? !show : hidden.contains(field)) out << field;
  }
  return out;
}

FocusSettingsPanel::FocusSettingsPanel(DravelController& controller, QWidget* parent)
    : QWidget(parent),
      _controller(controller),
      _subcategories(new DvSwitch(false, {})),
      _lines(new QVBoxLayout),
      _scheduler(new SyncScheduler(this, [this] { _sync(); })) {
  setObjectName(QStringLiteral("settings-focus"));
  _subcategories->setObjectName(QStringLiteral("focus-subcategories"));
  _subcategories->setSemanticLabel(QStringLiteral("Subcategorías Kanban"));
  _subcategories->setOnChanged([this](bool on) { _send("focusSubcategoriesEnabled", on); });

  auto* linesHolder = new QWidget;
  linesHolder->setObjectName(QStringLiteral("focus-lines"));
  linesHolder->setLayout(_lines);
  _lines->setContentsMargins(0, 0, 0, 0);
  _lines->setSpacing(DvTokens::ipx(this, 2));
  for (const QString& id : fieldIds()) {
    Line line;
    const QString label = fieldLabel(id);
    line.row = new QWidget;
    line.row->setObjectName(QStringLiteral("focus-line-") + id);
    auto* handle = new DravelIcon(QStringLiteral("grip-vertical"), 16);
    line.label = new DvLabel(label, DvTextRole::body, DvColorRole::text);
    line.label->setObjectName(QStringLiteral("focus-label-") + id);
    line.up = new DvIconButton(QStringLiteral("arrow-up"), {}, QStringLiteral("Subir ") + label);
    line.up->setObjectName(QStringLiteral("focus-up-") + id);
    line.down = new DvIconButton(QStringLiteral("arrow-down"), {}, QStringLiteral("Bajar ") + label);
    line.down->setObjectName(QStringLiteral("focus-down-") + id);
    line.shown = new DvSwitch(true, {});
    line.shown->setObjectName(QStringLiteral("focus-show-") + id);
    line.shown->setSemanticLabel(QStringLiteral("Mostrar ") + label);
    auto* row = new QHBoxLayout(line.row);
    row->setContentsMargins(0, DvTokens::ipx(this, 2), 0, DvTokens::ipx(this, 2));
    row->setSpacing(DvTokens::ipx(this, 8));
    row->addWidget(handle);
    row->addWidget(line.label, 1);
    row->addWidget(line.up);
    row->addWidget(line.down);
    row->addWidget(line.shown);
    _byId.emplace(id, line);
  }

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(DvTokens::ipx(this, 14));
  column->addWidget(
      new SettingsHeading(QStringLiteral("Focus"), QStringLiteral("Organiza tu espacio de concentración.")));
  column->addWidget(new SettingsCard(
      QStringLiteral("Organización del tablero"), QString(),
      {new SettingsRow(
          QStringLiteral("Subcategorías Kanban"),
          QStringLiteral("Organización predeterminada para tus grupos; cada grupo puede tener su "
                         "propia preferencia compartida."),
          _subcategories)}));
  column->addWidget(new SettingsCard(
      QStringLiteral("Información de las tarjetas"),
      QStringLiteral("Elige qué mostrar y en qué orden. Usa las flechas para mover cada campo."),
      {linesHolder}));

  connect(&_controller, &DravelController::changed, _scheduler, &SyncScheduler::schedule);
  _sync();
}

void FocusSettingsPanel::syncNow() { _sync(); }

QStringList FocusSettingsPanel::shownLabels() const {
  QStringList out;
  for (const QString& id : _order) out << fieldLabel(id);
  return out;
}

void FocusSettingsPanel::_send(const char* key, Json value) {
  Json entries = Json::object();
  entries[key] = std::move(value);
  startSettingsSave(_controller.updateSharedConfig(std::move(entries)), key);
}

void FocusSettingsPanel::_sync() {
  const Json& config = _controller.sharedConfig;
  _subcategories->setValue(json::onlyTrue(config, "focusSubcategoriesEnabled"));
  _order = normalisedOrder(config);
  const QSet<QString> hidden = hiddenFields(config);
  const int last = static_cast<int>(_order.size()) - 1;
  for (int i = 0; i <= last; ++i) {
    const QString& id = _order[i];
    Line& line = _byId.at(id);
    // Taking the row out and putting it back at i keeps the shown order.
    _lines->removeWidget(line.row);
    _lines->insertWidget(i, line.row);
    const bool isHidden = hidden.contains(id);
    line.label->setColorRole(isHidden ? DvColorRole::textFaint : DvColorRole::text);
    const QStringList order = _order;
    if (i > 0) {
      line.up->setOnPressed(
          [this, order, i] { _send("focusCardFieldOrder", json::stringList(moved(order, i, i - 1))); });
    } else {
      line.up->setOnPressed({});
    }
    if (i < last) {
      line.down->setOnPressed(
          [this, order, i] { _send("focusCardFieldOrder", json::stringList(moved(order, i, i + 1))); });
    } else {
      line.down->setOnPressed({});
    }
    line.shown->setValue(!isHidden);
    line.shown->setOnChanged([this, order, hidden, id](bool show) {
      _send("focusCardHiddenFields", json::stringList(hiddenAfter(order, hidden, id, show)));
    });
  }
}

}  // namespace dravel
