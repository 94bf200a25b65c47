// An event's row laid over a local record reads as the merged map would:
// the top layer first, then the row, then the cleared keys, then the base.
#include "app/models/json/layered_row.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "app/models/records/task_item.h"

namespace dravel {
namespace {

using json::LayeredRef;
using json::LayeredRow;

const Json kLocal = Json::parse(R"({"id":"t1","userId":"u1","title":"Informe","status":"in_progress",
    "groupId":"g1","sprintId":"s1","description":"d","urgency":"high","dueDate":"2024-05-01",
    "dueTime":"10:00","recurrence":{"interval":2,"unit":"week","resetSubtasks":true},"recurrenceKnown":true,
    "timerElapsed":1500.0,"subtasks":[{"id":"st1","title":"a","status":"completed","parentTaskId":"t1"}],
    "isBlocked":true,"blockingReason":"espera","assigneeUserIds":["u2"],"assignees":[{"id":"u2","name":"Ana"}],
    "tagIds":["k1"],"tagIdsKnown":true,"stateCapabilities":{"enabled":true,"allowed":["completed"]},
    "lifecycleCapabilities":{"canDelete":false}})");

LayeredRow::Base baseOf(const Json& map) {
  return {.field = [&map](std::string_view key) -> std::optional<Json> {
            const Json* value = json::find(map, key);
            return value ? std::optional<Json>(*value) : std::nullopt;
          },
          .whole = [&map] { return map; }};
}

// The task read, or the error that refused it.
template <typename Read>
std::variant<TaskItem, std::string> outcome(Read read) {
  try {
    return read();
  } catch (const std::exception& error) {
    return std::string(error.what());
  }
}

TEST(LayeredRow, ReadsAsTheMergedMapWould) {
  const Json top = {{"recurrenceKnown", true}, {"dueDateKnown", true}};
  constexpr const char* kCleared[] = {"groupId", "dueTime", "recurrence", "blockingReason"};
  struct Case {
    const char* what;
    Json over;
    bool clears;
  };
  const Case cases[] = {
      {"a partial row", Json::parse(R"({"id":"t1","title":"Nuevo"})"), false},
      {"a full row clearing what it lacks",
       Json::parse(R"({"id":"t1","userId":"u1","title":"Nuevo","status":"completed","sprintId":null})"),
       true},
      {"a row of nulls and new lists",
       Json::parse(R"({"id":"t1","description":null,"subtasks":[],"tagIds":["k2","k3"],"isBlocked":false})"),
       false},
      {"a row with keys no record has", Json::parse(R"({"id":"t1","extra":{"a":1},"title":"X"})"), true},
      {"the top layer over the row", Json::parse(R"({"id":"t1","recurrenceKnown":false})"), false},
  };
  for (const Json& base : {kLocal, Json::object()}) {
    for (const Case& c : cases) {
      const std::span<const char* const> cleared =
          c.clears ? std::span<const char* const>(kCleared) : std::span<const char* const>();
      const LayeredRow row(top, c.over, cleared, baseOf(base));
      const Json merged = row.merged();
      EXPECT_EQ(outcome([&] { return TaskItem::read(LayeredRef(row)); }),
                outcome([&] { return TaskItem::fromJson(merged); }))
          << c.what;
      for (const char* key : {"groupId", "title", "recurrenceKnown", "extra", "absent"}) {
        const auto found = LayeredRef(row).find(key);
        const Json* expected = json::find(merged, key);
        ASSERT_EQ(found.has_value(), expected != nullptr) << c.what << " " << key;
        if (found) {
          EXPECT_EQ(found->toJson(), *expected) << c.what << " " << key;
        }
      }
    }
  }
}

}  // namespace
}  // namespace dravel
