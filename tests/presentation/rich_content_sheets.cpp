#include "tests/presentation/rich_content_sheets.h"

#include <QVBoxLayout>

#include "app/data/demo/fixture_dravel_repository.h"
#include "app/platform/clock.h"
#include "app/presentation/features/paper/paper_modal.h"
#include "app/presentation/features/paper/paper_rows.h"
#include "app/presentation/features/rich_content/rich_content_view.h"
#include "app/state/controller/dravel_controller.h"
#include "app/ui/controls/dv_button.h"
#include "app/ui/controls/dv_label.h"
#include "app/ui/overlays/dv_overlay.h"
#include "tests/support/test_support.h"

namespace dravel::test {

namespace {

QString mentionOf(const QString& kind, const QString& id, const QString& label) {
  return QStringLiteral(
             "<span data-type=\"mention\" data-mention-type=\"%1\" data-mention-id=\"%2\">%3</span>")
      .arg(kind, id, label);
}

// Every kept element, task items in four states, a table with spans and a
// nested table, the three mention kinds and a trashed task's, and a flattened
// heading for the notice.
QString fixtureDocument(const DravelController& controller, const QString& trashedId) {
  const QString task = controller.tasks.empty() ? QString() : controller.tasks[0].id;
  const QString document = controller.documents.empty() ? QString() : controller.documents[0].id;
  const QString group = controller.groups.empty() ? QString() : controller.groups[0].id;
  return QStringLiteral(
             "<h1>Plan de lanzamiento</h1>"
             "<p>Resumen con <strong>negrita</strong>, <em>cursiva</em>, <u>subrayado</u>, "
             "<s>tachado</s>, <del>borrado</del>, <code>código()</code> y un "
             "<a href=\"https://example.com\">enlace</a>.</p>"
             "<h2>Menciones</h2><p>Tarea ") +
         mentionOf(QStringLiteral("task"), task, QStringLiteral("@tarea")) + QStringLiteral(", documento ") +
         mentionOf(QStringLiteral("document"), document, QStringLiteral("@documento")) +
         QStringLiteral(", grupo ") + mentionOf(QStringLiteral("group"), group, QStringLiteral("@grupo")) +
         QStringLiteral(" y una tarea en la papelera ") +
         mentionOf(QStringLiteral("task"), trashedId, QStringLiteral("@tarea borrada")) +
         QStringLiteral(
             ".</p><h3>Tareas</h3><ul>"
             "<li data-type=\"taskItem\" data-state=\"pending\">Preparar el borrador</li>"
             "<li data-type=\"taskItem\" data-state=\"in_progress\">Revisar con el equipo</li>"
             "<li data-type=\"taskItem\" data-checked=\"true\">Reservar la sala</li>"
             "<li data-type=\"taskItem\" data-state=\"cancelled\">Imprimir carteles</li></ul>"
             "<ol><li>Primero</li><li>Segundo<ul><li>Anidado</li></ul></li></ol>"
             "<blockquote>Una cita que se lee aparte.</blockquote>"
             "<pre>make build\n  --jobs 4</pre><hr>"
             "<h4>Un encabezado que se muestra como texto</h4>"
             "<table><thead><tr><th colspan=\"2\">Fase</th><th>Estado</th></tr></thead><tbody>"
             "<tr><td rowspan=\"2\">Diseño</td><td>Bocetos</td><td>Listo</td></tr>"
             "<tr><td>Revisión</td><td><table><tr><th>Quién</th><td>Ana</td></tr>"
             "<tr><th>Cuándo</th><td>Lunes</td></tr></table></td></tr>"
             "<tr><td>Entrega</td><td colspan=\"2\">Pendiente de fecha</td></tr></tbody></table>"
             "<div>Un bloque final.</div>");
}

// Tall enough for the whole document in the card.
constexpr int kHeight = 1700;

QWidget* body(DravelController& controller, const QString& html) {
  auto* column = new QWidget;
  auto* layout = new QVBoxLayout(column);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(6);
  layout->addWidget(paperSection(QStringLiteral("PROPIEDADES")));
  layout->addWidget(new PaperPropRow(QStringLiteral("Estado"), DvIconRef("circle"),
                                     new PaperBare(new DvLabel(QStringLiteral("En progreso")), [] {})));
  layout->addWidget(new PaperPropRow(QStringLiteral("Grupos vinculados con un nombre largo"),
                                     DvIconRef("folder"), new DvLabel(QStringLiteral("Marketing, Producto")),
                                     paperAction(DvIconRef("plus"), QStringLiteral("Añadir"), [] {})));
  layout->addSpacing(10);
  layout->addWidget(paperSection(QStringLiteral("CONTENIDO")));
  layout->addWidget(new DravelRichContent(
      html, controller, [](const TaskItem&) {}, [](const TaskDocument&) {}));
  return column;
}

std::vector<QWidget*> actions() {
  return {paperAction(DvIconRef("maximize"), QStringLiteral("Abrir en pestaña"), [] {}),
          paperAction(DvIconRef("trash-2"), QStringLiteral("Eliminar")),
          paperAction(DvIconRef("more-vertical"), QStringLiteral("Más opciones"), [] {}),
          paperAction(DvIconRef("x"), QStringLiteral("Cerrar"), [] {})};
}

}  // namespace

void richContentSheets(ShotWriter& shoot) {
  ManualClock clock;
  DravelController controller(std::make_shared<FixtureDravelRepository>(clock),
                              DravelControllerOptions{.clock = &clock});
  await(controller.login(QStringLiteral("demo@example.com"), QStringLiteral("demo")));
  // One task in the trash, so its mention shows the stored label.
  QString trashedId;
  if (controller.tasks.size() > 1) {
    TaskItem trashed = controller.tasks[1];
    trashed.status = QStringLiteral("trash");
    trashedId = trashed.id;
    controller.tasks = controller.tasks.replaced(1, trashed);
  }
  if (!controller.tasks.empty()) {
    TaskItem progress = controller.tasks[0];
    progress.status = QStringLiteral("in_progress");
    controller.tasks = controller.tasks.replaced(0, progress);
  }
  const QString html = fixtureDocument(controller, trashedId);
  for (const QString& theme : screenshotThemes()) {
    for (const int width : screenshotWidths()) {
      for (const bool fullPage : {false, true}) {
        QWidget window;
        themeForShot(window, theme);
        window.resize(width, kHeight);
        PaperModalFields fields{.fullPage = fullPage,
                                .kind = QStringLiteral("DOCUMENTO"),
                                .title = QStringLiteral("Plan de lanzamiento de otoño"),
                                .meta = QStringLiteral("Marketing · Producto · Editado hoy"),
                                .actions = actions(),
                                .body = body(controller, html),
                                .maxWidth = 760};
        PaperModal* page = nullptr;
        if (fullPage) {
          page = new PaperModal(std::move(fields), &window);
          auto* layout = new QVBoxLayout(&window);
          layout->setContentsMargins(0, 0, 0, 0);
          layout->addWidget(page);
        }
        window.show();
        settleForShot(5);
        if (!fullPage) PaperModal::showCard(&window, std::move(fields));
        shoot(window, fullPage ? QStringLiteral("rich-content-page") : QStringLiteral("rich-content-card"),
              theme, width);
        dvCloseRoutesAboveFirst(&window);
        settleForShot(5);
      }
    }
  }
}

}  // namespace dravel::test
