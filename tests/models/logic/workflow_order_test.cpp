#include "app/models/logic/workflow_order.h"

#include <gtest/gtest.h>

#include "app/models/base/errors.h"
#include "tests/support/test_support.h"

namespace dravel {
namespace {

WorkflowRef ref(const char* id, const char* type = kWorkflowTypeTask) {
  return WorkflowRef{QString::fromLatin1(type), QString::fromLatin1(id)};
}

const WorkflowRef a = ref("a");
const WorkflowRef b = ref("b");
const WorkflowRef c = ref("c");
const WorkflowRef x = ref("x");

using Refs = std::vector<WorkflowRef>;

struct Call {
  QString action;
  bool after = false;
  std::optional<WorkflowRef> item{};
  Refs items{};
  std::int64_t position = 0;
  std::optional<WorkflowRef> target{};
};

Refs run(const Refs& order, const Call& call) {
  return applyWorkflowAction(order, call.action, call.after, call.item, call.items, call.position,
                             call.target);
}

std::string errorOf(const Refs& order, const Call& call) {
  try {
    (void)run(order, call);
  } catch (const FormatError& error) {
    return error.what();
  }
  return "no error";
}

TEST(WorkflowOrder, ResultsOfEachAction) {
  struct Case {
    const char* name;
    Refs order;
    Call call;
    Refs expected;
  };
  const Case cases[] = {
      {"clear", {a, b}, {.action = "clear"}, {}},
      {"move keeps the list's order before the target",
       {a, b, c},
       {.action = "move", .items = {c, a}, .target = b},
       {a, c, b}},
      {"move after the target",
       {a, b, c},
       {.action = "move", .after = true, .items = {c, a}, .target = b},
       {b, a, c}},
      {"move onto a selected target", {a, b, c}, {.action = "move", .items = {a}, .target = a}, {a, b, c}},
      {"move to the end", {a, b, c}, {.action = "move", .after = true, .items = {a}, .target = c}, {b, c, a}},
      {"add beyond the end appends", {a, b}, {.action = "add", .item = c, .position = 10}, {a, b, c}},
      {"add moves an item already there", {a, b, c}, {.action = "add", .item = a, .position = 1}, {b, a, c}},
      {"add at the start", {a, b}, {.action = "add", .item = x}, {x, a, b}},
      {"remove", {a, b, c}, {.action = "remove", .items = {c, a}}, {b}},
      {"section keeps the order", {a, b, c}, {.action = "section", .items = {b}}, {a, b, c}},
      {"refs differ by type",
       {a, ref("a", kWorkflowTypeGroup)},
       {.action = "remove", .items = {a}},
       {ref("a", kWorkflowTypeGroup)}},
  };
  for (const Case& t : cases) EXPECT_EQ(run(t.order, t.call), t.expected) << t.name;
}

TEST(WorkflowOrder, ErrorsInCheckOrder) {
  struct Case {
    const char* name;
    Refs order;
    Call call;
    const char* error;
  };
  const WorkflowRef empty = ref("");
  const WorkflowRef badType = ref("a", "Task");
  const Case cases[] = {
      {"duplicate order on clear", {a, a}, {.action = "clear"}, "Flujo duplicado"},
      {"duplicate before invalid", {a, a, empty}, {.action = "clear"}, "Flujo duplicado"},
      {"empty item id on clear", {a, empty}, {.action = "clear"}, "Identidad de Workflow inválida"},
      {"invalid type among items",
       {a},
       {.action = "remove", .items = {badType}},
       "Identidad de Workflow inválida"},
      {"invalid item", {a}, {.action = "add", .item = empty}, "Identidad de Workflow inválida"},
      {"invalid target",
       {a},
       {.action = "move", .items = {a}, .target = badType},
       "Identidad de Workflow inválida"},
      {"add with a negative position", {a}, {.action = "add", .item = b, .position = -1}, "Destino inválido"},
      {"add without item", {a}, {.action = "add", .items = {a}}, "Destino inválido"},
      {"remove nothing", {a}, {.action = "remove"}, "Selección inválida"},
      {"remove unknown", {a}, {.action = "remove", .items = {x}}, "Selección inválida"},
      {"selection twice", {a, b}, {.action = "section", .items = {a, a}}, "Selección inválida"},
      {"move without target", {a, b}, {.action = "move", .items = {a}}, "Destino inválido"},
      {"move to a target not listed",
       {a, b},
       {.action = "move", .items = {a}, .target = x},
       "Destino inválido"},
      {"unknown action with a selection", {a}, {.action = "rename", .items = {a}}, "Destino inválido"},
      {"unknown action without a selection", {a}, {.action = "rename"}, "Selección inválida"},
      {"selection is checked before the target", {a}, {.action = "move", .target = x}, "Selección inválida"},
  };
  for (const Case& t : cases) EXPECT_EQ(errorOf(t.order, t.call), t.error) << t.name;
}

TEST(WorkflowSections, SectionsOfTheNewOrder) {
  const WorkflowSections current = {{a, "watch"}, {b, "focus"}, {c, "watch"}, {x, "watch"}};
  struct Case {
    const char* name;
    Refs newOrder;
    QString action;
    std::optional<WorkflowRef> item;
    Refs items;
    std::optional<QString> section;
    WorkflowSections expected;
  };
  const WorkflowRef y = ref("y");
  const Case cases[] = {
      {"add always focuses the item",
       {y, a},
       "add",
       y,
       {},
       QStringLiteral("watch"),
       {{y, "focus"}, {a, "watch"}}},
      {"add of an item in watch", {a, b}, "add", a, {}, std::nullopt, {{a, "focus"}, {b, "focus"}}},
      {"section to watch",
       {a, b, c},
       "section",
       std::nullopt,
       {b},
       QStringLiteral("watch"),
       {{a, "watch"}, {b, "watch"}, {c, "watch"}}},
      {"another section text means focus",
       {a, b, c},
       "section",
       std::nullopt,
       {a, c},
       QStringLiteral("later"),
       {{a, "focus"}, {b, "focus"}, {c, "focus"}}},
      {"no section keeps every entry",
       {a, b, c},
       "section",
       std::nullopt,
       {a},
       std::nullopt,
       {{a, "watch"}, {b, "focus"}, {c, "watch"}}},
      {"move with a section",
       {b, a},
       "move",
       std::nullopt,
       {a},
       QStringLiteral("focus"),
       {{b, "focus"}, {a, "focus"}}},
      {"remove drops entries no longer listed",
       {b},
       "remove",
       std::nullopt,
       {a},
       QStringLiteral("watch"),
       {{b, "focus"}}},
      {"an entry missing from the map", {y}, "clear", std::nullopt, {}, std::nullopt, {{y, "focus"}}},
  };
  for (const Case& t : cases) {
    EXPECT_EQ(applyWorkflowSections(t.newOrder, current, t.action, t.item, t.items, t.section), t.expected)
        << t.name;
  }
}

}  // namespace
}  // namespace dravel
