#include "app/presentation/features/rich_content/document_digest.h"

#include <gtest/gtest.h>

#include <vector>

#include "app/presentation/features/rich_content/html_fragment.h"
#include "tests/support/test_support.h"

using namespace dravel;

namespace {

TaskDocument documentWith(const QString& content, std::optional<QStringList> linked = std::nullopt,
                          std::optional<bool> skip = std::nullopt) {
  TaskDocument document;
  document.id = QStringLiteral("doc");
  document.content = content;
  document.linkedTaskIds = std::move(linked);
  document.skipWorkflowCheck = skip;
  return document;
}

}  // namespace

TEST(RichContentDigest, Preview) {
  const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
  struct Case {
    const char* name;
    QString html;
    QString preview;
  };
  const std::vector<Case> cases = {
      {"empty", QString(), QString()},
      {"paragraphs", QStringLiteral("<p>uno</p><p>dos</p>"), QStringLiteral("uno dos")},
      {"entities", QStringLiteral("a &amp; b &lt; c &gt; &quot;d&quot; &#39;e&#39; f&nbsp;g &eacute;"),
       QString::fromUtf8("a & b < c > \"d\" 'e' f g \xC3\xA9")},
      {"script and style", QStringLiteral("<p>x<script>var a = 1;</script><style>p{}</style>y</p>"),
       QStringLiteral("xy")},
      {"block boundaries",
       QStringLiteral("<h1>T</h1>texto<ul><li>a</li><li>b</li></ul>c<br>d<table><tr><td>1</td><td>2</td></tr>"
                      "<tr><th>3</th></tr></table><blockquote>q</blockquote><pre>p</pre><hr>fin<div>x</div>"),
       QStringLiteral("T texto a b c d 1 2 3 q p fin x")},
      {"three blanks and a script", QStringLiteral("<p>uno   dos</p><script>alert(1)</script>"),
       QStringLiteral("uno dos")},
      {"embedded frames and objects",
       QStringLiteral("<iframe src=\"x\">marco</iframe><object data=\"y\">objeto</object>"), QString()},
      {"broken markup", QStringLiteral("<p>uno<div>dos</p><b>tres"), QStringLiteral("uno dos tres")},
      {"inline elements join", QStringLiteral("<b>neg</b>rita <i>y</i> <span>más</span>"),
       QStringLiteral("negrita y más")},
      {"blanks", QStringLiteral("  muchos \n\t espacios  "), QStringLiteral("muchos espacios")},
      {"cut at 120", QStringLiteral("a").repeated(130), QStringLiteral("a").repeated(120)},
      {"emoji across the edge", QStringLiteral("a").repeated(119) + emoji + QStringLiteral("b"),
       QStringLiteral("a").repeated(119)},
      {"emoji inside the edge", QStringLiteral("a").repeated(118) + emoji + QStringLiteral("b"),
       QStringLiteral("a").repeated(118) + emoji},
      {"no blank left at the cut", QStringLiteral("a").repeated(119) + QStringLiteral(" bcd"),
       QStringLiteral("a").repeated(119)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(documentPreview(c.html), c.preview);
  }
}

TEST(RichContentDigest, ReadableTextLeavesOutWhatItIsTold) {
  const QString html = QStringLiteral("<p>uno</p><pre>código</pre><p>dos<script>x</script></p>");
  EXPECT_EQ(html::readableText(html, {"pre"}), QStringLiteral("uno dosx"));
  EXPECT_EQ(html::readableText(QString(QStringLiteral("x").repeated(200)), {}).size(), 200);
}

TEST(RichContentDigest, MissingWorkflow) {
  const QString newer = QStringLiteral(
      "<p>Ver <span data-type=\"mention\" data-mention-type=\"task\" data-mention-id=\"t1\">@T</span></p>");
  const QString older =
      QStringLiteral("<span class=\"chip mention-chip\" data-mention-type=\"task\" data-id=\"t1\">@T</span>");
  const QString onDiv =
      QStringLiteral("<div data-type=\"mention\" data-mention-type=\"task\" data-mention-id=\"t1\">x</div>");
  const QString documentMention =
      QStringLiteral("<span data-type=\"mention\" data-mention-id=\"t1\">Doc</span>");
  const QSet<QString> none;
  const QSet<QString> withT1{QStringLiteral("t1")};
  const QSet<QString> withT2{QStringLiteral("t2")};
  struct Case {
    const char* name;
    TaskDocument document;
    QSet<QString> workflow;
    bool missing;
  };
  const std::vector<Case> cases = {
      {"newer mention, not in the workflow", documentWith(newer), none, true},
      {"newer mention in the workflow", documentWith(newer), withT1, false},
      {"older mention, not in the workflow", documentWith(older), withT2, true},
      {"older mention in the workflow", documentWith(older), withT1, false},
      {"a div is no mention", documentWith(onDiv), none, false},
      {"a document mention is no task", documentWith(documentMention), none, false},
      {"linked task only", documentWith(QString(), QStringList{QStringLiteral("t2")}), none, true},
      {"linked task in the workflow", documentWith(QString(), QStringList{QStringLiteral("t2")}), withT2,
       false},
      {"one of two in the workflow", documentWith(newer, QStringList{QStringLiteral("t2")}), withT2, false},
      {"check skipped", documentWith(newer, std::nullopt, true), none, false},
      {"check not skipped", documentWith(newer, std::nullopt, false), none, true},
      {"nothing linked", documentWith(QStringLiteral("<p>nada</p>")), none, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(documentMissingWorkflow(c.document, c.workflow), c.missing);
  }
}

TEST(RichContentDigest, ALongListParsesNothingOnARebuild) {
  std::vector<TaskDocument> documents;
  for (int i = 0; i < 2000; ++i) {
    documents.push_back(
        documentWith(QStringLiteral("<p>Documento %1 <span data-type=\"mention\" "
                                    "data-mention-type=\"task\" data-mention-id=\"t%1\">T</span></p>")
                         .arg(i)));
  }
  const auto rebuild = [&] {
    for (const auto& document : documents) {
      (void)documentPreview(document.content);
      (void)documentMissingWorkflow(document, {});
    }
  };
  rebuild();
  const auto before = documentDigestParses();
  rebuild();
  EXPECT_EQ(documentDigestParses(), before);
  // The same text in a new buffer (a reload) is found by its content.
  TaskDocument reloaded = documents.front();
  reloaded.content = QString(documents.front().content.constData(), documents.front().content.size());
  (void)documentPreview(reloaded.content);
  EXPECT_EQ(documentDigestParses(), before);
}
