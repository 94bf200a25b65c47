#include "app/ui/ai/dv_ai_effects.h"

#include <gtest/gtest.h>

#include <QGraphicsEffect>
#include <QImage>
#include <QPainter>
#include <QVBoxLayout>

#include "app/ui/ai/dv_ai_text.h"
#include "tests/support/test_support.h"
#include "tests/ui/ai/ai_ui_fixture.h"

namespace dravel {
namespace {

const QColor kSolid(10, 200, 10);
const QString kKey = QStringLiteral("wf:task:t1");

// A plain child painted in one colour.
class Solid final : public QWidget {
 public:
  explicit Solid(QSize size = QSize(200, 40)) { setFixedSize(size); }

 protected:
  void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), kSolid); }
};

bool allSolid(const QImage& image) {
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixelColor(x, y) != kSolid) return false;
  return true;
}

class DvAiEffectHostTest : public test::AiUiTest {
 protected:
  DvAiEffectHost* host(const QString& key, QWidget* child = nullptr, double radius = 0) {
    auto* h =
        new DvAiEffectHost(&registry, key, child ? child : new Solid, radius, QPointF(1, -1), window.get());
    h->move(10, 10);
    h->resize(h->sizeHint());
    h->show();
    return h;
  }
};

TEST_F(DvAiEffectHostTest, PlaysAMarkTakenEightSecondsAfterItWasMadeAndNotLater) {
  showWindow();
  registry.mark(kKey, AiEffectKind::note);
  clock.advance(8'000);
  auto* onTime = host(kKey);
  EXPECT_TRUE(onTime->playing());
  EXPECT_EQ(onTime->kind(), AiEffectKind::note);

  registry.mark(QStringLiteral("late"), AiEffectKind::note);
  clock.advance(8'001);
  auto* late = host(QStringLiteral("late"));
  EXPECT_FALSE(late->playing());
  EXPECT_TRUE(registry.isEmpty());
}

TEST_F(DvAiEffectHostTest, AKeyPlaysOnceAndARebuildDoesNotRestartIt) {
  showWindow();
  registry.mark(kKey, AiEffectKind::appear);
  auto* first = host(kKey);
  ASSERT_TRUE(first->playing());
  clock.advance(1'000);
  EXPECT_NEAR(first->progress(), 1.0 / 3, 0.01);
  // The owner's rebuild without a new mark leaves the effect where it is.
  first->sync(&registry, kKey, 12, QPointF(-1, 1));
  EXPECT_NEAR(first->progress(), 1.0 / 3, 0.01);
  // The mark is spent: another view of the same key plays nothing.
  EXPECT_FALSE(host(kKey)->playing());

  // A new mark of any kind restarts it.
  registry.mark(kKey, AiEffectKind::move);
  first->sync();
  EXPECT_EQ(first->kind(), AiEffectKind::move);
  EXPECT_NEAR(first->progress(), 0, 1e-9);
  clock.advance(900);
  EXPECT_FALSE(first->playing());
  EXPECT_EQ(first->scope()->animation(), nullptr);
  EXPECT_FALSE(first->scope()->kind().has_value());
  first->sync();
  EXPECT_FALSE(first->playing());
}

TEST_F(DvAiEffectHostTest, ReducedMotionUsesTheMarkUpWithALineAndPaintsNothing) {
  showWindow();
  env->setReducedMotion(true);
  registry.mark(kKey, AiEffectKind::appear);
  auto* text = new DvAiText(QStringLiteral("Título nuevo"));
  auto* drawIn = new DvAiDrawIn(new Solid(QSize(20, 20)));
  auto* body = new QWidget;
  auto* layout = new QVBoxLayout(body);
  layout->addWidget(text);
  layout->addWidget(drawIn);
  DvAiEffectHost* h = nullptr;
  const QStringList lines = diagnosticsOf([&] { h = host(kKey, body); });
  EXPECT_TRUE(
      lines.contains(QStringLiteral("ai skipped key=") + kKey + QStringLiteral(" reason=reduced-motion")))
      << lines.join(u'\n').toStdString();
  EXPECT_TRUE(registry.isEmpty());
  EXPECT_FALSE(h->playing());
  clock.advance(100);
  EXPECT_FALSE(text->resolving());
  EXPECT_FALSE(drawIn->revealing());
  EXPECT_EQ(drawIn->graphicsEffect(), nullptr);

  registry.mark(QStringLiteral("solid"), AiEffectKind::note);
  auto* plain = host(QStringLiteral("solid"));
  clock.advance(100);
  EXPECT_TRUE(allSolid(plain->grab().toImage()));
}

TEST_F(DvAiEffectHostTest, GlowIsPaintedOverTheChildAndLeavesThePointerToIt) {
  showWindow();
  // A host that plays nothing holds its child alone.
  auto* idle = host(QStringLiteral("idle"));
  EXPECT_EQ(idle->findChildren<QWidget*>().size(), 1);
  EXPECT_TRUE(allSolid(idle->grab().toImage()));
  registry.mark(kKey, AiEffectKind::appear);
  auto* h = host(kKey);
  // Halfway through the sweep (0.185 of 3 s) the band's centre is at the middle.
  clock.advance(555);
  const QImage mid = h->grab().toImage();
  const QColor centre = mid.pixelColor(100, 20);
  const QColor edge = mid.pixelColor(45, 20);
  EXPECT_NE(centre, kSolid);
  const QColor accent = DravelPalette::of(h).accent;
  const auto towardAccent = [&](const QColor& c) {
    return std::abs(c.blue() - accent.blue()) + std::abs(c.green() - accent.green());
  };
  EXPECT_LT(towardAccent(centre), towardAccent(edge));
  EXPECT_NE(dynamic_cast<Solid*>(h->childAt(100, 20)), nullptr);

  clock.advance(3'000);
  EXPECT_FALSE(h->playing());
  EXPECT_TRUE(allSolid(h->grab().toImage()));
}

TEST_F(DvAiEffectHostTest, TextAndDrawInOutsideAHostShowTheirContentPlainly) {
  showWindow();
  registry.mark(kKey, AiEffectKind::appear);
  auto* text = new DvAiText(QStringLiteral("Sin anfitrión"), std::nullopt, 1, Qt::ElideRight, window.get());
  auto* drawIn = new DvAiDrawIn(new Solid(QSize(20, 20)), window.get());
  text->show();
  drawIn->show();
  clock.advance(300);
  EXPECT_EQ(DvAiEffectScope::maybeOf(text), nullptr);
  EXPECT_FALSE(text->resolving());
  EXPECT_EQ(text->revealedCount(), text->characterCount());
  EXPECT_TRUE(text->shownGlyphs().isEmpty());
  EXPECT_FALSE(drawIn->revealing());
  EXPECT_EQ(drawIn->revealed(), 1);
  EXPECT_TRUE(allSolid(drawIn->grab().toImage()));
}

// The glow keeps its frame's image while it plays: a host resized and
// retinted paints what a host that never had another size paints, and the
// image goes when the effect ends.
TEST_F(DvAiEffectHostTest, AGlowAfterAResizeAndAThemeChangePaintsAsAFreshOne) {
  showWindow();
  registry.mark(QStringLiteral("a"), AiEffectKind::note);
  registry.mark(QStringLiteral("b"), AiEffectKind::note);
  auto* resized = new Solid(QSize(200, 40));
  auto* a = host(QStringLiteral("a"), resized, 12);
  auto* b = host(QStringLiteral("b"), new Solid(QSize(160, 90)), 12);
  clock.advance(100);
  (void)a->grab();
  EXPECT_TRUE(a->glowCached());
  resized->setFixedSize(160, 90);
  a->resize(160, 90);
  env->setTheme(QStringLiteral("light"));
  for (int frame = 0; frame < 3; ++frame) {
    SCOPED_TRACE(frame);
    EXPECT_EQ(a->grab().toImage(), b->grab().toImage());
    clock.advance(DvMotion::kFrameMs);
  }
  clock.advance(2'400);
  EXPECT_FALSE(a->playing());
  EXPECT_FALSE(a->glowCached());
}

TEST_F(DvAiEffectHostTest, DrawInRevealsClockwiseOnlyForAppearInItsWindow) {
  showWindow();
  registry.mark(kKey, AiEffectKind::appear);
  auto* drawIn = new DvAiDrawIn(new Solid(QSize(40, 40)));
  auto* h = host(kKey, drawIn);
  EXPECT_TRUE(drawIn->revealing());
  // a = easeInOutCubic((t - 0.03) / 0.17) reaches 0.25 at about 292 ms of 3 s.
  clock.advance(292);
  EXPECT_NEAR(drawIn->revealed(), 0.25, 0.01);
  const QImage quarter = drawIn->grab().toImage();
  EXPECT_EQ(quarter.pixelColor(30, 10), kSolid);
  for (auto [x, y] : {std::pair{30, 30}, {10, 30}, {10, 10}})
    EXPECT_NE(quarter.pixelColor(x, y), kSolid) << x << "," << y;
  // Past 0.2 the child shows whole, without the effect.
  clock.advance(400);
  EXPECT_FALSE(drawIn->revealing());
  EXPECT_EQ(drawIn->graphicsEffect(), nullptr);

  // A note effect never draws in.
  registry.mark(QStringLiteral("note"), AiEffectKind::note);
  auto* noteDrawIn = new DvAiDrawIn(new Solid(QSize(40, 40)));
  auto* noteHost = host(QStringLiteral("note"), noteDrawIn);
  EXPECT_TRUE(noteHost->playing());
  clock.advance(50);
  EXPECT_FALSE(noteDrawIn->revealing());
  EXPECT_EQ(noteDrawIn->graphicsEffect(), nullptr);
}

TEST_F(DvAiEffectHostTest, ViewsBuiltAfterTheirWindowStayPlain) {
  showWindow();
  registry.mark(kKey, AiEffectKind::appear);
  auto* body = new QWidget;
  new QVBoxLayout(body);
  auto* h = host(kKey, body);
  clock.advance(1'000);  // past the text's window (0.285) and the draw-in's (0.2)
  auto* text = new DvAiText(QStringLiteral("Llega tarde"));
  body->layout()->addWidget(text);
  text->show();
  EXPECT_TRUE(h->playing());
  EXPECT_EQ(DvAiEffectScope::maybeOf(text), h->scope());
  EXPECT_FALSE(text->resolving());
}

TEST_F(DvAiEffectHostTest, TextLeavingItsHostMidEffectShowsPlainly) {
  showWindow();
  registry.mark(kKey, AiEffectKind::appear);
  auto* text = new DvAiText(QStringLiteral("Se va"));
  auto* h = host(kKey, text);
  clock.advance(100);
  ASSERT_TRUE(text->resolving());
  text->setParent(window.get());
  text->show();
  EXPECT_FALSE(text->resolving());
  EXPECT_EQ(text->revealedCount(), text->characterCount());

  (void)h;
}

class DvSubtaskPulseTest : public test::AiUiTest {};

TEST_F(DvSubtaskPulseTest, ANewDoneCountTakesTheBarsMarkAndPulses) {
  showWindow();
  const QString key = AiEffectRegistry::subtaskProgressKey(QStringLiteral("t1"));
  auto* bar = new DvSubtaskProgress(window.get());
  bar->setEffectMark(key, dvSubtaskMarkTaker(&registry));
  bar->resize(200, 4);
  bar->show();
  registry.mark(key, AiEffectKind::subtaskProgress);
  bar->setProgress(QStringLiteral("t1"), 1, 4);  // the first value is no change
  EXPECT_FALSE(bar->pulsing());
  EXPECT_FALSE(registry.isEmpty());
  bar->setProgress(QStringLiteral("t1"), 2, 4);
  EXPECT_TRUE(bar->pulsing());
  EXPECT_TRUE(registry.isEmpty());
  clock.advance(950);
  EXPECT_FALSE(bar->pulsing());
  // No mark waiting: the count animates without a pulse.
  bar->setProgress(QStringLiteral("t1"), 3, 4);
  EXPECT_FALSE(bar->pulsing());
  // A mark of another kind is used up without a pulse.
  registry.mark(key, AiEffectKind::note);
  bar->setProgress(QStringLiteral("t1"), 4, 4);
  EXPECT_FALSE(bar->pulsing());
  EXPECT_TRUE(registry.isEmpty());

  env->setReducedMotion(true);
  registry.mark(key, AiEffectKind::subtaskProgress);
  const QStringList lines = diagnosticsOf([&] { bar->setProgress(QStringLiteral("t1"), 2, 4); });
  EXPECT_TRUE(lines.contains(QStringLiteral("ai skipped key=subtasks:task:t1 reason=reduced-motion")))
      << lines.join(u'\n').toStdString();
  EXPECT_FALSE(bar->pulsing());

  // Without a taker the bar never looks.
  env->setReducedMotion(false);
  auto* bare = new DvSubtaskProgress(window.get());
  registry.mark(key, AiEffectKind::subtaskProgress);
  bare->setProgress(QStringLiteral("t1"), 1, 4);
  bare->setProgress(QStringLiteral("t1"), 2, 4);
  EXPECT_FALSE(bare->pulsing());
  EXPECT_FALSE(registry.isEmpty());
}

}  // namespace
}  // namespace dravel
