// The one-field entity form over the controller's real encrypted store:
// drafts kept, restored, refused and failed, the submit and close rules of
// its three modes.
#include <gtest/gtest.h>

#include "app/ui/controls/dv_label.h"
#include "tests/presentation/features/groups/entity_form_fixture.h"

namespace dravel::test {
namespace {

using EntityFormTest = EntityFormFixture;

const char* const kTitle = EntityForm::kGroupTitleField;
const char* const kDescription = EntityForm::kGroupDescriptionField;

TEST_F(EntityFormTest, AFieldsDraftBlocksTheOtherFieldAndComesBackWithItsBase) {
  EntityForm* title = place(groupConfig(kTitle, EntityFormMode::card));
  typeInto(title, QStringLiteral(" nuevo"));
  waitSaved(title);
  const QString typed = title->text();
  delete title;

  EntityForm* description = place(groupConfig(kDescription, EntityFormMode::card));
  EXPECT_TRUE(description->otherFieldDraft());
  EXPECT_NE(shown(QStringLiteral("entity-form-other-field")), nullptr);
  EXPECT_FALSE(description->field()->isEnabled());
  EXPECT_FALSE(enabled(description->findChild<DvButton*>(QStringLiteral("entity-form-submit"))));
  delete description;

  EntityFormConfig again = groupConfig(kTitle, EntityFormMode::card);
  again.base = Json{{"id", "otra-version"}};
  EntityForm* restored = place(std::move(again));
  EXPECT_EQ(restored->text(), typed);
  EXPECT_TRUE(restored->dirty());
  EXPECT_EQ(restored->base(), groupConfig(kTitle, EntityFormMode::card).base)
      << "the draft brings its own base";
  restored->submit();
  ASSERT_TRUE(waitUntil([&] { return submitted.size() == 1; }));
  EXPECT_EQ(submitted[0].first, typed.trimmed());
  EXPECT_EQ(submitted[0].second, groupConfig(kTitle, EntityFormMode::card).base);
}

struct SubmitCase {
  const char* name;
  const char* field;
  QString text;
  std::function<void(DravelController&)> state;
  std::optional<QString> sent;
};

TEST_F(EntityFormTest, WhatTheFormSubmits) {
  const std::vector<SubmitCase> cases = {
      {"a trimmed title", kTitle, QStringLiteral("  Plan  "), {}, QStringLiteral("Plan")},
      {"no empty title", kTitle, QString(), {}, std::nullopt},
      {"an empty description clears it", kDescription, QString(), {}, QString()},
      {"nothing while offline", kTitle, QStringLiteral("Plan"), [](DravelController& c) { c.offline = true; },
       std::nullopt},
      {"nothing while refreshing", kTitle, QStringLiteral("Plan"),
       [](DravelController& c) { c.refreshing = true; }, std::nullopt},
  };
  for (const SubmitCase& c : cases) {
    SCOPED_TRACE(c.name);
    submitted.clear();
    EntityForm* form = place(groupConfig(c.field, EntityFormMode::card));
    clearField(form);
    typeInto(form, c.text);
    waitSaved(form);
    if (c.state) c.state(*controller);
    emit controller->changed();
    settle();
    QCoreApplication::processEvents();
    auto* submit = form->findChild<DvButton*>(QStringLiteral("entity-form-submit"));
    EXPECT_EQ(enabled(submit), c.sent.has_value());
    if (enabled(submit)) submit->activate();
    settle();
    ASSERT_TRUE(waitUntil([&] { return !form->submitting(); }));
    EXPECT_EQ(submitted.empty() ? std::optional<QString>() : std::optional<QString>(submitted[0].first),
              c.sent);
    if (c.sent) EXPECT_EQ(closes, 1) << "a card is done after a write that went through";
    closes = 0;
    controller->offline = false;
    controller->refreshing = false;
    await(controller->discardEntityFormDraft(QStringLiteral("group"), group().id));
    delete form;
  }
}

TEST_F(EntityFormTest, ClosingADialogKeepsOrDiscardsTheDraft) {
  EntityForm* form = showDialog(groupConfig(kTitle, EntityFormMode::dialog));
  typeInto(form, QStringLiteral(" bis"));
  waitSaved(form);
  const QString typed = form->text();
  form->requestClose();
  answer("keep");
  ASSERT_TRUE(waitUntil([&] { return dialogClosed; }));
  EXPECT_EQ(storedDraft(QStringLiteral("group"), group().id).value()["fields"]["value"], json::toStd(typed));

  form = showDialog(groupConfig(kTitle, EntityFormMode::dialog));
  EXPECT_EQ(form->text(), typed) << "the kept draft comes back";
  // The barrier does not close it; it asks the form, which asks the user.
  QTest::mouseClick(DvOverlayStack::routeOf(form), Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
  answer("stay");
  EXPECT_FALSE(dialogClosed);
  QTest::keyClick(form->field()->editor(), Qt::Key_Escape);
  answer("discard");
  ASSERT_TRUE(waitUntil([&] { return dialogClosed; }));
  EXPECT_FALSE(storedDraft(QStringLiteral("group"), group().id).has_value());

  form = showDialog(groupConfig(kTitle, EntityFormMode::dialog));
  EXPECT_EQ(form->text(), group().title) << "a discarded draft starts from the record";
  EXPECT_FALSE(form->dirty());
  form->findChild<DvButton*>(QStringLiteral("entity-form-cancel"))->activate();
  ASSERT_TRUE(waitUntil([&] { return dialogClosed; })) << "nothing to keep: no question";
  EXPECT_EQ(shown(QStringLiteral("entity-form-question")), nullptr);
}

TEST_F(EntityFormTest, ADraftEqualToTheRecordClosesWithoutAsking) {
  EntityForm* form = place(groupConfig(kTitle, EntityFormMode::card));
  typeInto(form, QStringLiteral("x"));
  QTest::keyClick(form->field()->editor(), Qt::Key_Backspace);
  waitSaved(form);
  delete form;
  form = showDialog(groupConfig(kTitle, EntityFormMode::dialog));
  EXPECT_EQ(form->text(), group().title);
  EXPECT_FALSE(form->dirty());
  form->requestClose();
  ASSERT_TRUE(waitUntil([&] { return dialogClosed; }));
}

TEST_F(EntityFormTest, AnInlineFieldSubmitsOnFocusLossAndEscapeKeepsTheDraft) {
  EntityForm* form = place(groupConfig(kTitle, EntityFormMode::inlineField));
  ASSERT_TRUE(waitUntil([&] { return form->field()->editor()->hasFocus(); })) << "it takes the focus";
  typeInto(form, QStringLiteral(" 2"));
  waitSaved(form);
  auto* other = new DvButton(QStringLiteral("otro"), [] {});
  host->layout()->addWidget(other);
  other->setFocus();
  ASSERT_TRUE(waitUntil([&] { return submitted.size() == 1 && closes == 1; }));
  EXPECT_EQ(submitted[0].first, group().title + QStringLiteral(" 2"));
  delete form;

  submitted.clear();
  EntityForm* again = place(groupConfig(kTitle, EntityFormMode::inlineField));
  EXPECT_EQ(again->text(), group().title + QStringLiteral(" 2"))
      << "the draft stays until the server confirms";
  typeInto(again, QStringLiteral("3"));
  waitSaved(again);
  QTest::keyClick(again->field()->editor(), Qt::Key_Escape);
  ASSERT_TRUE(waitUntil([&] { return closes == 2; }));
  EXPECT_TRUE(submitted.empty()) << "Escape writes nothing";
  EXPECT_FALSE(unsaved);
  delete again;
  EntityForm* third = place(groupConfig(kTitle, EntityFormMode::inlineField));
  EXPECT_EQ(third->text(), group().title + QStringLiteral(" 23"));

  controller->offline = true;
  typeInto(third, QStringLiteral("4"));
  waitSaved(third);
  EXPECT_EQ(storedDraft(QStringLiteral("group"), group().id).value()["fields"]["value"],
            json::toStd(group().title + QStringLiteral(" 234")))
      << "offline the input is still saved as a draft";
  other->setFocus();
  settle();
  EXPECT_TRUE(submitted.empty()) << "offline focus loss submits nothing";
}

TEST_F(EntityFormTest, AKeptDraftComesBackAfterTheControllerIsMadeAnew) {
  EntityForm* form = place(groupConfig(kTitle, EntityFormMode::card));
  typeInto(form, QStringLiteral(" guardado"));
  waitSaved(form);
  const QString typed = form->text();
  delete form;
  controller.reset();
  controller = start();
  EntityForm* restored = place(groupConfig(kTitle, EntityFormMode::card));
  EXPECT_EQ(restored->text(), typed);
}

TEST_F(EntityFormTest, DraftWritesFinishInOrderUnderASlowStore) {
  EntityForm* form = place(groupConfig(kTitle, EntityFormMode::inlineField));
  drafts->holdWrites = true;
  const QString start = form->text();
  typeInto(form, QStringLiteral("abc"));
  settle();
  EXPECT_EQ(form->pendingSaves(), 3);
  EXPECT_TRUE(unsaved);
  EXPECT_NE(shown(QStringLiteral("entity-form-saving")), nullptr) << "\"Guardando borrador…\"";
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(waitUntil([&] { return !drafts->held.empty(); }));
    drafts->releaseOne();
  }
  waitSaved(form);
  ASSERT_EQ(drafts->written.size(), 3u);
  const std::string key = "group:" + json::toStd(group().id);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(drafts->written[static_cast<std::size_t>(i)]["drafts"][key]["fields"]["value"],
              json::toStd(start + QStringLiteral("abc").left(i + 1)));
  }
  EXPECT_EQ(shown(QStringLiteral("entity-form-saving")), nullptr);
  EXPECT_FALSE(unsaved);
}

TEST_F(EntityFormTest, FailedReadsSavesAndDiscardsKeepTheFormOpen) {
  drafts->failReads = true;
  EntityForm* form = showDialog(groupConfig(kTitle, EntityFormMode::dialog));
  EXPECT_TRUE(form->readFailed());
  EXPECT_FALSE(form->field()->isEnabled());
  EXPECT_TRUE(unsaved);
  auto* retryRead = shown<DvButton>(QStringLiteral("entity-form-retry-read"));
  ASSERT_NE(retryRead, nullptr);
  EXPECT_EQ(controller->error, QStringLiteral("No se pudo leer el borrador local."));
  drafts->failReads = false;
  retryRead->activate();
  ASSERT_TRUE(waitUntil([&] { return !form->restoring() && !form->readFailed(); }));
  settle();
  EXPECT_TRUE(form->field()->isEnabled());

  drafts->failWrites = true;
  typeInto(form, QStringLiteral("x"));
  waitSaved(form);
  EXPECT_TRUE(form->saveFailed());
  EXPECT_NE(shown(QStringLiteral("entity-form-save-failed")), nullptr);
  EXPECT_FALSE(enabled(form->findChild<DvButton*>(QStringLiteral("entity-form-submit"))));
  form->requestClose();
  ASSERT_TRUE(waitUntil([&] { return shown(QStringLiteral("entity-form-question")) != nullptr; }));
  EXPECT_EQ(shown(QStringLiteral("entity-form-question-keep")), nullptr) << "nothing saved to keep";
  answer("stay");
  drafts->failWrites = false;
  shown<DvButton>(QStringLiteral("entity-form-retry-save"))->activate();
  waitSaved(form);
  EXPECT_FALSE(form->saveFailed());

  drafts->failWrites = true;
  form->requestClose();
  answer("discard");
  ASSERT_TRUE(waitUntil([&] { return !form->closing(); }));
  EXPECT_FALSE(dialogClosed) << "a discard that failed keeps the form";
  EXPECT_EQ(controller->error, QStringLiteral("No se pudo descartar el borrador local."));
}

TEST_F(EntityFormTest, WithoutDraftAccessOnlyTheNoticeShows) {
  EntityFormConfig config = groupConfig(kTitle, EntityFormMode::card);
  config.id = QStringLiteral("grupo-ajeno");
  EntityForm* form = place(std::move(config));
  EXPECT_NE(shown(QStringLiteral("entity-form-no-access")), nullptr);
  EXPECT_FALSE(form->field()->isVisible());
  form->requestClose();
  ASSERT_TRUE(waitUntil([&] { return closes == 1; })) << "closing does not ask";
}

}  // namespace
}  // namespace dravel::test
