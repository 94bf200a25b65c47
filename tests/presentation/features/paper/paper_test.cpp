#include <gtest/gtest.h>

#include <QTest>
#include <QVBoxLayout>

#include "app/presentation/features/paper/paper_modal.h"
#include "app/presentation/features/paper/paper_rows.h"
#include "app/ui/controls/dv_button.h"
#include "app/ui/controls/dv_label.h"
#include "app/ui/foundation/dv_environment.h"
#include "app/ui/overlays/dv_overlay.h"

using namespace dravel;

namespace {

void settle() {
  for (int i = 0; i < 4; ++i) QCoreApplication::processEvents();
}

QWidget* tallBody(int height) {
  auto* body = new QWidget;
  body->setMinimumHeight(height);
  return body;
}

}  // namespace

TEST(PaperCard, PlacementAtTheNarrowEdge) {
  struct Case {
    const char* name;
    QSize area;
    int content;
    QRect expected;
  };
  const std::vector<Case> cases = {
      {"639 wide, tall content", {639, 800}, 2000, {6, 8, 627, 784}},
      {"639 wide, short content at the bottom", {639, 800}, 300, {6, 492, 627, 300}},
      {"640 wide, tall content", {640, 800}, 2000, {20, 24, 600, 752}},
      {"640 wide, short content centred", {640, 800}, 300, {20, 250, 600, 300}},
      {"wide window keeps the largest width", {1280, 800}, 300, {260, 250, 760, 300}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(paperCardGeometry(c.area, 1.0, 760, c.content), c.expected);
  }
  // The breakpoint reads logical pixels.
  EXPECT_EQ(paperCardGeometry({1278, 1600}, 2.0, 760, 100).left(), 12);
}

TEST(PaperModal, Overline) {
  PaperModal bare({.kind = QStringLiteral("DOCUMENTO"), .title = QStringLiteral("Plan")});
  EXPECT_EQ(bare.overlineText(), QStringLiteral("DOCUMENTO"));
  PaperModal withMeta(
      {.kind = QStringLiteral("TAREA"), .title = QStringLiteral("Plan"), .meta = QStringLiteral("Grupo")});
  EXPECT_EQ(withMeta.overlineText(), QString::fromUtf8("TAREA  \u00B7  Grupo"));
}

TEST(PaperModal, LongOverlineKeepsTheActionsInPlace) {
  QWidget window;
  DvEnvironment::attach(&window);
  window.resize(700, 600);
  auto* action = paperAction(DvIconRef("x"), QStringLiteral("Cerrar"), [] {});
  QString meta;
  for (int i = 0; i < 30; ++i) meta += QStringLiteral("Grupo enlazado %1, ").arg(i);
  auto* modal = new PaperModal({.kind = QStringLiteral("DOCUMENTO"),
                                .title = QStringLiteral("Plan"),
                                .meta = meta,
                                .actions = {action},
                                .body = tallBody(100)},
                               &window);
  modal->setGeometry(window.rect());
  window.show();
  settle();
  const QRect frame = modal->frameRect();
  auto* overline = modal->findChild<DvLabel*>(QStringLiteral("paper-overline"));
  ASSERT_NE(overline, nullptr);
  EXPECT_LE(overline->height(), overline->fontMetrics().height() * 2);
  const QRect actionBox(action->mapTo(modal, QPoint(0, 0)), action->size());
  EXPECT_LT(overline->mapTo(modal, QPoint(overline->width(), 0)).x(), actionBox.left());
  EXPECT_GE(actionBox.right(), frame.right() - 40);
}

TEST(PaperModal, CardRouteCoversTheWindowAndTheBarrierDismisses) {
  QWidget window;
  DvEnvironment::attach(&window).setReducedMotion(true);
  window.resize(639, 700);
  window.show();
  settle();
  DvRoute* route = PaperModal::showCard(
      &window, {.kind = QStringLiteral("TAREA"), .title = QStringLiteral("T"), .body = tallBody(2000)});
  ASSERT_NE(route, nullptr);
  settle();
  auto* modal = qobject_cast<PaperModal*>(route->card());
  ASSERT_NE(modal, nullptr);
  EXPECT_EQ(modal->frameRect(), QRect(6, 8, 627, 684));
  QTest::mouseClick(modal, Qt::LeftButton, {}, QPoint(2, 2));
  settle();
  EXPECT_TRUE(route->closed());
}

TEST(PaperModal, FullPageFillsTheHeightInACentredColumn) {
  QWidget window;
  DvEnvironment::attach(&window);
  window.resize(1280, 700);
  auto* modal = new PaperModal({.fullPage = true,
                                .kind = QStringLiteral("DOCUMENTO"),
                                .title = QStringLiteral("Plan"),
                                .body = tallBody(100)},
                               &window);
  modal->setGeometry(window.rect());
  window.show();
  settle();
  EXPECT_EQ(modal->frameRect(), QRect(180, 0, 920, 700));
}

TEST(PaperPieces, ActionWithoutHandlerIsDisabled) {
  std::unique_ptr<DvIconButton> live(paperAction(DvIconRef("x"), QStringLiteral("Cerrar"), [] {}));
  std::unique_ptr<DvIconButton> dead(paperAction(DvIconRef("x"), QStringLiteral("Cerrar")));
  EXPECT_TRUE(live->interactive());
  EXPECT_FALSE(dead->interactive());
  EXPECT_LT(dead->iconColor().alphaF(), live->iconColor().alphaF());
}

TEST(PaperPieces, PropRowLabelWidthsAndFreeValue) {
  for (const auto& [width, label] : {std::pair{1000, 140}, std::pair{639, 104}}) {
    QWidget window;
    DvEnvironment::attach(&window);
    window.resize(width, 400);
    auto* column = new QVBoxLayout(&window);
    auto* value = new DvLabel(QStringLiteral("valor"));
    auto* row = new PaperPropRow(QStringLiteral("Estado"), DvIconRef("circle"), value);
    column->addWidget(row);
    column->addStretch(1);
    window.show();
    settle();
    EXPECT_EQ(row->labelBlock()->width(), label);
    EXPECT_EQ(value->geometry().right(), row->width() - 1);
    EXPECT_GE(value->height(), PaperPropRow::kRowHeight);
  }
}

TEST(PaperPieces, PropRowsOfOneFormShareALabelColumnThatFitsTheLongestLabel) {
  const QString longLabel = QStringLiteral("Grupos vinculados con un nombre largo");
  struct Case {
    int width;
    QStringList labels;
    int least;
    int most;
    bool allWhole;
  };
  for (const Case& c : {Case{600, {"Estado", "Responsables", "Flujo"}, 104, 140, true},
                        Case{1000, {"Estado", "Responsables"}, 140, 140, true},
                        Case{600, {"Estado", longLabel}, 140, 140, false}}) {
    SCOPED_TRACE(c.width);
    QWidget window;
    DvEnvironment::attach(&window);
    window.resize(c.width, 400);
    auto* column = new QVBoxLayout(&window);
    std::vector<PaperPropRow*> rows;
    for (const QString& label : c.labels) {
      rows.push_back(new PaperPropRow(label, DvIconRef("circle"), new DvLabel(QStringLiteral("valor"))));
      column->addWidget(rows.back());
    }
    column->addStretch(1);
    window.show();
    settle();
    const int shared = rows.front()->labelBlock()->width();
    EXPECT_GE(shared, c.least);
    EXPECT_LE(shared, c.most);
    for (PaperPropRow* row : rows) {
      EXPECT_EQ(row->labelBlock()->width(), shared);
      const auto* text = row->labelBlock()->findChild<DvLabel*>();
      ASSERT_NE(text, nullptr);
      if (c.allWhole || text->text() != longLabel) {
        EXPECT_GE(text->width(), text->sizeHint().width()) << text->text().toStdString();
      }
    }
  }
}

TEST(PaperPieces, BareTakesTapsOverItsWholeArea) {
  QWidget window;
  DvEnvironment::attach(&window);
  int taps = 0;
  auto* bare = new PaperBare(
      new DvLabel(QStringLiteral("x")), [&] { ++taps; }, &window);
  bare->setGeometry(0, 0, 300, 40);
  window.resize(300, 40);
  window.show();
  settle();
  QTest::mouseClick(bare, Qt::LeftButton, {}, QPoint(290, 35));
  EXPECT_EQ(taps, 1);
  EXPECT_EQ(bare->cursor().shape(), Qt::PointingHandCursor);
  EXPECT_GE(bare->sizeHint().height(), PaperBare::kMinHeight);
}
