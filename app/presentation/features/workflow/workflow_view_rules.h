// The workflow view's logic over values: entry identity and companions, the
// change guard, the group filter, the build steps that split the flow into
// its sections, the body's blocks, and what each cell of a row or card shows
// (deadline, progress, chips, previews, timeline, the target of a click).
#pragma once

#include <cstdint>

#include <QColor>
#include <QDate>
#include <QMultiHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "app/models/records/task_document.h"
#include "app/models/records/task_item.h"
#include "app/models/records/workflow_item.h"
#include "app/state/controller/row_list.h"

namespace dravel {

class DravelController;
struct DravelPalette;
struct FocusTag;
struct TaskGroup;

// ---- Identity, guard and companions ----

[[nodiscard]] WorkflowRef workflowRef(const WorkflowItem& entry);
// "<type>:<id>", the key of an entry among the leaving ones.
[[nodiscard]] QString workflowLeaveKey(const WorkflowItem& entry);
// "wf-<type>:<id>", the key of its row or card.
[[nodiscard]] QString workflowEntryKey(const WorkflowItem& entry);

// Whether the flow may be changed now.
[[nodiscard]] bool workflowEnabled(bool canMutate, bool busy, bool anyUncertain);
// The same, asked of a controller (a task window's answers from its capability).
[[nodiscard]] bool workflowEnabled(const DravelController& controller);

// The refs that move with `ref`: the selected entries in flow order when it
// is selected, else the ref alone.
[[nodiscard]] std::vector<WorkflowRef> workflowDragRefs(const WorkflowRef& ref, const QSet<WorkflowRef>& selection,
                                                        const RowList<WorkflowItem>& items);

// ---- Filter and build ----

struct WorkflowGroupFilter {
  QSet<QString> groupIds;
  bool exclude = false;
  std::optional<QString> sprintId;
  friend bool operator==(const WorkflowGroupFilter&, const WorkflowGroupFilter&) = default;
};

struct WorkflowFilterVerdict {
  bool accepted = true;
  // A document was left out because its groups cannot be told.
  bool documentHidden = false;
};
[[nodiscard]] WorkflowFilterVerdict workflowGroupFilterAccepts(const DravelController& controller,
                                                               const WorkflowItem& entry,
                                                               const WorkflowGroupFilter& filter);

struct WorkflowBuildCache;

struct WorkflowBuild {
  // The pruned screen state, to be written back.
  WorkflowGroupFilter filter;
  QSet<WorkflowRef> selection;
  bool watchSupported = false;
  bool focusShown = true;
  bool watchShown = false;
  bool documentsHidden = false;
  // The focus list after the zen cut, and the watch list.
  std::vector<const WorkflowItem*> focus;
  std::vector<const WorkflowItem*> watch;
  // All focus entries before the cut, and the cut's limit.
  int focusTotal = 0;
  int zenLimit = 0;
  // The header's count.
  int count = 0;
  // The cache that made this build and its build's number there, so that the
  // next build from that cache can take this one's lists over.
  const WorkflowBuildCache* madeBy = nullptr;
  std::uint64_t generation = 0;
  // When the lists are the previous build's with some places replaced: those places.
  std::optional<std::vector<std::size_t>> focusReplaced;
  std::optional<std::vector<std::size_t>> watchReplaced;
};

struct WorkflowBuildInput {
  WorkflowGroupFilter filter;
  QSet<WorkflowRef> selection;
  bool zen = false;
  int zenPrefsLimit = 0;
};

// What a build keeps for the next one, so that a change of a few rows of the
// flow (or of a few tasks, under a sprint filter) reads those rows alone
// while every other entry keeps its section and its place. Results are the
// same as a build without it.
struct WorkflowBuildCache {
  bool built = false;
  // What the kept lists were split from.
  RowList<WorkflowItem> flow;
  RowList<TaskItem> tasks;
  RowList<TaskDocument> documents;
  bool documentsError = false;
  WorkflowGroupFilter filter;
  bool watchSupported = false;
  bool documentsHidden = false;
  // The focus list before the cut, and the watch list.
  std::vector<const WorkflowItem*> focus;
  std::vector<const WorkflowItem*> watch;
  // Per position of the flow: its index in `focus` (0 up), in `watch`
  // (-2 down: -2 - index), or -1 when the filter left it out.
  std::vector<int> place;
  // The flow's refs, for the selection; made at the first need.
  std::optional<QSet<WorkflowRef>> present;
  // The positions of the task entries by task id, for the sprint filter; made at the first need.
  std::optional<QMultiHash<QString, std::size_t>> taskEntries;
  // How many builds it made, and whether the last one split the flow anew or
  // else which places of `focus` and `watch` it replaced.
  std::uint64_t generation = 0;
  bool split = true;
  std::vector<std::size_t> focusReplaced;
  std::vector<std::size_t> watchReplaced;
};

// The positions at which two lists of entries of the same length hold other
// rows, found a block of pointers at a time: a sync after a change of one
// row of a long flow compares memory rather than walking every entry.
[[nodiscard]] std::vector<std::size_t> workflowReplacedPositions(const std::vector<const WorkflowItem*>& before,
                                                                 const std::vector<const WorkflowItem*>& after);

// With `cache`, the build reads only what changed since the build it was last given to;
// `previous`, the build that cache made last, hands its lists over, so that a
// change of a few rows replaces those rows instead of copying the lists.
[[nodiscard]] WorkflowBuild buildWorkflow(const DravelController& controller, WorkflowBuildInput input,
                                          WorkflowBuildCache* cache = nullptr, WorkflowBuild previous = {});

inline constexpr char kWorkflowDocumentsNotice[] =
    "Algunos documentos no se muestran porque sus grupos no están disponibles.";
// "<n> elementos en orden".
[[nodiscard]] QString workflowCountText(int count);
// "<shown> de <total>", or the shown number alone.
[[nodiscard]] QString workflowSectionCount(int shown, int total);
[[nodiscard]] QString workflowSectionTitle(WorkflowSection section);
// "En curso, 2 de 5 elementos".
[[nodiscard]] QString workflowSectionLabel(WorkflowSection section, int shown, int total);
// The hint of a section header; empty for none.
[[nodiscard]] QString workflowSectionHint(WorkflowSection section, bool empty, bool collapsed, double width);

// What the body shows below its notices.
enum class WorkflowContentKind { error, empty, table, sections };
struct WorkflowBody {
  WorkflowContentKind kind = WorkflowContentKind::sections;
  // With `sections`: the watch block (with its entries or its empty state),
  // the gap after it, and the focus block with the pill in its header.
  bool watchBlock = false;
  int gap = 0;
  bool focusBlock = false;
  bool emptyWatchPill = false;
  // A retry row above the content (an error with entries present).
  bool errorRow = false;
};
[[nodiscard]] WorkflowBody workflowBody(const WorkflowBuild& build, bool loadError, bool listEmpty,
                                        bool watchCollapsed);

// ---- Cells ----

enum class WorkflowDeadlineIcon { overdue, near, week, later };
struct WorkflowDeadline {
  int days = 0;
  QString text;
  // Red and amber pills: the colour at 0.13 fills; the muted one uses the palette.
  bool muted = false;
  QColor color;
  WorkflowDeadlineIcon icon = WorkflowDeadlineIcon::later;
};
// None unless the first 10 characters are a real year-month-day.
[[nodiscard]] std::optional<WorkflowDeadline> workflowDeadline(const std::optional<QString>& due, QDate today);
[[nodiscard]] QString workflowDeadlineIconName(WorkflowDeadlineIcon icon);

struct WorkflowUnits {
  int done = 0;
  int total = 0;
};
// None when the entry has nothing to count (also a task without shown subtasks).
[[nodiscard]] std::optional<WorkflowUnits> workflowProgressUnits(const DravelController& controller,
                                                                 const WorkflowItem& entry, const TaskItem* task);
// "2 de 5 subtareas completadas".
[[nodiscard]] QString workflowProgressTooltip(const WorkflowItem& entry, WorkflowUnits units);
// The text beside a progress bar: the percent, or for a group, sprint or
// document filling its row also the count and the noun ("3/4 tareas · 75%").
[[nodiscard]] QString workflowProgressText(const WorkflowItem& entry, WorkflowUnits units, bool fillsRow);

// The tags and groups the chips show, in the catalogue's order.
[[nodiscard]] std::vector<const FocusTag*> workflowTagChips(const DravelController& controller,
                                                            const WorkflowItem& entry, const TaskItem* task);
[[nodiscard]] std::vector<const TaskGroup*> workflowGroupChips(const DravelController& controller,
                                                               const WorkflowItem& entry);
// The sprint chip's text, none when the entry carries no sprint title.
[[nodiscard]] std::optional<QString> workflowSprintChip(const WorkflowItem& entry);

[[nodiscard]] QColor workflowUrgencyColor(const std::optional<QString>& urgency, const DravelPalette& palette);
[[nodiscard]] QColor workflowTypeColor(const DravelController& controller, const WorkflowItem& entry,
                                       const TaskItem* task, const DravelPalette& palette);
[[nodiscard]] QString workflowTypeIcon(const QString& type);
// "Tarea", "Documento", "Sprint", "Grupo".
[[nodiscard]] QString workflowTypeName(const QString& type);
// "Crítica", "Alta", "Media", "Baja".
[[nodiscard]] QString workflowUrgencyLabel(const std::optional<QString>& urgency);
[[nodiscard]] std::optional<QString> workflowCardUrgency(const DravelController& controller,
                                                         const WorkflowItem& entry, const TaskItem* task);

inline constexpr int kWorkflowPreviewLength = 160;
inline constexpr char kWorkflowNoContent[] = "Sin contenido";
// The readable text of a document's content cut to 160 characters, or "Sin contenido".
[[nodiscard]] QString workflowDocumentPreview(const DravelController& controller, const QString& documentId);
[[nodiscard]] QString workflowDocumentPreview(const QString& html);
// A description as a card prints it: markup is read as text.
[[nodiscard]] QString workflowDescriptionText(const QString& description);
// The card's description for task and group entries, none for the others.
[[nodiscard]] std::optional<QString> workflowCardDescription(const DravelController& controller,
                                                             const WorkflowItem& entry, const TaskItem* task);

struct WorkflowNoteLine {
  QString author;
  // Empty below 640 or without a readable time.
  QString date;
  QString text;
  bool agent = false;
};
// None when the entry has no note text.
[[nodiscard]] std::optional<WorkflowNoteLine> workflowNoteLine(const WorkflowItem& entry, double width);

// The numbered timeline beside a wide card.
struct WorkflowTimeline {
  bool line = false;
  int lineTop = 0;
  // None: the line runs to the card's bottom.
  std::optional<int> lineLength;
  // The space below the card.
  int gapBelow = 0;
};
[[nodiscard]] WorkflowTimeline workflowTimeline(int index, int count, bool zen);

// What a click on an entry without a loaded task opens.
enum class WorkflowOpenKind { focusSprint, focusGroup, documentTab, documentReader, unavailable, info };
struct WorkflowOpen {
  WorkflowOpenKind kind = WorkflowOpenKind::info;
  QString groupId;
  QString sprintId;
  // "Este sprint", "Este grupo", "Este documento".
  QString unavailableLabel;
};
[[nodiscard]] WorkflowOpen workflowOpenTarget(const DravelController& controller, const WorkflowItem& entry,
                                              double width);
// "<label> ya no está disponible o no tienes permiso."
[[nodiscard]] QString workflowUnavailableText(const QString& label);

// The information dialog of an entry without a loaded task.
struct WorkflowInfo {
  QString title;
  QStringList lines;
};
[[nodiscard]] WorkflowInfo workflowInfo(const std::optional<WorkflowItem>& entry);

}  // namespace dravel
