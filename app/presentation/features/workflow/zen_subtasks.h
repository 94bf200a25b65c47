// A task's subtasks unfolded under its title in the workflow rows and cards,
// each with a status button that advances its status on a tap and offers
// the three statuses on a long press or right click; and the chevron beside
// the title that folds and unfolds the list.
#pragma once

#include <QCoro/QCoroTask>
#include <QEasingCurve>
#include <QHash>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <map>
#include <vector>

#include "app/models/records/task_item.h"
#include "app/state/signals/task_signals_controller.h"
#include "app/ui/controls/dv_hit_slop.h"
#include "app/ui/controls/dv_pressable.h"
#include "app/ui/foundation/dv_motion.h"

namespace dravel {

class DvHitSlop;
class TaskSignalsController;
class ZenSubtaskRow;

inline constexpr auto kSubtaskPending = "pending";
inline constexpr auto kSubtaskInProgress = "in_progress";
inline constexpr auto kSubtaskCompleted = "completed";

class ZenSubtasks final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kOpenMs = 220;
  static constexpr double kTopGap = 2;
  static constexpr int kMenuWidth = 200;

  // Completes when the caller has handled the change, whether or not it went through.
  using OnChanged = std::function<QCoro::Task<>(Subtask subtask, QString status)>;

  ZenSubtasks(QString taskId, std::vector<Subtask> subtasks, bool open, double indent, bool editable,
              OnChanged onChanged, TaskSignalsController* signalsController = nullptr, QWidget* parent = nullptr);
  ~ZenSubtasks() override;

  // The status after `status` in pending, in progress, completed; anything else gives pending.
  [[nodiscard]] static QString next(const QString& status);

  // The owner's rebuild; a new open flag runs the list open or closed.
  void setSubtasks(std::vector<Subtask> subtasks);
  void setOpen(bool open);
  void setIndent(double indent);
  void setEditable(bool editable);
  void setOnChanged(OnChanged onChanged) { _onChanged = std::move(onChanged); }

  [[nodiscard]] const QString& taskId() const { return _taskId; }
  [[nodiscard]] bool open() const { return _open; }
  [[nodiscard]] bool editable() const { return _editable; }
  // The override when the user's choice is not confirmed yet, else the subtask's own status.
  [[nodiscard]] QString effectiveStatus(const Subtask& subtask) const;
  // How far the list is open, 0 to 1, linear in time.
  [[nodiscard]] double openValue() const { return _openAnim.value(); }
  // `openValue` through the ease-in-out-cubic curve: what every opening effect follows.
  [[nodiscard]] double curve() const;
  // Nothing is built while fully closed.
  [[nodiscard]] bool dismissed() const;
  // The rows' column, null while dismissed.
  [[nodiscard]] QWidget* list() const { return _list; }
  // The left edge of the status buttons: the indent less half a row, never below 0.
  [[nodiscard]] double leftIndent() const;

  // Sets a subtask's status as a tap or the menu does.
  void setStatus(const Subtask& subtask, const QString& status);
  // The status menu of a subtask, under its button.
  void openMenu(const QString& subtaskId);

  [[nodiscard]] QSize sizeHint() const override;
  [[nodiscard]] QSize minimumSizeHint() const override;
  [[nodiscard]] bool hasHeightForWidth() const override { return true; }
  [[nodiscard]] int heightForWidth(int width) const override;

 signals:
  // Every frame of the opening or closing, and when it ends.
  void curveChanged(double curve);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  QCoro::Task<> _set(Subtask subtask, QString status);
  QCoro::Task<> _menu(QString subtaskId);
  void rebuild();
  void place();
  [[nodiscard]] int naturalHeight(int width) const;

  QString _taskId;
  std::vector<Subtask> _subtasks;
  bool _open;
  double _indent;
  bool _editable;
  OnChanged _onChanged;
  QPointer<TaskSignalsController> _signals;
  QHash<QString, QString> _overrides;
  DvAnimation _openAnim;
  QEasingCurve _easing{QEasingCurve::InOutCubic};
  QPointer<QWidget> _list;
  std::map<QString, QPointer<ZenSubtaskRow>> _rows;
};

// The small button beside an entry's title; without a toggle only an empty
// slot that keeps the titles of every entry aligned.
class ZenSubtasksChevron final : public QWidget {
  Q_OBJECT

 public:
  static constexpr double kSlotWidth = 20;
  static constexpr double kButton = 18;
  static constexpr double kIcon = 14;
  static constexpr int kTurnMs = 220;

  ZenSubtasksChevron(QString taskId, int done, int total, bool open, std::function<void()> onToggle, double top,
                     double lineHeight, QWidget* parent = nullptr);

  void setState(int done, int total, bool open, std::function<void()> onToggle, double top, double lineHeight);
  // The same chevron opened or closed: it turns.
  void setOpen(bool open) { setState(_done, _total, open, _onToggle, _top, _lineHeight); }
  [[nodiscard]] bool open() const { return _open; }

  // The slop of the button for a row `rowHeight` high: none at or below 18.
  [[nodiscard]] static QMarginsF slopFor(double rowHeight);

  // The button, null for an empty slot.
  [[nodiscard]] DvPressable* button() const { return _button; }
  [[nodiscard]] DvHitSlop* slop() const { return _slop; }
  // 0 pointing right, 1 a quarter turn down.
  [[nodiscard]] double turn() const { return _turn.value(); }
  [[nodiscard]] double buttonTop() const;

  [[nodiscard]] QSize sizeHint() const override;
  [[nodiscard]] QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void rebuild();
  void place();

  QString _taskId;
  int _done;
  int _total;
  bool _open;
  std::function<void()> _onToggle;
  double _top;
  double _lineHeight;
  DvAnimation _turn;
  QPointer<DvPressable> _button;
  QPointer<DvHitSlop> _slop;
};

}  // namespace dravel
