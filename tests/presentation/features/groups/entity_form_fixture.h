// Entity forms on a controller signed in against the local workspace server,
// over the real encrypted store behind a wrapper that can fail or hold the
// writes and reads of the drafts record.
#pragma once

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>

#include <QCoroTimer>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>
#include <deque>
#include <functional>

#include "app/models/base/errors.h"
#include "app/presentation/features/groups/entity_form.h"
#include "app/ui/controls/dv_button.h"
#include "app/ui/controls/dv_text_field.h"
#include "app/ui/foundation/dv_environment.h"
#include "app/ui/foundation/dv_motion.h"
#include "app/ui/overlays/dv_overlay.h"
#include "tests/state/controller/controller_fixture.h"
#include "tests/state/controller/draft_store.h"

namespace dravel::test {

class EntityFormFixture : public ControllerFixture {
 public:
  void SetUp() override {
    ControllerFixture::SetUp();
    drafts = std::make_shared<DraftStore>(store);
    controller = start();
    host = std::make_unique<QWidget>();
    DvEnvironment::attach(host.get()).setReducedMotion(true);
    new QVBoxLayout(host.get());
    host->resize(1280, 800);
    host->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));
  }
  void TearDown() override {
    host.reset();
    controller.reset();
  }

  // A controller over the wrapped store, signed in as after a start.
  std::unique_ptr<DravelController> start() {
    DravelControllerOptions options;
    options.workspaceOrigin = origin;
    options.workspaceStore = drafts;
    options.clock = &clock;
    auto made = std::make_unique<DravelController>(makeRepository(), std::move(options));
    await(made->login(kAnaEmail, kAnaPassword));
    EXPECT_EQ(made->phase, DravelPhase::ready);
    return made;
  }

  [[nodiscard]] const TaskGroup& group() const { return *controller->groups.byId(groupId(0)); }

  // A group form of `field` over the first group, with submits recorded.
  [[nodiscard]] EntityFormConfig groupConfig(const char* field, EntityFormMode mode) {
    EntityFormConfig config;
    config.kind = QStringLiteral("group");
    config.id = group().id;
    config.title = QStringLiteral("Editar");
    config.field = QString::fromUtf8(field);
    config.initialValue = config.field == QString::fromUtf8(EntityForm::kGroupTitleField)
                              ? group().title
                              : group().description.value_or(QString());
    config.base = Json{{"id", json::toStd(group().id)}, {"updatedAt", "2026-01-01T00:00:00.000Z"}};
    config.mode = mode;
    config.onSubmit = [this](QString value, Json base) -> QCoro::Task<bool> {
      submitted.push_back({value, base});
      co_return submitAnswer;
    };
    config.onClose = [this] { ++closes; };
    config.onUnsavedChanged = [this](bool unsaved) { this->unsaved = unsaved; };
    return config;
  }

  // The form in the host's layout, once its draft is read.
  EntityForm* place(EntityFormConfig config) {
    auto* form = new EntityForm(*controller, std::move(config));
    host->layout()->addWidget(form);
    form->show();
    EXPECT_TRUE(waitUntil([&] { return !form->restoring(); }));
    settle();
    return form;
  }

  // The form as a dialog over the host; `closed` is set once it is gone.
  EntityForm* showDialog(EntityFormConfig config) {
    dialogClosed = false;
    const auto run = [](EntityFormFixture* self, QWidget* context, DravelController& c,
                        EntityFormConfig config) -> QCoro::Task<> {
      co_await showEntityFormDialog(context, c, std::move(config));
      self->dialogClosed = true;
    };
    dialogTask.emplace(run(this, host.get(), *controller, std::move(config)));
    settle();
    EntityForm* form = restoredForm();
    settle();
    return form;
  }
  // The shown form once its draft is read: its field takes no keys before
  // (the secure store's read takes its time on a loaded machine).
  [[nodiscard]] EntityForm* restoredForm() const {
    EntityForm* form = nullptr;
    EXPECT_TRUE(waitUntil([&] {
      form = shownForm();
      return form != nullptr && !form->restoring();
    })) << (form ? "the draft was never read" : "no form shown");
    return form;
  }
  [[nodiscard]] EntityForm* shownForm() const {
    for (auto* form : host->findChildren<EntityForm*>())
      if (form->isVisible()) return form;
    return nullptr;
  }

  // Typed at the end of the text.
  static void typeInto(EntityForm* form, const QString& text) {
    QTest::keyClick(form->field()->editor(), Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(form->field()->editor(), text);
  }
  // Put in as one edit, as a paste is: a long text typed key by key would
  // queue a draft write per key on the secure store.
  static void pasteInto(EntityForm* form, const QString& text) {
    if (QLineEdit* line = form->field()->lineEdit()) {
      line->end(false);
      line->insert(text);
    } else if (QPlainTextEdit* multi = form->field()->textEdit()) {
      multi->moveCursor(QTextCursor::End);
      multi->insertPlainText(text);
    }
  }
  static void clearField(EntityForm* form) {
    QWidget* editor = form->field()->editor();
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(editor, Qt::Key_Backspace);
  }
  static void waitSaved(EntityForm* form) {
    EXPECT_TRUE(waitUntil([&] { return form->pendingSaves() == 0; }));
    settle();
  }
  template <typename T = QWidget>
  [[nodiscard]] T* shown(const QString& key) const {
    for (T* widget : host->findChildren<T*>(key))
      if (widget->isVisible()) return widget;
    return nullptr;
  }
  static bool enabled(DvButton* button) { return button && button->interactive(); }
  [[nodiscard]] std::optional<Json> storedDraft(const QString& kind, const QString& id) {
    return await(controller->getEntityFormDraft(kind, id));
  }
  static void settle() {
    for (int i = 0; i < 6; ++i) QCoreApplication::processEvents();
  }
  // Presses the question's button whose key ends in `answer` ("stay", "keep", "discard").
  void answer(const char* which) {
    ASSERT_TRUE(waitUntil([&] { return shown(QStringLiteral("entity-form-question")) != nullptr; }));
    auto* button = shown<DvButton>(QStringLiteral("entity-form-question-") + QString::fromUtf8(which));
    ASSERT_NE(button, nullptr);
    button->activate();
    settle();
  }

  std::shared_ptr<DraftStore> drafts;
  std::unique_ptr<DravelController> controller;
  std::unique_ptr<QWidget> host;
  std::vector<std::pair<QString, Json>> submitted;
  bool submitAnswer = true;
  int closes = 0;
  bool unsaved = false;
  bool dialogClosed = false;
  std::optional<QCoro::Task<>> dialogTask;
};

}  // namespace dravel::test
