// The title wrapper, the group pills with their hit slop, the dialogs and the
// section, over a signals controller whose requests a test scripts.
#include "app/ui/ai/dv_ai_signal_views.h"

#include <gtest/gtest.h>

#include <QPointer>

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>

#include "app/models/base/errors.h"
#include "app/state/signals/task_signals_controller.h"
#include "app/ui/ai/dv_ai_signal.h"
#include "app/ui/controls/dv_button.h"
#include "app/ui/controls/dv_hit_slop.h"
#include "app/ui/controls/dv_label.h"
#include "app/ui/controls/dv_pressable.h"
#include "app/ui/overlays/dv_overlay.h"
#include "app/ui/overlays/dv_toast.h"
#include "tests/support/test_support.h"
#include "tests/ui/ui_fixture.h"

namespace dravel {
namespace {

Json signalJson(const QString& id, const QString& taskId, const char* kind,
                std::optional<QString> subtaskId = std::nullopt) {
  Json signal{{"id", id.toStdString()},
              {"taskId", taskId.toStdString()},
              {"kind", kind},
              {"message", "Mensaje"},
              {"sourceLabel", "Asistente"}};
  if (subtaskId) signal["subtaskId"] = subtaskId->toStdString();
  return signal;
}

class SignalViewsTest : public test::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    env->setReducedMotion(true);
    controller = std::make_unique<TaskSignalsController>(
        [](const TaskSignal&) {},
        [this]() -> RequestFunction {
          return [this](QString method, QString path, std::optional<Json>) -> QCoro::Task<Json> {
            requests << method + u' ' + path;
            if (failing.contains(path)) throw DravelException(QStringLiteral("No"), 500);
            co_return Json::object();
          };
        },
        clock);
    showWindow();
  }
  void TearDown() override {
    for (DvRoute* route : routes()) route->dismiss();
    QCoreApplication::processEvents();
    controller.reset();
    UiTest::TearDown();
  }
  void put(const Json& signal) {
    Json event{{"taskId", signal["taskId"]}, {"signal", signal}};
    event["subtaskId"] = signal.contains("subtaskId") ? signal["subtaskId"] : Json();
    controller->applyEvent(event);
  }
  std::vector<DvRoute*> routes() const {
    std::vector<DvRoute*> out;
    if (DvOverlayStack* stack = DvOverlayStack::of(window.get()))
      for (const auto& route : stack->routes())
        if (route) out.push_back(route);
    return out;
  }
  static void settle() {
    for (int i = 0; i < 4; ++i) QCoreApplication::processEvents();
  }
  static void click(QWidget* widget, QPoint at) {
    QTest::mousePress(widget, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseRelease(widget, Qt::LeftButton, Qt::NoModifier, at);
  }
  static void click(QWidget* widget) { click(widget, widget->rect().center()); }

  std::unique_ptr<TaskSignalsController> controller;
  QStringList requests;
  QSet<QString> failing;
};

TEST(DvAiSignalTitleCap, ThePillTakesItsShareOfTheWidthOrStaysOut) {
  struct Case {
    std::optional<double> width;
    std::optional<double> cap;
  };
  for (const Case& c : {Case{40, std::nullopt}, Case{100, 47}, Case{1000, 130}, Case{std::nullopt, 130}}) {
    SCOPED_TRACE(c.width.value_or(-1));
    EXPECT_EQ(DvAiSignalTitle::pillCap(DvAiSignalTitle::kSubtaskCap, c.width), c.cap);
  }
  EXPECT_FALSE(DvAiSignalTitle::pillCap(DvAiSignalTitle::kChipsCap, 60).has_value()) << "(60-6)*0.55 < 34";
}

TEST(DvAiChipFitTest, GroupsGoIconOnlyThenLoseTheTrailingOnesOrWrap) {
  const std::vector<int> full{60, 60, 60, 60};
  const std::vector<int> icons{24, 24, 24, 24};
  using Lines = std::vector<std::vector<std::size_t>>;
  struct Case {
    const char* name;
    std::optional<int> width;
    bool wrap;
    bool iconOnly;
    Lines lines;
  };
  const Case cases[] = {
      {"all fit", 252, false, false, {{0, 1, 2, 3}}},
      {"icon-only", 200, false, true, {{0, 1, 2, 3}}},
      {"trailing dropped", 60, false, true, {{0, 1}}},
      {"unbounded", std::nullopt, false, false, {{0, 1, 2, 3}}},
      {"wrapped full", 130, true, false, {{0, 1}, {2, 3}}},
      {"wrap one too wide", 50, true, true, {{0}, {1}, {2}, {3}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const DvAiChipFit fit = dvFitAiChips(full, icons, c.width, c.wrap);
    EXPECT_EQ(fit.iconOnly, c.iconOnly);
    EXPECT_EQ(fit.lines, c.lines);
  }
}

TEST(DvAiSignalSubtaskTitleTest, TheWorkspaceTitleComesFirstThenTheSignalsOwn) {
  TaskSignal signal;
  signal.taskId = QStringLiteral("t1");
  EXPECT_EQ(dvAiSignalSubtaskTitle(signal), QString()) << "task-level";
  signal.subtaskId = QStringLiteral("s1");
  EXPECT_EQ(dvAiSignalSubtaskTitle(signal), QStringLiteral("Subtarea"));
  signal.subtaskTitle = QStringLiteral("Propio");
  EXPECT_EQ(dvAiSignalSubtaskTitle(signal), QStringLiteral("Propio"));
  const DvSubtaskTitleLookup blank = [](const QString&, const QString&) { return QStringLiteral("  "); };
  EXPECT_EQ(dvAiSignalSubtaskTitle(signal, blank), QStringLiteral("Propio"));
  const DvSubtaskTitleLookup found = [](const QString&, const QString&) {
    return QStringLiteral(" Paso 1 ");
  };
  EXPECT_EQ(dvAiSignalSubtaskTitle(signal, found), QStringLiteral("Paso 1"));
}

TEST_F(SignalViewsTest, ATitleCarriesItsSubtaskPillOnlyWhenItFits) {
  put(signalJson(QStringLiteral("sig1"), QStringLiteral("t1"), "working", QStringLiteral("s1")));
  auto* title =
      new DvAiSignalTitle(QStringLiteral("t1"), QStringLiteral("s1"), QStringLiteral("Paso"),
                          new DvLabel(QStringLiteral("Paso")), controller.get(), false, window.get());
  title->setGeometry(10, 10, 40, 30);
  title->show();
  settle();
  ASSERT_TRUE(title->pill());
  EXPECT_EQ(title->pill()->objectName(), QStringLiteral("ai-signal-sig1"));
  EXPECT_FALSE(title->pill()->isVisibleTo(window.get())) << "no room in 40 px";
  title->resize(100, 30);
  settle();
  EXPECT_TRUE(title->pill()->isVisibleTo(window.get()));
  EXPECT_LE(title->pill()->width(), 47);
  controller->applyEvent(Json{{"taskId", "t1"}, {"subtaskId", "s1"}, {"signal", nullptr}});
  settle();
  EXPECT_FALSE(title->pill()) << "the signal went";
}

// A wrapping title is as high as its lines at the width it gets: all of it
// without a pill, what the pill leaves with one; a longer text asks its
// layout for the new height.
TEST_F(SignalViewsTest, AWrappingTitleIsAsHighAsItsLinesBesideThePill) {
  const QString words = QStringLiteral("Revisar el contenido con el equipo de diseño antes del jueves");
  auto* host = new QWidget(window.get());
  auto* layout = new QVBoxLayout(host);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* text = new DvLabel(QStringLiteral("Paso"));
  text->setMaxLines(0);
  auto* title = new DvAiSignalTitle(QStringLiteral("t1"), QStringLiteral("s1"), QStringLiteral("Paso"), text,
                                    controller.get(), false);
  layout->addWidget(title);
  layout->addStretch(1);
  host->setGeometry(10, 10, 200, 400);
  host->show();
  settle();
  ASSERT_TRUE(title->hasHeightForWidth());
  const int line = title->heightForWidth(200);
  EXPECT_EQ(line, text->heightForWidth(200));
  text->setText(words);
  settle();
  settle();
  EXPECT_GT(title->heightForWidth(200), line);
  EXPECT_EQ(title->height(), title->heightForWidth(200));
  // With its pill the text wraps in what is left beside it.
  const int alone = title->heightForWidth(200);
  put(signalJson(QStringLiteral("sig1"), QStringLiteral("t1"), "working", QStringLiteral("s1")));
  settle();
  ASSERT_TRUE(title->pill());
  EXPECT_GE(title->heightForWidth(200), alone);
  EXPECT_EQ(title->heightForWidth(200), text->heightForWidth(text->width()));
}

TEST_F(SignalViewsTest, APressTenPixelsBelowAChipActsOnItEvenOverAPressableRow) {
  put(signalJson(QStringLiteral("b1"), QStringLiteral("t1"), "blocked"));
  auto* row = new DvPressable(window.get());
  int rowTaps = 0;
  row->setOnTap([&rowTaps] { ++rowTaps; });
  row->setGeometry(0, 0, 600, 60);
  auto* title = new DvAiSignalTitle(QStringLiteral("t1"), std::nullopt, std::nullopt,
                                    new DvLabel(QStringLiteral("Tarea")), controller.get(), true, row);
  title->setGeometry(10, 10, 400, 24);
  row->show();
  settle();
  auto* chip = window->findChild<DvHitSlop*>(QStringLiteral("ai-signal-chip-blocked"));
  ASSERT_TRUE(chip);
  ASSERT_TRUE(chip->isVisibleTo(window.get()));
  const QPoint below = chip->mapTo(row, QPoint(chip->width() / 2, chip->height() + 10));
  ASSERT_LT(below.y(), row->height());
  click(row, below);
  settle();
  EXPECT_EQ(rowTaps, 0);
  ASSERT_EQ(routes().size(), 1u) << "the single blocked signal opens its detail";
  EXPECT_TRUE(routes().front()->findChild<DvAiSignalDetail*>());
  routes().front()->dismiss();
  settle();
  const QPoint far = chip->mapTo(row, QPoint(chip->width() / 2, chip->height() + 20));
  if (far.y() < row->height()) {
    click(row, far);
    settle();
    EXPECT_EQ(rowTaps, 1) << "beyond the slop the row takes it";
  }
}

TEST_F(SignalViewsTest, ANeedsYouGroupOfTwoOpensTheTaskDialogWithBothKinds) {
  put(signalJson(QStringLiteral("r1"), QStringLiteral("t1"), "needs_review"));
  put(signalJson(QStringLiteral("r2"), QStringLiteral("t1"), "waiting_reply", QStringLiteral("s1")));
  put(signalJson(QStringLiteral("w1"), QStringLiteral("t1"), "working", QStringLiteral("s2")));
  auto* chips = new DvAiTaskChips(*controller, QStringLiteral("t1"), false, false, window.get());
  chips->setGeometry(10, 10, 500, 40);
  chips->show();
  settle();
  auto* slop = chips->findChild<DvHitSlop*>(QStringLiteral("ai-signal-chip-needsYou"));
  ASSERT_TRUE(slop);
  click(slop->child());
  settle();
  ASSERT_EQ(routes().size(), 1u);
  auto* dialog = routes().front()->findChild<DvAiTaskSignalsDialog*>();
  ASSERT_TRUE(dialog);
  EXPECT_TRUE(dialog->findChild<QWidget*>(QStringLiteral("ai-signal-entry-task")));
  EXPECT_TRUE(dialog->findChild<QWidget*>(QStringLiteral("ai-signal-entry-s1")));
  EXPECT_FALSE(dialog->findChild<QWidget*>(QStringLiteral("ai-signal-entry-s2")))
      << "working is not needs-you";
}

TEST_F(SignalViewsTest, HoldingAGroupDismissesAllOfItAndOneToastTellsOfTheFailures) {
  for (const char* sub : {"s1", "s2", "s3"})
    put(signalJson(QStringLiteral("w-") + QLatin1String(sub), QStringLiteral("t1"), "working",
                   QLatin1String(sub)));
  failing << TaskSignalsController::taskPath(QStringLiteral("t1"), QStringLiteral("s1"))
          << TaskSignalsController::taskPath(QStringLiteral("t1"), QStringLiteral("s3"));
  test::await(
      dvAiSignalDismissAll(window.get(), *controller, controller->signalsForTask(QStringLiteral("t1"))));
  EXPECT_EQ(requests.size(), 3);
  DvToastCard* toast = DvToast::current(window.get());
  ASSERT_TRUE(toast);
  EXPECT_EQ(toast->message(), QStringLiteral("No se pudo descartar el aviso."));
  EXPECT_EQ(toast->tone(), DvTone::warning);
  EXPECT_EQ(window->findChildren<DvToastCard*>().size(), 1);
  EXPECT_EQ(controller->signalsForTask(QStringLiteral("t1")).size(), 2u) << "the refused ones are back";
}

TEST_F(SignalViewsTest, TheTaskDialogDropsEntriesAndClosesAfterTheFrameOnceEmpty) {
  Json withUrl = signalJson(QStringLiteral("r1"), QStringLiteral("t1"), "needs_review");
  withUrl["sourceUrl"] = "https://example.com/a";
  put(withUrl);
  put(signalJson(QStringLiteral("r2"), QStringLiteral("t1"), "waiting_reply", QStringLiteral("s1")));
  DvRoute* route = showDvAiTaskSignals(
      window.get(), {TaskSignalKind::needsReview, TaskSignalKind::waitingReply}, *controller,
      [](const TaskSignal&) { return QStringLiteral("Paso"); }, QStringLiteral("t1"),
      QStringLiteral("Tarea 1"));
  ASSERT_TRUE(route);
  settle();
  auto* dialog = route->findChild<DvAiTaskSignalsDialog*>();
  EXPECT_EQ(route->findChildren<QWidget*>(QStringLiteral("ai-signal-divider")).size(), 1u);
  auto* entry = dialog->findChild<QWidget*>(QStringLiteral("ai-signal-entry-task"));
  ASSERT_TRUE(entry);
  const auto buttons = entry->findChildren<DvButton*>();
  ASSERT_EQ(buttons.size(), 2u);
  EXPECT_EQ(buttons[0]->objectName(), QStringLiteral("ai-signal-open-task")) << "Abrir first";
  EXPECT_EQ(buttons[1]->objectName(), QStringLiteral("ai-signal-dismiss-task"));
  EXPECT_FALSE(dialog->findChild<DvButton*>(QStringLiteral("ai-signal-open-s1"))) << "no URL, no Abrir";

  QGuiApplication::clipboard()->clear();
  click(buttons[0]);
  ASSERT_TRUE(
      test::waitUntil([&] { return QGuiApplication::clipboard()->text() == "https://example.com/a"; }));
  ASSERT_TRUE(DvToast::current(window.get()));
  EXPECT_EQ(DvToast::current(window.get())->message(), QStringLiteral("Enlace copiado"));

  click(dialog->findChild<DvButton*>(QStringLiteral("ai-signal-dismiss-task")));
  ASSERT_TRUE(
      test::waitUntil([&] { return !dialog->findChild<QWidget*>(QStringLiteral("ai-signal-entry-task")); }));
  settle();
  EXPECT_FALSE(route->closed());
  EXPECT_TRUE(dialog->findChild<QWidget*>(QStringLiteral("ai-signal-entry-s1")));
  EXPECT_TRUE(route->findChildren<QWidget*>(QStringLiteral("ai-signal-divider")).isEmpty())
      << "no leading line";

  click(dialog->findChild<DvButton*>(QStringLiteral("ai-signal-dismiss-s1")));
  EXPECT_FALSE(route->closed()) << "not in the same turn";
  // A closed route deletes itself once it has faded out.
  const QPointer<DvRoute> shown = route;
  ASSERT_TRUE(test::waitUntil([&] { return !shown || shown->closed(); }));
}

TEST_F(SignalViewsTest, TheDetailClosesBeforeItDismissesAndARefusalComesBackWithAWarning) {
  put(signalJson(QStringLiteral("r1"), QStringLiteral("t1"), "needs_review"));
  failing << TaskSignalsController::taskPath(QStringLiteral("t1"), std::nullopt);
  int opened = 0;
  DvRoute* route = showDvAiSignalDetail(window.get(), controller->signalList().front(), *controller,
                                        std::nullopt, QStringLiteral("Tarea 1"), [&opened] { ++opened; });
  ASSERT_TRUE(route);
  EXPECT_FALSE(route->findChild<DvButton*>(QStringLiteral("ai-signal-open"))) << "no URL";
  ASSERT_TRUE(route->findChild<DvButton*>(QStringLiteral("ai-signal-go-task")));
  click(route->findChild<DvButton*>(QStringLiteral("ai-signal-dismiss")));
  EXPECT_TRUE(route->closed());
  ASSERT_TRUE(test::waitUntil([&] { return DvToast::current(window.get()) != nullptr; }));
  EXPECT_EQ(DvToast::current(window.get())->message(), QStringLiteral("No se pudo descartar el aviso."));
  EXPECT_EQ(controller->signalList().size(), 1u);
  EXPECT_TRUE(controller->dismissError(QStringLiteral("t1")).has_value());
  EXPECT_EQ(opened, 0);
}

TEST_F(SignalViewsTest, TheSectionListsOnlyTasksOfTheWorkspaceAndFoldsUnderItsHeader) {
  Json markup = signalJson(QStringLiteral("r1"), QStringLiteral("t1"), "needs_review");
  markup["message"] = "<b>hola</b> &amp;";
  put(markup);
  put(signalJson(QStringLiteral("r2"), QStringLiteral("t1"), "working", QStringLiteral("s1")));
  put(signalJson(QStringLiteral("g1"), QStringLiteral("gone"), "blocked"));
  QStringList opened;
  auto* section = new DvAiSignalsSection(
      *controller,
      [](const QString& id) -> std::optional<QString> {
        if (id == QLatin1String("t1")) return QStringLiteral("<i>Tarea</i>");
        return std::nullopt;
      },
      [](const QString&, const QString&) { return QStringLiteral("Paso 1"); },
      [&opened](const QString& id) { opened << id; }, true, window.get());
  section->setGeometry(10, 10, 320, 200);
  section->show();
  settle();
  EXPECT_EQ(section->entryCount(), 2);
  auto* count = section->findChild<DvLabel*>(QStringLiteral("ai-signals-count"));
  ASSERT_TRUE(count);
  EXPECT_EQ(count->text(), QStringLiteral("2"));
  auto* row = section->findChild<DvPressable*>(QStringLiteral("ai-signal-row-t1-s1"));
  ASSERT_TRUE(row);
  EXPECT_EQ(row->findChild<DvLabel*>(QStringLiteral("ai-signal-row-title"))->text(),
            QStringLiteral("<i>Tarea</i> › Paso 1"));
  EXPECT_FALSE(section->findChild<QWidget*>(QStringLiteral("ai-signal-row-gone")));
  click(section->findChild<DvPressable*>(QStringLiteral("ai-signal-row-t1")));
  EXPECT_EQ(opened, QStringList{QStringLiteral("t1")});

  click(section->findChild<DvPressable*>(QStringLiteral("ai-signals-header")));
  settle();
  EXPECT_FALSE(section->open());
  EXPECT_FALSE(section->findChild<QWidget*>(QStringLiteral("ai-signal-row-t1")));
  ASSERT_TRUE(section->findChild<DvLabel*>(QStringLiteral("ai-signals-count")));
  EXPECT_EQ(section->findChild<DvLabel*>(QStringLiteral("ai-signals-count"))->text(), QStringLiteral("2"));
}

TEST_F(SignalViewsTest, PeerTextsShowLiterally) {
  Json markup = signalJson(QStringLiteral("r1"), QStringLiteral("t1"), "needs_review");
  markup["message"] = "<b>hola</b> &amp;";
  put(markup);
  DvRoute* route = showDvAiSignalDetail(window.get(), controller->signalList().front(), *controller,
                                        std::nullopt, std::nullopt);
  auto* message = route->findChild<QLabel*>(QStringLiteral("ai-signal-message"));
  ASSERT_TRUE(message);
  EXPECT_EQ(message->textFormat(), Qt::PlainText);
  EXPECT_EQ(message->text(), QStringLiteral("<b>hola</b> &amp;"));
  EXPECT_TRUE(message->textInteractionFlags() & Qt::TextSelectableByMouse);
}

}  // namespace
}  // namespace dravel
