// The workflow list's changes: the native protocol (a token read, then a
// guarded action), the web protocol (the local change at once, then a read
// and a whole-list write rebased on it, one pair at a time) and the demo's
// own list; the review check of an uncertain native change; the watch switch.
#include <unordered_set>

#include "app/data/demo/fixture_dravel_repository.h"
#include "app/platform/diagnostics.h"
#include "app/state/controller/dravel_controller.h"
#include "app/state/controller/dravel_controller_private.h"

namespace dravel {

using namespace controller_detail;

namespace {

const QString kUpdateFailed = QStringLiteral("No se pudo actualizar el flujo.");
const QString kNoAccess = QStringLiteral("No hay acceso o hay una acción pendiente de revisión.");
const QString kCheckFailed = QStringLiteral("No se pudo comprobar el flujo.");
constexpr char kInvalidList[] = "Flujo inválido";
const QString kNativePath = QStringLiteral("/api/workflow/native");
const QString kWebPath = QStringLiteral("/api/workflow");
const QString kResourceKey = QStringLiteral("workflow");
const QString kNoSectionsDiag =
    QStringLiteral("workflow: servidor sin secciones; \"En el radar\" desactivado");
constexpr std::int64_t kEchoWindowMs = 3000;
constexpr std::int64_t kLocalTombstoneMs = 24LL * 60 * 60 * 1000;
constexpr std::int64_t kConfirmedTombstoneMs = 30 * 1000;

bool is(const QString& action, const char* name) { return action == QLatin1String(name); }

WorkflowRef refOf(const WorkflowItem& item) { return WorkflowRef{item.workflowType, item.id}; }

WorkflowSections sectionsOf(const RowList<WorkflowItem>& list) {
  WorkflowSections sections;
  sections.reserve(list.size());
  for (const auto& item : list) sections.emplace_back(refOf(item), workflowSectionName(item.section));
  return sections;
}

Json refsJson(const std::vector<WorkflowRef>& refs) {
  Json list = Json::array();
  for (const auto& ref : refs) list.push_back(ref.toJson());
  return list;
}

// The list after the step's action, order and sections both.
WorkflowSections applyStep(const WorkflowSections& list, const DravelController::WorkflowWebStep& step) {
  std::vector<WorkflowRef> order;
  order.reserve(list.size());
  for (const auto& entry : list) order.push_back(entry.first);
  const auto next =
      applyWorkflowAction(order, step.action, step.after, step.item, step.items, step.position, step.target);
  return applyWorkflowSections(next, list, step.action, step.item, step.items, step.section);
}

// The web read's answer; a bad ref throws FormatError.
WorkflowSections parseWebList(const Json& answer) {
  WorkflowSections list;
  const Json* items = answer.is_object() ? json::find(answer, "items") : nullptr;
  if (!items || !items->is_array()) return list;
  for (const Json& item : *items) {
    if (!item.is_object()) throw FormatError(kInvalidWorkflowRef);
    list.emplace_back(WorkflowRef::fromJson(item),
                      workflowSectionName(parseWorkflowSection(json::find(item, "section"))));
  }
  return list;
}

Json webBody(const WorkflowSections& list) {
  Json taskIds = Json::array();
  Json items = Json::array();
  for (const auto& [ref, section] : list) {
    if (ref.type == QLatin1String(kWorkflowTypeTask)) taskIds.push_back(json::toStd(ref.itemId));
    Json entry = ref.toJson();
    entry["section"] = json::toStd(section == QLatin1String(kWorkflowSectionWatch)
                                       ? section
                                       : QString::fromLatin1(kWorkflowSectionFocus));
    items.push_back(std::move(entry));
  }
  return Json{{"taskIds", std::move(taskIds)}, {"items", std::move(items)}};
}

Json nativeBody(const QString& token, const DravelController::WorkflowWebStep& step) {
  Json body = Json::object();
  body["token"] = json::toStd(token);
  body["action"] = json::toStd(step.action);
  if (is(step.action, kWorkflowActionAdd)) {
    body["item"] = step.item->toJson();
    body["position"] = step.position;
  }
  if (is(step.action, kWorkflowActionRemove) || is(step.action, kWorkflowActionMove))
    body["items"] = refsJson(step.items);
  if (is(step.action, kWorkflowActionMove)) {
    body["target"] = step.target->toJson();
    body["after"] = step.after;
  }
  return body;
}

QString failureText(const std::exception_ptr& failure) {
  const auto refusal = dravelError(failure);
  return refusal ? refusal->message() : kUpdateFailed;
}

}  // namespace

// ---- Queries ----

std::optional<WorkflowItem> DravelController::workflowEntry(const QString& workflowType,
                                                            const QString& id) const {
  const auto* entry = workflowItems.find(
      [&](const WorkflowItem& item) { return item.workflowType == workflowType && item.id == id; });
  return entry ? std::optional<WorkflowItem>(*entry) : std::nullopt;
}

QSet<QString> DravelController::workflowHiddenSections() const { return _workflowHiddenSections; }

bool DravelController::_workflowUsesWebApi() const {
  return _apiClient() != nullptr && !_workflowMutationSupported;
}

bool DravelController::workflowWatchSupported() const {
  return _workflowWatchEnabled && (_workflowUsesWebApi() || _demoMode());
}

// ---- Entries ----

void DravelController::_replaceWorkflowEntry(const WorkflowItem& item) {
  auto rows = workflowItems.rows();
  for (auto& row : rows)
    if (row->workflowType == item.workflowType && row->id == item.id)
      row = std::make_shared<const WorkflowItem>(item);
  workflowItems = RowList<WorkflowItem>(std::move(rows));
  _notify();
}

RowList<WorkflowItem> DravelController::_workflowListOf(const WorkflowSections& entries) const {
  std::unordered_map<WorkflowRef, RowList<WorkflowItem>::Row> shown;
  for (const auto& row : workflowItems.rows()) shown.emplace(refOf(*row), row);
  RowList<WorkflowItem>::Rows rows;
  rows.reserve(entries.size());
  for (const auto& [ref, name] : entries) {
    RowList<WorkflowItem>::Row row;
    if (const auto it = shown.find(ref); it != shown.end()) {
      row = it->second;
    } else if (auto made = _workflowItemFromLocal(ref)) {
      row = std::make_shared<const WorkflowItem>(std::move(*made));
    } else {
      continue;
    }
    const auto section =
        name == QLatin1String(kWorkflowSectionWatch) ? WorkflowSection::watch : WorkflowSection::focus;
    if (auto moved = row->withSection(section)) row = std::make_shared<const WorkflowItem>(std::move(*moved));
    rows.push_back(std::move(row));
  }
  return RowList<WorkflowItem>(std::move(rows));
}

void DravelController::_disableWorkflowWatch() {
  if (!_workflowWatchEnabled) return;
  _workflowWatchEnabled = false;
  syncDiag(kNoSectionsDiag);
  auto rows = workflowItems.rows();
  for (auto& row : rows)
    if (auto moved = row->withSection(WorkflowSection::focus))
      row = std::make_shared<const WorkflowItem>(std::move(*moved));
  workflowItems = RowList<WorkflowItem>(std::move(rows));
  ++localRevision;
  _notify();
}

// ---- Gate, native and demo road ----

QCoro::Task<bool> DravelController::_workflowAction(QString action, bool after,
                                                    std::optional<WorkflowRef> item,
                                                    std::vector<WorkflowRef> items, int position,
                                                    std::optional<QString> section,
                                                    std::optional<WorkflowRef> target) {
  const bool allowed = canMutateWorkflow();
  const bool visible = (!item || _workflowItemVisible(*item)) && (!target || _workflowItemVisible(*target)) &&
                       std::all_of(items.begin(), items.end(),
                                   [this](const WorkflowRef& ref) { return _workflowItemVisible(ref); });
  if (allowed && visible && _workflowUsesWebApi()) {
    auto web = _workflowWebAction(std::move(action), after, std::move(item), std::move(items), position,
                                  std::move(section), std::move(target));
    co_return co_await std::move(web);
  }
  const bool demo = _demoMode();
  if (is(action, kWorkflowActionSection) && !demo) {
    workflowActionError = kUpdateFailed;
    _notify();
    co_return false;
  }
  if (!allowed || workflowBusy || guardedActionInFlight || refreshing || !uncertainActions().empty() ||
      !visible) {
    workflowActionError = kNoAccess;
    _notify();
    co_return false;
  }

  const auto alive = aliveToken();
  const auto epoch_ = epoch;
  const WorkflowWebStep step{0, action, after, item, items, position, section, target};
  workflowBusy = true;
  workflowActionError.reset();
  _notify();
  bool done = false;
  std::exception_ptr failure;
  try {
    std::vector<WorkflowRef> order;
    QString token;
    auto* fixture = demo ? dynamic_cast<FixtureDravelRepository*>(repository.get()) : nullptr;
    if (fixture) {
      order = fixture->workflow();
    } else {
      auto reading = _readWorkflowNative();
      auto read = co_await std::move(reading);
      if (alive.expired()) co_return false;
      order = std::move(read.first);
      token = read.second.value_or(QString());
    }
    if (epoch == epoch_) {
      const auto next = applyWorkflowAction(order, action, after, item, items, position, target);
      if (fixture) {
        const auto sections =
            applyWorkflowSections(next, fixture->fixtureWorkflowSections(), action, item, items, section);
        fixture->setFixtureWorkflow(next);
        fixture->setFixtureWorkflowSections(sections);
      } else {
        Json receipt = Json::object();
        receipt["items"] = refsJson(next);
        auto sending = performGuardedAction(kResourceKey, kNativePath, nativeBody(token, step),
                                            QStringLiteral("POST"), std::move(receipt));
        (void)co_await std::move(sending);
        if (alive.expired()) co_return false;
      }
      if (epoch == epoch_) {
        auto reloading = refresh();
        co_await std::move(reloading);
        if (alive.expired()) co_return false;
        done = epoch == epoch_;
      }
    }
  } catch (...) {
    failure = std::current_exception();
  }
  if (alive.expired()) co_return false;
  if (epoch == epoch_) {
    if (failure) workflowActionError = failureText(failure);
    workflowBusy = false;
    _notify();
  }
  co_return done;
}

QCoro::Task<std::pair<std::vector<WorkflowRef>, std::optional<QString>>>
DravelController::_readWorkflowNative() {
  auto api = _sharedApiClient();
  if (!api) throw DravelException(kUpdateFailed);
  auto reading = api->request(QStringLiteral("GET"), kNativePath);
  const Json answer = co_await std::move(reading);
  const Json* token = answer.is_object() ? json::find(answer, "token") : nullptr;
  const Json* items = answer.is_object() ? json::find(answer, "items") : nullptr;
  if (!token || !token->is_string() || !items || !items->is_array()) throw FormatError(kInvalidList);
  std::vector<WorkflowRef> refs;
  std::unordered_set<WorkflowRef> seen;
  for (const Json& entry : *items) {
    if (!entry.is_object()) throw FormatError(kInvalidWorkflowRef);
    auto ref = WorkflowRef::fromJson(entry);
    if (!seen.insert(ref).second) throw FormatError(kDuplicateWorkflow);
    refs.push_back(std::move(ref));
  }
  std::pair<std::vector<WorkflowRef>, std::optional<QString>> read{
      std::move(refs), json::toQString(token->get<std::string>())};
  co_return read;
}

// ---- Web road ----

QCoro::Task<bool> DravelController::_workflowWebAction(QString action, bool after,
                                                       std::optional<WorkflowRef> item,
                                                       std::vector<WorkflowRef> items, int position,
                                                       std::optional<QString> section,
                                                       std::optional<WorkflowRef> target) {
  const auto alive = aliveToken();
  const auto epoch_ = epoch;
  auto api = _sharedApiClient();
  const WorkflowWebStep step{++_workflowWebSeq, action, after, item, items, position, section, target};
  const auto before = sectionsOf(workflowItems);
  try {
    workflowItems = _workflowListOf(applyStep(before, step));
  } catch (const FormatError&) {
    workflowActionError = kUpdateFailed;
    _notify();
    co_return false;
  }
  // With nothing in flight the list shown is the server's as far as is known.
  if (_workflowWebSteps.empty()) _workflowServerList = before;
  _workflowWebSteps.push_back(step);
  const auto now = _clock.nowMs();
  if (is(action, kWorkflowActionRemove))
    for (const auto& ref : items) _workflowTombstones[ref] = now + kLocalTombstoneMs;
  if (is(action, kWorkflowActionAdd) && item) _workflowTombstones.erase(*item);
  workflowActionError.reset();
  _notify();

  auto turn = co_await _workflowWebChain.turn();
  if (alive.expired()) co_return false;
  const auto leave = [this, id = step.id] {
    std::erase_if(_workflowWebSteps, [id](const WorkflowWebStep& waiting) { return waiting.id == id; });
  };
  bool done = false;
  std::exception_ptr failure;
  try {
    if (epoch == epoch_) {
      auto reading = api->request(QStringLiteral("GET"), kWebPath);
      const Json answer = co_await std::move(reading);
      if (alive.expired()) co_return false;
      if (epoch == epoch_) {
        const auto rebased = applyStep(parseWebList(answer), step);
        _workflowEchoUntil = _clock.nowMs() + kEchoWindowMs;
        auto writing = api->request(QStringLiteral("PUT"), kWebPath, webBody(rebased));
        const Json written = co_await std::move(writing);
        if (alive.expired()) co_return false;
        if (epoch == epoch_) {
          _workflowServerList = rebased;
          std::unordered_set<WorkflowRef> watched;
          for (const auto& [ref, name] : rebased)
            if (name == QLatin1String(kWorkflowSectionWatch)) watched.insert(ref);
          if (!watched.empty() && !_workflowEchoKeepsWatch(written, watched)) _disableWorkflowWatch();
          if (is(action, kWorkflowActionAdd)) _scheduleEventRefresh(epoch_);
          if (is(action, kWorkflowActionRemove)) {
            const auto confirmedAt = _clock.nowMs();
            for (const auto& ref : items) _workflowTombstones[ref] = confirmedAt + kConfirmedTombstoneMs;
          }
          done = true;
        }
      }
    }
  } catch (...) {
    failure = std::current_exception();
  }
  if (alive.expired()) co_return false;
  leave();
  if (failure && epoch == epoch_) {
    if (is(action, kWorkflowActionRemove))
      for (const auto& ref : items) _workflowTombstones.erase(ref);
    workflowActionError = failureText(failure);
    // Still holding the turn: later steps read the server only after the list is rebuilt.
    auto rebuilding = _rebuildWorkflowFromServer(epoch_);
    co_await std::move(rebuilding);
  }
  co_return done;
}

// Putting back the list copied when the failed action started would also undo
// the local changes of later actions (which may still succeed) and bring back
// those of earlier failed ones; the server's own list says what holds.
QCoro::Task<> DravelController::_rebuildWorkflowFromServer(std::uint64_t epoch_) {
  const auto alive = aliveToken();
  std::optional<WorkflowSections> read;
  if (auto api = _sharedApiClient()) {
    try {
      auto reading = api->request(QStringLiteral("GET"), kWebPath);
      const Json answer = co_await std::move(reading);
      read = parseWebList(answer);
    } catch (...) {
      // The last list known from the server stands in, and a refresh follows.
    }
  }
  if (alive.expired() || epoch != epoch_) co_return;
  if (read) {
    _workflowServerList = *read;
  } else {
    _scheduleEventRefresh(epoch_);
  }
  WorkflowSections list;
  for (const auto& [ref, name] : _workflowServerList) {
    if (_workflowTombstoned(ref)) continue;
    list.emplace_back(ref, _workflowWatchEnabled ? name : QString::fromLatin1(kWorkflowSectionFocus));
  }
  for (const auto& waiting : _workflowWebSteps) {
    try {
      list = applyStep(list, waiting);
    } catch (const FormatError&) {
      // Its own server step fails on the same list and reports it.
    }
  }
  workflowItems = _workflowListOf(list);
  _notify();
}

// ---- Moves, clear and review ----

QCoro::Task<bool> DravelController::addToWorkflow(WorkflowRef ref, int position) {
  auto adding = _workflowAction(QStringLiteral("add"), false, std::move(ref), {}, position);
  co_return co_await std::move(adding);
}

QCoro::Task<bool> DravelController::removeFromWorkflow(std::vector<WorkflowRef> refs) {
  auto removing = _workflowAction(QStringLiteral("remove"), false, std::nullopt, std::move(refs));
  co_return co_await std::move(removing);
}

QCoro::Task<bool> DravelController::moveWorkflow(std::vector<WorkflowRef> selected, WorkflowRef target,
                                                 bool after) {
  std::optional<QString> section;
  if (workflowWatchSupported())
    if (const auto entry = workflowEntry(target.type, target.itemId))
      section = workflowSectionName(entry->section);
  auto moving = _workflowAction(QString::fromLatin1(kWorkflowActionMove), after, std::nullopt,
                                std::move(selected), 0, std::move(section), std::move(target));
  co_return co_await std::move(moving);
}

QCoro::Task<bool> DravelController::moveWorkflowToSection(std::vector<WorkflowRef> selected,
                                                          QString section) {
  if (!workflowWatchSupported() || selected.empty()) co_return false;
  const std::unordered_set<WorkflowRef> chosen(selected.begin(), selected.end());
  std::vector<WorkflowRef> alreadyThere;
  std::vector<WorkflowRef> moving;
  for (const auto& item : workflowItems) {
    const auto ref = refOf(item);
    if (chosen.contains(ref)) {
      moving.push_back(ref);
    } else if (workflowSectionName(item.section) == section) {
      alreadyThere.push_back(ref);
    }
  }
  if (moving.empty()) co_return false;
  if (alreadyThere.empty()) {
    auto sectioning = _workflowAction(QString::fromLatin1(kWorkflowActionSection), false, std::nullopt,
                                      std::move(moving), 0, std::move(section));
    co_return co_await std::move(sectioning);
  }
  // After the section's last unselected entry, so the selection ends the section in list order.
  auto moved = _workflowAction(QString::fromLatin1(kWorkflowActionMove), true, std::nullopt,
                               std::move(moving), 0, std::move(section), alreadyThere.back());
  co_return co_await std::move(moved);
}

QCoro::Task<bool> DravelController::clearWorkflow() {
  auto clearing = _workflowAction(QString::fromLatin1(kWorkflowActionClear));
  co_return co_await std::move(clearing);
}

QCoro::Task<bool> DravelController::reviewWorkflowAction() {
  if (!reviewRefreshDone || !canMutateWorkflow() || !_apiClient()) co_return false;
  const auto alive = aliveToken();
  const auto epoch_ = epoch;
  const auto events = _workflowEventCount;
  bool readOk = true;
  try {
    auto reading = _readWorkflowNative();
    (void)co_await std::move(reading);
  } catch (...) {
    readOk = false;
  }
  if (alive.expired() || epoch != epoch_) co_return false;
  if (!readOk) {
    workflowActionError = kCheckFailed;
    _notify();
    co_return false;
  }
  if (!reviewRefreshDone || _workflowEventCount != events) co_return false;
  workflowReviewReady = true;
  _notify();
  co_return true;
}

}  // namespace dravel
