#include "app/presentation/features/rich_content/rich_content_view.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>

#include "app/presentation/features/rich_content/rich_chips.h"
#include "app/presentation/features/rich_content/rich_flow.h"
#include "app/presentation/features/rich_content/rich_table.h"
#include "app/presentation/features/rich_content/rich_table_grid.h"
#include "app/ui/foundation/dv_environment.h"
#include "tests/presentation/features/rich_content/rich_content_fixture.h"

using namespace dravel;
using dravel::test::mention;

namespace {

class RichContentView : public test::RichContentFixture {
 protected:
  std::unique_ptr<DravelRichContent> show(const QString& html, bool opensDocuments = true) {
    auto view = std::make_unique<DravelRichContent>(
        html, *controller, [this](const TaskItem& task) { opened << QStringLiteral("task:") + task.id; },
        opensDocuments ? DravelRichContent::OpenDocument(
                             [this](const TaskDocument& d) { opened << QStringLiteral("document:") + d.id; })
                       : DravelRichContent::OpenDocument());
    DvEnvironment::attach(view.get()).setTheme(QStringLiteral("light"));
    view->resize(680, 600);
    view->show();
    settle();
    return view;
  }

  // Clicks the middle of the chip of that index, in whichever text part holds it.
  static void tapChip(DravelRichContent& view, int index) {
    for (auto* segment : view.findChildren<RichTextSegment*>()) {
      QTextDocument* doc = segment->document();
      for (int at = 0; at < doc->characterCount(); ++at) {
        if (view.chips().chipAtPosition(doc, at) != index) continue;
        const QRect caret = segment->positionRect(at);
        QTest::mouseClick(segment, Qt::LeftButton, {}, caret.center() + QPoint(12, 0));
        return;
      }
    }
    ADD_FAILURE() << "no chip " << index;
  }

  QStringList opened;
};

QString plainText(const DravelRichContent& view) {
  QStringList parts;
  for (auto* segment : view.findChildren<RichTextSegment*>()) parts << segment->toPlainText();
  return parts.join(QLatin1Char('|'));
}

}  // namespace

TEST_F(RichContentView, NoticeOnlyWhenPartial) {
  const auto partial = show(QStringLiteral("<p style=\"color:red\">a</p>"));
  auto* notice = partial->findChild<QWidget*>(QStringLiteral("rich-content-notice"));
  ASSERT_NE(notice, nullptr);
  EXPECT_TRUE(notice->isVisibleTo(partial.get()));
  const auto whole = show(QStringLiteral("<p>a</p>"));
  EXPECT_FALSE(whole->findChild<QWidget*>(QStringLiteral("rich-content-notice"))->isVisibleTo(whole.get()));
}

// The text is built again only for a look it was not built with: a window
// of the same theme, or the same text style again, keeps it.
TEST_F(RichContentView, TextIsBuiltAgainOnlyForAnotherLook) {
  QWidget dark;
  DvEnvironment::attach(&dark).setTheme(QStringLiteral("dark"));
  QWidget otherDark;
  DvEnvironment::attach(&otherDark).setTheme(QStringLiteral("dark"));
  QWidget light;
  DvEnvironment::attach(&light).setTheme(QStringLiteral("light"));
  auto* view = new DravelRichContent(
      QStringLiteral("<p>uno</p>"), *controller, [](const TaskItem&) {}, {}, &dark);
  const int builds = view->textBuilds();
  view->setParent(&otherDark);
  EXPECT_EQ(view->textBuilds(), builds);
  view->setTextStyle(13.5, 1.35);
  EXPECT_EQ(view->textBuilds(), builds);
  view->setParent(&light);
  EXPECT_EQ(view->textBuilds(), builds + 1);
  EXPECT_EQ(view->findChild<RichTextSegment*>()->palette().color(QPalette::Text),
            DvEnvironment::of(&light).palette().text);
  view->setTextStyle(14, 1.6);
  EXPECT_EQ(view->textBuilds(), builds + 2);
}

TEST_F(RichContentView, TextCollapsesBlanksOutsidePre) {
  const auto view =
      show(QStringLiteral("<p>  uno   <b>dos</b>\n tres </p>\n<p>cuatro</p><pre>a   b\nc</pre>"
                          "<ul><li>x</li></ul><h1>T</h1>"));
  EXPECT_EQ(plainText(*view), QStringLiteral("uno dos tres\ncuatro\na   b\nc\nx\nT"));
  auto* segment = view->findChild<RichTextSegment*>();
  const QTextBlock heading = segment->document()->lastBlock();
  EXPECT_EQ(heading.charFormat().intProperty(QTextFormat::FontPixelSize), 20);
  EXPECT_EQ(heading.blockFormat().topMargin(), 14);
}

TEST_F(RichContentView, ChipsResolveAgainstTheWorkspace) {
  const TaskItem progress = controller->tasks[0];
  const TaskItem done = controller->tasks[1];
  const TaskItem trashed = controller->tasks[2];
  editTask(progress.id, [](TaskItem& t) { t.status = QStringLiteral("in_progress"); });
  editTask(done.id, [](TaskItem& t) { t.status = QStringLiteral("completed"); });
  editTask(trashed.id, [](TaskItem& t) { t.status = QStringLiteral("trash"); });
  const TaskDocument document = controller->documents[0];
  const TaskGroup group = controller->groups[0];
  const auto view = show(mention(QStringLiteral("task"), progress.id, QStringLiteral("@viejo")) +
                         mention(QStringLiteral("task"), done.id, QStringLiteral("@hecha")) +
                         mention(QStringLiteral("task"), trashed.id, QStringLiteral("@papelera")) +
                         mention(QStringLiteral("document"), document.id, QStringLiteral("@doc")) +
                         mention(QStringLiteral("group"), group.id, QStringLiteral("@grupo")) +
                         mention(QStringLiteral("user"), QStringLiteral("u1"), QStringLiteral("@otro")));
  const DravelPalette& palette = DravelPalette::named(QStringLiteral("light"));
  const RichChipSet& chips = view->chips();
  ASSERT_EQ(chips.size(), 6);
  EXPECT_EQ(chips.look(0).label, progress.title);
  EXPECT_EQ(chips.look(0).color, palette.accent);
  EXPECT_EQ(chips.look(0).icon, QStringLiteral("rotate-cw"));
  EXPECT_EQ(chips.look(1).color, dvToneColor(DvTone::success));
  EXPECT_EQ(chips.look(1).icon, QStringLiteral("check"));
  EXPECT_EQ(chips.look(2).label, QStringLiteral("@papelera"));
  EXPECT_EQ(chips.look(2).icon, QStringLiteral("info"));
  EXPECT_EQ(chips.look(2).color, palette.textMuted);
  EXPECT_EQ(chips.look(2).target, RichChipTarget::none);
  EXPECT_EQ(chips.look(3).label, document.title);
  EXPECT_EQ(chips.look(3).icon, QStringLiteral("file-text"));
  EXPECT_EQ(chips.look(4).label, group.title);
  EXPECT_EQ(chips.look(4).icon, QStringLiteral("folder"));
  EXPECT_EQ(chips.look(4).target, RichChipTarget::none);
  EXPECT_EQ(chips.look(5).label, QStringLiteral("@otro"));
  EXPECT_EQ(chips.look(5).icon, QStringLiteral("info"));

  for (int i = 0; i < chips.size(); ++i) tapChip(*view, i);
  EXPECT_EQ(opened, QStringList({QStringLiteral("task:") + progress.id, QStringLiteral("task:") + done.id,
                                 QStringLiteral("document:") + document.id}));
}

TEST_F(RichContentView, RenamedTaskShowsItsTitleWithoutRebuildingTheText) {
  const TaskItem task = controller->tasks[0];
  const auto view =
      show(QStringLiteral("<p>Ver ") + mention(QStringLiteral("task"), task.id, QStringLiteral("@t")) +
           QStringLiteral("</p>"));
  const int builds = view->textBuilds();
  const QString longer = task.title + QStringLiteral(" con un nombre bastante más largo");
  editTask(task.id, [&](TaskItem& t) { t.title = longer; });
  EXPECT_EQ(view->chips().look(0).label, longer);
  EXPECT_EQ(view->textBuilds(), builds);
  // A notification that changes nothing the chips read does nothing.
  emit controller->changed();
  settle();
  EXPECT_EQ(view->textBuilds(), builds);
  editTask(task.id, [](TaskItem& t) { t.status = QStringLiteral("trash"); });
  EXPECT_EQ(view->chips().look(0).label, QStringLiteral("@t"));
  EXPECT_EQ(view->textBuilds(), builds);
}

TEST_F(RichContentView, DocumentAndGroupRenamesReachTheChips) {
  const TaskDocument document = controller->documents[0];
  const auto view = show(mention(QStringLiteral("document"), document.id, QStringLiteral("@d")));
  TaskDocument renamed = document;
  renamed.title = QStringLiteral("Nuevo título");
  controller->documents = controller->documents.replaced(0, renamed);
  emit controller->changed();
  settle();
  EXPECT_EQ(view->chips().look(0).label, QStringLiteral("Nuevo título"));
}

TEST_F(RichContentView, SignedOutChipsShowTheirStoredLabel) {
  ManualClock otherClock;
  DravelController signedOut(std::make_shared<FixtureDravelRepository>(otherClock),
                             DravelControllerOptions{.clock = &otherClock});
  DravelRichContent view(
      mention(QStringLiteral("task"), controller->tasks[0].id, QStringLiteral("@guardada")), signedOut,
      [this](const TaskItem&) { opened << QStringLiteral("task"); });
  view.resize(400, 200);
  view.show();
  settle();
  EXPECT_EQ(view.chips().look(0).label, QStringLiteral("@guardada"));
  EXPECT_EQ(view.chips().look(0).icon, QStringLiteral("info"));
  tapChip(view, 0);
  EXPECT_TRUE(opened.isEmpty());
}

TEST_F(RichContentView, CoverChipsOpenNothing) {
  const TaskDocument document = controller->documents[0];
  EditorContentCover cover(mention(QStringLiteral("document"), document.id, QStringLiteral("@d")) +
                               mention(QStringLiteral("task"), controller->tasks[0].id, QStringLiteral("@t")),
                           *controller);
  cover.resize(900, 300);
  cover.show();
  settle();
  EXPECT_EQ(cover.content()->chips().look(0).target, RichChipTarget::none);
  EXPECT_LE(cover.content()->width(), EditorContentCover::kMaxWidth);
  EXPECT_GT(cover.content()->x(), 16);
}

TEST_F(RichContentView, CopyWritesChipLabels) {
  const TaskItem task = controller->tasks[0];
  const auto view =
      show(QStringLiteral("<p>Ver ") + mention(QStringLiteral("task"), task.id, QStringLiteral("@t")) +
           QStringLiteral(" ya</p><p>fin</p>"));
  auto* segment = view->findChild<RichTextSegment*>();
  segment->selectAll();
  segment->copy();
  EXPECT_EQ(QGuiApplication::clipboard()->text(),
            QStringLiteral("Ver ") + task.title + QStringLiteral(" ya\nfin"));
}

TEST_F(RichContentView, TablesNestAndEmptyTablesShowNothing) {
  const auto view =
      show(QStringLiteral("<p>antes</p><table><tr><th>A</th><td><table><tr><td>dentro</td></tr>"
                          "</table></td></tr></table><table></table><p>después</p>"));
  const auto tables = view->findChildren<RichTable*>();
  ASSERT_EQ(tables.size(), 3);
  int nested = 0;
  int empty = 0;
  for (RichTable* table : tables) {
    if (table->grid().rows.empty()) ++empty;
    if (table->parentWidget() != nullptr && qobject_cast<RichFlow*>(table->parentWidget()) != nullptr &&
        table->parentWidget()->parentWidget() != nullptr &&
        qobject_cast<RichFlow*>(table->parentWidget()) != view->findChild<RichFlow*>()) {
      ++nested;
    }
  }
  EXPECT_EQ(empty, 1);
  EXPECT_EQ(nested, 1);
  EXPECT_NE(view->findChild<QWidget*>(QStringLiteral("rich-table-scroll")), nullptr);
  for (RichTable* table : tables) {
    if (table->grid().rows.empty()) EXPECT_EQ(table->height(), 0);
  }
  EXPECT_EQ(plainText(*view).split(QLatin1Char('|')).first(), QStringLiteral("antes"));
}

TEST(RichTableGrid, Slots) {
  struct Case {
    const char* name;
    const char* html;
    int width;
    std::vector<std::vector<const char*>> cells;  // text of each slot, "" when empty
  };
  const std::vector<Case> cases = {
      {"header spanning two",
       "<table><tr><th colspan=\"2\">a</th><th>b</th></tr></table>",
       3,
       {{"a", "", "b"}}},
      {"row span stops at the last row",
       "<table><tr><td>1</td><td>2</td></tr><tr><td "
       "rowspan=\"3\">x</td><td>3</td></tr><tr><td>4</td></tr></table>",
       2,
       {{"1", "2"}, {"x", "3"}, {"", "4"}}},
      {"row covered by spans",
       "<table><tr><td rowspan=\"2\">a</td><td rowspan=\"2\">b</td></tr><tr></tr><tr><td>c</td></tr></table>",
       2,
       {{"a", "b"}, {"", ""}, {"c", ""}}},
      {"no cells", "<table><tr></tr></table>", 0, {{}}},
      {"nested rows belong to the nested table",
       "<table><tr><td><table><tr><td>n</td><td>m</td></tr></table></td></tr></table>",
       1,
       {{"nm"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto safe = SafeRichContent::fromHtml(QString::fromUtf8(c.html));
    const html::HtmlTree& tree = safe.tree();
    std::int32_t table = -1;
    for (std::int32_t n = tree[html::HtmlTree::root()].first; n >= 0; n = tree[n].next) {
      if (tree[n].isElement("table")) table = n;
    }
    ASSERT_GE(table, 0);
    const RichTableGrid grid = richTableGrid(tree, table);
    EXPECT_EQ(grid.width, c.width);
    ASSERT_EQ(grid.rows.size(), c.cells.size());
    for (std::size_t r = 0; r < grid.rows.size(); ++r) {
      ASSERT_EQ(grid.rows[r].size(), c.cells[r].size());
      for (std::size_t s = 0; s < grid.rows[r].size(); ++s) {
        const std::int32_t cell = grid.rows[r][s];
        EXPECT_EQ(cell < 0 ? std::string() : html::textContent(tree, cell), c.cells[r][s]) << r << "," << s;
      }
    }
  }
  const auto covered = SafeRichContent::fromHtml(
      QStringLiteral("<table><tr><td rowspan=\"2\">a</td></tr><tr></tr><tr><td>b</td></tr></table>"));
  const std::int32_t table = covered.tree()[html::HtmlTree::root()].first;
  const RichTableGrid grid = richTableGrid(covered.tree(), table);
  EXPECT_TRUE(richHeaderRow(covered.tree(), grid.rows[1]));
  EXPECT_FALSE(richHeaderRow(covered.tree(), grid.rows[2]));
}

TEST_F(RichContentView, DeepContentShowsTheNoticeAndNoMarkup) {
  const QString inner = QStringLiteral(
      "<p>Antes <a href=\"javascript:alert(1)\">enlace</a><script>alert(2)</script> y después</p>");
  for (const int depth : {100000, 200000}) {
    SCOPED_TRACE(depth);
    const auto view =
        show(QStringLiteral("<div>").repeated(depth) + inner + QStringLiteral("</div>").repeated(depth));
    EXPECT_TRUE(view->findChild<QWidget*>(QStringLiteral("rich-content-notice"))->isVisibleTo(view.get()));
    const QString text = plainText(*view);
    EXPECT_TRUE(text.contains(QStringLiteral("Antes enlace y después"))) << text.left(200).toStdString();
    EXPECT_FALSE(text.contains(QLatin1Char('<')));
    EXPECT_FALSE(text.contains(QStringLiteral("alert(")));
    EXPECT_GT(view->heightForWidth(680), 0);
  }
}
