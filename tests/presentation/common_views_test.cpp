// The screens' shared pieces: status texts and badges, chips in both themes,
// the empty and error views, the workflow toggle's gate and the window's
// activation through its channel.
#include "app/presentation/common_views.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QTest>
#include <QWindow>

#include "app/platform/window_channel.h"
#include "app/presentation/display_values.h"
#include "app/presentation/workflow_link.h"
#include "app/ui/controls/dv_button.h"
#include "app/ui/controls/dv_label.h"
#include "app/ui/foundation/dv_environment.h"
#include "app/ui/overlays/dv_overlay.h"
#include "app/ui/overlays/dv_toast.h"
#include "tests/state/controller/signed_in_controller.h"

namespace dravel::test {
namespace {

// A window with its own environment, for the views under test.
class ViewHost : public ::testing::Test {
 protected:
  void SetUp() override {
    window = std::make_unique<QWidget>();
    env = &DvEnvironment::attach(window.get());
    env->setReducedMotion(true);
    window->resize(640, 480);
  }
  template <typename T>
  T* place(T* view) {
    view->setParent(window.get());
    view->resize(window->size());
    return view;
  }
  [[nodiscard]] DvLabel* label(const char* key) const {
    return window->findChild<DvLabel*>(QString::fromUtf8(key));
  }
  std::unique_ptr<QWidget> window;
  DvEnvironment* env = nullptr;
};

TEST(StatusTexts, LabelAndBadgeReadTheSameStatus) {
  const struct {
    const char* status;
    const char* label;
    const char* icon;
  } cases[] = {
      {"completed", "Completada", "check"},        {"in_progress", "En progreso", "rotate-cw"},
      {"in-progress", "En progreso", "rotate-cw"}, {"blocked", "Bloqueada", "circle"},
      {"pending", "Pendiente", "circle"},          {"", "Pendiente", "circle"},
      {"Completed", "Pendiente", "circle"},        {"done", "Pendiente", "circle"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    EXPECT_EQ(statusLabel(QString::fromUtf8(c.status)), QString::fromUtf8(c.label));
    const StatusBadge badge(QString::fromUtf8(c.status));
    EXPECT_EQ(badge.iconName(), QString::fromUtf8(c.icon));
    EXPECT_EQ(badge.accessibleName(), QStringLiteral("Estado: ") + QString::fromUtf8(c.label));
  }
}

using CommonViewsTest = ViewHost;

TEST_F(CommonViewsTest, ChipsDrawFromTheWindowsPaletteAndFollowItsChanges) {
  LabelChip* accent = place(chip(QStringLiteral("Sprint 3")));
  LabelChip* dark = place(darkChip(QStringLiteral("Sin fecha")));
  for (const QString& theme : {QStringLiteral("light"), QStringLiteral("dark-warm")}) {
    SCOPED_TRACE(theme.toStdString());
    env->setTheme(theme);
    const DravelPalette& palette = DravelPalette::named(theme);
    EXPECT_EQ(accent->textColor(), palette.accent);
    EXPECT_EQ(accent->fillColor(), palette.accentSoft());
    EXPECT_EQ(dark->textColor(), palette.textMuted);
    EXPECT_EQ(dark->fillColor(), palette.surfaceHover);
  }
  // The text decides the width; the interface scale grows both sides.
  const QSize before = accent->sizeHint();
  accent->setText(QStringLiteral("Sprint 3 de otoño"));
  EXPECT_GT(accent->sizeHint().width(), before.width());
  EXPECT_EQ(accent->sizeHint().height(), before.height());
  const QSize unscaled = accent->sizeHint();
  env->setScale(1.5);
  EXPECT_GT(accent->sizeHint().width(), unscaled.width());
  EXPECT_GT(accent->sizeHint().height(), unscaled.height());
  EXPECT_EQ(accent->accessibleName(), QStringLiteral("Sprint 3 de otoño"));
}

TEST_F(CommonViewsTest, TheStatusBadgeIsAnIconOnASoftAccentSquareThatGrowsWithTheScale) {
  StatusBadge* badge = place(new StatusBadge(QStringLiteral("completed")));
  EXPECT_EQ(badge->sizeHint(), QSize(24, 24));
  env->setScale(2.0);
  EXPECT_EQ(badge->sizeHint(), QSize(48, 48));
  badge->setStatus(QStringLiteral("in_progress"));
  EXPECT_EQ(badge->accessibleName(), QStringLiteral("Estado: En progreso"));
}

TEST_F(CommonViewsTest, TheEmptyViewShowsOnlyTheTextsItIsGiven) {
  const struct {
    const char* title;
    const char* text;
  } cases[] = {
      {"Elige un grupo para ver sus tareas.", ""},
      {"", "No hay elementos en tu flujo de trabajo."},
      {"Sin tareas", "No hay tareas para esta selección."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    window = std::make_unique<QWidget>();
    DvEnvironment::attach(window.get());
    place(new EmptyView("workflow", QString::fromUtf8(c.title), QString::fromUtf8(c.text)));
    window->show();
    for (const auto& [key, expected] :
         {std::pair{"empty-view-title", c.title}, {"empty-view-text", c.text}}) {
      DvLabel* shown = label(key);
      ASSERT_NE(shown, nullptr) << key;
      EXPECT_EQ(shown->isVisibleTo(window.get()), *expected != '\0') << key;
      EXPECT_EQ(shown->text(), QString::fromUtf8(expected)) << key;
    }
    EXPECT_TRUE(window->findChild<QWidget*>(QStringLiteral("empty-view-icon"))->isVisibleTo(window.get()));
  }
}

TEST_F(CommonViewsTest, TheErrorViewShowsItsMessageOrTheDefaultAndRetries) {
  int retries = 0;
  int homes = 0;
  auto* view = place(new ErrorView(QStringLiteral("tasks-error"), std::nullopt, [&] { ++retries; }));
  auto* home = new DvButton(QStringLiteral("Volver"), [&] { ++homes; });
  view->addAction(home);
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  EXPECT_EQ(label("tasks-error-message")->text(), QStringLiteral("No pudimos cargar los datos."));
  view->setMessage(QStringLiteral("Sin conexión con el servidor"));
  EXPECT_EQ(view->message(), QStringLiteral("Sin conexión con el servidor"));
  view->setMessage(std::nullopt);
  EXPECT_EQ(view->message(), QStringLiteral("No pudimos cargar los datos."));

  auto* retry = window->findChild<DvButton*>(QStringLiteral("tasks-error-retry"));
  ASSERT_NE(retry, nullptr);
  EXPECT_EQ(retry->label(), QStringLiteral("Reintentar"));
  EXPECT_EQ(retry->variant(), DvButtonVariant::secondary);
  QTest::mouseClick(retry, Qt::LeftButton);
  EXPECT_EQ(retries, 1);
  EXPECT_EQ(homes, 0);
  // An added action stands after "Reintentar", on the same row.
  EXPECT_GT(home->mapTo(window.get(), QPoint()).x(), retry->mapTo(window.get(), QPoint()).x());
  EXPECT_EQ(home->mapTo(window.get(), QPoint()).y(), retry->mapTo(window.get(), QPoint()).y());
}

// A workflow toggle on a controller signed in over HTTP.
class WorkflowToggleTest : public SignedInControllerTest {
 protected:
  void SetUp() override {
    SignedInControllerTest::SetUp();
    controller = make(repository);
    controller->workflowItems =
        RowList<WorkflowItem>::of({WorkflowItem{.workflowType = QStringLiteral("task"),
                                                .id = QStringLiteral("task-1"),
                                                .title = QStringLiteral("Uno")}});
  }
  std::unique_ptr<DravelController> controller;
};

TEST_F(WorkflowToggleTest, AddsWhatIsNotOnTheListRemovesWhatIsAndWaitsWhileChangesAreBarred) {
  const WorkflowRef listed{QStringLiteral("task"), QStringLiteral("task-1")};
  const WorkflowRef other{QStringLiteral("group"), QStringLiteral("task-1")};
  EXPECT_EQ(workflowToggleAction(*controller, listed), QStringLiteral("remove"));
  EXPECT_EQ(workflowToggleAction(*controller, other), QStringLiteral("add"));

  const struct {
    const char* why;
    std::function<void(DravelController&)> bar;
  } barred[] = {
      {"offline", [](DravelController& c) { c.offline = true; }},
      {"signed out", [](DravelController& c) { c.user.reset(); }},
      {"workflow not loaded", [](DravelController& c) { c.workflowError = QStringLiteral("Falló"); }},
      {"a workflow change in flight", [](DravelController& c) { c.workflowBusy = true; }},
  };
  for (const auto& c : barred) {
    SCOPED_TRACE(c.why);
    auto target = make(repository);
    c.bar(*target);
    EXPECT_EQ(workflowToggleAction(*target, listed), std::nullopt);
    // A barred toggle changes nothing and says nothing.
    QWidget context;
    await(toggleWorkflowLink(&context, *target, listed));
    EXPECT_EQ(DvToast::current(&context), nullptr);
  }
}

// A native side that records the calls and answers as scripted.
class ScriptedWindowChannel final : public NativeMethodChannel {
 public:
  std::function<Json()> answer = [] { return Json(true); };
  QStringList asked;
  [[nodiscard]] QString name() const override { return QString::fromUtf8(kWindowChannelName); }
  QCoro::Task<Json> invoke(QString method, Json) override {
    asked << method;
    co_return answer();
  }
};

TEST(WindowChannelTest, ActivationAsksTheNativeSideAndSwallowsItsAbsenceAndErrors) {
  auto channel = std::make_shared<ScriptedWindowChannel>();
  WindowChannel::setChannel(channel);
  await(activateCurrentWindow());
  EXPECT_EQ(channel->asked, QStringList{QStringLiteral("activate")});
  channel->answer = []() -> Json { throw NativeChannelError(QStringLiteral("busy"), QStringLiteral("x")); };
  await(activateCurrentWindow());
  EXPECT_EQ(channel->asked.size(), 2);
  WindowChannel::setChannel(nullptr);
  await(activateCurrentWindow());
  EXPECT_EQ(WindowChannel::channel()->name(), QString::fromUtf8(kWindowChannelName));
}

TEST(WindowChannelTest, TheDesktopSideRestoresAndActivatesItsWindow) {
  QWidget first;
  QWidget second;
  for (QWidget* window : {&first, &second}) {
    window->resize(200, 200);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  }
  second.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&second));
  first.showMinimized();
  WindowChannel::setChannel(std::make_shared<DesktopWindowChannel>(first.windowHandle()));
  await(activateCurrentWindow());
  EXPECT_TRUE(QTest::qWaitForWindowActive(&first));
  EXPECT_FALSE(first.windowState() & Qt::WindowMinimized);

  // Once its window is gone the side answers false and nothing breaks.
  auto orphan = std::make_shared<DesktopWindowChannel>(nullptr);
  EXPECT_EQ(await(orphan->invoke(QString::fromUtf8(kActivateWindow), Json())), Json(false));
  WindowChannel::setChannel(nullptr);
}

}  // namespace
}  // namespace dravel::test
