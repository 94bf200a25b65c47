// document_reader_screenshots OUT_DIR: writes, in a light and a dark theme,
// the reader of a demo document with linked groups, a blocking reason and
// rich content as a dialog at 1280, 600 and 479 wide and as a tab at 1280,
// and its metadata form at 1280 and 599, and a document nested 100,000
// deep (its notice, no markup) at 1280, for a person to look at.
#include <QApplication>
#include <QVBoxLayout>

#include "app/data/demo/fixture_dravel_repository.h"
#include "app/presentation/features/documents/document_forms.h"
#include "app/presentation/features/documents/document_reader.h"
#include "app/presentation/view_support.h"
#include "app/presentation/workspace/workspace_tab_session.h"
#include "app/state/controller/dravel_controller.h"
#include "app/ui/overlays/dv_overlay.h"
#include "tests/support/screenshot_support.h"
#include "tests/support/test_support.h"

using namespace dravel;

namespace {

// The first demo document, linked to two groups, blocked and with content.
TaskDocument dressedDocument(DravelController& controller) {
  TaskDocument document = controller.documents[0];
  document.linkedGroupIdsKnown = true;
  document.linkedGroupIds.clear();
  for (const TaskGroup& group : controller.groups)
    if (document.linkedGroupIds.size() < 2) document.linkedGroupIds << group.id;
  document.isBlocked = true;
  document.blockingReason = QStringLiteral("Esperando la revisión del área legal.");
  document.isFavorite = true;
  document.status = QStringLiteral("in_progress");
  document.urgency = QStringLiteral("high");
  document.content = QStringLiteral(
      "<h2>Resumen</h2><p>Acuerdos de la reunión de planificación y <b>próximos pasos</b>.</p>"
      "<ul><li>Revisar el presupuesto</li><li>Confirmar responsables</li></ul>");
  QStringList tags;
  for (const FocusTag& tag : controller.tags)
    if (tags.size() < 2) tags << tag.id;
  document.tagIds = tags;
  document.linkedTaskIds = QStringList{};
  controller.documents = controller.documents.replaced(0, document);
  return document;
}

// The first demo document nested 100,000 deep, with a script and a script
// link past the nesting bound.
TaskDocument deepDocument(DravelController& controller) {
  TaskDocument document = controller.documents[0];
  constexpr int kDepth = 100000;
  document.content = QStringLiteral("<h2>Documento anidado</h2>") + QStringLiteral("<div>").repeated(kDepth) +
                     QStringLiteral(
                         "<p>Texto al fondo con un <a href=\"javascript:alert(1)\">enlace</a>."
                         "<script>alert(2)</script></p>") +
                     QStringLiteral("</div>").repeated(kDepth);
  controller.documents = controller.documents.replaced(0, document);
  return document;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  test::ShotWriter shoot(test::screenshotFolder(argc, argv));
  for (const QString& theme : {QStringLiteral("light"), QStringLiteral("dark")}) {
    DravelController controller(std::make_shared<FixtureDravelRepository>());
    test::await(controller.login(QStringLiteral("demo@example.com"), QStringLiteral("demo")));
    const TaskDocument document = dressedDocument(controller);
    WorkspacePresenters presenters;
    for (const int width : {1280, 600, 479}) {
      auto window = test::screenshotWindow(theme, width, 900);
      DocumentReaderHost host;
      if (width >= 640) host.onOpenInTab = [](const TaskDocument&) {};
      host.onOpenTask = [](const TaskItem&) {};
      showDocumentReader(window.get(), controller, document, host, presenters);
      test::settleForShot();
      shoot(*window, QStringLiteral("document-reader-dialog"), theme, width);
      DvOverlayStack::of(window.get())->closeRoutesAboveFirst();
    }
    {
      auto window = test::screenshotWindow(theme, 1280, 900);
      auto* fill = new QVBoxLayout(window.get());
      fill->setContentsMargins(0, 0, 0, 0);
      EntityTabContext context;
      context.guard = std::make_shared<EntityTabGuard>();
      context.close = [] {};
      context.openTask = [](const TaskItem&) {};
      fill->addWidget(documentReaderTabView(controller, document, context, presenters));
      test::settleForShot();
      shoot(*window, QStringLiteral("document-reader-tab"), theme, 1280);
    }
    for (const int width : {1280, 599}) {
      auto window = test::screenshotWindow(theme, width, 900);
      startCaught(showDocumentMetadataForm(window.get(), controller, document), "form shot");
      test::settleForShot();
      shoot(*window, QStringLiteral("document-form"), theme, width);
      DvOverlayStack::of(window.get())->closeRoutesAboveFirst();
      test::settleForShot();
    }
    {
      auto window = test::screenshotWindow(theme, 1280, 900);
      DocumentReaderHost host;
      host.onOpenTask = [](const TaskItem&) {};
      showDocumentReader(window.get(), controller, deepDocument(controller), host, presenters);
      test::settleForShot();
      shoot(*window, QStringLiteral("document-reader-deep"), theme, 1280);
      DvOverlayStack::of(window.get())->closeRoutesAboveFirst();
    }
  }
  return shoot.failures() == 0 ? 0 : 1;
}
