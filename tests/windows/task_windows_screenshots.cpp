// task_windows_screenshots OUT_DIR: the demo's main window beside a task
// window opened through the hub, the task window 900 x 640 and 600 wide; and
// a task window 1280 and 600 wide with a document's reader open over its
// detail; in a light and a dark theme, for a person to look at.
#include <QApplication>
#include <QDir>
#include <QPainter>
#include <cstdio>

#include "app/data/demo/fixture_dravel_repository.h"
#include "app/platform/external_actions.h"
#include "app/presentation/dravel_app.h"
#include "app/presentation/features/task_detail/task_detail.h"
#include "app/presentation/features/task_detail/task_detail_hosts.h"
#include "app/presentation/view_support.h"
#include "app/ui/foundation/dv_environment.h"
#include "app/ui/foundation/dv_palette.h"
#include "app/windows/main_task_window_hub.h"
#include "app/windows/task_window_host.h"
#include "app_main/start_arguments.h"
#include "tests/support/screenshot_support.h"
#include "tests/support/test_support.h"

using namespace dravel;

namespace {

constexpr int kMainWidth = 1100;
constexpr int kHeight = 640;
constexpr int kGap = 24;

struct Shot {
  int width;
  // The detail opens the workspace's first document over itself.
  bool reader;
};
constexpr Shot kShots[] = {{900, false}, {600, false}, {1280, true}, {600, true}};

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  const QString folder = test::screenshotFolder(argc, argv);
  int failures = 0;
  for (const QString& theme : {QStringLiteral("light"), QStringLiteral("dark")}) {
    for (const auto [width, reader] : kShots) {
      DravelController controller(std::make_shared<FixtureDravelRepository>());
      test::await(controller.login(QStringLiteral("demo@example.com"), QStringLiteral("demo")));
      controller.theme = theme;
      ExternalActions actions;
      WorkspacePresenters presenters;
      installTaskDetailPresenters(presenters, controller);
      QPointer<TaskWindowHost> host;
      MainTaskWindowHubOptions options;
      options.createWindow = [&](const QStringList& arguments) {
        const auto start = parseTaskWindowStart(arguments);
        if (!start) return false;
        auto* window = new QWidget;
        window->resize(width, kHeight);
        DvEnvironment::attach(window).setReducedMotion(true);
        dvFollowEnvironment(window);
        host = new TaskWindowHost(window, start->windowId, start->taskId, start->demo);
        startCaught(host->start(), "screenshot task window");
        return true;
      };
      MainTaskWindowHub hub(controller, options);
      DravelApp root(controller, true, actions, presenters);
      DvEnvironment::of(&root).setReducedMotion(true);
      root.resize(kMainWidth, kHeight);
      root.show();
      test::settleForShot();
      // The task with the most subtasks shows the most of the detail.
      QString taskId = controller.tasks[0].id;
      std::size_t most = 0;
      for (const TaskItem& task : controller.tasks)
        if (task.subtasks && task.subtasks->size() > most) {
          most = task.subtasks->size();
          taskId = task.id;
        }
      test::await(hub.openTaskWindow(taskId));
      test::waitUntil([&] { return host && host->detailRoute(); });
      test::settleForShot();
      if (!host) {
        ++failures;
        continue;
      }
      if (reader) {
        auto* detail = qobject_cast<TaskDetail*>(host->detailRoute()->card());
        if (!detail || host->mirror().documents.empty()) {
          ++failures;
          delete host->window();
          continue;
        }
        detail->openLinkedDocument(host->mirror().documents[0]);
        test::settleForShot();
        const QString path =
            QDir(folder).filePath(QStringLiteral("task-window-reader-%1-%2.png").arg(theme).arg(width));
        if (host->window()->grab().toImage().save(path))
          std::printf("%s\n", qPrintable(path));
        else
          ++failures;
        delete host->window();
        continue;
      }
      const QImage main = root.grab().toImage();
      const QImage task = host->window()->grab().toImage();
      QImage both(main.width() + kGap + task.width(), std::max(main.height(), task.height()),
                  QImage::Format_ARGB32);
      both.fill(QColor(0x80, 0x80, 0x80));
      {
        QPainter painter(&both);
        painter.drawImage(0, 0, main);
        painter.drawImage(main.width() + kGap, 0, task);
      }
      const QString path = QDir(folder).filePath(QStringLiteral("task-window-%1-%2.png").arg(theme).arg(width));
      if (both.save(path)) {
        std::printf("%s (title: %s)\n", qPrintable(path), qPrintable(host->window()->windowTitle()));
      } else {
        ++failures;
      }
      delete host->window();
    }
  }
  return failures == 0 ? 0 : 1;
}
