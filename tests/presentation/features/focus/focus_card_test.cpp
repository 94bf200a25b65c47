// What a focus card shows of its task, read from the signed-in controller,
// and the card on the board against the local workspace server: the signal
// pills on its title and the one-time effect of an assistant's new note.
#include "app/presentation/features/focus/focus_card.h"

#include <QDateTime>
#include <QLayout>
#include <QPointer>
#include <QSet>

#include "app/presentation/display_values.h"
#include "app/presentation/features/canvas/canvas_model.h"
#include "app/presentation/features/focus/focus_board.h"
#include "app/state/signals/task_signals_controller.h"
#include "app/ui/ai/dv_ai_effects.h"
#include "app/ui/ai/dv_ai_signal.h"
#include "app/ui/ai/dv_ai_signal_views.h"
#include "app/ui/ai/dv_ai_text.h"
#include "app/ui/foundation/dv_environment.h"
#include "app/ui/foundation/dv_palette.h"
#include "tests/presentation/features/canvas/canvas_fixture.h"
#include "tests/support/live_event_server.h"
#include "tests/support/task_signal_routes.h"

namespace dravel::test {
namespace {

const QColor kRed = QColor::fromRgba(0xFFD0443A);
const QColor kWarning = QColor::fromRgba(0xFFC98A1B);

class FocusCardTest : public CanvasFixture {
 protected:
  [[nodiscard]] QDate today() const { return QDateTime::fromMSecsSinceEpoch(clock.nowMs()).date(); }
  [[nodiscard]] static QString day(const QDate& date) { return date.toString(Qt::ISODate); }
  [[nodiscard]] static FocusTag tag(int n) {
    FocusTag t;
    t.id = QStringLiteral("tag-%1").arg(n);
    t.name = QStringLiteral("Etiqueta %1").arg(n);
    t.color = QStringLiteral("#7c3aed");
    return t;
  }
  [[nodiscard]] static WorkflowNote note(const QString& taskId, const QString& content) {
    WorkflowNote n;
    n.id = QStringLiteral("note-") + taskId;
    n.resourceType = QStringLiteral("task");
    n.resourceId = taskId;
    n.content = content;
    n.createdAt = QStringLiteral("2023-11-10T10:00:00Z");
    return n;
  }
  void putNote(const WorkflowNote& n) {
    controller->_latestNotes[QStringLiteral("task:") + n.resourceId] = n;
  }
  void putEntry(WorkflowItem entry) {
    entry.workflowType = QStringLiteral("task");
    std::vector<WorkflowItem> items(controller->workflowItems.begin(), controller->workflowItems.end());
    items.push_back(std::move(entry));
    controller->workflowItems = RowList<WorkflowItem>::of(std::move(items));
  }

  // A task of group 0 on the board, and the board open on that group.
  void openBoard(const QString& id) {
    Json& tasks = server.collection(QStringLiteral("tasks"));
    Json row = tasks[taskId(0).toStdString()];
    row["id"] = id.toStdString();
    row["title"] = "Preparar la demo";
    row["groupId"] = groupId(0).toStdString();
    row["status"] = "pending";
    row["customStatusId"] = Json();
    tasks[id.toStdString()] = row;
    await(controller->refresh());
    open(1280);
    screen->openFocus(groupId(0));
    settle();
    ASSERT_TRUE(waitUntil([&] { return controller->latestNotesReady(); }));
    ASSERT_TRUE(waitUntil([&] { return cardOf(id) && cardOf(id)->isVisible(); }, 5000));
  }
  [[nodiscard]] FocusCard* cardOf(const QString& id) const {
    return screen->findChild<FocusCard*>(QStringLiteral("focus-card-") + id);
  }
  [[nodiscard]] DvAiEffectHost* noteHostOf(const QString& id) const {
    FocusCard* card = cardOf(id);
    return card ? card->findChild<DvAiEffectHost*>() : nullptr;
  }
};

// Each case changes a plain pending task (and what the controller knows of
// notes) and names what the card's face shows.
TEST_F(FocusCardTest, TheFaceFollowsTheTaskTagsDatesUrgencyPeopleAndNotes) {
  const DravelPalette& light = DravelPalette::named(QStringLiteral("light"));
  controller->tags = RowList<FocusTag>::of({tag(1), tag(2), tag(3), tag(4), tag(5)});
  Sprint sprint;
  sprint.id = QStringLiteral("sprint-a");
  sprint.name = QStringLiteral("Sprint A");
  controller->sprints = RowList<Sprint>::of({sprint});
  const auto workflowBefore = controller->workflowItems;
  const QString yesterday = day(today().addDays(-1));
  using Meta = std::pair<QString, QColor>;
  struct Case {
    const char* name;
    std::function<void(TaskItem&)> change;
    QStringList chips;
    std::vector<Meta> meta;
    std::optional<QString> avatar;
    std::optional<QString> author;
    bool sprintChosen = false;
  };
  // A latest note of that origin and author fields.
  const auto byNote = [this](QString origin, std::optional<QString> name, std::optional<QString> email) {
    return [this, origin, name, email](TaskItem& t) {
      WorkflowNote n = note(t.id, QStringLiteral("Listo para revisar"));
      n.originKind = origin;
      n.authorName = name;
      n.authorEmail = email;
      putNote(n);
    };
  };
  // No latest note, or a blank one, and a workflow entry with a note text.
  const auto byEntry = [this](std::optional<QString> author, bool blankNote = false) {
    return [this, author, blankNote](TaskItem& t) {
      if (blankNote) putNote(note(t.id, QStringLiteral("   ")));
      WorkflowItem entry;
      entry.id = t.id;
      entry.noteText = QStringLiteral("Desde el flujo");
      entry.noteAuthor = author;
      putEntry(entry);
    };
  };
  FocusAssignee nameless;
  nameless.email = QStringLiteral("zoe@example.com");
  const std::vector<Case> cases = {
      {"five tags show three and +2",
       [](TaskItem& t) { t.tagIds = {"tag-1", "tag-2", "missing", "tag-3", "tag-4", "tag-5"}; },
       {"Etiqueta 1", "Etiqueta 2", "Etiqueta 3", "+2"}},
      {"a workflow task and its sprint",
       [&](TaskItem& t) {
         t.sprintId = sprint.id;
         WorkflowItem entry;
         entry.id = t.id;
         putEntry(entry);
       },
       {"En flujo de trabajo", "Sprint A"}},
      {"no sprint chip while a sprint is chosen",
       [&](TaskItem& t) { t.sprintId = sprint.id; },
       {},
       {},
       {},
       {},
       true},
      {"due yesterday is red",
       [&](TaskItem& t) { t.dueDate = yesterday; },
       {},
       {{dateLabel(yesterday), kRed}}},
      {"due today is not overdue",
       [&](TaskItem& t) { t.dueDate = day(today()); },
       {},
       {{dateLabel(day(today())), light.textMuted}}},
      {"a completed task is never overdue",
       [&](TaskItem& t) {
         t.dueDate = yesterday;
         t.status = QStringLiteral("completed");
       },
       {},
       {{dateLabel(yesterday), light.textMuted}}},
      {"a date that is no date is shown as it is and compared as text",
       [](TaskItem& t) { t.dueDate = QStringLiteral("0-pronto"); },
       {},
       {{"0-pronto", kRed}}},
      {"critical urgency",
       [](TaskItem& t) { t.urgency = QStringLiteral("critical"); },
       {},
       {{"Crítica", kRed}}},
      {"high urgency", [](TaskItem& t) { t.urgency = QStringLiteral("high"); }, {}, {{"Alta", kWarning}}},
      {"medium urgency adds nothing", [](TaskItem& t) { t.urgency = QStringLiteral("medium"); }},
      {"two of five subtasks done",
       [](TaskItem& t) {
         t.subtasks = std::vector<Subtask>(5);
         (*t.subtasks)[1].status = (*t.subtasks)[3].status = QStringLiteral("completed");
       },
       {},
       {{"2/5", light.textMuted}}},
      {"an empty subtask list adds nothing", [](TaskItem& t) { t.subtasks = std::vector<Subtask>(); }},
      {"a nameless assignee goes by the e-mail", [&](TaskItem& t) { t.assignees = {nameless}; }, {}, {}, "Z"},
      {"an assignee with neither name nor e-mail is ?",
       [](TaskItem& t) { t.assignees = {FocusAssignee()}; },
       {},
       {},
       "?"},
      {"an assistant's note, whatever its author",
       byNote("agent", "Beto", std::nullopt),
       {},
       {},
       {},
       "IA de Olmar"},
      {"a person's note by name", byNote("human", "Beto", "beto@example.com"), {}, {}, {}, "Beto"},
      {"a nameless person's note by e-mail",
       byNote("human", std::nullopt, "beto@example.com"),
       {},
       {},
       {},
       "beto@example.com"},
      {"without a note the workflow entry's author",
       byEntry("Carla"),
       {"En flujo de trabajo"},
       {},
       {},
       "Carla"},
      {"an entry without an author is Usuario",
       byEntry(std::nullopt),
       {"En flujo de trabajo"},
       {},
       {},
       "Usuario"},
      {"a blank latest note hides the entry's text", byEntry("Carla", true), {"En flujo de trabajo"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    controller->_latestNotes.clear();
    controller->workflowItems = workflowBefore;
    TaskItem task;
    task.id = QStringLiteral("face-task");
    task.title = QStringLiteral("Cara");
    task.status = QStringLiteral("pending");
    c.change(task);
    FocusCardOptions options;
    options.sprintChosen = c.sprintChosen;
    const FocusCardFace face = focusCardFace(*controller, light, task, options);
    QStringList chips;
    for (const auto& chip : face.chips) chips << chip.text;
    EXPECT_EQ(chips, c.chips);
    std::vector<Meta> meta;
    for (const auto& item : face.meta) meta.emplace_back(item.text, item.color);
    EXPECT_EQ(meta, c.meta);
    EXPECT_EQ(face.assignee ? std::optional(assigneeInitial(*face.assignee)) : std::nullopt, c.avatar);
    EXPECT_EQ(face.note ? std::optional(face.note->author) : std::nullopt, c.author);
  }
  controller->_latestNotes.clear();
  controller->workflowItems = workflowBefore;

  // "+N" and the sprint are quiet chips; the workflow one is in the accent.
  TaskItem task;
  task.id = QStringLiteral("chips-task");
  task.tagIds = {"tag-1", "tag-2", "tag-3", "tag-4"};
  task.sprintId = sprint.id;
  WorkflowItem entry;
  entry.id = task.id;
  putEntry(entry);
  using Tint = std::pair<QColor, QColor>;
  std::vector<Tint> tints;
  for (const auto& chip : focusCardFace(*controller, light, task, {}).chips)
    tints.emplace_back(chip.fill, chip.ink);
  ASSERT_EQ(tints.size(), 6u);
  EXPECT_EQ(tints[3], Tint(light.surfaceHover, light.textMuted));
  EXPECT_EQ(tints[4], Tint(light.accentSoft(), light.accent));
  EXPECT_EQ(tints[5], Tint(light.surfaceHover, light.textMuted));
  controller->workflowItems = workflowBefore;
}

// The meta line wraps onto further lines where the card is narrow, every
// item whole inside it and the avatar at the right end; its sizes follow
// the interface scale.
TEST_F(FocusCardTest, TheMetaLineWrapsAtNarrowWidthsAndTheCardFollowsTheScale) {
  TaskItem t = *controller->tasks.byId(taskId(0));
  t.dueDate = QStringLiteral("2030-01-05");
  t.urgency = QStringLiteral("critical");
  Subtask done;
  done.status = QStringLiteral("completed");
  t.subtasks = std::vector<Subtask>{done, Subtask{}, Subtask{}};
  FocusAssignee ana;
  ana.id = QStringLiteral("ana");
  ana.name = QStringLiteral("Ana");
  t.assignees = {ana};
  t.tagIds.clear();
  for (const double scale : {1.0, 1.25, 1.5}) {
    QWidget window;
    DvEnvironment::attach(&window).setScale(scale);
    auto* card = new FocusCard(*controller, t, {}, &window);
    // Shown, so the nested layouts take their geometry.
    window.show();
    const auto px = [scale](double logical) { return static_cast<int>(std::lround(logical * scale)); };
    for (const int logical : {360, 150}) {
      SCOPED_TRACE(testing::Message() << scale << " at " << logical);
      const int width = px(logical);
      card->resize(width, card->heightForWidth(width));
      QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
      auto* meta = card->findChild<QWidget*>(QStringLiteral("focus-meta"));
      ASSERT_NE(meta, nullptr);
      QSet<int> lines;
      const auto items = meta->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
      ASSERT_EQ(items.size(), 3);
      for (const QWidget* item : items) {
        lines.insert(item->y());
        EXPECT_TRUE(meta->rect().contains(item->geometry())) << "an item is cut off";
        EXPECT_GE(item->width(), item->sizeHint().width()) << "an item is squeezed";
      }
      EXPECT_EQ(lines.size() > 1, logical == 150);
      EXPECT_LE(meta->geometry().bottom(), card->height());
      auto* avatar = card->findChild<QWidget*>(QStringLiteral("focus-avatar"));
      ASSERT_NE(avatar, nullptr);
      EXPECT_EQ(avatar->size(), QSize(px(20), px(20)));
      EXPECT_GE(avatar->x(), meta->geometry().right());
      EXPECT_EQ(card->layout()->contentsMargins(), QMargins(px(11), px(10), px(11), px(10)));
      EXPECT_EQ(card->layout()->spacing(), px(8));
    }
  }
}

TEST_F(FocusCardTest, ASignalPillsTheTitleAndAnAssistantsNewNotePlaysItsEffectOnce) {
  const QString id = QStringLiteral("focus-card-task");
  openBoard(id);
  ASSERT_TRUE(waitUntil([&] { return !controller->taskSignals().loading(); }));
  DvEnvironment::of(screen.get()).setReducedMotion(false);

  putTaskSignal(
      server, userId,
      Json{{"id", "sig-1"}, {"taskId", id.toStdString()}, {"kind", "blocked"}, {"message", "Sin acceso"}});
  ASSERT_TRUE(waitUntil([&] { return !controller->taskSignals().signalsForTask(id).empty(); }));
  const auto chips = [&]() -> DvAiTaskChips* {
    FocusCard* card = cardOf(id);
    auto* title = card ? card->findChild<DvAiSignalTitle*>() : nullptr;
    return title ? title->chips() : nullptr;
  };
  ASSERT_TRUE(waitUntil([&] { return chips() && chips()->hasSignals(); }));

  server.liveEvents().publish(userId, QStringLiteral("note:created"),
                              Json{{"id", "note-ai"},
                                   {"ownerId", userId.toStdString()},
                                   {"authorUserId", userId.toStdString()},
                                   {"resourceType", "task"},
                                   {"resourceId", id.toStdString()},
                                   {"content", "He revisado los permisos."},
                                   {"createdAt", "2031-01-01T00:00:00.000Z"},
                                   {"creationOrigin", {{"kind", "agent"}, {"channel", "chat"}}}});
  ASSERT_TRUE(waitUntil([&] {
    const auto latest = controller->latestNote(QStringLiteral("task"), id);
    return latest && latest->id == QStringLiteral("note-ai");
  }));
  screen->sync();
  ASSERT_TRUE(waitUntil([&] { return noteHostOf(id) && noteHostOf(id)->playing(); }, 5000));
  QPointer<DvAiEffectHost> host = noteHostOf(id);
  EXPECT_EQ(host->effectKey(), AiEffectRegistry::focusNoteKey(QStringLiteral("task"), id));
  EXPECT_EQ(host->kind(), AiEffectKind::note);
  auto* text = host->findChild<DvAiText*>();
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->text(), QStringLiteral("He revisado los permisos."));
  EXPECT_TRUE(chips() && chips()->hasSignals()) << "the rebuilt card keeps its pill";

  clock.advance(dvAiEffectSpec(AiEffectKind::note).lengthMs + 100);
  settle();
  ASSERT_TRUE(waitUntil([&] { return !host || !host->playing(); }));
  EXPECT_FALSE(controller->_aiEffects->take(AiEffectRegistry::focusNoteKey(QStringLiteral("task"), id)));

  // A card built afresh shows the same note at rest.
  TaskItem changed = *controller->tasks.byId(id);
  changed.urgency = QStringLiteral("high");
  controller->tasks = controller->tasks.replaced(*controller->tasks.indexOf(id), changed);
  // Held by a guard: a new card can be made at the old one's address.
  QPointer<FocusCard> before = cardOf(id);
  screen->sync();
  ASSERT_TRUE(waitUntil([&] { return !before && cardOf(id) && cardOf(id)->isVisible(); }));
  ASSERT_NE(noteHostOf(id), nullptr);
  EXPECT_FALSE(noteHostOf(id)->playing());
}

}  // namespace
}  // namespace dravel::test
