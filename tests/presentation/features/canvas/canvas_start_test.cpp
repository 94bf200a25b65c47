// The canvas's first build at the start: the cards that can be in view come
// at once, the others a few at a time once a frame has been painted, in
// their order and once each, from the newest state, under a scrolled column.
#include <QScrollBar>

#include "tests/presentation/features/canvas/canvas_fixture.h"

namespace dravel::test {
namespace {

constexpr int kAddedGroups = 36;
constexpr int kColumns = 3;

class CanvasStartTest : public CanvasFixture {
 protected:
  void SetUp() override {
    CanvasFixture::SetUp();
    // Enough groups that every column runs well past the window.
    Json& groups = server.collection(QStringLiteral("groups"));
    const Json model = groups.begin().value();
    for (int n = 0; n < kAddedGroups; ++n) {
      Json group = model;
      const std::string id = "start-group-" + std::to_string(n);
      group["id"] = id;
      group["title"] = "Inicio " + std::to_string(n);
      group["columnIndex"] = n % kColumns;
      group["positionInColumn"] = 100 + n;
      groups[id] = std::move(group);
    }
    await(controller->refresh());
  }

  // The screen shown before the workspace is there, then the workspace
  // arriving under it, as a start from the store does.
  void start() {
    const RowList<TaskGroup> all = controller->groups;
    controller->groups = RowList<TaskGroup>();
    open();
    controller->groups = all;
    screen->buildCanvasInViewFirst();
    screen->sync();
    for (int c = 0; c < kColumns; ++c) seen[c] = builtIn(c);
  }

  // The groups of column `c` with a card, in the column's order.
  [[nodiscard]] QStringList builtIn(int c) const {
    QStringList built;
    for (const QString& id : idsIn(c))
      if (column(c).cardOf(id)) built << id;
    return built;
  }

  // Turns of the event loop until no card waits; after each, every column's
  // cards are the first of its groups and none made before was made again.
  void buildTheRest() {
    for (int turn = 0; turn < 200 && canvas().cardsWaiting(); ++turn) {
      QCoreApplication::processEvents();
      for (int c = 0; c < kColumns; ++c) {
        const QStringList built = builtIn(c);
        ASSERT_EQ(built, idsIn(c).mid(0, built.size())) << "column " << c << " builds in its order";
        for (const QString& id : built) {
          CanvasGroupCard* made = card(id);
          ASSERT_EQ(screen->findChildren<CanvasGroupCard*>(QStringLiteral("canvas-card-") + id).size(), 1)
              << qPrintable(id);
          const auto [at, fresh] = cards.try_emplace(id, made);
          ASSERT_TRUE(fresh || at->second == made) << qPrintable(id) << " is made once";
        }
      }
    }
    ASSERT_FALSE(canvas().cardsWaiting());
    for (int c = 0; c < kColumns; ++c) EXPECT_EQ(builtIn(c), idsIn(c)) << "column " << c;
  }

  // Where `widget` stands in the viewport of column `c`.
  [[nodiscard]] QRect inView(int c, const QWidget* widget) const {
    return QRect(widget->mapTo(column(c).viewport(), QPoint(0, 0)), widget->size());
  }

  // How far down the viewport of column `c` its cards reach: the last one's
  // bottom and the gap below it.
  [[nodiscard]] int filledTo(int c) const {
    const QStringList built = builtIn(c);
    const QRect last = inView(c, card(built.last()));
    const QRect before = inView(c, card(built[built.size() - 2]));
    return last.bottom() + (last.top() - before.bottom());
  }

  // Each column holds its first cards, as many as fill its view and no more, and leaves the rest for later.
  void expectTheCardsInViewAlone() {
    ASSERT_TRUE(canvas().cardsWaiting());
    for (int c = 0; c < kColumns; ++c) {
      const QStringList& built = seen[c];
      ASSERT_GE(built.size(), 2) << "column " << c;
      ASSERT_LT(built.size(), idsIn(c).size()) << "column " << c << " leaves cards for later";
      EXPECT_EQ(built, idsIn(c).mid(0, built.size())) << "column " << c;
      // The view is filled: the last card built reaches its bottom, the one before does not.
      const int viewHeight = column(c).viewport()->height();
      EXPECT_LT(inView(c, card(built.last())).top(), viewHeight) << "column " << c;
      EXPECT_LT(inView(c, card(built[built.size() - 2])).bottom(), viewHeight) << "column " << c;
      EXPECT_GE(filledTo(c), viewHeight) << "column " << c;
    }
  }

  std::map<int, QStringList> seen;
  std::map<QString, QPointer<CanvasGroupCard>> cards;
};

TEST_F(CanvasStartTest, TheCardsInViewComeFirstAndTheOthersFollowInOrderOnceEach) {
  start();
  expectTheCardsInViewAlone();
  if (HasFatalFailure()) return;
  // A group dropped below the last card shown lands right after it, not past those to come.
  const QRect last = inView(0, card(seen[0].last()));
  EXPECT_EQ(column(0).slotFor(column(0).viewport()->mapToGlobal(QPoint(10, last.bottom() + 8))),
            seen[0].size());
  // The keyboard focus stays where it is while the others arrive.
  screen->activateWindow();
  QWidget* focused = card(seen[0].first());
  focused->setFocusPolicy(Qt::StrongFocus);
  focused->setFocus();
  ASSERT_TRUE(waitUntil([&] { return focused->hasFocus(); }));

  buildTheRest();
  for (int c = 0; c < kColumns; ++c)
    for (const QString& id : seen[c])
      EXPECT_EQ(card(id), cards[id]) << qPrintable(id) << " stays the card made first";
  EXPECT_TRUE(focused->hasFocus());
  // And nothing waits any more: a later sync builds a new group at once.
  TaskGroup added = group(idsIn(1).last());
  added.id = QStringLiteral("start-group-late");
  added.positionInColumn = 1000;
  controller->groups = controller->groups.appended(added);
  screen->sync();
  EXPECT_NE(column(1).cardOf(added.id), nullptr);
}

// The start from the store builds the screen hidden on the ready workspace
// and syncs it again before showing it: the canvas lays nothing out at the
// page's initial size, its cards in view once shown at its own, and the
// others after a frame, ending as a screen built at once does.
TEST_F(CanvasStartTest, AScreenBuiltHiddenBuildsItsCardsOnceShownAtItsOwnSize) {
  constexpr QSize kSize(1280, 800);
  screen = std::make_unique<WorkspaceScreen>(*controller, false, externalActions, recorded.presenters(),
                                             deviceFiles.services(), nullptr,
                                             WorkspaceStart{.canvasInViewFirst = true});
  DvEnvironment::of(screen.get()).setReducedMotion(true);
  screen->sync();
  EXPECT_TRUE(screen->findChildren<CanvasColumnGroups*>().empty()) << "nothing is laid out before it is shown";
  screen->resize(kSize);
  screen->show();
  for (int c = 0; c < kColumns; ++c) seen[c] = builtIn(c);
  expectTheCardsInViewAlone();
  if (HasFatalFailure()) return;
  ASSERT_TRUE(QTest::qWaitForWindowExposed(screen.get()));
  buildTheRest();
  if (HasFatalFailure()) return;
  settle();

  // The same workspace on a screen built at once; both pages have entered.
  WorkspaceScreen atOnce(*controller, false, externalActions, recorded.presenters(), deviceFiles.services());
  DvEnvironment::of(&atOnce).setReducedMotion(true);
  atOnce.resize(kSize);
  atOnce.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&atOnce));
  clock.advance(DvMotion::kBase);
  settle();
  EXPECT_EQ(canvas().grab().toImage(), atOnce.canvas()->grab().toImage());
}

TEST_F(CanvasStartTest, AChangeBeforeTheOthersAreBuiltShowsInThem) {
  start();
  const QString renamed = idsIn(0).last();
  const QString removed = idsIn(1).last();
  ASSERT_EQ(column(0).cardOf(renamed), nullptr);
  ASSERT_EQ(column(1).cardOf(removed), nullptr);
  // A built card changes too.
  const QString shownRenamed = seen[2].first();
  for (const QString& id : {renamed, shownRenamed}) {
    TaskGroup changed = group(id);
    changed.title = QStringLiteral("Nuevo nombre");
    controller->groups = controller->groups.replaced(*controller->groups.indexOf(id), changed);
  }
  controller->groups = controller->groups.without([&](const TaskGroup& g) { return g.id == removed; });
  TaskGroup added = group(idsIn(2).last());
  added.id = QStringLiteral("start-group-new");
  added.title = QStringLiteral("Recién creado");
  added.positionInColumn = 1000;
  controller->groups = controller->groups.appended(added);
  screen->sync();
  EXPECT_EQ(card(shownRenamed)->group().title, QStringLiteral("Nuevo nombre"));
  EXPECT_EQ(builtIn(0), seen[0]) << "cards out of view still wait";

  buildTheRest();
  EXPECT_EQ(card(renamed)->group().title, QStringLiteral("Nuevo nombre"));
  EXPECT_EQ(card(removed), nullptr);
  EXPECT_EQ(builtIn(2).last(), added.id);
  EXPECT_EQ(card(added.id)->group().title, QStringLiteral("Recién creado"));
}

TEST_F(CanvasStartTest, AColumnScrolledBeforeTheOthersAreBuiltKeepsItsPlace) {
  start();
  QScrollBar* bar = column(0).verticalScrollBar();
  ASSERT_GT(bar->maximum(), 0);
  bar->setValue(bar->maximum());
  const int scrolled = bar->value();
  // A sync on the scrolled column builds what came into view.
  screen->sync();
  const QStringList built = builtIn(0);
  ASSERT_GT(built.size(), seen[0].size());
  EXPECT_GE(filledTo(0), column(0).viewport()->height());
  const QString top = seen[0].last();
  const QRect before = inView(0, card(top));

  buildTheRest();
  EXPECT_EQ(bar->value(), scrolled);
  EXPECT_EQ(inView(0, card(top)), before) << "what the user looks at stays put";
  // The whole column scrolls now: down to its last card.
  bar->setValue(bar->maximum());
  const QRect lastCard = inView(0, card(idsIn(0).last()));
  EXPECT_TRUE(column(0).viewport()->rect().intersects(lastCard));
}

}  // namespace
}  // namespace dravel::test
