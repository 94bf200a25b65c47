#include "app/editor/chrome/editor_fullscreen_page.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include "app/ui/controls/dv_button.h"
#include "app/ui/controls/dv_label.h"
#include "app/ui/overlays/dv_overlay.h"
#include "tests/ui/ui_fixture.h"

namespace dravel {
namespace {

class EditorFullscreenPageTest : public test::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    env->setReducedMotion(true);
    window->resize(390, 700);
    showWindow();
  }

  // Pushes a page whose editor is a text field; the editor's report and its
  // close guard are the test's.
  DvRoute* open(const QString& title) {
    DvRoute* route =
        EditorFullscreenPage::push(window.get(), title, [this](EditorFullscreenPage*, auto report) {
          this->report = std::move(report);
          editor = new QLineEdit;
          editor->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
          return editor;
        });
    page = route ? qobject_cast<EditorFullscreenPage*>(route->card()) : nullptr;
    QApplication::processEvents();
    return route;
  }
  [[nodiscard]] DvOverlayStack& stack() const { return *DvOverlayStack::of(window.get()); }

  std::function<void(bool)> report;
  QLineEdit* editor = nullptr;
  EditorFullscreenPage* page = nullptr;
};

TEST_F(EditorFullscreenPageTest, CoversTheWindowWithTheTitleAndTheEditorBelowTheHeader) {
  DvRoute* route = open(QString());
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->geometry(), window->rect());
  EXPECT_EQ(page->findChild<DvLabel*>(QStringLiteral("editor-fullscreen-title"))->text(), "Sin título");
  EXPECT_EQ(editor->geometry().top(), EditorFullscreenPage::kHeaderHeight);
  EXPECT_EQ(editor->geometry().bottom() + 1, 700);
  auto* done = page->findChild<DvButton*>(QStringLiteral("editor-done"));
  ASSERT_NE(done, nullptr);
  EXPECT_EQ(done->focusPolicy(), Qt::NoFocus);
  route->dismiss();
}

TEST_F(EditorFullscreenPageTest, TheIndicatorStaysIdleUntilTheFirstUnpersistedReport) {
  DvRoute* route = open(QStringLiteral("Plan"));
  report(false);
  EXPECT_EQ(page->status(), AutosaveStatus::idle);
  report(true);
  EXPECT_EQ(page->status(), AutosaveStatus::saving);
  EXPECT_EQ(page->indicator()->status(), AutosaveStatus::saving);
  // The spinner labelled "Guardando" once saving has lasted the arm delay.
  clock.advance(DvRowStatus::kArmDelayMs + DvMotion::kFrameMs);
  EXPECT_TRUE(page->indicator()->rowStatus()->spinnerShown());
  EXPECT_EQ(page->indicator()->rowStatus()->accessibleName(), "Guardando");
  report(false);
  EXPECT_EQ(page->status(), AutosaveStatus::saved);
  EXPECT_FALSE(page->indicator()->rowStatus()->spinnerShown());
  route->dismiss();
}

struct DoneCase {
  const char* name;
  std::function<void(EditorFullscreenPage*, QLineEdit*)> ask;
};

class EditorFullscreenDoneTest : public EditorFullscreenPageTest,
                                 public ::testing::WithParamInterface<DoneCase> {};

TEST_P(EditorFullscreenDoneTest, AskingToLeaveIsDecidedByTheGuardsInside) {
  DvRoute* route = open(QStringLiteral("Plan"));
  bool dirty = true;
  int refused = 0;
  (void)route->addPopCheck({[&] { return !dirty; }, [&] { ++refused; }});
  GetParam().ask(page, editor);
  QApplication::processEvents();
  EXPECT_EQ(stack().depth(), 1);
  EXPECT_EQ(refused, 1);
  dirty = false;
  GetParam().ask(page, editor);
  QApplication::processEvents();
  EXPECT_EQ(stack().depth(), 0);
  EXPECT_EQ(refused, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Requests, EditorFullscreenDoneTest,
    ::testing::Values(DoneCase{"Done",
                               [](EditorFullscreenPage* p, QLineEdit*) {
                                 QTest::mouseClick(p->findChild<QWidget*>(QStringLiteral("editor-done")),
                                                   Qt::LeftButton);
                               }},
                      DoneCase{"Escape", [](EditorFullscreenPage*,
                                            QLineEdit* e) { QTest::keyClick(e, Qt::Key_Escape); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EditorFullscreenPageTest, FadesInAndOutOnTheKitClock) {
  env->setReducedMotion(false);
  QPointer<DvRoute> route = open(QStringLiteral("Plan"));
  EXPECT_LT(route->progress(), 1);
  clock.advance(EditorFullscreenPage::kEnterMs + DvMotion::kFrameMs);
  EXPECT_EQ(route->progress(), 1);
  EXPECT_TRUE(route->requestPop());
  EXPECT_EQ(stack().depth(), 0);
  ASSERT_TRUE(route);
  clock.advance(EditorFullscreenPage::kExitMs + DvMotion::kFrameMs);
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(route);
}

}  // namespace
}  // namespace dravel
