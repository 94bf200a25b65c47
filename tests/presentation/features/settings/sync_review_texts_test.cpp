// The cards and lines of the sync review as the controller's state gives them.
#include "app/presentation/features/settings/sync/sync_review_texts.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <functional>

#include "app/presentation/features/settings/sync/sync_review_cards.h"
#include "tests/state/controller/controller_fixture.h"

namespace dravel::test {
namespace {

PendingOperation action(QString resourceId, QString path, QString method, Json patch,
                        Json base = Json::object()) {
  PendingOperation op;
  op.id = QStringLiteral("op-") + resourceId;
  op.resourceId = std::move(resourceId);
  op.kind = PendingKind::action;
  op.patch = std::move(patch);
  op.base = std::move(base);
  op.base["path"] = path.toStdString();
  op.base["method"] = method.toStdString();
  op.phase = PendingPhase::uncertain;
  return op;
}

PendingOperation change(PendingKind kind, QString resourceId, PendingPhase phase, Json patch) {
  PendingOperation op;
  op.id = QStringLiteral("op-") + resourceId;
  op.resourceId = std::move(resourceId);
  op.kind = kind;
  op.patch = std::move(patch);
  op.phase = phase;
  return op;
}

TaskGroup group(QString id, QString owner, QString title) {
  TaskGroup g;
  g.id = std::move(id);
  g.userId = std::move(owner);
  g.title = std::move(title);
  return g;
}

CustomStatus status(QString id, QString owner, QString category, QString name) {
  CustomStatus s;
  s.id = std::move(id);
  s.userId = std::move(owner);
  s.category = std::move(category);
  s.name = std::move(name);
  return s;
}

class SyncReviewTextsTest : public ControllerFixture {
 protected:
  void SetUp() override {
    ControllerFixture::SetUp();
    controller = signedIn();
    const QString me = controller->user->id;
    TaskGroup mine = group(QStringLiteral("g1"), me, QStringLiteral("Lanzamiento"));
    mine.status = QStringLiteral("in_progress");
    TaskGroup done = group(QStringLiteral("g2"), QStringLiteral("otro"), QStringLiteral("Cerrado"));
    done.completed = true;
    controller->groups = RowList<TaskGroup>::of({mine, done});
    TaskDocument doc;
    doc.id = QStringLiteral("d1");
    doc.title = QStringLiteral("Acta");
    controller->documents = RowList<TaskDocument>::of({doc});
    Sprint sprint;
    sprint.id = QStringLiteral("s1");
    sprint.name = QStringLiteral("Semana 3");
    sprint.userId = me;
    controller->sprints = RowList<Sprint>::of({sprint});
    controller->statuses = RowList<CustomStatus>::of(
        {status(QStringLiteral("cs-mine"), me, QStringLiteral("in_progress"), QStringLiteral("Diseño")),
         status(QStringLiteral("cs-other"), QStringLiteral("otro"), QStringLiteral("in_progress"),
                QStringLiteral("Ajeno"))});
    TaskItem task;
    task.id = QStringLiteral("t1");
    task.title = QStringLiteral("Comprar");
    task.groupId = QStringLiteral("g1");
    controller->tasks = RowList<TaskItem>::of({task});
    controller->reviewRefreshDone = false;
    controller->refreshing = false;
    controller->workflowReviewReady = false;
  }
  void TearDown() override { controller.reset(); }

  std::unique_ptr<DravelController> controller;
};

struct CardCase {
  const char* name;
  std::function<PendingOperation()> op;
  std::function<void(DravelController&)> set;
  bool action;
  SyncCardKind kind;
  const char* heading;
  const char* shownName;
  const char* button;
  bool enabled = true;
};

void PrintTo(const CardCase& c, std::ostream* os) { *os << c.name; }

class CardCases : public SyncReviewTextsTest, public ::testing::WithParamInterface<CardCase> {};

TEST_P(CardCases, HeadingNameAndButtonFollowTheOperation) {
  const CardCase& c = GetParam();
  if (c.set) c.set(*controller);
  const PendingOperation op = c.op();
  EXPECT_EQ(syncCardKind(op, c.action), c.kind);
  const SyncCardModel model = syncCardModel(*controller, op, c.action);
  EXPECT_EQ(model.kind, c.kind);
  EXPECT_EQ(model.heading, QString::fromUtf8(c.heading));
  EXPECT_EQ(model.name, QString::fromUtf8(c.shownName));
  if (*c.button == 0) {
    EXPECT_TRUE(model.buttons.empty());
  } else {
    ASSERT_FALSE(model.buttons.empty());
    EXPECT_EQ(model.buttons.front().label, QString::fromUtf8(c.button));
    EXPECT_EQ(model.buttons.front().enabled, c.enabled);
  }
}

const auto ready = [](DravelController& c) { c.reviewRefreshDone = true; };

INSTANTIATE_TEST_SUITE_P(
    Table, CardCases,
    ::testing::Values(
        CardCase{"focus_time",
                 [] {
                   return action(QStringLiteral("focus-time:g1:t1"), QStringLiteral("/api/tasks/t1/time"),
                                 QStringLiteral("POST"), Json::object(),
                                 Json{{"focusGroupId", "g1"}, {"deltaMs", 65000}});
                 },
                 {},
                 true,
                 SyncCardKind::focusTime,
                 "Tiempo de enfoque por revisar",
                 "",
                 "Revisar tiempo de enfoque"},
        CardCase{"schedule",
                 [] {
                   return action(QStringLiteral("schedule:t1"), QStringLiteral("/api/tasks/t1/schedule"),
                                 QStringLiteral("PUT"), Json::object());
                 },
                 {},
                 true,
                 SyncCardKind::schedule,
                 "",
                 "",
                 ""},
        CardCase{"schedule_key_without_schedule_path_is_structure",
                 [] {
                   return action(QStringLiteral("schedule:t1"), QStringLiteral("/api/tasks/t1"),
                                 QStringLiteral("PUT"), Json::object());
                 },
                 {},
                 true,
                 SyncCardKind::structure,
                 "Cambio de tarjetas por revisar",
                 "Recurso no disponible",
                 "Actualizar y revisar"},
        CardCase{"tag_before_refresh",
                 [] {
                   return action(QStringLiteral("create-tag"), QStringLiteral("/api/tags"),
                                 QStringLiteral("POST"), Json{{"name", "Urgente"}, {"color", "#ff0000"}});
                 },
                 {},
                 true,
                 SyncCardKind::tagCreation,
                 "Creación de etiqueta por revisar",
                 "",
                 "Actualizar catálogo"},
        CardCase{"tag_while_refreshing",
                 [] {
                   return action(QStringLiteral("create-tag"), QStringLiteral("/api/tags"),
                                 QStringLiteral("POST"), Json{{"name", "Urgente"}});
                 },
                 [](DravelController& c) { c.refreshing = true; }, true, SyncCardKind::tagCreation,
                 "Creación de etiqueta por revisar", "", "Actualizar catálogo", false},
        CardCase{"tag_after_refresh",
                 [] {
                   return action(QStringLiteral("create-tag"), QStringLiteral("/api/tags"),
                                 QStringLiteral("POST"), Json{{"name", "Urgente"}});
                 },
                 ready, true, SyncCardKind::tagCreation, "Creación de etiqueta por revisar", "",
                 "Ya revisé el catálogo"},
        CardCase{"tag_offline_has_no_comparison",
                 [] {
                   return action(QStringLiteral("create-tag"), QStringLiteral("/api/tags"),
                                 QStringLiteral("POST"), Json{{"name", "Urgente"}});
                 },
                 [](DravelController& c) {
                   c.reviewRefreshDone = true;
                   c.offline = true;
                 },
                 true, SyncCardKind::tagCreation, "Creación de etiqueta por revisar", "",
                 "Actualizar catálogo"},
        CardCase{"task_creation",
                 [] {
                   return action(QStringLiteral("create-task"), QStringLiteral("/api/tasks"),
                                 QStringLiteral("POST"), Json{{"title", "Comprar"}, {"groupId", "g1"}});
                 },
                 {},
                 true,
                 SyncCardKind::taskCreation,
                 "Creación de tarea por revisar",
                 "Comprar",
                 "Actualizar y revisar"},
        CardCase{"task_creation_untitled_after_refresh",
                 [] {
                   return action(QStringLiteral("create-task"), QStringLiteral("/api/tasks"),
                                 QStringLiteral("POST"), Json::object());
                 },
                 ready, true, SyncCardKind::taskCreation, "Creación de tarea por revisar", "Tarea sin título",
                 "Ya revisé; permitir otro intento"},
        CardCase{"flashcard_review",
                 [] {
                   return action(QStringLiteral("card-9"), QStringLiteral("/api/flashcards"),
                                 QStringLiteral("POST"), Json{{"action", "review"}, {"grade", 5}});
                 },
                 {},
                 true,
                 SyncCardKind::flashcardReview,
                 "Repaso de tarjeta por revisar",
                 "Tarjeta no disponible",
                 "Actualizar y revisar"},
        CardCase{"flashcard_other_action_is_cards_structure",
                 [] {
                   return action(QStringLiteral("deck:1"), QStringLiteral("/api/flashcards"),
                                 QStringLiteral("POST"), Json{{"action", "createDeck"}});
                 },
                 {},
                 true,
                 SyncCardKind::structure,
                 "Creación de tarjetas por revisar",
                 "Recurso no disponible",
                 "Actualizar y revisar"},
        CardCase{"column_put",
                 [] {
                   return action(QStringLiteral("column:c1"), QStringLiteral("/api/columns/c1"),
                                 QStringLiteral("PUT"), Json{{"title", "Hoy"}});
                 },
                 {},
                 true,
                 SyncCardKind::structure,
                 "Cambio de tarjetas por revisar",
                 "Recurso no disponible",
                 "Actualizar y revisar"},
        CardCase{"document_delete",
                 [] {
                   return action(QStringLiteral("document:d1"), QStringLiteral("/api/documents/d1"),
                                 QStringLiteral("DELETE"), Json::object());
                 },
                 {},
                 true,
                 SyncCardKind::structure,
                 "Eliminación de documento por revisar",
                 "Acta",
                 "Actualizar y revisar"},
        CardCase{"document_create_in_own_group",
                 [] {
                   return action(QStringLiteral("create-document"), QStringLiteral("/api/documents"),
                                 QStringLiteral("POST"), Json{{"title", "Plan"}, {"linkedGroupIds", {"g1"}}});
                 },
                 {},
                 true,
                 SyncCardKind::structure,
                 "Creación de documento por revisar",
                 "Plan",
                 "Actualizar y revisar"},
        CardCase{"document_create_in_foreign_group",
                 [] {
                   return action(QStringLiteral("create-document"), QStringLiteral("/api/documents"),
                                 QStringLiteral("POST"), Json{{"title", "Plan"}, {"linkedGroupIds", {"g2"}}});
                 },
                 {},
                 true,
                 SyncCardKind::structure,
                 "Creación de documento por revisar",
                 "Recurso no disponible",
                 "Actualizar y revisar"},
        CardCase{"group_create",
                 [] {
                   return action(QStringLiteral("create-group"), QStringLiteral("/api/groups"),
                                 QStringLiteral("POST"), Json{{"title", "Nuevo"}});
                 },
                 {},
                 true,
                 SyncCardKind::structure,
                 "Creación de grupo por revisar",
                 "Nuevo",
                 "Actualizar y revisar"},
        CardCase{"group_state_change",
                 [] {
                   return action(QStringLiteral("group:g1"), QStringLiteral("/api/groups/g1/state"),
                                 QStringLiteral("POST"), Json{{"status", "completed"}});
                 },
                 {},
                 true,
                 SyncCardKind::structure,
                 "Cambio de estado de grupo por revisar",
                 "Lanzamiento",
                 "Actualizar y revisar"},
        CardCase{"group_state_change_without_user_names_nothing",
                 [] {
                   return action(QStringLiteral("group:g1"), QStringLiteral("/api/groups/g1/state"),
                                 QStringLiteral("POST"), Json{{"status", "completed"}});
                 },
                 [](DravelController& c) { c.user.reset(); }, true, SyncCardKind::structure,
                 "Cambio de estado de grupo por revisar", "Recurso no disponible", "Actualizar y revisar"},
        CardCase{"sprint_put",
                 [] {
                   return action(QStringLiteral("sprint:s1"), QStringLiteral("/api/sprints/s1"),
                                 QStringLiteral("PUT"), Json{{"name", "Otra"}});
                 },
                 {},
                 true,
                 SyncCardKind::structure,
                 "Cambio de sprint por revisar",
                 "Semana 3",
                 "Actualizar y revisar"},
        CardCase{"workflow_add_before_check",
                 [] {
                   return action(QStringLiteral("workflow"), QStringLiteral("/api/workflow/native"),
                                 QStringLiteral("POST"), Json{{"action", "add"}});
                 },
                 ready, true, SyncCardKind::structure, "Adición de flujo de trabajo por revisar",
                 "Flujo personal", "Comprobar flujo actual"},
        CardCase{"workflow_check_offline_is_disabled",
                 [] {
                   return action(QStringLiteral("workflow"), QStringLiteral("/api/workflow/native"),
                                 QStringLiteral("POST"), Json{{"action", "remove"}});
                 },
                 [](DravelController& c) {
                   c.reviewRefreshDone = true;
                   c.offline = true;
                 },
                 true, SyncCardKind::structure, "Retiro de flujo de trabajo por revisar", "Flujo personal",
                 "Comprobar flujo actual", false},
        CardCase{"workflow_move_verified",
                 [] {
                   return action(QStringLiteral("workflow"), QStringLiteral("/api/workflow/native"),
                                 QStringLiteral("POST"), Json{{"action", "move"}});
                 },
                 [](DravelController& c) {
                   c.reviewRefreshDone = true;
                   c.workflowReviewReady = true;
                 },
                 true, SyncCardKind::structure, "Orden de flujo de trabajo por revisar", "Flujo personal",
                 "Ya revisé; permitir otro intento"},
        CardCase{"workflow_clear",
                 [] {
                   return action(QStringLiteral("workflow"), QStringLiteral("/api/workflow/native"),
                                 QStringLiteral("POST"), Json{{"action", "clear"}});
                 },
                 {},
                 true,
                 SyncCardKind::structure,
                 "Limpieza de flujo de trabajo por revisar",
                 "Flujo personal",
                 "Actualizar y revisar"},
        CardCase{"workflow_other",
                 [] {
                   return action(QStringLiteral("workflow"), QStringLiteral("/api/workflow/native"),
                                 QStringLiteral("POST"), Json{{"action", "sort"}});
                 },
                 {},
                 true,
                 SyncCardKind::structure,
                 "Cambio de flujo de trabajo por revisar",
                 "Flujo personal",
                 "Actualizar y revisar"},
        CardCase{"denied_task",
                 [] {
                   return change(PendingKind::task, QStringLiteral("t1"), PendingPhase::denied,
                                 Json{{"title", "x"}});
                 },
                 {},
                 false,
                 SyncCardKind::denied,
                 "Acceso no disponible",
                 "",
                 "Reintentar"},
        CardCase{"parked_document",
                 [] {
                   return change(PendingKind::document, QStringLiteral("d1"), PendingPhase::parked,
                                 Json{{"content", "x"}});
                 },
                 {},
                 false,
                 SyncCardKind::denied,
                 "No se pudo sincronizar",
                 "",
                 "Reintentar"},
        CardCase{"conflict_task",
                 [] {
                   return change(PendingKind::task, QStringLiteral("t1"), PendingPhase::conflict,
                                 Json{{"title", "x"}});
                 },
                 {},
                 false,
                 SyncCardKind::conflict,
                 "Cambio de tarea pendiente",
                 "",
                 ""},
        CardCase{"sending_document",
                 [] {
                   return change(PendingKind::document, QStringLiteral("d1"), PendingPhase::sending,
                                 Json{{"content", "x"}});
                 },
                 {},
                 false,
                 SyncCardKind::pending,
                 "Cambio de documento pendiente",
                 "",
                 ""}),
    [](const auto& info) { return std::string(info.param.name); });

QStringList linesOf(const SyncCardModel& model) {
  QStringList out;
  for (const auto& line : model.lines) out << line.text;
  return out;
}

TEST_F(SyncReviewTextsTest, FocusTimeShowsItsDurationOnlyForAWholeNonNegativeCount) {
  const auto card = [&](Json delta) {
    Json base = Json{{"focusGroupId", "g1"}};
    if (!delta.is_null()) base["deltaMs"] = delta;
    return linesOf(
        syncCardModel(*controller,
                      action(QStringLiteral("focus-time:g1:t1"), QStringLiteral("/api/tasks/t1/time"),
                             QStringLiteral("POST"), Json::object(), base),
                      true));
  };
  EXPECT_EQ(card(Json(65000)).first(), QStringLiteral("Duración: 01:05"));
  EXPECT_EQ(card(Json(3723000)).first(), QStringLiteral("Duración: 1:02:03"));
  EXPECT_EQ(card(Json(0)).first(), QStringLiteral("Duración: 00:00"));
  for (const Json& odd : {Json(-1), Json(1.5), Json("60000"), Json()})
    EXPECT_FALSE(card(odd).first().startsWith(QStringLiteral("Duración"))) << odd.dump();
}

TEST_F(SyncReviewTextsTest, TaskCreationCountsVisibleTasksOfTheSameTitleAndGroupOnlyAfterARefresh) {
  const auto lines = [&](Json patch) {
    return linesOf(syncCardModel(
        *controller,
        action(QStringLiteral("create-task"), QStringLiteral("/api/tasks"), QStringLiteral("POST"), patch),
        true));
  };
  const Json same = Json{{"title", "Comprar"}, {"groupId", "g1"}};
  EXPECT_EQ(lines(same),
            (QStringList{QStringLiteral("Grupo: Lanzamiento"),
                         QStringLiteral(
                             "Revisa las tareas para detectar duplicados antes de permitir otro intento.")}));
  controller->reviewRefreshDone = true;
  EXPECT_EQ(lines(same)[1], QStringLiteral("1 tarea visible con el mismo título y grupo"));
  EXPECT_EQ(lines(Json{{"title", "Comprar"}, {"groupId", nullptr}})[0], QStringLiteral("Grupo: Sin grupo"));
  EXPECT_EQ(lines(Json{{"title", "Comprar"}})[1],
            QStringLiteral("0 tareas visibles con el mismo título y grupo"));
  EXPECT_EQ(lines(Json{{"title", "Comprar"}, {"groupId", "nadie"}})[0],
            QStringLiteral("Grupo: No disponible"));
}

TEST_F(SyncReviewTextsTest, GradesAreNamedAndAnythingElseIsSinDato) {
  const char* names[] = {"Otra vez", "Difícil", "Regular", "Bien", "Fácil"};
  for (int g = 0; g < 5; ++g) {
    const Json grade(g);
    EXPECT_EQ(gradeLabel(&grade), QString::fromUtf8(names[g]));
  }
  for (const Json& odd : {Json(5), Json(-1), Json("3"), Json(2.5)})
    EXPECT_EQ(gradeLabel(&odd), QStringLiteral("Sin dato"));
  EXPECT_EQ(gradeLabel(nullptr), QStringLiteral("Sin dato"));
  const SyncCardModel card =
      syncCardModel(*controller,
                    action(QStringLiteral("card-9"), QStringLiteral("/api/flashcards"),
                           QStringLiteral("POST"), Json{{"action", "review"}, {"grade", 5}}),
                    true);
  EXPECT_EQ(card.lines.front().text, QStringLiteral("Calificación enviada: Sin dato"));
}

TEST_F(SyncReviewTextsTest, TagCreationComparesTheOwnCatalogueByTrimmedLowerCasedName) {
  const QString me = controller->user->id;
  const auto tag = [](QString id, QString name, QString colour, std::optional<QString> owner) {
    FocusTag t;
    t.id = std::move(id);
    t.name = std::move(name);
    t.color = std::move(colour);
    t.userId = std::move(owner);
    return t;
  };
  controller->tags = RowList<FocusTag>::of(
      {tag(QStringLiteral("a"), QStringLiteral("  urgente "), QStringLiteral("#00ff00"), me),
       tag(QStringLiteral("b"), QStringLiteral("URGENTE"), QStringLiteral("rojo"), me),
       tag(QStringLiteral("c"), QStringLiteral("Urgente"), QStringLiteral("#0000ff"), QStringLiteral("otro")),
       tag(QStringLiteral("d"), QStringLiteral("Otra"), QStringLiteral("#0000ff"), me)});
  const PendingOperation op =
      action(QStringLiteral("create-tag"), QStringLiteral("/api/tags"), QStringLiteral("POST"),
             Json{{"name", "Urgente "}, {"color", "#12abEF"}});
  SyncCardModel card = syncCardModel(*controller, op, true);
  const auto keyed = [](const SyncCardModel& m, const QString& key) -> const SyncCardLine* {
    for (const auto& line : m.lines)
      if (line.key == key) return &line;
    return nullptr;
  };
  const SyncCardLine* requested = keyed(card, QStringLiteral("tag-review-requested-color"));
  ASSERT_TRUE(requested);
  EXPECT_EQ(requested->dotSize, 16);
  EXPECT_EQ(requested->dot, QColor(0x12, 0xab, 0xef));
  EXPECT_FALSE(keyed(card, QStringLiteral("tag-review-match-a")));
  EXPECT_TRUE(linesOf(card).contains(QStringLiteral("Cuenta: ") + controller->user->email));

  controller->reviewRefreshDone = true;
  card = syncCardModel(*controller, op, true);
  EXPECT_TRUE(linesOf(card).contains(QStringLiteral("Etiquetas con este nombre en tu catálogo:")));
  ASSERT_TRUE(keyed(card, QStringLiteral("tag-review-match-a")));
  EXPECT_EQ(keyed(card, QStringLiteral("tag-review-match-a"))->dotSize, 14);
  // A colour that is no "#rrggbb" paints faint.
  EXPECT_FALSE(keyed(card, QStringLiteral("tag-review-match-b"))->dot.isValid());
  EXPECT_FALSE(keyed(card, QStringLiteral("tag-review-match-c")));
  EXPECT_FALSE(keyed(card, QStringLiteral("tag-review-match-d")));

  controller->tagsError = QStringLiteral("falló");
  card = syncCardModel(*controller, op, true);
  EXPECT_TRUE(
      linesOf(card).contains(QStringLiteral("No se pudo actualizar el catálogo. Vuelve a intentarlo.")));
  EXPECT_FALSE(keyed(card, QStringLiteral("tag-review-match-a")));
  EXPECT_EQ(card.buttons.front().label, QStringLiteral("Actualizar catálogo"));

  controller->tagsError.reset();
  controller->tags = RowList<FocusTag>();
  card = syncCardModel(*controller, op, true);
  EXPECT_TRUE(linesOf(card).contains(QStringLiteral("No hay etiquetas con este nombre en tu catálogo.")));
  EXPECT_FALSE(syncHexColor(QStringLiteral("#12345")).isValid());
  EXPECT_FALSE(syncHexColor(QStringLiteral("#1234567")).isValid());
}

TEST_F(SyncReviewTextsTest, StateChangesNameTheRequestedAndCurrentStatus) {
  const auto lines = [&](Json patch, QString id = QStringLiteral("g1")) {
    return linesOf(syncCardModel(
        *controller,
        action(QStringLiteral("group:") + id, QStringLiteral("/api/groups/") + id + QStringLiteral("/state"),
               QStringLiteral("POST"), patch),
        true));
  };
  EXPECT_EQ(lines(Json{{"status", "in_progress"}, {"customStatusId", "cs-mine"}}).first(),
            QStringLiteral("Estado solicitado: Diseño"));
  // Someone else's status, and one of another category, are not shown by name.
  EXPECT_EQ(lines(Json{{"status", "in_progress"}, {"customStatusId", "cs-other"}}).first(),
            QStringLiteral("Estado solicitado: Estado personalizado no disponible"));
  EXPECT_EQ(lines(Json{{"status", "completed"}, {"customStatusId", "cs-mine"}}).first(),
            QStringLiteral("Estado solicitado: Estado personalizado no disponible"));
  EXPECT_EQ(lines(Json{{"status", "archived"}}).first(),
            QStringLiteral("Estado solicitado: Estado no disponible"));
  controller->reviewRefreshDone = true;
  EXPECT_EQ(lines(Json{{"status", "pending"}}).mid(0, 3),
            (QStringList{
                QStringLiteral("Estado solicitado: Pendiente"), QStringLiteral("Estado actual: En progreso"),
                QStringLiteral("Actualiza y revisa el estado actual antes de permitir otro intento.")}));
  // A group marked completed without a status is completed.
  EXPECT_EQ(lines(Json{{"status", "pending"}}, QStringLiteral("g2"))[1],
            QStringLiteral("Estado actual: Completada"));
  // No such group: no status lines.
  EXPECT_EQ(lines(Json{{"status", "pending"}}, QStringLiteral("g9")).first(),
            QStringLiteral("Actualiza y revisa el estado actual antes de permitir otro intento."));
}

TEST_F(SyncReviewTextsTest, GuidanceOfAStructureActionInConflictAndTheWorkflowError) {
  PendingOperation op = action(QStringLiteral("group:g1"), QStringLiteral("/api/groups/g1"),
                               QStringLiteral("PUT"), Json{{"title", "x"}});
  EXPECT_EQ(syncCardModel(*controller, op, true).lines.back().text,
            QStringLiteral("Revisa el resultado y los posibles duplicados antes de permitir otro intento."));
  op.phase = PendingPhase::conflict;
  EXPECT_EQ(
      syncCardModel(*controller, op, true).lines.back().text,
      QStringLiteral("La versión cambió. Actualiza y revisa el recurso antes de permitir otro intento."));
  controller->workflowActionError = QStringLiteral("No se pudo comprobar el flujo.");
  EXPECT_TRUE(syncCardModel(*controller, op, true).footer.empty());
  const SyncCardModel workflow =
      syncCardModel(*controller,
                    action(QStringLiteral("workflow"), QStringLiteral("/api/workflow/native"),
                           QStringLiteral("POST"), Json{{"action", "add"}}),
                    true);
  ASSERT_EQ(workflow.footer.size(), 1u);
  EXPECT_EQ(workflow.footer[0].text, QStringLiteral("No se pudo comprobar el flujo."));
  EXPECT_EQ(workflow.footer[0].style, SyncLineStyle::warning);
}

TEST_F(SyncReviewTextsTest, DeniedAndParkedChangesExplainThemselves) {
  EXPECT_EQ(deniedChangeLabel(*controller, change(PendingKind::task, QStringLiteral("nadie"),
                                                  PendingPhase::denied, Json{{"title", "x"}})),
            QStringLiteral("No se pudo aplicar un cambio en un elemento al que ya no tienes acceso."));
  EXPECT_EQ(deniedChangeLabel(*controller, change(PendingKind::task, QStringLiteral("t1"),
                                                  PendingPhase::parked, Json{{"status", "completed"}})),
            QStringLiteral(
                "No se pudo enviar el estado en \"Comprar\" tras varios intentos. Sigue guardado aquí."));
  EXPECT_EQ(deniedChangeLabel(*controller, change(PendingKind::document, QStringLiteral("d1"),
                                                  PendingPhase::denied, Json{{"status", "x"}})),
            QStringLiteral("No se pudo aplicar el estado en \"Acta\": sin acceso o ya no disponible."));
  EXPECT_EQ(deniedChangeLabel(*controller, change(PendingKind::task, QStringLiteral("nadie"),
                                                  PendingPhase::parked, Json{{"title", "x"}})),
            QStringLiteral("No se pudo enviar un cambio tras varios intentos. Sigue guardado aquí."));
}

TEST_F(SyncReviewTextsTest, LogLinesNameTheKindAndWhyTheChangeWasWithdrawn) {
  EXPECT_EQ(retiredChangeLabel(Json{{"kind", "document"}, {"status", 404}}),
            QStringLiteral("Cambio en un documento retirado: ya no existe."));
  EXPECT_EQ(retiredChangeLabel(Json{{"kind", "task"}, {"status", 403}}),
            QStringLiteral("Cambio en una tarea retirado: sin acceso."));
  EXPECT_EQ(retiredChangeLabel(Json{{"kind", "otro"}}),
            QStringLiteral("Cambio en una tarea retirado: ya no existe."));
}

TEST_F(SyncReviewTextsTest, StatusAndLinkLinesTakeTheFirstRuleThatHolds) {
  controller->syncError = QStringLiteral("Sin conexión: los cambios se enviarán al reconectar.");
  controller->offline = true;
  EXPECT_EQ(syncStatusLine(*controller, true), *controller->syncError);
  controller->syncError.reset();
  EXPECT_EQ(syncStatusLine(*controller, true),
            QStringLiteral("Sin conexión. Los cambios guardados esperan conexión."));
  controller->offline = false;
  EXPECT_EQ(syncStatusLine(*controller, true), QStringLiteral("Hay acciones pendientes de revisión."));
  EXPECT_EQ(syncStatusLine(*controller, false), QStringLiteral("Sin cambios pendientes."));

  controller->lastEventAt.reset();
  controller->lastEventName.reset();
  const std::pair<WsLinkState, const char*> states[] = {
      {WsLinkState::disconnected, "Tiempo real: desconectado"},
      {WsLinkState::connecting, "Tiempo real: conectando…"},
      {WsLinkState::connected, "Tiempo real: conectado"},
      {WsLinkState::reconnecting, "Tiempo real: reconectando…"}};
  for (const auto& [state, text] : states) {
    controller->linkState = state;
    EXPECT_EQ(syncLinkLabel(*controller), QString::fromUtf8(text));
  }
  controller->linkState = WsLinkState::connected;
  controller->lastEventAt = QDateTime(QDate(2026, 3, 14), QTime(9, 5, 3), Qt::LocalTime).toMSecsSinceEpoch();
  controller->lastEventName = QStringLiteral("task:updated");
  EXPECT_EQ(syncLinkLabel(*controller),
            QStringLiteral("Tiempo real: conectado · último evento task:updated a las 09:05:03"));
}

TEST(ScheduleFieldText, FallsBackAndCutsTheDate) {
  const Json map = Json{{"dueDate", "2027-01-05T10:00:00.000Z"},
                        {"dueTime", ""},
                        {"dueTimeZone", nullptr},
                        {"calendarDurationMinutes", 45},
                        {"short", "2027"}};
  EXPECT_EQ(scheduleFieldText(map, "dueDate"), QStringLiteral("2027-01-05"));
  EXPECT_EQ(scheduleFieldText(map, "dueTime"), QStringLiteral("Sin especificar"));
  EXPECT_EQ(scheduleFieldText(map, "dueTimeZone"), QStringLiteral("Sin especificar"));
  EXPECT_EQ(scheduleFieldText(map, "missing"), QStringLiteral("Sin especificar"));
  EXPECT_EQ(scheduleFieldText(map, "calendarDurationMinutes"), QStringLiteral("45"));
  EXPECT_EQ(scheduleFieldText(Json{{"dueDate", "2027"}}, "dueDate"), QStringLiteral("2027"));
}

TEST(ConflictSides, TheRemoteSideHoldsTheDraftsKeysInTheDraftsOrder) {
  ConflictView view;
  view.draft = Json::parse(R"({"title":"B","content":"<p>x</p>","gone":1})");
  view.remote = Json::parse(R"({"id":"t1","content":"<p>y</p>","title":"A","updatedAt":"2026"})");
  const Json remote = SyncConflictCard::side(view, QStringLiteral("remote"));
  EXPECT_EQ(remote.dump(), R"({"title":"A","content":"<p>y</p>","gone":null})");
  EXPECT_EQ(SyncConflictCard::side(view, QStringLiteral("draft")), view.draft);
  view.draft = Json("texto");
  EXPECT_EQ(SyncConflictCard::side(view, QStringLiteral("remote")), view.remote);
  EXPECT_EQ(SyncConflictCard::show(Json("texto")), QStringLiteral("texto"));
  EXPECT_EQ(SyncConflictCard::show(Json::parse(R"({"b":1,"a":[2]})")),
            QStringLiteral("{\n  \"b\": 1,\n  \"a\": [\n    2\n  ]\n}"));
}

}  // namespace
}  // namespace dravel::test
