// zen_screenshots OUT_DIR: writes zen mode's strip over the workflow view
// (also under a group filter), a section halfway through its fold, open
// subtask lists with their chevrons, the group filter popup and the
// sections and columns menus, at 1280 and 600 in a light and a dark theme,
// for a person to look at.
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "app/platform/clock.h"
#include "app/platform/diagnostics.h"
#include "app/presentation/features/workflow/workflow_group_filter_popup.h"
#include "app/presentation/features/workflow/workflow_toolbar.h"
#include "app/presentation/features/workflow/zen_subtasks.h"
#include "app/presentation/workspace/workspace_screen.h"
#include "app/presentation/workspace/workspace_tab_session.h"
#include "app/state/controller/dravel_controller.h"
#include "app/ui/controls/dv_button.h"
#include "app/ui/controls/dv_label.h"
#include "app/ui/foundation/dv_environment.h"
#include "app/ui/overlays/dv_overlay.h"
#include "tests/presentation/workspace/workspace_device_files.h"
#include "tests/state/controller/demo_controller.h"
#include "tests/support/screenshot_screen.h"
#include "tests/support/screenshot_support.h"
#include "tests/support/screenshot_workspace.h"

using namespace dravel;

namespace {

constexpr int kHeight = 800;

Subtask sample(const char* id, const char* title, const char* status) {
  Subtask s;
  s.id = QString::fromLatin1(id);
  s.title = QString::fromUtf8(title);
  s.status = QString::fromLatin1(status);
  s.parentTaskId = QStringLiteral("t1");
  return s;
}

// Two rows as the workflow shows them: a title line with its chevron slot
// and, under the first, its open list.
QWidget* subtaskRows(QWidget* parent) {
  auto* panel = new QWidget(parent);
  auto* column = new QVBoxLayout(panel);
  column->setContentsMargins(24, 24, 24, 24);
  column->setSpacing(8);
  const auto titleLine = [panel](const char* taskId, const char* title, bool withList) {
    auto* line = new QWidget(panel);
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addSpacing(24);
    row->addSpacing(4);
    auto* chevron =
        new ZenSubtasksChevron(QString::fromLatin1(taskId), 1, 3, withList,
                               withList ? std::function<void()>([] {}) : std::function<void()>(), 0, 24);
    row->addWidget(chevron, 0, Qt::AlignTop);
    row->addSpacing(5);
    row->addWidget(new DvLabel(QString::fromUtf8(title), DvTextRole::body), 1, Qt::AlignVCenter);
    return line;
  };
  column->addWidget(titleLine("t1", "Revisar propuesta", true));
  column->addWidget(new ZenSubtasks(QStringLiteral("t1"),
                                    {sample("s1", "Preparar borrador", "completed"),
                                     sample("s2",
                                            "Revisar contenido con el equipo de diseño antes de la reunión "
                                            "del jueves para acordar el alcance",
                                            "in_progress"),
                                     sample("s3", "Enviar al cliente", "pending")},
                                    true, 38, true, [](Subtask, QString) -> QCoro::Task<> { co_return; }));
  column->addWidget(titleLine("t2", "Preparar entrega (sin subtareas)", false));
  column->addStretch(1);
  return panel;
}

}  // namespace

int main(int argc, char** argv) {
  test::ScreenshotApplication application(argc, argv);
  test::ShotWriter shot(test::screenshotFolder(argc, argv));
  test::ScreenshotWorkspace workspace(12);
  workspace.signIn();
  DravelController& controller = *workspace.controller;
  for (const QString& theme : test::screenshotThemes()) {
    for (const int width : test::screenshotWidths()) {
      test::ScreenshotScreen shown(controller, theme, width, kHeight);
      WorkspaceScreen& screen = shown.screen;
      test::WorkspaceDeviceFiles& deviceFiles = shown.deviceFiles;
      screen.session().fields().view = 1;
      screen.sync();
      shot(screen, QStringLiteral("workflow"), theme, width);
      screen.enterZen();
      screen.sync();
      shot(screen, QStringLiteral("zen-strip"), theme, width);
      // Under a filter the strip counts only what the filter leaves.
      if (!controller.groups.empty()) {
        const int stored = deviceFiles.zenPrefs.limit();
        deviceFiles.zenPrefs.setLimit(5);
        screen.setWorkflowGroupFilter({{controller.groups[0].id}, false, std::nullopt});
        screen.sync();
        shot(screen, QStringLiteral("zen-strip-filtered"), theme, width);
        screen.setWorkflowGroupFilter({});
        deviceFiles.zenPrefs.setLimit(stored);
      }
      screen._exitZen();
      screen.sync();

      // A section halfway through its fold, on a clock of our own; the demo
      // controller offers "En el radar", so the flow shows both sections.
      {
        ManualClock clock;
        DvMotion::setClock(&clock);
        auto demo = test::demoController(clock, QStringLiteral("ana"));
        demo->tasks = controller.tasks;
        demo->groups = controller.groups;
        demo->sprints = controller.sprints;
        demo->documents = controller.documents;
        demo->tags = controller.tags;
        std::vector<WorkflowItem> items;
        for (const WorkflowItem& item : controller.workflowItems) {
          WorkflowItem copy = item;
          copy.section = items.size() % 3 == 1 ? WorkflowSection::watch : WorkflowSection::focus;
          items.push_back(std::move(copy));
        }
        demo->workflowItems = RowList<WorkflowItem>::of(std::move(items));
        test::ScreenshotScreen foldingShown(*demo, theme, width, kHeight);
        WorkspaceScreen& folding = foldingShown.screen;
        folding.session().fields().view = 1;
        folding.sync();
        test::settleForShot();
        DvEnvironment::of(&folding).setReducedMotion(false);
        demo->setWorkflowSectionCollapsed(QStringLiteral("watch"), true);
        folding.sync();
        test::settleForShot();
        clock.advance(110);
        shot(folding, QStringLiteral("section-mid-fold"), theme, width);
        clock.advance(200);
        test::settleForShot();
        shot(folding, QStringLiteral("section-folded"), theme, width);
        folding.hide();
        DvMotion::setClock(nullptr);
      }

      // The view's own toolbar, under its heading.
      const auto placeToolbar = [&] {
        screen.sync();
        test::settleForShot();
      };
      if (!controller.groups.empty())
        screen.setWorkflowGroupFilter({{controller.groups[0].id}, false, std::nullopt});
      controller.workflowLayout = QStringLiteral("list");
      placeToolbar();
      shot(screen, QStringLiteral("toolbar-list"), theme, width);
      controller.workflowLayout = QStringLiteral("cards");
      screen.setWorkflowGroupFilter({});
      placeToolbar();
      shot(screen, QStringLiteral("toolbar-cards"), theme, width);
      controller.workflowLayout = QStringLiteral("list");
      placeToolbar();
      auto* toolbar = screen.findChild<WorkflowToolbar*>();
      if (!toolbar) return 1;
      QWidget* groups = toolbar->groupFilterButton();
      auto* sections = toolbar->findChild<DvButton*>(QStringLiteral("workflow-sections-menu"));
      auto* columns = toolbar->findChild<DvButton*>(QStringLiteral("workflow-columns-menu"));

      WorkflowGroupFilter filter;
      if (!controller.groups.empty()) filter.groupIds.insert(controller.groups[0].id);
      startCaught(
          showWorkflowGroupFilter(groups, controller,
                                  {[&filter] { return filter; },
                                   [&filter](WorkflowGroupFilter next) { filter = std::move(next); }}),
          "group filter shot");
      shot(screen, QStringLiteral("group-filter"), theme, width);
      dvCloseRoutesAboveFirst(&screen);
      test::settleForShot();
      sections->activate();
      shot(screen, QStringLiteral("sections-menu"), theme, width);
      dvCloseRoutesAboveFirst(&screen);
      test::settleForShot();
      columns->activate();
      shot(screen, QStringLiteral("columns-menu"), theme, width);
      dvCloseRoutesAboveFirst(&screen);
      test::settleForShot();
      controller.workflowLayout = QStringLiteral("cards");

      auto window = test::screenshotWindow(theme, width, 360);
      QWidget* panel = subtaskRows(window.get());
      panel->setGeometry(0, 0, width, 360);
      panel->show();
      shot(*window, QStringLiteral("subtasks"), theme, width);
    }
  }
  return shot.exitCode();
}
