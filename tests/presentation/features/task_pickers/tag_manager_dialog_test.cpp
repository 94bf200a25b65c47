#include <gtest/gtest.h>

#include <QLineEdit>

#include "app/presentation/features/task_pickers/tag_manager_dialog.h"
#include "app/ui/controls/dv_button.h"
#include "app/ui/controls/dv_text_field.h"
#include "app/ui/overlays/dv_overlay.h"
#include "tests/presentation/features/task_pickers/task_pickers_fixture.h"

namespace dravel::test {
namespace {

class TagManagerDialogTest : public PickerFixture {
 protected:
  void open() {
    signIn();
    dialog = new TagManagerDialog(*controller, {});
    column->addWidget(dialog);
    QApplication::processEvents();
  }
  [[nodiscard]] DvPressable* button(const char* prefix, const QString& tagId) const {
    return dialog->findChild<DvPressable*>(QString::fromLatin1(prefix) + tagId);
  }
  void settle() {
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
  }

  TagManagerDialog* dialog = nullptr;
};

TEST_F(TagManagerDialogTest, OthersTagsAreHiddenAndTheEndsCannotMoveFurther) {
  server.collection(QStringLiteral("tags"))[tag(4).toStdString()]["userId"] = otherUserId.toStdString();
  server.collection(QStringLiteral("tags"))[tag(5).toStdString()].erase("userId");
  open();
  const auto own = dialog->own();
  EXPECT_EQ(own.size(), 11u);
  EXPECT_TRUE(std::none_of(own.begin(), own.end(), [&](const FocusTag& t) { return t.id == tag(4); }));
  EXPECT_TRUE(std::any_of(own.begin(), own.end(), [&](const FocusTag& t) { return t.id == tag(5); }));
  EXPECT_FALSE(button("tag-up-", own.front().id)->interactive());
  EXPECT_TRUE(button("tag-down-", own.front().id)->interactive());
  EXPECT_TRUE(button("tag-up-", own.back().id)->interactive());
  EXPECT_FALSE(button("tag-down-", own.back().id)->interactive());
  EXPECT_TRUE(button("tag-edit-", tag(5))->interactive());
  EXPECT_TRUE(button("tag-delete-", tag(5))->interactive());
}

TEST_F(TagManagerDialogTest, WithOneTagNeitherMoveIsOffered) {
  Json& tags = server.collection(QStringLiteral("tags"));
  for (int i = 1; i < 12; ++i) tags.erase(tag(i).toStdString());
  open();
  ASSERT_EQ(dialog->own().size(), 1u);
  EXPECT_FALSE(button("tag-up-", tag(0))->interactive());
  EXPECT_FALSE(button("tag-down-", tag(0))->interactive());
}

TEST_F(TagManagerDialogTest, ACreatedTagEmptiesTheFieldAndKeepsTheColour) {
  open();
  auto* name = find<DvTextField>(QStringLiteral("tag-new-name"));
  auto* submit = find<DvPressable>(QStringLiteral("tag-new-submit"));
  ASSERT_TRUE(name && submit);
  name->lineEdit()->setFocus();
  QTest::keyClicks(name->lineEdit(), QStringLiteral("   "));
  settle();
  EXPECT_FALSE(submit->interactive());
  QTest::keyClick(name->lineEdit(), Qt::Key_Return);
  settle();
  EXPECT_TRUE(server.requestsTo("POST", QStringLiteral("/api/tags")).isEmpty());

  find<DvPressable>(QStringLiteral("tag-color-#22c55e"))->activate();
  name->setText(QString());
  QTest::keyClicks(name->lineEdit(), QStringLiteral("Cliente"));
  settle();
  ASSERT_TRUE(submit->interactive());
  submit->activate();
  ASSERT_TRUE(waitUntil([&] { return !dialog->busy() && name->text().isEmpty(); }));
  const auto posts = server.requestsTo("POST", QStringLiteral("/api/tags"));
  ASSERT_EQ(posts.size(), 1);
  EXPECT_EQ(posts[0].json()->value("color", Json()), "#22c55e");
  EXPECT_EQ(dialog->newColor(), QStringLiteral("#22c55e"));
  EXPECT_FALSE(dialog->error());
}

TEST_F(TagManagerDialogTest, AFailedCreationKeepsTheNameAndSaysSo) {
  open();
  Fault refused;
  refused.answer = HttpAnswer::error(500, QStringLiteral("Error interno."));
  server.fail("POST", QStringLiteral("/api/tags"), refused);
  auto* name = find<DvTextField>(QStringLiteral("tag-new-name"));
  name->setText(QStringLiteral("Cliente"));
  await(dialog->create());
  EXPECT_EQ(dialog->error(), QStringLiteral("No se pudo crear la etiqueta."));
  EXPECT_EQ(name->text(), QStringLiteral("Cliente"));
}

TEST_F(TagManagerDialogTest, EditingInPlaceKeepsAColourOutsideThePalette) {
  server.collection(QStringLiteral("tags"))[tag(0).toStdString()]["color"] = "#123456";
  open();
  button("tag-edit-", tag(0))->activate();
  settle();
  auto* field = find<DvTextField>(QStringLiteral("tag-edit-name"));
  ASSERT_TRUE(field);
  EXPECT_EQ(field->text(), QStringLiteral("Etiqueta 1"));
  // Spaces only: nothing is saved.
  field->setText(QStringLiteral("   "));
  await(dialog->saveEdit());
  EXPECT_TRUE(server.requestsTo("PUT", QStringLiteral("/api/tags/") + tag(0)).isEmpty());
  field->setText(QStringLiteral("Renombrada"));
  find<DvPressable>(QStringLiteral("tag-edit-save"))->activate();
  ASSERT_TRUE(waitUntil([&] { return !dialog->editingId(); }));
  const auto puts = server.requestsTo("PUT", QStringLiteral("/api/tags/") + tag(0));
  ASSERT_EQ(puts.size(), 1);
  EXPECT_EQ(puts[0].json()->value("color", Json()), "#123456");
  EXPECT_EQ(puts[0].json()->value("name", Json()), "Renombrada");
}

TEST_F(TagManagerDialogTest, MovingSendsTheOwnIdsInTheirNewOrder) {
  open();
  await(dialog->move(0, 1));
  const auto puts = server.requestsTo("PUT", QStringLiteral("/api/tags/reorder"));
  ASSERT_EQ(puts.size(), 1);
  const QStringList sent = idsOf(puts[0].json()->value("tagIds", Json()));
  ASSERT_GE(sent.size(), 2);
  EXPECT_EQ(sent[0], dialog->own()[0].id);
  EXPECT_EQ(dialog->own()[1].id, sent[1]);
}

TEST_F(TagManagerDialogTest, CancellingTheConfirmationDeletesNothing) {
  open();
  button("tag-delete-", tag(1))->activate();
  ASSERT_TRUE(waitUntil([&] { return dvRouteLiesAbove(dialog); }));
  dvCloseRoutesAboveFirst(host.get());
  settle();
  EXPECT_TRUE(server.requestsTo("DELETE", QStringLiteral("/api/tags/") + tag(1)).isEmpty());
  EXPECT_EQ(dialog->own().size(), 12u);
}

}  // namespace
}  // namespace dravel::test
