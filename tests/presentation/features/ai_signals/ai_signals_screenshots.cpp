// ai_signals_screenshots OUT_DIR: a fixture page with the signals section,
// titles carrying their pills and the floating button, then the button's
// popover or sheet, one signal's detail and a task's signals, at 1280, 800,
// 700 and 600 logical pixels wide in a light and a dark theme; and the
// workspace on the local server's sample signals with the button above the
// shared timer's.
#include <QDateTime>
#include <QVBoxLayout>

#include "app/presentation/features/ai_signals/ai_signals_fab.h"
#include "app/presentation/workspace/workspace_screen.h"
#include "app/state/controller/dravel_controller.h"
#include "app/state/signals/task_signals_controller.h"
#include "app/ui/ai/dv_ai_signal.h"
#include "app/ui/ai/dv_ai_signal_views.h"
#include "app/ui/controls/dv_label.h"
#include "app/ui/overlays/dv_overlay.h"
#include "tests/support/local_workspace_server.h"
#include "tests/support/screenshot_screen.h"
#include "tests/support/screenshot_support.h"
#include "tests/support/screenshot_workspace.h"
#include "tests/support/task_signal_routes.h"
#include "tests/support/test_support.h"

using namespace dravel;

namespace {

constexpr int kHeight = 720;

std::string minutesAgo(int minutes) {
  return QDateTime::currentDateTimeUtc().addSecs(-60LL * minutes).toString(Qt::ISODateWithMs).toStdString();
}

void feed(TaskSignalsController& controller) {
  const auto put = [&controller](Json signal) {
    Json event{{"taskId", signal["taskId"]}, {"signal", signal}};
    event["subtaskId"] = signal.contains("subtaskId") ? signal["subtaskId"] : Json();
    controller.applyEvent(event);
  };
  put({{"id", "s1"},
       {"taskId", "t1"},
       {"kind", "needs_review"},
       {"message", "He terminado el borrador; revísalo cuando puedas."},
       {"sourceLabel", "Asistente de redacción"},
       {"sourceUrl", "https://example.com/borrador"},
       {"updatedAt", minutesAgo(12)}});
  put({{"id", "s2"},
       {"taskId", "t1"},
       {"subtaskId", "t1-a"},
       {"subtaskTitle", "Paso 1"},
       {"kind", "waiting_reply"},
       {"message", "¿Confirmas la fecha de entrega antes de seguir?"},
       {"sourceLabel", "Asistente de redacción"},
       {"createdAt", minutesAgo(90)}});
  put({{"id", "s3"},
       {"taskId", "t2"},
       {"kind", "working"},
       {"message", "Preparando el resumen de la reunión."},
       {"sourceLabel", "Asistente de notas"},
       {"createdAt", minutesAgo(3)}});
  put({{"id", "s4"},
       {"taskId", "t3"},
       {"kind", "blocked"},
       {"message", "<b>hola</b> &amp; sin acceso a la carpeta."},
       {"sourceLabel", "Asistente de notas"},
       {"createdAt", minutesAgo(60 * 26)}});
  put({{"id", "s5"},
       {"taskId", "t3"},
       {"subtaskId", "t3-a"},
       {"kind", "done_fyi"},
       {"message", "Listo el anexo."},
       {"sourceLabel", ""},
       {"createdAt", minutesAgo(30)}});
}

std::optional<QString> titleOf(const QString& id) {
  if (id == QLatin1String("t1")) return QStringLiteral("Revisar la propuesta de diseño");
  if (id == QLatin1String("t2")) return QStringLiteral("Acta de la reunión semanal");
  if (id == QLatin1String("t3")) return QStringLiteral("Entrega al cliente");
  return std::nullopt;
}

// The workspace signed in to the local server, whose sample signals show on
// the button above the shared timer's.
void workspaceShots(test::ShotWriter& shot) {
  test::ScreenshotWorkspace workspace(24);
  test::LocalWorkspaceServer& server = workspace.server;
  const QString& userId = workspace.userId;
  test::seedSampleTaskSignals(server, userId);
  for (const QString& theme : test::screenshotThemes()) {
    for (const int width : test::screenshotWidths()) {
      const auto made = workspace.signedInController();
      DravelController& controller = *made;
      test::ScreenshotScreen shown(controller, theme, width, kHeight);
      WorkspaceScreen& screen = shown.screen;
      test::waitUntil([&] { return !controller.taskSignals().signalList().empty(); }, 5000);
      shot(screen, QStringLiteral("workspace"), theme, width);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  test::ScreenshotApplication application(argc, argv);
  test::ShotWriter shot(test::screenshotFolder(argc, argv));
  for (const QString& theme : test::screenshotThemes()) {
    for (const int width : {1280, 800, 700, 600}) {
      TaskSignalsController controller([](const TaskSignal&) {}, []() -> RequestFunction { return {}; });
      feed(controller);
      const std::unique_ptr<QWidget> held = test::screenshotWindow(theme, width, kHeight);
      QWidget& window = *held;
      DvAiSignalScope& scope = DvAiSignalScope::attach(&window);
      scope.setTaskTitleById(titleOf);
      scope.setController(&controller);
      auto* page = new QWidget(&window);
      auto* column = new QVBoxLayout(page);
      column->setContentsMargins(24, 24, 24, 24);
      column->setSpacing(14);
      auto* section = new DvAiSignalsSection(controller, titleOf, {}, [](const QString&) {});
      section->setMaximumWidth(320);
      column->addWidget(section);
      for (const char* id : {"t1", "t2", "t3"}) {
        const QString taskId = QString::fromLatin1(id);
        auto* title = new DvAiSignalTitle(taskId, std::nullopt, std::nullopt,
                                          new DvLabel(*titleOf(taskId), DvTextRole::label), nullptr, true);
        title->setMinimumHeight(30);
        column->addWidget(title);
      }
      auto* subtask =
          new DvAiSignalTitle(QStringLiteral("t1"), QStringLiteral("t1-a"), QStringLiteral("Paso 1"),
                              new DvLabel(QStringLiteral("Paso 1"), DvTextRole::body), nullptr);
      subtask->setMinimumHeight(30);
      column->addWidget(subtask);
      auto* wrapped = new DvAiSignalTaskPill(QStringLiteral("t3"), 4);
      wrapped->setMaximumWidth(140);
      column->addWidget(wrapped);
      column->addStretch();
      page->setGeometry(0, 0, width, kHeight);
      AiSignalsFab::Sources sources;
      sources.taskTitleById = titleOf;
      auto* fab = new AiSignalsFab(controller, sources, SystemClock::instance(), &window);
      const auto placeFab = [&window, fab] {
        const QSize size = fab->sizeHint();
        fab->setGeometry(window.width() - 16 - size.width(), window.height() - 64 - size.height(),
                         size.width(), size.height());
      };
      fab->setOnResized(placeFab);
      page->show();
      fab->show();
      test::settleForShot();
      placeFab();
      shot(window, QStringLiteral("page"), theme, width);
      fab->openPanel();
      shot(window, QStringLiteral("panel"), theme, width);
      if (DvRoute* route = fab->panelRoute()) route->dismiss();
      test::settleForShot();
      DvRoute* detail = showDvAiSignalDetail(&window, controller.signalsForTask(QStringLiteral("t3")).front(),
                                             controller, std::nullopt, titleOf(QStringLiteral("t3")), [] {});
      shot(window, QStringLiteral("detail"), theme, width);
      if (detail) detail->dismiss();
      test::settleForShot();
      DvRoute* list = showDvAiTaskSignals(
          &window, {TaskSignalKind::needsReview, TaskSignalKind::waitingReply}, controller,
          [](const TaskSignal& signal) { return dvAiSignalSubtaskTitle(signal); }, QStringLiteral("t1"),
          titleOf(QStringLiteral("t1")));
      shot(window, QStringLiteral("task-signals"), theme, width);
      if (list) list->dismiss();
      test::settleForShot();
    }
  }
  workspaceShots(shot);
  return shot.failures() == 0 ? 0 : 1;
}
