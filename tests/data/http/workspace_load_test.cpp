// The workspace load of the server repository against the local workspace
// server: every list of a full load, each part failing on its own with its
// own text, the account checks, the workflow sections fallback, and the
// failures (a lost session, an essential list, a session change) that fail
// the whole load.
#include <gtest/gtest.h>

#include <QEventLoop>
#include <QTimer>
#include <functional>
#include <memory>
#include <random>

#include "app/data/http/http_dravel_repository.h"
#include "app/data/store/workspace_snapshot_codec.h"
#include "app/models/records/workspace.h"
#include "app/platform/memory_secret_store.h"
#include "tests/support/generated_rows.h"
#include "tests/support/local_workspace_server.h"
#include "tests/support/test_support.h"
#include "tests/support/workspace_load_routes.h"

namespace dravel {
namespace {

using test::Fault;
using test::HttpAnswer;
using test::LocalWorkspaceServer;

constexpr int kSampleTasks = 40;
const QString kSessionGone = QStringLiteral("La sesión ya no está disponible. Inicia sesión de nuevo.");

const char* const kEssentialPaths[] = {"/api/tasks", "/api/groups", "/api/sprints", "/api/custom-statuses"};
const char* const kPartPaths[] = {"/api/tags",     "/api/config",  "/api/flashcards",     "/api/documents",
                                  "/api/calendar", "/api/columns", "/api/workflow/widget"};

Fault answering(HttpAnswer answer, int times = -1) {
  Fault fault;
  fault.answer = std::move(answer);
  fault.times = times;
  return fault;
}

struct LoadFailure {
  QString message;
  std::optional<int> status;
};

class WorkspaceLoadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(server.start(), 0);
    userId = server.addAccount(QStringLiteral("ana@example.com"), QStringLiteral("secreto1"),
                               QStringLiteral("Ana"));
    test::seedSampleWorkspace(server, userId, kSampleTasks);
    repository =
        std::make_unique<HttpDravelRepository>(std::make_shared<MemorySecretStore>(), server.origin());
    test::await(repository->login(QStringLiteral("ana@example.com"), QStringLiteral("secreto1")));
    test::await(repository->me());
    server.clearRequests();
  }

  Workspace load() { return test::await(repository->loadWorkspace()); }

  LoadFailure loadFailure() {
    try {
      (void)load();
    } catch (const DravelException& error) {
      return {error.message(), error.statusCode()};
    }
    ADD_FAILURE() << "the load did not fail";
    return {};
  }

  [[nodiscard]] int requestCount(const char* path) const {
    return static_cast<int>(server.requestsTo("GET", QString::fromLatin1(path)).size());
  }

  LocalWorkspaceServer server;
  QString userId;
  std::unique_ptr<HttpDravelRepository> repository;
};

void expectNoPartErrors(const Workspace& workspace) {
  EXPECT_FALSE(workspace.tagsError);
  EXPECT_FALSE(workspace.settingsError);
  EXPECT_FALSE(workspace.flashcardsError);
  EXPECT_FALSE(workspace.documentsError);
  EXPECT_FALSE(workspace.calendarError);
  EXPECT_FALSE(workspace.columnsError);
  EXPECT_FALSE(workspace.workflowError);
}

TEST_F(WorkspaceLoadTest, FullLoadGivesEveryList) {
  const Workspace workspace = load();

  ASSERT_EQ(workspace.tasks.size(), static_cast<std::size_t>(kSampleTasks));
  EXPECT_EQ(workspace.groups.size(), 8u);
  EXPECT_EQ(workspace.sprints.size(), 16u);
  EXPECT_EQ(workspace.statuses.size(), 3u);
  EXPECT_EQ(workspace.tags.size(), 12u);
  EXPECT_EQ(workspace.settingsTheme, QStringLiteral("dark"));
  ASSERT_TRUE(workspace.settingsConfig);
  EXPECT_EQ(json::compact(*workspace.settingsConfig), R"({"weekStartsOn":1,"focusMinutes":25})");
  EXPECT_EQ(workspace.decks.size(), 3u);
  EXPECT_EQ(workspace.cards.size(), 9u);
  EXPECT_EQ(workspace.hiddenDeckIds, (std::set<QString>{userId + QStringLiteral("-deck-2")}));
  EXPECT_FALSE(workspace.flashcardsHasMore);
  EXPECT_EQ(workspace.documents.size(), 4u);
  EXPECT_EQ(workspace.calendarItems.size(), static_cast<std::size_t>(kSampleTasks / 4));
  EXPECT_FALSE(workspace.calendarTruncated);
  EXPECT_EQ(workspace.columns.size(), 3u);
  ASSERT_EQ(workspace.workflowItems.size(), 8u);
  EXPECT_EQ(workspace.workflowItems[0].section, WorkflowSection::focus);
  EXPECT_EQ(workspace.workflowItems[1].section, WorkflowSection::watch);
  expectNoPartErrors(workspace);

  for (const TaskItem& task : workspace.tasks) {
    EXPECT_TRUE(task.dueDateKnown) << task.id.toStdString();
    EXPECT_TRUE(task.recurrenceKnown) << task.id.toStdString();
  }
  EXPECT_TRUE(workspace.tasks[10].recurrence.has_value());
  // The sample catalogue is the account's own, as the tag rules read it.
  for (const FocusTag& tag : workspace.tags) EXPECT_EQ(tag.userId, userId) << tag.id.toStdString();

  for (const char* path : kEssentialPaths) EXPECT_EQ(requestCount(path), 1) << path;
  for (const char* path : kPartPaths) EXPECT_EQ(requestCount(path), 1) << path;
  // The summary rows carry their sections: the full list is not read.
  EXPECT_EQ(requestCount("/api/workflow"), 0);
}

TEST_F(WorkspaceLoadTest, TaskWithoutDueDateKeyLoadsWithItsDueDateKnownAndAbsent) {
  Json row = Json::object();
  row["id"] = "bare-task";
  row["userId"] = userId.toStdString();
  row["title"] = "Sin fecha";
  server.collection(QStringLiteral("tasks"))["bare-task"] = row;

  const Workspace workspace = load();
  const auto it = std::find_if(workspace.tasks.begin(), workspace.tasks.end(),
                               [](const TaskItem& task) { return task.id == u"bare-task"; });
  ASSERT_NE(it, workspace.tasks.end());
  EXPECT_TRUE(it->dueDateKnown);
  EXPECT_FALSE(it->dueDate);
  EXPECT_TRUE(it->recurrenceKnown);
}

// One part fails: the load succeeds, that part is empty with its own text,
// every other part is loaded.
TEST_F(WorkspaceLoadTest, EachPartFailsOnItsOwnWithItsText) {
  struct Case {
    const char* path;
    QString error;
    std::function<std::optional<QString>(const Workspace&)> errorOf;
    std::function<bool(const Workspace&)> empty;
  };
  const std::vector<Case> cases = {
      {"/api/tags", QStringLiteral("No se pudieron cargar las etiquetas."),
       [](auto& w) { return w.tagsError; }, [](auto& w) { return w.tags.empty(); }},
      {"/api/config", QStringLiteral("No se pudo cargar la configuración."),
       [](auto& w) { return w.settingsError; },
       [](auto& w) { return !w.settingsTheme && !w.settingsConfig; }},
      {"/api/flashcards",
       QStringLiteral("No se pudieron cargar las tarjetas. Actualiza para intentarlo de nuevo."),
       [](auto& w) { return w.flashcardsError; }, [](auto& w) { return w.decks.empty() && w.cards.empty(); }},
      {"/api/documents",
       QStringLiteral("No se pudieron cargar los documentos. Actualiza para intentarlo de nuevo."),
       [](auto& w) { return w.documentsError; }, [](auto& w) { return w.documents.empty(); }},
      {"/api/calendar",
       QStringLiteral("No se pudo cargar el calendario. Actualiza para intentarlo de nuevo."),
       [](auto& w) { return w.calendarError; }, [](auto& w) { return w.calendarItems.empty(); }},
      {"/api/columns",
       QStringLiteral("No se pudieron cargar las columnas. Actualiza para intentarlo de nuevo."),
       [](auto& w) { return w.columnsError; }, [](auto& w) { return w.columns.empty(); }},
      {"/api/workflow/widget",
       QStringLiteral("No se pudo cargar el flujo. Actualiza para intentarlo de nuevo."),
       [](auto& w) { return w.workflowError; }, [](auto& w) { return w.workflowItems.empty(); }},
  };
  // A server error and an answer of the wrong shape. (A dropped connection
  // is left out: the network manager may fail reads queued behind it too.)
  const std::vector<std::pair<const char*, Fault>> faults = {
      {"500", answering(HttpAnswer::error(500, QStringLiteral("Fallo interno")))},
      {"malformed answer", answering(HttpAnswer::ok(Json("no es lo esperado")))},
  };
  for (const auto& [faultName, fault] : faults) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.path) + " / " + faultName);
      server.clearFaults();
      server.fail("GET", QString::fromLatin1(c.path), fault);
      const Workspace workspace = load();
      EXPECT_EQ(c.errorOf(workspace), c.error);
      EXPECT_TRUE(c.empty(workspace));
      EXPECT_EQ(workspace.tasks.size(), static_cast<std::size_t>(kSampleTasks));
      EXPECT_EQ(workspace.groups.size(), 8u);

      // Every other part loaded.
      for (const Case& other : cases) {
        if (other.path == c.path) continue;
        EXPECT_FALSE(other.errorOf(workspace)) << other.path;
        EXPECT_FALSE(other.empty(workspace)) << other.path;
      }
    }
  }
}

TEST_F(WorkspaceLoadTest, Unauthorized401AnywhereFailsTheWholeLoad) {
  std::vector<const char*> paths(std::begin(kEssentialPaths), std::end(kEssentialPaths));
  paths.insert(paths.end(), std::begin(kPartPaths), std::end(kPartPaths));
  for (const char* path : paths) {
    SCOPED_TRACE(path);
    server.clearFaults();
    // Sign in afresh: the 401 drops the session.
    test::await(repository->login(QStringLiteral("ana@example.com"), QStringLiteral("secreto1")));
    test::await(repository->me());
    server.fail("GET", QString::fromLatin1(path),
                answering(HttpAnswer::error(401, QStringLiteral("No autenticado"))));
    const LoadFailure failure = loadFailure();
    EXPECT_EQ(failure.message, kSessionGone);
    EXPECT_EQ(failure.status, 401);
    EXPECT_FALSE(repository->hasSession());
  }
}

TEST_F(WorkspaceLoadTest, EssentialFailureFailsTheLoadAfterEveryPartRan) {
  server.fail("GET", QStringLiteral("/api/tasks"),
              answering(HttpAnswer::error(500, QStringLiteral("Fallo interno"))));
  const LoadFailure failure = loadFailure();
  EXPECT_EQ(failure.message, QStringLiteral("Fallo interno"));
  EXPECT_EQ(failure.status, 500);
  for (const char* path : kPartPaths) EXPECT_EQ(requestCount(path), 1) << path;
  EXPECT_TRUE(repository->hasSession());
}

TEST_F(WorkspaceLoadTest, MalformedEssentialListFailsWithATypeError) {
  server.fail("GET", QStringLiteral("/api/sprints"),
              answering(HttpAnswer::ok(Json::array({Json("sprint")}))));
  EXPECT_THROW(load(), FormatError);
}

TEST_F(WorkspaceLoadTest, AnswersOfAnotherAccountFailTheirPart) {
  Json calendar = Json::object();
  calendar["userId"] = "someone-else";
  calendar["truncated"] = true;
  calendar["items"] = Json::array();
  Json workflow = Json::object();
  workflow["userId"] = "someone-else";
  workflow["items"] = Json::array();
  server.fail("GET", QStringLiteral("/api/calendar"), answering(HttpAnswer::ok(calendar)));
  server.fail("GET", QStringLiteral("/api/workflow/widget"), answering(HttpAnswer::ok(workflow)));

  const Workspace workspace = load();
  EXPECT_EQ(workspace.calendarError,
            QStringLiteral("No se pudo cargar el calendario. Actualiza para intentarlo de nuevo."));
  EXPECT_TRUE(workspace.calendarItems.empty());
  EXPECT_FALSE(workspace.calendarTruncated);
  EXPECT_EQ(workspace.workflowError,
            QStringLiteral("No se pudo cargar el flujo. Actualiza para intentarlo de nuevo."));
  EXPECT_TRUE(workspace.workflowItems.empty());
}

TEST_F(WorkspaceLoadTest, FieldsFilledBeforeAPartFailedKeepTheirValues) {
  Json flashcards = Json::object();
  flashcards["decks"] = Json::array({Json::object({{"id", "d1"}, {"groupId", "g1"}, {"title", "Mazo"}})});
  flashcards["cards"] = "rotas";
  Json calendar = Json::object();
  calendar["userId"] = userId.toStdString();
  calendar["truncated"] = true;
  calendar["items"] = Json::object();
  server.fail("GET", QStringLiteral("/api/flashcards"), answering(HttpAnswer::ok(flashcards)));
  server.fail("GET", QStringLiteral("/api/calendar"), answering(HttpAnswer::ok(calendar)));

  const Workspace workspace = load();
  EXPECT_EQ(workspace.decks.size(), 1u);
  EXPECT_TRUE(workspace.cards.empty());
  EXPECT_TRUE(workspace.flashcardsError);
  EXPECT_TRUE(workspace.calendarTruncated);
  EXPECT_TRUE(workspace.calendarItems.empty());
  EXPECT_TRUE(workspace.calendarError);
}

// Rows are read while the answer arrives; a row that cannot be read still
// fails its list, and an answer that failed keeps the server's own text.
TEST_F(WorkspaceLoadTest, AnUnreadableRowFailsItsListWhereverItStands) {
  Json row = Json::object();
  row["id"] = "bad-title";
  row["userId"] = userId.toStdString();
  row["title"] = 5;
  server.collection(QStringLiteral("tasks"))["bad-title"] = row;
  EXPECT_THROW(load(), FormatError);
  server.collection(QStringLiteral("tasks")).erase("bad-title");

  Json flashcards = Json::object();
  flashcards["decks"] = Json::array({Json::object({{"title", "Sin id"}}),
                                     Json::object({{"id", "d1"}, {"groupId", "g1"}, {"title", "Mazo"}})});
  flashcards["cards"] = Json::array();
  server.fail("GET", QStringLiteral("/api/flashcards"), answering(HttpAnswer::ok(flashcards)));
  const Workspace workspace = load();
  EXPECT_TRUE(workspace.decks.empty());
  EXPECT_TRUE(workspace.flashcardsError);
  EXPECT_EQ(workspace.tasks.size(), static_cast<std::size_t>(kSampleTasks));
  EXPECT_FALSE(workspace.documentsError);
  EXPECT_FALSE(workspace.calendarError);

  server.fail(
      "GET", QStringLiteral("/api/tasks"),
      answering(HttpAnswer::raw(500, R"({"success":false,"data":[{"id":"x"}],"error":"Fallo interno"})",
                                "application/json")));
  const LoadFailure failure = loadFailure();
  EXPECT_EQ(failure.message, QStringLiteral("Fallo interno"));
  EXPECT_EQ(failure.status, 500);
}

TEST_F(WorkspaceLoadTest, ConfigWithNullThemeAndNoConfigIsNoError) {
  server.fail("GET", QStringLiteral("/api/config"),
              answering(HttpAnswer::ok(Json::object({{"theme", nullptr}}))));
  const Workspace workspace = load();
  EXPECT_FALSE(workspace.settingsTheme);
  EXPECT_FALSE(workspace.settingsConfig);
  EXPECT_FALSE(workspace.settingsError);
}

TEST_F(WorkspaceLoadTest, SummaryWithoutSectionsTakesThemFromTheFullList) {
  test::setWorkflowSummarySections(server, false);
  const Workspace workspace = load();
  EXPECT_EQ(requestCount("/api/workflow"), 1);
  ASSERT_EQ(workspace.workflowItems.size(), 8u);
  for (std::size_t i = 0; i < workspace.workflowItems.size(); ++i) {
    // The tasks alternate; the document, group and sprint after them are in progress.
    EXPECT_EQ(workspace.workflowItems[i].section,
              i % 2 == 0 || i >= 5 ? WorkflowSection::focus : WorkflowSection::watch)
        << i;
  }
  EXPECT_FALSE(workspace.workflowError);
}

TEST_F(WorkspaceLoadTest, FailingFullListKeepsTheSummaryRows) {
  test::setWorkflowSummarySections(server, false);
  server.fail("GET", QStringLiteral("/api/workflow"),
              answering(HttpAnswer::error(500, QStringLiteral("Fallo"))));
  const Workspace workspace = load();
  ASSERT_EQ(workspace.workflowItems.size(), 8u);
  for (const WorkflowItem& item : workspace.workflowItems) EXPECT_EQ(item.section, WorkflowSection::focus);
  EXPECT_FALSE(workspace.workflowError);
}

TEST_F(WorkspaceLoadTest, LostSessionOnTheFullListFailsTheLoad) {
  test::setWorkflowSummarySections(server, false);
  server.fail("GET", QStringLiteral("/api/workflow"),
              answering(HttpAnswer::error(401, QStringLiteral("No"))));
  const LoadFailure failure = loadFailure();
  EXPECT_EQ(failure.message, kSessionGone);
  EXPECT_EQ(failure.status, 401);
}

TEST_F(WorkspaceLoadTest, EmptySummaryReadsNoFullList) {
  test::setWorkflowSummarySections(server, false);
  Json empty = Json::object();
  empty["userId"] = userId.toStdString();
  empty["items"] = Json::array();
  server.fail("GET", QStringLiteral("/api/workflow/widget"), answering(HttpAnswer::ok(empty)));
  const Workspace workspace = load();
  EXPECT_TRUE(workspace.workflowItems.empty());
  EXPECT_EQ(requestCount("/api/workflow"), 0);
}

TEST_F(WorkspaceLoadTest, SignOutDuringTheLoadEndsItWithSessionChanged) {
  Fault slow;
  slow.holdAnswer = true;
  server.fail("GET", QStringLiteral("/api/columns"), slow);
  auto loading = repository->loadWorkspace();
  ASSERT_TRUE(test::waitUntil([&] { return server.heldAnswerCount() == 1; }));
  test::await(repository->logout());
  server.releaseHeldAnswers();
  try {
    test::await(std::move(loading));
    FAIL() << "the load did not fail";
  } catch (const DravelException& error) {
    EXPECT_EQ(error.message(), QStringLiteral("La sesión cambió."));
    EXPECT_EQ(error.statusCode(), 409);
  }
}

// What the load made of the task list: the tasks as the snapshot writes them
// (7 apart from 7.0), or the error and its text.
std::string tasksOutcome(const std::function<std::vector<TaskItem>()>& read) {
  try {
    return json::compact(encodeWorkspace(Workspace::fromTasks(read())));
  } catch (const FormatError& e) {
    return std::string("FormatError: ") + e.what();
  } catch (const DravelException& e) {
    return "DravelException: " + e.message().toStdString();
  }
}

// Task lists of generated rows load as the library's parser reads them,
// row by row: the same tasks, or the first failing row's error. Some lists
// hold an integer beyond 64 bits, which only the library's parser reads.
TEST_F(WorkspaceLoadTest, TaskRowsLoadAsTheLibraryParsesThem) {
  std::mt19937 random(20261226);
  for (int list = 0; list < 60; ++list) {
    std::vector<std::string> rows;
    for (int i = 0; i < 3; ++i) {
      std::string row = R"({"id":"t)" + std::to_string(list * 3 + i) + R"(","userId":")" +
                        userId.toStdString() + R"(","title":"Tarea \u00e9")";
      const std::string rest = test::generatedRow(random, test::kRecordRowKeys);
      if (rest.size() > 2) row += "," + rest.substr(1, rest.size() - 2);
      if (list % 5 == 0 && i == 0) row += R"(,"lifecycleCapabilities":{"big":18446744073709551616})";
      rows.push_back(row + "}");
    }
    std::string body = R"({"success":true,"data":[)";
    for (std::size_t i = 0; i < rows.size(); ++i) body += (i > 0 ? "," : "") + rows[i];
    body += "]}";
    SCOPED_TRACE(body);

    const std::string expected = tasksOutcome([&] {
      std::vector<TaskItem> tasks;
      for (const std::string& row : rows) tasks.push_back(TaskItem::fromLoadedRow(Json::parse(row)));
      return tasks;
    });
    server.clearFaults();
    server.fail("GET", QStringLiteral("/api/tasks"),
                answering(HttpAnswer::raw(200, QByteArray::fromStdString(body), "application/json")));
    EXPECT_EQ(tasksOutcome([&] { return load().tasks; }), expected);
  }
}

// A list that is not all objects fails with its type error before any row's
// error; an answer nested deeper than 256 levels is unreadable like one that
// is not UTF-8, and one at the limit reads.
TEST_F(WorkspaceLoadTest, ListTypeErrorsComeFirstAndDeepAnswersAreRefused) {
  auto answeringTasks = [&](const std::string& data) {
    server.clearFaults();
    server.fail(
        "GET", QStringLiteral("/api/tasks"),
        answering(HttpAnswer::raw(200, QByteArray::fromStdString(R"({"success":true,"data":)" + data + "}"),
                                  "application/json")));
  };
  answeringTasks(R"([{"id":"sin-usuario"},5])");
  EXPECT_EQ(tasksOutcome([&] { return load().tasks; }), "FormatError: tasks: list of objects");

  auto nested = [](int depth) {
    return std::string(static_cast<std::size_t>(depth), '[') +
           std::string(static_cast<std::size_t>(depth), ']');
  };
  const std::string row =
      R"({"id":"t","userId":")" + userId.toStdString() + R"(","lifecycleCapabilities":{"x":)";
  // The answer, its list, the row and the capabilities: four levels above the nested lists.
  answeringTasks("[" + row + nested(252) + "}}]");
  EXPECT_EQ(tasksOutcome([&] { return load().tasks; }).substr(0, 10), "{\"version\"");
  // Too deep, also where only the library's parser reads the text; and text that is not UTF-8.
  for (const std::string& data :
       {"[" + row + nested(253) + "}}]", "[" + row + R"([18446744073709551616,)" + nested(300) + "]}}]",
        "[" + row + "\"\xff\xfe\"}}]"}) {
    answeringTasks(data);
    EXPECT_EQ(tasksOutcome([&] { return load().tasks; }),
              "DravelException: Respuesta inesperada del servidor.");
  }
}

}  // namespace
}  // namespace dravel
