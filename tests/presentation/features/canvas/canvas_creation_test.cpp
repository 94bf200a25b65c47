// Groups made on the canvas: beside or below another group, with the checks
// repeated after the draft is read, and the inline forms that hold the
// other cards still while they keep unsaved text.
#include <QLineEdit>

#include "app/presentation/features/canvas/canvas_group_actions.h"
#include "app/presentation/features/focus/focus_board.h"
#include "app/presentation/features/groups/entity_form.h"
#include "app/ui/controls/dv_button.h"
#include "app/ui/controls/dv_pressable.h"
#include "app/ui/controls/dv_text_field.h"
#include "app/ui/overlays/dv_toast.h"
#include "tests/presentation/features/canvas/canvas_fixture.h"
#include "tests/ui/overlays/menu_driver.h"

namespace dravel::test {
namespace {

// Lets a test act while the draft is being read, as another device or a
// sign-out would.
class HookedController final : public DravelController {
 public:
  using DravelController::DravelController;
  QCoro::Task<std::optional<Json>> getEntityFormDraftOrThrow(QString kind, QString context) override {
    auto reading = DravelController::getEntityFormDraftOrThrow(std::move(kind), std::move(context));
    std::optional<Json> draft = co_await std::move(reading);
    if (duringRead) std::exchange(duringRead, {})();
    co_return draft;
  }
  std::function<void()> duringRead;
};

class CanvasCreationTest : public CanvasFixture {
 protected:
  void SetUp() override {
    CanvasFixture::SetUp();
    DravelControllerOptions options;
    options.workspaceOrigin = origin;
    options.workspaceStore = counting;
    options.clock = &clock;
    auto made = std::make_unique<HookedController>(makeRepository(), std::move(options));
    hooked = made.get();
    await(made->login(kAnaEmail, kAnaPassword));
    ASSERT_EQ(made->phase, DravelPhase::ready);
    controller = std::move(made);
  }
  HookedController* hooked = nullptr;

  [[nodiscard]] CanvasHost& host() const { return screen->canvasHost(); }
  // Runs the relative creation from the card of `group` and waits for it to end.
  QCoro::Task<> relative(const QString& group, const char* side) {
    co_await createRelativeGroup(host(), *controller->groups.byId(group), QString::fromLatin1(side));
  }
  [[nodiscard]] QString toastText() const {
    DvToastCard* toast = DvToast::current(screen.get());
    return toast ? toast->message() : QString();
  }
  // The "Crear grupo hijo" button on the card of `group`.
  [[nodiscard]] DvIconButton* relativeButton(const QString& group) const {
    auto* box = screen->findChild<QWidget*>(QStringLiteral("canvas-create-relative-") + group);
    return box ? box->findChild<DvIconButton*>() : nullptr;
  }
  [[nodiscard]] const TaskGroup* titled(const QString& title) const {
    return controller->groups.find([&](const TaskGroup& g) { return g.title == title; });
  }
};

TEST_F(CanvasCreationTest, RightGoesToTheEndOfTheNextColumnAndBelowToTheEndOfItsOwn) {
  open();
  await(relative(groupId(2), kRelativeRight));
  const TaskGroup* right = titled(QString::fromUtf8(kRelativeTitle));
  ASSERT_NE(right, nullptr);
  EXPECT_EQ(right->columnIndex, 3) << "a column that did not exist yet";
  EXPECT_EQ(right->positionInColumn, 0);
  EXPECT_FALSE(host().canvasState().relativeGroupBusy);
  ASSERT_TRUE(waitUntil([&] { return !server.requestsTo("POST", QStringLiteral("/api/groups")).empty(); }));
  await(relative(groupId(0), kRelativeBelow));
  std::vector<const TaskGroup*> made;
  for (const TaskGroup& g : controller->groups)
    if (g.title == QString::fromUtf8(kRelativeTitle)) made.push_back(&g);
  ASSERT_EQ(made.size(), 2u);
  const TaskGroup* below = made[0]->columnIndex == 0 ? made[0] : made[1];
  EXPECT_EQ(below->columnIndex, 0);
  EXPECT_EQ(below->positionInColumn, 3) << "after the third group, not under the first";
}

TEST_F(CanvasCreationTest, AStoredDraftOfTheSameContextStopsItWithAWarning) {
  open();
  const QString context = QStringLiteral("create:relative:%1:right").arg(groupId(0));
  ASSERT_TRUE(await(controller->saveEntityFormDraft(QStringLiteral("group"), context,
                                                    Json{{"Nombre del grupo", "A medias"}}, std::nullopt)));
  await(relative(groupId(0), kRelativeRight));
  EXPECT_EQ(toastText(), QString::fromUtf8(kRelativeReview));
  EXPECT_EQ(titled(QString::fromUtf8(kRelativeTitle)), nullptr);
  EXPECT_FALSE(host().canvasState().relativeGroupBusy);
}

TEST_F(CanvasCreationTest, AGroupMovedWhileTheDraftIsReadStopsItWithAWarning) {
  open();
  // Another device moves the group before the draft read answers.
  hooked->duringRead = [&] {
    controller->groups = controller->groups.replaced(*controller->groups.indexOf(groupId(0)),
                                                     group(groupId(0)).copyWith(2, 9));
  };
  await(relative(groupId(0), kRelativeRight));
  EXPECT_EQ(toastText(), QString::fromUtf8(kRelativeReview));
  EXPECT_EQ(titled(QString::fromUtf8(kRelativeTitle)), nullptr);
}

TEST_F(CanvasCreationTest, AChangeOfSessionMeanwhileDropsItWithoutAToast) {
  open();
  hooked->duringRead = [&] {
    EXPECT_TRUE(host().canvasState().relativeGroupBusy);
    ++controller->epoch;
  };
  await(relative(groupId(0), kRelativeRight));
  EXPECT_EQ(toastText(), QString());
  EXPECT_EQ(titled(QString::fromUtf8(kRelativeTitle)), nullptr);
  EXPECT_FALSE(host().canvasState().relativeGroupBusy);
}

TEST_F(CanvasCreationTest, ARefusedCreateShowsTheControllersTextAndAFailedCheckItsOwn) {
  open();
  // The rights go while the draft is read, after the checks passed: refused.
  hooked->duringRead = [&] { controller->_accessChanged = true; };
  await(relative(groupId(0), kRelativeRight));
  EXPECT_EQ(toastText(), QString::fromUtf8(kRelativeReview)) << "the checks run again after the read";
  controller->_accessChanged = false;

  hooked->duringRead = [] { throw std::runtime_error("lectura fallida"); };
  await(relative(groupId(0), kRelativeRight));
  EXPECT_EQ(toastText(), QString::fromUtf8(kRelativeCheckFailed));
  EXPECT_FALSE(host().canvasState().relativeGroupBusy);
  EXPECT_EQ(titled(QString::fromUtf8(kRelativeTitle)), nullptr);
}

TEST_F(CanvasCreationTest, AnInlineTitleEditWithUnsavedTextHoldsTheOtherCards) {
  open();
  screen->findChild<DvPressable*>(QStringLiteral("canvas-group-title-") + groupId(0))->activate();
  settle();
  auto* form = screen->findChild<EntityForm*>(QStringLiteral("group-%1-false").arg(groupId(0)));
  ASSERT_NE(form, nullptr);
  ASSERT_TRUE(waitUntil([&] { return !form->restoring(); }));
  QTest::keyClicks(form->field()->lineEdit(), QStringLiteral(" nuevo"));
  ASSERT_TRUE(waitUntil([&] { return screen->session().fields().inlineFormDirty; }));
  settle();
  EXPECT_TRUE(card(groupId(1))->testAttribute(Qt::WA_TransparentForMouseEvents));
  EXPECT_FALSE(card(groupId(0))->testAttribute(Qt::WA_TransparentForMouseEvents));
  // Another inline edit is ignored, and so is a relative creation.
  editGroup(host(), group(groupId(1)), false);
  EXPECT_EQ(screen->session().fields().editingGroupId, groupId(0));
  await(relative(groupId(1), kRelativeRight));
  EXPECT_EQ(titled(QString::fromUtf8(kRelativeTitle)), nullptr);
}

TEST_F(CanvasCreationTest, ACardGoneDuringTheCreationLeavesItOpenAgain) {
  open();
  QPointer<CanvasGroupCard> source(card(groupId(0)));
  ASSERT_NE(relativeButton(groupId(0)), nullptr);
  ASSERT_TRUE(relativeButton(groupId(0))->interactive());
  // The canvas, and the card with it, goes while the draft is read.
  bool left = false;
  hooked->duringRead = [&] {
    EXPECT_TRUE(host().canvasState().relativeGroupBusy);
    screen->openFocus(groupId(1));
    settle();
    left = !source;
  };
  relativeButton(groupId(0))->activate();
  settle();
  ASSERT_TRUE(chooseMenuEntry(screen.get(), QStringLiteral("Crear a la derecha")));
  ASSERT_TRUE(waitUntil([&] { return left; }));
  ASSERT_TRUE(waitUntil([&] { return !host().canvasState().relativeGroupBusy; }));
  EXPECT_NE(titled(QString::fromUtf8(kRelativeTitle)), nullptr) << "the screen still stood: it created";
  ASSERT_NE(screen->focusBoard(), nullptr);
  screen->focusBoard()->back();
  settle();
  ASSERT_TRUE(waitUntil([&] { return relativeButton(groupId(0)) != nullptr; }));
  EXPECT_TRUE(relativeButton(groupId(0))->interactive());
}

}  // namespace
}  // namespace dravel::test
