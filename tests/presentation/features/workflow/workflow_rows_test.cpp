// The workflow view's list layout in the workspace screen: which cells a row
// shows by width and hidden columns, the row frame, the keys and what a sync
// keeps, the subtask list under the title, drops on a row through the drag
// manager, and the title's signal pills against the local workspace server.
#include "app/presentation/features/workflow/workflow_rows.h"

#include <QImage>
#include <QPointer>

#include "app/presentation/features/workflow/workflow_drag.h"
#include "app/presentation/features/workflow/workflow_view.h"
#include "app/presentation/features/workflow/zen_anchored_row.h"
#include "app/presentation/features/workflow/zen_subtasks.h"
#include "app/state/signals/task_signals_controller.h"
#include "app/ui/ai/dv_ai_signal.h"
#include "app/ui/ai/dv_ai_signal_views.h"
#include "app/ui/ai/dv_ai_text.h"
#include "app/ui/controls/dv_label.h"
#include "app/ui/controls/dv_lazy_column.h"
#include "app/ui/drag/dv_drag_manager.h"
#include "app/ui/foundation/dv_palette.h"
#include "tests/presentation/features/workflow/workflow_screen_fixture.h"
#include "tests/presentation/workspace/workspace_server_fixture.h"
#include "tests/support/task_signal_routes.h"
#include "tests/ui/drag/drag_driver.h"

namespace dravel::test {
namespace {

WorkflowItem entry(const char* type, const QString& id) {
  WorkflowItem e;
  e.workflowType = QString::fromLatin1(type);
  e.id = id;
  e.title = QStringLiteral("Entrada ") + id;
  e.section = WorkflowSection::focus;
  return e;
}

QString rowKey(const WorkflowItem& e) { return QStringLiteral("workflow-row-") + e.workflowType + QLatin1Char(':') + e.id; }

class WorkflowRowsTest : public WorkflowScreenFixture {
 protected:
  void SetUp() override {
    WorkspaceScreenFixture::SetUp();
    // The first task gets a deadline and two subtasks, so every cell has something to show.
    TaskItem t = task(0);
    t.dueDate = QDate::currentDate().addDays(3).toString(Qt::ISODate);
    Subtask a;
    a.id = QStringLiteral("sub-a");
    a.title = QStringLiteral("Primera");
    a.parentTaskId = t.id;
    Subtask b = a;
    b.id = QStringLiteral("sub-b");
    b.title = QStringLiteral("Segunda");
    b.status = QStringLiteral("completed");
    t.subtasks = std::vector<Subtask>{a, b};
    controller->tasks = controller->tasks.replaced(0, t);
    controller->workflowLayout = QStringLiteral("list");
    first = entry("task", task(0).id);
    // The second task has no subtasks.
    for (std::size_t i = 1; i < controller->tasks.size() && second.id.isEmpty(); ++i)
      if (!task(i).subtasks || task(i).subtasks->empty()) {
        second = entry("task", task(i).id);
        secondIndex = i;
      }
    ASSERT_FALSE(second.id.isEmpty());
    group = entry("group", controller->groups[0].id);
  }
  void openList(int width = 1280, QSet<QString> hidden = {}) {
    controller->workflowHiddenColumns = std::move(hidden);
    openFlow({first, second, group}, width);
  }
  [[nodiscard]] bool inside(const QString& key, const QString& ancestor) const {
    QWidget* widget = find(key);
    QWidget* above = find(ancestor);
    return widget && above && above->isAncestorOf(widget);
  }

  WorkflowItem first;
  WorkflowItem second;
  WorkflowItem group;
  std::size_t secondIndex = 0;
  [[nodiscard]] bool groupProgress() const {
    return find(QStringLiteral("workflow-progress-group-") + group.id) ||
           find(QStringLiteral("workflow-progress-none-") + group.id);
  }
};

TEST(WorkflowRowCellsTest, ColumnsByWidthAndHiddenSet) {
  struct Case {
    double width;
    QSet<QString> hidden;
    bool group, progress, due, compactProgress, compactDue, titlePills;
  };
  const QString p = QStringLiteral("progress");
  const QString d = QStringLiteral("due");
  const std::vector<Case> cases = {
      {1280, {}, true, true, true, false, false, false},
      {1100, {}, true, true, true, false, false, false},
      {1099, {}, true, false, false, true, true, false},
      {1280, {p}, true, false, true, false, false, true},
      {1000, {p}, true, false, false, false, true, true},
      {1000, {p, d}, true, false, false, false, false, true},
      {1280, {QStringLiteral("group"), d}, false, true, false, false, false, false},
  };
  for (const Case& c : cases) {
    const WorkflowRowCells cells = workflowRowCells(c.width, c.hidden);
    SCOPED_TRACE(c.width);
    EXPECT_EQ(cells.group, c.group);
    EXPECT_EQ(cells.progress, c.progress);
    EXPECT_EQ(cells.due, c.due);
    EXPECT_EQ(cells.compactProgress, c.compactProgress);
    EXPECT_EQ(cells.compactDue, c.compactDue);
    EXPECT_EQ(cells.titlePills, c.titlePills);
  }
}

TEST_F(WorkflowRowsTest, CellsByWidthAndHiddenColumns) {
  struct Case {
    int width;
    QSet<QString> hidden;
    bool header, wide, groupCell, progressCell, dueCell, compactLine;
    int actionsWidth;
    QString actionsTitle;
  };
  const QString actions = QStringLiteral("Estado / Acciones");
  const std::vector<Case> cases = {
      {1280, {}, true, true, true, true, true, false, 124, actions},
      {1000, {}, true, true, true, false, false, true, 124, actions},
      {800, {}, true, true, true, false, false, true, 124, actions},
      {799, {}, false, false, false, false, false, false, 0, {}},
      {700, {}, false, false, false, false, false, false, 0, {}},
      {1280, {QStringLiteral("group"), QStringLiteral("status")}, true, true, false, true, true, false, 64,
       QStringLiteral("Acciones")},
      {1000, {QStringLiteral("progress"), QStringLiteral("due")}, true, true, true, false, false, false, 124, actions},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    openList(c.width, c.hidden);
    const QString id = first.id;
    EXPECT_EQ(shown(QStringLiteral("workflow-list-header")), c.header);
    EXPECT_EQ(shown(QStringLiteral("workflow-row-cells-") + id), c.wide);
    EXPECT_EQ(shown(QStringLiteral("workflow-row-narrow-") + id), !c.wide);
    EXPECT_EQ(shown(QStringLiteral("workflow-row-group-") + id), c.groupCell);
    EXPECT_EQ(c.header && shown(QStringLiteral("workflow-list-header-group")), c.groupCell);
    EXPECT_EQ(c.header && shown(QStringLiteral("workflow-list-header-progress")), c.progressCell);
    EXPECT_EQ(c.header && shown(QStringLiteral("workflow-list-header-due")), c.dueCell);
    EXPECT_EQ(shown(QStringLiteral("workflow-row-compact-") + id), c.compactLine);
    if (c.wide) {
      // Progress and deadline sit in their own cells, or under the title when compact.
      const QString progress = QStringLiteral("workflow-row-progress-") + id;
      EXPECT_EQ(shown(progress) && !inside(progress, QStringLiteral("workflow-row-body-") + id), c.progressCell);
      EXPECT_EQ(shown(QStringLiteral("workflow-row-due-") + id) &&
                    !inside(QStringLiteral("workflow-row-due-") + id, QStringLiteral("workflow-row-body-") + id),
                c.dueCell);
      if (c.compactLine) {
        EXPECT_TRUE(inside(progress, QStringLiteral("workflow-row-compact-") + id));
        EXPECT_TRUE(find(QStringLiteral("workflow-row-compact-") + id)->findChild<QWidget*>(
            QStringLiteral("workflow-row-due-") + id));
      }
      EXPECT_EQ(find(QStringLiteral("workflow-row-actions-") + id)->width(), c.actionsWidth);
      EXPECT_EQ(find<DvLabel>(QStringLiteral("workflow-list-header-actions"))->text(), c.actionsTitle);
      // The header's columns stand over the row's cells.
      if (c.groupCell) {
        QWidget* cell = find(QStringLiteral("workflow-row-group-") + id);
        QWidget* head = find(QStringLiteral("workflow-list-header-group"));
        EXPECT_EQ(cell->mapTo(screen.get(), QPoint(0, 0)).x(), head->mapTo(screen.get(), QPoint(0, 0)).x());
      }
      QWidget* actionsCell = find(QStringLiteral("workflow-row-actions-") + id);
      QWidget* actionsHead = find(QStringLiteral("workflow-list-header-actions"));
      EXPECT_EQ(actionsCell->mapTo(screen.get(), QPoint(actionsCell->width(), 0)).x(),
                actionsHead->mapTo(screen.get(), QPoint(actionsHead->width(), 0)).x());
      if (c.dueCell) {
        // The deadline pill is its cell: drawn at its own width at the cell's left.
        QWidget* due = find(QStringLiteral("workflow-row-due-") + id);
        ASSERT_LT(due->sizeHint().width(), due->width());
        QImage image(due->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        due->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        EXPECT_GT(qAlpha(image.pixel(4, due->height() / 2)), 0);
        EXPECT_EQ(qAlpha(image.pixel(due->sizeHint().width() + 2, due->height() / 2)), 0);
        EXPECT_EQ(qAlpha(image.pixel(due->width() - 2, due->height() / 2)), 0);
      }
    } else {
      // Narrow: the deadline and progress join the chips under the title.
      EXPECT_TRUE(inside(QStringLiteral("workflow-row-due-") + id, QStringLiteral("workflow-row-chips-") + id));
      EXPECT_TRUE(inside(QStringLiteral("workflow-row-progress-") + id, QStringLiteral("workflow-row-chips-") + id));
      EXPECT_TRUE(inside(QStringLiteral("workflow-progress-task-") + id, QStringLiteral("workflow-row-chips-") + id));
    }
    screen.reset();
  }
}

// Under the title of a compact row, a task without subtasks has no progress:
// its deadline stands first on the line, not past an empty cell.
TEST_F(WorkflowRowsTest, ACompactRowWithoutProgressShowsItsDeadlineFirst) {
  TaskItem plain = task(secondIndex);
  plain.dueDate = QDate::currentDate().addDays(-2).toString(Qt::ISODate);
  controller->tasks = controller->tasks.replaced(secondIndex, plain);
  openList(1000);
  const QString id = second.id;
  QWidget* line = find(QStringLiteral("workflow-row-compact-") + id);
  QWidget* due = find(QStringLiteral("workflow-row-due-") + id);
  ASSERT_TRUE(line && due);
  EXPECT_EQ(due->mapTo(line, QPoint(0, 0)).x(), 0);
  // The task with subtasks keeps its progress first and its deadline after it.
  QWidget* progress = find(QStringLiteral("workflow-row-progress-") + first.id);
  QWidget* firstDue = find(QStringLiteral("workflow-row-due-") + first.id);
  ASSERT_TRUE(progress && firstDue);
  EXPECT_GT(firstDue->mapTo(screen.get(), QPoint(0, 0)).x(), progress->mapTo(screen.get(), QPoint(0, 0)).x());
}

TEST_F(WorkflowRowsTest, NarrowRowsShowProgressByTypeAndHiddenColumns) {
  // A task with subtasks shows its progress even with "progress" hidden; a group only without.
  openList(700, {QStringLiteral("progress"), QStringLiteral("tags"), QStringLiteral("group")});
  EXPECT_TRUE(find(QStringLiteral("workflow-progress-task-") + first.id));
  EXPECT_FALSE(groupProgress());
  EXPECT_FALSE(find(QStringLiteral("workflow-row-group-") + first.id));
  // A task without subtasks still has its signal pill there.
  EXPECT_TRUE(find(QStringLiteral("workflow-ai-signal-") + second.id));
  EXPECT_FALSE(find(QStringLiteral("workflow-progress-task-") + second.id));
  screen.reset();
  openList(700);
  EXPECT_TRUE(groupProgress());
}

TEST_F(WorkflowRowsTest, TheFrameByPositionAndSelection) {
  for (const int width : {1280, 700}) {
    SCOPED_TRACE(width);
    openList(width);
    screen->workflowSelection() = {workflowRef(second)};
    resync();
    QWidget* top = find(rowKey(first));
    QWidget* selected = find(rowKey(second));
    QWidget* plain = find(rowKey(group));
    ASSERT_TRUE(top && selected && plain);
    for (QWidget* row : {top, selected, plain}) EXPECT_GE(row->height(), 48);
    const DravelPalette& palette = DravelPalette::of(screen.get());
    const QImage topImage = top->grab().toImage();
    const QImage selectedImage = selected->grab().toImage();
    const QImage plainImage = plain->grab().toImage();
    const int mid = top->width() / 2;
    // The row line above every row but the first.
    const QRgb line = palette.rowLine().rgb();
    EXPECT_NE(topImage.pixel(mid, 0), line);
    EXPECT_EQ(plainImage.pixel(mid, 0), line);
    EXPECT_EQ(selectedImage.pixel(mid, 0), line);
    // The selection's soft accent fills the row; the others show the surface behind.
    const QPoint inset(2, selected->height() / 2);
    EXPECT_NE(selectedImage.pixel(inset), plainImage.pixel(inset));
    EXPECT_EQ(topImage.pixel(inset), plainImage.pixel(inset));
    // Insets: 12 wide, 8 narrow, 4 above.
    QWidget* content = top->findChild<QWidget*>(width >= 800 ? QStringLiteral("workflow-row-cells-") + first.id
                                                              : QStringLiteral("workflow-row-narrow-") + first.id);
    ASSERT_TRUE(content);
    EXPECT_EQ(content->geometry().topLeft(), QPoint(width >= 800 ? 12 : 8, 4));
    screen.reset();
  }
}

TEST_F(WorkflowRowsTest, KeysAndASyncThatKeepsUnchangedRows) {
  openList();
  QWidget* holder = find(QStringLiteral("wf-task:") + first.id);
  ASSERT_TRUE(holder);
  EXPECT_TRUE(holder->findChild<QWidget*>(rowKey(first)));
  EXPECT_TRUE(find(QStringLiteral("wf-group:") + group.id));
  // Rows and header share the page's one surface and lazy column.
  auto* list = find<WorkflowListSurface>(QStringLiteral("workflow-list"));
  ASSERT_TRUE(list);
  EXPECT_TRUE(qobject_cast<DvLazyColumn*>(list->rows()));
  // Guarded: a row made again can take the old one's address.
  QPointer<QWidget> kept = find(rowKey(first));
  // A rename keeps the row and changes its title where it stands; a status change makes it again.
  TaskItem changed = task(secondIndex);
  changed.title = QStringLiteral("Otro título");
  controller->tasks = controller->tasks.replaced(secondIndex, changed);
  WorkflowItem renamed = controller->workflowItems[1];
  ASSERT_EQ(renamed.id, changed.id);
  renamed.title = changed.title;
  controller->workflowItems = controller->workflowItems.replaced(1, renamed);
  QWidget* renamedRow = find(rowKey(renamed));
  resync();
  EXPECT_EQ(find(rowKey(first)), kept);
  EXPECT_EQ(find(rowKey(renamed)), renamedRow);
  EXPECT_EQ(screen->workflowView()->cardsMadeLastSync(), 0);
  auto* title = find<DvAiText>(QStringLiteral("workflow-title-") + changed.id);
  ASSERT_TRUE(title);
  EXPECT_EQ(title->text(), changed.title);
  changed.status = QStringLiteral("completed");
  controller->tasks = controller->tasks.replaced(secondIndex, changed);
  resync();
  EXPECT_EQ(find(rowKey(first)), kept);
  // The row and its group's progress.
  EXPECT_EQ(screen->workflowView()->cardsMadeLastSync(), changed.groupId == group.id ? 2 : 1);
  // A hidden column is read by every row.
  controller->workflowHiddenColumns = {QStringLiteral("tags")};
  resync();
  EXPECT_EQ(screen->workflowView()->cardsMadeLastSync(), 3);
  EXPECT_NE(find(rowKey(first)), kept.data());
  // Back to cards: no row is left.
  controller->workflowLayout = QStringLiteral("cards");
  resync();
  EXPECT_FALSE(find(rowKey(first)));
  EXPECT_FALSE(find(QStringLiteral("workflow-list")));
  EXPECT_TRUE(find(QStringLiteral("workflow-card-task:") + first.id));
}

TEST_F(WorkflowRowsTest, TheSubtaskListUnderTheTitleIsKeptAcrossRebuilds) {
  openList();
  auto* list = find<ZenSubtasks>(QStringLiteral("zen-subtasks-host-") + first.id);
  ASSERT_TRUE(list);
  EXPECT_FALSE(list->open());
  EXPECT_GT(list->leftIndent(), 0);
  auto* cells = find<ZenAnchoredRow>(QStringLiteral("workflow-row-cells-") + first.id);
  ASSERT_TRUE(cells);
  EXPECT_TRUE(cells->gap());
  EXPECT_TRUE(cells->line());
  EXPECT_TRUE(cells->inside(list, find(QStringLiteral("workflow-row-body-") + first.id)));
  auto* chevron = find(QStringLiteral("workflow-row-line-") + first.id)->findChild<ZenSubtasksChevron*>();
  ASSERT_TRUE(chevron);
  ASSERT_TRUE(chevron->button());
  // A tap on the chevron opens the list: the same list and chevron, now open.
  chevron->button()->activate();
  settle();
  EXPECT_EQ(find<ZenSubtasks>(QStringLiteral("zen-subtasks-host-") + first.id), list);
  EXPECT_TRUE(list->open());
  EXPECT_EQ(find(QStringLiteral("workflow-row-line-") + first.id)->findChild<ZenSubtasksChevron*>(), chevron);
  // The row grows with the open list, and no more: the new height reaches the column.
  settle();
  // Each wrapper without a layout passes the new size on in a turn of its own.
  const auto cellsNow = [&] { return find<ZenAnchoredRow>(QStringLiteral("workflow-row-cells-") + first.id); };
  EXPECT_TRUE(waitUntil([&] {
    ZenAnchoredRow* open = cellsNow();
    return open && open->height() == open->heightForWidth(open->width()) &&
           find(rowKey(first))->height() == open->height() + 8;
  }));
  EXPECT_EQ(find(QStringLiteral("workflow-row-body-") + first.id)->height(), 24 + list->height());
  // A task without subtasks keeps an inert slot of the chevron's width.
  auto* slot = find(QStringLiteral("workflow-row-line-") + second.id)->findChild<ZenSubtasksChevron*>();
  ASSERT_TRUE(slot);
  EXPECT_FALSE(slot->button());
  // Narrow rows take the list without indent.
  resizeTo(700);
  resync();
  auto* narrow = find<ZenSubtasks>(QStringLiteral("zen-subtasks-host-") + first.id);
  ASSERT_TRUE(narrow);
  EXPECT_EQ(narrow->leftIndent(), 0);
  EXPECT_TRUE(narrow->open());
}

TEST_F(WorkflowRowsTest, ADropOnARowsUpperOrLowerHalf) {
  openList();
  auto* row = find(QStringLiteral("workflow-row-host-") + group.id);
  ASSERT_TRUE(row);
  auto* drop = row->findChild<WorkflowDrop*>();
  ASSERT_TRUE(drop);
  // What the row hands on, recorded in place of the move.
  QStringList drops;
  drop->setEnabled(true);
  drop->setOnDrop([&](const WorkflowRef& ref, bool after) {
    drops << ref.itemId + (after ? QStringLiteral(":after") : QStringLiteral(":before"));
  });
  auto* handle = new QWidget(screen.get());
  handle->setGeometry(4, 300, 30, 30);
  handle->show();
  QPixmap image(60, 20);
  image.fill(Qt::blue);
  new WorkflowDragSource(handle, workflowRef(first), image);
  const int h = row->height();
  const int half = (h + 1) / 2;
  // Grabbed 5 in: the image's corner lies 5 above the pointer.
  for (const int corner : {half - 1, half}) {
    DragDriver pointer(screen.get());
    pointer.press(handle, {5, 5});
    pointer.moveTo(row, {30, corner + 5});
    ASSERT_TRUE(WorkflowDrag::of(screen.get()).active());
    // The drag starts on the way: a last move finds the row from where the pointer rests.
    pointer.moveTo(row, {40, corner + 5}, 1);
    EXPECT_TRUE(drop->highlighted());
    pointer.release(row, {40, corner + 5});
  }
  EXPECT_EQ(drops, (QStringList{first.id + QStringLiteral(":before"), first.id + QStringLiteral(":after")}));
}

class WorkflowRowsServerTest : public WorkspaceServerFixture {};

TEST_F(WorkflowRowsServerTest, TheTitleCarriesTheSignalPillsOnlyWhileProgressIsHidden) {
  ASSERT_TRUE(waitUntil([&] { return !controller->taskSignals().loading(); }));
  const QString id = taskId(0);
  WorkflowItem e = entry("task", id);
  controller->workflowItems = RowList<WorkflowItem>::of({e});
  controller->workflowLayout = QStringLiteral("list");
  screen->session().fields().view = 1;
  putTaskSignal(server, userId,
                Json{{"id", "sig-1"}, {"taskId", id.toStdString()}, {"kind", "blocked"}, {"message", "Sin acceso"}});
  ASSERT_TRUE(waitUntil([&] { return !controller->taskSignals().signalsForTask(id).empty(); }));
  const auto title = [&] { return screen->findChild<DvAiSignalTitle*>(QStringLiteral("workflow-row-title-") + id); };
  screen->sync();
  ASSERT_TRUE(waitUntil([&] { return title() != nullptr; }));
  EXPECT_EQ(title()->chips(), nullptr);
  EXPECT_TRUE(screen->findChild<QWidget*>(QStringLiteral("workflow-ai-signal-") + id));
  controller->workflowHiddenColumns = {QStringLiteral("progress")};
  screen->sync();
  ASSERT_TRUE(waitUntil([&] { return title() && title()->chips(); }));
  EXPECT_TRUE(title()->chips()->hasSignals());
  EXPECT_FALSE(screen->findChild<QWidget*>(QStringLiteral("workflow-ai-signal-") + id));
}

}  // namespace
}  // namespace dravel::test
