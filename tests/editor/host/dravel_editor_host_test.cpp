#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <memory>

#include "app/editor/bridge/editor_page_scripts.h"
#include "app/editor/host/dravel_editor_host.h"
#include "app/editor/host/loaded_editor_web_view_backend.h"
#include "app/editor/server/editor_asset_server.h"
#include "app/platform/clock.h"
#include "tests/editor/host/fake_editor_web_view.h"
#include "tests/support/sync_diag_capture.h"
#include "tests/support/test_support.h"

namespace dravel {
namespace {

using test::FakeEditorBackend;
using test::FakeEditorWebView;

const QString kReadyStatus = QStringLiteral("Editor sintético listo");

// One host on the scripted web view and a manual clock, with what it told its owner.
class HostFixture : public ::testing::Test {
 protected:
  QTemporaryDir storage;
  ManualClock clock;
  AppLifecycleSource lifecycle;
  FakeEditorBackend backend;
  QString css = QStringLiteral("p{}");
  QString js = QStringLiteral("window.x=1;");
  QStringList changes;
  QStringList incompatible;
  std::vector<std::pair<bool, QStringList>> readies;
  QStringList opened;
  std::vector<bool> dirtyMarks;
  std::function<QCoro::Task<>()> attachedFlush;
  int attachCalls = 0;
  std::unique_ptr<DravelEditorHost> host;
  std::int64_t sequence = 0;

  // The host's late "not dirty" must reach this fixture, not the next one.
  ~HostFixture() override {
    host.reset();
    QCoreApplication::processEvents();
  }

  DravelEditorHostConfig config() {
    DravelEditorHostConfig c;
    c.html = QStringLiteral("<p>hola</p>");
    c.revision = 4;
    c.resourceId = QStringLiteral("task-1");
    c.epoch = 2;
    c.projection = std::make_shared<const Json>(Json{{"tasks", Json::array()}});
    c.themeName = QStringLiteral("light");
    c.onChange = [this](const QString& html) { changes.append(html); };
    c.onIncompatibleChange = [this](const QString& html) { incompatible.append(html); };
    c.onReady = [this](bool editable, const QStringList& issues) { readies.emplace_back(editable, issues); };
    c.onOpen = [this](const QString& type, const QString& id) { opened.append(type + u':' + id); };
    c.markHostDirty = [this](bool dirty) { dirtyMarks.push_back(dirty); };
    c.attachHostFlush = [this](std::function<QCoro::Task<>()> flush) {
      ++attachCalls;
      attachedFlush = std::move(flush);
    };
    return c;
  }

  DravelEditorHostServices services(StorageFolderProvider folder = {}) {
    DravelEditorHostServices s;
    s.backend = &backend;
    s.clock = &clock;
    s.lifecycle = &lifecycle;
    const QString path = storage.path();
    s.storageFolder = folder ? folder : [path]() -> QCoro::Task<QString> { co_return path; };
    s.bundle = [this] { return std::pair{css, js}; };
    return s;
  }

  void make() { host = std::make_unique<DravelEditorHost>(config(), services()); }
  FakeEditorWebView& view() { return *backend.view(); }
  QUrl entry() { return host->server()->entry(); }

  // Loads the page: the allowed first navigation, then probe and init.
  void load() {
    ASSERT_TRUE(view().navigate(entry()));
  }

  Json message(const QString& type, Json fields = Json::object()) {
    Json m = Json::object();
    m["version"] = 1;
    m["session"] = host->sessionId().toStdString();
    m["revision"] = 4;
    m["resourceId"] = "task-1";
    m["epoch"] = 2;
    m["type"] = type.toStdString();
    m["sequence"] = ++sequence;
    for (auto& [key, value] : fields.items()) m[key] = value;
    return m;
  }
  bool send(const Json& m) {
    const auto reply = view().send(QStringLiteral("dravelEditor"), Json::array({m}));
    const bool accepted = !reply.error && reply.reply.value("accepted", false);
    if (!accepted) --sequence;
    return accepted;
  }
  void makeReady(bool editable = true, Json issues = Json::array()) {
    make();
    load();
    ASSERT_TRUE(send(message(QStringLiteral("ready"), Json{{"editable", editable}, {"issues", issues}})));
  }
};

TEST_F(HostFixture, OnlyTheFirstNavigationToTheTrustedPageIsAllowed) {
  make();
  ASSERT_TRUE(host->prepared());
  EXPECT_EQ(host->objectName(), QStringLiteral("task-1:2"));
  EXPECT_EQ(view().initialUrl, entry());
  QUrl elsewhere = entry();
  elsewhere.setPath(QStringLiteral("/editor.js"));
  EXPECT_FALSE(view().navigate(elsewhere));
  EXPECT_FALSE(view().navigate(QUrl(QStringLiteral("https://example.com/index.html"))));
  EXPECT_TRUE(host->firstNavigation());
  EXPECT_TRUE(view().navigate(entry()));
  EXPECT_FALSE(host->firstNavigation());
  EXPECT_FALSE(view().navigate(entry()));  // no reload
}

TEST_F(HostFixture, TheSessionIdAndNonceAreFreshHexAndTheHandlersAllowOnlyTheServersOrigin) {
  make();
  const QRegularExpression hex48(QStringLiteral("^[0-9a-f]{48}$"));
  EXPECT_TRUE(hex48.match(host->sessionId()).hasMatch());
  EXPECT_TRUE(hex48.match(host->nonce()).hasMatch());
  EXPECT_NE(host->sessionId(), host->nonce());
  const QString origin = host->server()->origin().toString();
  EXPECT_EQ(view().settings.originPattern, u'^' + QRegularExpression::escape(origin) + u'$');
  EXPECT_EQ(backend.log->folders, QStringList{QDir(storage.path()).filePath(QStringLiteral("editor-webview2"))});
  EXPECT_TRUE(QDir(backend.log->folders.first()).exists());
}

TEST_F(HostFixture, AnUnansweredProbeLeavesItsStatusAfterEightSecondsAndNoInit) {
  backend.script->ignoreProbe = true;
  make();
  load();
  EXPECT_EQ(host->status(), QStringLiteral("Preparando editor sintético…"));
  clock.advance(DravelEditorHost::kProbeLimitMs - 1);
  EXPECT_EQ(host->status(), QStringLiteral("Preparando editor sintético…"));
  clock.advance(1);
  EXPECT_EQ(host->status(), QStringLiteral("No se pudo verificar el bridge del editor."));
  EXPECT_EQ(backend.script->count(QStringLiteral("dravelInitialize")), 0);
  EXPECT_TRUE(host->caption()->isVisibleTo(host.get()));
}

TEST_F(HostFixture, AProbeFromAnotherOriginIsRefused) {
  make();
  const auto reply = view().send(QStringLiteral("dravelProbe"),
                                 Json::array({Json{{"nonce", host->nonce().toStdString()}}}), true,
                                 QStringLiteral("http://127.0.0.1:1"), QStringLiteral("http://127.0.0.1:1/index.html"));
  EXPECT_EQ(reply.reply, Json({{"accepted", false}}));
}

TEST_F(HostFixture, APageWithoutItsInitialiseFunctionThenNoReady) {
  backend.script->lacksInitialize = true;
  make();
  load();
  EXPECT_EQ(host->status(), QStringLiteral("Bundle del editor no disponible."));
  EXPECT_TRUE(host->caption()->isVisibleTo(host.get()));
  clock.advance(DravelEditorHost::kReadyLimitMs);
  EXPECT_EQ(host->status(), QStringLiteral("Bridge del editor sin respuesta verificada."));
  EXPECT_TRUE(readies.empty());
}

TEST_F(HostFixture, TheInitObjectCarriesTheContentAndTheProjection) {
  make();
  load();
  EXPECT_EQ(host->status(), QStringLiteral("Esperando bridge del editor…"));
  EXPECT_FALSE(host->caption()->isVisibleTo(host.get()));
  EditorInit init{host->sessionId(), 4, QStringLiteral("task-1"), 2, false, Json{{"tasks", Json::array()}},
                  QStringLiteral("<p>hola</p>")};
  EXPECT_EQ(backend.script->count(editorInitializeScript(init)), 1);
  EXPECT_EQ(host->lastProjection(), QStringLiteral("{\"tasks\":[]}"));
}

TEST_F(HostFixture, AnEditableReadySendsThemePaletteAndFocusAndTellsTheOwner) {
  make();
  load();
  const int before = backend.script->evaluated.size();
  ASSERT_TRUE(send(message(QStringLiteral("ready"), Json{{"editable", true}, {"issues", Json::array()}})));
  EXPECT_EQ(host->status(), kReadyStatus);
  ASSERT_EQ(readies.size(), 1u);
  EXPECT_TRUE(readies[0].first);
  const QStringList after = backend.script->evaluated.mid(before);
  ASSERT_EQ(after.size(), 3);
  EXPECT_EQ(after[0], editorThemeScript(host->sessionId(), QStringLiteral("light")));
  EXPECT_TRUE(after[1].startsWith(QStringLiteral("window.dravelSetPalette")));
  EXPECT_EQ(after[2], editorFocusScript(host->sessionId()));  // the view's focus request counts as failed
  EXPECT_EQ(backend.script->focusRequests, 1);
  // A second ready is refused.
  EXPECT_FALSE(send(message(QStringLiteral("ready"), Json{{"editable", true}, {"issues", Json::array()}})));
}

TEST_F(HostFixture, AReadOnlyReadyShowsTheIssues) {
  makeReady(false, Json::array({"a", "b"}));
  EXPECT_EQ(host->status(), QStringLiteral("Solo lectura: [a, b]"));
  EXPECT_TRUE(host->caption()->isVisibleTo(host.get()));
  EXPECT_EQ(backend.script->count(QStringLiteral("dravelFocus")), 0);
  ASSERT_EQ(readies.size(), 1u);
  EXPECT_EQ(readies[0].second, (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
  // "open" still passes, edits do not.
  EXPECT_TRUE(send(message(QStringLiteral("open"), Json{{"id", "d1"}, {"mentionType", "document"}})));
  EXPECT_FALSE(send(message(QStringLiteral("change"), Json{{"html", "<p>x</p>"}})));
  EXPECT_TRUE(opened.isEmpty());  // after the page's call has returned
  QCoreApplication::processEvents();
  EXPECT_EQ(opened, QStringList{QStringLiteral("document:d1")});
  EXPECT_TRUE(changes.isEmpty());
}

TEST_F(HostFixture, AcceptedMessagesReachTheSessionHooks) {
  makeReady();
  EXPECT_TRUE(send(message(QStringLiteral("change"), Json{{"html", "<p>1</p>"}})));
  EXPECT_TRUE(send(message(QStringLiteral("incompatibleChange"),
                           Json{{"html", "<video></video>"}, {"issues", Json::array({"video"})}})));
  EXPECT_TRUE(send(message(QStringLiteral("dirty"), Json{{"dirty", true}})));
  EXPECT_TRUE(send(message(QStringLiteral("dirty"), Json{{"dirty", true}})));
  EXPECT_TRUE(send(message(QStringLiteral("pasteRejected"), Json{{"issues", Json::array({"iframe"})}})));
  EXPECT_EQ(changes, QStringList{QStringLiteral("<p>1</p>")});
  EXPECT_EQ(incompatible, QStringList{QStringLiteral("<video></video>")});
  EXPECT_EQ(dirtyMarks, std::vector<bool>{true});
  EXPECT_EQ(host->status(), QStringLiteral(
      "El contenido copiado contiene elementos no compatibles y permanece en el portapapeles."));
}

TEST_F(HostFixture, MessagesFromOtherFramesOriginsOrDocumentsAreRefused) {
  makeReady();
  const QString origin = host->server()->origin().toString();
  const Json change = message(QStringLiteral("change"), Json{{"html", "<p>x</p>"}});
  struct Case {
    const char* name;
    bool mainFrame;
    QString origin;
    QString url;
  };
  const std::vector<Case> cases = {
      {"sub-frame", false, origin, entry().toString()},
      {"other port", true, QStringLiteral("http://127.0.0.1:1"), QStringLiteral("http://127.0.0.1:1/index.html")},
      {"query", true, origin, entry().toString() + QStringLiteral("?a=1")},
      {"fragment", true, origin, entry().toString() + QStringLiteral("#x")},
  };
  for (const auto& c : cases) {
    const auto reply = view().send(QStringLiteral("dravelEditor"), Json::array({change}), c.mainFrame, c.origin, c.url);
    EXPECT_EQ(reply.reply, Json({{"accepted", false}})) << c.name;
  }
  const auto invalid = view().send(QStringLiteral("dravelEditor"), Json::array({change}), true,
                                   QStringLiteral("http://[bad"), entry().toString());
  EXPECT_TRUE(invalid.error.has_value());
  EXPECT_TRUE(changes.isEmpty());
  EXPECT_TRUE(send(change));  // the refused ones used up no number
}

TEST_F(HostFixture, ProjectionChangesAreSentOnceAfterTwelveHundredQuietMilliseconds) {
  makeReady();
  const auto projection = [](int n) { return std::make_shared<const Json>(Json{{"n", n}}); };
  for (int n = 1; n <= 3; ++n) {
    auto c = config();
    c.projection = projection(n);
    host->setConfiguration(c);
    clock.advance(400);
  }
  EXPECT_EQ(backend.script->count(QStringLiteral("dravelSetProjection")), 0);
  clock.advance(DravelEditorHost::kProjectionQuietMs - 400 - 1);
  EXPECT_EQ(backend.script->count(QStringLiteral("dravelSetProjection")), 0);
  clock.advance(1);
  EXPECT_EQ(backend.script->count(QStringLiteral("dravelSetProjection")), 1);
  EXPECT_EQ(backend.script->evaluated.last(), editorProjectionScript(host->sessionId(), Json{{"n", 3}}));

  // A new instance with the same JSON text sends nothing.
  auto same = config();
  same.projection = projection(3);
  host->setConfiguration(same);
  clock.advance(DravelEditorHost::kProjectionQuietMs);
  EXPECT_EQ(backend.script->count(QStringLiteral("dravelSetProjection")), 1);
}

TEST_F(HostFixture, AProjectionPastTwoMillionCharactersIsNeverSent) {
  makeReady();
  // {"x":"…"} is 8 characters around the text.
  auto big = config();
  big.projection = std::make_shared<const Json>(
      Json{{"x", std::string(DravelEditorHost::kMaxProjectionChars + 1 - 8, 'a')}});
  ASSERT_EQ(editorJsonText(*big.projection).size(), DravelEditorHost::kMaxProjectionChars + 1);
  const auto before = host->lastProjection();
  host->setConfiguration(big);
  clock.advance(DravelEditorHost::kProjectionQuietMs);
  EXPECT_EQ(backend.script->count(QStringLiteral("dravelSetProjection")), 0);
  EXPECT_EQ(host->lastProjection(), before);
  auto small = config();
  small.projection = std::make_shared<const Json>(Json{{"x", "b"}});
  host->setConfiguration(small);
  clock.advance(DravelEditorHost::kProjectionQuietMs);
  EXPECT_EQ(backend.script->count(QStringLiteral("dravelSetProjection")), 1);
}

TEST_F(HostFixture, AThemeChangeBeforeReadySendsNothingAndTheThemeGoesOnReady) {
  make();
  load();
  auto dark = config();
  dark.themeName = QStringLiteral("dark-warm");
  dark.projection = std::make_shared<const Json>(Json{{"n", 1}});
  host->setConfiguration(dark);
  clock.advance(DravelEditorHost::kProjectionQuietMs);
  EXPECT_EQ(backend.script->count(QStringLiteral("dravelSetTheme")), 0);
  EXPECT_EQ(backend.script->count(QStringLiteral("dravelSetProjection")), 0);
  ASSERT_TRUE(send(message(QStringLiteral("ready"), Json{{"editable", true}, {"issues", Json::array()}})));
  EXPECT_EQ(backend.script->count(editorThemeScript(host->sessionId(), QStringLiteral("dark-warm"))), 1);
  auto unknown = config();
  unknown.themeName = QStringLiteral("sepia");
  host->setConfiguration(unknown);
  EXPECT_EQ(backend.script->count(editorThemeScript(host->sessionId(), QStringLiteral("dark"))), 1);
  EXPECT_EQ(backend.script->count(QStringLiteral("dravelSetPalette")), 2);
}

TEST_F(HostFixture, DisposalWhileDirtyTellsTheSessionJustAfter) {
  makeReady();
  ASSERT_TRUE(send(message(QStringLiteral("dirty"), Json{{"dirty", true}})));
  host.reset();
  EXPECT_EQ(dirtyMarks, std::vector<bool>{true});
  QCoreApplication::processEvents();
  EXPECT_EQ(dirtyMarks, (std::vector<bool>{true, false}));
  EXPECT_EQ(attachCalls, 2);  // attached, then detached
  EXPECT_FALSE(attachedFlush);
  EXPECT_EQ(backend.log->disposed, 1);
}

TEST_F(HostFixture, EveryLifecycleChangeAwayFromResumedFlushesThePage) {
  makeReady();
  lifecycle.setState(AppLifecycleState::inactive);
  lifecycle.setState(AppLifecycleState::hidden);
  EXPECT_EQ(backend.script->runs.size(), 2);
  EXPECT_EQ(backend.script->runs[0], editorFlushBody(host->sessionId()));
  lifecycle.setState(AppLifecycleState::resumed);
  EXPECT_EQ(backend.script->runs.size(), 2);
}

TEST_F(HostFixture, AFailedAwaitedFlushFallsBackToThePlainCallOnce) {
  makeReady();
  backend.script->flushBodyFails = true;
  ASSERT_TRUE(attachedFlush);
  test::await(attachedFlush());
  EXPECT_EQ(backend.script->count(editorFlushCall(host->sessionId())), 1);
}

TEST_F(HostFixture, FlushBeforeReadyCompletesAtOnce) {
  make();
  load();
  test::await(host->flush());
  EXPECT_TRUE(backend.script->runs.isEmpty());
}

TEST_F(HostFixture, AMainFrameLoadFailureClearsDirtyAndSaysSo) {
  makeReady();
  ASSERT_TRUE(send(message(QStringLiteral("dirty"), Json{{"dirty", true}})));
  view().failLoad(entry(), false);
  EXPECT_EQ(host->status(), kReadyStatus);
  view().failLoad(entry(), true);
  EXPECT_EQ(host->status(), QStringLiteral("No se pudo cargar el editor sintético."));
  EXPECT_EQ(dirtyMarks, (std::vector<bool>{true, false}));
}

TEST_F(HostFixture, ALoadOnAnotherUrlIsNotInitialised) {
  make();
  view().callbacks.loadStopped(QUrl(QStringLiteral("about:blank")));
  EXPECT_EQ(host->status(), QStringLiteral("Origen del editor no verificado."));
  EXPECT_EQ(backend.script->count(QStringLiteral("dravelProbe")), 0);
}

TEST(EditorStatus, TheCaptionShowsExactlyTheProblemsAndTheReadOnlyNotice) {
  const std::vector<std::pair<const char*, bool>> cases = {
      {"Preparando editor sintético…", false},
      {"Esperando bridge del editor…", false},
      {"Bundle del editor no disponible.", true},
      {"Bridge del editor sin respuesta verificada.", true},
      {"No se pudo verificar el bridge del editor.", true},
      {"Falló la inicialización del editor.", true},
      {"Origen del editor no verificado.", true},
      {"No se pudo cargar el editor sintético.", true},
      {"Editor sintético listo", false},
      {"Solo lectura: [a]", true},
      {"El contenido copiado contiene elementos no compatibles y permanece en el portapapeles.", true},
  };
  for (const auto& [status, shown] : cases) EXPECT_EQ(editorStatusShown(QString::fromUtf8(status)), shown) << status;
}

TEST_F(HostFixture, WithoutARuntimeNothingIsMadeAndTheViewSaysSo) {
  backend.runtime.reset();
  make();
  ASSERT_TRUE(host->failed());
  EXPECT_EQ(host->failureLine()->text(), QStringLiteral("WebView2 Runtime no está disponible."));
  EXPECT_TRUE(backend.log->folders.isEmpty());
  EXPECT_EQ(backend.log->created, 0);
  EXPECT_EQ(host->server(), nullptr);
  EXPECT_FALSE(QDir(QDir(storage.path()).filePath(QStringLiteral("editor-webview2"))).exists());
}

TEST_F(HostFixture, UnsafeOrMissingBundlesCannotBeLoaded) {
  struct Case {
    const char* name;
    QString css;
    QString js;
  };
  const std::vector<Case> cases = {
      {"style", QStringLiteral("p{}</STYLE>"), QStringLiteral("x")},
      {"script", QStringLiteral("p{}"), QStringLiteral("a='</Script'")},
  };
  for (const auto& c : cases) {
    css = c.css;
    js = c.js;
    make();
    ASSERT_TRUE(host->failed()) << c.name;
    EXPECT_EQ(host->failureLine()->text(), QStringLiteral("No se pudo cargar el editor.")) << c.name;
  }
  EXPECT_EQ(backend.log->created, 0);
  auto missing = services();
  missing.bundle = []() -> std::pair<QString, QString> { throw std::runtime_error("missing"); };
  host = std::make_unique<DravelEditorHost>(config(), missing);
  EXPECT_EQ(host->failureLine()->text(), QStringLiteral("No se pudo cargar el editor."));
}

TEST_F(HostFixture, DisposalDuringPreparationShowsNothingAndReleasesWhatWasMade) {
  backend.holdEnvironment = true;
  make();
  EXPECT_FALSE(host->prepared());
  EXPECT_FALSE(host->failed());
  host.reset();
  backend.releaseEnvironment();
  EXPECT_EQ(backend.log->created, 1);
  EXPECT_EQ(backend.log->disposed, 1);
  EXPECT_EQ(backend.log->views, 0);
}

// The backend loaded from a module: the fake one, built as a module of the
// web engine module's form.
TEST_F(HostFixture, TheBackendOfALoadedModuleMakesTheView) {
  SharedModule module(QStringLiteral(DRAVEL_TEST_FAKE_EDITOR_MODULE), kEditorWebViewBackendEntry);
  LoadedEditorWebViewBackend loaded(module);
  auto withModule = services();
  withModule.backend = &loaded;
  host = std::make_unique<DravelEditorHost>(config(), withModule);
  ASSERT_TRUE(module.loaded()) << module.error().toStdString();
  ASSERT_TRUE(host->prepared()) << host->status().toStdString();
  EXPECT_FALSE(host->failed());
  auto& inModule = *static_cast<FakeEditorBackend*>(module.entryAs<EditorWebViewBackendEntry>()());
  EXPECT_EQ(inModule.log->folders, QStringList{editorWebViewDataFolder(storage.path())});
  EXPECT_EQ(inModule.log->created, 1);
  EXPECT_EQ(inModule.log->views, 1);
  ASSERT_NE(inModule.view(), nullptr);
  EXPECT_EQ(host->webView(), inModule.view());
  EXPECT_EQ(backend.log->created, 0);
}

// A module that cannot be used is a machine without the runtime: the view
// says so, nothing is made, and the reason is in the diagnostics.
TEST_F(HostFixture, WithoutItsModuleTheHostHasNoRuntime) {
  struct Case {
    const char* name;
    QString path;
    const char* entry;
  };
  const std::vector<Case> cases = {
      {"missing module", QDir(storage.path()).filePath(QStringLiteral("absent")), kEditorWebViewBackendEntry},
      {"no entry point", QStringLiteral(DRAVEL_TEST_FAKE_EDITOR_MODULE), "dravel_no_such_entry"},
  };
  test::SyncDiagCapture diag;
  for (const Case& c : cases) {
    SharedModule module(c.path, c.entry);
    LoadedEditorWebViewBackend loaded(module);
    auto withModule = services();
    withModule.backend = &loaded;
    const QStringList lines =
        diag.linesOf([&] { host = std::make_unique<DravelEditorHost>(config(), withModule); });
    ASSERT_TRUE(host->failed()) << c.name;
    EXPECT_EQ(host->failureLine()->text(), QStringLiteral("WebView2 Runtime no está disponible.")) << c.name;
    EXPECT_EQ(host->webView(), nullptr) << c.name;
    ASSERT_EQ(lines.size(), 1) << c.name;
    EXPECT_TRUE(lines[0].contains(module.error())) << c.name << ": " << lines[0].toStdString();
    EXPECT_EQ(loaded.runtimeVersion(), std::nullopt) << c.name;
    EXPECT_THROW(test::await(loaded.createEnvironment(storage.path())), std::runtime_error) << c.name;
    host.reset();
  }
}

TEST_F(HostFixture, TheBundleFromTheResourcesIsTheCommittedPage) {
  const auto [bundleCss, bundleJs] = loadEditorBundleResources();
  EXPECT_FALSE(bundleCss.isEmpty());
  EXPECT_TRUE(bundleJs.contains(QStringLiteral("dravelInitialize")));
}

TEST(EditorDataFolder, IsAFolderInsideTheApplicationSupportFolder) {
  EXPECT_EQ(editorWebViewDataFolder(QStringLiteral("/home/a/.local/share/dravel")),
            QStringLiteral("/home/a/.local/share/dravel/editor-webview2"));
}

}  // namespace
}  // namespace dravel
