// The workflow list's live copies of tasks and documents, kept up to date one
// change at a time, against a walk of the whole flow from scratch.
#include <gtest/gtest.h>

#include <functional>

#include "app/platform/clock.h"
#include "tests/state/controller/demo_controller.h"

namespace dravel::test {
namespace {

constexpr int kTasks = 40;

QString taskName(int n) { return QStringLiteral("t%1").arg(n); }

TaskItem task(int n) {
  TaskItem made;
  made.id = taskName(n);
  made.userId = QStringLiteral("u");
  made.title = QStringLiteral("Tarea %1").arg(n);
  if (n % 3 == 0) made.groupId = QStringLiteral("g1");
  return made;
}

WorkflowItem entry(const QString& type, const QString& id, const QString& title) {
  WorkflowItem made;
  made.workflowType = type;
  made.id = id;
  made.title = title;
  return made;
}

// A flow of every second task, a document and a group, copied from older titles.
struct Lists {
  RowList<TaskItem> tasks;
  RowList<TaskDocument> documents;
  RowList<TaskGroup> groups;
  RowList<Sprint> sprints;
  RowList<WorkflowItem> flow;
};

Lists sampleLists() {
  Lists lists;
  std::vector<TaskItem> tasks;
  for (int n = 0; n < kTasks; ++n) tasks.push_back(task(n));
  lists.tasks = RowList<TaskItem>::of(std::move(tasks));
  TaskDocument document;
  document.id = QStringLiteral("d1");
  document.title = QStringLiteral("Acta");
  lists.documents = RowList<TaskDocument>::of({document});
  TaskGroup one;
  one.id = QStringLiteral("g1");
  one.title = QStringLiteral("Casa");
  TaskGroup two;
  two.id = QStringLiteral("g2");
  two.title = QStringLiteral("Oficina");
  lists.groups = RowList<TaskGroup>::of({one, two});
  std::vector<WorkflowItem> flow;
  for (int n = 0; n < kTasks; n += 2)
    flow.push_back(entry(QStringLiteral("task"), taskName(n), QStringLiteral("Antes %1").arg(n)));
  flow.insert(flow.begin() + 5, entry(QStringLiteral("document"), QStringLiteral("d1"), QStringLiteral("Viejo")));
  flow.push_back(entry(QStringLiteral("group"), QStringLiteral("g1"), QStringLiteral("Casa")));
  lists.flow = RowList<WorkflowItem>::of(std::move(flow));
  return lists;
}

class WorkflowCopiesTest : public ::testing::Test {
 public:
  void SetUp() override {
    controller = demoController(clock, QStringLiteral("u"));
    const Lists lists = sampleLists();
    controller->tasks = lists.tasks;
    controller->documents = lists.documents;
    controller->groups = lists.groups;
    controller->sprints = lists.sprints;
    controller->workflowItems = lists.flow;
    controller->_syncWorkflowCopies();
  }

  // The flow as a controller without any memory of earlier walks makes it from `flow`.
  [[nodiscard]] std::vector<WorkflowItem> rebuilt(const RowList<WorkflowItem>& flow) {
    auto fresh = demoController(clock, QStringLiteral("u"));
    fresh->tasks = RowList<TaskItem>::of(controller->tasks.values());
    fresh->documents = RowList<TaskDocument>::of(controller->documents.values());
    fresh->groups = RowList<TaskGroup>::of(controller->groups.values());
    fresh->sprints = RowList<Sprint>::of(controller->sprints.values());
    fresh->workflowItems = RowList<WorkflowItem>::of(flow.values());
    fresh->_syncWorkflowCopies();
    return fresh->workflowItems.values();
  }

  [[nodiscard]] std::size_t taskAt(const QString& id) const { return *controller->tasks.indexOf(id); }

  // A task changed as a live event changes it: the list, then the flow's entry, then the sync.
  void changeTask(const QString& id, const std::function<void(TaskItem&)>& edit, bool patched) {
    TaskItem next = controller->tasks[taskAt(id)];
    edit(next);
    controller->tasks = controller->tasks.replaced(taskAt(id), next);
    if (patched) controller->_patchWorkflowFromTask(next);
  }

  ManualClock clock;
  std::unique_ptr<DravelController> controller;
};

TEST_F(WorkflowCopiesTest, ChangesOneAtATimeGiveTheFlowAWalkFromScratchGives) {
  struct Step {
    const char* name;
    std::function<void(WorkflowCopiesTest&)> apply;
  };
  const auto rename = [](const QString& title) { return [title](TaskItem& t) { t.title = title; }; };
  const std::vector<Step> steps = {
      {"a rename through the live patch",
       [&](WorkflowCopiesTest& f) { f.changeTask(taskName(4), rename(QStringLiteral("Renombrada")), true); }},
      {"a rename seen only by the sync",
       [&](WorkflowCopiesTest& f) { f.changeTask(taskName(30), rename(QStringLiteral("Otra")), false); }},
      {"a status change",
       [](WorkflowCopiesTest& f) {
         f.changeTask(taskName(8), [](TaskItem& t) { t.status = QStringLiteral("completed"); }, true);
       }},
      {"a move to another group",
       [](WorkflowCopiesTest& f) {
         f.changeTask(taskName(6), [](TaskItem& t) { t.groupId = QStringLiteral("g2"); }, true);
       }},
      {"a change of a task outside the flow",
       [&](WorkflowCopiesTest& f) { f.changeTask(taskName(5), rename(QStringLiteral("Fuera")), true); }},
      {"a trash",
       [](WorkflowCopiesTest& f) {
         const QString gone = taskName(10);
         f.controller->trash = f.controller->trash.appended(f.controller->tasks[f.taskAt(gone)]);
         f.controller->tasks = f.controller->tasks.without([&](const TaskItem& t) { return t.id == gone; });
       }},
      {"a rename after the trash moved the later tasks",
       [&](WorkflowCopiesTest& f) { f.changeTask(taskName(20), rename(QStringLiteral("Movida")), true); }},
      {"an added task and entry",
       [](WorkflowCopiesTest& f) {
         TaskItem added = task(kTasks);
         added.title = QStringLiteral("Nueva");
         f.controller->tasks = f.controller->tasks.appended(added);
         f.controller->workflowItems = f.controller->workflowItems.appended(
             entry(QStringLiteral("task"), added.id, QStringLiteral("Vieja")));
       }},
      {"a removal in the flow with a rename behind it",
       [&](WorkflowCopiesTest& f) {
         f.controller->workflowItems = f.controller->workflowItems.without(
             [](const WorkflowItem& e) { return e.id == taskName(2); });
         f.changeTask(taskName(36), rename(QStringLiteral("Detrás")), true);
       }},
      {"a rename of the document",
       [](WorkflowCopiesTest& f) {
         TaskDocument document = f.controller->documents[0];
         document.title = QStringLiteral("Acta nueva");
         f.controller->documents = f.controller->documents.replaced(0, document);
       }},
      {"a rename of a group",
       [](WorkflowCopiesTest& f) {
         TaskGroup group = f.controller->groups[1];
         group.title = QStringLiteral("Trabajo");
         f.controller->groups = f.controller->groups.replaced(1, group);
       }},
      {"two renames in a row before one sync",
       [&](WorkflowCopiesTest& f) {
         f.changeTask(taskName(12), rename(QStringLiteral("Uno")), true);
         f.changeTask(taskName(12), rename(QStringLiteral("Dos")), false);
       }},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    const RowList<WorkflowItem> before = controller->workflowItems;
    step.apply(*this);
    // A walk from scratch sees the flow before the live patch touched it.
    const RowList<WorkflowItem> unpatched =
        before.size() == controller->workflowItems.size() ? before : controller->workflowItems;
    controller->_syncWorkflowCopies();
    EXPECT_EQ(controller->workflowItems.values(), rebuilt(unpatched));
  }
  // The copies did follow the changes.
  EXPECT_EQ(controller->workflowItems.byId(taskName(4))->title, QStringLiteral("Renombrada"));
  EXPECT_EQ(controller->workflowItems.byId(taskName(8))->status, QStringLiteral("completed"));
  EXPECT_EQ(controller->workflowItems.byId(taskName(6))->groupTitle, QStringLiteral("Trabajo"));
  EXPECT_EQ(controller->workflowItems.byId(taskName(12))->title, QStringLiteral("Dos"));
  EXPECT_EQ(controller->workflowItems.byId(QStringLiteral("d1"))->title, QStringLiteral("Acta nueva"));
}

}  // namespace
}  // namespace dravel::test
