// The group and sprint dialogs, the icon and colour pickers, the entity state
// control and the deletion, against the local workspace server.
#include <gtest/gtest.h>

#include <functional>

#include "app/presentation/features/groups/entity_state_control.h"
#include "app/presentation/features/groups/group_forms.h"
#include "app/presentation/view_support.h"
#include "app/ui/controls/dv_combo_row.h"
#include "app/ui/controls/dv_label.h"
#include "app/ui/overlays/dv_dialog.h"
#include "app/ui/overlays/dv_toast.h"
#include "tests/presentation/features/groups/entity_form_fixture.h"

namespace dravel::test {
namespace {

class GroupDialogsTest : public EntityFormFixture {
 protected:
  [[nodiscard]] const Sprint& sprint() const {
    return *controller->sprints.find([&](const Sprint& s) { return s.groupId == group().id; });
  }
  void run(QCoro::Task<> task) {
    running.push_back(std::move(task));
    settle();
  }
  // Chooses the row of a choice dialog whose id is `id`.
  void choose(const QString& id) {
    ASSERT_TRUE(waitUntil([&] {
      for (auto* row : host->findChildren<DvComboRow*>())
        if (row->isVisible() && row->item().id == id) return true;
      return false;
    }));
    for (auto* row : host->findChildren<DvComboRow*>()) {
      if (row->isVisible() && row->item().id == id) {
        row->activate();
        break;
      }
    }
    settle();
  }
  [[nodiscard]] std::optional<Json> lastBody(const QByteArray& method, const QString& path) const {
    const auto sent = server.requestsTo(method, path);
    if (sent.isEmpty()) return std::nullopt;
    return sent.last().json();
  }
  std::vector<QCoro::Task<>> running;
};

TEST_F(GroupDialogsTest, RemovingAnIconOrAColourSendsAnEmptyText) {
  const QString sprintPath = QStringLiteral("/api/sprints/") + sprint().id;
  run(pickSprintIcon(host.get(), *controller, sprint(), {}));
  choose(QString());
  ASSERT_TRUE(waitUntil([&] { return lastBody("PUT", sprintPath).has_value(); }));
  EXPECT_EQ(lastBody("PUT", sprintPath)->value("icon", Json()), Json("")) << "not a missing field";
  ASSERT_TRUE(waitUntil([&] { return !controller->guardedActionInFlight; }));

  const QString groupPath = QStringLiteral("/api/groups/") + group().id;
  run(pickGroupColor(host.get(), *controller, group(), {}));
  choose(QString());
  ASSERT_TRUE(waitUntil([&] { return lastBody("PUT", groupPath).has_value(); }));
  EXPECT_EQ(lastBody("PUT", groupPath)->value("color", Json()), Json(""));
  ASSERT_TRUE(waitUntil([&] { return !controller->guardedActionInFlight; }));

  run(pickGroupColor(host.get(), *controller, group(), {}));
  choose(QStringLiteral("#10B981"));
  ASSERT_TRUE(waitUntil([&] { return server.requestsTo("PUT", groupPath).size() == 2; }));
  EXPECT_EQ(lastBody("PUT", groupPath)->value("color", Json()), Json("#10B981"));
}

TEST_F(GroupDialogsTest, ARenameFromARestoredDraftExpectsTheDraftsVersion) {
  const Sprint before = sprint();
  ASSERT_TRUE(before.updatedAt.has_value());
  ASSERT_TRUE(await(controller->saveEntityFormDraft(
      QStringLiteral("sprint"), before.id, Json{{"field", "Nombre del sprint"}, {"value", "Renombrado"}},
      sprintBase(before))));
  // Someone else changes the sprint meanwhile.
  server.collection(QStringLiteral("sprints"))[json::toStd(before.id)]["updatedAt"] =
      "2030-01-01T00:00:00.000Z";
  await(controller->refresh());
  ASSERT_EQ(sprint().updatedAt, QStringLiteral("2030-01-01T00:00:00.000Z"));

  run(showSprintForm(host.get(), *controller, group(), sprint(), {}));
  EntityForm* form = restoredForm();
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->text(), QStringLiteral("Renombrado"));
  EXPECT_EQ(form->objectName(), QStringLiteral("focus-sprint-form-") + before.id);
  server.clearRequests();
  form->submit();
  const QString path = QStringLiteral("/api/sprints/") + before.id;
  ASSERT_TRUE(waitUntil([&] { return lastBody("PUT", path).has_value(); }));
  EXPECT_EQ(*lastBody("PUT", path),
            (Json{{"name", "Renombrado"}, {"expectedUpdatedAt", json::toStd(*before.updatedAt)}}));
}

TEST_F(GroupDialogsTest, TheGroupDialogsSendOnlyTheirFieldAndAnEmptyDescriptionClearsIt) {
  run(showGroupFormDialog(host.get(), *controller, group(), true, {}));
  EntityForm* form = restoredForm();
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->objectName(), QStringLiteral("focus-group-form-%1-true").arg(group().id));
  clearField(form);
  waitSaved(form);
  auto* submit = form->findChild<DvButton*>(QStringLiteral("entity-form-submit"));
  ASSERT_TRUE(enabled(submit));
  submit->activate();
  const QString path = QStringLiteral("/api/groups/") + group().id;
  ASSERT_TRUE(waitUntil([&] { return lastBody("PUT", path).has_value(); }));
  EXPECT_EQ(lastBody("PUT", path)->value("description", Json()), Json(""));
  EXPECT_FALSE(lastBody("PUT", path)->contains("title"));
  ASSERT_TRUE(waitUntil([&] { return shownForm() == nullptr; })) << "the dialog closes after the write";

  run(showGroupFormDialog(host.get(), *controller, group(), false, {}));
  form = restoredForm();
  ASSERT_NE(form, nullptr);
  clearField(form);
  waitSaved(form);
  EXPECT_FALSE(enabled(form->findChild<DvButton*>(QStringLiteral("entity-form-submit")))) << "no empty title";
}

TEST_F(GroupDialogsTest, ANewSprintIsCreatedAndANameTooLongIsRefused) {
  run(showSprintForm(host.get(), *controller, group(), std::nullopt, {}));
  EntityForm* form = restoredForm();
  ASSERT_NE(form, nullptr);
  EXPECT_NE(shown(QStringLiteral("entity-form-intro")), nullptr);
  pasteInto(form, QString(101, QLatin1Char('s')));
  waitSaved(form);
  form->submit();
  ASSERT_TRUE(waitUntil([&] { return !form->submitting(); }));
  EXPECT_EQ(controller->error, QStringLiteral("No hay permiso o datos confirmados para esta acción."));
  EXPECT_NE(shownForm(), nullptr) << "a refused write keeps the dialog and the text";
  QTest::keyClick(form->field()->editor(), Qt::Key_Backspace);
  waitSaved(form);
  form->submit();
  ASSERT_TRUE(waitUntil([&] { return shownForm() == nullptr; }));
  EXPECT_TRUE(
      controller->sprints.find([](const Sprint& s) { return s.name == QString(100, QLatin1Char('s')); }));
}

TEST_F(GroupDialogsTest, TheStateControlOpensAMenuFrom800AndASheetBelow) {
  for (const int width : {799, 800}) {
    SCOPED_TRACE(width);
    host->resize(width, 800);
    settle();
    auto* control = new EntityStateControl(*controller, QStringLiteral("group"), group().id, group().title);
    host->layout()->addWidget(control);
    settle();
    ASSERT_TRUE(control->isVisible());
    ASSERT_TRUE(control->changeAllowed());
    control->activate();
    settle();
    EXPECT_EQ(shown(QStringLiteral("entity-state-sheet")) != nullptr, width < 800);
    EXPECT_EQ(host->findChild<DvRoute*>(QStringLiteral("entity-state-menu")) != nullptr, width >= 800);
    dvCloseRoutesAboveFirst(host.get());
    settle();
    delete control;
  }
}

TEST_F(GroupDialogsTest, TheSheetCaptionsTheCategoriesOnlyForACatalogue) {
  host->resize(600, 800);
  auto* control = new EntityStateControl(*controller, QStringLiteral("group"), group().id, group().title);
  host->layout()->addWidget(control);
  const RowList<CustomStatus> catalogue = controller->statuses;
  const std::vector<std::pair<RowList<CustomStatus>, int>> cases = {
      {RowList<CustomStatus>(), 0},
      {RowList<CustomStatus>::of({catalogue[0]}), 3},
  };
  for (const auto& [statuses, captions] : cases) {
    controller->statuses = statuses;
    emit controller->changed();
    settle();
    control->activate();
    settle();
    int shownCaptions = 0;
    for (auto* label : host->findChildren<DvLabel*>())
      if (label->isVisible() && label->objectName().startsWith(QStringLiteral("entity-state-caption-")))
        ++shownCaptions;
    EXPECT_EQ(shownCaptions, captions) << statuses.size() << " statuses";
    dvCloseRoutesAboveFirst(host.get());
    settle();
  }
}

TEST_F(GroupDialogsTest, AChosenStateIsWrittenAndAVanishedEntityDrawsNothing) {
  auto* control = new EntityStateControl(*controller, QStringLiteral("group"), group().id, group().title);
  host->layout()->addWidget(control);
  settle();
  const QString path = QStringLiteral("/api/groups/") + group().id + QStringLiteral("/state");
  run(control->apply(QStringLiteral("completed"), std::nullopt));
  ASSERT_TRUE(waitUntil([&] { return lastBody("POST", path).has_value(); }));
  EXPECT_EQ(lastBody("POST", path)->value("status", Json()), Json("completed"));
  ASSERT_TRUE(waitUntil([&] { return control->label() == QStringLiteral("Completada"); }));

  auto* missing =
      new EntityStateControl(*controller, QStringLiteral("sprint"), QStringLiteral("nada"), QString());
  host->layout()->addWidget(missing);
  settle();
  EXPECT_FALSE(missing->isVisible());
  EXPECT_EQ(missing->sizeHint(), QSize(0, 0));
  const QString id = group().id;
  controller->groups = RowList<TaskGroup>::of({});
  emit controller->changed();
  settle();
  EXPECT_FALSE(control->isVisible()) << "not a disabled badge: nothing";
  EXPECT_FALSE(control->present());
}

// The control follows what it shows (its sprint's row, the statuses, whether
// it may change) and asks for no sync when a change touches other rows.
TEST_F(GroupDialogsTest, TheStateControlSyncsOnlyWhenWhatItShowsChanged) {
  auto* control = new EntityStateControl(*controller, QStringLiteral("sprint"), sprint().id, sprint().name);
  host->layout()->addWidget(control);
  settle();
  ASSERT_TRUE(control->changeAllowed());
  ASSERT_FALSE(controller->tasks.empty());
  auto* scheduler = control->findChild<SyncScheduler*>();
  ASSERT_NE(scheduler, nullptr);
  struct Syncs : QObject {
    int count = 0;
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() == QEvent::MetaCall) ++count;
      return false;
    }
  } syncs;
  scheduler->installEventFilter(&syncs);
  const QString id = sprint().id;
  const auto replaceSprint = [&](const std::function<void(Sprint&)>& change) {
    for (std::size_t i = 0; i < controller->sprints.size(); ++i)
      if (controller->sprints[i].id == id) {
        Sprint now = controller->sprints[i];
        change(now);
        controller->sprints = controller->sprints.replaced(i, now);
      }
  };
  struct Step {
    const char* what;
    std::function<void()> change;
    bool synced;
    QString label;
    bool allowed;
  };
  const std::vector<Step> steps = {
      {"a task renamed",
       [&] {
         TaskItem task = controller->tasks[0];
         task.title = QStringLiteral("Otro título");
         controller->tasks = controller->tasks.replaced(0, task);
       },
       false, QStringLiteral("Pendiente"), true},
      {"the sprint renamed elsewhere", [&] { replaceSprint([](Sprint& s) { s.name = QStringLiteral("Otro"); }); },
       true, QStringLiteral("Pendiente"), true},
      {"the sprint completed", [&] { replaceSprint([](Sprint& s) { s.status = QStringLiteral("completed"); }); },
       true, QStringLiteral("Completada"), true},
      {"a guarded action running", [&] { controller->guardedActionInFlight = true; }, true,
       QStringLiteral("Completada"), false},
      {"the guarded action over", [&] { controller->guardedActionInFlight = false; }, true,
       QStringLiteral("Completada"), true},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    syncs.count = 0;
    step.change();
    emit controller->changed();
    settle();
    EXPECT_EQ(syncs.count > 0, step.synced);
    EXPECT_EQ(control->label(), step.label);
    EXPECT_EQ(control->changeAllowed(), step.allowed);
  }
}

TEST_F(GroupDialogsTest, TheDeleteDialogFollowsTheController) {
  const Sprint target = sprint();
  run(deleteEntity(host.get(), *controller, std::nullopt, target, {}));
  auto* card = shown<DvDialog>(QStringLiteral("entity-delete-card"));
  ASSERT_NE(card, nullptr);
  EXPECT_EQ(card->title(), QStringLiteral("Eliminar sprint"));
  EXPECT_EQ(shown<DvLabel>(QStringLiteral("entity-delete-text"))->text(),
            QStringLiteral("Se eliminará el sprint «") + target.name + QStringLiteral("»."));
  EXPECT_TRUE(enabled(shown<DvButton>(QStringLiteral("entity-delete-confirm"))));
  controller->guardedActionInFlight = true;
  emit controller->changed();
  settle();
  EXPECT_FALSE(enabled(shown<DvButton>(QStringLiteral("entity-delete-confirm"))))
      << "not while a guarded action runs";
  controller->guardedActionInFlight = false;
  controller->sprints = RowList<Sprint>::of({});
  emit controller->changed();
  settle();
  card = shown<DvDialog>(QStringLiteral("entity-delete-card"));
  ASSERT_NE(card, nullptr);
  EXPECT_EQ(card->title(), QStringLiteral("Acceso no disponible"));
  EXPECT_EQ(shown<DvLabel>(QStringLiteral("entity-delete-text"))->text(),
            QStringLiteral("Este recurso ya no está disponible."));
  EXPECT_EQ(shown(QStringLiteral("entity-delete-confirm")), nullptr) << "only \"Cancelar\"";
  shown<DvButton>(QStringLiteral("entity-delete-cancel"))->activate();
  settle();
  EXPECT_EQ(shown(QStringLiteral("entity-delete-card")), nullptr);
  EXPECT_TRUE(server.requestsTo("DELETE", QStringLiteral("/api/sprints/") + target.id).isEmpty());
}

TEST_F(GroupDialogsTest, AConfirmedDeletionDeletesAndARefusedOneShowsTheToast) {
  const TaskGroup target = group();
  server.fail("DELETE", QStringLiteral("/api/groups/:id"),
              Fault{.answer = HttpAnswer::error(400, QStringLiteral("Solicitud rechazada")), .times = 1});
  for (const bool refused : {true, false}) {
    SCOPED_TRACE(refused);
    run(deleteEntity(host.get(), *controller,
                     controller->groups.byId(target.id)
                         ? std::optional<TaskGroup>(*controller->groups.byId(target.id))
                         : std::nullopt,
                     std::nullopt, {}));
    auto* confirm = shown<DvButton>(QStringLiteral("entity-delete-confirm"));
    ASSERT_NE(confirm, nullptr);
    confirm->activate();
    if (refused) {
      ASSERT_TRUE(waitUntil([&] { return DvToast::current(host.get()) != nullptr; }));
      EXPECT_EQ(DvToast::current(host.get())->message(), controller->error.value_or(QString()));
      EXPECT_TRUE(controller->groups.byId(target.id)) << "the group stays";
    } else {
      ASSERT_TRUE(waitUntil([&] { return controller->groups.byId(target.id) == nullptr; }));
    }
  }
}

}  // namespace
}  // namespace dravel::test
