// The editor host on the real web view, the committed page and its loopback
// server: the channel, the page's messages and the session behind them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEngineProfile>
#include <memory>

#include "app/editor/bridge/editor_page_scripts.h"
#include "app/editor/host/dravel_editor_host.h"
#include "app/editor/session/editor_session.h"
#include "app/editor/webengine/qt_web_engine_editor_backend.h"
#include "app/editor/webengine/web_engine_host_services.h"
#include "app/ui/foundation/dv_environment.h"
#include "tests/support/test_support.h"
#include "tests/support/web_view_focus.h"
#include "tests/editor/webengine/web_view_host_config.h"

namespace dravel {
namespace {

constexpr int kPatienceMs = 60'000;

// One window with a host and its session, as a content editor wires them.
class WebViewFixture : public ::testing::Test {
 protected:
  QTemporaryDir storage;
  AppLifecycleSource lifecycle;
  QWidget window;
  QStringList persisted;
  QStringList opened;
  std::optional<bool> editable;
  std::unique_ptr<EditorSession> session;
  DravelEditorHost* host = nullptr;

  void SetUp() override {
    DvEnvironment::attach(&window).setTheme(QStringLiteral("light"));
    window.resize(900, 600);
    EditorSession::Hooks hooks;
    hooks.persist = [this](QString, QString html, std::int64_t) -> QCoro::Task<bool> {
      persisted.append(html);
      co_return true;
    };
    hooks.isCurrent = [](std::int64_t) { return true; };
    hooks.saveQuarantine = [](QString) -> QCoro::Task<std::optional<std::int64_t>> { co_return 1; };
    hooks.discardQuarantine = [](std::int64_t) -> QCoro::Task<bool> { co_return true; };
    session = std::make_unique<EditorSession>(QStringLiteral("task-1"), 1, 3, QStringLiteral("<p>hola</p>"),
                                              std::move(hooks));

    DravelEditorHostConfig config = test::sampleWebViewHostConfig();
    config.onChange = [this](const QString& html) { session->capture(html); };
    config.onIncompatibleChange = [this](const QString& html) { session->captureIncompatible(html); };
    config.onReady = [this](bool e, const QStringList&) { editable = e; };
    config.onOpen = [this](const QString& type, const QString& id) { opened.append(type + u':' + id); };
    config.markHostDirty = [this](bool dirty) { session->markHostDirty(dirty); };
    config.attachHostFlush = [this](EditorSession::HostFlush flush) { session->attachHostFlush(std::move(flush)); };
    DravelEditorHostServices services = webEngineHostServices();
    services.lifecycle = &lifecycle;
    const QString path = storage.path();
    services.storageFolder = [path]() -> QCoro::Task<QString> { co_return path; };
    host = new DravelEditorHost(std::move(config), std::move(services), &window);
    host->resize(window.size());
    window.show();
    ASSERT_TRUE(test::waitUntil([&] { return editable.has_value(); }, kPatienceMs)) << host->status().toStdString();
  }

  void TearDown() override {
    delete host;
    session.reset();
  }

  // Evaluates `expression` in the page and gives its value.
  Json eval(const QString& expression) {
    const auto result = test::await(host->webView()->evaluate(expression));
    EXPECT_TRUE(result.ok()) << (result.error ? result.error->toStdString() : "");
    return result.value;
  }

  // Sends `message` as the page would and gives whether the host accepted it.
  std::optional<bool> sendFromPage(const Json& message) {
    const QString body = QStringLiteral(
        "return await new Promise(function(resolve){var id='t-'+Math.random();"
        "document.addEventListener('dravel:reply',function h(e){var d=JSON.parse(e.detail);"
        "if(d.id!==id)return;document.removeEventListener('dravel:reply',h);"
        "resolve(d.reply?d.reply.accepted:null);});"
        "document.dispatchEvent(new CustomEvent('dravel:call',{detail:JSON.stringify("
        "{id:id,handler:'dravelEditor',args:[%1]})}));});")
                             .arg(editorJsonText(message));
    const auto result = test::await(host->webView()->runAsync(body));
    if (!result.ok() || !result.value.is_boolean()) return std::nullopt;
    return result.value.get<bool>();
  }

  Json envelope(std::int64_t sequence, const QString& session) {
    return Json{{"version", 1},    {"session", session.toStdString()}, {"revision", 3},
                {"resourceId", "task-1"}, {"epoch", 1},          {"type", "open"},
                {"sequence", sequence},   {"id", "d1"},           {"mentionType", "document"}};
  }
};

TEST_F(WebViewFixture, TheProbedPageIsReadyAndTypedKeysArePersistedThroughTheSession) {
  EXPECT_EQ(editable, true);
  EXPECT_EQ(host->status(), QStringLiteral("Editor sintético listo"));
  ASSERT_TRUE(test::focusEditablePage(&window, *host->webView(), kPatienceMs));
  QWidget* proxy = host->webView()->widget()->focusProxy();
  // The caret at the end of the content, then the text.
  QTest::keyClick(proxy, Qt::Key_End, Qt::ControlModifier);
  QTest::keyClicks(proxy, QStringLiteral("xyz"));
  ASSERT_TRUE(test::waitUntil([&] { return !persisted.isEmpty() && persisted.last().contains(u"xyz"); },
                              kPatienceMs))
      << persisted.join(u'|').toStdString();
  EXPECT_EQ(persisted.last(), QStringLiteral("<p>holaxyz</p>"));
  EXPECT_TRUE(test::await(session->flush()));
  EXPECT_FALSE(session->hasUnpersisted());
}

TEST_F(WebViewFixture, APageScriptCannotLeaveTheDocument) {
  eval(QStringLiteral("location.href='http://127.0.0.1:1/elsewhere.html'"));
  eval(QStringLiteral("location.reload()"));
  QTest::qWait(1000);
  EXPECT_EQ(eval(QStringLiteral("location.pathname")), Json("/index.html"));
  EXPECT_EQ(eval(QStringLiteral("typeof window.dravelInitialize")), Json("function"));
  EXPECT_EQ(host->status(), QStringLiteral("Editor sintético listo"));
}

TEST_F(WebViewFixture, AMessageWithASkippedNumberOrAnotherSessionIsRefusedAndTheNextCorrectOneAccepted) {
  const std::int64_t last = host->bridge()->lastSequence();
  EXPECT_EQ(sendFromPage(envelope(last + 2, host->sessionId())), false);
  EXPECT_EQ(sendFromPage(envelope(last + 1, QString(48, u'0'))), false);
  EXPECT_EQ(sendFromPage(envelope(last + 1, host->sessionId())), true);
  ASSERT_TRUE(test::waitUntil([&] { return !opened.isEmpty(); }, kPatienceMs));
  EXPECT_EQ(opened, QStringList{QStringLiteral("document:d1")});
}

TEST_F(WebViewFixture, TheThemeAndPaletteReachThePage) {
  EXPECT_EQ(eval(QStringLiteral("document.documentElement.getAttribute('data-theme')")), Json("light"));
  const Json palette = editorPaletteObject(DravelPalette::of(host));
  EXPECT_EQ(eval(QStringLiteral("getComputedStyle(document.documentElement).getPropertyValue('--dv-bg').trim()")),
            palette["bg"]);
  auto config = host->configuration();
  config.themeName = QStringLiteral("dark-github");
  host->setConfiguration(config);
  ASSERT_TRUE(test::waitUntil(
      [&] { return eval(QStringLiteral("document.documentElement.getAttribute('data-theme')")) == Json("dark-github"); },
      kPatienceMs));
}

TEST_F(WebViewFixture, AThrownScriptComesBackAsAnError) {
  const auto thrown = test::await(host->webView()->evaluate(QStringLiteral("(function(){throw new Error('boom')})()")));
  ASSERT_FALSE(thrown.ok());
  EXPECT_TRUE(thrown.error->contains(QStringLiteral("boom")));
  const auto rejected = test::await(host->webView()->runAsync(QStringLiteral("throw new Error('late');")));
  ASSERT_FALSE(rejected.ok());
  EXPECT_TRUE(rejected.error->contains(QStringLiteral("late")));
}

TEST_F(WebViewFixture, TheSharedProfileKeepsItsDataInTheEditorsFolder) {
  QWebEngineProfile* profile = QtWebEngineEditorBackend::sharedProfile();
  ASSERT_NE(profile, nullptr);
  const QString folder = QDir(storage.path()).filePath(QStringLiteral("editor-webview2"));
  EXPECT_TRUE(profile->persistentStoragePath().startsWith(folder)) << profile->persistentStoragePath().toStdString();
  EXPECT_TRUE(profile->cachePath().startsWith(folder));
  EXPECT_EQ(profile->httpCacheType(), QWebEngineProfile::MemoryHttpCache);
  EXPECT_EQ(profile->persistentCookiesPolicy(), QWebEngineProfile::NoPersistentCookies);
}

TEST(EditorWebViewProfile, IsDroppedAfterTheLastPage) {
  // The previous hosts are gone: nothing holds the profile, so the data folder may be wiped.
  QCoreApplication::processEvents();
  EXPECT_FALSE(QtWebEngineEditorBackend::profileAlive());
}

}  // namespace
}  // namespace dravel
