// The controls a workflow card shares with the rows: the handle, the menus,
// the section move, the long press and the hand-over of a selection to the
// bulk menu, on the demo controller.
#include "app/presentation/features/workflow/workflow_entry_controls.h"

#include <QContextMenuEvent>
#include <QKeyEvent>

#include "app/presentation/features/workflow/workflow_drag.h"
#include "app/presentation/features/workflow/workflow_operations.h"
#include "app/presentation/features/workflow/workflow_view.h"
#include "app/presentation/features/workflow/zen_subtasks.h"
#include "app/ui/controls/dv_button.h"
#include "app/ui/drag/dv_drag_manager.h"
#include "app/ui/overlays/dv_menu.h"
#include "app/ui/overlays/dv_overlay.h"
#include "tests/presentation/features/workflow/workflow_screen_fixture.h"
#include "tests/presentation/features/workflow/workflow_test_entries.h"
#include "tests/support/log_capture.h"
#include "tests/ui/drag/drag_driver.h"
#include "tests/ui/overlays/menu_driver.h"

namespace dravel::test {
namespace {

// A host of its own, for the controls asked directly.
class FlowHost final : public WorkflowViewHost {
 public:
  explicit FlowHost(DravelController& controller) : _controller(controller) {}
  DravelController& controller() override { return _controller; }
  QSet<WorkflowRef>& workflowSelection() override { return selection; }
  WorkflowGroupFilter workflowFilter() override { return {}; }
  void setWorkflowFilter(const WorkflowGroupFilter&) override {}
  QSet<QString>& workflowLeaving() override { return _leaving; }
  bool zen() const override { return false; }
  int zenLimit() const override { return 3; }
  double windowWidth() const override { return width; }
  double topInset() const override { return 0; }
  double bottomReserve() const override { return 0; }
  double navInset() const override { return 0; }
  bool userDragging() const override { return false; }
  void rebuild() override { ++rebuilds; }
  void clickTask(const TaskItem&, std::function<void()>) override {}
  void openFocus(const QString&, const std::optional<QString>&, bool) override {}
  void openDocumentTab(const TaskDocument&) override {}
  void showDocumentReader(const TaskDocument&) override {}
  std::function<void(QWidget*, const QString&, const QString&)> notes() const override { return {}; }
  std::function<void()> reviewAction() override { return {}; }

  QSet<WorkflowRef> selection;
  double width = 1280;
  int rebuilds = 0;

 private:
  DravelController& _controller;
  QSet<QString> _leaving;
};

// The ids of a menu's entries, with whether each is enabled ("up" or "up:off").
QStringList ids(const std::vector<DvMenuItem>& items) {
  QStringList out;
  for (const DvMenuItem& item : items) {
    if (item.kind == DvMenuKind::divider) {
      if (out.isEmpty() || out.last() != QLatin1String("-")) out << QStringLiteral("-");
      continue;
    }
    if (item.kind == DvMenuKind::heading) continue;
    out << item.id + (item.enabled ? QString() : QStringLiteral(":off"));
  }
  return out;
}

QStringList headings(const std::vector<DvMenuItem>& items) {
  QStringList out;
  for (const DvMenuItem& item : items)
    if (item.kind == DvMenuKind::heading) out << item.label;
  return out;
}

// Records the keys that reach a widget.
class KeySpy final : public QObject {
 public:
  explicit KeySpy(QWidget* widget) { widget->installEventFilter(this); }
  QList<int> keys;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::KeyPress) keys << static_cast<QKeyEvent*>(event)->key();
    return false;
  }
};

class WorkflowEntryControlsTest : public WorkflowScreenFixture {
 protected:
  [[nodiscard]] QWidget* surface(const WorkflowItem& e) const {
    return find(QStringLiteral("workflow-card-") + e.workflowType + QLatin1Char(':') + e.id);
  }
  // A press held past the long-press delay on the card's free corner.
  void longPress(const WorkflowItem& e) {
    QPointer<QWidget> card = surface(e);
    ASSERT_NE(card, nullptr);
    QTest::mousePress(card, Qt::LeftButton, {}, QPoint(6, 6));
    clock.advance(DvPressable::kLongPressMs);
    settle();
    // A toggle makes the card again: the old one hears no release.
    if (card) QTest::mouseRelease(card, Qt::LeftButton, {}, QPoint(6, 6));
    settle();
  }
  [[nodiscard]] DvMenuPanel* menu() const { return openMenuPanel(screen.get()); }
  void closeMenus() {
    for (int i = 0; i < 4; ++i) {
      if (DvRoute* route = DvOverlayStack::of(screen.get())->top()) route->dismiss();
      settle();
    }
  }
};

TEST_F(WorkflowEntryControlsTest, LongPressRule) {
  const WorkflowItem a = entry("task", task(0).id);
  const WorkflowItem b = entry("task", task(1).id);
  const WorkflowItem unloaded = entry("task", QStringLiteral("not-loaded"));
  ASSERT_FALSE(controller->documents.empty());
  const WorkflowItem doc = entry("document", controller->documents[0].id);
  enum class Outcome { bulk, task, toggled };
  struct Case {
    const char* name;
    WorkflowItem pressed;
    std::vector<WorkflowItem> selected;
    Outcome outcome;
  };
  const std::vector<Case> cases = {
      {"two selected with this one: the bulk menu", a, {a, b}, Outcome::bulk},
      {"nothing selected: the task menu", a, {}, Outcome::task},
      {"only this one selected: toggles it off", a, {a}, Outcome::toggled},
      {"others selected but not this one: toggles it on", a, {b, doc}, Outcome::toggled},
      {"a document always toggles", doc, {}, Outcome::toggled},
      {"a document among selected ones still toggles", doc, {a, doc}, Outcome::toggled},
      {"an unloaded task toggles", unloaded, {}, Outcome::toggled},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    openFlow({a, b, unloaded, doc});
    QSet<WorkflowRef> before;
    for (const WorkflowItem& e : c.selected) before.insert(workflowRef(e));
    screen->workflowSelection() = before;
    resync();
    longPress(c.pressed);
    DvMenuPanel* panel = menu();
    QSet<WorkflowRef> toggled = before;
    if (!toggled.remove(workflowRef(c.pressed))) toggled.insert(workflowRef(c.pressed));
    switch (c.outcome) {
      case Outcome::bulk:
        ASSERT_NE(panel, nullptr);
        EXPECT_TRUE(headings(panel->entries()).contains(QStringLiteral("2 tareas seleccionadas")));
        EXPECT_EQ(screen->workflowSelection(), before);
        break;
      case Outcome::task: {
        ASSERT_NE(panel, nullptr);
        const QStringList shown = ids(panel->entries());
        EXPECT_TRUE(shown.contains(QStringLiteral("openTab")));
        EXPECT_TRUE(shown.contains(QStringLiteral("openWindow")));
        EXPECT_TRUE(shown.contains(QStringLiteral("select")));
        // The section move comes as the caller's entry.
        EXPECT_TRUE(shown.contains(QStringLiteral("extra:0")));
        EXPECT_EQ(screen->workflowSelection(), before);
        break;
      }
      case Outcome::toggled:
        EXPECT_EQ(panel, nullptr);
        EXPECT_EQ(screen->workflowSelection(), toggled);
        break;
    }
    closeMenus();
  }
}

TEST_F(WorkflowEntryControlsTest, TheTaskMenuOpensOnASecondaryClickOnLoadedTasksOnly) {
  const WorkflowItem a = entry("task", task(0).id);
  const WorkflowItem doc = entry("document", controller->documents[0].id);
  for (const int width : {1280, 600}) {
    SCOPED_TRACE(width);
    openFlow({a, doc}, width);
    QContextMenuEvent onDoc(QContextMenuEvent::Mouse, QPoint(6, 6), surface(doc)->mapToGlobal(QPoint(6, 6)));
    QApplication::sendEvent(surface(doc), &onDoc);
    settle();
    EXPECT_EQ(menu(), nullptr);
    // Only this task selected: the task menu all the same, marked as selected.
    screen->workflowSelection() = {workflowRef(a)};
    resync();
    QContextMenuEvent onTask(QContextMenuEvent::Mouse, QPoint(6, 6), surface(a)->mapToGlobal(QPoint(6, 6)));
    QApplication::sendEvent(surface(a), &onTask);
    settle();
    ASSERT_NE(menu(), nullptr);
    const std::vector<DvMenuItem> entries = menu()->entries();
    // No task tabs below 640; the window opener always, with Alt.
    EXPECT_EQ(ids(entries).contains(QStringLiteral("openTab")), width >= 640);
    bool unselect = false;
    for (const DvMenuItem& item : entries) {
      if (item.id == QLatin1String("openWindow")) EXPECT_TRUE(item.shortcut.contains(QStringLiteral("Alt")));
      unselect = unselect || item.label == QStringLiteral("Quitar de la selección");
    }
    EXPECT_TRUE(unselect);
    closeMenus();
  }
}

TEST_F(WorkflowEntryControlsTest, BulkSelectionOfTasksInFlowOrderWithOthersCounted) {
  const WorkflowItem a = entry("task", task(0).id);
  const WorkflowItem b = entry("task", task(1).id);
  const WorkflowItem unloaded = entry("task", QStringLiteral("not-loaded"));
  const WorkflowItem group = entry("group", controller->groups[0].id);
  controller->workflowItems = RowList<WorkflowItem>::of({b, unloaded, group, a});
  FlowHost host(*controller);
  auto view = std::make_unique<QWidget>();
  WorkflowOperations operations(host, view.get());
  const WorkflowEntryContext c{host, operations, view.get()};
  host.selection = {workflowRef(a)};
  EXPECT_FALSE(workflowBulkSelection(c, a).has_value());
  host.selection = {workflowRef(b), workflowRef(group)};
  EXPECT_FALSE(workflowBulkSelection(c, a).has_value());

  host.selection = {workflowRef(a), workflowRef(b), workflowRef(unloaded)};
  std::optional<TaskBulkSelection> bulk = workflowBulkSelection(c, a);
  ASSERT_TRUE(bulk.has_value());
  ASSERT_EQ(bulk->tasks.size(), 2u);
  EXPECT_EQ(bulk->tasks[0].id, b.id);
  EXPECT_EQ(bulk->tasks[1].id, a.id);
  EXPECT_EQ(bulk->otherCount, 1);
  ASSERT_EQ(bulk->extras.size(), 1u);
  EXPECT_EQ(bulk->extras[0].label, QStringLiteral("Mover a En el radar"));

  // The trashed tasks leave the selection; a group with the same id stays.
  WorkflowItem sameId = entry("group", a.id);
  host.selection.insert(workflowRef(sameId));
  bulk->onRemoved({a.id});
  EXPECT_EQ(host.selection, (QSet<WorkflowRef>{workflowRef(b), workflowRef(unloaded), workflowRef(sameId)}));
  // Once the view is gone the callback leaves the selection alone.
  view.reset();
  bulk->onRemoved({b.id});
  EXPECT_TRUE(host.selection.contains(workflowRef(b)));
}

TEST_F(WorkflowEntryControlsTest, ThreeSelectedWithOneUnloadedHandTwoTasksAndACountOfOne) {
  const WorkflowItem a = entry("task", task(0).id);
  const WorkflowItem b = entry("task", task(1).id);
  const WorkflowItem unloaded = entry("task", QStringLiteral("not-loaded"));
  openFlow({a, b, unloaded});
  screen->workflowSelection() = {workflowRef(a), workflowRef(b), workflowRef(unloaded)};
  resync();
  longPress(b);
  ASSERT_NE(menu(), nullptr);
  const QStringList shown = headings(menu()->entries());
  EXPECT_TRUE(shown.contains(QStringLiteral("2 tareas seleccionadas")));
  EXPECT_TRUE(shown.contains(QStringLiteral("Solo tareas · 1 elemento más sin cambios")));
}

TEST_F(WorkflowEntryControlsTest, MenuEntriesAndTheirEnabling) {
  const WorkflowItem watched = entry("task", task(0).id, WorkflowSection::watch);
  const WorkflowItem focused = entry("task", task(1).id);
  controller->workflowItems = RowList<WorkflowItem>::of({watched, focused});
  FlowHost host(*controller);
  QWidget view;
  WorkflowOperations operations(host, &view);
  const WorkflowEntryContext c{host, operations, &view};
  struct Case {
    const char* name;
    int index;
    int count;
    bool busy;
    bool watch;
    QStringList row;
    QStringList narrow;
  };
  const std::vector<Case> cases = {
      {"first of three",
       0,
       3,
       false,
       true,
       {"notes", "-", "section", "up:off", "down", "-", "remove"},
       {"notes", "-", "up:off", "down"}},
      {"middle",
       1,
       3,
       false,
       true,
       {"notes", "-", "section", "up", "down", "-", "remove"},
       {"notes", "-", "up", "down"}},
      {"last",
       2,
       3,
       false,
       true,
       {"notes", "-", "section", "up", "down:off", "-", "remove"},
       {"notes", "-", "up", "down:off"}},
      {"alone",
       0,
       1,
       false,
       true,
       {"notes", "-", "section", "up:off", "down:off", "-", "remove"},
       {"notes", "-", "up:off", "down:off"}},
      {"while a workflow action runs",
       1,
       3,
       true,
       true,
       {"notes", "-", "section:off", "up:off", "down:off", "-", "remove:off"},
       {"notes", "-", "up:off", "down:off"}},
      {"without the watch section",
       1,
       3,
       false,
       false,
       {"notes", "-", "up", "down", "-", "remove"},
       {"notes", "-", "up", "down"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    controller->workflowBusy = k.busy;
    controller->_workflowWatchEnabled = k.watch;
    EXPECT_EQ(ids(dvMenuEntries(workflowMenuItems(c, focused, k.index, k.count))), k.row);
    EXPECT_EQ(ids(dvMenuEntries(workflowMobileMenuItems(c, k.index, k.count))), k.narrow);
    EXPECT_EQ(workflowSectionExtras(c, focused).size(), k.watch ? 1u : 0u);
  }
  controller->workflowBusy = false;
  controller->_workflowWatchEnabled = true;
  // The section entry names the other section.
  EXPECT_EQ(workflowMenuItems(c, watched, 0, 1)[2].label, QStringLiteral("Mover a En curso"));
  EXPECT_EQ(workflowMenuItems(c, focused, 0, 1)[2].label, QStringLiteral("Mover a En el radar"));
}

TEST_F(WorkflowEntryControlsTest, CardsOpenTheirMenusWithTheEntriesOfTheirWidth) {
  const WorkflowItem a = entry("task", task(0).id);
  const WorkflowItem b = entry("task", task(1).id);
  for (const int width : {1280, 600}) {
    SCOPED_TRACE(width);
    openFlow({a, b}, width);
    const bool wide = width >= 640;
    EXPECT_EQ(find(QStringLiteral("workflow-menu-") + a.id) != nullptr, wide);
    EXPECT_EQ(find(QStringLiteral("workflow-mobile-menu-") + a.id) != nullptr, !wide);
    EXPECT_NE(find(QStringLiteral("workflow-remove-") + a.id), nullptr);
    QWidget* handle = find(QStringLiteral("workflow-handle-") + a.id);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(handle->size(), wide ? QSize(28, 28) : QSize(40, 28));
    auto* button = find<DvIconButton>(
        (wide ? QStringLiteral("workflow-menu-") : QStringLiteral("workflow-mobile-menu-")) + b.id);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->toolTip(), QStringLiteral("Acciones de ") + b.title);
    QTest::mouseClick(button, Qt::LeftButton);
    settle();
    ASSERT_NE(menu(), nullptr);
    const QStringList shown = ids(menu()->entries());
    EXPECT_TRUE(shown.contains(QStringLiteral("up")));
    EXPECT_TRUE(shown.contains(QStringLiteral("down:off")));
    EXPECT_EQ(shown.contains(QStringLiteral("remove")), wide);
    closeMenus();
  }
}

TEST_F(WorkflowEntryControlsTest, AltArrowsOnTheHandleAreTakenOnlyWhileTheFlowMayChange) {
  const WorkflowItem a = entry("task", task(0).id);
  const WorkflowItem b = entry("task", task(1).id);
  struct Case {
    const char* name;
    bool busy;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    bool passedOn;
  };
  const std::vector<Case> cases = {
      {"Alt+Up while enabled", false, Qt::Key_Up, Qt::AltModifier, false},
      {"Alt+Down while enabled", false, Qt::Key_Down, Qt::AltModifier, false},
      {"Up without Alt", false, Qt::Key_Up, Qt::NoModifier, true},
      {"Alt+Left", false, Qt::Key_Left, Qt::AltModifier, true},
      {"Alt+Up while disabled", true, Qt::Key_Up, Qt::AltModifier, true},
  };
  openFlow({a, b});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    controller->workflowBusy = c.busy;
    resync();
    QWidget* handle = find(QStringLiteral("workflow-handle-") + b.id);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(handle->toolTip(),
              c.busy ? QStringLiteral("Ordenación no disponible")
                     : QStringLiteral("Reordenar ") + b.title + QStringLiteral(". Alt y flechas para mover"));
    KeySpy spy(handle->parentWidget());
    handle->setFocus();
    QTest::keyClick(handle, c.key, c.modifiers);
    EXPECT_EQ(spy.keys.contains(c.key), c.passedOn);
  }
  controller->workflowBusy = false;
}

TEST_F(WorkflowEntryControlsTest, TheHandleDragsTheEntryOntoACardOnlyWhileEnabled) {
  const WorkflowItem a = entry("task", task(0).id);
  const WorkflowItem b = entry("task", task(1).id);
  openFlow({a, b});
  QWidget* handle = find(QStringLiteral("workflow-handle-") + a.id);
  QWidget* target = find(workflowEntryKey(b));
  ASSERT_NE(handle, nullptr);
  ASSERT_NE(target, nullptr);
  auto* drop = target->findChild<WorkflowDrop*>(QString(), Qt::FindDirectChildrenOnly);
  ASSERT_NE(drop, nullptr);
  DvDragManager* manager = DvDragManager::of(screen.get());
  {
    DragDriver pointer(screen.get());
    pointer.press(handle, {14, 14});
    pointer.moveTo(target, {40, target->height() - 10});
    ASSERT_TRUE(manager->active());
    EXPECT_TRUE(WorkflowDrag::of(screen.get()).active());
    const WorkflowRef* carried = manager->payload()->as<WorkflowRef>();
    ASSERT_NE(carried, nullptr);
    EXPECT_EQ(*carried, workflowRef(a));
    // The raised card rides along; the handle stays dimmed in place.
    ASSERT_NE(manager->feedback(), nullptr);
    EXPECT_GT(manager->feedback()->width(), 200);
    EXPECT_DOUBLE_EQ(handle->property("opacity").toDouble(), 0.4);
    EXPECT_TRUE(drop->highlighted());
    // Whether it lands after the card is read from the image's corner.
    const QPoint corner = target->mapFromGlobal(manager->feedback()->mapToGlobal(QPoint(0, 0)));
    EXPECT_TRUE(workflowDropAfter(corner.y(), target->height()));
    pointer.releaseHere();
  }
  EXPECT_FALSE(manager->active());
  EXPECT_FALSE(WorkflowDrag::of(screen.get()).active());
  EXPECT_DOUBLE_EQ(handle->property("opacity").toDouble(), 1.0);

  // While a workflow action runs nothing is dragged and the cards take nothing.
  controller->workflowBusy = true;
  resync();
  handle = find(QStringLiteral("workflow-handle-") + a.id);
  DragDriver pointer(screen.get());
  pointer.press(handle, {14, 14});
  pointer.moveTo(target, {40, 10});
  EXPECT_FALSE(WorkflowDrag::of(screen.get()).active());
  EXPECT_FALSE(drop->highlighted());
  pointer.releaseHere();
  controller->workflowBusy = false;
}

TEST_F(WorkflowEntryControlsTest, CardsShowTheSubtaskChevronAndListBesideTheTitle) {
  // The list's own effect paints inside the card without a second painter on one device.
  LogCapture log;
  // A task with two subtasks, one in the trash.
  TaskItem withSubtasks = task(0);
  Subtask kept;
  kept.id = QStringLiteral("s1");
  kept.title = QStringLiteral("Primera");
  kept.status = QStringLiteral("pending");
  kept.parentTaskId = withSubtasks.id;
  Subtask trashed = kept;
  trashed.id = QStringLiteral("s2");
  trashed.status = QStringLiteral("trash");
  withSubtasks.subtasks = std::vector<Subtask>{kept, trashed};
  controller->tasks = controller->tasks.replaced(0, withSubtasks);
  TaskItem without = task(1);
  without.subtasks = std::vector<Subtask>{trashed};
  controller->tasks = controller->tasks.replaced(1, without);
  const WorkflowItem a = entry("task", withSubtasks.id);
  const WorkflowItem b = entry("task", task(1).id);
  openFlow({a, b});
  EXPECT_NE(find(QStringLiteral("zen-subtasks-chevron-") + a.id), nullptr);
  EXPECT_EQ(find(QStringLiteral("zen-subtasks-chevron-") + b.id), nullptr);
  EXPECT_EQ(find(QStringLiteral("workflow-chevron-slot-") + a.id), nullptr);
  EXPECT_NE(find(QStringLiteral("zen-subtasks-host-") + a.id), nullptr);
  EXPECT_EQ(find(QStringLiteral("zen-subtasks-host-") + b.id), nullptr);
  auto* closed = find<ZenSubtasks>(QStringLiteral("zen-subtasks-host-") + a.id);
  EXPECT_FALSE(closed->open());
  // Unfolding it from the chevron opens the same list where it stands.
  QWidget* chevron = find(QStringLiteral("zen-subtasks-chevron-") + a.id);
  QTest::mouseClick(chevron, Qt::LeftButton, {}, QPoint(chevron->width() / 2, chevron->height() / 2));
  settle();
  resync();
  auto* again = find<ZenSubtasks>(QStringLiteral("zen-subtasks-host-") + a.id);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again, closed);
  EXPECT_TRUE(again->open());
  EXPECT_EQ(screen->workflowView()->cardsMadeLastSync(), 0);
  // The card is as high as its content with the list open, no higher.
  for (const QString& key :
       {QStringLiteral("workflow-card-task:") + a.id, QStringLiteral("workflow-ai-host-") + a.id}) {
    QWidget* w = find(key);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->height(), w->heightForWidth(w->width())) << qPrintable(key);
  }
  // With motion on, folding it runs the list closed over 220 ms.
  DvEnvironment::of(screen.get()).setReducedMotion(false);
  chevron = find(QStringLiteral("zen-subtasks-chevron-") + a.id);
  QTest::mouseClick(chevron, Qt::LeftButton, {}, QPoint(chevron->width() / 2, chevron->height() / 2));
  settle();
  resync();
  ASSERT_EQ(find<ZenSubtasks>(QStringLiteral("zen-subtasks-host-") + a.id), closed);
  clock.advance(110);
  settle();
  EXPECT_GT(closed->openValue(), 0.0);
  EXPECT_LT(closed->openValue(), 1.0);
  clock.advance(200);
  settle();
  EXPECT_TRUE(closed->dismissed());
  static_cast<void>(screen->grab());
  EXPECT_TRUE(log.startingWith(QStringLiteral("QPainter")).isEmpty()) << qPrintable(log.lines.join(u'\n'));
}

}  // namespace
}  // namespace dravel::test
