// The demo repository's structure writes: groups, sprints, documents,
// canvas columns and the arrangement of group cards.
#include <gtest/gtest.h>

#include <stdexcept>

#include "tests/data/demo/fixture_repository_test_support.h"

namespace dravel::test {
namespace {

using fixture::kCollaborator1Id;

const QString kSampleAt = QString::fromLatin1(fixture::kSampleUpdatedAt);
const QString kNow = QString::fromLatin1(kTestNow);

QStringList texts(std::initializer_list<const char*> items) {
  QStringList list;
  for (const char* item : items) list.push_back(QString::fromUtf8(item));
  return list;
}

// ---------------------------------------------------------------- structure: groups

class FixtureStructureTest : public FixtureRepositoryTest {};

TEST_F(FixtureStructureTest, CreatedEntitiesShareOneCounter) {
  structure("POST", QStringLiteral("/api/groups"), Json{{"title", "Nuevo grupo"}});
  structure("POST", QStringLiteral("/api/documents"), Json{{"title", "Nuevo documento"}});
  const Workspace w = load();
  const TaskGroup& group = w.groups.back();
  EXPECT_EQ(group.id, QStringLiteral("demo-groups-1"));
  EXPECT_EQ(group.userId, QStringLiteral("demo-user"));
  EXPECT_EQ(group.title, QStringLiteral("Nuevo grupo"));
  EXPECT_EQ(group.status, QStringLiteral("pending"));
  EXPECT_EQ(group.completed, false);
  EXPECT_EQ(group.archived, false);
  EXPECT_FALSE(group.columnIndex || group.positionInColumn || group.color || group.owner || group.taskIds);
  EXPECT_EQ(group.updatedAt, kNow);
  EXPECT_FALSE(group.sharedWithMe);
  EXPECT_EQ(w.documents.back().id, QStringLiteral("demo-documents-2"));
}

TEST_F(FixtureStructureTest, GroupDraftCreatesAPlacedCard) {
  GroupDraft draft;
  draft.title = QStringLiteral("Con sitio");
  draft.columnIndex = 1;
  draft.positionInColumn = 2;
  draft.color = QStringLiteral("#123456");
  draft.description = QStringLiteral("d");
  structure("POST", QStringLiteral("/api/groups"), draft.toJson());
  const TaskGroup group = load().groups.back();
  EXPECT_EQ(group.columnIndex, 1);
  EXPECT_EQ(group.positionInColumn, 2);
  EXPECT_EQ(group.color, QStringLiteral("#123456"));
  EXPECT_EQ(group.description, QStringLiteral("d"));
}

TEST_F(FixtureStructureTest, GroupRewriteKeepsWhatTheBodyLeavesOutAndMovesToTheEnd) {
  structure("PUT", QStringLiteral("/api/groups/group-shared-1"),
            Json{{"title", "Campaña 2"},
                 {"color", nullptr},
                 {"dueDate", ""},
                 {"customStatusId", "status-demo-review"},
                 {"focusSubcategoriesEnabled", true},
                 {"archived", true},
                 {"archiveStatus", "archived"}});
  const Workspace w = load();
  EXPECT_EQ(idsOf(w.groups), texts({"group-1", "group-2", "group-shared-1"}));
  const TaskGroup group = w.groups.back();
  EXPECT_EQ(group.title, QStringLiteral("Campaña 2"));
  EXPECT_EQ(group.userId, QString::fromLatin1(kCollaborator1Id));
  EXPECT_EQ(group.color, QStringLiteral("#f59e0b"));
  EXPECT_FALSE(group.dueDate);
  EXPECT_FALSE(group.customStatusId);
  EXPECT_EQ(group.focusSubcategoriesEnabled, true);
  EXPECT_EQ(group.archived, true);
  EXPECT_EQ(group.archiveStatus, QStringLiteral("archived"));
  EXPECT_EQ(group.status, QStringLiteral("in_progress"));
  EXPECT_EQ(group.columnIndex, 1);
  EXPECT_EQ(group.positionInColumn, 1);
  EXPECT_TRUE(group.sharedWithMe);
  EXPECT_EQ(group.sharedVia, QStringLiteral("group"));
  EXPECT_TRUE(group.owner);
  EXPECT_EQ(group.updatedAt, kNow);

  structure("PUT", QStringLiteral("/api/groups/group-1"), Json{{"description", "Nueva"}});
  EXPECT_EQ(idsOf(load().groups), texts({"group-2", "group-shared-1", "group-1"}));
  EXPECT_EQ(load().groups.back().title, QStringLiteral("Proyecto ejemplo"));
}

TEST_F(FixtureStructureTest, GroupDeletionDoesNotCascade) {
  structure("DELETE", QStringLiteral("/api/groups/group-1"));
  structure("DELETE", QStringLiteral("/api/groups/group-404"));
  const Workspace w = load();
  EXPECT_EQ(idsOf(w.groups), texts({"group-2", "group-shared-1"}));
  EXPECT_EQ(byId(w.tasks, QStringLiteral("task-1"))->groupId, QStringLiteral("group-1"));
  EXPECT_EQ(byId(w.sprints, QStringLiteral("sprint-1"))->groupId, QStringLiteral("group-1"));
  EXPECT_EQ(w.documents[0].linkedGroupIds, texts({"group-1"}));
}

TEST_F(FixtureStructureTest, TaskReorderSetsTheGroupsTaskIdsInPlace) {
  structure("PUT", QStringLiteral("/api/groups/group-1/reorder"), Json{{"taskIds", {"task-4", "task-1", 7}}});
  const Workspace w = load();
  EXPECT_EQ(idsOf(w.groups), texts({"group-1", "group-2", "group-shared-1"}));
  EXPECT_EQ(w.groups[0].taskIds, texts({"task-4", "task-1"}));
  EXPECT_EQ(w.groups[0].updatedAt, std::nullopt);
  expectRefused(
      [&] {
        structure("PUT", QStringLiteral("/api/groups/group-404/reorder"), Json{{"taskIds", {}}});
      },
      QStringLiteral("Grupo no disponible."), 404);
}

TEST_F(FixtureStructureTest, PlacingGroupCardsSkipsUnknownIds) {
  structure(
      "PUT", QStringLiteral("/api/groups/reorder-columns"),
      Json{{"groups", Json::array({Json{{"id", "group-2"}, {"columnIndex", 0}, {"positionInColumn", 3}},
                                   Json{{"id", "ghost"}, {"columnIndex", 4}, {"positionInColumn", 4}},
                                   Json{{"id", "group-1"}, {"columnIndex", 1}, {"positionInColumn", 0}}})}});
  const Workspace w = load();
  EXPECT_EQ(idsOf(w.groups), texts({"group-1", "group-2", "group-shared-1"}));
  EXPECT_EQ(w.groups[0].columnIndex, 1);
  EXPECT_EQ(w.groups[1].columnIndex, 0);
  EXPECT_EQ(w.groups[1].positionInColumn, 3);
  EXPECT_EQ(w.groups[1].title, QStringLiteral("Personal"));
  EXPECT_EQ(w.groups[2].columnIndex, 1);
}

// ---------------------------------------------------------------- structure: columns

TEST_F(FixtureStructureTest, DeletingAColumnMovesItsGroupsWithTheirPositions) {
  structure("DELETE", QStringLiteral("/api/columns/1"));
  const Workspace w = load();
  EXPECT_EQ(idsOf(w.columns), texts({"column-0"}));
  for (const char* id : {"group-1", "group-2", "group-shared-1"})
    EXPECT_EQ(byId(w.groups, id)->columnIndex, 0) << id;
  EXPECT_EQ(byId(w.groups, "group-1")->positionInColumn, 0);
  EXPECT_EQ(byId(w.groups, "group-2")->positionInColumn, 0);
  EXPECT_EQ(byId(w.groups, "group-shared-1")->positionInColumn, 1);
}

TEST_F(FixtureStructureTest, DeletingAColumnMovesItsGroupsToMoveTo) {
  structure("POST", QStringLiteral("/api/groups"), Json{{"title", "Sin columna"}});
  structure("DELETE", QStringLiteral("/api/columns/0?moveTo=1"));
  const Workspace w = load();
  EXPECT_EQ(idsOf(w.columns), texts({"column-1"}));
  // A group without a column counts as column 0.
  EXPECT_EQ(byId(w.groups, "demo-groups-1")->columnIndex, 1);
  EXPECT_EQ(byId(w.groups, "group-1")->columnIndex, 1);
  expectRefused([&] { structure("DELETE", QStringLiteral("/api/columns/7")); },
                QStringLiteral("Columna no disponible."), 404);
}

TEST_F(FixtureStructureTest, ColumnWritesCreateAndRename) {
  structure("PUT", QStringLiteral("/api/columns/5"), Json{{"title", "Ideas"}});
  structure("PUT", QStringLiteral("/api/columns/2"), Json{{"description", "Sin título"}});
  structure("PUT", QStringLiteral("/api/columns/0"), Json{{"description", "Trabajo"}});
  std::vector<CanvasColumn> columns = load().columns;
  EXPECT_EQ(idsOf(columns), texts({"column-0", "column-1", "column-2", "column-5"}));
  EXPECT_EQ(columns[0], (CanvasColumn{"column-0", "Proyectos", 0, QStringLiteral("Trabajo")}));
  EXPECT_EQ(columns[2], (CanvasColumn{"column-2", "", 2, QStringLiteral("Sin título")}));
  EXPECT_EQ(columns[3], (CanvasColumn{"column-5", "Ideas", 5, std::nullopt}));

  structure("PUT", QStringLiteral("/api/columns/0"), Json{{"title", "Obra"}, {"description", nullptr}});
  structure("PUT", QStringLiteral("/api/columns/1"), Json{{"title", 3}});
  columns = load().columns;
  EXPECT_EQ(columns[0], (CanvasColumn{"column-0", "Obra", 0, std::nullopt}));
  EXPECT_EQ(columns[1].title, QStringLiteral("Personal"));
}

// ---------------------------------------------------------------- structure: sprints

TEST_F(FixtureStructureTest, SprintCreateTakesTheClientIdAndStillUsesANumber) {
  SprintDraft draft;
  draft.groupId = QStringLiteral("group-2");
  draft.name = QStringLiteral("Nuevo sprint");
  structure("POST", QStringLiteral("/api/sprints"), draft.toJson(QStringLiteral("0123456789abcdef01234567")));
  structure("POST", QStringLiteral("/api/groups"), Json{{"title", "g"}});
  const Workspace w = load();
  const Sprint sprint = w.sprints.back();
  EXPECT_EQ(sprint.id, QStringLiteral("0123456789abcdef01234567"));
  EXPECT_EQ(sprint.groupId, QStringLiteral("group-2"));
  EXPECT_EQ(sprint.name, QStringLiteral("Nuevo sprint"));
  EXPECT_EQ(sprint.userId, QStringLiteral("demo-user"));
  EXPECT_EQ(sprint.status, QStringLiteral("pending"));
  EXPECT_FALSE(sprint.updatedAt || sprint.sharedVia || sprint.icon || sprint.order);
  EXPECT_EQ(w.groups.back().id, QStringLiteral("demo-groups-2"));
}

TEST_F(FixtureStructureTest, SprintRewriteKeepsStatusAndMovesToTheEnd) {
  await(
      repo.mutateFixtureEntityState("sprint", "sprint-1", "completed", QStringLiteral("status-demo-review")));
  structure("PUT", QStringLiteral("/api/sprints/sprint-1"),
            Json{{"order", 5}, {"status", "pending"}, {"customStatusId", nullptr}, {"icon", "rocket"}});
  const Workspace w = load();
  EXPECT_EQ(idsOf(w.sprints), texts({"sprint-2", "sprint-1"}));
  const Sprint sprint = w.sprints.back();
  EXPECT_EQ(sprint.order, 5);
  EXPECT_EQ(sprint.icon, QStringLiteral("rocket"));
  EXPECT_EQ(sprint.name, QStringLiteral("Semana actual"));
  EXPECT_EQ(sprint.groupId, QStringLiteral("group-1"));
  EXPECT_EQ(sprint.status, QStringLiteral("completed"));
  EXPECT_EQ(sprint.customStatusId, QStringLiteral("status-demo-review"));
  EXPECT_EQ(sprint.completedAt, kNow);
  EXPECT_FALSE(sprint.updatedAt);

  // A rewrite of an unknown id with a group creates it.
  structure("PUT", QStringLiteral("/api/sprints/sprint-9"), Json{{"groupId", "group-1"}});
  EXPECT_EQ(load().sprints.back().id, QStringLiteral("sprint-9"));
  structure("DELETE", QStringLiteral("/api/sprints/sprint-9"));
  structure("DELETE", QStringLiteral("/api/sprints/sprint-404"));
  EXPECT_EQ(idsOf(load().sprints), texts({"sprint-2", "sprint-1"}));
}

TEST_F(FixtureStructureTest, SprintWritesWithoutIdOrGroupFailAndChangeNothing) {
  EXPECT_ANY_THROW(
      structure("POST", QStringLiteral("/api/sprints"), Json{{"groupId", "group-1"}, {"name", "x"}}));
  EXPECT_ANY_THROW(structure("POST", QStringLiteral("/api/sprints"), Json{{"id", "s-new"}, {"name", "x"}}));
  EXPECT_ANY_THROW(structure("PUT", QStringLiteral("/api/sprints/s-new"), Json{{"name", "x"}}));
  EXPECT_EQ(idsOf(load().sprints), texts({"sprint-1", "sprint-2"}));
  // Both refused creates used up a number.
  structure("POST", QStringLiteral("/api/groups"), Json::object());
  EXPECT_EQ(load().groups.back().id, QStringLiteral("demo-groups-3"));
}

// ---------------------------------------------------------------- structure: documents

TEST_F(FixtureStructureTest, DocumentDraftCreatesADocument) {
  DocumentDraft draft;
  draft.title = QStringLiteral("Acta");
  draft.linkedGroupIds = {QStringLiteral("group-1")};
  draft.linkedTaskIds = {QStringLiteral("task-1")};
  draft.tagIds = {QStringLiteral("tag-1")};
  draft.status = QStringLiteral("in_progress");
  draft.urgency = QStringLiteral("high");
  structure("POST", QStringLiteral("/api/documents"), draft.toJson());
  const TaskDocument document = load().documents.back();
  EXPECT_EQ(document.id, QStringLiteral("demo-documents-1"));
  EXPECT_EQ(document.userId, QStringLiteral("demo-user"));
  EXPECT_EQ(document.title, QStringLiteral("Acta"));
  EXPECT_EQ(document.content, QString());
  EXPECT_EQ(document.contentRevision, 0);
  EXPECT_EQ(document.status, QStringLiteral("in_progress"));
  EXPECT_EQ(document.urgency, QStringLiteral("high"));
  EXPECT_EQ(document.isFavorite, false);
  EXPECT_TRUE(document.linkedGroupIdsKnown);
  EXPECT_EQ(document.linkedGroupIds, texts({"group-1"}));
  EXPECT_EQ(document.linkedTaskIds, texts({"task-1"}));
  EXPECT_EQ(document.tagIds, texts({"tag-1"}));
  EXPECT_FALSE(document.createdAt || document.updatedAt || document.customStatusId);
}

TEST_F(FixtureStructureTest, DocumentRewriteKeepsContentAndTimesAndMovesToTheEnd) {
  structure("POST", QStringLiteral("/api/documents"),
            Json{{"title", "Segundo"}, {"customStatusId", "status-demo-review"}});
  structure("PUT", QStringLiteral("/api/documents/doc-1"),
            Json{{"title", "Notas 2"},
                 {"content", "<p>otro</p>"},
                 {"isFavorite", true},
                 {"isBlocked", true},
                 {"blockingReason", "espera"},
                 {"linkedTaskIds", {"task-2"}},
                 {"customStatusId", "status-demo-review"}});
  Workspace w = load();
  EXPECT_EQ(idsOf(w.documents), texts({"demo-documents-1", "doc-1"}));
  TaskDocument doc = w.documents.back();
  EXPECT_EQ(doc.title, QStringLiteral("Notas 2"));
  EXPECT_EQ(doc.content, QStringLiteral("<p>Organizar los próximos pasos del proyecto.</p>"));
  EXPECT_EQ(doc.createdAt, kSampleAt);
  EXPECT_EQ(doc.updatedAt, kSampleAt);
  EXPECT_EQ(doc.isFavorite, true);
  EXPECT_EQ(doc.isBlocked, true);
  EXPECT_EQ(doc.blockingReason, QStringLiteral("espera"));
  EXPECT_EQ(doc.linkedTaskIds, texts({"task-2"}));
  EXPECT_EQ(doc.linkedGroupIds, texts({"group-1"}));
  EXPECT_EQ(doc.status, QStringLiteral("pending"));
  EXPECT_EQ(doc.customStatusId, QStringLiteral("status-demo-review"));

  // Null clears the custom status; a body without the key keeps it.
  structure("PUT", QStringLiteral("/api/documents/demo-documents-1"), Json{{"title", "S"}});
  EXPECT_EQ(load().documents.back().customStatusId, QStringLiteral("status-demo-review"));
  structure("PUT", QStringLiteral("/api/documents/doc-1"), Json{{"customStatusId", nullptr}});
  doc = load().documents.back();
  EXPECT_FALSE(doc.customStatusId);
  EXPECT_EQ(doc.title, QStringLiteral("Notas 2"));

  structure("DELETE", QStringLiteral("/api/documents/doc-1"));
  structure("DELETE", QStringLiteral("/api/documents/doc-404"));
  w = load();
  EXPECT_EQ(idsOf(w.documents), texts({"demo-documents-1"}));
  // The workflow entry of the deleted document is gone; its reference stays.
  EXPECT_FALSE(byId(w.workflowItems, QStringLiteral("doc-1")));
  EXPECT_EQ(repo.workflow().size(), 5u);
}

// ---------------------------------------------------------------- structure: other kinds

TEST_F(FixtureStructureTest, OtherKindsAreAnArgumentErrorAndStillUseANumber) {
  try {
    structure("POST", QStringLiteral("/api/custom-statuses"), Json{{"name", "x"}});
    ADD_FAILURE() << "expected an argument error";
  } catch (const std::invalid_argument& error) {
    EXPECT_STREQ(error.what(), "Entidad no admitida");
  }
  EXPECT_THROW(structure("PUT", QStringLiteral("/api/tasks/task-1"), Json::object()), std::invalid_argument);
  EXPECT_THROW(structure("DELETE", QStringLiteral("/api/tags/tag-1"), Json::object()), std::invalid_argument);
  const Workspace w = load();
  EXPECT_EQ(w.groups.size(), 3u);
  EXPECT_EQ(w.tags.size(), 2u);
  structure("POST", QStringLiteral("/api/groups"), Json::object());
  EXPECT_EQ(load().groups.back().id, QStringLiteral("demo-groups-2"));
}

}  // namespace
}  // namespace dravel::test
