#include <gtest/gtest.h>

#include "app/presentation/features/task_pickers/picker_row_list.h"
#include "app/presentation/features/task_pickers/task_assignee_picker.h"
#include "app/ui/controls/dv_pressable.h"
#include "app/ui/controls/dv_text_field.h"
#include "tests/presentation/features/task_pickers/task_pickers_fixture.h"

namespace dravel::test {
namespace {

FocusAssignee person(const char* id, const char* name, const char* email = "") {
  return FocusAssignee{QString::fromLatin1(id), QString::fromUtf8(name), QString::fromLatin1(email), std::nullopt};
}

TEST(AssigneeTextsTest, LabelsAndSummariesForProfilesAndBareIds) {
  const std::vector<FocusAssignee> people = {person("a", "Ana Ruiz"), person("b", "", "beto@example.com")};
  struct Case {
    QStringList selection;
    const char* label;
  };
  for (const Case& c : {Case{{}, "Sin responsable"}, Case{{"a"}, "Ana Ruiz"},
                        Case{{"a", "b"}, "Ana Ruiz, beto@example.com"}, Case{{"a", "x", "y"}, "Ana Ruiz"},
                        Case{{"w", "x", "y", "z"}, "4 responsables"}}) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(assignee_picker::triggerLabel(c.selection, people), QString::fromUtf8(c.label));
  }
  struct Summary {
    QStringList ids;
    std::vector<FocusAssignee> profiles;
    const char* text;
  };
  for (const Summary& s :
       {Summary{{}, {}, "Sin responsable"}, Summary{{"a"}, {people[0]}, "Ana Ruiz"},
        Summary{{"a", "b"}, people, "Ana Ruiz, beto@example.com"},
        Summary{{"a", "x", "y"}, {people[0]}, "Ana Ruiz · 2 sin perfil disponible"},
        Summary{{"w", "x", "y", "z"}, {}, "4 responsables sin perfil disponible"}}) {
    SCOPED_TRACE(s.text);
    TaskItem task;
    task.assigneeUserIds = s.ids;
    task.assignees = s.profiles;
    EXPECT_EQ(assignee_picker::savedSummary(task), QString::fromUtf8(s.text));
  }
}

TEST(AssigneeTextsTest, InitialsListHeightsAndPanelWidths) {
  EXPECT_EQ(assignee_picker::initials(person("a", "  ana   maría ruiz ")), QStringLiteral("AM"));
  EXPECT_EQ(assignee_picker::initials(person("b", "", "beto@example.com")), QStringLiteral("B"));
  EXPECT_EQ(assignee_picker::initials(person("c", "")), QString());
  for (const auto [rows, height] : {std::pair{7, 256}, {3, 192}, {0, 56}, {1, 64}})
    EXPECT_EQ(assignee_picker::listHeight(rows), height) << rows;
  EXPECT_EQ(assignee_picker::panelWidth(1280), 360);
  EXPECT_EQ(assignee_picker::panelWidth(300), 268);
  EXPECT_EQ(assignee_picker::panelShift(599), 20);
  EXPECT_EQ(assignee_picker::panelShift(600), 0);
}

class AssigneePickerTest : public PickerFixture {
 protected:
  static constexpr int kTask = 2;

  void open(QStringList assigned = {}) {
    id = taskId(kTask);
    if (!assigned.isEmpty()) {
      Json& row = server.collection(QStringLiteral("tasks"))[id.toStdString()];
      row["assigneeUserIds"] = Json::array();
      for (const QString& who : assigned) row["assigneeUserIds"].push_back(who.toStdString());
    }
    signIn();
    picker = new TaskAssigneePicker(*controller, id, [this](bool dirty) { reports.push_back(dirty); });
    column->addWidget(picker);
  }

  QString id;
  TaskAssigneePicker* picker = nullptr;
  std::vector<bool> reports;
};

TEST_F(AssigneePickerTest, ATickReachesTheServerAndThePickerReloadsOnce) {
  open();
  ASSERT_TRUE(waitUntil([&] { return picker->editable(); }));
  EXPECT_EQ(picker->trigger()->toolTip(), QStringLiteral("Seleccionar responsables"));
  picker->togglePanel();
  ASSERT_TRUE(picker->panelOpen());
  EXPECT_TRUE(picker->searchField()->text().isEmpty());
  ASSERT_GT(picker->list()->rowCount(), 0);
  EXPECT_EQ(picker->list()->row(0).title, QStringLiteral("Ana"));
  picker->list()->activate(0);
  EXPECT_TRUE(waitUntil([&] { return idsOf(serverTask(id).value("assigneeUserIds", Json())) == QStringList{userId}; }));
  EXPECT_TRUE(waitUntil([&] { return picker->editable(); }));
  EXPECT_EQ(picker->selection(), QStringList{userId});
  EXPECT_EQ(picker->label(), QStringLiteral("Ana"));
  EXPECT_TRUE(reports.front());
  EXPECT_FALSE(reports.back());
}

TEST_F(AssigneePickerTest, IdsWithoutAProfileAreListedFirstWhileTheSearchFitsThem) {
  open({userId, QStringLiteral("ghost-1"), QStringLiteral("ghost-2")});
  ASSERT_TRUE(waitUntil([&] { return picker->editable(); }));
  EXPECT_EQ(picker->label(), QStringLiteral("Ana"));
  picker->togglePanel();
  struct Case {
    const char* search;
    int unavailable;
  };
  for (const Case c : {Case{"", 2}, Case{"disp", 2}, Case{"RESPONSABLE NO", 2}, Case{"Ana", 0}}) {
    SCOPED_TRACE(c.search);
    picker->searchField()->setText(QString::fromUtf8(c.search));
    picker->refreshRows();
    EXPECT_EQ(picker->unavailableShown().size(), c.unavailable);
    if (c.unavailable > 0) {
      EXPECT_EQ(picker->list()->row(0).title, QStringLiteral("Responsable no disponible"));
      EXPECT_TRUE(picker->list()->row(0).marked);
    }
  }
  picker->searchField()->setText(QStringLiteral("nadie-así"));
  picker->refreshRows();
  EXPECT_EQ(picker->list()->rowCount(), 0);
  EXPECT_EQ(picker->list()->height(), 56);
}

TEST_F(AssigneePickerTest, ARefusedSelectionOfMoreThanAHundredStaysUnsaved) {
  open();
  ASSERT_TRUE(waitUntil([&] { return picker->editable(); }));
  const QStringList before = picker->selection();
  QStringList many;
  for (int i = 0; i < 101; ++i) many << QStringLiteral("u%1").arg(i);
  await(picker->select(many));
  EXPECT_EQ(picker->selection(), before);
  EXPECT_EQ(picker->statusMessage(), QStringLiteral("Hay cambios de responsables sin guardar."));
  EXPECT_TRUE(reports.back());
  await(picker->discard());
  EXPECT_FALSE(reports.back());
  EXPECT_FALSE(picker->unsaved());
}

TEST_F(AssigneePickerTest, AFailingDraftWriteShowsTheSavedAssignmentUntilADiscard) {
  open();
  ASSERT_TRUE(waitUntil([&] { return picker->editable(); }));
  counting->failingWrites.insert(QStringLiteral("entity-form-drafts"));
  await(picker->select(QStringList{userId}));
  EXPECT_TRUE(reports.back());
  EXPECT_EQ(picker->statusMessage(),
            QStringLiteral("No se pudo guardar el borrador local.\nAsignación actual de la tarea: Sin responsable"));
  EXPECT_EQ(picker->statusTone(), DvTone::warning);
  counting->failingWrites.clear();
  await(picker->discard());
  EXPECT_FALSE(reports.back());
  EXPECT_TRUE(picker->selection().isEmpty());
}

TEST_F(AssigneePickerTest, A403OnTheCandidatesTakesTheRightAway) {
  Fault refused;
  refused.answer = HttpAnswer::error(403, QStringLiteral("Sin permiso."));
  server.fail("GET", QStringLiteral("/api/shares/assignees"), refused);
  open();
  ASSERT_TRUE(waitUntil([&] { return !picker->editor().loading() && picker->editor().error().has_value(); }));
  QApplication::processEvents();
  EXPECT_FALSE(picker->assignable());
  EXPECT_EQ(picker->trigger()->toolTip(), QStringLiteral("Asignación no disponible"));
  EXPECT_FALSE(picker->trigger()->interactive());
}

TEST_F(AssigneePickerTest, AMissingTaskShowsNothing) {
  signIn();
  picker = new TaskAssigneePicker(*controller, QStringLiteral("no-such-task"), {});
  column->addWidget(picker);
  QApplication::processEvents();
  EXPECT_FALSE(picker->isVisible());
}

}  // namespace
}  // namespace dravel::test
