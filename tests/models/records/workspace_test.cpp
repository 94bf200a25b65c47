#include "app/models/records/workspace.h"

#include <gtest/gtest.h>

#include "tests/support/test_support.h"

namespace dravel {
namespace {

TaskItem task(const QString& id) {
  TaskItem item;
  item.id = id;
  item.userId = "u1";
  item.title = "Tarea";
  return item;
}

TEST(Workspace, FromTasksHoldsTheEmptyDefaults) {
  const Workspace workspace = Workspace::fromTasks({task("t1"), task("t2")});
  ASSERT_EQ(workspace.tasks.size(), 2u);
  EXPECT_EQ(workspace.tasks[1].id, "t2");
  EXPECT_TRUE(workspace.groups.empty() && workspace.sprints.empty() && workspace.statuses.empty() &&
              workspace.tags.empty() && workspace.workflowItems.empty() && workspace.columns.empty() &&
              workspace.documents.empty() && workspace.calendarItems.empty() && workspace.decks.empty() &&
              workspace.cards.empty() && workspace.hiddenDeckIds.empty());
  EXPECT_FALSE(workspace.calendarTruncated);
  EXPECT_FALSE(workspace.flashcardsHasMore);
  EXPECT_FALSE(workspace.tagsError || workspace.workflowError || workspace.columnsError ||
               workspace.documentsError || workspace.calendarError || workspace.flashcardsError ||
               workspace.settingsError || workspace.settingsTheme || workspace.settingsConfig);
  Workspace expected;
  expected.tasks = {task("t1"), task("t2")};
  EXPECT_EQ(workspace, expected);
}

TEST(Workspace, BuiltFromAllFieldsInOrder) {
  TaskDocument doc;
  doc.id = "d1";
  doc.userId = "u1";
  const Workspace workspace{{task("t1")},
                            {},
                            {},
                            {},
                            {FocusTag{"tag1", "Casa", "#fff", std::nullopt}},
                            std::nullopt,
                            {},
                            "Sin flujo",
                            {},
                            std::nullopt,
                            {doc},
                            std::nullopt,
                            {},
                            std::nullopt,
                            true,
                            {},
                            {},
                            {"deck2", "deck1", "deck2"},
                            true,
                            std::nullopt,
                            "dark",
                            Json::parse(R"({"b":1,"a":2})"),
                            std::nullopt};
  EXPECT_EQ(workspace.tags.at(0).id, "tag1");
  EXPECT_EQ(workspace.workflowError, "Sin flujo");
  EXPECT_EQ(workspace.documents.at(0).id, "d1");
  EXPECT_TRUE(workspace.calendarTruncated);
  EXPECT_EQ(workspace.hiddenDeckIds, (std::set<QString>{"deck1", "deck2"}));
  EXPECT_TRUE(workspace.flashcardsHasMore);
  EXPECT_EQ(workspace.settingsTheme, "dark");
  EXPECT_EQ(json::compact(*workspace.settingsConfig), R"({"b":1,"a":2})");
  EXPECT_NE(workspace, Workspace::fromTasks({task("t1")}));
}

TEST(WorkspaceScope, HoldsOriginAndUser) {
  const WorkspaceScope scope{QUrl("https://api.example.com:8443"), "u1"};
  EXPECT_EQ(scope.origin.host(), "api.example.com");
  EXPECT_EQ(scope.origin.port(), 8443);
  EXPECT_EQ(scope.userId, "u1");
}

}  // namespace
}  // namespace dravel
