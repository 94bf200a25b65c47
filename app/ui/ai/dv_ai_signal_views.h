// The views that show AI signals around the pill: the row of a task's group
// pills fitted to its width, the workflow's task pill, the body of one
// signal, the detail and task-signals dialogs, the signals section of a
// sidebar, and the routines the pills call to open, name and dismiss signals.
#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "app/models/records/task_signal.h"
#include "app/ui/ai/dv_ai_signal_scope.h"
#include "app/ui/foundation/dv_palette.h"

class QLayout;

namespace dravel {

class DvAiSignalPill;
class DvHitSlop;
class DvPressable;
class DvRoute;
class TaskSignalsController;

// Takes every item but the last `keep` out of `layout`; their widgets leave
// the tree at once and are deleted once the event loop is back.
void dvEmptyLayout(QLayout* layout, int keep = 0);

// Calls `apply` with `widget`'s palette now and whenever its window's
// environment changes (also when it first shows in a window), so colours
// chosen while the widget was detached follow the window's theme.
void dvAiFollowPalette(QWidget* widget, std::function<void(const DravelPalette&)> apply);
// A one-pixel line in the palette's border colour.
[[nodiscard]] QWidget* dvAiDivider();

// The hover fill and focus ring of the signal lists' rows and headers.
void dvAiRowFace(DvPressable* row, double radius);

// "needsYou", "blocked", "working" or "done": the group in identity keys.
[[nodiscard]] QString dvAiSignalGroupName(TaskSignalGroup group);

// How group pills share a width: whether they show only their icons, and
// which go on each line (indices into the input, in order). `available` none
// is an unbounded width.
struct DvAiChipFit {
  bool iconOnly = false;
  std::vector<std::vector<std::size_t>> lines;
};
[[nodiscard]] DvAiChipFit dvFitAiChips(const std::vector<int>& fullWidths, const std::vector<int>& iconWidths,
                                       std::optional<int> available, bool wrap);

// The subtask name shown for a signal: "" for a task-level signal, else the
// lookup's title, the signal's own, or "Subtarea".
[[nodiscard]] QString dvAiSignalSubtaskTitle(const TaskSignal& signal,
                                             const DvSubtaskTitleLookup& lookup = {});

// The warning toast of a failed dismissal, bound to `context`'s overlay and
// palette now, so it shows after the control that asked is gone.
[[nodiscard]] std::function<void()> dvDismissFailedToast(QWidget* context);
void dvAiSignalDismiss(QWidget* context, TaskSignalsController& controller, const TaskSignal& signal);
// Dismisses the signal and calls `failed` when that completes with false.
void dvAiSignalDismissThen(TaskSignalsController& controller, const TaskSignal& signal,
                           std::function<void()> failed);
// Every dismissal at once; one toast however many fail.
QCoro::Task<> dvAiSignalDismissAll(QWidget* context, TaskSignalsController& controller,
                                   std::vector<TaskSignal> signalList);

// Opens the link; when the links service does not, copies it and says so.
QCoro::Task<> dvAiOpenSource(QWidget* context, QString url);

// The dialog of one signal; the route, or null without a window.
DvRoute* showDvAiSignalDetail(QWidget* context, const TaskSignal& signal, TaskSignalsController& controller,
                              std::optional<QString> subtitle, std::optional<QString> title,
                              std::function<void()> onOpenTask = {});
// The dialog of a task's signals of `kinds`; the route, or null.
DvRoute* showDvAiTaskSignals(QWidget* context, std::set<TaskSignalKind> kinds,
                             TaskSignalsController& controller,
                             std::function<QString(const TaskSignal&)> subtitleOf, QString taskId,
                             std::optional<QString> title);

// A task's signal groups as pills, one line, wrapped or cut to the width.
class DvAiTaskChips final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kGap = 4;

  DvAiTaskChips(TaskSignalsController& controller, QString taskId, bool wrap, bool compact,
                QWidget* parent = nullptr);

  // Reads the controller again (every notification does).
  void rebuild();
  // The size the chips take within `available` logical pixels (none: unbounded).
  [[nodiscard]] QSize sizeFor(std::optional<int> available) const;
  [[nodiscard]] bool hasSignals() const;
  [[nodiscard]] const DvAiChipFit& fit() const { return _fit; }
  [[nodiscard]] bool compact() const { return _compact; }

  [[nodiscard]] QSize sizeHint() const override;
  [[nodiscard]] QSize minimumSizeHint() const override { return {0, 0}; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  struct Group {
    TaskSignalGroup group;
    std::vector<TaskSignal> items;
    bool pulse = false;
    std::optional<QString> warning;
  };
  [[nodiscard]] DvAiChipFit fitFor(std::optional<int> available) const;
  void place();
  void open(const Group& group);

  QPointer<TaskSignalsController> _controller;
  QString _taskId;
  bool _wrap;
  bool _compact;
  std::vector<Group> _groups;
  std::map<TaskSignalGroup, QPointer<DvHitSlop>> _slops;
  DvAiChipFit _fit;
};

// The workflow's task pill: the task's chips, wrapping, after a top padding.
class DvAiSignalTaskPill final : public QWidget {
  Q_OBJECT

 public:
  explicit DvAiSignalTaskPill(QString taskId, int topPadding = 0, QWidget* parent = nullptr);

  [[nodiscard]] QSize sizeHint() const override;
  [[nodiscard]] bool hasHeightForWidth() const override { return true; }
  [[nodiscard]] int heightForWidth(int width) const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void resolve();
  void rebuild();

  QString _taskId;
  int _topPadding;
  QPointer<DvAiSignalScope> _scope;
  QPointer<TaskSignalsController> _controller;
  QPointer<DvAiTaskChips> _chips;
  QPointer<DvHitSlop> _slop;
  QMetaObject::Connection _changed;
};

// One signal as text: its pill, subtitle, message, source and dismissal error.
class DvAiSignalBody final : public QWidget {
  Q_OBJECT

 public:
  DvAiSignalBody(TaskSignalsController& controller, const TaskSignal& signal, std::optional<QString> subtitle,
                 bool showPill, QWidget* parent = nullptr);
  [[nodiscard]] bool hasHeightForWidth() const override { return true; }
  [[nodiscard]] int heightForWidth(int width) const override;
};

// The dialog of one signal (what showDvAiSignalDetail shows).
class DvAiSignalDetail final : public QWidget {
  Q_OBJECT

 public:
  DvAiSignalDetail(TaskSignalsController& controller, const TaskSignal& signal, std::optional<QString> title,
                   std::optional<QString> subtitle, std::function<void()> onDismissed,
                   std::function<void()> openTask, DvRoute* route, QWidget* parent = nullptr);
  [[nodiscard]] bool hasHeightForWidth() const override { return true; }
  [[nodiscard]] int heightForWidth(int width) const override;
  [[nodiscard]] QSize sizeHint() const override;
};

// All of a task's signals of some kinds, each with "Abrir" and "Descartar";
// closes itself once its last entry goes.
class DvAiTaskSignalsDialog final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kWidth = 460;

  DvAiTaskSignalsDialog(TaskSignalsController& controller, QString taskId, std::set<TaskSignalKind> kinds,
                        std::optional<QString> title, std::function<QString(const TaskSignal&)> subtitleOf,
                        std::function<void()> onDismissFailed, DvRoute* route, QWidget* parent = nullptr);
  [[nodiscard]] bool closing() const { return _closing; }
  [[nodiscard]] bool hasHeightForWidth() const override { return true; }
  [[nodiscard]] int heightForWidth(int width) const override;
  [[nodiscard]] QSize sizeHint() const override;

 private:
  void rebuild();

  QPointer<TaskSignalsController> _controller;
  QString _taskId;
  std::set<TaskSignalKind> _kinds;
  std::function<QString(const TaskSignal&)> _subtitleOf;
  std::function<void()> _onDismissFailed;
  QPointer<DvRoute> _route;
  QWidget* _entries = nullptr;
  bool _closing = false;
};

// "Avisos de IA" of a sidebar: every signal of a task in the workspace, under
// a header that folds them away; a row opens its task.
class DvAiSignalsSection final : public QWidget {
  Q_OBJECT

 public:
  DvAiSignalsSection(TaskSignalsController& controller, DvTaskTitleLookup taskTitleById,
                     DvSubtaskTitleLookup subtaskTitleById, std::function<void(const QString&)> openTask,
                     bool inSidebar = true, QWidget* parent = nullptr);

  [[nodiscard]] bool open() const { return _open; }
  void setOpen(bool open);
  // The entries shown (or folded away) now.
  [[nodiscard]] int entryCount() const { return _count; }

  [[nodiscard]] QSize sizeHint() const override;
  [[nodiscard]] QSize minimumSizeHint() const override;

 private:
  void rebuild();

  QPointer<TaskSignalsController> _controller;
  DvTaskTitleLookup _taskTitleById;
  DvSubtaskTitleLookup _subtaskTitleById;
  std::function<void(const QString&)> _openTask;
  bool _open = true;
  int _count = 0;
};

}  // namespace dravel
