// Quick open over the demo controller: what a query lists in each tab, the
// keys of the search step, activation and the handed-over searches.
#include <gtest/gtest.h>

#include <functional>

#include "app/ui/overlays/dv_overlay.h"
#include "tests/presentation/features/quick_open/quick_open_fixture.h"

namespace dravel::test {
namespace {

using QuickOpenTest = QuickOpenFixture;

std::vector<TaskItem> numberedTasks(int count) {
  std::vector<TaskItem> tasks;
  for (int i = 1; i <= count; ++i)
    tasks.push_back(quickTask(QStringLiteral("t%1").arg(i),
                              QStringLiteral("Tarea %1").arg(i, 2, 10, QLatin1Char('0')), i));
  return tasks;
}

QStringList newestTasks(int from, int to) {
  QStringList titles;
  for (int i = from; i >= to; --i) titles << QStringLiteral("Tarea %1").arg(i, 2, 10, QLatin1Char('0'));
  return titles;
}

struct SearchCase {
  const char* name;
  std::function<void(QuickOpenTest&)> seed;
  QString typed;
  std::function<void(QuickOpenTest&)> keys;
  QStringList rows;
};

TEST_F(QuickOpenTest, WhatAQueryListsInEachTab) {
  const auto seedTasks = [](int count) {
    return [count](QuickOpenTest& t) { t.seed(numberedTasks(count)); };
  };
  const auto creates = [](const QString& q) {
    return QStringList{QStringLiteral("Crear tarea \"") + q + QLatin1Char('"'),
                       QStringLiteral("Crear documento \"") + q + QLatin1Char('"')};
  };
  const auto legal = [](QuickOpenTest& t) {
    TaskDocument tagged = quickDocument(QStringLiteral("d1"), QStringLiteral("Acta"), 5);
    tagged.tagIds = QStringList{QStringLiteral("tag1")};
    TaskDocument linked = quickDocument(QStringLiteral("d2"), QStringLiteral("Plan"), 4);
    linked.linkedGroupIds = {QStringLiteral("g1")};
    TaskDocument content = quickDocument(QStringLiteral("d3"), QStringLiteral("Nota"), 6);
    content.content = QStringLiteral("<p>Asunto legal</p>");
    FocusTag tag;
    tag.id = QStringLiteral("tag1");
    tag.name = QStringLiteral("Legal");
    TaskItem described = quickTask(QStringLiteral("t2"), QStringLiteral("Llamar"), 2);
    described.description = QStringLiteral("Sin relación");
    t.seed({quickTask(QStringLiteral("t1"), QStringLiteral("Revisar"), 3, QStringLiteral("g1")), described},
           {quickGroup(QStringLiteral("g1"), QStringLiteral("Área legal"), 1)}, {tagged, linked, content},
           {tag});
  };
  const std::vector<SearchCase> cases = {
      {"no query: the 20 newest",
       seedTasks(25),
       {},
       {},
       QStringList{QStringLiteral("# TAREAS")} + newestTasks(25, 6)},
      {"a letter all contain: every match",
       seedTasks(25),
       QStringLiteral("t"),
       {},
       QStringList{QStringLiteral("# TAREAS")} + newestTasks(25, 1) + creates(QStringLiteral("t"))},
      {"the 30th newest recent item, and the newest, listed once",
       [](QuickOpenTest& t) {
         t.seed(numberedTasks(40));
         t.deviceFiles.recent.add(QStringLiteral("task"), QStringLiteral("t40"));
         t.deviceFiles.recent.add(QStringLiteral("task"), QStringLiteral("t11"));
         t.deviceFiles.recent.add(QStringLiteral("trash"), QStringLiteral("t12"));
       },
       {},
       {},
       QStringList{QStringLiteral("# RECIENTES"), QStringLiteral("Tarea 11"), QStringLiteral("Tarea 40"),
                   QStringLiteral("# TAREAS")} +
           newestTasks(39, 21)},
      {"two words and two blanks: each in its own field",
       [](QuickOpenTest& t) {
         t.seed({quickTask(QStringLiteral("t1"), QStringLiteral("Preparar campaña"), 2, QStringLiteral("g1")),
                 quickTask(QStringLiteral("t2"), QStringLiteral("Preparar informe"), 3)},
                {quickGroup(QStringLiteral("g1"), QStringLiteral("Marketing digital"), 1)});
       },
       QStringLiteral("preparar  marketing"),
       {},
       QStringList{QStringLiteral("# TAREAS"), QStringLiteral("Preparar campaña")} +
           creates(QStringLiteral("preparar  marketing"))},
      {"by group, tag and linked group, never by content or description",
       legal,
       QStringLiteral("LEGAL"),
       {},
       QStringList{QStringLiteral("# TAREAS"), QStringLiteral("Revisar"), QStringLiteral("# DOCUMENTOS"),
                   QStringLiteral("Acta"), QStringLiteral("Plan"), QStringLiteral("# GRUPOS"),
                   QStringLiteral("Área legal")} +
           creates(QStringLiteral("LEGAL"))},
      {"an untitled document is shown as such",
       [](QuickOpenTest& t) { t.seed({}, {}, {quickDocument(QStringLiteral("d1"), QString(), 1)}); },
       {},
       {},
       {QStringLiteral("# DOCUMENTOS"), QStringLiteral("Sin título")}},
      {"but is not found by that label",
       [](QuickOpenTest& t) { t.seed({}, {}, {quickDocument(QStringLiteral("d1"), QString(), 1)}); },
       QStringLiteral("título"),
       {},
       creates(QStringLiteral("título"))},
      {"pending leaves completed and trashed tasks out",
       [](QuickOpenTest& t) {
         std::vector<TaskItem> tasks = numberedTasks(4);
         tasks[0].status = QStringLiteral("completed");
         tasks[1].status = QStringLiteral("trash");
         tasks[2].status = QStringLiteral("in_progress");
         t.seed(tasks);
       },
       {},
       [](QuickOpenTest& t) { t.press(Qt::Key_Tab); },
       {QStringLiteral("Tarea 04"), QStringLiteral("Tarea 03")}},
      {"Shift+Tab from all goes to documents",
       [](QuickOpenTest& t) {
         t.seed({quickTask(QStringLiteral("t1"), QStringLiteral("Tarea"), 1)}, {},
                {quickDocument(QStringLiteral("d1"), QStringLiteral("Acta"), 1)});
       },
       {},
       [](QuickOpenTest& t) { t.press(Qt::Key_Backtab, Qt::ShiftModifier); },
       {QStringLiteral("Acta")}},
  };
  for (const SearchCase& c : cases) {
    SCOPED_TRACE(c.name);
    open(1280, false);
    c.seed(*this);
    openQuick(c.typed);
    if (c.keys) c.keys(*this);
    ASSERT_NE(panel(), nullptr);
    EXPECT_EQ(rowTexts(*panel()), c.rows);
    screen.reset();
    settle();
    deviceFiles.recent.clear();
  }
}

TEST_F(QuickOpenTest, ATaskEditedWhileThePanelIsOpenMovesUpAtTheNextKeystroke) {
  open(1280, false);
  seed({quickTask(QStringLiteral("t1"), QStringLiteral("Revisar acta"), 1),
        quickTask(QStringLiteral("t2"), QStringLiteral("Revisar plan"), 2)});
  openQuick(QStringLiteral("revisa"));
  EXPECT_EQ(rowTexts(*panel()).mid(1, 2),
            (QStringList{QStringLiteral("Revisar plan"), QStringLiteral("Revisar acta")}));
  // The older task is edited: the list is replaced, and the kept stamps with it.
  seed({quickTask(QStringLiteral("t1"), QStringLiteral("Revisar acta"), 3),
        quickTask(QStringLiteral("t2"), QStringLiteral("Revisar plan"), 2)});
  type(QStringLiteral("r"));
  EXPECT_EQ(rowTexts(*panel()).mid(1, 2),
            (QStringList{QStringLiteral("Revisar acta"), QStringLiteral("Revisar plan")}));
}

TEST_F(QuickOpenTest, EnterCreatesUnlessATaskHasThatTitleOrArrowsWereUsed) {
  open(1280, false);
  seed({quickTask(QStringLiteral("t1"), QStringLiteral("Informe"), 1),
        quickTask(QStringLiteral("t2"), QStringLiteral("Informe anual"), 2)});
  const auto enterHint = [&] { return panel()->findChild<QuickOpenHints*>()->hints()[2].second; };
  openQuick(QStringLiteral("  INFORME "));
  EXPECT_FALSE(panel()->enterCreates()) << "a task carries that title";
  EXPECT_EQ(enterHint(), QStringLiteral("abrir"));
  press(Qt::Key_Backspace);
  type(QStringLiteral("x"));
  EXPECT_TRUE(panel()->enterCreates()) << "no task is titled \"  INFORMEx\", though two are listed";
  EXPECT_EQ(enterHint(), QStringLiteral("crear tarea"));
  press(Qt::Key_Down);
  EXPECT_FALSE(panel()->enterCreates()) << "after an arrow key Enter opens the row";
  type(QStringLiteral("y"));
  EXPECT_TRUE(panel()->enterCreates()) << "the next keystroke brings the rule back";
  press(Qt::Key_Tab);
  press(Qt::Key_Tab);
  press(Qt::Key_Tab);
  EXPECT_EQ(panel()->tab(), QuickTab::groups);
  EXPECT_FALSE(panel()->enterCreates()) << "never in the groups tab";
  EXPECT_EQ(rowTexts(*panel()).size(), 2) << "yet both create rows are listed";
}

struct KeyCase {
  const char* name;
  QString typed;
  std::function<void(QuickOpenTest&)> keys;
  bool open;
  int selected;
  QStringList opened;
};

TEST_F(QuickOpenTest, TheKeysOfTheSearchStep) {
  const std::vector<KeyCase> cases = {
      {"keypad Enter opens the selected row",
       {},
       [](QuickOpenTest& t) {
         t.press(Qt::Key_Down);
         t.press(Qt::Key_Enter, Qt::KeypadModifier);
       },
       false,
       0,
       {QStringLiteral("task-with-tab:t2")}},
      {"Return opens the first row",
       {},
       [](QuickOpenTest& t) { t.press(Qt::Key_Return); },
       false,
       0,
       {QStringLiteral("task-with-tab:t3")}},
      {"a repeated Enter does nothing",
       {},
       [](QuickOpenTest& t) { t.press(Qt::Key_Return, Qt::NoModifier, true); },
       true,
       0,
       {}},
      {"Enter with nothing listed does nothing",
       {},
       [](QuickOpenTest& t) {
         t.seed({});
         t.press(Qt::Key_Return);
       },
       true,
       0,
       {}},
      {"arrows stop at both ends, create rows included",
       QStringLiteral("zz"),
       [](QuickOpenTest& t) {
         for (int i = 0; i < 4; ++i) t.press(Qt::Key_Down, Qt::NoModifier, i > 0);
         ASSERT_EQ(t.panel()->selected(), 1);
         for (int i = 0; i < 4; ++i) t.press(Qt::Key_Up);
       },
       true,
       0,
       {}},
      {"Escape closes", {}, [](QuickOpenTest& t) { t.press(Qt::Key_Escape); }, false, 0, {}},
      {"a group opens its focus board",
       QStringLiteral("proy"),
       [](QuickOpenTest& t) {
         t.press(Qt::Key_Down);
         t.press(Qt::Key_Up);
         t.press(Qt::Key_Return);
       },
       false,
       0,
       {}},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    open(1280, false);
    seed({quickTask(QStringLiteral("t1"), QStringLiteral("Uno"), 1),
          quickTask(QStringLiteral("t2"), QStringLiteral("Dos"), 2),
          quickTask(QStringLiteral("t3"), QStringLiteral("Tres"), 3)},
         {quickGroup(QStringLiteral("g1"), QStringLiteral("Proyecto"), 0)});
    recorded.opened.clear();
    deviceFiles.recent.clear();
    openQuick(c.typed);
    c.keys(*this);
    EXPECT_EQ(panel() != nullptr, c.open);
    EXPECT_EQ(screen->quickOpenShown(), c.open);
    if (panel()) EXPECT_EQ(panel()->selected(), c.selected);
    EXPECT_EQ(recorded.opened, c.opened);
    if (QByteArray(c.name).startsWith("a group")) {
      EXPECT_EQ(fields().focusGroupId, QStringLiteral("g1"));
      EXPECT_EQ(fields().view, WorkspaceScreen::kFocusView);
    }
    screen.reset();
    settle();
  }
}

TEST_F(QuickOpenTest, AHandedOverSearchOpensItAndAnotherWaitsUntilItCloses) {
  open(1280, false);
  const auto search = [&](const char* id, const char* text) {
    externalActions.receive(Json{{"id", id}, {"kind", "search"}, {"text", text}, {"trusted", true}});
  };
  search("a1", "informe");
  settle();
  ASSERT_NE(panel(), nullptr);
  EXPECT_EQ(panel()->query(), QStringLiteral("informe"));
  EXPECT_TRUE(screen->quickOpenShown());
  search("a2", "acta");
  settle();
  EXPECT_TRUE(externalActions.hasPending()) << "waits while quick open is on screen";
  EXPECT_EQ(panel()->query(), QStringLiteral("informe"));
  QTest::keyClick(screen->windowHandle(), Qt::Key_O, Qt::ControlModifier);
  settle();
  EXPECT_EQ(DvOverlayStack::of(screen.get())->depth(), 1) << "Ctrl+O does nothing while it is open";
  press(Qt::Key_Escape);
  settle();
  ASSERT_NE(panel(), nullptr) << "the waiting search opens it again";
  EXPECT_EQ(panel()->query(), QStringLiteral("acta"));
  EXPECT_FALSE(externalActions.hasPending());
}

TEST_F(QuickOpenTest, TheSearchButtonOpensItAndAClickOutsideClosesIt) {
  open(1280, false);
  QWidget* search = find(QStringLiteral("workspace-search"));
  ASSERT_NE(search, nullptr);
  QTest::mouseClick(search, Qt::LeftButton);
  settle();
  ASSERT_NE(panel(), nullptr);
  DvRoute* route = DvOverlayStack::routeOf(panel());
  ASSERT_NE(route, nullptr);
  EXPECT_EQ(route->cardGeometry().width(), QuickOpenPanel::kMaxWidth);
  EXPECT_LT(route->cardGeometry().center().y(), route->height() / 2) << "in the upper part of the window";
  QTest::mouseClick(route, Qt::LeftButton, Qt::NoModifier, QPoint(5, route->height() - 5));
  settle();
  EXPECT_EQ(panel(), nullptr);
  EXPECT_FALSE(screen->quickOpenShown());
}

}  // namespace
}  // namespace dravel::test
