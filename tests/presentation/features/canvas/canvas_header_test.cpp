// A column's header on the canvas: editing its title and description in
// place, what a save sends, what a refused save keeps, and its delete.
#include <QLineEdit>
#include <QPlainTextEdit>

#include "app/presentation/features/canvas/canvas_column_header.h"
#include "app/ui/controls/dv_label.h"
#include "app/ui/controls/dv_pressable.h"
#include "app/ui/controls/dv_text_field.h"
#include "app/ui/overlays/dv_overlay.h"
#include "app/ui/overlays/dv_toast.h"
#include "tests/presentation/features/canvas/canvas_fixture.h"

namespace dravel::test {
namespace {

class CanvasHeaderTest : public CanvasFixture {
 protected:
  [[nodiscard]] CanvasColumnHeader* header(int index = 0) const {
    return column(index).findChild<CanvasColumnHeader*>();
  }
  template <typename T = QWidget>
  [[nodiscard]] T* part(const char* key, int index = 0) const {
    return header(index)->findChild<T*>(QString::fromLatin1(key));
  }
  [[nodiscard]] QLineEdit* titleEditor() const { return part<DvTextField>("column-title-input")->lineEdit(); }
  void startTitleEdit() {
    part<DvPressable>("column-title")->activate();
    settle();
    ASSERT_TRUE(header()->editingTitle());
    ASSERT_TRUE(titleEditor()->hasFocus());
  }
  [[nodiscard]] int columnPuts() const {
    return server.requestsTo("PUT", QStringLiteral("/api/columns/0")).size();
  }
  [[nodiscard]] const CanvasColumn& column0() const {
    return *controller->columns.find([](const CanvasColumn& c) { return c.index == 0; });
  }
};

TEST_F(CanvasHeaderTest, EscapeDiscardsTheTypedTitleAndClickingAwaySavesIt) {
  open();
  startTitleEdit();
  EXPECT_EQ(titleEditor()->selectedText(), QStringLiteral("Ahora")) << "the whole title is selected";
  QTest::keyClicks(titleEditor(), QStringLiteral("Hoy"));
  QTest::keyClick(titleEditor(), Qt::Key_Escape);
  settle();
  EXPECT_FALSE(header()->editingTitle());
  EXPECT_TRUE(part("column-title")->isVisible());
  EXPECT_EQ(columnPuts(), 0);
  EXPECT_EQ(column0().title, QStringLiteral("Ahora"));

  startTitleEdit();
  QTest::keyClicks(titleEditor(), QStringLiteral("  Hoy  "));
  // Focus goes elsewhere: the title is saved, trimmed.
  card(groupId(0))->setFocus();
  titleEditor()->clearFocus();
  settle();
  EXPECT_FALSE(header()->editingTitle());
  ASSERT_TRUE(waitUntil([&] { return columnPuts() == 1; }));
  EXPECT_EQ(server.requestsTo("PUT", QStringLiteral("/api/columns/0")).front().json().value()["title"],
            "Hoy");
  EXPECT_EQ(column0().title, QStringLiteral("Hoy"));
}

TEST_F(CanvasHeaderTest, SubmittingAnUnchangedTitleSendsNothing) {
  open();
  startTitleEdit();
  QTest::keyClicks(titleEditor(), QStringLiteral("Ahora "));
  QTest::keyClick(titleEditor(), Qt::Key_Return);
  settle();
  EXPECT_FALSE(header()->editingTitle());
  EXPECT_FALSE(header()->saving());
  EXPECT_EQ(columnPuts(), 0);
}

TEST_F(CanvasHeaderTest, ARefusedSaveReopensTheFieldWithTheTypedTextAndSaysWhy) {
  open();
  startTitleEdit();
  QTest::keyClicks(titleEditor(), QStringLiteral("Sin permiso"));
  // The rights change while the field is open: the write is refused.
  controller->_accessChanged = true;
  QTest::keyClick(titleEditor(), Qt::Key_Return);
  ASSERT_TRUE(waitUntil([&] { return !header()->saving(); }));
  settle();
  EXPECT_TRUE(header()->editingTitle());
  EXPECT_EQ(titleEditor()->text(), QStringLiteral("Sin permiso"));
  DvToastCard* toast = DvToast::current(screen.get());
  ASSERT_NE(toast, nullptr);
  EXPECT_EQ(columnPuts(), 0);
  controller->_accessChanged = false;
}

TEST_F(CanvasHeaderTest, TheDescriptionIsEditedInItsOwnField) {
  open();
  part<DvPressable>("column-description")->activate();
  settle();
  ASSERT_TRUE(header()->editingDescription());
  auto* editor = part<DvTextField>("column-description-input")->textEdit();
  ASSERT_NE(editor, nullptr);
  QTest::keyClicks(editor, QStringLiteral("Lo urgente"));
  editor->clearFocus();
  settle();
  ASSERT_TRUE(waitUntil([&] { return columnPuts() == 1; }));
  EXPECT_EQ(column0().description, QStringLiteral("Lo urgente"));
}

TEST_F(CanvasHeaderTest, TheOnlyColumnsDeleteButtonFollowsItsGroupsAndItsDialogSaysSo) {
  // One column that holds every group.
  Json& columns = server.collection(QStringLiteral("columns"));
  for (const int c : {1, 2}) columns.erase((userId + QStringLiteral("-column-%1").arg(c)).toStdString());
  Json& groups = server.collection(QStringLiteral("groups"));
  for (auto& [id, row] : groups.items()) row["columnIndex"] = 0;
  await(controller->refresh());
  open();
  ASSERT_EQ(controller->columns.size(), 1u);
  auto* remove = part<DvPressable>("column-delete");
  EXPECT_FALSE(remove->interactive()) << "it holds groups";

  // Emptied, the same column may go; its dialog has nowhere to move groups to.
  for (auto& [id, row] : groups.items()) row["columnIndex"] = 5;
  await(controller->refresh());
  settle();
  auto* emptied = canvas().column(0);
  ASSERT_NE(emptied, nullptr);
  remove = emptied->findChild<DvPressable*>(QStringLiteral("column-delete"));
  ASSERT_TRUE(remove->interactive());
  remove->activate();
  settle();
  auto* dialog = screen->findChild<QWidget*>(QStringLiteral("column-delete-dialog"));
  ASSERT_NE(dialog, nullptr);
  QStringList texts;
  for (auto* label : dialog->findChildren<DvLabel*>()) texts << label->text();
  EXPECT_TRUE(
      texts.contains(QStringLiteral("No hay otras columnas. Solo se puede eliminar si no tiene grupos.")));
  EXPECT_EQ(dialog->findChild<QWidget*>(QStringLiteral("column-delete-target")), nullptr);
  // Cancelling changes nothing.
  dialog->findChild<DvPressable*>(QStringLiteral("column-delete-cancel"))->activate();
  settle();
  EXPECT_EQ(server.requestsTo("DELETE", QStringLiteral("/api/columns/0")).size(), 0);
  EXPECT_EQ(controller->columns.size(), 1u);
}

}  // namespace
}  // namespace dravel::test
