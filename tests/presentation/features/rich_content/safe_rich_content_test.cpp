#include "app/presentation/features/rich_content/safe_rich_content.h"

#include <gtest/gtest.h>

#include <QString>
#include <vector>

#include "app/presentation/features/rich_content/html_fragment.h"
#include "tests/presentation/features/rich_content/safe_output_check.h"
#include "tests/support/test_support.h"

using namespace dravel;

namespace {

struct Case {
  const char* name;
  const char* input;
  const char* html;
  bool partial;
};

const std::vector<Case>& cases() {
  static const std::vector<Case> all = {
      {"empty", "", "", false},
      {"styled paragraph", "<p style=\"color: red\">a</p>", "<p>a</p>", true},
      {"empty style", "<p style=\"\">a</p>", "<p>a</p>", false},
      {"styled span", "<span style=\"font-weight:bold\">a</span>", "<span>a</span>", true},
      {"styled table", "<table style=\"width:100%\"><tr><td>x</td></tr></table>",
       "<table><tbody><tr><td>x</td></tr></tbody></table>", false},
      {"h4 flattened, h2 kept", "<h4>Título</h4><h2>Dos</h2>", "Título<h2>Dos</h2>", true},
      {"image", "<p>a<img src=\"x.png\">b</p>", "<p>ab</p>", true},
      {"checkbox and label", "<input type=\"checkbox\"><label>Etiqueta</label>", "", false},
      {"script inside another element", "<sup><script>alert(1)</script>texto</sup>", "texto", true},
      {"script inside h4", "<h4>a<script>x()</script>b</h4>", "ab", true},
      {"embedded content",
       "<iframe src=\"x\"></iframe><video></video><audio></audio><object></object><embed>", "", true},
      {"form and button", "<form><p>dentro</p></form><button>Pulsar</button>", "", true},
      {"link element", "<link rel=\"stylesheet\" href=\"x\">", "", true},
      {"math", "<math><mi>x</mi></math>", "", true},
      {"columns in a table", "<table><colgroup><col span=\"2\"></colgroup><tr><td>1</td></tr></table>",
       "<table><tbody><tr><td>1</td></tr></tbody></table>", false},
      {"noscript text", "<noscript><b>x</b> y</noscript>", "x y", true},
      {"textarea text", "<textarea><i>t</i> & </textarea>", "&lt;i&gt;t&lt;/i&gt; &amp; ", true},
      {"template contents", "<p><template><b>dentro</b></template></p>", "<p>dentro</p>", true},
      {"svg inside an unknown element", "<x-card><svg><text>s</text></svg>visible</x-card>", "visible", true},
      {"mixed-case names", "<P CLASS=\"x\">a</P><H4>b</H4><Strong>c</Strong>", "<p>a</p>b<strong>c</strong>",
       true},
      {"kept element inside a flattened one", "<mark><b>negrita</b> y más</mark>", "negrita y más", true},
      {"mention without a kind", "<span data-type=\"mention\" data-mention-id=\"d1\" class=\"x\">Doc</span>",
       "<span data-dravel-mention=\"document\" data-dravel-id=\"d1\">Doc</span>", false},
      {"older mention markup",
       "<span class=\"otra mention-chip\" data-id=\"t1\" data-mention-type=\"task\">T</span>",
       "<span data-dravel-mention=\"task\" data-dravel-id=\"t1\">T</span>", false},
      {"class split at single spaces",
       "<span class=\"a  mention-chip\" data-id=\"t2\" data-mention-type=\"task\">T</span>",
       "<span data-dravel-mention=\"task\" data-dravel-id=\"t2\">T</span>", false},
      {"class word after a tab", "<span class=\"a\tmention-chip\" data-id=\"t3\">T</span>", "<span>T</span>",
       false},
      {"mention id before the older id",
       "<span data-type=\"mention\" data-mention-type=\"group\" data-mention-id=\"g1\" "
       "data-id=\"old\">G</span>",
       "<span data-dravel-mention=\"group\" data-dravel-id=\"g1\">G</span>", false},
      {"mention without any id", "<span data-type=\"mention\">x</span>",
       "<span data-dravel-mention=\"document\" data-dravel-id=\"\">x</span>", false},
      {"any mention kind passes",
       "<span data-type=\"mention\" data-mention-type=\"user\" data-mention-id=\"u\">U</span>",
       "<span data-dravel-mention=\"user\" data-dravel-id=\"u\">U</span>", false},
      {"mention attribute escaped", "<span data-type=\"mention\" data-mention-id='a\"b&amp;c<d'>M</span>",
       "<span data-dravel-mention=\"document\" data-dravel-id=\"a&quot;b&amp;c&lt;d\">M</span>", false},
      {"div marked as a mention", "<div data-type=\"mention\" data-mention-id=\"x\">d</div>", "<div>d</div>",
       false},
      {"cell spans",
       "<table><tr><td colspan=\"3\" rowspan=\"25\">a</td><td colspan=\"0\">b</td>"
       "<td colspan=\"dos\">c</td><th rowspan=\"20\">d</th></tr></table>",
       "<table><tbody><tr><td colspan=\"3\">a</td><td>b</td><td>c</td><th rowspan=\"20\">d</th></tr></tbody>"
       "</table>",
       false},
      {"cell span forms",
       "<table><tr><td colspan=\" 3 \">a</td><td colspan=\"03\">b</td><td colspan=\"+3\">c</td>"
       "<td colspan=\"21\">d</td><td colspan=\"3.0\">e</td><td colspan=\"\xD9\xA3\">f</td>"
       "<td rowspan=\"\t2\n\">g</td><td colspan=\"-1\">h</td><td colspan=\"\">i</td></tr></table>",
       "<table><tbody><tr><td colspan=\"3\">a</td><td colspan=\"3\">b</td><td>c</td><td>d</td><td>e</td>"
       "<td>f</td><td rowspan=\"2\">g</td><td>h</td><td>i</td></tr></tbody></table>",
       false},
      {"task items",
       "<ul><li data-type=\"taskItem\" data-checked=\"true\">a</li>"
       "<li data-type=\"taskItem\" data-state=\"in_progress\">b</li>"
       "<li data-type=\"taskItem\">c</li><li data-type=\"taskItem\" data-state=\"cancelled\">d</li>"
       "<li data-type=\"taskItem\" data-state=\"pending\" data-checked=\"true\">e</li>"
       "<li data-type=\"taskItem\" data-state=\"raro\">f</li><li data-checked=\"true\">g</li></ul>",
       "<ul><li>\u2611 a</li><li>\u25D0 b</li><li>\u2610 c</li><li>\u2298 d</li><li>\u2610 e</li>"
       "<li>\u2610 f</li><li>g</li></ul>",
       false},
      {"text alignment", "<p data-text-align=\"center\">a</p>", "<p>a</p>", true},
      {"indentation", "<p data-indent=\"\">a</p>", "<p>a</p>", true},
      {"comments", "<p>a<!-- nota -->b</p><!---->", "<p>a<!-- nota -->b</p><!---->", false},
      {"other attributes",
       "<p onclick=\"x()\" class=\"c\" id=\"i\" data-x=\"1\">t</p><a href=\"https://x\">enlace</a>",
       "<p>t</p><a>enlace</a>", false},
      {"escapes", "<p>a &lt; b &amp; c&nbsp;d \"q\" &gt;</p>", "<p>a &lt; b &amp; c&nbsp;d \"q\" &gt;</p>",
       false},
      {"void elements", "<p>a<br>b<br/></p><hr>", "<p>a<br>b<br></p><hr>", false},
      {"leading newline of pre", "<pre>\n\nx</pre>", "<pre>\n\nx</pre>", false},
      {"caption before its table", "<table><caption>Cap</caption><tr><td>1</td></tr></table>",
       "Cap<table><tbody><tr><td>1</td></tr></tbody></table>", true},
      {"template in a row", "<table><tr><template>T</template><td>1</td></tr></table>",
       "T<table><tbody><tr><td>1</td></tr></tbody></table>", true},
      {"malformed markup", "<p><b>a<i>b</p>c", "<p><b>a<i>b</i></b></p><b><i>c</i></b>", false},
      {"every kept element",
       "<h1>1</h1><h2>2</h2><h3>3</h3><p><strong>s</strong><b>b</b><em>e</em><i>i</i><s>s</s><del>d</del>"
       "<u>u</u><code>c</code><a>a</a><span>s</span></p><pre>p</pre><blockquote>q</blockquote><hr>"
       "<ol><li>o</li></ol><div>d</div><table><thead><tr><th>h</th></tr></thead><tfoot><tr><td>f</td></tr>"
       "</tfoot></table>",
       "<h1>1</h1><h2>2</h2><h3>3</h3><p><strong>s</strong><b>b</b><em>e</em><i>i</i><s>s</s><del>d</del>"
       "<u>u</u><code>c</code><a>a</a><span>s</span></p><pre>p</pre><blockquote>q</blockquote><hr>"
       "<ol><li>o</li></ol><div>d</div><table><thead><tr><th>h</th></tr></thead><tfoot><tr><td>f</td></tr>"
       "</tfoot></table>",
       false},
  };
  return all;
}

QString nested(const QString& open, const QString& close, int depth,
               const QString& inner = QStringLiteral("x")) {
  return open.repeated(depth) + inner + close.repeated(depth);
}

// The deepest element nesting of a cleaned tree.
int maxDepth(const html::HtmlTree& tree) {
  int deepest = 0;
  std::vector<std::pair<std::int32_t, int>> stack{{html::HtmlTree::root(), 0}};
  while (!stack.empty()) {
    const auto [node, depth] = stack.back();
    stack.pop_back();
    deepest = std::max(deepest, depth);
    for (std::int32_t c = tree[node].first; c >= 0; c = tree[c].next) {
      if (tree[c].kind == html::NodeKind::element) stack.push_back({c, depth + 1});
    }
  }
  return deepest;
}

}  // namespace

TEST(SafeRichContent, CleansByTheTable) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    const auto safe = SafeRichContent::fromHtml(QString::fromUtf8(c.input));
    EXPECT_EQ(safe.html().toStdString(), c.html);
    EXPECT_EQ(safe.partial(), c.partial);
  }
}

TEST(SafeRichContent, OutputParsesBackToTheCleanedTree) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    const auto safe = SafeRichContent::fromHtml(QString::fromUtf8(c.input));
    const QByteArray utf8 = safe.html().toUtf8();
    const auto again = html::parseFragment(std::string_view(utf8.constData(), utf8.size()));
    EXPECT_EQ(html::serializeChildren(again.tree, html::HtmlTree::root()), utf8.toStdString());
    EXPECT_EQ(html::serializeChildren(safe.tree(), html::HtmlTree::root()), utf8.toStdString());
    EXPECT_FALSE(test::safeOutputBreach(safe.html()).has_value());
  }
}

TEST(SafeRichContent, KeepsTaskMentionIdsInOrder) {
  const auto safe = SafeRichContent::fromHtml(
      QStringLiteral("<span data-type=\"mention\" data-mention-type=\"task\" data-mention-id=\"t1\">A</span>"
                     "<span class=\"mention-chip\" data-mention-type=\"task\" data-id=\"t2\">B</span>"
                     "<span data-type=\"mention\" data-mention-id=\"d1\">Doc</span>"
                     "<div data-type=\"mention\" data-mention-type=\"task\" data-mention-id=\"t3\">C</div>"
                     "<span data-type=\"mention\" data-mention-type=\"task\">sin id</span>"));
  EXPECT_EQ(safe.taskMentionIds(), QStringList({QStringLiteral("t1"), QStringLiteral("t2")}));
}

TEST(SafeRichContent, TablesNestedDeeperThanEightAreText) {
  const QString open = QStringLiteral("<table><tr><td>");
  const QString close = QStringLiteral("</td></tr></table>");
  const auto safe = SafeRichContent::fromHtml(nested(open, close, 10, QStringLiteral("fondo")));
  EXPECT_TRUE(safe.partial());
  EXPECT_EQ(safe.html().count(QStringLiteral("<table>")), 8);
  EXPECT_TRUE(safe.html().contains(QStringLiteral("<td>fondo</td>")));
  const auto eight = SafeRichContent::fromHtml(nested(open, close, 8));
  EXPECT_FALSE(eight.partial());
  EXPECT_EQ(eight.html().count(QStringLiteral("<table>")), 8);
}

TEST(SafeRichContent, NestingIsCapped) {
  // Just below the cap nothing is touched.
  const auto shallow =
      SafeRichContent::fromHtml(nested(QStringLiteral("<div>"), QStringLiteral("</div>"), 500));
  EXPECT_FALSE(shallow.partial());
  EXPECT_EQ(shallow.html().count(QStringLiteral("<div>")), 500);

  struct Stress {
    const char* name;
    QString html;
  };
  const std::vector<Stress> stress = {
      {"span", nested(QStringLiteral("<span>"), QStringLiteral("</span>"), 100000)},
      {"div", nested(QStringLiteral("<div>"), QStringLiteral("</div>"), 100000)},
      {"list", nested(QStringLiteral("<ul><li>"), QStringLiteral("</li></ul>"), 100000)},
      {"table", nested(QStringLiteral("<table><tr><td>"), QStringLiteral("</td></tr></table>"), 10000)},
      {"unclosed b", QStringLiteral("<b>").repeated(10000) + QStringLiteral("x")},
      {"unknown", nested(QStringLiteral("<x-a>"), QStringLiteral("</x-a>"), 100000)},
  };
  for (const Stress& s : stress) {
    SCOPED_TRACE(s.name);
    const auto safe = SafeRichContent::fromHtml(s.html);
    EXPECT_TRUE(safe.partial());
    EXPECT_LE(maxDepth(safe.tree()), html::kMaxNesting);
    EXPECT_FALSE(test::safeOutputBreach(safe.html()).has_value());
    EXPECT_TRUE(safe.html().contains(QLatin1Char('x')));
  }
}

TEST(SafeRichContent, CapAfterFormattingLeftOpen) {
  // Formatting elements closed by a block stay counted: the parser reopens
  // them inside the next paragraph.
  QString html;
  for (int i = 0; i < 700; ++i) html += QStringLiteral("<b id=\"%1\">").arg(i);
  html += QStringLiteral("</p><p>x</p>").repeated(3);
  const auto safe = SafeRichContent::fromHtml(html);
  EXPECT_TRUE(safe.partial());
  EXPECT_LE(maxDepth(safe.tree()), html::kMaxNesting);
}

namespace {

// Past the cap: a script, a style, a script link and an embedded picture
// around text that shows, with an entity.
const QString kDeepInner = QStringLiteral(
    "<p>Antes <a href=\"javascript:alert(1)\">enlace</a><script>alert(2)</script><style>p{}</style>"
    "<img src=\"x\" onerror=\"alert(3)\"> &amp; <h4>después</h4></p>");

}  // namespace

TEST(SafeRichContent, ContentPastTheCapShowsItsTextNotItsMarkup) {
  struct Deep {
    const char* name;
    QString html;
  };
  const std::vector<Deep> deep = {
      {"div 100000", nested(QStringLiteral("<div>"), QStringLiteral("</div>"), 100000, kDeepInner)},
      {"div 200000", nested(QStringLiteral("<div>"), QStringLiteral("</div>"), 200000, kDeepInner)},
      {"span", nested(QStringLiteral("<span>"), QStringLiteral("</span>"), 100000, kDeepInner)},
      {"list", nested(QStringLiteral("<ul><li>"), QStringLiteral("</li></ul>"), 50000, kDeepInner)},
      {"blockquote",
       nested(QStringLiteral("<blockquote>"), QStringLiteral("</blockquote>"), 100000, kDeepInner)},
      {"table",
       nested(QStringLiteral("<table><tr><td>"), QStringLiteral("</td></tr></table>"), 10000, kDeepInner)},
      {"unknown", nested(QStringLiteral("<x-a>"), QStringLiteral("</x-a>"), 100000, kDeepInner)},
      {"unclosed b", QStringLiteral("<b>").repeated(10000) + kDeepInner},
      {"never closed", QStringLiteral("<div>").repeated(100000) + kDeepInner},
      {"scripts at every level",
       nested(QStringLiteral("<div><script>alert(0)</script>"), QStringLiteral("</div>"), 2000, kDeepInner)},
  };
  for (const Deep& d : deep) {
    SCOPED_TRACE(d.name);
    const auto safe = SafeRichContent::fromHtml(d.html);
    const QString text = QString::fromStdString(html::textContent(safe.tree(), html::HtmlTree::root()));
    EXPECT_TRUE(safe.partial());
    EXPECT_LE(maxDepth(safe.tree()), html::kMaxNesting);
    EXPECT_FALSE(test::safeOutputBreach(safe.html()).has_value());
    for (const char* markup : {"<", ">", "alert(", "javascript", "p{}"}) {
      EXPECT_FALSE(text.contains(QLatin1String(markup))) << markup;
    }
    EXPECT_TRUE(text.contains(QStringLiteral("Antes enlace & después"))) << text.left(200).toStdString();
  }
}

TEST(SafeRichContent, ContentPastTheCapIsCutWhereItStarts) {
  const QString open = QStringLiteral("<div>").repeated(html::kMaxNesting);
  const QString close = QStringLiteral("</div>").repeated(html::kMaxNesting);
  const auto safe = SafeRichContent::fromHtml(
      open +
      QStringLiteral("a<div><p>b<script>alert(1)</script><a href=\"javascript:x\">c</a>&amp;d</p>"
                     "</div>e") +
      close + QStringLiteral("<p><b>fin</b></p>"));
  EXPECT_TRUE(safe.partial());
  // The levels within the cap and the markup after the deep part stay.
  EXPECT_EQ(safe.html(), open + QStringLiteral("abc&amp;de") + close + QStringLiteral("<p><b>fin</b></p>"));
}

TEST(SafeRichContent, ContentPastTheCapReadsAsItsCleanedText) {
  // What the deep part shows is the text the cleaning leaves of it within
  // the cap: removed elements hide their content, others give their text.
  const std::vector<const char*> inner = {
      "<p>uno <b>dos</b> <i>tres</i></p>",
      "texto &lt;no es&gt; marca &amp; &eacute;",
      "<script>if (a < b) alert('</p>')</script>visible",
      "<style>b { color: red }</style><b>negrita</b>",
      "<svg><script>alert(1)</script><text>dibujo</text></svg>después",
      "<svg/>y<math><mi>x</mi></math>z",
      "<button>no <b>se</b> ve</button><form><p>ni esto</p></form><label>ni <input> esto</label>sí",
      "<iframe><p>marco</p></iframe><video><source src=x>vídeo</video><object>obj</object>fin",
      "<xmp><b>literal</b> &amp;</xmp>",
      "<textarea><b>rc</b> &amp;</textarea>",
      "<h4>T</h4><sup>1</sup><mark>m</mark><x-custom>c</x-custom>",
      "<!-- comentario --><br><hr>a<wbr>b",
      "<table><colgroup><col></colgroup><tr><td>celda</td></tr></table>",
      "<span data-type=\"mention\" data-mention-id=\"d1\">@doc</span> y <a href=\"https://x\">enlace</a>",
      "<ul><li>a<li>b</ul><p>c<p>d",
      "1 < 2 y 3 > 2",
  };
  const QString open = QStringLiteral("<div>").repeated(html::kMaxNesting);
  const QString close = QStringLiteral("</div>").repeated(html::kMaxNesting);
  for (const char* piece : inner) {
    SCOPED_TRACE(piece);
    const QString html = QString::fromUtf8(piece);
    const auto within = SafeRichContent::fromHtml(html);
    const auto deep =
        SafeRichContent::fromHtml(open + QStringLiteral("<div>") + html + QStringLiteral("</div>") + close);
    EXPECT_TRUE(deep.partial());
    EXPECT_EQ(html::textContent(deep.tree(), html::HtmlTree::root()),
              html::textContent(within.tree(), html::HtmlTree::root()));
  }
}
