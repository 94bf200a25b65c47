// A task on the focus board: title with the status picker, the blocked
// banner, tag, workflow and sprint chips, the meta line with the first
// assignee, and the preview of the task's latest note. A click opens the
// task or, while cards are selected, toggles the selection.
#pragma once

#include <QColor>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "app/models/records/task_item.h"
#include "app/presentation/features/task_menu/task_context_menu.h"
#include "app/ui/controls/dv_pressable.h"

namespace dravel {

class DravelController;
class DvLabel;
class TaskContextMenuRegion;
class TaskDragHandle;
class TaskDraggable;
struct DravelPalette;

// What a card's note preview shows; none without text.
struct FocusNotePreview {
  QString author;
  QString date;
  QString text;
  bool agent = false;
  friend bool operator==(const FocusNotePreview&, const FocusNotePreview&) = default;
};
[[nodiscard]] std::optional<FocusNotePreview> focusNotePreview(const DravelController& controller,
                                                               const QString& taskId);

struct FocusCardOptions {
  bool selected = false;
  // A sprint is chosen on the board: no sprint chip.
  bool sprintChosen = false;
  // Plain click with a selection toggles; otherwise `click` runs with the toggle as its select choice.
  bool selectionActive = false;
  std::function<void(const TaskItem&, std::function<void()> onSelect)> click;
  std::function<void(const TaskItem&)> toggle;
  TaskMenuRegionOptions menu;
  std::function<void(QWidget* anchor, const QString& type, const QString& id)> showNotes;
  // Builds the status picker of the title row.
  std::function<QWidget*(const TaskItem&, QWidget* parent)> statusPicker;
};

// Everything a card shows of its task but the title: while it stays the
// same, a new row of the task only retitles the card.
struct FocusCardFace {
  struct Chip {
    QString text;
    QColor fill;
    QColor ink;
    friend bool operator==(const Chip&, const Chip&) = default;
  };
  struct Meta {
    QString icon;
    QString text;
    QColor color;
    friend bool operator==(const Meta&, const Meta&) = default;
  };
  bool handle = false;
  bool completed = false;
  // The status picker's face and whether it takes a choice.
  QString status;
  std::optional<QString> customStatusId;
  bool canEdit = false;
  bool selected = false;
  bool selectionActive = false;
  // The blocked banner's text.
  std::optional<QString> blocked;
  std::vector<Chip> chips;
  std::vector<Meta> meta;
  std::optional<FocusAssignee> assignee;
  std::optional<FocusNotePreview> note;
  friend bool operator==(const FocusCardFace&, const FocusCardFace&) = default;
};
[[nodiscard]] FocusCardFace focusCardFace(const DravelController& controller, const DravelPalette& palette,
                                          const TaskItem& task, const FocusCardOptions& options);

class FocusCard final : public DvPressable {
  Q_OBJECT

 public:
  FocusCard(DravelController& controller, const TaskItem& task, FocusCardOptions options,
            QWidget* parent = nullptr);
  [[nodiscard]] const TaskItem& task() const { return _task; }
  [[nodiscard]] bool selected() const { return _options.selected; }
  // Takes a new row of the same task in place when only its title changed
  // what the card shows; false when the card must be built afresh.
  bool refresh(const TaskItem& task, FocusCardOptions options);
  [[nodiscard]] bool hasHeightForWidth() const override { return true; }
  [[nodiscard]] int heightForWidth(int width) const override;
  [[nodiscard]] QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void tapped() override;

 private:
  [[nodiscard]] TaskMenuRegionOptions _menuOptions() const;

  DravelController& _controller;
  TaskItem _task;
  FocusCardOptions _options;
  FocusCardFace _face;
  DvLabel* _title = nullptr;
  TaskDragHandle* _handle = nullptr;
  TaskDraggable* _draggable = nullptr;
  TaskContextMenuRegion* _region = nullptr;
};

}  // namespace dravel
