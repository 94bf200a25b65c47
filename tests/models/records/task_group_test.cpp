#include "app/models/records/task_group.h"

#include <gtest/gtest.h>

#include "app/models/base/errors.h"
#include "app/models/json/json.h"
#include "tests/support/test_support.h"

namespace dravel {
namespace {

Json withKeys(const char* base, const char* extra) {
  Json row = Json::parse(base);
  const Json added = Json::parse(extra);
  for (auto& [key, value] : added.items()) row[key] = value;
  return row;
}

constexpr char kGroupBase[] = R"({"id":"g1","userId":"u1"})";
constexpr char kSprintBase[] = R"({"id":"s1","groupId":"g1"})";
constexpr char kStatusBase[] = R"({"id":"cs1","userId":"u1","name":"Revisión","category":"in_progress"})";
constexpr char kColumnBase[] = R"({"id":"c1","index":0})";

TaskGroup group(const char* extra = "{}") { return TaskGroup::fromJson(withKeys(kGroupBase, extra)); }
Sprint sprint(const char* extra = "{}") { return Sprint::fromJson(withKeys(kSprintBase, extra)); }

TEST(TaskGroupReading, MinimalGroupWritesNullsAndLeavesOutTheConditionalKeys) {
  EXPECT_EQ(
      json::compact(group().toJson()),
      R"({"id":"g1","userId":"u1","updatedAt":null,"title":"","urgency":null,"status":null,)"
      R"("customStatusId":null,"completed":null,"completedAt":null,"archived":null,"archiveStatus":null,)"
      R"("dueDate":null,"color":null,"description":null,"columnIndex":null,"positionInColumn":null,)"
      R"("sharedWithMe":false,"owner":null,"sharedVia":null})");
}

TEST(TaskGroupReading, FullGroupWritesEveryKeyInOrderAndReadsBackEqual) {
  const TaskGroup full = group(R"({"title":"Casa","color":"#00f","description":"d","updatedAt":"2024-01-01",
      "urgency":"high","status":"completed","customStatusId":"cs1","completedAt":"2024-01-02",
      "dueDate":"2024-02-01","archiveStatus":"archived","sharedVia":"sprint","completed":true,
      "archived":false,"focusSubcategoriesEnabled":false,"columnIndex":2,"positionInColumn":5,
      "sharedWithMe":true,"owner":{"id":"o1","name":"Olga"},"taskIds":["t1","t2"]})");
  const std::string text = json::compact(full.toJson());
  EXPECT_EQ(text, R"({"id":"g1","userId":"u1","taskIds":["t1","t2"],"focusSubcategoriesEnabled":false,)"
                  R"("updatedAt":"2024-01-01","title":"Casa","urgency":"high","status":"completed",)"
                  R"("customStatusId":"cs1","completed":true,"completedAt":"2024-01-02","archived":false,)"
                  R"("archiveStatus":"archived","dueDate":"2024-02-01","color":"#00f","description":"d",)"
                  R"("columnIndex":2,"positionInColumn":5,"sharedWithMe":true,)"
                  R"("owner":{"id":"o1","name":"Olga","email":null,"avatar":null},"sharedVia":"sprint"})");
  EXPECT_EQ(TaskGroup::fromJson(full.toJson()), full);
  EXPECT_EQ(TaskGroup::fromJson(group().toJson()), group());
}

TEST(TaskGroupReading, LenientAndStrictFields) {
  EXPECT_FALSE(group(R"({"sharedVia":"workspace"})").sharedVia.has_value());
  EXPECT_FALSE(group(R"({"sharedVia":5})").sharedVia.has_value());
  EXPECT_EQ(group(R"({"sharedVia":"task"})").sharedVia, "task");
  EXPECT_EQ(group(R"({"columnIndex":2.7,"positionInColumn":-2.9})").columnIndex, 2);
  EXPECT_EQ(group(R"({"positionInColumn":-2.9})").positionInColumn, -2);
  EXPECT_FALSE(group(R"({"owner":{"name":"sin id"}})").owner.has_value());
  EXPECT_FALSE(group(R"({"owner":"o1"})").owner.has_value());
  EXPECT_FALSE(group(R"({"taskIds":"t1"})").taskIds.has_value());
  EXPECT_EQ(group(R"({"taskIds":["t1",3,"t2"]})").taskIds, (QStringList{"t1", "t2"}));
  EXPECT_EQ(json::compact(group(R"({"taskIds":[]})").toJson()["taskIds"]), "[]");
  EXPECT_FALSE(group(R"({"sharedWithMe":"true"})").sharedWithMe);

  const char* malformed[] = {
      R"({"columnIndex":"2"})", R"({"positionInColumn":true})",          R"({"completed":"yes"})",
      R"({"archived":1})",      R"({"focusSubcategoriesEnabled":"no"})", R"({"title":3})",
      R"({"color":false})",     R"({"owner":{"id":"o1","name":3}})",     R"({"userId":null})",
  };
  for (const char* extra : malformed) EXPECT_THROW((void)group(extra), FormatError) << extra;
}

TEST(TaskGroupCopy, CopyWithChangesOnlyWhatIsGivenAndNeverClears) {
  const TaskGroup base = group(R"({"columnIndex":3,"positionInColumn":1,"taskIds":["t1"]})");
  EXPECT_EQ(base.copyWith(), base);

  TaskGroup expected = base;
  expected.columnIndex = 0;
  EXPECT_EQ(base.copyWith(0), expected);

  expected.positionInColumn = 4;
  expected.taskIds = QStringList{};
  EXPECT_EQ(base.copyWith(0, 4, QStringList{}), expected);

  EXPECT_EQ(base.copyWith(std::nullopt, std::nullopt, std::nullopt), base);
  EXPECT_EQ(base.columnIndex, 3);  // the original is untouched
}

TEST(SprintReading, WritesEveryKeyInOrderAndReadsBackEqual) {
  EXPECT_EQ(json::compact(sprint().toJson()),
            R"({"id":"s1","groupId":"g1","name":"","icon":null,"order":null,"userId":null,"updatedAt":null,)"
            R"("urgency":null,"status":null,"customStatusId":null,"completedAt":null,"sharedWithMe":false,)"
            R"("sharedVia":null})");
  const Sprint full = sprint(R"({"name":"S1","icon":"rocket","userId":"u1","updatedAt":"2024-01-01",
      "urgency":"low","status":"in_progress","customStatusId":"cs1","completedAt":"2024-02-01",
      "sharedVia":"workspace","order":3.9,"sharedWithMe":true})");
  EXPECT_EQ(json::compact(full.toJson()),
            R"({"id":"s1","groupId":"g1","name":"S1","icon":"rocket","order":3,"userId":"u1",)"
            R"("updatedAt":"2024-01-01","urgency":"low","status":"in_progress","customStatusId":"cs1",)"
            R"("completedAt":"2024-02-01","sharedWithMe":true,"sharedVia":"workspace"})");
  EXPECT_EQ(Sprint::fromJson(full.toJson()), full);
  EXPECT_EQ(Sprint::fromJson(sprint().toJson()), sprint());

  const char* malformed[] = {R"({"sharedVia":5})", R"({"order":"1"})", R"({"groupId":null})",
                             R"({"name":[]})"};
  for (const char* extra : malformed) EXPECT_THROW((void)sprint(extra), FormatError) << extra;
}

TEST(CustomStatusReading, ReadsRowsAndCutsTheOrder) {
  const CustomStatus plain = CustomStatus::fromJson(Json::parse(kStatusBase));
  EXPECT_EQ(plain,
            (CustomStatus{"cs1", "u1", "Revisión", "in_progress", false, std::nullopt, std::nullopt, 0}));
  const CustomStatus full = CustomStatus::fromJson(
      withKeys(kStatusBase, R"({"isDefault":true,"color":"#0f0","icon":"eye","order":2.5})"));
  EXPECT_EQ(full, (CustomStatus{"cs1", "u1", "Revisión", "in_progress", true, "#0f0", "eye", 2}));
  EXPECT_EQ(CustomStatus::fromJson(withKeys(kStatusBase, R"({"order":null,"isDefault":1})")).order, 0);

  const char* malformed[] = {R"({"name":null})", R"({"category":1})", R"({"order":"2"})",
                             R"({"color":true})"};
  for (const char* extra : malformed) {
    EXPECT_THROW((void)CustomStatus::fromJson(withKeys(kStatusBase, extra)), FormatError) << extra;
  }
}

TEST(CanvasColumnReading, NeedsANumberIndex) {
  EXPECT_EQ(CanvasColumn::fromJson(withKeys(kColumnBase, R"({"index":3.0})")).index, 3);
  EXPECT_EQ(CanvasColumn::fromJson(withKeys(kColumnBase, R"({"index":-1.5,"title":null})")),
            (CanvasColumn{"c1", "", -1, std::nullopt}));
  EXPECT_EQ(CanvasColumn::fromJson(withKeys(kColumnBase, R"({"title":"Hoy","description":"d"})")),
            (CanvasColumn{"c1", "Hoy", 0, "d"}));
  const char* malformed[] = {R"({"id":"c1"})", R"({"id":"c1","index":null})", R"({"id":"c1","index":"3"})",
                             R"({"index":1})", R"({"id":"c1","index":1,"description":2})"};
  for (const char* text : malformed) {
    EXPECT_THROW((void)CanvasColumn::fromJson(Json::parse(text)), FormatError) << text;
  }
}

}  // namespace
}  // namespace dravel
