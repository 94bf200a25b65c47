#include "app/presentation/features/workflow/workflow_view_rules.h"

#include <cmath>

#include <QRegularExpression>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <cstring>

#include "app/models/records/task_document.h"
#include "app/models/records/task_group.h"
#include "app/presentation/display_values.h"
#include "app/presentation/features/focus/focus_rules.h"
#include "app/presentation/features/rich_content/html_fragment.h"
#include "app/presentation/features/workflow/zen_subtasks_rules.h"
#include "app/state/controller/dravel_controller.h"
#include "app/ui/foundation/dv_palette.h"

namespace dravel {

namespace {

constexpr QRgb kDanger = 0xFFD0443A;
constexpr QRgb kWarning = 0xFFC98A1B;
constexpr QRgb kSprintColor = 0xFF2F8F5B;
constexpr QRgb kOtherColor = 0xFF5B4BD6;
constexpr char kGroupFallback[] = "#f59e0b";
constexpr double kDesktopWidth = 640;

bool isType(const WorkflowItem& entry, const char* type) { return entry.workflowType == QLatin1String(type); }

bool present(const std::optional<QString>& text) { return text && !text->trimmed().isEmpty(); }

// The groups an entry belongs to for the filter; none for a document whose groups are unknown.
std::optional<QStringList> filterGroupsOf(const DravelController& controller, const WorkflowItem& entry) {
  if (isType(entry, kWorkflowTypeDocument)) {
    if (controller.documentsError) return std::nullopt;
    const TaskDocument* document = controller.documents.byId(entry.id);
    if (!document || !document->linkedGroupIdsKnown) return std::nullopt;
    return document->linkedGroupIds;
  }
  if (isType(entry, kWorkflowTypeGroup)) return QStringList{entry.id};
  if (entry.groupId) return QStringList{*entry.groupId};
  return QStringList{};
}

}  // namespace

WorkflowRef workflowRef(const WorkflowItem& entry) { return {entry.workflowType, entry.id}; }

QString workflowLeaveKey(const WorkflowItem& entry) { return entry.workflowType + QLatin1Char(':') + entry.id; }

QString workflowEntryKey(const WorkflowItem& entry) { return QStringLiteral("wf-") + workflowLeaveKey(entry); }

bool workflowEnabled(bool canMutate, bool busy, bool anyUncertain) { return canMutate && !busy && !anyUncertain; }

bool workflowEnabled(const DravelController& controller) {
  return workflowEnabled(controller.canMutateWorkflow(), controller.workflowBusy,
                         !controller.uncertainActions().empty());
}

std::vector<WorkflowRef> workflowDragRefs(const WorkflowRef& ref, const QSet<WorkflowRef>& selection,
                                          const RowList<WorkflowItem>& items) {
  if (!selection.contains(ref)) return {ref};
  std::vector<WorkflowRef> out;
  for (const WorkflowItem& entry : items) {
    WorkflowRef candidate = workflowRef(entry);
    if (selection.contains(candidate)) out.push_back(std::move(candidate));
  }
  return out;
}

WorkflowFilterVerdict workflowGroupFilterAccepts(const DravelController& controller, const WorkflowItem& entry,
                                                 const WorkflowGroupFilter& filter) {
  if (filter.groupIds.isEmpty()) return {};
  const std::optional<QStringList> groups = filterGroupsOf(controller, entry);
  if (!groups) return {false, true};
  const bool marked = std::any_of(groups->begin(), groups->end(),
                                  [&](const QString& id) { return filter.groupIds.contains(id); });
  if (filter.exclude) return {!marked, false};
  if (!marked) return {false, false};
  if (!filter.sprintId) return {};
  if (isType(entry, kWorkflowTypeSprint)) return {entry.id == *filter.sprintId, false};
  if (isType(entry, kWorkflowTypeTask)) {
    const TaskItem* task = controller.tasks.byId(entry.id);
    return {task && task->sprintId == filter.sprintId, false};
  }
  return {false, false};
}

namespace {

constexpr int kLeftOut = -1;

// Where the filter and the sections put an entry: its list, or none.
enum class WorkflowPlace { focus, watch, none };

WorkflowPlace placeOf(const DravelController& controller, const WorkflowItem& entry,
                      const WorkflowGroupFilter& filter, bool watchSupported, bool* documentHidden) {
  const WorkflowFilterVerdict verdict = workflowGroupFilterAccepts(controller, entry, filter);
  if (documentHidden) *documentHidden = *documentHidden || verdict.documentHidden;
  if (!verdict.accepted) return WorkflowPlace::none;
  return watchSupported && entry.section == WorkflowSection::watch ? WorkflowPlace::watch : WorkflowPlace::focus;
}

WorkflowPlace placeIn(int place) {
  if (place == kLeftOut) return WorkflowPlace::none;
  return place >= 0 ? WorkflowPlace::focus : WorkflowPlace::watch;
}

// Splits the whole flow into the cache's lists.
void splitFlow(const DravelController& controller, const WorkflowGroupFilter& filter, WorkflowBuildCache& into) {
  const RowList<WorkflowItem>& flow = controller.workflowItems;
  into.focus.clear();
  into.watch.clear();
  into.place.assign(flow.size(), kLeftOut);
  into.documentsHidden = false;
  into.present.reset();
  into.taskEntries.reset();
  std::size_t at = 0;
  for (const WorkflowItem& entry : flow) {
    switch (placeOf(controller, entry, filter, into.watchSupported, &into.documentsHidden)) {
      case WorkflowPlace::focus:
        into.place[at] = static_cast<int>(into.focus.size());
        into.focus.push_back(&entry);
        break;
      case WorkflowPlace::watch:
        into.place[at] = -2 - static_cast<int>(into.watch.size());
        into.watch.push_back(&entry);
        break;
      case WorkflowPlace::none:
        break;
    }
    ++at;
  }
}

// Brings the cache's lists up to date from the rows changed since it was
// split; false when an entry moved, came, went or changed its section or its
// verdict, which only a new split tells.
bool followFlow(const DravelController& controller, const WorkflowGroupFilter& filter, WorkflowBuildCache& cache) {
  const RowList<WorkflowItem>& flow = controller.workflowItems;
  if (!cache.built || flow.size() != cache.flow.size() || filter != cache.filter ||
      controller.workflowWatchSupported() != cache.watchSupported)
    return false;
  // A filter reads the documents, and a sprint filter the tasks, beside the entries.
  const bool filtered = !filter.groupIds.isEmpty();
  if (filtered && (!controller.documents.sameAs(cache.documents) ||
                   controller.documentsError.has_value() != cache.documentsError))
    return false;
  std::vector<std::size_t> changed = flow.changedSince(cache.flow);
  if (filtered && filter.sprintId && !controller.tasks.sameAs(cache.tasks)) {
    const RowList<TaskItem>& tasks = controller.tasks;
    if (tasks.size() != cache.tasks.size()) return false;
    if (!cache.taskEntries) {
      QMultiHash<QString, std::size_t> byId;
      for (std::size_t i = 0; i < cache.flow.size(); ++i)
        if (isType(cache.flow[i], kWorkflowTypeTask)) byId.insert(cache.flow[i].id, i);
      cache.taskEntries = std::move(byId);
    }
    for (const std::size_t t : tasks.changedSince(cache.tasks))
      for (const QString& id : {cache.tasks[t].id, tasks[t].id})
        for (auto it = cache.taskEntries->constFind(id); it != cache.taskEntries->cend() && it.key() == id; ++it)
          changed.push_back(*it);
  }
  for (const std::size_t i : changed) {
    const WorkflowItem& now = flow[i];
    const WorkflowItem& before = cache.flow[i];
    if (now.id != before.id || now.workflowType != before.workflowType) return false;
    const int place = cache.place[i];
    if (placeOf(controller, now, filter, cache.watchSupported, nullptr) != placeIn(place)) return false;
    if (place >= 0) {
      cache.focus[static_cast<std::size_t>(place)] = &now;
      cache.focusReplaced.push_back(static_cast<std::size_t>(place));
    } else if (place != kLeftOut) {
      cache.watch[static_cast<std::size_t>(-2 - place)] = &now;
      cache.watchReplaced.push_back(static_cast<std::size_t>(-2 - place));
    }
  }
  return true;
}

}  // namespace

std::vector<std::size_t> workflowReplacedPositions(const std::vector<const WorkflowItem*>& before,
                                                   const std::vector<const WorkflowItem*>& after) {
  constexpr std::size_t kBlock = 64;
  std::vector<std::size_t> out;
  const std::size_t n = std::min(before.size(), after.size());
  for (std::size_t start = 0; start < n; start += kBlock) {
    const std::size_t end = std::min(n, start + kBlock);
    if (std::memcmp(before.data() + start, after.data() + start, (end - start) * sizeof(const WorkflowItem*)) == 0)
      continue;
    for (std::size_t i = start; i < end; ++i)
      if (before[i] != after[i]) out.push_back(i);
  }
  return out;
}

namespace {

// `into` as the first `count` of `from`, taking `previous` over when it holds
// them as they stood before the places `replaced` changed; `changed` gets those places then.
void takeOver(std::vector<const WorkflowItem*>& into, std::vector<const WorkflowItem*>&& previous,
              const std::vector<const WorkflowItem*>& from, std::size_t count, bool follows,
              const std::vector<std::size_t>& replaced, std::optional<std::vector<std::size_t>>& changed) {
  if (!follows || previous.size() != count) {
    into.assign(from.begin(), from.begin() + static_cast<std::ptrdiff_t>(count));
    return;
  }
  into = std::move(previous);
  changed.emplace();
  for (const std::size_t i : replaced)
    if (i < count) {
      into[i] = from[i];
      changed->push_back(i);
    }
}

}  // namespace

WorkflowBuild buildWorkflow(const DravelController& controller, WorkflowBuildInput input, WorkflowBuildCache* cache,
                            WorkflowBuild previous) {
  WorkflowBuild build;
  // 1. Pruning.
  WorkflowGroupFilter& filter = build.filter;
  filter = std::move(input.filter);
  // Only when there is something to prune: walking a set detaches it.
  for (auto it = filter.groupIds.isEmpty() ? filter.groupIds.end() : filter.groupIds.begin();
       it != filter.groupIds.end();) {
    if (controller.groups.byId(*it))
      ++it;
    else
      it = filter.groupIds.erase(it);
  }
  if (filter.sprintId) {
    const Sprint* sprint = controller.sprints.byId(*filter.sprintId);
    const bool keep = !filter.exclude && filter.groupIds.size() == 1 && sprint &&
                      filter.groupIds.contains(sprint->groupId);
    if (!keep) filter.sprintId.reset();
  }

  // 2 and 3. Filtering and sections, from the rows that changed when the rest stands.
  WorkflowBuildCache local;
  WorkflowBuildCache& split = cache ? *cache : local;
  split.focusReplaced.clear();
  split.watchReplaced.clear();
  split.split = !followFlow(controller, filter, split);
  if (split.split) {
    split.watchSupported = controller.workflowWatchSupported();
    splitFlow(controller, filter, split);
  }
  // The previous build holds the lists of the last build as they stood before the rows followed above.
  const bool follows = !split.split && previous.madeBy == &split && previous.generation == split.generation &&
                       split.generation > 0;
  build.madeBy = &split;
  build.generation = ++split.generation;
  split.built = true;
  split.flow = controller.workflowItems;
  split.tasks = controller.tasks;
  split.documents = controller.documents;
  split.documentsError = controller.documentsError.has_value();
  split.filter = filter;
  build.watchSupported = split.watchSupported;
  build.documentsHidden = split.documentsHidden;
  takeOver(build.watch, std::move(previous.watch), split.watch, split.watch.size(), follows, split.watchReplaced,
           build.watchReplaced);

  if (!input.selection.isEmpty()) {
    if (!split.present) {
      QSet<WorkflowRef> present;
      present.reserve(static_cast<qsizetype>(split.flow.size()));
      for (const WorkflowItem& entry : split.flow) present.insert(workflowRef(entry));
      split.present = std::move(present);
    }
    for (const WorkflowRef& ref : input.selection)
      if (split.present->contains(ref)) build.selection.insert(ref);
  }

  // 4. Visibility.
  const QSet<QString> hidden = build.watchSupported ? controller.workflowHiddenSections() : QSet<QString>{};
  build.watchShown = build.watchSupported && !hidden.contains(QLatin1String(kWorkflowSectionWatch));
  build.focusShown = !hidden.contains(QLatin1String(kWorkflowSectionFocus));

  // 5. Zen limit.
  build.focusTotal = static_cast<int>(split.focus.size());
  build.zenLimit = std::clamp(input.zenPrefsLimit, 0, build.focusTotal);
  const std::size_t shown = input.zen ? static_cast<std::size_t>(build.zenLimit) : split.focus.size();
  takeOver(build.focus, std::move(previous.focus), split.focus, shown, follows, split.focusReplaced,
           build.focusReplaced);

  // 6. Count.
  build.count = (build.focusShown ? static_cast<int>(build.focus.size()) : 0) +
                (build.watchShown ? static_cast<int>(build.watch.size()) : 0);
  return build;
}

QString workflowCountText(int count) { return QString::number(count) + QStringLiteral(" elementos en orden"); }

QString workflowSectionCount(int shown, int total) {
  if (shown < total) return QStringLiteral("%1 de %2").arg(shown).arg(total);
  return QString::number(shown);
}

QString workflowSectionTitle(WorkflowSection section) {
  return section == WorkflowSection::watch ? QStringLiteral("En el radar") : QStringLiteral("En curso");
}

QString workflowSectionLabel(WorkflowSection section, int shown, int total) {
  return workflowSectionTitle(section) + QStringLiteral(", ") + workflowSectionCount(shown, total) +
         (total == 1 ? QStringLiteral(" elemento") : QStringLiteral(" elementos"));
}

QString workflowSectionHint(WorkflowSection section, bool empty, bool collapsed, double width) {
  const bool watch = section == WorkflowSection::watch;
  if (empty && !collapsed)
    return watch ? QStringLiteral("Arrastra aquí lo que quieras vigilar")
                 : QStringLiteral("Arrastra aquí lo que estés trabajando");
  if (watch && !collapsed && width >= kDesktopWidth) return QStringLiteral("Para vigilar, sin trabajar en ello");
  return {};
}

WorkflowBody workflowBody(const WorkflowBuild& build, bool loadError, bool listEmpty, bool watchCollapsed) {
  WorkflowBody body;
  body.errorRow = loadError && !listEmpty;
  if (loadError && listEmpty) {
    body.kind = WorkflowContentKind::error;
    return body;
  }
  if (build.focus.empty() && build.watch.empty()) {
    body.kind = WorkflowContentKind::empty;
    return body;
  }
  if (!build.watchSupported) {
    body.kind = WorkflowContentKind::table;
    return body;
  }
  body.kind = WorkflowContentKind::sections;
  if (build.watchShown) {
    body.watchBlock = !build.watch.empty() || !build.focusShown;
    if (!build.watch.empty() && build.focusShown) body.gap = watchCollapsed ? 12 : 24;
  }
  body.focusBlock = build.focusShown;
  body.emptyWatchPill = build.focusShown && build.watchShown && build.watch.empty();
  return body;
}

std::optional<WorkflowDeadline> workflowDeadline(const std::optional<QString>& due, QDate today) {
  static const QRegularExpression shape(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
  if (!due || due->size() < 10) return std::nullopt;
  const QString head = due->left(10);
  if (!shape.match(head).hasMatch()) return std::nullopt;
  const QDate date = QDate::fromString(head, Qt::ISODate);
  if (!date.isValid() || date.toString(Qt::ISODate) != head) return std::nullopt;
  WorkflowDeadline out;
  // Both are calendar dates: a change of daylight-saving time cannot shift the count.
  const int d = static_cast<int>(today.daysTo(date));
  out.days = d;
  if (d < 0) {
    out.text = QStringLiteral("Venció hace %1 d").arg(-d);
    out.color = QColor::fromRgba(kDanger);
    out.icon = WorkflowDeadlineIcon::overdue;
  } else if (d == 0) {
    out.text = QStringLiteral("Vence hoy");
    out.color = QColor::fromRgba(kDanger);
    out.icon = WorkflowDeadlineIcon::overdue;
  } else if (d == 1) {
    out.text = QStringLiteral("Vence mañana");
    out.color = QColor::fromRgba(kWarning);
    out.icon = WorkflowDeadlineIcon::near;
  } else {
    out.text = QStringLiteral("En %1 días").arg(d);
    out.muted = d > 7;
    out.color = QColor::fromRgba(kWarning);
    out.icon = d <= 3 ? WorkflowDeadlineIcon::near : d <= 7 ? WorkflowDeadlineIcon::week : WorkflowDeadlineIcon::later;
  }
  return out;
}

QString workflowDeadlineIconName(WorkflowDeadlineIcon icon) {
  switch (icon) {
    case WorkflowDeadlineIcon::overdue:
      return QStringLiteral("alert-circle");
    case WorkflowDeadlineIcon::near:
      return QStringLiteral("clock");
    case WorkflowDeadlineIcon::week:
      return QStringLiteral("calendar");
    case WorkflowDeadlineIcon::later:
      break;
  }
  return QStringLiteral("calendar-check");
}

std::optional<WorkflowUnits> workflowProgressUnits(const DravelController& controller, const WorkflowItem& entry,
                                                   const TaskItem* task) {
  WorkflowUnits units;
  const auto completed = [](const QString& status) { return status == QLatin1String("completed"); };
  if (isType(entry, kWorkflowTypeGroup) || isType(entry, kWorkflowTypeSprint)) {
    const bool group = isType(entry, kWorkflowTypeGroup);
    for (const TaskItem& candidate : controller.tasks) {
      const std::optional<QString>& owner = group ? candidate.groupId : candidate.sprintId;
      if (owner != entry.id) continue;
      ++units.total;
      if (completed(candidate.status)) ++units.done;
    }
  } else if (isType(entry, kWorkflowTypeDocument)) {
    return std::nullopt;
  } else {
    for (const Subtask* subtask : zenVisibleSubtaskRefs(task)) {
      ++units.total;
      if (completed(subtask->status)) ++units.done;
    }
  }
  if (units.total == 0) return std::nullopt;
  return units;
}

QString workflowProgressTooltip(const WorkflowItem& entry, WorkflowUnits units) {
  const QString noun = isType(entry, kWorkflowTypeTask) ? QStringLiteral("subtareas") : QStringLiteral("tareas");
  return QStringLiteral("%1 de %2 %3 completadas").arg(units.done).arg(units.total).arg(noun);
}

QString workflowProgressText(const WorkflowItem& entry, WorkflowUnits units, bool fillsRow) {
  const int percent = units.total > 0 ? static_cast<int>(std::lround(100.0 * units.done / units.total)) : 0;
  const QString text = QString::number(percent) + QLatin1Char('%');
  if (!fillsRow || isType(entry, kWorkflowTypeTask)) return text;
  return QStringLiteral("%1/%2 tareas · %3").arg(units.done).arg(units.total).arg(text);
}

std::vector<const FocusTag*> workflowTagChips(const DravelController& controller, const WorkflowItem& entry,
                                              const TaskItem* task) {
  QStringList ids;
  if (isType(entry, kWorkflowTypeTask)) {
    if (task) ids = task->tagIds;
  } else if (isType(entry, kWorkflowTypeDocument)) {
    const TaskDocument* document = controller.documents.byId(entry.id);
    if (document && document->tagIds) ids = *document->tagIds;
  }
  std::vector<const FocusTag*> out;
  if (ids.isEmpty()) return out;
  const QSet<QString> wanted(ids.begin(), ids.end());
  for (const auto& row : controller.tags.rows())
    if (wanted.contains(row->id)) out.push_back(row.get());
  return out;
}

std::vector<const TaskGroup*> workflowGroupChips(const DravelController& controller, const WorkflowItem& entry) {
  QStringList ids;
  if (isType(entry, kWorkflowTypeDocument)) {
    if (const TaskDocument* document = controller.documents.byId(entry.id)) ids = document->linkedGroupIds;
  } else if (isType(entry, kWorkflowTypeGroup)) {
    ids = {entry.id};
  } else if (entry.groupId) {
    ids = {*entry.groupId};
  }
  std::vector<const TaskGroup*> out;
  if (ids.isEmpty()) return out;
  const QSet<QString> wanted(ids.begin(), ids.end());
  for (const auto& row : controller.groups.rows())
    if (wanted.contains(row->id)) out.push_back(row.get());
  return out;
}

std::optional<QString> workflowSprintChip(const WorkflowItem& entry) {
  if (!present(entry.sprintTitle)) return std::nullopt;
  return entry.sprintTitle->trimmed();
}

QColor workflowUrgencyColor(const std::optional<QString>& urgency, const DravelPalette& palette) {
  if (urgency == QLatin1String("critical")) return QColor::fromRgba(kDanger);
  if (urgency == QLatin1String("high")) return QColor::fromRgba(kWarning);
  if (urgency == QLatin1String("medium")) return palette.accent;
  return palette.textFaint;
}

QColor workflowTypeColor(const DravelController& controller, const WorkflowItem& entry, const TaskItem* task,
                         const DravelPalette& palette) {
  if (isType(entry, kWorkflowTypeTask))
    return workflowUrgencyColor(task ? task->urgency : std::nullopt, palette);
  if (isType(entry, kWorkflowTypeDocument)) return palette.textMuted;
  if (isType(entry, kWorkflowTypeSprint)) return QColor::fromRgba(kSprintColor);
  if (isType(entry, kWorkflowTypeGroup)) {
    const TaskGroup* group = controller.groups.byId(entry.id);
    const std::optional<QString> color =
        group && group->color ? group->color : std::optional<QString>(QString::fromLatin1(kGroupFallback));
    return parseColor(color);
  }
  return QColor::fromRgba(kOtherColor);
}

QString workflowTypeIcon(const QString& type) {
  if (type == QLatin1String(kWorkflowTypeTask)) return QStringLiteral("check-square");
  if (type == QLatin1String(kWorkflowTypeDocument)) return QStringLiteral("file-text");
  if (type == QLatin1String(kWorkflowTypeSprint)) return QStringLiteral("zap");
  if (type == QLatin1String(kWorkflowTypeGroup)) return QStringLiteral("package");
  return QStringLiteral("circle");
}

QString workflowTypeName(const QString& type) {
  if (type == QLatin1String(kWorkflowTypeDocument)) return QStringLiteral("Documento");
  if (type == QLatin1String(kWorkflowTypeSprint)) return QStringLiteral("Sprint");
  if (type == QLatin1String(kWorkflowTypeGroup)) return QStringLiteral("Grupo");
  return QStringLiteral("Tarea");
}

QString workflowUrgencyLabel(const std::optional<QString>& urgency) {
  if (urgency == QLatin1String("critical")) return QStringLiteral("Crítica");
  if (urgency == QLatin1String("high")) return QStringLiteral("Alta");
  if (urgency == QLatin1String("medium")) return QStringLiteral("Media");
  return QStringLiteral("Baja");
}

std::optional<QString> workflowCardUrgency(const DravelController& controller, const WorkflowItem& entry,
                                           const TaskItem* task) {
  if (isType(entry, kWorkflowTypeTask)) return task ? task->urgency : std::nullopt;
  if (isType(entry, kWorkflowTypeDocument)) {
    const TaskDocument* document = controller.documents.byId(entry.id);
    return document ? document->urgency : std::nullopt;
  }
  if (isType(entry, kWorkflowTypeGroup)) {
    const TaskGroup* group = controller.groups.byId(entry.id);
    return group ? group->urgency : std::nullopt;
  }
  if (isType(entry, kWorkflowTypeSprint)) {
    const Sprint* sprint = controller.sprints.byId(entry.id);
    return sprint ? sprint->urgency : std::nullopt;
  }
  return std::nullopt;
}

QString workflowDocumentPreview(const QString& html) {
  // Block boundaries and line breaks read as blanks, so "<p>uno</p><p>dos</p>" keeps its words apart.
  const QString text = html::readableText(QStringView(html), {});
  if (text.isEmpty()) return QString::fromUtf8(kWorkflowNoContent);
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
  int clusters = 0;
  qsizetype end = 0;
  while (clusters < kWorkflowPreviewLength) {
    const qsizetype next = finder.toNextBoundary();
    if (next < 0) break;
    end = next;
    ++clusters;
  }
  return text.left(end);
}

QString workflowDocumentPreview(const DravelController& controller, const QString& documentId) {
  const TaskDocument* document = controller.documents.byId(documentId);
  if (!document) return QString::fromUtf8(kWorkflowNoContent);
  return workflowDocumentPreview(document->content);
}

QString workflowDescriptionText(const QString& description) {
  static const QRegularExpression tag(QStringLiteral("<[^>]+>"));
  if (!tag.match(description).hasMatch()) return description;
  return html::readableText(QStringView(description), {});
}

std::optional<QString> workflowCardDescription(const DravelController& controller, const WorkflowItem& entry,
                                               const TaskItem* task) {
  std::optional<QString> raw;
  if (isType(entry, kWorkflowTypeTask) && task) raw = task->description;
  if (isType(entry, kWorkflowTypeGroup))
    if (const TaskGroup* group = controller.groups.byId(entry.id)) raw = group->description;
  if (!raw || raw->isEmpty()) return std::nullopt;
  const QString text = workflowDescriptionText(*raw);
  if (text.isEmpty()) return std::nullopt;
  return text;
}

std::optional<WorkflowNoteLine> workflowNoteLine(const WorkflowItem& entry, double width) {
  if (!entry.noteText || entry.noteText->isEmpty()) return std::nullopt;
  WorkflowNoteLine line;
  line.agent = entry.noteOriginKind == QLatin1String("agent");
  line.author = line.agent ? QStringLiteral("IA de Olmar") : entry.noteAuthor.value_or(QStringLiteral("Usuario"));
  if (entry.noteCreatedAt && width >= kDesktopWidth) line.date = focusNoteDate(*entry.noteCreatedAt);
  line.text = *entry.noteText;
  return line;
}

WorkflowTimeline workflowTimeline(int index, int count, bool zen) {
  WorkflowTimeline out;
  const bool last = index == count - 1;
  out.line = count > 1;
  out.lineTop = index == 0 ? 22 : 0;
  if (last) out.lineLength = 12;
  out.gapBelow = last ? 0 : (zen ? 22 : 16);
  return out;
}

WorkflowOpen workflowOpenTarget(const DravelController& controller, const WorkflowItem& entry, double width) {
  WorkflowOpen out;
  if (isType(entry, kWorkflowTypeSprint)) {
    const Sprint* sprint = controller.sprints.byId(entry.id);
    if (sprint && controller.groups.byId(sprint->groupId)) {
      out.kind = WorkflowOpenKind::focusSprint;
      out.groupId = sprint->groupId;
      out.sprintId = sprint->id;
    } else {
      out.kind = WorkflowOpenKind::unavailable;
      out.unavailableLabel = QStringLiteral("Este sprint");
    }
  } else if (isType(entry, kWorkflowTypeGroup)) {
    if (controller.groups.byId(entry.id)) {
      out.kind = WorkflowOpenKind::focusGroup;
      out.groupId = entry.id;
    } else {
      out.kind = WorkflowOpenKind::unavailable;
      out.unavailableLabel = QStringLiteral("Este grupo");
    }
  } else if (isType(entry, kWorkflowTypeDocument)) {
    if (controller.documents.byId(entry.id)) {
      out.kind = width >= kDesktopWidth ? WorkflowOpenKind::documentTab : WorkflowOpenKind::documentReader;
    } else {
      out.kind = WorkflowOpenKind::unavailable;
      out.unavailableLabel = QStringLiteral("Este documento");
    }
  }
  return out;
}

QString workflowUnavailableText(const QString& label) {
  return label + QStringLiteral(" ya no está disponible o no tienes permiso.");
}

WorkflowInfo workflowInfo(const std::optional<WorkflowItem>& entry) {
  if (!entry) return {QStringLiteral("Acceso no disponible"), {QStringLiteral("Este elemento ya no está disponible.")}};
  WorkflowInfo info;
  info.title = entry->title;
  info.lines << workflowTypeName(entry->workflowType);
  if (entry->groupTitle && !entry->groupTitle->isEmpty())
    info.lines << QStringLiteral("Grupo: ") + *entry->groupTitle;
  if (entry->sprintTitle && !entry->sprintTitle->isEmpty())
    info.lines << QStringLiteral("Sprint: ") + *entry->sprintTitle;
  if (entry->noteText && !entry->noteText->isEmpty()) info.lines << *entry->noteText;
  return info;
}

}  // namespace dravel
