// Writes the documents view at 1280, 900, 700 and 599 in both themes to
// OUT_DIR, for a person to look at.
#include <QApplication>
#include <QTest>

#include "app/data/demo/fixture_dravel_repository.h"
#include "app/presentation/features/documents/documents_screen.h"
#include "app/state/controller/dravel_controller.h"
#include "app/ui/foundation/dv_motion.h"
#include "tests/support/screenshot_support.h"
#include "tests/support/test_support.h"

using namespace dravel;

int main(int argc, char** argv) {
  test::ScreenshotApplication application(argc, argv);
  test::ShotWriter shoot(test::screenshotFolder(argc, argv));
  ManualClock clock;
  DvMotion::setClock(&clock);
  auto fixture = std::make_shared<FixtureDravelRepository>(clock);
  DravelController controller(fixture, DravelControllerOptions{.clock = &clock});
  test::await(controller.login(QStringLiteral("demo@example.com"), QStringLiteral("demo")));
  std::vector<FocusTag> tags = {
      {QStringLiteral("t1"), QStringLiteral("Urgente"), QStringLiteral("#ef4444"), {}},
      {QStringLiteral("t2"), QStringLiteral("Legal"), QStringLiteral("#22c55e"), {}},
      {QStringLiteral("t3"), QStringLiteral("Cliente"), QStringLiteral("#3b82f6"), {}}};
  std::vector<TaskDocument> documents = controller.documents.values();
  const QStringList groupIds = [&] {
    QStringList ids;
    for (const TaskGroup& g : controller.groups) ids << g.id;
    return ids;
  }();
  for (int i = 0; i < 9; ++i) {
    TaskDocument d;
    d.id = QStringLiteral("shot-%1").arg(i);
    d.userId = controller.user->id;
    d.title = i == 0 ? QStringLiteral("Acta de la reunión de planificación trimestral con el equipo de obra")
                     : QStringLiteral("Documento de ejemplo %1").arg(i);
    d.content =
        i % 3 == 0 ? QStringLiteral("<p>Resumen de acuerdos, responsables y próximos pasos del proyecto.</p>")
                   : QString();
    d.updatedAt = QStringLiteral("2025-0%1-1%2T10:00:00Z").arg(1 + i % 9).arg(i % 9);
    d.isFavorite = i == 2;
    d.linkedGroupIdsKnown = true;
    if (!groupIds.isEmpty() && i % 2 == 0) d.linkedGroupIds = {groupIds[i % groupIds.size()]};
    if (i % 2 == 1) d.tagIds = QStringList{QStringLiteral("t1"), QStringLiteral("t%1").arg(2 + i % 2)};
    if (i == 4) d.linkedTaskIds = QStringList{QStringLiteral("task-not-in-flow")};
    documents.push_back(d);
  }
  controller.tags = RowList<FocusTag>::of(tags);
  controller.documents = RowList<TaskDocument>::of(documents);
  for (const QString& theme : test::screenshotThemes()) {
    for (const int width : {1280, 900, 700, 599}) {
      QWidget window;
      test::themeForShot(window, theme, false);
      auto* screen = new DocumentsScreen(
          controller, {}, [](const TaskDocument&) {}, &window);
      window.resize(width, 900);
      screen->resize(window.size());
      window.show();
      QTest::qWaitForWindowExposed(&window);
      for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
      screen->syncNow();
      for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
      shoot.file(window, QStringLiteral("list-%1-%2.png").arg(width).arg(theme));
    }
  }
  return shoot.exitCode();
}
