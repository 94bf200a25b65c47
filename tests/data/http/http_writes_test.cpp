// The single requests of the server repository against the local workspace
// server: direct task writes, flashcard reviews, tags, contact search,
// settings and the account calls.
#include <gtest/gtest.h>

#include <functional>

#include "app/data/account_deletion_summary.h"
#include "app/data/http/http_dravel_repository.h"
#include "app/data/write_drafts.h"
#include "app/models/base/errors.h"
#include "app/models/records/flashcard.h"
#include "app/models/records/share.h"
#include "app/models/records/task_item.h"
#include "app/platform/memory_secret_store.h"
#include "tests/support/local_workspace_server.h"
#include "tests/support/test_support.h"

namespace dravel {
namespace {

using test::Fault;
using test::HttpAnswer;
using test::LocalWorkspaceServer;

const QString kUnconfirmedTask =
    QStringLiteral("No se pudo confirmar el cambio. Actualiza y revisa antes de continuar.");

struct Failure {
  QString message;
  std::optional<int> status;
  bool unconfirmed = false;
  bool retriable = false;
};

template <typename T>
Failure failureOf(QCoro::Task<T>&& task) {
  try {
    test::await(std::move(task));
  } catch (const DravelException& error) {
    return Failure{error.message(), error.statusCode(), error.unconfirmed(), error.retriable()};
  }
  ADD_FAILURE() << "the call succeeded";
  return {};
}

class HttpWritesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(server.start(), 0);
    userId = server.addAccount(QStringLiteral("ana@example.com"), QStringLiteral("secreto1"),
                               QStringLiteral("Ana"));
    repository = std::make_unique<HttpDravelRepository>(std::make_shared<MemorySecretStore>(),
                                                        server.origin(), HttpRequestLimits{2000, 2000, 2000});
    test::await(repository->login(QStringLiteral("ana@example.com"), QStringLiteral("secreto1")));
    test::await(repository->me());
    server.clearRequests();
  }

  void addTask(const QString& id, const char* fields = "{}") {
    Json row = Json::parse(fields);
    row["id"] = id.toStdString();
    row["userId"] = userId.toStdString();
    server.collection(QStringLiteral("tasks"))[id.toStdString()] = row;
  }

  [[nodiscard]] const test::RecordedRequest& last() const { return server.requests().last(); }

  LocalWorkspaceServer server;
  QString userId;
  std::unique_ptr<HttpDravelRepository> repository;
};

TaskDraft draft(const QString& title) {
  TaskDraft d;
  d.title = title;
  d.description = QStringLiteral("desc");
  d.urgency = QStringLiteral("medium");
  d.status = QStringLiteral("pending");
  d.groupId = QStringLiteral("g1");
  return d;
}

TEST_F(HttpWritesTest, CreateTaskSendsTheDraftAndReadsTheStoredTask) {
  const TaskItem created = test::await(repository->createTask(draft(QStringLiteral("Comprar pan"))));
  ASSERT_EQ(server.requests().size(), 1);
  EXPECT_EQ(last().method, "POST");
  EXPECT_EQ(last().path, QStringLiteral("/api/tasks"));
  EXPECT_EQ(last().body, QByteArray(R"({"title":"Comprar pan","description":"desc","urgency":"medium",)"
                                    R"("status":"pending","groupId":"g1"})"));
  EXPECT_TRUE(created.id.startsWith(QStringLiteral("task-")));
  EXPECT_EQ(created.userId, userId);
  EXPECT_EQ(created.title, QStringLiteral("Comprar pan"));
  EXPECT_TRUE(created.dueDateKnown);
  EXPECT_TRUE(created.recurrenceKnown);

  server.clearRequests();
  const Failure blank = failureOf(repository->createTask(draft(QStringLiteral("  "))));
  EXPECT_EQ(blank.message, QStringLiteral("La tarea necesita un título."));
  EXPECT_EQ(blank.status, 400);
  EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(HttpWritesTest, AWrittenTaskThatDoesNotReadIsUnconfirmed) {
  for (const char* data :
       {R"([])", R"({"id":"t9","userId":"u1","title":5})", R"({"title":"sin id"})", "null"}) {
    SCOPED_TRACE(data);
    server.clearFaults();
    server.fail("POST", QStringLiteral("/api/tasks"), Fault{HttpAnswer::ok(Json::parse(data))});
    const Failure failure = failureOf(repository->createTask(draft(QStringLiteral("x"))));
    EXPECT_EQ(failure.message, kUnconfirmedTask);
    EXPECT_EQ(failure.status, std::nullopt);
    EXPECT_TRUE(failure.unconfirmed);
    EXPECT_FALSE(failure.retriable);
  }
}

TEST_F(HttpWritesTest, UpdateTaskSendsTheConditionalBodyToTheEncodedPath) {
  const QString id = QStringLiteral("a/b c");
  addTask(id, R"({"title":"Viejo","urgency":"low"})");
  const TaskItem known = TaskItem::fromJson(Json::parse(R"({"id":"a/b c","userId":")" + userId.toStdString() +
                                                        R"(","title":"Viejo","urgency":"low"})"));

  const TaskItem updated =
      test::await(repository->updateTask(known, TaskPatch{Json::parse(R"({"title":"Nuevo"})")}));
  EXPECT_EQ(updated.title, QStringLiteral("Nuevo"));
  EXPECT_EQ(updated.id, id);
  EXPECT_EQ(last().method, "PUT");
  EXPECT_EQ(last().path, QStringLiteral("/api/tasks/a%2Fb%20c"));
  EXPECT_EQ(last().body, QByteArray(R"({"title":"Nuevo","expectedFields":{"title":"Viejo"}})"));

  // The server moved on: its refusal comes back as it is.
  const Failure stale =
      failureOf(repository->updateTask(known, TaskPatch{Json::parse(R"({"title":"Otro"})")}));
  EXPECT_EQ(stale.message, QStringLiteral("La tarea cambió en el servidor."));
  EXPECT_EQ(stale.status, 409);
  EXPECT_FALSE(stale.unconfirmed);

  server.clearRequests();
  const Failure refused =
      failureOf(repository->updateTask(known, TaskPatch{Json::parse(R"({"owner":"x"})")}));
  EXPECT_EQ(refused.message, QStringLiteral("Campos de tarea inválidos."));
  EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(HttpWritesTest, UpdateStatusChecksThePermissionAndSendsTheExpectedState) {
  addTask(QStringLiteral("t1"), R"({"status":"pending","customStatusId":null})");
  const TaskItem limited = TaskItem::fromJson(Json::parse(
      R"({"id":"t1","userId":"u1","status":"pending","stateCapabilities":{"enabled":true,"allowed":["in_progress"]}})"));
  const Failure forbidden =
      failureOf(repository->updateStatus(limited, QStringLiteral("completed"), std::nullopt));
  EXPECT_EQ(forbidden.message, QStringLiteral("Este cambio de estado no está permitido."));
  EXPECT_EQ(forbidden.status, 403);
  EXPECT_TRUE(server.requests().isEmpty());

  const TaskItem done =
      test::await(repository->updateStatus(limited, QStringLiteral("in_progress"), std::nullopt));
  EXPECT_EQ(done.status, QStringLiteral("in_progress"));
  EXPECT_EQ(last().path, QStringLiteral("/api/tasks/t1"));
  EXPECT_EQ(last().body, QByteArray(R"({"status":"in_progress","customStatusId":null,)"
                                    R"("expectedFields":{"status":"pending","customStatusId":null}})"));

  server.fail("PUT", QStringLiteral("/api/tasks/:id"), Fault{HttpAnswer::ok(Json::parse("true"))});
  const Failure unreadable =
      failureOf(repository->updateStatus(done, QStringLiteral("completed"), std::nullopt));
  EXPECT_EQ(unreadable.message,
            QStringLiteral(
                "No se pudo confirmar el cambio. Actualiza la lista y revisa el estado antes de volver a "
                "intentarlo."));
  EXPECT_TRUE(unreadable.unconfirmed);
}

TEST_F(HttpWritesTest, AFlashcardReviewIsConfirmedOnlyByAMatchingAnswer) {
  server.collection(QStringLiteral("flashcards"))["c1"] =
      Json::parse(R"({"id":"c1","userId":")" + userId.toStdString() + R"("})");
  FlashcardItem card;
  card.id = QStringLiteral("c1");
  for (int grade : {-1, 5}) {
    const Failure bad = failureOf(repository->reviewFlashcard(card, grade));
    EXPECT_EQ(bad.message, QStringLiteral("Calificación inválida."));
    EXPECT_EQ(bad.status, 400);
  }
  EXPECT_TRUE(server.requests().isEmpty());

  test::await(repository->reviewFlashcard(card, 3));
  EXPECT_EQ(last().body, QByteArray(R"({"action":"review","cardId":"c1","grade":3})"));

  const QString unconfirmed =
      QStringLiteral("No se pudo confirmar el repaso. Actualiza y revisa antes de continuar.");
  for (const char* answer :
       {R"({"cardId":"c1","grade":3})", R"({"cardId":"c2","grade":3,"dueAt":"x"})",
        R"({"cardId":"c1","grade":2,"dueAt":"x"})", R"({"cardId":"c1","grade":3,"dueAt":1})", R"([])"}) {
    SCOPED_TRACE(answer);
    server.clearFaults();
    server.fail("POST", QStringLiteral("/api/flashcards"), Fault{HttpAnswer::ok(Json::parse(answer))});
    const Failure failure = failureOf(repository->reviewFlashcard(card, 3));
    EXPECT_EQ(failure.message, unconfirmed);
    EXPECT_TRUE(failure.unconfirmed);
    EXPECT_EQ(failure.status, std::nullopt);
  }
}

TEST_F(HttpWritesTest, GroupDocumentTagsAreReadFromAList) {
  Json& tags = server.collection(QStringLiteral("tags"));
  tags["t1"] = Json::parse(R"({"id":"t1","name":"Rojo","color":"#f00","groupId":"g 1"})");
  tags["t2"] = Json::parse(R"({"id":"t2","name":"Azul","color":"#00f","groupId":"g2"})");
  const auto found = test::await(repository->loadGroupDocumentTags(QStringLiteral("g 1")));
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].id, QStringLiteral("t1"));
  EXPECT_EQ(found[0].name, QStringLiteral("Rojo"));
  EXPECT_EQ(last().query.toString(QUrl::FullyEncoded), QStringLiteral("groupId=g+1"));

  server.fail("GET", QStringLiteral("/api/tags"), Fault{HttpAnswer::ok(Json::object())});
  try {
    (void)test::await(repository->loadGroupDocumentTags(QStringLiteral("g2")));
    ADD_FAILURE() << "an object is no list of tags";
  } catch (const FormatError& error) {
    EXPECT_STREQ(error.what(), "Etiquetas inválidas");
  }
  server.clearFaults();
  server.fail("GET", QStringLiteral("/api/tags"), Fault{HttpAnswer::ok(Json::parse(R"(["t1"])"))});
  EXPECT_THROW((void)test::await(repository->loadGroupDocumentTags(QStringLiteral("g2"))), FormatError);
}

TEST_F(HttpWritesTest, ContactSuggestionsSkipBlankQueriesAndRateLimits) {
  server.addAccount(QStringLiteral("beatriz@example.com"), QStringLiteral("secreto2"),
                    QStringLiteral("Beatriz Ruiz"));
  EXPECT_TRUE(test::await(repository->contactSuggestions(QStringLiteral("   "), 8)).empty());
  EXPECT_TRUE(server.requests().isEmpty());

  const auto found = test::await(repository->contactSuggestions(QStringLiteral("  beatriz ruiz "), 8));
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].email, QStringLiteral("beatriz@example.com"));
  EXPECT_EQ(last().query.toString(QUrl::FullyEncoded), QStringLiteral("q=beatriz+ruiz&limit=8"));

  server.fail("GET", QStringLiteral("/api/contacts/suggestions"),
              Fault{HttpAnswer::ok(
                  Json::parse(R"([{"email":"  x@y.z "},{"email":" "},"junk",{"name":5,"email":"a@b.c"}])"))});
  const auto lenient = test::await(repository->contactSuggestions(QStringLiteral("x"), 8));
  ASSERT_EQ(lenient.size(), 1u);
  EXPECT_EQ(lenient[0].email, QStringLiteral("x@y.z"));

  server.clearFaults();
  server.fail("GET", QStringLiteral("/api/contacts/suggestions"),
              Fault{HttpAnswer::error(429, "Demasiadas búsquedas")});
  EXPECT_TRUE(test::await(repository->contactSuggestions(QStringLiteral("bea"), 8)).empty());

  server.clearFaults();
  server.fail("GET", QStringLiteral("/api/contacts/suggestions"), Fault{HttpAnswer::error(500, "Fallo")});
  const Failure failure = failureOf(repository->contactSuggestions(QStringLiteral("bea"), 8));
  EXPECT_EQ(failure.message, QStringLiteral("Fallo"));
  EXPECT_EQ(failure.status, 500);
}

TEST_F(HttpWritesTest, SettingsAreSavedWithTheirBodies) {
  test::await(repository->saveTheme(QStringLiteral("dark")));
  EXPECT_EQ(last().method, "PUT");
  EXPECT_EQ(last().path, QStringLiteral("/api/config"));
  EXPECT_EQ(last().body, QByteArray(R"({"theme":"dark"})"));
  test::await(repository->saveSharedConfig(Json::parse(R"({"zeta":1,"alpha":[true]})")));
  EXPECT_EQ(last().body, QByteArray(R"({"config":{"zeta":1,"alpha":[true]}})"));
  EXPECT_EQ(server.collection(QStringLiteral("config"))[userId.toStdString()].dump(),
            R"({"theme":"dark","config":{"zeta":1,"alpha":[true]}})");

  server.fail("PUT", QStringLiteral("/api/config"), Fault{HttpAnswer::error(503, "Ocupado")});
  EXPECT_TRUE(failureOf(repository->saveTheme(QStringLiteral("light"))).unconfirmed);
}

TEST_F(HttpWritesTest, RegistrationAndVerification) {
  const RegistrationResult created = test::await(repository->registerAccount(
      QStringLiteral("nuevo@example.com"), QStringLiteral("Nuevo"), QStringLiteral("secreto3")));
  EXPECT_EQ(last().body, QByteArray(R"({"name":"Nuevo","email":"nuevo@example.com","password":"secreto3"})"));
  EXPECT_EQ(last().headerCount("cookie"), 0);
  EXPECT_TRUE(created.verificationEmailSent);
  EXPECT_EQ(created.message, QStringLiteral("Te enviamos un correo para verificar la cuenta."));
  EXPECT_TRUE(server.accountByEmail(QStringLiteral("nuevo@example.com")).has_value());

  const QString fallback = QStringLiteral("Cuenta creada. Revisa tu correo para verificarla.");
  for (const char* data : {R"({"verificationEmailSent":"yes"})", R"({"message":5})", "null", R"("ok")"}) {
    SCOPED_TRACE(data);
    server.clearFaults();
    server.fail("POST", QStringLiteral("/api/auth/register"), Fault{HttpAnswer::ok(Json::parse(data))});
    const RegistrationResult result = test::await(repository->registerAccount(
        QStringLiteral("x@example.com"), QStringLiteral("X"), QStringLiteral("secreto")));
    EXPECT_FALSE(result.verificationEmailSent);
    EXPECT_EQ(result.message, fallback);
  }
  server.clearFaults();
  const Failure taken = failureOf(repository->registerAccount(
      QStringLiteral("ana@example.com"), QStringLiteral("A"), QStringLiteral("secreto1")));
  EXPECT_EQ(taken.message, QStringLiteral("Email already registered"));
  EXPECT_EQ(taken.status, 409);

  EXPECT_EQ(test::await(repository->resendVerification(QStringLiteral("ana@example.com"))),
            QStringLiteral("Revisa tu bandeja de entrada."));
  EXPECT_EQ(last().body, QByteArray(R"({"email":"ana@example.com"})"));
  const QString resendFallback =
      QStringLiteral("Si la cuenta existe y no está verificada, te enviamos un correo nuevo.");
  for (const char* data : {R"({})", R"({"message":5})", "null"}) {
    SCOPED_TRACE(data);
    server.clearFaults();
    server.fail("POST", QStringLiteral("/api/auth/resend-verification"),
                Fault{HttpAnswer::ok(Json::parse(data))});
    EXPECT_EQ(test::await(repository->resendVerification(QStringLiteral("a@b.c"))), resendFallback);
  }
}

TEST_F(HttpWritesTest, AccountDeletion) {
  addTask(QStringLiteral("t1"));
  const AccountDeletionSummary summary = test::await(repository->accountDeletionSummary());
  EXPECT_EQ(summary.email, QStringLiteral("ana@example.com"));
  EXPECT_EQ(summary.tasks, 1);
  EXPECT_EQ(summary.confirmationPhrase, QStringLiteral("ELIMINAR"));

  server.fail("GET", QStringLiteral("/api/account/delete"), Fault{HttpAnswer::ok(Json::array())});
  try {
    (void)test::await(repository->accountDeletionSummary());
    ADD_FAILURE() << "a list is no summary";
  } catch (const FormatError& error) {
    EXPECT_STREQ(error.what(), "Resumen inválido");
  }

  server.fail("POST", QStringLiteral("/api/account/delete"),
              Fault{HttpAnswer::ok(Json::parse(R"({"deleted":false})")), 0, 0, false, false, false, 1});
  const Failure unconfirmed = failureOf(repository->deleteAccount(QStringLiteral("ELIMINAR"), QString()));
  EXPECT_EQ(unconfirmed.message, QStringLiteral("No pudimos confirmar la eliminación. Vuelve a intentarlo."));
  EXPECT_TRUE(unconfirmed.unconfirmed);
  EXPECT_FALSE(unconfirmed.retriable);
  EXPECT_EQ(unconfirmed.status, std::nullopt);
  EXPECT_EQ(last().body, QByteArray(R"({"confirmation":"ELIMINAR"})"));

  test::await(repository->deleteAccount(QStringLiteral("ELIMINAR"), QStringLiteral("secreto1")));
  EXPECT_EQ(last().body, QByteArray(R"({"confirmation":"ELIMINAR","password":"secreto1"})"));
  EXPECT_FALSE(server.account(userId).has_value());
}

TEST(AccountDeletionSummaryTest, ReadsTheSummaryLeniently) {
  const auto read = [](const char* text) { return AccountDeletionSummary::fromJson(Json::parse(text)); };
  const AccountDeletionSummary empty = read("{}");
  EXPECT_EQ(empty.email, QString());
  EXPECT_TRUE(empty.canDelete);
  EXPECT_TRUE(empty.requiresPassword);
  EXPECT_FALSE(empty.paidPlanEnds);
  EXPECT_EQ(empty.confirmationPhrase, QStringLiteral("ELIMINAR"));
  EXPECT_EQ(empty.tasks + empty.groups + empty.documents + empty.sharedWithMe, 0);
  EXPECT_TRUE(empty.sharedGroups.empty());

  EXPECT_TRUE(read(R"({"canDelete":null})").canDelete);
  EXPECT_TRUE(read(R"({"canDelete":"no"})").canDelete);
  EXPECT_FALSE(read(R"({"canDelete":false})").canDelete);
  EXPECT_FALSE(read(R"({"requiresPassword":false})").requiresPassword);
  EXPECT_EQ(read(R"({"confirmationPhrase":""})").confirmationPhrase, QStringLiteral("ELIMINAR"));
  EXPECT_EQ(read(R"({"confirmationPhrase":"BORRAR"})").confirmationPhrase, QStringLiteral("BORRAR"));
  EXPECT_EQ(read(R"({"email":5})").email, QString());

  EXPECT_TRUE(read(R"({"membership":{"plan":"pro"}})").paidPlanEnds);
  EXPECT_TRUE(read(R"({"membership":{"plan":"free","autoRenew":true}})").paidPlanEnds);
  EXPECT_FALSE(read(R"({"membership":{"plan":"free"}})").paidPlanEnds);
  EXPECT_TRUE(read(R"({"membership":{"plan":5,"autoRenew":true}})").paidPlanEnds);
  EXPECT_FALSE(read(R"({"membership":{"autoRenew":"true"}})").paidPlanEnds);
  EXPECT_FALSE(read(R"({"membership":"pro"})").paidPlanEnds);

  const AccountDeletionSummary counts =
      read(R"({"owned":{"tasks":3.9,"groups":-2.5,"documents":"4"},"sharedWithMe":2})");
  EXPECT_EQ(counts.tasks, 3);
  EXPECT_EQ(counts.groups, -2);
  EXPECT_EQ(counts.documents, 0);
  EXPECT_EQ(counts.sharedWithMe, 2);
  const AccountDeletionSummary notOwned = read(R"({"owned":"x","sharedWithMe":"x"})");
  EXPECT_EQ(notOwned.tasks + notOwned.groups + notOwned.documents + notOwned.sharedWithMe, 0);

  const AccountDeletionSummary groups =
      read(R"({"sharedGroups":[{"id":5},{"id":"g1"},"x",{"id":"g2","title":"Casa","collaborators":4.7}]})");
  ASSERT_EQ(groups.sharedGroups.size(), 2u);
  EXPECT_EQ(groups.sharedGroups[0], (SharedGroupSummary{QStringLiteral("Grupo"), 0}));
  EXPECT_EQ(groups.sharedGroups[1], (SharedGroupSummary{QStringLiteral("Casa"), 4}));
  EXPECT_TRUE(read(R"({"sharedGroups":{"id":"g1"}})").sharedGroups.empty());
}

TEST(AccountErrorMessageTest, TurnsFailuresIntoTheTextsTheScreensShow) {
  const auto of = [](auto error) { return accountErrorMessage(std::make_exception_ptr(error)); };
  EXPECT_EQ(of(std::runtime_error("x")),
            QStringLiteral("No se pudo completar la solicitud. Inténtalo de nuevo."));
  EXPECT_EQ(
      of(DravelException(QStringLiteral("Email ALREADY Registered"), 409)),
      QStringLiteral(
          "Ya existe una cuenta con este correo. Inicia sesión o recupera tu contraseña desde la web."));
  EXPECT_EQ(of(DravelException(QStringLiteral("Email already registered"), std::nullopt, true)),
            QStringLiteral("No pudimos confirmar el resultado. Revisa tu conexión y vuelve a intentarlo."));
  EXPECT_EQ(of(DravelException(QStringLiteral("Password must be at least 6 characters"), 400)),
            QStringLiteral("La contraseña debe tener al menos 6 caracteres."));
  EXPECT_EQ(of(DravelException(QStringLiteral("Invalid email"), 400)),
            QStringLiteral("Escribe un correo válido."));
  EXPECT_EQ(of(DravelException(QStringLiteral("invalid input: email"), 400)),
            QStringLiteral("Escribe un correo válido."));
  EXPECT_EQ(of(DravelException(QStringLiteral("Name is required"), 400)),
            QStringLiteral("Escribe tu nombre."));
  EXPECT_EQ(of(DravelException(QStringLiteral("Internal Server Error"), 500)),
            QStringLiteral("Dravel no pudo completar la solicitud. Inténtalo más tarde."));
  EXPECT_EQ(of(DravelException(QStringLiteral("Algo distinto"), 400)), QStringLiteral("Algo distinto"));
  // The first rule that matches wins.
  EXPECT_EQ(of(DravelException(QStringLiteral("invalid email; name is required"), 400)),
            QStringLiteral("Escribe un correo válido."));
  EXPECT_EQ(accountErrorMessage(nullptr),
            QStringLiteral("No se pudo completar la solicitud. Inténtalo de nuevo."));
}

}  // namespace
}  // namespace dravel
