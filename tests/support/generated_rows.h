// Row texts for checking that both parsers read a record alike: each key of
// a record with a value of the kind its rule reads, in every written form
// (7 and 7.0, -0, exponents, the 64-bit extremes, escapes, repeated keys),
// and now and then one value of another kind, so the error paths run too.
// Written as text, so the forms survive exactly as a server would send them.
#pragma once

#include <random>
#include <span>
#include <string>
#include <vector>

namespace dravel::test {

enum class ValueKind { id, text, flag, number, strings, object, rows };

struct RowKey {
  const char* key;
  ValueKind kind;
};

inline const std::vector<const char*>& valueTexts(ValueKind kind) {
  static const std::vector<std::vector<const char*>> kTexts = {
      // id: filled in by generatedRow
      {},
      // text
      {R"("texto")", R"("")", R"("\u00e9\ud83d\ude00 \"x\" \\ \n\t\u0000")", "null", R"("watch")",
       R"("week")", R"("task")"},
      // flag
      {"true", "false", "null"},
      // number
      {"7", "7.0", "-0", "-0.0", "1.5e3", "-12", "0.1", "9223372036854775807", "-9223372036854775808",
       "18446744073709551615", "1e-400", "null"},
      // strings
      {"[]", R"(["a","b"])", R"(["a","a"])", R"(["x",3,null,""])", R"(["\u00e9"])", "null"},
      // object
      {"{}", R"({"id":"u2","name":"Ana","email":"a@x.es","avatar":null})",
       R"({"id":"u2","id":"u3","name":"Eva"})", R"({"interval":2,"unit":"week","resetSubtasks":true})",
       R"({"interval":2.0,"unit":"week","resetSubtasks":true})",
       R"({"interval":2,"unit":"week","resetSubtasks":true,"unit":"day"})",
       R"({"enabled":true,"allowed":["completed"],"n":7,"f":7.0})", R"({"enabled":true,"enabled":false})",
       R"({"kind":"agent","channel":"mcp"})",
       R"({"id":"cs","name":"N","category":"pending","isDefault":true})", "null"},
      // rows
      {"[]", R"([{"id":"s1","order":7.0},{"id":"s2","order":7,"order":-0}])",
       R"([{"id":"u2","name":"Ana"},{"id":"u2","name":"Eva"},3,{"name":"sin id"}])",
       R"([{"at":"2024-01-01","n":1.0},"x"])", "null"},
  };
  return kTexts[static_cast<std::size_t>(kind)];
}

// Every key a record reads, each with values of the kind its rule reads.
inline const RowKey kRecordRowKeys[] = {
    {"id", ValueKind::id},
    {"userId", ValueKind::id},
    {"groupId", ValueKind::id},
    {"deckId", ValueKind::id},
    {"front", ValueKind::id},
    {"back", ValueKind::id},
    {"name", ValueKind::id},
    {"category", ValueKind::id},
    {"workflowType", ValueKind::id},
    {"color", ValueKind::id},
    {"title", ValueKind::text},
    {"status", ValueKind::text},
    {"customStatusId", ValueKind::text},
    {"sprintId", ValueKind::text},
    {"description", ValueKind::text},
    {"content", ValueKind::text},
    {"urgency", ValueKind::text},
    {"dueDate", ValueKind::text},
    {"dueDateKnown", ValueKind::flag},
    {"dueTime", ValueKind::text},
    {"dueTimeZone", ValueKind::text},
    {"updatedAt", ValueKind::text},
    {"createdAt", ValueKind::text},
    {"calendarDurationMinutes", ValueKind::number},
    {"recurrence", ValueKind::object},
    {"recurrenceKnown", ValueKind::flag},
    {"recurrenceNextAt", ValueKind::text},
    {"recurrenceHistory", ValueKind::rows},
    {"timerElapsed", ValueKind::number},
    {"subtasks", ValueKind::rows},
    {"isBlocked", ValueKind::flag},
    {"blockingReason", ValueKind::text},
    {"assigneeUserIds", ValueKind::strings},
    {"assigneeUserId", ValueKind::text},
    {"assignees", ValueKind::rows},
    {"assignee", ValueKind::object},
    {"tagIds", ValueKind::strings},
    {"tagIdsKnown", ValueKind::flag},
    {"stateCapabilities", ValueKind::object},
    {"sharedWithMe", ValueKind::flag},
    {"sharedVia", ValueKind::text},
    {"lifecycleCapabilities", ValueKind::object},
    {"completedAt", ValueKind::text},
    {"archiveStatus", ValueKind::text},
    {"completed", ValueKind::flag},
    {"archived", ValueKind::flag},
    {"focusSubcategoriesEnabled", ValueKind::flag},
    {"columnIndex", ValueKind::number},
    {"positionInColumn", ValueKind::number},
    {"owner", ValueKind::object},
    {"taskIds", ValueKind::strings},
    {"icon", ValueKind::text},
    {"order", ValueKind::number},
    {"isDefault", ValueKind::flag},
    {"index", ValueKind::number},
    {"contentRevision", ValueKind::number},
    {"linkedGroupIds", ValueKind::strings},
    {"linkedTaskIds", ValueKind::strings},
    {"isFavorite", ValueKind::flag},
    {"skipWorkflowCheck", ValueKind::flag},
    {"customStatus", ValueKind::object},
    {"canEdit", ValueKind::flag},
    {"hint", ValueKind::text},
    {"dueAt", ValueKind::text},
    {"due", ValueKind::flag},
    {"revision", ValueKind::number},
    {"position", ValueKind::number},
    {"collaborative", ValueKind::flag},
    {"groupTitle", ValueKind::text},
    {"sprintTitle", ValueKind::text},
    {"noteText", ValueKind::text},
    {"noteAuthor", ValueKind::text},
    {"noteCreatedAt", ValueKind::text},
    {"section", ValueKind::text},
    {"noteCreationOrigin", ValueKind::object},
};

// An object with most of `keys`, a few of them twice; in about one row of
// three, one value is of another kind than its key's.
inline std::string generatedRow(std::mt19937& random, std::span<const RowKey> keys) {
  auto pick = [&](ValueKind kind) {
    if (kind == ValueKind::id) return "\"id-" + std::to_string(random() % 100) + "\"";
    const auto& texts = valueTexts(kind);
    return std::string(texts[random() % texts.size()]);
  };
  const std::size_t misfit = random() % 3 == 0 ? random() % keys.size() : keys.size();
  std::string row = "{";
  auto add = [&](const char* key, const std::string& value) {
    if (row.size() > 1) row += ',';
    row += '"';
    row += key;
    row += "\":";
    row += value;
  };
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const RowKey& key = keys[i];
    if (i == misfit) {
      add(key.key, pick(static_cast<ValueKind>(1 + random() % 6)));
      continue;
    }
    if (key.kind != ValueKind::id && random() % 5 == 0) continue;
    add(key.key, pick(key.kind));
    if (random() % 15 == 0) add(key.key, pick(key.kind));
  }
  row += '}';
  return row;
}

}  // namespace dravel::test
