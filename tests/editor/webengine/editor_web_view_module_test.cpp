// The editor host on the real web view as the application gets it: through
// the web engine module, in a program that does not link the web engine.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTest>

#include "app/editor/host/dravel_editor_host.h"
#include "app/editor/host/loaded_editor_web_view_backend.h"
#include "app/ui/foundation/dv_environment.h"
#include "tests/support/test_support.h"
#include "tests/support/web_view_focus.h"
#include "tests/editor/webengine/web_view_host_config.h"

namespace dravel {
namespace {

constexpr int kPatienceMs = 60'000;

TEST(EditorWebViewModule, TheHostOnTheModulesBackendIsReadyAndItsPageAnswers) {
  SharedModule module(QStringLiteral(DRAVEL_TEST_EDITOR_MODULE), kEditorWebViewBackendEntry);
  LoadedEditorWebViewBackend backend(module);
  const std::optional<QString> version = backend.runtimeVersion();
  ASSERT_TRUE(version.has_value()) << module.error().toStdString();
  EXPECT_FALSE(version->isEmpty());

  QTemporaryDir storage;
  AppLifecycleSource lifecycle;
  QWidget window;
  DvEnvironment::attach(&window).setTheme(QStringLiteral("light"));
  window.resize(900, 600);
  std::optional<bool> editable;
  QStringList changes;
  DravelEditorHostConfig config = test::sampleWebViewHostConfig();
  config.onChange = [&](const QString& html) { changes.append(html); };
  config.onReady = [&](bool e, const QStringList&) { editable = e; };
  DravelEditorHostServices services;
  services.backend = &backend;
  services.lifecycle = &lifecycle;
  const QString path = storage.path();
  services.storageFolder = [path]() -> QCoro::Task<QString> { co_return path; };
  auto* host = new DravelEditorHost(std::move(config), std::move(services), &window);
  host->resize(window.size());
  window.show();
  ASSERT_TRUE(test::waitUntil([&] { return editable.has_value(); }, kPatienceMs)) << host->status().toStdString();
  EXPECT_EQ(editable, true);

  const auto sum = test::await(host->webView()->evaluate(QStringLiteral("1 + 2")));
  ASSERT_TRUE(sum.ok()) << sum.error->toStdString();
  EXPECT_EQ(sum.value, Json(3));
  // Typed keys come back through the page's channel to the host.
  ASSERT_TRUE(test::focusEditablePage(&window, *host->webView(), kPatienceMs));
  QWidget* proxy = host->webView()->widget()->focusProxy();
  QTest::keyClick(proxy, Qt::Key_End, Qt::ControlModifier);
  QTest::keyClicks(proxy, QStringLiteral("xyz"));
  ASSERT_TRUE(test::waitUntil([&] { return !changes.isEmpty() && changes.last().contains(u"xyz"); }, kPatienceMs))
      << changes.join(u'|').toStdString();
  EXPECT_EQ(changes.last(), QStringLiteral("<p>holaxyz</p>"));
  delete host;
}

}  // namespace
}  // namespace dravel
