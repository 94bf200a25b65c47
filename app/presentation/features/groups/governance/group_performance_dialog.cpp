#include "app/presentation/features/groups/governance/group_performance_dialog.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

#include "app/presentation/features/groups/governance/group_configuration_edits.h"
#include "app/presentation/features/groups/governance/group_performance_chart.h"
#include "app/presentation/view_support.h"
#include "app/state/controller/dravel_controller.h"
#include "app/ui/controls/dv_button.h"
#include "app/ui/controls/dv_combo_row.h"
#include "app/ui/controls/dv_label.h"
#include "app/ui/controls/dv_select.h"
#include "app/ui/controls/dv_status.h"
#include "app/ui/controls/dv_toggles.h"
#include "app/ui/foundation/dv_tokens.h"
#include "app/ui/overlays/dv_dialog.h"
#include "app/ui/overlays/dv_overlay.h"

namespace dravel {

namespace gc = group_config;

namespace {

constexpr int kBodyMinimum = 200;
constexpr double kSpinnerSize = 22;
constexpr int kSprintSelectWidth = 220;
constexpr std::int64_t kSecondsPerDay = 24 * 3600;
const auto kFailedText = QStringLiteral("No se pudo cargar el rendimiento.");

const Json& valueAt(const Json& map, const char* key) {
  static const Json none;
  return map.is_object() && map.contains(key) ? map[key] : none;
}

QString nameOf(const Json& person) { return gc::personName(person); }

}  // namespace

GroupPerformanceDialog::GroupPerformanceDialog(DravelController& controller, TaskGroup group, QWidget* parent)
    : QWidget(parent),
      _controller(controller),
      _group(std::move(group)),
      _content(new governance::Column(14)),
      _closeButton(new DvButton(QStringLiteral("Cerrar"), {}, DvButtonVariant::ghost)),
      _scheduler(new SyncScheduler(this, [this] { _sync(); })) {
  setObjectName(QStringLiteral("group-performance-dialog"));
  _closeButton->setObjectName(QStringLiteral("performance-close"));
  _closeButton->setOnPressed([this] {
    if (_close) _close();
  });
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(new governance::BodyScroll(_content, kBodyMinimum));
  _reload();
  _sync();
}

GroupPerformanceDialog::~GroupPerformanceDialog() = default;

std::vector<QWidget*> GroupPerformanceDialog::actions() const { return {_closeButton}; }

void GroupPerformanceDialog::syncNow() { _sync(); }

bool GroupPerformanceDialog::showsPeopleFilter(const Json& peopleOptions, const std::optional<Json>& data) {
  const std::size_t count = peopleOptions.is_array() ? peopleOptions.size() : 0;
  return count >= 1 && ((data && json::onlyTrue(*data, "team")) || count >= 2);
}

void GroupPerformanceDialog::_reload() { startCaught(_load(), "group performance load"); }

QCoro::Task<> GroupPerformanceDialog::_load() {
  const std::uint64_t generation = ++_generation;
  _loading = true;
  _scheduler->schedule();
  QPointer<GroupPerformanceDialog> self(this);
  const QDateTime end = QDateTime::currentDateTime();
  const QDateTime start = end.addSecs(-kSecondsPerDay * _days);
  const auto people = _selectedPeople.isEmpty() ? std::nullopt : std::optional(_selectedPeople);
  const auto sprint = _sprintId.isEmpty() ? std::nullopt : std::optional(_sprintId);
  auto reading = _controller.getGroupPerformance(_group.id, start, end, people, sprint);
  std::optional<Json> answer = co_await std::move(reading);
  // A later load has started: its answer is the one that counts.
  if (!self || generation != _generation) co_return;
  _data = answer && answer->is_object() ? std::move(answer) : std::nullopt;
  _loading = false;
  if (_data) {
    const Json& filters = valueAt(*_data, "filters");
    if (filters.is_object()) {
      _peopleOptions = gc::mapListAt(filters, "people");
      _sprintOptions = gc::mapListAt(filters, "sprints");
    }
  }
  _scheduler->schedule();
}

QWidget* GroupPerformanceDialog::_label(const QString& key, const QString& text, int role, int color) {
  auto* label = _widgets.take<DvLabel>(key, [] { return new DvLabel; });
  label->setRole(static_cast<DvTextRole>(role));
  label->setColorRole(static_cast<DvColorRole>(color));
  label->setText(text);
  return label;
}

void GroupPerformanceDialog::_sync() {
  _widgets.begin();
  _content->setChildren({_label(QStringLiteral("performance-group"), _group.title, int(DvTextRole::body),
                                int(DvColorRole::textMuted)),
                         _filters(), _body()});
  _widgets.end();
}

QWidget* GroupPerformanceDialog::_filters() {
  auto* filters = _widgets.take<governance::Column>(QStringLiteral("performance-filters"),
                                                    [] { return new governance::Column(10); });
  std::vector<QWidget*> rows;
  auto* period = _widgets.take<DvSegmented>(QStringLiteral("performance-period"), [] {
    return new DvSegmented({{QStringLiteral("7"), QStringLiteral("7 días"), {}},
                            {QStringLiteral("30"), QStringLiteral("30 días"), {}},
                            {QStringLiteral("90"), QStringLiteral("90 días"), {}}},
                           QStringLiteral("30"), {});
  });
  period->setValue(QString::number(_days));
  period->setOnChanged([this](const QString& value) {
    const int days = value.toInt();
    if (days == _days) return;
    _days = days;
    _reload();
  });
  rows.push_back(period);

  if (!_sprintOptions.empty()) {
    auto* select = _widgets.take<DvSelect>(QStringLiteral("performance-sprint"), [] {
      auto* made = new DvSelect;
      made->setLabel(QStringLiteral("Sprint"));
      made->setFixedWidth(DvTokens::ipx(made, kSprintSelectWidth));
      return made;
    });
    std::vector<DvMenuItem> items;
    DvMenuItem all;
    all.label = QStringLiteral("Todos los sprints");
    items.push_back(all);
    for (const Json& sprint : _sprintOptions) {
      DvMenuItem item;
      item.id = gc::textAt(sprint, "id");
      item.label = gc::textAt(sprint, "name");
      items.push_back(std::move(item));
    }
    select->setItems(std::move(items));
    select->setValue(_sprintId);
    select->setOnChanged([this](const QString& id) {
      _sprintId = id;
      _reload();
    });
    rows.push_back(select);
  }

  if (showsPeopleFilter(_peopleOptions, _data)) {
    rows.push_back(_label(QStringLiteral("performance-people-label"), QStringLiteral("Filtrar por personas"),
                          int(DvTextRole::small), int(DvColorRole::textMuted)));
    auto* chips = _widgets.take<governance::ChipRow>(QStringLiteral("performance-people"),
                                                     [] { return new governance::ChipRow(6); });
    std::vector<QWidget*> shown;
    for (const Json& option : _peopleOptions) {
      const QString id = gc::textAt(option, "id");
      const QString name = nameOf(option);
      auto* chip =
          _widgets.take<DvChip>(QStringLiteral("performance-person-") + id, [&] { return new DvChip(name); });
      chip->setLabel(name);
      chip->setTone(DvTone::violet);
      chip->setSelected(_selectedPeople.contains(id));
      chip->setOnTap([this, id] {
        if (!_selectedPeople.removeAll(id)) _selectedPeople << id;
        _reload();
      });
      shown.push_back(chip);
    }
    chips->setChildren(shown);
    rows.push_back(chips);
  }

  if (!_selectedPeople.isEmpty() || !_sprintId.isEmpty()) {
    auto* clear = _widgets.take<DvButton>(QStringLiteral("performance-clear"), [] {
      return new DvButton(QStringLiteral("Limpiar filtros"), {}, DvButtonVariant::ghost, DvButtonSize::sm);
    });
    clear->setOnPressed([this] {
      _selectedPeople.clear();
      _sprintId.clear();
      _reload();
    });
    auto* holder = _widgets.take<QWidget>(QStringLiteral("performance-clear-row"), [] {
      auto* row = new QWidget;
      auto* layout = new QHBoxLayout(row);
      layout->setContentsMargins(0, 0, 0, 0);
      layout->addStretch(1);
      return row;
    });
    if (clear->parentWidget() != holder) static_cast<QHBoxLayout*>(holder->layout())->insertWidget(0, clear);
    rows.push_back(holder);
  }
  filters->setChildren(rows);
  return filters;
}

QWidget* GroupPerformanceDialog::_body() {
  auto* body = _widgets.take<governance::Column>(QStringLiteral("performance-body"),
                                                 [] { return new governance::Column(12); });
  if (_loading) {
    body->setChildren({_widgets.take<QWidget>(QStringLiteral("performance-loading"), [] {
      auto* box = new QWidget;
      auto* row = new QHBoxLayout(box);
      row->addStretch(1);
      row->addWidget(new DvSpinner(kSpinnerSize));
      row->addStretch(1);
      return box;
    })});
    return body;
  }
  if (!_data) {
    body->setChildren({_label(QStringLiteral("performance-failed"), kFailedText, int(DvTextRole::body),
                              int(DvColorRole::textMuted))});
    return body;
  }
  std::vector<QWidget*> rows;
  const Json& summary = valueAt(*_data, "summary");
  auto* tiles = _widgets.take<QWidget>(QStringLiteral("performance-tiles"), [] {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    for (const char* key : {"completedTasks", "taskCredits", "personCredits"}) {
      auto* tile = new PerformanceTile;
      tile->setObjectName(QStringLiteral("performance-") + QString::fromLatin1(key));
      layout->addWidget(tile, 1);
    }
    return row;
  });
  const std::pair<const char*, const char*> figures[] = {{"completedTasks", "Cierres completados"},
                                                         {"taskCredits", "Créditos de tareas"},
                                                         {"personCredits", "Créditos a personas"}};
  for (const auto& [key, label] : figures) {
    auto* tile =
        tiles->findChild<PerformanceTile*>(QStringLiteral("performance-") + QString::fromLatin1(key));
    tile->setValue(performanceNumber(valueAt(summary, key)));
    tile->setLabel(QString::fromUtf8(label));
  }
  rows.push_back(tiles);

  const std::vector<DailyCredit> daily = DailyCredit::parse(valueAt(*_data, "daily"));
  const Json& completed = valueAt(summary, "completedTasks");
  if ((!completed.is_number() || completed == 0) && daily.empty())
    rows.push_back(_label(QStringLiteral("performance-empty"),
                          QStringLiteral("Aún no hay cierres acreditados en este período."),
                          int(DvTextRole::small), int(DvColorRole::textMuted)));
  if (!daily.empty()) {
    rows.push_back(_label(QStringLiteral("performance-daily-heading"),
                          QStringLiteral("Evolución diaria de créditos a personas"), int(DvTextRole::label),
                          int(DvColorRole::text)));
    auto* chart = _widgets.take<DailyCreditsChart>(QStringLiteral("group-performance-chart"),
                                                   [] { return new DailyCreditsChart; });
    if (chart->days() != daily) chart->setDays(daily);
    rows.push_back(chart);
  }

  const Json people = gc::mapListAt(*_data, "people");
  if (!people.empty()) {
    rows.push_back(_label(QStringLiteral("performance-people-heading"),
                          QStringLiteral("Comparación por persona"), int(DvTextRole::label),
                          int(DvColorRole::text)));
    auto* list = _widgets.take<governance::Column>(QStringLiteral("performance-people-list"),
                                                   [] { return new governance::Column(6); });
    auto* scroll = _widgets.take<DvBoundedScroll>(QStringLiteral("performance-people-scroll"), [list] {
      return new DvBoundedScroll(list, kPeopleMaxHeight);
    });
    std::vector<QWidget*> lines;
    for (std::size_t i = 0; i < people.size(); ++i) {
      const Json& person = people[i];
      auto* line = _widgets.take<QWidget>(QStringLiteral("performance-person-row-") + QString::number(i), [] {
        auto* row = new QWidget;
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* name = new DvLabel({}, DvTextRole::body, DvColorRole::text);
        name->setObjectName(QStringLiteral("name"));
        auto* counts = new DvLabel({}, DvTextRole::small, DvColorRole::textMuted);
        counts->setObjectName(QStringLiteral("counts"));
        counts->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        layout->addWidget(name, 1);
        layout->addWidget(counts, 2);
        return row;
      });
      line->findChild<DvLabel*>(QStringLiteral("name"))->setText(nameOf(person));
      line->findChild<DvLabel*>(QStringLiteral("counts"))
          ->setText(performanceNumber(valueAt(person, "count")) + QStringLiteral(" cierres · ") +
                    performanceNumber(valueAt(person, "credits")) + QStringLiteral(" créditos"));
      lines.push_back(line);
    }
    list->setChildren(lines);
    rows.push_back(scroll);
  }

  const Json& unassigned = valueAt(*_data, "unassigned");
  if (unassigned.is_array() && !unassigned.empty())
    rows.push_back(_label(QStringLiteral("performance-unassigned"),
                          QStringLiteral("Sin responsable · %1 cierres").arg(unassigned.size()),
                          int(DvTextRole::small), int(DvColorRole::textFaint)));
  body->setChildren(rows);
  return body;
}

QCoro::Task<> showGroupPerformanceDialog(QWidget* context, DravelController& controller, TaskGroup group) {
  auto shown = showDvDialog<bool>(context, [&controller, group](DvCloser<bool> closer) -> QWidget* {
    auto* body = new GroupPerformanceDialog(controller, group);
    body->setOnClose([closer] { closer.close(true); });
    auto* card = new DvDialog(GroupPerformanceDialog::kTitle, body, body->actions());
    card->setTone(DvTone::violet);
    card->setDialogWidth(GroupPerformanceDialog::kWidth);
    return card;
  });
  co_await std::move(shown);
}

}  // namespace dravel
