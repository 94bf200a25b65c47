// The read-only report of a group's credited closings over the last 7, 30 or
// 90 days, optionally narrowed to one sprint and some people: three figures,
// the daily chart, the comparison by person and the closings without anyone
// responsible. Every change of filter asks the server again; only the latest
// answer counts.
#pragma once

#include <QCoro/QCoroTask>
#include <QStringList>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "app/models/json/json.h"
#include "app/models/records/task_group.h"
#include "app/presentation/features/groups/governance/governance_widgets.h"

namespace dravel {

class DravelController;
class DvButton;
class SyncScheduler;

class GroupPerformanceDialog final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kWidth = 520;
  static constexpr int kPeopleMaxHeight = 220;
  static inline const QString kTitle = QStringLiteral("Rendimiento");

  GroupPerformanceDialog(DravelController& controller, TaskGroup group, QWidget* parent = nullptr);
  ~GroupPerformanceDialog() override;

  void setOnClose(std::function<void()> close) { _close = std::move(close); }
  // "Cerrar", for the dialog card.
  [[nodiscard]] std::vector<QWidget*> actions() const;

  [[nodiscard]] int days() const { return _days; }
  [[nodiscard]] bool loading() const { return _loading; }
  [[nodiscard]] const std::optional<Json>& data() const { return _data; }
  [[nodiscard]] const QStringList& selectedPeople() const { return _selectedPeople; }
  [[nodiscard]] QString sprintId() const { return _sprintId; }
  // Whether the people filter shows: an option, and a team or two options.
  [[nodiscard]] static bool showsPeopleFilter(const Json& peopleOptions, const std::optional<Json>& data);
  void syncNow();

 private:
  QCoro::Task<> _load();
  void _reload();
  void _sync();
  [[nodiscard]] QWidget* _filters();
  [[nodiscard]] QWidget* _body();
  [[nodiscard]] QWidget* _label(const QString& key, const QString& text, int role, int color);

  DravelController& _controller;
  const TaskGroup _group;
  int _days = 30;
  bool _loading = true;
  std::optional<Json> _data;
  QStringList _selectedPeople;
  QString _sprintId;
  Json _peopleOptions = Json::array();
  Json _sprintOptions = Json::array();
  std::uint64_t _generation = 0;

  std::function<void()> _close;
  governance::KeyedWidgets _widgets;
  governance::Column* _content;
  DvButton* _closeButton;
  SyncScheduler* _scheduler;
};

QCoro::Task<> showGroupPerformanceDialog(QWidget* context, DravelController& controller, TaskGroup group);

}  // namespace dravel
