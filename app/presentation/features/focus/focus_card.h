// A task on the focus board: title with the status picker, the blocked
// banner, tag, workflow and sprint chips, the meta line with the first
// assignee, and the preview of the task's latest note. A click opens the
// task or, while cards are selected, toggles the selection.
#pragma once

#include <QString>
#include <functional>
#include <optional>

#include "app/models/records/task_item.h"
#include "app/presentation/features/task_menu/task_context_menu.h"
#include "app/ui/controls/dv_pressable.h"

namespace dravel {

class DravelController;

// What a card's note preview shows; none without text.
struct FocusNotePreview {
  QString author;
  QString date;
  QString text;
  bool agent = false;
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

class FocusCard final : public DvPressable {
  Q_OBJECT

 public:
  FocusCard(DravelController& controller, const TaskItem& task, FocusCardOptions options,
            QWidget* parent = nullptr);
  [[nodiscard]] const TaskItem& task() const { return _task; }
  [[nodiscard]] bool selected() const { return _options.selected; }
  [[nodiscard]] bool hasHeightForWidth() const override { return true; }
  [[nodiscard]] int heightForWidth(int width) const override;
  [[nodiscard]] QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void tapped() override;

 private:
  DravelController& _controller;
  TaskItem _task;
  FocusCardOptions _options;
};

}  // namespace dravel
