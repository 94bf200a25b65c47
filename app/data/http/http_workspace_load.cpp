// The workspace load of the server repository: the four essential lists as
// one group and seven parts that fail one by one into the load's error texts.
#include <QSet>
#include <array>
#include <exception>
#include <memory>
#include <string_view>
#include <vector>

#include "app/data/http/http_dravel_repository.h"
#include "app/models/records/workspace.h"

namespace dravel {

namespace {

constexpr int kUnauthorized = 401;

constexpr char kGet[] = "GET";
constexpr char kTasksPath[] = "/api/tasks";
constexpr char kGroupsPath[] = "/api/groups";
constexpr char kSprintsPath[] = "/api/sprints";
constexpr char kStatusesPath[] = "/api/custom-statuses";
constexpr char kTagsPath[] = "/api/tags";
constexpr char kConfigPath[] = "/api/config";
constexpr char kFlashcardsPath[] = "/api/flashcards";
constexpr char kDocumentsPath[] = "/api/documents";
constexpr char kCalendarPath[] = "/api/calendar";
constexpr char kColumnsPath[] = "/api/columns";
constexpr char kWorkflowSummaryPath[] = "/api/workflow/widget";
constexpr char kWorkflowPath[] = "/api/workflow";

const char* const kTagsError = "No se pudieron cargar las etiquetas.";
const char* const kSettingsError = "No se pudo cargar la configuración.";
const char* const kFlashcardsError =
    "No se pudieron cargar las tarjetas. Actualiza para intentarlo de nuevo.";
const char* const kDocumentsError =
    "No se pudieron cargar los documentos. Actualiza para intentarlo de nuevo.";
const char* const kCalendarError = "No se pudo cargar el calendario. Actualiza para intentarlo de nuevo.";
const char* const kColumnsError = "No se pudieron cargar las columnas. Actualiza para intentarlo de nuevo.";
const char* const kWorkflowError = "No se pudo cargar el flujo. Actualiza para intentarlo de nuevo.";
const char* const kCalendarAccountCheck = "No se pudo comprobar la cuenta del calendario.";
const char* const kWorkflowAccountCheck = "No se pudo comprobar la cuenta del flujo.";

// The first failure of the load in the order they occurred.
struct FirstFailure {
  std::exception_ptr error;
  void note(std::exception_ptr failure) {
    if (!error) error = std::move(failure);
  }
};

bool isUnauthorized(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const DravelException& failure) {
    return failure.statusCode() == kUnauthorized;
  } catch (...) {
    return false;
  }
}

// Fails with a type error unless `value` is a list of objects.
void requireObjectRows(const Json& value, const char* what) {
  if (!value.is_array()) throw FormatError(std::string(what) + ": list of objects");
  for (const Json& row : value) {
    if (!row.is_object()) throw FormatError(std::string(what) + ": list of objects");
  }
}

// The records of a list read row by row; `rest` is what the answer kept of
// the list, which is an empty list when every row was an object.
template <typename Record>
std::vector<Record> recordsOf(RecordRows<Record>& rows, const Json& rest, const char* what) {
  requireObjectRows(rest, what);
  return rows.release();
}

// The rows of the list the answer's "data" is.
const std::vector<std::string_view> kDataList{"data"};

// A list that is the answer's "data", read row by row into records; `rest`
// takes what the answer kept of it.
template <typename Record>
struct DataList {
  DataList() = default;
  template <typename Read>
  explicit DataList(Read read, RowReading reading = RowReading::inOrder) : rows(std::move(read), reading) {}
  DataList(const DataList&) = delete;
  DataList& operator=(const DataList&) = delete;

  [[nodiscard]] std::vector<Record> records(const char* what) { return recordsOf(rows, rest, what); }

  RecordRows<Record> rows;
  const std::vector<RowStream> streams{{kDataList, &rows}};
  Json rest;
};
constexpr std::span<const RowStream> kNoRows;

// The value under `key`, or null when `object` is no object or lacks it.
const Json& member(const Json& object, std::string_view key) {
  static const Json kAbsent;
  const Json* found = json::find(object, key);
  return found != nullptr ? *found : kAbsent;
}

void requireObject(const Json& value, const char* what) {
  if (!value.is_object()) throw FormatError(std::string(what) + ": object");
}

// The account check of a per-user answer.
void requireAccount(const Json& data, const std::optional<QString>& userId, const char* check) {
  const auto answered = json::stringIfString(data, "userId");
  if (!userId || answered != userId) throw DravelException(QString::fromUtf8(check));
}

QString workflowKey(const QString& type, const QString& itemId) { return type + u':' + itemId; }

}  // namespace

// The steps of one load; a friend of the repository for its request step.
class WorkspaceLoad {
 public:
  enum class Part { tags, settings, flashcards, documents, calendar, columns, workflow };
  // The order in which the parts start.
  static constexpr std::array kParts{Part::tags,     Part::settings, Part::flashcards, Part::documents,
                                     Part::calendar, Part::columns,  Part::workflow};

  static QCoro::Task<Workspace> run(HttpDravelRepository* repo) {
    const std::weak_ptr<bool> alive = repo->_alive;
    const std::uint64_t g = repo->_generation;
    FirstFailure failure;
    Workspace out;
    // Every loaded task knows its due date and, unless its rule is invalid, its recurrence.
    // The reader keeps no state, so a long list is read in parts at once.
    DataList<TaskItem> tasks([](const auto& row) { return TaskItem::readLoadedRow(row); }, RowReading::inParts);
    DataList<TaskGroup> groups;
    DataList<Sprint> sprints;
    DataList<CustomStatus> statuses;

    // Every request starts here; none is awaited before all eleven run.
    auto tasksDone = essential(repo, kTasksPath, tasks.streams, &tasks.rest, &failure);
    auto groupsDone = essential(repo, kGroupsPath, groups.streams, &groups.rest, &failure);
    auto sprintsDone = essential(repo, kSprintsPath, sprints.streams, &sprints.rest, &failure);
    auto statusesDone = essential(repo, kStatusesPath, statuses.streams, &statuses.rest, &failure);
    std::vector<QCoro::Task<>> parts;
    for (Part part : kParts) parts.push_back(runPart(repo, alive, part, &out, &failure));
    co_await std::move(tasksDone);
    co_await std::move(groupsDone);
    co_await std::move(sprintsDone);
    co_await std::move(statusesDone);
    for (auto& part : parts) co_await std::move(part);

    if (failure.error) std::rethrow_exception(failure.error);
    if (alive.expired() || repo->_generation != g) {
      throw DravelException(kSessionChangedMessage, kSessionChangedStatus);
    }

    out.tasks = tasks.records("tasks");
    out.groups = groups.records("groups");
    out.sprints = sprints.records("sprints");
    out.statuses = statuses.records("custom statuses");
    co_return std::move(out);
  }

  static QCoro::Task<std::vector<WorkflowItem>> withWorkflowSections(HttpDravelRepository* repo,
                                                                     std::vector<WorkflowItem> items) {
    Json data;
    std::exception_ptr error;
    try {
      data = co_await repo->_request(QString::fromLatin1(kGet), QString::fromLatin1(kWorkflowPath),
                                     std::nullopt);
    } catch (...) {
      error = std::current_exception();
    }
    // Only a lost session matters here; any other failure keeps the summary rows as they are.
    if (error && isUnauthorized(error)) std::rethrow_exception(error);
    QSet<QString> watched;
    const Json& rows = member(data, "items");
    if (rows.is_array()) {
      for (const Json& entry : rows) {
        if (json::stringIfString(entry, "section") != QLatin1String(kWorkflowSectionWatch)) continue;
        const auto type = json::stringIfString(entry, "type");
        const auto itemId = json::stringIfString(entry, "itemId");
        if (type && itemId) watched.insert(workflowKey(*type, *itemId));
      }
    }
    if (watched.isEmpty()) co_return std::move(items);
    for (WorkflowItem& item : items) {
      if (!watched.contains(workflowKey(item.workflowType, item.id))) continue;
      if (auto moved = item.withSection(WorkflowSection::watch)) item = std::move(*moved);
    }
    co_return std::move(items);
  }

 private:
  static QCoro::Task<> essential(HttpDravelRepository* repo, const char* path,
                                 std::span<const RowStream> rows, Json* out, FirstFailure* failure) {
    std::exception_ptr error;
    try {
      *out = co_await repo->_request(QString::fromLatin1(kGet), QString::fromLatin1(path), std::nullopt, true,
                                     rows);
    } catch (...) {
      error = std::current_exception();
    }
    if (error) failure->note(error);
  }

  static QCoro::Task<> runPart(HttpDravelRepository* repo, std::weak_ptr<bool> alive, Part part,
                               Workspace* out, FirstFailure* failure) {
    std::exception_ptr error;
    try {
      co_await loadPart(repo, alive, part, out);
    } catch (...) {
      error = std::current_exception();
    }
    if (!error) co_return;
    if (isUnauthorized(error)) {
      failure->note(error);
    } else {
      errorField(part, *out) = QString::fromUtf8(errorText(part));
    }
  }

  // The answer of a part, with the rows of `rows` read as it is parsed.
  static QCoro::Task<Json> fetch(HttpDravelRepository* repo, const std::weak_ptr<bool>& alive, Part part,
                                 std::span<const RowStream> rows) {
    Json data = co_await repo->_request(QString::fromLatin1(kGet), QString::fromLatin1(pathOf(part)),
                                        std::nullopt, true, rows);
    if (alive.expired()) throw DravelException(kSessionChangedMessage, kSessionChangedStatus);
    co_return std::move(data);
  }

  template <typename Record>
  static QCoro::Task<std::vector<Record>> fetchList(HttpDravelRepository* repo,
                                                    const std::weak_ptr<bool>& alive, Part part,
                                                    const char* what) {
    DataList<Record> list;
    list.rest = co_await fetch(repo, alive, part, list.streams);
    co_return list.records(what);
  }

  static QCoro::Task<> loadPart(HttpDravelRepository* repo, std::weak_ptr<bool> alive, Part part,
                                Workspace* out) {
    switch (part) {
      case Part::tags: {
        out->tags = co_await fetchList<FocusTag>(repo, alive, part, "tags");
        break;
      }
      case Part::settings: {
        const Json data = co_await fetch(repo, alive, part, kNoRows);
        requireObject(data, "config");
        out->settingsTheme = json::stringOrNull(data, "theme");
        if (const Json& config = member(data, "config"); config.is_object()) out->settingsConfig = config;
        break;
      }
      case Part::flashcards: {
        RecordRows<FlashcardDeck> decks;
        RecordRows<FlashcardItem> cards;
        const std::vector<RowStream> streams{{{"data", "decks"}, &decks}, {{"data", "cards"}, &cards}};
        const Json data = co_await fetch(repo, alive, part, streams);
        requireObject(data, "flashcards");
        out->decks = recordsOf(decks, member(data, "decks"), "decks");
        out->cards = recordsOf(cards, member(data, "cards"), "cards");
        for (const QString& id : json::stringItems(data, "hiddenDeckIds")) out->hiddenDeckIds.insert(id);
        out->flashcardsHasMore = json::onlyTrue(data, "hasMore");
        break;
      }
      case Part::documents: {
        out->documents = co_await fetchList<TaskDocument>(repo, alive, part, "documents");
        break;
      }
      case Part::calendar: {
        RecordRows<CalendarItem> rows;
        const std::vector<RowStream> streams{{{"data", "items"}, &rows}};
        const Json data = co_await fetch(repo, alive, part, streams);
        requireObject(data, "calendar");
        requireAccount(data, repo->_userId, kCalendarAccountCheck);
        out->calendarTruncated = json::onlyTrue(data, "truncated");
        out->calendarItems = recordsOf(rows, member(data, "items"), "calendar items");
        break;
      }
      case Part::columns: {
        out->columns = co_await fetchList<CanvasColumn>(repo, alive, part, "columns");
        break;
      }
      case Part::workflow: {
        bool anySection = false;
        RecordRows<WorkflowItem> rows([&anySection](const auto& row) {
          anySection = anySection || WorkflowItem::hasSection(row);
          return WorkflowItem::read(row);
        });
        const std::vector<RowStream> streams{{{"data", "items"}, &rows}};
        const Json data = co_await fetch(repo, alive, part, streams);
        requireObject(data, "workflow");
        requireAccount(data, repo->_userId, kWorkflowAccountCheck);
        out->workflowItems = recordsOf(rows, member(data, "items"), "workflow items");
        if (!out->workflowItems.empty() && !anySection) {
          out->workflowItems = co_await repo->_withWorkflowSections(std::move(out->workflowItems));
        }
        break;
      }
    }
  }

  static const char* pathOf(Part part) {
    switch (part) {
      case Part::tags:
        return kTagsPath;
      case Part::settings:
        return kConfigPath;
      case Part::flashcards:
        return kFlashcardsPath;
      case Part::documents:
        return kDocumentsPath;
      case Part::calendar:
        return kCalendarPath;
      case Part::columns:
        return kColumnsPath;
      case Part::workflow:
        return kWorkflowSummaryPath;
    }
    return "";
  }

  static const char* errorText(Part part) {
    switch (part) {
      case Part::tags:
        return kTagsError;
      case Part::settings:
        return kSettingsError;
      case Part::flashcards:
        return kFlashcardsError;
      case Part::documents:
        return kDocumentsError;
      case Part::calendar:
        return kCalendarError;
      case Part::columns:
        return kColumnsError;
      case Part::workflow:
        return kWorkflowError;
    }
    return "";
  }

  static std::optional<QString>& errorField(Part part, Workspace& out) {
    switch (part) {
      case Part::tags:
        return out.tagsError;
      case Part::settings:
        return out.settingsError;
      case Part::flashcards:
        return out.flashcardsError;
      case Part::documents:
        return out.documentsError;
      case Part::calendar:
        return out.calendarError;
      case Part::columns:
        return out.columnsError;
      case Part::workflow:
        return out.workflowError;
    }
    return out.workflowError;
  }
};

QCoro::Task<Workspace> HttpDravelRepository::loadWorkspace() { co_return co_await WorkspaceLoad::run(this); }

QCoro::Task<std::vector<WorkflowItem>> HttpDravelRepository::_withWorkflowSections(
    std::vector<WorkflowItem> items) {
  co_return co_await WorkspaceLoad::withWorkflowSections(this, std::move(items));
}

}  // namespace dravel
