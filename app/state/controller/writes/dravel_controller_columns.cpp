// Column operations: creating, renaming and deleting canvas columns, moving
// groups and ordering a group's tasks. Each runs as one step of the column
// chain, is queued and shown at once by replaying the queue over the
// server's copy; in demo mode it goes straight to the demo repository and is
// undone when that refuses.
#include <QDateTime>

#include "app/data/demo/fixture_dravel_repository.h"
#include "app/data/queue/durable_queue.h"
#include "app/models/logic/column_operations.h"
#include "app/models/logic/task_ordering.h"
#include "app/state/controller/dravel_controller.h"
#include "app/state/controller/dravel_controller_private.h"
#include "app/state/controller/writes/dravel_controller_structures.h"

namespace dravel {

using namespace controller_detail;
using namespace structure_detail;

namespace {

const QString kNoMoveRight = QStringLiteral("No hay permiso confirmado para mover esta tarea.");
const QString kDemoRefused = QStringLiteral("No se pudo guardar.");

Json place(std::int64_t column, std::int64_t position) { return Json::array({column, position}); }

Json textOrNull(const std::optional<QString>& text) { return text ? Json(json::toStd(*text)) : Json(); }

Json columnTexts(const CanvasColumn* column) {
  Json texts = Json::object();
  texts["title"] = column ? Json(json::toStd(column->title)) : Json();
  texts["description"] = column ? textOrNull(column->description) : Json();
  return texts;
}

QString columnKey(int n) { return QStringLiteral("column:%1").arg(n); }

}  // namespace

QCoro::Task<bool> DravelController::_columnSerial(std::function<QCoro::Task<bool>()> step) {
  auto running = _columnChain.run(std::move(step));
  co_return co_await std::move(running);
}

Json DravelController::_columnMeta(const QString& kind, const Json& before, const Json& baseVersions) {
  Json meta = Json::object();
  meta["kind"] = json::toStd(kind);
  meta["before"] = before;
  meta["baseVersions"] = baseVersions;
  meta["startedAt"] = json::toStd(QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs));
  return meta;
}

QCoro::Task<bool> DravelController::_columnAction(QString key, QString method, QString path, Json body,
                                                  Json expected, std::function<bool()> stillAllowed,
                                                  Json meta) {
  if (!user || !canManageColumns() || !stillAllowed()) {
    auto denied = _structureDenied();
    co_return co_await std::move(denied);
  }
  const auto epoch_ = epoch;
  const auto alive = aliveToken();

  if (!_demoMode()) {
    auto held = queue;
    std::exception_ptr failure;
    try {
      ActionOptions options;
      options.method = method;
      options.meta = std::move(meta);
      Json receipt = Json::object();
      receipt["ownerId"] = json::toStd(user->id);
      receipt["expected"] = expected;
      options.receipt = std::move(receipt);
      auto enqueueing = held->enqueueAction(key, path, body, std::move(options));
      co_await std::move(enqueueing);
    } catch (...) {
      failure = std::current_exception();
    }
    if (alive.expired() || epoch != epoch_) co_return false;
    if (failure) {
      const auto refusal = dravelError(failure);
      QString text = kNotStoredOnDevice;
      if (refusal)
        text = refusal->message();
      else
        try {
          std::rethrow_exception(failure);
        } catch (const QueueArgumentError& queueRefusal) {
          // The queue's own refusal of a request it does not accept.
          text = QString::fromUtf8(queueRefusal.what());
        } catch (...) {
        }
      error = text;
      _notify();
      co_return false;
    }
    _replayColumns();
    _notify();
    _start(_drainColumnOps(epoch_), "column drain");
    co_return true;
  }

  PendingOperation op;
  op.id = QStringLiteral("demo");
  op.resourceId = key;
  op.kind = PendingKind::action;
  op.patch = body;
  op.base = Json{{"path", json::toStd(path)}, {"method", json::toStd(method)}};
  op.phase = PendingPhase::queued;
  const auto keptGroups = _serverGroups;
  const auto keptColumns = _serverColumns;
  try {
    ColumnState state{_serverGroups.values(), _serverColumns.values()};
    if (auto next = applyColumnOperation(state, ColumnAction{op.base, op.patch}, user->id)) {
      _serverGroups = RowList<TaskGroup>::of(std::move(next->groups));
      _serverColumns = RowList<CanvasColumn>::of(std::move(next->columns));
    }
  } catch (const std::exception&) {
  }
  _replayColumns();
  _notify();
  std::optional<QString> refusal;
  try {
    auto* fixture = dynamic_cast<FixtureDravelRepository*>(repository.get());
    auto mutating = fixture->mutateStructure(method, path, body);
    co_await std::move(mutating);
    co_return true;
  } catch (const DravelException& failed) {
    refusal = failed.message();
  } catch (...) {
    refusal = kDemoRefused;
  }
  if (!alive.expired() && epoch == epoch_) {
    _serverGroups = keptGroups;
    _serverColumns = keptColumns;
    _replayColumns();
    _pushSyncNotice(refusal->isEmpty() ? kDemoRefused : *refusal);
    _notify();
  }
  co_return false;
}

QCoro::Task<bool> DravelController::reorderGroupTasks(QString groupId, QStringList taskIds) {
  auto step = [this, groupId, taskIds]() -> QCoro::Task<bool> {
    const auto* group = groups.find([&](const TaskGroup& g) { return g.id == groupId; });
    if (!group || !canEditGroup(groupId) || isTmp(groupId)) {
      auto denied = _structureDenied();
      co_return co_await std::move(denied);
    }
    const QStringList current = group->taskIds.value_or(QStringList{});
    if (current == taskIds) co_return true;
    const std::string groupKey = json::toStd(QStringLiteral("group:") + groupId);
    Json body = Json::object();
    body["taskIds"] = json::stringList(taskIds);
    Json before = Json::object();
    before[groupKey] = json::stringList(current);
    Json versions = Json::object();
    versions[groupKey] = textOrNull(group->updatedAt);
    std::function<bool()> still = [this, groupId] { return canEditGroup(groupId); };
    auto acting =
        _columnAction(QStringLiteral("group-order:") + groupId, QStringLiteral("PUT"),
                      QStringLiteral("/api/groups/") + pathSegment(groupId) + QStringLiteral("/reorder"),
                      body, body, still, _columnMeta(QStringLiteral("group:order"), before, versions));
    co_return co_await std::move(acting);
  };
  auto serial = _columnSerial(std::move(step));
  co_return co_await std::move(serial);
}

QCoro::Task<bool> DravelController::placeTask(TaskItem task, QString groupId, int position) {
  const auto alive = aliveToken();
  if (const auto creating = _repositoryCreates.find(task.id); creating != _repositoryCreates.end()) {
    const auto running = creating->second;
    co_await *running;
    if (alive.expired()) co_return false;
  }
  const TaskItem live = _liveTask(task);
  if (!canPlaceTask(live, groupId)) {
    error = kNoMoveRight;
    _notify();
    co_return false;
  }
  const std::optional<QString> oldGroupId = live.groupId;
  const bool crossing = oldGroupId != groupId;
  if (crossing) {
    TaskPatch patch;
    patch.fields["groupId"] = json::toStd(groupId);
    auto updating = updateTask(live, std::move(patch));
    const bool moved = co_await std::move(updating);
    if (alive.expired() || !moved) co_return false;
  }
  const auto idsOf = [](const std::vector<TaskItem>& list) {
    QStringList ids;
    for (const auto& item : list) ids << item.id;
    return ids;
  };
  const auto* target = groups.find([&](const TaskGroup& g) { return g.id == groupId; });
  const QStringList order = placeInOrder(idsOf(orderedTasksOf(groupId)), live.id, position,
                                         target ? target->taskIds.value_or(QStringList{}) : QStringList{});
  auto reordering = reorderGroupTasks(groupId, order);
  bool result = co_await std::move(reordering);
  if (alive.expired()) co_return false;

  if (crossing && oldGroupId) {
    const auto* source = groups.find([&](const TaskGroup& g) { return g.id == *oldGroupId; });
    if (source && canEditGroup(source->id)) {
      QStringList rest;
      const auto keep = [&](const QString& id) {
        if (id != live.id && !rest.contains(id)) rest << id;
      };
      for (const auto& id : idsOf(orderedTasksOf(source->id))) keep(id);
      for (const auto& id : source->taskIds.value_or(QStringList{}))
        if (!isTmp(id)) keep(id);
      auto cleaning = reorderGroupTasks(*oldGroupId, rest);
      if (!co_await std::move(cleaning)) result = false;
    }
  }
  co_return result;
}

QCoro::Task<bool> DravelController::moveGroup(TaskGroup group, int columnIndex, int position) {
  auto step = [this, group, columnIndex, position]() -> QCoro::Task<bool> {
    const auto* shown = groups.find([&](const TaskGroup& g) { return g.id == group.id; });
    if (!user || !canMoveGroup(group) || columnIndex < 0 || position < 0 || !shown) {
      auto denied = _structureDenied();
      co_return co_await std::move(denied);
    }
    const std::int64_t source = shown->columnIndex.value_or(0);
    const auto inColumn = [&](std::int64_t column) {
      std::vector<TaskGroup> list;
      for (const auto& g : groups)
        if (g.columnIndex.value_or(0) == column) list.push_back(g);
      std::stable_sort(list.begin(), list.end(), [](const TaskGroup& a, const TaskGroup& b) {
        return a.positionInColumn.value_or(0) < b.positionInColumn.value_or(0);
      });
      return list;
    };
    auto target = inColumn(columnIndex);
    std::size_t insertAt = std::min<std::size_t>(position, target.size());
    const auto self =
        std::find_if(target.begin(), target.end(), [&](const TaskGroup& g) { return g.id == group.id; });
    if (self != target.end()) {
      if (static_cast<std::size_t>(self - target.begin()) < insertAt) --insertAt;
      target.erase(self);
    }
    target.insert(target.begin() + std::min(insertAt, target.size()), *shown);

    std::vector<std::pair<TaskGroup, std::pair<std::int64_t, std::int64_t>>> desired;
    for (std::size_t i = 0; i < target.size(); ++i)
      desired.push_back({target[i], {columnIndex, static_cast<std::int64_t>(i)}});
    if (source != columnIndex) {
      std::int64_t i = 0;
      for (const auto& g : inColumn(source))
        if (g.id != group.id) desired.push_back({g, {source, i++}});
    }

    Json sent = Json::array();
    Json before = Json::object();
    Json versions = Json::object();
    std::vector<std::pair<QString, std::pair<std::int64_t, std::int64_t>>> recorded;
    for (const auto& [g, wanted] : desired) {
      const std::pair<std::int64_t, std::int64_t> now{g.columnIndex.value_or(0),
                                                      g.positionInColumn.value_or(0)};
      recorded.emplace_back(g.id, now);
      if (g.userId != user->id || now == wanted) continue;
      sent.push_back(Json{
          {"id", json::toStd(g.id)}, {"columnIndex", wanted.first}, {"positionInColumn", wanted.second}});
      before[json::toStd(g.id)] = place(now.first, now.second);
      versions[json::toStd(g.id)] = textOrNull(g.updatedAt);
    }
    if (sent.empty()) co_return true;
    Json body = Json::object();
    body["groups"] = sent;
    std::function<bool()> still = [this, group, recorded] {
      if (!canMoveGroup(group)) return false;
      for (const auto& [id, at] : recorded) {
        const auto* g = groups.find([&](const TaskGroup& shownGroup) { return shownGroup.id == id; });
        if (!g || g->columnIndex.value_or(0) != at.first || g->positionInColumn.value_or(0) != at.second)
          return false;
      }
      return true;
    };
    auto acting = _columnAction(
        QStringLiteral("groups:reorder"), QStringLiteral("PUT"),
        QStringLiteral("/api/groups/reorder-columns"), body, body, still,
        _columnMeta(QStringLiteral("groups:move"), Json{{"groups", before}}, Json{{"groups", versions}}));
    co_return co_await std::move(acting);
  };
  auto serial = _columnSerial(std::move(step));
  co_return co_await std::move(serial);
}

QCoro::Task<bool> DravelController::moveGroupToNewColumn(TaskGroup group) {
  auto moving = moveGroup(std::move(group), nextColumnIndex(), 0);
  co_return co_await std::move(moving);
}

QCoro::Task<bool> DravelController::createColumn() {
  auto step = [this]() -> QCoro::Task<bool> {
    const int n = nextColumnIndex();
    Json body = Json::object();
    body["title"] = "";
    Json before = Json::object();
    before[json::toStd(columnKey(n))] = Json();
    std::function<bool()> still = [this, n] {
      return _columnAt(n) == nullptr &&
             !groups.find([&](const TaskGroup& g) { return g.columnIndex.value_or(0) == n; });
    };
    auto acting =
        _columnAction(columnKey(n), QStringLiteral("PUT"), QStringLiteral("/api/columns/%1").arg(n), body,
                      body, still, _columnMeta(QStringLiteral("column:create"), before, Json::object()));
    co_return co_await std::move(acting);
  };
  auto serial = _columnSerial(std::move(step));
  co_return co_await std::move(serial);
}

QCoro::Task<bool> DravelController::updateColumn(int n, std::optional<QString> title,
                                                 std::optional<QString> description) {
  auto step = [this, n, title, description]() -> QCoro::Task<bool> {
    const CanvasColumn* column = _columnAt(n);
    const Json texts = columnTexts(column);
    const std::optional<CanvasColumn> seen = column ? std::optional<CanvasColumn>(*column) : std::nullopt;
    Json body = Json::object();
    if (title && title->trimmed() != (seen ? seen->title : QString()))
      body["title"] = json::toStd(title->trimmed());
    if (description && description->trimmed() != (seen ? seen->description.value_or(QString()) : QString()))
      body["description"] = json::toStd(description->trimmed());
    if (body.empty()) co_return true;
    Json before = Json::object();
    before[json::toStd(columnKey(n))] = texts;
    std::function<bool()> still = [this, n, seen] {
      const CanvasColumn* now = _columnAt(n);
      if (!now) return true;
      return seen && now->title == seen->title && now->description == seen->description;
    };
    auto acting =
        _columnAction(columnKey(n), QStringLiteral("PUT"), QStringLiteral("/api/columns/%1").arg(n), body,
                      body, still, _columnMeta(QStringLiteral("column:update"), before, before));
    co_return co_await std::move(acting);
  };
  auto serial = _columnSerial(std::move(step));
  co_return co_await std::move(serial);
}

QCoro::Task<bool> DravelController::deleteColumn(int n, std::optional<int> target) {
  auto step = [this, n, target]() -> QCoro::Task<bool> {
    std::vector<std::int64_t> others;
    for (const auto& column : columns)
      if (column.index != n) others.push_back(column.index);
    const std::int64_t m = target ? *target : !others.empty() ? others.front() : n == 0 ? 1 : 0;
    const bool targetKnown = others.empty() || std::find(others.begin(), others.end(), m) != others.end();
    if (!canDeleteColumn(n) || m == n || !targetKnown) {
      auto denied = _structureDenied();
      co_return co_await std::move(denied);
    }
    const CanvasColumn* column = _columnAt(n);
    const QString seenTitle = column ? column->title : QString();
    const std::string key = json::toStd(columnKey(n));
    Json places = Json::object();
    Json versions = Json::object();
    for (const auto& g : groups) {
      if (g.userId != user->id || g.columnIndex.value_or(0) != n) continue;
      places[json::toStd(g.id)] = place(n, g.positionInColumn.value_or(0));
      versions[json::toStd(g.id)] = textOrNull(g.updatedAt);
    }
    Json before = Json::object();
    before[key] = columnTexts(column);
    before["groups"] = places;
    Json baseVersions = Json::object();
    baseVersions[key] = columnTexts(column);
    baseVersions["groups"] = versions;
    const bool hadOthers = !others.empty();
    std::function<bool()> still = [this, n, m, seenTitle, hadOthers] {
      const CanvasColumn* now = _columnAt(n);
      return canDeleteColumn(n) && now && now->title == seenTitle && (!hadOthers || _columnAt(m) != nullptr);
    };
    auto acting = _columnAction(columnKey(n), QStringLiteral("DELETE"),
                                QStringLiteral("/api/columns/%1?moveTo=%2").arg(n).arg(m), Json::object(),
                                Json{{"deleted", true}}, still,
                                _columnMeta(QStringLiteral("column:delete"), before, baseVersions));
    co_return co_await std::move(acting);
  };
  auto serial = _columnSerial(std::move(step));
  co_return co_await std::move(serial);
}

}  // namespace dravel
