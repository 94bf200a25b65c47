// The host's script texts, compared whole.
#include "app/editor/bridge/editor_page_scripts.h"

#include <gtest/gtest.h>

#include "app/editor/bridge/editor_page_channel.h"
#include "app/ui/foundation/dv_palette.h"
#include "tests/support/test_support.h"

namespace dravel {
namespace {

const QString kSession = QStringLiteral("0123456789abcdef0123456789abcdef0123456789abcdef");
const QString kQuoted = QStringLiteral("\"0123456789abcdef0123456789abcdef0123456789abcdef\"");

TEST(EditorPageScripts, InitialisesWithTheInitObjectInItsKeyOrder) {
  EditorInit init{.session = kSession,
                  .revision = 12,
                  .resourceId = QStringLiteral("doc-\"9\""),
                  .epoch = 4,
                  .nativeChrome = true,
                  .projection = Json{{"tasks", {{{"id", "t1"}, {"title", "Año"}}}}},
                  .html = QStringLiteral("<p class=\"x\">a</script>\u2028b\\</p>")};
  EXPECT_EQ(editorInitializeScript(init),
            QStringLiteral("typeof window.dravelInitialize === 'function' ? "
                           "JSON.stringify(window.dravelInitialize({\"version\":1,\"session\":") +
                kQuoted +
                QStringLiteral(
                    ",\"revision\":12,\"mode\":\"resource\",\"resourceId\":\"doc-\\\"9\\\"\",\"epoch\":4,"
                    "\"enableWrite\":true,\"nativeChrome\":true,"
                    "\"projection\":{\"tasks\":[{\"id\":\"t1\",\"title\":\"Año\"}]},"
                    "\"html\":\"<p class=\\\"x\\\">a</script>\u2028b\\\\</p>\"})) : 'bundle-unavailable'"));

  init.nativeChrome = false;
  init.projection = Json::object();
  init.html = QString();
  EXPECT_EQ(editorInitObject(init).dump(),
            "{\"version\":1,\"session\":\"" + kSession.toStdString() +
                "\",\"revision\":12,\"mode\":\"resource\",\"resourceId\":\"doc-\\\"9\\\"\",\"epoch\":4,"
                "\"enableWrite\":true,\"nativeChrome\":false,\"projection\":{},\"html\":\"\"}");
}

TEST(EditorPageScripts, CallsThePagesFunctionsWithTheSessionAsAJsonString) {
  EXPECT_EQ(editorProjectionScript(kSession, Json{{"groups", Json::array()}}),
            "window.dravelSetProjection(" + kQuoted + ", {\"groups\":[]})");
  EXPECT_EQ(editorCommandScript(kSession, QStringLiteral("toggle\"Bold")),
            "window.dravelCommand(" + kQuoted + ", \"toggle\\\"Bold\")");
  EXPECT_EQ(editorMenuActionScript(kSession, Json{{"kind", "select"}, {"index", 2}}),
            "window.dravelMenu(" + kQuoted + ", {\"kind\":\"select\",\"index\":2})");
  EXPECT_EQ(editorFocusScript(kSession), "window.dravelFocus(" + kQuoted + ")");
  EXPECT_EQ(editorFlushCall(kSession), "window.dravelFlush(" + kQuoted + ")");
  EXPECT_EQ(editorFlushBody(kSession), "return await window.dravelFlush(" + kQuoted + ");");
}

TEST(EditorPageScripts, SendsOneOfTheSixThemesAndDarkForAnyOther) {
  for (const QString& theme : DravelPalette::themeNames())
    EXPECT_EQ(editorThemeScript(kSession, theme),
              "window.dravelSetTheme(" + kQuoted + ", \"" + theme + "\")");
  EXPECT_EQ(editorThemeScript(kSession, QStringLiteral("solarized")),
            "window.dravelSetTheme(" + kQuoted + ", \"dark\")");
  EXPECT_EQ(editorThemeName(QStringLiteral("Light")), QStringLiteral("dark"));
}

TEST(EditorPageScripts, WritesThePaletteOfTheDarkAndTheLightTheme) {
  EXPECT_EQ(editorPaletteScript(kSession, DravelPalette::named(QStringLiteral("dark"))),
            "window.dravelSetPalette && window.dravelSetPalette(" + kQuoted +
                ", {\"bg\":\"#1b1b1f\",\"surface\":\"#232328\",\"hover\":\"#2a2a30\",\"text\":\"#ededef\","
                "\"secondary\":\"#a3a3ad\",\"muted\":\"#6e6e78\",\"border\":\"#2f2f36\",\"line\":\"#26262c\","
                "\"accent\":\"#8b7cf6\",\"accentSoft\":\"rgba(139,124,246,0.16)\"})");
  EXPECT_EQ(editorPaletteObject(DravelPalette::named(QStringLiteral("light"))).dump(),
            "{\"bg\":\"#ffffff\",\"surface\":\"#f3f2ee\",\"hover\":\"#ecebe6\",\"text\":\"#1c1b19\","
            "\"secondary\":\"#66645c\",\"muted\":\"#9c9a92\",\"border\":\"#e3e1da\",\"line\":\"#f0efeb\","
            "\"accent\":\"#5b4bd6\",\"accentSoft\":\"rgba(91,75,214,0.1)\"}");
}

TEST(EditorPageScripts, DropsTheAlphaOfTranslucentColours) {
  DravelPalette palette = DravelPalette::named(QStringLiteral("light"));
  palette.text = QColor(0x12, 0x34, 0xAB, 0x80);
  palette.accent = QColor(0xFF, 0x00, 0x7F, 0x40);
  const Json object = editorPaletteObject(palette);
  EXPECT_EQ(object["text"], "#1234ab");
  EXPECT_EQ(object["accent"], "#ff007f");
  EXPECT_EQ(object["accentSoft"], "rgba(255,0,127,0.1)");
}

TEST(EditorPageChannel, ProbesThroughThePagesOwnChannel) {
  EXPECT_EQ(editorProbeScript(QString(48, u'a')),
            QStringLiteral("document.dispatchEvent(new CustomEvent(\"dravel:call\",{detail:"
                           "\"{\\\"id\\\":\\\"dravel-probe\\\",\\\"handler\\\":\\\"dravelProbe\\\","
                           "\\\"args\\\":[{\\\"nonce\\\":\\\"") +
                QString(48, u'a') + QStringLiteral("\\\"}]}\"}));"));
}

TEST(EditorPageChannel, RunsTheFlushAsAnAsynchronousBodyReportingItsOutcome) {
  EXPECT_EQ(editorAsyncRunScript(Json(7), editorFlushBody(kSession)),
            "void (async function(){return await window.dravelFlush(" + kQuoted +
                ");})()"
                ".then(function(v){return {id:7,ok:true,value:v===undefined?null:v};},"
                "function(e){return {id:7,ok:false,error:String(e&&e.message||e)};})"
                ".then(function(d){var t;try{t=JSON.stringify(d);}"
                "catch(x){t=JSON.stringify({id:d.id,ok:false,error:String(x&&x.message||x)});}"
                "document.dispatchEvent(new CustomEvent(\"dravel:done\",{detail:t}));});");
  // A body holding what looks like a placeholder is kept as it is.
  EXPECT_TRUE(
      editorAsyncRunScript(Json("run-%2"), QStringLiteral("return '%1%3';"))
          .startsWith(QStringLiteral("void (async function(){return '%1%3';})().then(function(v){return "
                                     "{id:\"run-%2\",ok:true")));
}

}  // namespace
}  // namespace dravel
