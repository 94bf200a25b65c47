// The face of one group on the canvas: header with its menus, shared line,
// description, due date, counts and progress, the action row, the first
// task rows and the add-task line. Tasks of other groups dropped on it
// move to its end.
#pragma once

#include <QPointer>
#include <QWidget>
#include <map>

#include "app/models/records/task_group.h"
#include "app/models/records/task_item.h"

class QHBoxLayout;
class QVBoxLayout;

namespace dravel {

class CanvasGroupDocuments;
class CanvasHost;
class CanvasTaskRow;
class GroupLastNote;
class DvAnimatedColumn;
class DvIconButton;
class DvLabel;
class DvMenuButton;
class DvPressable;

inline constexpr int kPlaceAtEnd = 1048576;

class CanvasGroupCard final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kShownRows = 3;

  explicit CanvasGroupCard(CanvasHost& host, QWidget* parent = nullptr);
  // Reads the group's tasks, documents and the screen's fields again.
  void sync(const TaskGroup& group);
  [[nodiscard]] const TaskGroup& group() const { return _group; }
  // A dragged task this card takes hovers it (not one of its rows).
  [[nodiscard]] bool taskHovers() const { return _taskHovers; }
  // The group menu's entries as they stand now.
  [[nodiscard]] std::vector<struct DvMenuItem> groupMenuItems() const;
  void runGroupMenu(const QString& id);

  [[nodiscard]] bool hasHeightForWidth() const override { return true; }
  [[nodiscard]] int heightForWidth(int width) const override;
  [[nodiscard]] QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void buildHeader();
  void buildSections();
  void syncRows(const std::vector<TaskItem>& tasks);
  void replaceForm(QPointer<QWidget>& slot, QWidget* form, int index);

  CanvasHost& _host;
  TaskGroup _group;
  QVBoxLayout* _layout;
  QWidget* _header;
  QWidget* _mark;
  DvPressable* _title;
  DvLabel* _titleText;
  QPointer<QWidget> _titleForm;
  DvLabel* _counter;
  QPointer<QWidget> _stateControl;
  DvMenuButton* _relative;
  DvIconButton* _relativeFace = nullptr;
  DvMenuButton* _menu;
  QWidget* _sharedBadge;
  DvLabel* _shared;
  DvPressable* _description;
  DvLabel* _descriptionText;
  QPointer<QWidget> _descriptionForm;
  QHBoxLayout* _descriptionRow = nullptr;
  QWidget* _due;
  DvLabel* _dueText;
  DvLabel* _counts;
  QWidget* _progress;
  DvLabel* _percent;
  QWidget* _actions;
  DvIconButton* _focus;
  DvIconButton* _flow;
  DvIconButton* _share;
  DvIconButton* _roadmap;
  DvPressable* _documents;
  QVBoxLayout* _lastNoteSlot = nullptr;
  QPointer<GroupLastNote> _lastNote;
  QWidget* _documentsSection = nullptr;
  QPointer<CanvasGroupDocuments> _documentsPanel;
  DvAnimatedColumn* _rows;
  std::map<QString, QPointer<CanvasTaskRow>> _rowWidgets;
  DvPressable* _more;
  DvPressable* _addTask;
  bool _taskHovers = false;
  double _progressValue = 0;
};

}  // namespace dravel
