#include "app/presentation/features/task_menu/task_bulk_menu.h"

#include "app/presentation/features/task_menu/task_context_menu.h"
#include "app/presentation/view_support.h"
#include "tests/presentation/features/task_menu/task_menu_fixture.h"

namespace dravel::test {
namespace {

TaskBulkResult counted(int changed, int unchanged, int skipped, int failed) {
  TaskBulkResult result;
  result.changed = changed;
  result.unchanged = unchanged;
  result.skipped = skipped;
  for (int i = 0; i < failed; ++i) result.failedTitles << QStringLiteral("T%1").arg(i);
  return result;
}

TEST(TaskBulkReport, ToneAndDurationFollowTheResult) {
  struct Case {
    const char* name;
    TaskBulkResult result;
    DvTone tone;
    int ms;
  };
  const std::vector<Case> cases = {
      {"all changed", counted(3, 0, 0, 0), DvTone::success, kBulkReportMs},
      {"changed and unchanged", counted(2, 1, 0, 0), DvTone::success, kBulkReportMs},
      {"one skipped", counted(2, 0, 1, 0), DvTone::warning, kBulkReportMs},
      {"nothing changed", counted(0, 2, 0, 0), DvTone::warning, kBulkReportMs},
      {"a failure", counted(2, 0, 0, 1), DvTone::danger, kBulkFailedReportMs},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(taskBulkReportTone(c.result), c.tone) << c.name;
    EXPECT_EQ(taskBulkReportMs(c.result), c.ms) << c.name;
  }
}

class TaskBulkMenuTest : public TaskMenuFixture {
 protected:
  [[nodiscard]] TaskBulkSelection selection(std::initializer_list<int> numbers, int others = 0) {
    TaskBulkSelection made;
    for (int n : numbers) made.tasks.push_back(*taskOf(*controller, taskId(n)));
    made.otherCount = others;
    made.onRemoved = [this](const QSet<QString>& ids) { removed = ids; };
    return made;
  }
  [[nodiscard]] static QStringList shown(const std::vector<DvMenuItem>& items) {
    QStringList out;
    for (const DvMenuItem& item : items)
      out << (item.kind == DvMenuKind::heading ? QStringLiteral("[") + item.label + QStringLiteral("]")
              : item.kind == DvMenuKind::divider
                  ? QStringLiteral("|")
                  : item.label + (item.enabled ? QString() : QStringLiteral("-")));
    return out;
  }
  QSet<QString> removed;
};

TEST_F(TaskBulkMenuTest, TheEntriesFollowTheSelection) {
  TaskBulkSelection two = selection({1, 3}, 1);
  two.extras.push_back({QStringLiteral("Mover a En curso"), DvIconRef(char32_t(0xE04A)), [] {}, true});
  EXPECT_EQ(
      shown(taskBulkMenuItems(*controller, two, true, true)),
      (QStringList{QStringLiteral("[2 tareas seleccionadas]"),
                   QStringLiteral("[Solo tareas · 1 elemento más sin cambios]"), QStringLiteral("Completar"),
                   QStringLiteral("Estado"), QStringLiteral("Urgencia"), QStringLiteral("Asignar fecha…"),
                   QStringLiteral("|"), QStringLiteral("Duplicar"), QStringLiteral("Posición en el grupo"),
                   QStringLiteral("Agregar nota-"), QStringLiteral("Copiar para IA"),
                   QStringLiteral("Quitar de la selección"), QStringLiteral("Mover a En curso"),
                   QStringLiteral("|"), QStringLiteral("Enviar a papelera")}));
  // All completed (task 2 and 5): reopen instead.
  const QStringList completed = shown(taskBulkMenuItems(*controller, selection({2, 5}), false, true));
  EXPECT_TRUE(completed.contains(QStringLiteral("Reabrir")));
  EXPECT_FALSE(completed.contains(QStringLiteral("Completar")));
  // One task: its note can be written.
  EXPECT_TRUE(shown(taskBulkMenuItems(*controller, selection({3}), false, true))
                  .contains(QStringLiteral("Agregar nota")));
  // A guarded action in flight holds every change; copying and the extras stay.
  controller->guardedActionInFlight = true;
  EXPECT_EQ(
      shown(taskBulkMenuItems(*controller, two, true, true)),
      (QStringList{QStringLiteral("[2 tareas seleccionadas]"),
                   QStringLiteral("[Solo tareas · 1 elemento más sin cambios]"), QStringLiteral("Completar-"),
                   QStringLiteral("Estado-"), QStringLiteral("Urgencia-"), QStringLiteral("Asignar fecha…-"),
                   QStringLiteral("|"), QStringLiteral("Duplicar-"), QStringLiteral("Posición en el grupo-"),
                   QStringLiteral("Agregar nota-"), QStringLiteral("Copiar para IA"),
                   QStringLiteral("Quitar de la selección"), QStringLiteral("Mover a En curso"),
                   QStringLiteral("|"), QStringLiteral("Enviar a papelera-")}));
  controller->guardedActionInFlight = false;
}

TEST_F(TaskBulkMenuTest, TrashDropsTheIdsReportsAndItsUndoRestoresThem) {
  open();
  CanvasTaskRow* target = row(taskId(3));
  auto* region = target->findChild<TaskContextMenuRegion*>();
  ASSERT_TRUE(region);
  TaskMenuRegionOptions options;
  options.bulk = [this] { return std::optional<TaskBulkSelection>(selection({1, 3}, 1)); };
  region->setOptions(options);
  region->open(target->mapToGlobal(target->rect().center()));
  ASSERT_TRUE(waitUntil([&] { return menu() != nullptr; }));
  EXPECT_EQ(labels(menu()).front(), QStringLiteral("Completar"));
  choose(QStringLiteral("Enviar a papelera"));
  const QString report =
      QStringLiteral("2 tareas enviadas a la papelera · 1 elemento que no es tarea sin cambios");
  ASSERT_TRUE(waitUntil([&] { return toastSays(report); }))
      << (toast() ? toast()->message().toStdString() : "");
  EXPECT_EQ(toast()->tone(), DvTone::success);
  EXPECT_EQ(toast()->durationMs(), kBulkReportMs);
  EXPECT_EQ(removed, (QSet<QString>{taskId(1), taskId(3)}));
  EXPECT_TRUE(anchorGone());
  ASSERT_TRUE(toast()->hasAction());
  toast()->triggerAction();
  ASSERT_TRUE(waitUntil([&] { return toastSays(QStringLiteral("2 tareas revertidas")); }));
  EXPECT_EQ(toast()->tone(), DvTone::neutral);
  EXPECT_EQ(toast()->durationMs(), kBulkRevertReportMs);
  EXPECT_TRUE(taskOf(*controller, taskId(1)));
  EXPECT_TRUE(taskOf(*controller, taskId(3)));
}

TEST_F(TaskBulkMenuTest, CopyForAiSaysHowManyTasks) {
  open();
  QWidget* context = row(taskId(3));
  startCaught(showTaskBulkMenu(context, *controller, context->mapToGlobal(QPoint(5, 5)), {},
                               selection({1, 3}, 2), *taskOf(*controller, taskId(3))),
              "bulk menu in a test");
  choose(QStringLiteral("Copiar para IA"));
  ASSERT_TRUE(
      waitUntil([&] { return toastSays(QStringLiteral("Copiado para IA: 2 tareas (solo tareas)")); }));
  EXPECT_TRUE(anchorGone());
}

}  // namespace
}  // namespace dravel::test
