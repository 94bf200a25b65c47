// editor_gallery --theme NAME --width W [--web] [--review] [--screenshot out.png]
// A task content editor and a document content editor side by side over a
// controller signed in at an in-process local workspace server with its
// sample workspace and account, and below them an editor in each state the
// status block knows (recovered draft, blocked, local error, incompatible,
// read-only). The two editors at the top run on the web view with --web,
// otherwise on a stand-in page; the states always use stand-ins. --review
// opens the conflict review of the blocked document over the window.
#include <QApplication>
#include <QCommandLineParser>
#include <QGridLayout>
#include <QPainter>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdio>

#include "app/data/http/http_dravel_repository.h"
#include "app/data/queue/durable_queue.h"
#include "app/data/store/encrypted_workspace_store.h"
#include "app/editor/content/content_editor.h"
#include "app/editor/content/editor_surroundings.h"
#include "app/ui/controls/dv_button.h"
#include "app/editor/webengine/qt_web_engine_editor_backend.h"
#include "app/editor/webengine/web_engine_host_services.h"
#include "app/platform/diagnostics.h"
#include "app/platform/memory_secret_store.h"
#include "app/state/controller/dravel_controller.h"
#include "app/ui/controls/dv_label.h"
#include "app/ui/foundation/dv_environment.h"
#include "app/ui/foundation/dv_paint.h"
#include "app/ui/foundation/dv_tokens.h"
#include "tests/editor/content/fake_editor_host.h"
#include "tests/support/local_workspace_server.h"
#include "tests/support/test_support.h"
#include "tests/support/workspace_load_routes.h"

using namespace dravel;

namespace {

constexpr int kLiveHeight = 300;
constexpr int kBreakpoint = 900;

// A stand-in page: the content it was given, as plain text in a framed box.
class StandInPage final : public QWidget {
 public:
  explicit StandInPage(test::FakeEditorHost* host) : QWidget(host), _host(host) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const DravelPalette& pal = DravelPalette::of(this);
    dvFillRounded(p, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), DvTokens::px(this, DvTokens::rMd),
                  pal.surface, pal.border);
    const double pad = DvTokens::px(this, 12);
    dvDrawText(p, this, QRectF(rect()).adjusted(pad, pad, -pad, -pad),
               QStringLiteral("Página del editor (simulada)\n\n") + _host->config.html,
               DvText::small(pal.textMuted), Qt::AlignLeft | Qt::AlignTop, true);
  }

 private:
  test::FakeEditorHost* _host;
};

// Stand-in hosts whose page shows what they were given.
EditorHostFactory standInHosts(test::FakeEditorHosts& hosts) {
  EditorHostFactory made = hosts.factory();
  return [made](DravelEditorHostConfig config, QWidget* parent) {
    EditorHostHandle handle = made(std::move(config), parent);
    auto* host = static_cast<test::FakeEditorHost*>(handle.widget.data());
    auto* page = new StandInPage(host);
    auto* layout = new QVBoxLayout(host);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page);
    return handle;
  };
}

QWidget* cell(const QString& title, QWidget* editor, int height) {
  auto* box = new QWidget;
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);
  column->addWidget(new DvLabel(title, DvTextRole::label));
  if (height > 0) editor->setMinimumHeight(height);
  column->addWidget(editor, 1);
  return box;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  QTemporaryDir diagnostics;
  setAppStorageDirectoryOverride(diagnostics.path());
  QCommandLineParser parser;
  parser.addHelpOption();
  const QCommandLineOption theme("theme", "Theme name.", "NAME", "dark");
  const QCommandLineOption width("width", "Window width in logical pixels.", "W", "1280");
  const QCommandLineOption shot("screenshot", "Write the page to this PNG and exit.", "PATH");
  const QCommandLineOption web("web", "The two editors at the top on the web view.");
  const QCommandLineOption review("review", "Open the conflict review of the blocked document.");
  parser.addOptions({theme, width, shot, web, review});
  parser.process(application);

  test::LocalWorkspaceServer server;
  server.start();
  const QString email = QStringLiteral("ana@example.com");
  const QString password = QStringLiteral("secreto1");
  const QString ana = server.addAccount(email, password, QStringLiteral("Ana Martínez"));
  test::seedSampleWorkspace(server, ana, 12);
  const auto task = [&ana](int n) { return ana + QStringLiteral("-task-") + QString::number(n); };
  const auto document = [&ana](int n) { return ana + QStringLiteral("-doc-") + QString::number(n); };
  server.collection("tasks")[task(1).toStdString()]["content"] =
      "<h2>Objetivo</h2><p>Preparar la <strong>propuesta</strong> para el cliente.</p>";
  server.collection("documents")[document(2).toStdString()]["content"] =
      "<p>Notas de la reunión</p><iframe src=\"https://example.com/tablero\"></iframe>";

  QTemporaryDir storeFolder;
  const auto secrets = std::make_shared<MemorySecretStore>();
  const auto store = std::make_shared<EncryptedWorkspaceStore>(storeFolder.path(), secrets);
  auto repository = std::make_shared<HttpDravelRepository>(secrets, server.origin());
  DravelControllerOptions options;
  options.workspaceOrigin = QUrl(server.origin());
  options.workspaceStore = store;
  DravelController controller(repository, options);
  test::await(controller.login(email, password));
  test::waitUntil([&] { return !controller._flushInFlight; });
  if (!controller.queue) {
    std::fprintf(stderr, "no durable queue after sign-in\n");
    return 1;
  }
  DurableQueue& queue = *controller.queue;

  // The states, from the queue and the private store.
  test::await(controller.saveEditorQuarantine(
      QStringLiteral("task"), task(2),
      QStringLiteral("<p>Borrador que no se pudo guardar</p><iframe></iframe>")));
  const QString conflict =
      test::await(queue.enqueueDocument(document(1), QStringLiteral("<p>Mi versión</p>"), 1));
  test::await(queue._setPhase(conflict, PendingPhase::conflict));
  // A schedule change waiting for review refuses content writes of its task.
  ActionOptions schedule;
  schedule.method = QStringLiteral("PUT");
  const Json when = Json{{"dueDate", "2027-01-05T10:00:00.000Z"},
                         {"dueTime", ""},
                         {"dueTimeZone", "America/Bogota"},
                         {"calendarDurationMinutes", 45}};
  schedule.receipt = Json{{"ownerId", ana.toStdString()},
                          {"taskId", task(3).toStdString()},
                          {"formDraft", Json{{"fields", when}, {"base", Json::object()}}}};
  Json body = when;
  body["expectedUpdatedAt"] = "2026-01-01T00:00:00.000Z";
  const QString scheduled = test::await(queue.enqueueAction(
      QStringLiteral("schedule:") + task(3),
      QStringLiteral("/api/tasks/") + task(3) + QStringLiteral("/schedule"), body, schedule));
  test::await(queue._setPhase(scheduled, PendingPhase::uncertain));
  controller.theme = parser.value(theme);
  controller._notify();

  QWidget window;
  auto& env = DvEnvironment::attach(&window);
  env.setTheme(parser.value(theme));
  env.setReducedMotion(true);
  const int logical = std::max(320, parser.value(width).toInt());
  window.resize(static_cast<int>(logical * env.scale()), 900);
  window.setWindowTitle(QStringLiteral("Dravel — editores de contenido"));
  auto* outer = new QVBoxLayout(&window);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* scroll = new QScrollArea;
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  outer->addWidget(scroll);
  auto* page = new QWidget;
  page->setAutoFillBackground(true);
  QPalette background = page->palette();
  background.setColor(QPalette::Window, env.palette().bg);
  page->setPalette(background);
  scroll->setWidget(page);
  auto* grid = new QGridLayout(page);
  grid->setContentsMargins(24, 24, 24, 24);
  grid->setSpacing(24);
  const int columns = logical >= kBreakpoint ? 2 : 1;

  test::FakeEditorHosts fakes;
  const EditorHostFactory stand = standInHosts(fakes);
  const EditorHostFactory top = parser.isSet(web) ? dravelEditorHostFactory(webEngineHostServices()) : stand;
  const auto fields = [](const QString& id) {
    ContentEditorFields made;
    made.id = id;
    made.onOpenReference = [](const QString& type, const QString& target) {
      std::printf("abrir %s %s\n", qPrintable(type), qPrintable(target));
    };
    return made;
  };
  std::vector<QWidget*> cells;
  cells.push_back(cell(QStringLiteral("Contenido de la tarea"),
                       new TaskContentEditor(controller, fields(task(1)), top), kLiveHeight));
  cells.push_back(cell(QStringLiteral("Documento"), new ResourceEditor(controller, fields(document(0)), top),
                       kLiveHeight));
  auto* recovered = new TaskContentEditor(controller, fields(task(2)), stand);
  auto* blocked = new ResourceEditor(controller, fields(document(1)), stand);
  auto* localError = new TaskContentEditor(controller, fields(task(3)), stand);
  auto* incompatible = new TaskContentEditor(controller, fields(task(4)), stand);
  auto* readOnly = new ResourceEditor(controller, fields(document(2)), stand);
  cells.push_back(cell(QStringLiteral("Borrador privado recuperado"), recovered, 0));
  cells.push_back(cell(QStringLiteral("Bloqueado por un conflicto"), blocked, 0));
  cells.push_back(cell(QStringLiteral("Error local"), localError, 0));
  cells.push_back(cell(QStringLiteral("Contenido no compatible"), incompatible, 0));
  cells.push_back(cell(QStringLiteral("Solo lectura"), readOnly, 0));
  for (std::size_t i = 0; i < cells.size(); ++i)
    grid->addWidget(cells[i], static_cast<int>(i) / columns, static_cast<int>(i) % columns, Qt::AlignTop);
  window.show();

  // The stand-ins' changes: one the device cannot store, one it keeps private.
  test::waitUntil([&] { return localError->host() && incompatible->host(); });
  if (auto* host = dynamic_cast<test::FakeEditorHost*>(localError->host()))
    host->change(QStringLiteral("<p>Cambio sin guardar</p>"));
  if (auto* host = dynamic_cast<test::FakeEditorHost*>(incompatible->host()))
    host->incompatible(QStringLiteral("<p>Texto</p><table><tr><td>celda</td></tr></table>"));
  test::waitUntil([&] {
    return localError->session()->localError().has_value() && incompatible->session()->quarantined();
  });

  if (parser.isSet(review)) {
    if (auto* open = blocked->findChild<DvButton*>(QStringLiteral("editor-review"))) open->activate();
    test::waitUntil([&] { return window.findChild<EditorConflictDialog*>() != nullptr; });
  }
  if (!parser.isSet(shot)) return QApplication::exec();
  QTimer::singleShot(parser.isSet(web) ? 4000 : 400, &application, [&] {
    page->resize(window.width(), page->heightForWidth(window.width()) > 0
                                     ? page->heightForWidth(window.width())
                                     : page->sizeHint().height());
    QApplication::processEvents();
    QWidget* grabbed = parser.isSet(review) ? &window : page;
    const bool ok = grabbed->grab().save(parser.value(shot));
    std::printf("%s %s\n", ok ? "wrote" : "could not write", qPrintable(parser.value(shot)));
    QApplication::exit(ok ? 0 : 1);
  });
  return QApplication::exec();
}
