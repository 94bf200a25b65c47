// Gallery section of the task detail's pieces on a sample task: the
// recurrence picker with a rule and its past cycles, and the subtasks editor
// with eight subtasks in every status.
#include <QDateTime>
#include <QVBoxLayout>
#include <memory>

#include "app/data/demo/fixture_dravel_repository.h"
#include "app/presentation/features/task_form/subtasks_editor.h"
#include "app/presentation/features/task_form/task_recurrence_picker.h"
#include "app/state/controller/dravel_controller.h"
#include "app/ui/foundation/dv_environment.h"
#include "app/ui/foundation/dv_tokens.h"
#include "app/ui/gallery/gallery.h"

namespace dravel::gallery {

namespace {

constexpr int kWidth = 380;
const QString kSampleId = QStringLiteral("galeria-tarea");

// The demo controller the sample task lives in, for the whole run.
DravelController& sampleController() {
  static auto* controller = [] {
    auto* made = new DravelController(std::make_shared<FixtureDravelRepository>());
    TaskItem task;
    task.id = kSampleId;
    task.userId = QStringLiteral("galeria");
    task.title = QStringLiteral("Preparar la presentación trimestral");
    task.recurrenceKnown = true;
    const char* titles[] = {
        "Reunir cifras del trimestre",
        "Pedir las gráficas a finanzas",
        "Redactar el resumen ejecutivo",
        "Revisar con el equipo de ventas los objetivos del próximo trimestre y sus riesgos",
        "Preparar las diapositivas",
        "Ensayar la presentación",
        "Enviar la agenda",
        "Reservar la sala"};
    const char* statuses[] = {"completed", "completed",   "in_progress", "pending",
                              "pending",   "in_progress", "pending",     "completed"};
    std::vector<Subtask> subtasks;
    for (int i = 0; i < 8; ++i) {
      Subtask s;
      s.id = QStringLiteral("%1").arg(i, 16, 16, QLatin1Char('0'));
      s.title = QString::fromUtf8(titles[i]);
      s.status = QString::fromLatin1(statuses[i]);
      s.parentTaskId = kSampleId;
      s.order = i;
      subtasks.push_back(s);
    }
    task.subtasks = subtasks;
    made->tasks = RowList<TaskItem>::of({task});
    // The sample task's owner, so its editor shows every control.
    made->user = DravelUser{QStringLiteral("galeria"), QStringLiteral("Galería"), QString()};
    return made;
  }();
  return *controller;
}

QWidget* boxed(QWidget* child) {
  auto* box = new QWidget;
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(child);
  dvFollowEnvironment(box, [box] { box->setFixedWidth(DvTokens::ipx(box, kWidth)); });
  return box;
}

QWidget* recurrenceSection() {
  auto* picker = new TaskRecurrencePicker({});
  TaskRecurrencePickerState state;
  state.recurrence = RecurrenceRule{2, QStringLiteral("week"), true};
  state.canEdit = true;
  const QDateTime next(QDate(2026, 3, 9), QTime(13, 5));
  state.nextAt = next.toUTC().toString(Qt::ISODateWithMs);
  for (int i = 3; i >= 1; --i) {
    const QDateTime at = next.addDays(-14 * i);
    state.history.push_back(Json{{"reopenedAt", at.toUTC().toString(Qt::ISODate).toStdString()},
                                 {"completedAt", at.addDays(3).toUTC().toString(Qt::ISODate).toStdString()},
                                 {"completion", Json{{"name", i == 2 ? "" : "Ana Martínez"}}}});
  }
  picker->setState(state);
  picker->toggleHistory();
  auto* off = new TaskRecurrencePicker({});
  TaskRecurrencePickerState none;
  none.canEdit = true;
  none.saving = true;
  off->setState(none);
  return flowRow({captioned(boxed(picker), "cada 2 semanas, ciclos abiertos"),
                  captioned(boxed(off), "sin repetición, guardando")});
}

QWidget* subtasksSection() {
  DravelController& controller = sampleController();
  auto* editor = new SubtasksEditor(controller.tasks[0], controller);
  return flowRow({captioned(boxed(editor), "ocho subtareas")});
}

const SectionRegistration kSections[] = {
    {QStringLiteral("Repetición de una tarea"), recurrenceSection, 420},
    {QStringLiteral("Sub-tareas de una tarea"), subtasksSection, 421},
};

}  // namespace

}  // namespace dravel::gallery
