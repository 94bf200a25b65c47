// The zen strip and the subtasks pill by their keys, and the group filter
// popup: its chips, boxes, search and clearing, and where it stands.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include "app/data/demo/fixture_dravel_repository.h"
#include "app/platform/diagnostics.h"
#include "app/presentation/features/workflow/workflow_group_filter_popup.h"
#include "app/presentation/features/workflow/zen_controls.h"
#include "app/state/controller/dravel_controller.h"
#include "app/ui/controls/dv_button.h"
#include "app/ui/controls/dv_label.h"
#include "app/ui/controls/dv_text_field.h"
#include "app/ui/controls/dv_toggles.h"
#include "app/ui/overlays/dv_overlay.h"
#include "tests/support/test_support.h"
#include "tests/ui/ui_fixture.h"

namespace dravel {
namespace {

class ZenControlsTest : public test::UiTest {
 protected:
  ZenControls* make() {
    ZenControlsActions actions;
    actions.setLimit = [this](int limit) { limits.push_back(limit); };
    actions.setSubtasks = [this](bool on) { switches.push_back(on); };
    actions.toggleTimer = [this] { ++timerToggles; };
    actions.exit = [this] { ++exits; };
    auto* controls = new ZenControls(std::move(actions), window.get());
    controls->resize(controls->sizeHint());
    showWindow();
    return controls;
  }
  std::vector<int> limits;
  std::vector<bool> switches;
  int timerToggles = 0;
  int exits = 0;
};

TEST_F(ZenControlsTest, TheLimitStepsFromWhatIsShown) {
  ZenControls* controls = make();
  // A stored limit of 5 with 2 focus entries shows 2.
  controls->sync(2, 2, false, true);
  EXPECT_EQ(controls->value()->text(), QStringLiteral("2"));
  EXPECT_EQ(controls->value()->objectName(), QStringLiteral("zen-limit-value"));
  EXPECT_FALSE(controls->increase()->interactive());
  ASSERT_TRUE(controls->decrease()->interactive());
  QTest::mouseClick(controls->decrease(), Qt::LeftButton);
  EXPECT_EQ(limits, std::vector<int>{1});

  controls->sync(1, 4, false, true);
  EXPECT_FALSE(controls->decrease()->interactive()) << "never below 1";
  ASSERT_TRUE(controls->increase()->interactive());
  QTest::mouseClick(controls->increase(), Qt::LeftButton);
  EXPECT_EQ(limits, (std::vector<int>{1, 2}));
}

TEST_F(ZenControlsTest, TheSwitchTimerAndExitReportAndShowTheirState) {
  ZenControls* controls = make();
  controls->sync(3, 5, true, true);
  ZenSubtasksSwitch* pill = controls->subtasksSwitch();
  EXPECT_EQ(pill->objectName(), QStringLiteral("zen-subtasks-toggle"));
  EXPECT_EQ(pill->toolTip(), QStringLiteral("Plegar todas las subtareas"));
  EXPECT_EQ(pill->accessibleChecked(), std::optional<bool>(true));
  EXPECT_EQ(pill->semanticLabel(), QStringLiteral("Mostrar subtareas"));
  QTest::mouseClick(pill, Qt::LeftButton);
  EXPECT_EQ(switches, std::vector<bool>{false}) << "the opposite of what is shown";
  auto* inner = pill->findChild<DvSwitch*>();
  ASSERT_NE(inner, nullptr);
  EXPECT_TRUE(inner->value());

  EXPECT_EQ(controls->timer()->toolTip(), QStringLiteral("Ocultar temporizador"));
  QTest::mouseClick(controls->timer(), Qt::LeftButton);
  EXPECT_EQ(timerToggles, 1);
  controls->sync(3, 5, true, false);
  EXPECT_EQ(controls->timer()->toolTip(), QStringLiteral("Mostrar temporizador"));
  EXPECT_EQ(controls->exitButton()->toolTip(), QStringLiteral("Salir del modo zen (Esc)"));
  QTest::mouseClick(controls->exitButton(), Qt::LeftButton);
  EXPECT_EQ(exits, 1);

  pill->sync(false, false);
  EXPECT_EQ(pill->objectName(), QStringLiteral("workflow-subtasks-toggle"));
  EXPECT_EQ(pill->toolTip(), QStringLiteral("Desplegar todas las subtareas"));
}

class GroupFilterPopupTest : public test::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    controller = std::make_unique<DravelController>(std::make_shared<FixtureDravelRepository>(clock),
                                                    DravelControllerOptions{.clock = &clock});
    test::await(controller->login(QStringLiteral("demo@example.com"), QStringLiteral("demo")));
    ASSERT_GE(controller->groups.size(), 2u);
  }
  void TearDown() override {
    window.reset();
    controller.reset();
    UiTest::TearDown();
  }
  WorkflowGroupFilterAccess access() {
    return {[this] { return filter; }, [this](WorkflowGroupFilter next) {
              filter = std::move(next);
              ++writes;
            }};
  }
  template <typename T = QWidget>
  T* find(const QString& key) const {
    return window->findChild<T*>(key);
  }
  [[nodiscard]] QString groupId(std::size_t i) const { return controller->groups[i].id; }
  static void settle() {
    for (int i = 0; i < 4; ++i) QCoreApplication::processEvents();
  }

  std::unique_ptr<DravelController> controller;
  WorkflowGroupFilter filter;
  int writes = 0;
};

TEST_F(GroupFilterPopupTest, EveryChangeAppliesAtOnceAndTheModeChipsEmptyTheSet) {
  QWidget* card = workflowGroupFilterCard(*controller, access(), [] {});
  card->setParent(window.get());
  card->resize(card->sizeHint());
  filter.sprintId = QStringLiteral("sprint-1");
  showWindow();

  auto* first = find<DvCheckbox>(QStringLiteral("workflow-group-filter-") + groupId(0));
  ASSERT_NE(first, nullptr);
  QTest::mouseClick(first, Qt::LeftButton);
  EXPECT_EQ(filter.groupIds, QSet<QString>{groupId(0)});
  EXPECT_EQ(filter.sprintId, std::nullopt) << "a box clears the sprint";
  EXPECT_TRUE(first->value());

  QTest::mouseClick(find(QStringLiteral("workflow-group-filter-exclude")), Qt::LeftButton);
  EXPECT_TRUE(filter.exclude);
  EXPECT_TRUE(filter.groupIds.isEmpty());
  EXPECT_FALSE(first->value());
  EXPECT_EQ(find<DvLabel>(QStringLiteral("workflow-group-filter-explanation"))->text(),
            QStringLiteral("Ocultar los grupos marcados y mostrar el resto."));

  QTest::mouseClick(first, Qt::LeftButton);
  QTest::mouseClick(find(QStringLiteral("workflow-group-filter-clear")), Qt::LeftButton);
  EXPECT_TRUE(filter.groupIds.isEmpty());
  EXPECT_TRUE(filter.exclude) << "clearing keeps the mode";

  QTest::mouseClick(first, Qt::LeftButton);
  QTest::mouseClick(find(QStringLiteral("workflow-group-filter-exclude")), Qt::LeftButton);
  EXPECT_TRUE(filter.groupIds.isEmpty()) << "the chosen chip empties the set too";
  EXPECT_EQ(writes, 6);
}

TEST_F(GroupFilterPopupTest, TheSearchIsLowerCasedAndNotTrimmed) {
  QWidget* card = workflowGroupFilterCard(*controller, access(), [] {});
  card->setParent(window.get());
  card->resize(card->sizeHint());
  showWindow();
  const TaskGroup& group = controller->groups[0];
  auto* search = find<DvTextField>(QStringLiteral("workflow-group-filter-search"));
  ASSERT_NE(search, nullptr);
  const auto boxes = [this] {
    QStringList out;
    for (const TaskGroup& g : controller->groups)
      if (find(QStringLiteral("workflow-group-filter-") + g.id)) out << g.id;
    return out;
  };
  const int all = static_cast<int>(controller->groups.size());
  EXPECT_EQ(boxes().size(), all);
  search->lineEdit()->setFocus();
  QTest::keyClicks(search->lineEdit(), group.title.toUpper());
  settle();
  EXPECT_TRUE(boxes().contains(group.id));
  search->lineEdit()->clear();
  QTest::keyClicks(search->lineEdit(), QStringLiteral(" ") + group.title);
  settle();
  EXPECT_FALSE(boxes().contains(group.id)) << "a leading space is part of the search";
}

TEST_F(GroupFilterPopupTest, StandsByTheAnchorFrom800WideElseCentredOverADimmedBarrier) {
  struct Case {
    int width;
    bool dimmed;
  };
  for (const Case c : {Case{1280, false}, Case{600, true}}) {
    SCOPED_TRACE(c.width);
    window->resize(c.width, 800);
    auto* anchor = new DvButton(QStringLiteral("Grupos"), [] {}, DvButtonVariant::secondary, DvButtonSize::sm,
                                window.get());
    anchor->setGeometry(c.width - 300, 100, 120, 30);
    showWindow();
    startCaught(showWorkflowGroupFilter(anchor, *controller, access()), "group filter in a test");
    settle();
    DvOverlayStack* stack = DvOverlayStack::of(window.get());
    ASSERT_EQ(stack->depth(), 1);
    DvRoute* route = stack->top();
    EXPECT_EQ(route->options().dimmed, c.dimmed);
    const QRect card = route->cardGeometry();
    if (c.width >= 800) {
      EXPECT_EQ(card.topLeft(), QPoint(c.width - 300 + 120 - 388, 138));
    } else {
      EXPECT_EQ(card.x() + card.width() / 2, c.width / 2);
    }
    EXPECT_EQ(card.width(), std::min(388, c.width - 24));
    QTest::mouseClick(route->findChild<QWidget*>(QStringLiteral("workflow-group-filter-done")), Qt::LeftButton);
    settle();
    EXPECT_EQ(stack->depth(), 0);
    delete anchor;
  }
}

}  // namespace
}  // namespace dravel
