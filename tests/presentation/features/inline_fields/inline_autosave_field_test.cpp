#include "app/presentation/features/inline_fields/inline_autosave_field.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include "app/platform/clock.h"
#include "app/ui/controls/dv_status.h"
#include "app/ui/controls/dv_text_field.h"
#include "app/ui/foundation/dv_motion.h"
#include "tests/support/test_support.h"

namespace dravel::test {
namespace {

class InlineAutosaveFieldTest : public ::testing::Test {
 protected:
  void SetUp() override { DvMotion::setClock(&clock); }
  void TearDown() override {
    window.reset();
    DvMotion::setClock(nullptr);
  }

  [[nodiscard]] TextAutosaver::SaveFn recorder() {
    return [this](QString text) -> QCoro::Task<bool> {
      saves << text;
      co_return true;
    };
  }

  template <typename Field, typename... Args>
  Field* show(Args&&... args) {
    window = std::make_unique<QWidget>();
    window->resize(600, 200);
    auto* field = new Field(std::forward<Args>(args)..., &clock, window.get());
    field->setGeometry(10, 10, 560, 120);
    window->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    QApplication::setActiveWindow(window.get());
    return field;
  }

  static void focus(InlineAutosaveField* field) {
    field->input()->editor()->setFocus(Qt::OtherFocusReason);
    QCoreApplication::processEvents();
  }
  void blur() {
    QWidget* other = window->findChild<QWidget*>(QStringLiteral("elsewhere"));
    if (!other) {
      other = new QLineEdit(window.get());
      other->setObjectName(QStringLiteral("elsewhere"));
      other->setGeometry(10, 150, 100, 30);
      other->show();
    }
    other->setFocus(Qt::OtherFocusReason);
    settle();
  }
  void wait(int ms) {
    clock.advance(ms);
    settle();
  }
  static void settle() {
    for (int i = 0; i < 4; ++i) QCoreApplication::processEvents();
  }
  static void type(InlineAutosaveField* field, const char* keys) {
    QTest::keyClicks(field->input()->editor(), QString::fromUtf8(keys));
  }
  static void clear(InlineAutosaveField* field) {
    QTest::keyClick(field->input()->editor(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(field->input()->editor(), Qt::Key_Backspace);
  }

  ManualClock clock;
  std::unique_ptr<QWidget> window;
  QStringList saves;
};

TEST_F(InlineAutosaveFieldTest, KeysWithinTheDelaySaveOnceWithAllOfThem) {
  auto* title = show<InlineTaskTitle>(QStringLiteral("Tarea"), true, 600, recorder());
  EXPECT_EQ(title->input()->objectName(), QStringLiteral("task-detail-title-field"));
  focus(title);
  QTest::keyClick(title->input()->editor(), Qt::Key_End);
  for (const char* key : {"a", "b", "c"}) {
    type(title, key);
    wait(200);
  }
  EXPECT_TRUE(saves.isEmpty());
  wait(600);
  EXPECT_EQ(saves, QStringList{QStringLiteral("Tareaabc")});
}

TEST_F(InlineAutosaveFieldTest, AnEmptyTitleIsNeverSaved) {
  auto* title = show<InlineTaskTitle>(QStringLiteral("Tarea"), true, 600, recorder());
  // Leaving it empty brings the stored title back.
  focus(title);
  clear(title);
  blur();
  wait(1000);
  EXPECT_EQ(title->input()->text(), QStringLiteral("Tarea"));
  EXPECT_TRUE(saves.isEmpty());
  // Enter on it says why and keeps the input empty until the next key.
  focus(title);
  clear(title);
  QTest::keyClick(title->input()->editor(), Qt::Key_Return);
  wait(1000);
  EXPECT_EQ(title->error(), QString::fromUtf8(kEmptyTitleError));
  EXPECT_TRUE(title->input()->text().isEmpty());
  EXPECT_TRUE(saves.isEmpty());
  type(title, "N");
  EXPECT_FALSE(title->error());
  wait(600);
  EXPECT_EQ(saves, QStringList{QStringLiteral("N")});
}

TEST_F(InlineAutosaveFieldTest, EscapeRestoresTheTextFromTheFocusAndSavesItAgain) {
  auto* title = show<InlineTaskTitle>(QStringLiteral("Tarea"), true, 600, recorder());
  focus(title);
  QTest::keyClick(title->input()->editor(), Qt::Key_End);
  type(title, "x");
  wait(600);
  ASSERT_EQ(saves, QStringList{QStringLiteral("Tareax")});
  type(title, "y");
  QTest::keyClick(title->input()->editor(), Qt::Key_Escape);
  wait(600);
  EXPECT_EQ(title->input()->text(), QStringLiteral("Tarea"));
  EXPECT_EQ(saves, (QStringList{QStringLiteral("Tareax"), QStringLiteral("Tarea")}));
  EXPECT_FALSE(title->input()->hasFocusInside());
}

TEST_F(InlineAutosaveFieldTest, AnOutsideValueWaitsWhileTheFieldIsFocused) {
  auto* title = show<InlineTaskTitle>(QStringLiteral("Tarea"), true, 600, recorder());
  focus(title);
  title->setValue(QStringLiteral("Desde fuera"));
  EXPECT_EQ(title->input()->text(), QStringLiteral("Tarea"));
  blur();
  wait(100);
  EXPECT_EQ(title->input()->text(), QStringLiteral("Desde fuera"));
  // Idle: adopted at once.
  title->setValue(QStringLiteral("Otra vez"));
  EXPECT_EQ(title->input()->text(), QStringLiteral("Otra vez"));
  EXPECT_EQ(title->saver().savedText(), QStringLiteral("Otra vez"));
  EXPECT_TRUE(saves.isEmpty());
}

TEST_F(InlineAutosaveFieldTest, ABlockingReasonIsCutTo500AndAnEmptyDescriptionIsSaved) {
  auto* reason = show<InlineBlockingReason>(QString(), 600, recorder());
  focus(reason);
  QApplication::clipboard()->setText(QString(600, u'x'));
  QTest::keyClick(reason->input()->editor(), Qt::Key_V, Qt::ControlModifier);
  wait(600);
  EXPECT_EQ(reason->input()->text().size(), kBlockingReasonMax);
  ASSERT_EQ(saves.size(), 1);
  EXPECT_EQ(saves.front().size(), kBlockingReasonMax);
  type(reason, "z");
  EXPECT_EQ(reason->input()->text().size(), kBlockingReasonMax);

  saves.clear();
  auto* description = show<InlineTaskDescription>(QStringLiteral("Algo"), 600, recorder());
  focus(description);
  clear(description);
  wait(600);
  EXPECT_EQ(saves, QStringList{QString()});
}

TEST_F(InlineAutosaveFieldTest, AFailedSaveShowsItsTextWithARetry) {
  bool ok = false;
  auto* title = show<InlineTaskTitle>(QStringLiteral("Tarea"), true, 600,
                                      [&ok, this](QString text) -> QCoro::Task<bool> {
                                        saves << text;
                                        co_return ok;
                                      });
  focus(title);
  type(title, "!");
  wait(600);
  EXPECT_EQ(title->saver().status(), AutosaveStatus::error);
  EXPECT_EQ(title->mark()->status(), AutosaveStatus::error);
  const DvRowStatusDetail detail = title->mark()->rowStatus()->detail();
  EXPECT_EQ(detail.message, QStringLiteral("No se pudo guardar el título."));
  const auto retry = std::find_if(detail.buttons.begin(), detail.buttons.end(),
                                  [](const auto& b) { return b.label == QStringLiteral("Reintentar"); });
  ASSERT_NE(retry, detail.buttons.end());
  ok = true;
  retry->onPressed();
  wait(100);
  EXPECT_EQ(title->saver().status(), AutosaveStatus::saved);
}

TEST_F(InlineAutosaveFieldTest, ATitleKeepsToOneLine) {
  auto* title = show<InlineTaskTitle>(QStringLiteral("Tarea"), true, 600, recorder());
  focus(title);
  QTest::keyClick(title->input()->editor(), Qt::Key_End);
  QApplication::clipboard()->setText(QStringLiteral(" uno\ndos"));
  QTest::keyClick(title->input()->editor(), Qt::Key_V, Qt::ControlModifier);
  QTest::keyClick(title->input()->editor(), Qt::Key_Return);
  wait(100);
  EXPECT_EQ(title->input()->text(), QStringLiteral("Tarea uno dos"));
  EXPECT_EQ(saves, QStringList{QStringLiteral("Tarea uno dos")});
}

TEST_F(InlineAutosaveFieldTest, AReadOnlyTitleNeitherFocusesNorChanges) {
  auto* title = show<InlineTaskTitle>(QStringLiteral("Tarea"), false, 600, recorder());
  EXPECT_FALSE(title->input()->isEnabled());
  focus(title);
  EXPECT_FALSE(title->input()->hasFocusInside());
  type(title, "x");
  wait(600);
  EXPECT_EQ(title->input()->text(), QStringLiteral("Tarea"));
  EXPECT_TRUE(saves.isEmpty());
}

TEST_F(InlineAutosaveFieldTest, AutofocusSelectsTheWholeTitle) {
  bool submitted = false;
  auto* title = show<InlineDocumentTitle>(
      QStringLiteral("Documento"), true, [&] { submitted = true; }, 600, recorder());
  settle();
  ASSERT_TRUE(title->input()->textEdit());
  EXPECT_TRUE(title->input()->hasFocusInside());
  EXPECT_EQ(title->input()->textEdit()->textCursor().selectedText(), QStringLiteral("Documento"));
  QTest::keyClick(title->input()->editor(), Qt::Key_Return);
  EXPECT_TRUE(submitted);
}

}  // namespace
}  // namespace dravel::test
