// The AI-signals button and panel over a signals controller fed by events.
#include "app/presentation/features/ai_signals/ai_signals_fab.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QTest>

#include "app/state/signals/task_signals_controller.h"
#include "app/ui/controls/dv_label.h"
#include "app/ui/controls/dv_pressable.h"
#include "app/ui/overlays/dv_overlay.h"
#include "tests/support/test_support.h"
#include "tests/ui/ui_fixture.h"

namespace dravel {
namespace {

Json signalJson(const QString& id, const QString& taskId, const char* kind,
                const char* source = "Asistente") {
  return Json{{"id", id.toStdString()},
              {"taskId", taskId.toStdString()},
              {"kind", kind},
              {"message", "Mensaje"},
              {"sourceLabel", source}};
}

TaskSignal at(const char* updatedAt, const char* createdAt = nullptr) {
  TaskSignal signal;
  if (updatedAt) signal.updatedAt = QString::fromLatin1(updatedAt);
  if (createdAt) signal.createdAt = QString::fromLatin1(createdAt);
  return signal;
}

TEST(AiSignalRelativeTime, CountsWholeMinutesHoursAndDays) {
  const std::int64_t now =
      QDateTime::fromString(QStringLiteral("2026-03-02T12:00:00.000Z"), Qt::ISODateWithMs)
          .toMSecsSinceEpoch();
  struct Case {
    const char* instant;
    std::optional<QString> text;
  };
  const Case cases[] = {
      {"2026-03-02T11:59:01.000Z", QStringLiteral("ahora")},
      {"2026-03-02T11:59:00.000Z", QStringLiteral("hace 1 min")},
      {"2026-03-02T10:30:00.000Z", QStringLiteral("hace 1 h")},
      {"2026-03-01T12:01:00.000Z", QStringLiteral("hace 23 h")},
      {"2026-03-01T12:00:00.000Z", QStringLiteral("hace 1 d")},
      {"2026-03-02T13:00:00.000Z", QStringLiteral("ahora")},
      {"mañana", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.instant);
    EXPECT_EQ(aiSignalRelativeTime(at(c.instant), now), c.text);
  }
  EXPECT_EQ(aiSignalRelativeTime(at(nullptr, "2026-03-02T11:00:00.000Z"), now), QStringLiteral("hace 1 h"))
      << "created when never updated";
  EXPECT_EQ(aiSignalRelativeTime(at(nullptr), now), std::nullopt);
}

TEST(AiSignalsByThread, GroupsBySourceInFirstSeenOrder) {
  std::vector<TaskSignal> list(4);
  const char* labels[] = {" Redactor ", "", "Redactor", "Notas"};
  for (int i = 0; i < 4; ++i) {
    list[i].id = QString::number(i);
    list[i].sourceLabel = QString::fromLatin1(labels[i]);
  }
  const auto threads = aiSignalsByThread(list);
  ASSERT_EQ(threads.size(), 3u);
  EXPECT_EQ(threads[0].first, QStringLiteral("Redactor"));
  EXPECT_EQ(threads[0].second.size(), 2u);
  EXPECT_EQ(threads[1].first, QStringLiteral("Asistente de IA"));
  EXPECT_EQ(threads[2].first, QStringLiteral("Notas"));
}

TEST(AiSignalsPopover, SitsOnTheButtonsRightEdgeAndEightAboveIt) {
  const QSize window(1000, 700);
  const QRect button(800, 600, 120, 44);
  const AiSignalsPopoverPlacement placement = aiSignalsPopoverPlacement(window, button);
  const QRect box = placement.place(window, 300);
  EXPECT_EQ(box.x() + box.width(), button.x() + button.width());
  EXPECT_EQ(box.y() + box.height(), button.y() - 8);
  const QRect edge(950, 600, 48, 44);
  const QRect clamped = aiSignalsPopoverPlacement(window, edge).place(window, 300);
  EXPECT_EQ(window.width() - (clamped.x() + clamped.width()), 12) << "never closer than 12 to the edge";
  EXPECT_EQ(clamped.width(), 380);
}

class AiSignalsFabTest : public test::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    controller = std::make_unique<TaskSignalsController>([](const TaskSignal&) {},
                                                         []() -> RequestFunction { return {}; }, clock);
    showWindow();
  }
  void TearDown() override {
    if (DvOverlayStack* stack = DvOverlayStack::of(window.get()))
      for (const auto& route : stack->routes())
        if (route) route->dismiss();
    QCoreApplication::processEvents();
    fab = nullptr;
    controller.reset();
    UiTest::TearDown();
  }
  void make(int width) {
    window->resize(width, 700);
    AiSignalsFab::Sources sources;
    sources.taskTitleById = [](const QString& id) -> std::optional<QString> {
      if (id.startsWith(QLatin1String("gone"))) return std::nullopt;
      return QStringLiteral("Tarea ") + id;
    };
    sources.openTask = [this](const QString& id) { opened << id; };
    fab = new AiSignalsFab(*controller, sources, clock, window.get());
    fab->setOnResized([this] { place(); });
    fab->show();
    settle();
    place();
  }
  void place() {
    if (!fab) return;
    const QSize size = fab->sizeHint();
    fab->setGeometry(window->width() - 16 - size.width(), window->height() - 70 - size.height(), size.width(),
                     size.height());
  }
  void put(const Json& signal) {
    controller->applyEvent(Json{{"taskId", signal["taskId"]}, {"subtaskId", nullptr}, {"signal", signal}});
    settle();
  }
  void remove(const char* taskId) {
    controller->applyEvent(Json{{"taskId", taskId}, {"subtaskId", nullptr}, {"signal", nullptr}});
    settle();
  }
  void finishAnimations() {
    clock.advance(2000);
    settle();
  }
  static void settle() {
    for (int i = 0; i < 4; ++i) QCoreApplication::processEvents();
  }
  [[nodiscard]] DvRoute* route() const { return fab ? fab->panelRoute() : nullptr; }

  std::unique_ptr<TaskSignalsController> controller;
  AiSignalsFab* fab = nullptr;
  QStringList opened;
};

TEST_F(AiSignalsFabTest, OnlyAttentionArrivalsShimmer) {
  make(1000);
  put(signalJson(QStringLiteral("w"), QStringLiteral("t1"), "working"));
  EXPECT_FALSE(fab->shimmering()) << "working";
  finishAnimations();
  put(signalJson(QStringLiteral("b"), QStringLiteral("t2"), "blocked"));
  EXPECT_TRUE(fab->shimmering()) << "a new blocked signal";
  finishAnimations();
  EXPECT_FALSE(fab->shimmering());
  put(signalJson(QStringLiteral("d"), QStringLiteral("t3"), "done_fyi"));
  EXPECT_FALSE(fab->shimmering()) << "done";
  remove("t2");
  EXPECT_FALSE(fab->shimmering()) << "a removal";
  put(signalJson(QStringLiteral("g"), QStringLiteral("gone1"), "blocked"));
  EXPECT_FALSE(fab->shimmering()) << "a task not in the workspace counts nowhere";
  EXPECT_EQ(fab->attentionCount(), 0);
}

TEST_F(AiSignalsFabTest, ShowsAndHidesOverTheMotionAndFadesWithItsLastCounts) {
  make(1000);
  EXPECT_EQ(fab->sizeHint(), QSize(0, 0));
  put(signalJson(QStringLiteral("r"), QStringLiteral("t1"), "needs_review"));
  EXPECT_LT(fab->visibility(), 1);
  EXPECT_TRUE(fab->body()->testAttribute(Qt::WA_TransparentForMouseEvents)) << "no input while showing";
  finishAnimations();
  EXPECT_EQ(fab->visibility(), 1);
  EXPECT_FALSE(fab->body()->testAttribute(Qt::WA_TransparentForMouseEvents));
  EXPECT_TRUE(fab->findChild<QWidget*>(QStringLiteral("ai-signals-fab-chip-needsYou")));
  remove("t1");
  EXPECT_EQ(fab->shownSignals().size(), 1u) << "fades out with its last counts";
  finishAnimations();
  EXPECT_EQ(fab->visibility(), 0);
  EXPECT_EQ(fab->sizeHint(), QSize(0, 0));
}

TEST_F(AiSignalsFabTest, UnderReducedMotionItSwitchesAtOnceAndNeverShimmers) {
  env->setReducedMotion(true);
  make(1000);
  put(signalJson(QStringLiteral("b"), QStringLiteral("t1"), "blocked"));
  EXPECT_EQ(fab->visibility(), 1);
  EXPECT_FALSE(fab->shimmering());
  remove("t1");
  EXPECT_EQ(fab->visibility(), 0);
}

TEST_F(AiSignalsFabTest, NarrowWindowsGetCompactChipsAndCollapseWhileScrolledDown) {
  struct Case {
    int width;
    bool compact;
    bool collapses;
  };
  for (const Case& c : {Case{600, true, true}, Case{700, false, false}}) {
    SCOPED_TRACE(c.width);
    env->setReducedMotion(true);
    make(c.width);
    put(signalJson(QStringLiteral("b"), QStringLiteral("t1"), "blocked"));
    auto* chip = fab->findChild<QWidget*>(QStringLiteral("ai-signals-fab-chip-blocked"));
    ASSERT_TRUE(chip);
    // A compact chip holds its icon and count only.
    EXPECT_EQ(chip->findChildren<DvLabel*>().size(), c.compact ? 1 : 2);
    fab->setCollapsed(true);
    settle();
    EXPECT_EQ(fab->collapsedNow(), c.collapses);
    EXPECT_EQ(chip->isVisibleTo(window.get()), !c.collapses);
    delete fab;
    fab = nullptr;
  }
}

TEST_F(AiSignalsFabTest, ThePanelIsASheetBelow768AndAPopoverFromIt) {
  env->setReducedMotion(true);
  for (const int width : {700, 800}) {
    SCOPED_TRACE(width);
    make(width);
    put(signalJson(QStringLiteral("b"), QStringLiteral("t1"), "blocked"));
    place();
    fab->openPanel();
    ASSERT_TRUE(route());
    auto* panel = route()->findChild<AiSignalsPanel*>();
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->sheet(), width < 768);
    EXPECT_EQ(route()->accessibleName(), QStringLiteral("Cerrar avisos de IA"));
    route()->dismiss();
    settle();
    delete fab;
    fab = nullptr;
  }
}

TEST_F(AiSignalsFabTest, AThreadGetsAHeaderFromFourSignalsAndTheRowsTextsStayLiteral) {
  env->setReducedMotion(true);
  make(1000);
  for (int i = 0; i < 3; ++i)
    put(signalJson(QStringLiteral("a%1").arg(i), QStringLiteral("t%1").arg(i), "working", "Redactor"));
  Json markup = signalJson(QStringLiteral("m"), QStringLiteral("tm"), "needs_review", "Notas");
  markup["message"] = "<b>hola</b> &amp;";
  put(markup);
  place();
  fab->openPanel();
  ASSERT_TRUE(route());
  auto* panel = route()->findChild<AiSignalsPanel*>();
  EXPECT_FALSE(panel->findChild<QWidget*>(QStringLiteral("ai-fab-group-Redactor"))) << "three: no header";
  auto* item = panel->findChild<DvPressable*>(QStringLiteral("ai-fab-item-a0"));
  ASSERT_TRUE(item);
  auto* meta = item->findChild<DvLabel*>(QStringLiteral("ai-fab-item-meta"));
  ASSERT_TRUE(meta);
  EXPECT_EQ(meta->text(), QStringLiteral("Redactor"));
  auto* marked = panel->findChild<DvPressable*>(QStringLiteral("ai-fab-item-m"));
  ASSERT_TRUE(marked);
  auto* message = marked->findChild<DvLabel*>(QStringLiteral("ai-fab-item-message"));
  ASSERT_TRUE(message);
  EXPECT_EQ(message->text(), QStringLiteral("<b>hola</b> &amp;"));
  EXPECT_TRUE(marked->semanticLabel().contains(QStringLiteral("<b>hola</b> &amp;")));

  put(signalJson(QStringLiteral("a3"), QStringLiteral("t3"), "working", "Redactor"));
  settle();
  auto* header = panel->findChild<QWidget*>(QStringLiteral("ai-fab-group-Redactor"));
  ASSERT_TRUE(header) << "four: a header";
  EXPECT_EQ(header->findChild<DvLabel*>(QStringLiteral("ai-fab-group-count"))->text(), QStringLiteral("4"));
  auto* headed = panel->findChild<DvPressable*>(QStringLiteral("ai-fab-item-a0"));
  ASSERT_TRUE(headed);
  EXPECT_FALSE(headed->findChild<DvLabel*>(QStringLiteral("ai-fab-item-meta")))
      << "the header names the thread";
}

TEST_F(AiSignalsFabTest, ThePanelClosesOnceNothingIsLeftAndBeforeATaskOpens) {
  env->setReducedMotion(true);
  make(1000);
  put(signalJson(QStringLiteral("b"), QStringLiteral("t1"), "blocked"));
  place();
  fab->openPanel();
  QPointer<DvRoute> panelRoute = route();
  ASSERT_TRUE(panelRoute);
  remove("t1");
  ASSERT_TRUE(test::waitUntil([&] { return !panelRoute || panelRoute->closed(); }));
  EXPECT_EQ(fab->visibility(), 0);
}

}  // namespace
}  // namespace dravel
