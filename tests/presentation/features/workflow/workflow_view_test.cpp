// The workflow view in the workspace screen on the demo controller.
#include "app/presentation/features/workflow/workflow_view.h"

#include "app/presentation/features/workflow/workflow_drag.h"

#include <QMap>
#include <QRegularExpression>
#include <QScrollArea>
#include <functional>

#include "app/presentation/features/task_menu/task_context_menu.h"
#include "app/ui/ai/dv_ai_text.h"
#include "app/ui/controls/dv_label.h"
#include "app/ui/controls/dv_lazy_column.h"
#include "app/ui/overlays/dv_dialog.h"
#include "app/ui/overlays/dv_toast.h"
#include "tests/presentation/features/workflow/workflow_screen_fixture.h"
#include "tests/presentation/features/workflow/workflow_test_entries.h"

namespace dravel::test {
namespace {

// Counts the moves of one widget.
struct MoveCounter final : QObject {
  explicit MoveCounter(QWidget* widget) { widget->installEventFilter(this); }
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Move) ++moves;
    return false;
  }
  int moves = 0;
};

class WorkflowViewTest : public WorkflowScreenFixture {
 protected:
  void openFlow(std::vector<WorkflowItem> items, int width = 1280) {
    controller->workflowError.reset();
    WorkflowScreenFixture::openFlow(std::move(items), width);
  }
  [[nodiscard]] WorkflowView* view() const { return screen->workflowView(); }
  [[nodiscard]] QString text(const QString& key) const {
    auto* label = find<DvLabel>(key);
    return label ? label->text() : QString();
  }
  void click(QWidget* widget, Qt::KeyboardModifiers keys = {}) {
    ASSERT_NE(widget, nullptr);
    QTest::mouseClick(widget, Qt::LeftButton, keys, QPoint(widget->width() / 2, 10));
    settle();
  }
  [[nodiscard]] QWidget* card(const WorkflowItem& e) const {
    return find(QStringLiteral("workflow-card-") + e.workflowType + QLatin1Char(':') + e.id);
  }
};

TEST_F(WorkflowViewTest, ContentCases) {
  // A load error with an empty list shows the error view alone.
  controller->workflowItems = {};
  open();
  controller->workflowError = QStringLiteral("No se pudo cargar el flujo");
  session().fields().view = 1;
  resync();
  EXPECT_TRUE(shown(QStringLiteral("workflow-error-message")));
  EXPECT_FALSE(shown(QStringLiteral("workflow-section-focus")));
  // With entries the error goes above them with its retry.
  controller->workflowItems = RowList<WorkflowItem>::of({entry("task", task(0).id)});
  resync();
  EXPECT_TRUE(shown(QStringLiteral("workflow-error-row")));
  EXPECT_TRUE(shown(QStringLiteral("workflow-section-focus")));
  // Nothing passes the filter: the empty view.
  controller->workflowError.reset();
  WorkflowItem grouped = entry("task", task(0).id);
  grouped.groupId = QStringLiteral("no-such-group-but-marked");
  controller->workflowItems = RowList<WorkflowItem>::of({grouped});
  fields().workflowGroupFilter = {controller->groups[0].id};
  resync();
  EXPECT_TRUE(shown(QStringLiteral("workflow-empty")));
  fields().workflowGroupFilter.clear();
  resync();
  // An empty watch list puts the pill in the focus header.
  EXPECT_TRUE(shown(QStringLiteral("workflow-empty-watch")));
  EXPECT_FALSE(shown(QStringLiteral("workflow-section-watch")));
  // A tap on the pill does not fold "En curso".
  click(find(QStringLiteral("workflow-empty-watch")));
  EXPECT_FALSE(controller->workflowCollapsedSections.contains(QStringLiteral("focus")));
  // "En curso" hidden: the empty watch state and a count of 0.
  controller->_workflowHiddenSections = {QStringLiteral("focus")};
  resync();
  EXPECT_TRUE(shown(QStringLiteral("workflow-section-watch")));
  EXPECT_FALSE(shown(QStringLiteral("workflow-section-focus")));
  auto* emptyHeader = find<WorkflowSectionHeader>(QStringLiteral("workflow-empty-watch"));
  ASSERT_NE(emptyHeader, nullptr);
  bool hint = false;
  for (DvLabel* label : emptyHeader->findChildren<DvLabel*>())
    hint = hint || label->text() == QStringLiteral("Arrastra aquí lo que quieras vigilar");
  EXPECT_TRUE(hint);
  EXPECT_EQ(view()->build().count, 0);
  controller->_workflowHiddenSections.clear();
}

TEST_F(WorkflowViewTest, SectionsFoldAndCount) {
  openFlow({entry("task", task(0).id), entry("task", task(1).id), entry("task", task(2).id, WorkflowSection::watch)});
  EXPECT_TRUE(shown(QStringLiteral("workflow-section-watch")));
  EXPECT_EQ(text(QStringLiteral("workflow-section-count-focus")), QStringLiteral("2"));
  auto* header = find<WorkflowSectionHeader>(QStringLiteral("workflow-section-header-focus"));
  ASSERT_NE(header, nullptr);
  EXPECT_EQ(header->accessibleName(), QStringLiteral("En curso, 2 elementos"));
  EXPECT_EQ(header->height(), 32);
  click(header->button());
  EXPECT_TRUE(controller->workflowCollapsedSections.contains(QStringLiteral("focus")));
  resizeTo(600);
  resync();
  EXPECT_EQ(find(QStringLiteral("workflow-section-header-focus"))->height(), 44);
  // A renamed entry leaves the header's texts; an entry gone changes them.
  const QString gone = task(1).id;
  struct Step {
    const char* what;
    std::function<void()> change;
    QString count;
    QString label;
  };
  const std::vector<Step> steps = {
      {"an entry renamed",
       [&] {
         WorkflowItem renamed = controller->workflowItems[0];
         renamed.title = QStringLiteral("Otro nombre");
         controller->workflowItems = controller->workflowItems.replaced(0, renamed);
       },
       QStringLiteral("2"), QStringLiteral("En curso, 2 elementos")},
      {"an entry gone",
       [&] {
         controller->workflowItems =
             controller->workflowItems.without([&](const WorkflowItem& e) { return e.id == gone; });
       },
       QStringLiteral("1"), QStringLiteral("En curso, 1 elemento")},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.change();
    resync();
    EXPECT_EQ(text(QStringLiteral("workflow-section-count-focus")), step.count);
    EXPECT_EQ(find(QStringLiteral("workflow-section-header-focus"))->accessibleName(), step.label);
  }
}

TEST_F(WorkflowViewTest, OpeningByTypeAndKeys) {
  const TaskGroup& group = controller->groups[0];
  WorkflowItem g = entry("group", group.id);
  WorkflowItem t = entry("task", task(0).id);
  WorkflowItem unloaded = entry("task", QStringLiteral("not-loaded"));
  WorkflowItem orphan = entry("sprint", QStringLiteral("no-such-sprint"));
  openFlow({g, t, unloaded, orphan});
  // Ctrl selects a group; Ctrl+Shift opens it like a plain click.
  click(card(g), Qt::ControlModifier);
  EXPECT_TRUE(screen->workflowSelection().contains(workflowRef(g)));
  click(card(g), Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(fields().focusGroupId.value_or(QString()), group.id);
  session().fields().view = 1;
  resync();
  // A task opens its detail.
  click(card(t));
  EXPECT_TRUE(recorded.opened.contains(QStringLiteral("task-with-tab:") + t.id));
  // A sprint whose group is gone: the warning toast.
  click(card(orphan));
  auto* toast = DvToast::current(screen.get());
  ASSERT_NE(toast, nullptr);
  EXPECT_EQ(toast->message(), QStringLiteral("Este sprint ya no está disponible o no tienes permiso."));
  // An unloaded task: the information dialog, unavailable once the entry leaves.
  click(card(unloaded));
  auto* dialog = find<DvDialog>(QStringLiteral("workflow-info-dialog"));
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->title(), unloaded.title);
  controller->workflowItems = RowList<WorkflowItem>::of({g, t});
  emit controller->changed();
  settle();
  EXPECT_EQ(dialog->title(), QStringLiteral("Acceso no disponible"));
}

TEST_F(WorkflowViewTest, ADocumentOpensInATabFrom640AndInTheReaderBelow) {
  ASSERT_FALSE(controller->documents.empty());
  const TaskDocument document = controller->documents[0];
  WorkflowItem d = entry("document", document.id);
  openFlow({d}, 640);
  click(card(d));
  EXPECT_FALSE(recorded.opened.contains(QStringLiteral("document:") + document.id));
  EXPECT_EQ(session().tabs().tabs().size(), 2u);
  resizeTo(639);
  resync();
  click(card(d));
  EXPECT_TRUE(recorded.opened.contains(QStringLiteral("document:") + document.id));
}

TEST_F(WorkflowViewTest, SelectionBarByWidthAndLiveRemoval) {
  WorkflowItem a = entry("task", task(0).id);
  WorkflowItem b = entry("task", task(1).id);
  openFlow({a, b}, 600);
  screen->workflowSelection() = {workflowRef(a)};
  resync();
  EXPECT_TRUE(shown(QStringLiteral("workflow-selection-bar")));
  EXPECT_EQ(text(QStringLiteral("workflow-selection-count")), QStringLiteral("1 seleccionados"));
  EXPECT_TRUE(shown(QStringLiteral("workflow-selection-hint")));
  // The flow may change: "Quitar" is on.
  EXPECT_TRUE(find(QStringLiteral("workflow-selection-remove"))->isEnabled());
  resizeTo(599);
  resync();
  EXPECT_FALSE(shown(QStringLiteral("workflow-selection-hint")));
  // The selected entry leaves through a live change: the bar goes.
  controller->workflowItems = RowList<WorkflowItem>::of({b});
  resync();
  EXPECT_TRUE(screen->workflowSelection().isEmpty());
  EXPECT_FALSE(shown(QStringLiteral("workflow-selection-bar")));
  // Escape with a selection empties it.
  screen->workflowSelection() = {workflowRef(b)};
  resync();
  QTest::keyClick(view(), Qt::Key_Escape);
  settle();
  EXPECT_TRUE(screen->workflowSelection().isEmpty());
}

TEST_F(WorkflowViewTest, CardsByWidthAndTheirTimeline) {
  openFlow({entry("task", task(0).id)});
  EXPECT_NE(find(QStringLiteral("workflow-timeline-0")), nullptr);
  EXPECT_FALSE(find(QStringLiteral("workflow-timeline-0"))->property("lineShown").toBool());
  controller->workflowItems = RowList<WorkflowItem>::of(
      {entry("task", task(0).id), entry("task", task(1).id), entry("task", task(2).id)});
  resync();
  EXPECT_EQ(find(QStringLiteral("workflow-timeline-0"))->property("lineTop").toInt(), 22);
  EXPECT_EQ(find(QStringLiteral("workflow-timeline-1"))->property("lineLength").toInt(), -1);
  EXPECT_EQ(find(QStringLiteral("workflow-timeline-2"))->property("lineLength").toInt(), 12);
  // Narrow: no timeline, no notes button.
  resizeTo(600);
  resync();
  EXPECT_FALSE(shown(QStringLiteral("workflow-timeline-0")));
  EXPECT_FALSE(shown(QStringLiteral("workflow-notes-") + task(0).id));
}

TEST_F(WorkflowViewTest, ASyncKeepsUnchangedCards) {
  openFlow({entry("task", task(0).id), entry("task", task(1).id)});
  QWidget* first = card(entry("task", task(0).id));
  ASSERT_NE(first, nullptr);
  TaskItem changed = task(1);
  changed.status = QStringLiteral("completed");
  controller->tasks = controller->tasks.replaced(1, changed);
  resync();
  EXPECT_EQ(card(entry("task", task(0).id)), first);
  EXPECT_EQ(view()->cardsMadeLastSync(), 1);
}

// A renamed task keeps its card: the title and the controls that name the
// entry change where they stand, and the card's neighbours do not move.
TEST_F(WorkflowViewTest, ARenameRetitlesTheCardInPlace) {
  // A title long enough to take a second line.
  const QString longTitle = QStringLiteral("Informe renombrado ") + QString(QStringLiteral("con más palabras ")).repeated(8);
  struct Case {
    const char* name;
    QString title;
    bool alsoStatus;
    int made;
  };
  for (const Case& c : {Case{"the title alone", QStringLiteral("Informe renombrado"), false, 0},
                        Case{"the title and the status", QStringLiteral("Informe renombrado"), true, 1},
                        Case{"a longer title", longTitle, false, 0}}) {
    SCOPED_TRACE(c.name);
    openFlow({entry("task", task(0).id), entry("task", task(1).id)});
    const WorkflowItem renamed = entry("task", task(0).id);
    QPointer<QWidget> was = card(renamed);
    QWidget* below = find(QStringLiteral("wf-task:") + task(1).id);
    ASSERT_TRUE(was && below);
    const QPoint belowAt = below->pos();
    const int heightWas = was->height();
    MoveCounter moves(below);
    TaskItem now = task(0);
    now.title = c.title;
    now.updatedAt = QStringLiteral("2026-12-27T10:00:00.000Z");
    if (c.alsoStatus) now.status = QStringLiteral("completed");
    WorkflowItem flowRow = controller->workflowItems[0];
    flowRow.title = now.title;
    controller->tasks = controller->tasks.replaced(0, now);
    controller->workflowItems = controller->workflowItems.replaced(0, flowRow);
    resync();
    EXPECT_EQ(view()->cardsMadeLastSync(), c.made);
    EXPECT_EQ(card(renamed) == was.data(), c.made == 0);
    auto* title = find<DvAiText>(QStringLiteral("workflow-title-") + now.id);
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), now.title);
    QWidget* handle = find(QStringLiteral("workflow-handle-") + now.id);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(handle->toolTip(), QStringLiteral("Reordenar ") + c.title + QStringLiteral(". Alt y flechas para mover"));
    QWidget* menu = find(QStringLiteral("workflow-menu-") + now.id);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->accessibleName(), QStringLiteral("Acciones de ") + c.title);
    auto* region = find(QStringLiteral("workflow-task-menu-") + now.id)->findChild<TaskContextMenuRegion*>();
    ASSERT_NE(region, nullptr);
    EXPECT_EQ(region->task().title, now.title);
    if (c.title == longTitle) {
      // The new height travels up the card's nested hosts, one turn of the loop each.
      for (int turn = 0; turn < 5; ++turn) QCoreApplication::processEvents();
      // The card grows where it stands and the card below moves down by as much, once.
      const int grown = card(renamed)->height() - heightWas;
      EXPECT_GT(grown, 0);
      EXPECT_EQ(below->pos(), belowAt + QPoint(0, grown));
      EXPECT_EQ(moves.moves, 1);
    } else {
      // A card made again is measured with its new content, not folded meanwhile.
      EXPECT_EQ(below->pos(), belowAt);
      EXPECT_EQ(moves.moves, 0);
    }
    screen.reset();
  }
}

// What the built cards of the view show, by key: each part's key and class,
// its text, tooltip, enabling and selection, sorted.
QMap<QString, QStringList> cardsShown(const QWidget* screen) {
  QMap<QString, QStringList> out;
  for (QWidget* holder : screen->findChildren<QWidget*>(QRegularExpression(QStringLiteral("^wf-")))) {
    if (!holder->isVisibleTo(screen->window())) continue;
    QStringList parts;
    for (QWidget* part : holder->findChildren<QWidget*>()) {
      if (!part->isVisibleTo(holder)) continue;
      QString line = part->objectName() + QLatin1Char('|') + QString::fromLatin1(part->metaObject()->className());
      if (auto* label = qobject_cast<DvLabel*>(part)) line += QLatin1Char('|') + label->text();
      if (auto* text = qobject_cast<DvAiText*>(part)) line += QLatin1Char('|') + text->text();
      line += QLatin1Char('|') + part->toolTip() + QLatin1Char('|') + part->accessibleName();
      line += part->isEnabled() ? QStringLiteral("|on") : QStringLiteral("|off");
      if (part->property("selected").isValid()) line += QStringLiteral("|selected=") + part->property("selected").toString();
      parts << line;
    }
    parts.sort();
    out.insert(holder->objectName(), parts);
  }
  return out;
}

// A sync that follows only the changed rows and tasks shows what a view built
// afresh shows, step by step, in both layouts; a change of one task reads few entries.
TEST_F(WorkflowViewTest, AFollowingSyncShowsWhatAFreshBuildShows) {
  for (const char* layout : {"cards", "list"}) {
    SCOPED_TRACE(layout);
    const TaskGroup& first = controller->groups[0];
    const TaskGroup& second = controller->groups[1];
    // Tasks 0 and 1 in the first group, 2 with subtasks; the groups' entries count theirs.
    const auto put = [&](std::size_t i, const std::function<void(TaskItem&)>& change) {
      TaskItem now = task(i);
      change(now);
      controller->tasks = controller->tasks.replaced(i, now);
    };
    put(0, [&](TaskItem& t) { t.groupId = first.id; t.status = QStringLiteral("pending"); });
    put(1, [&](TaskItem& t) { t.groupId = first.id; t.status = QStringLiteral("completed"); });
    put(2, [&](TaskItem& t) {
      Subtask a{QStringLiteral("s-a"), QStringLiteral("Paso A")};
      a.parentTaskId = t.id;
      Subtask b{QStringLiteral("s-b"), QStringLiteral("Paso B")};
      b.parentTaskId = t.id;
      t.subtasks = std::vector<Subtask>{a, b};
    });
    std::vector<WorkflowItem> flow = {entry("group", first.id), entry("group", second.id)};
    for (std::size_t i = 0; i < 5; ++i) flow.push_back(entry("task", task(i).id));
    controller->workflowLayout = QString::fromLatin1(layout);
    openFlow(flow);
    // Tall enough for every card to be built.
    constexpr int kTall = 2400;
    screen->resize(1280, kTall);
    resync();
    const auto fresh = [&] {
      const QSet<WorkflowRef> selection = screen->workflowSelection();
      screen.reset();
      open(1280);
      screen->resize(1280, kTall);
      session().fields().view = 1;
      screen->workflowSelection() = selection;
      resync();
      return cardsShown(screen.get());
    };
    struct Step {
      const char* name;
      std::function<void()> change;
      // Whether the sync may read only a few entries.
      bool few;
    };
    const std::vector<Step> steps = {
        {"a status change", [&] { put(0, [](TaskItem& t) { t.status = QStringLiteral("completed"); }); }, true},
        {"a rename", [&] { put(3, [](TaskItem& t) { t.title = QStringLiteral("Otro título"); }); }, true},
        {"a renamed entry",
         [&] {
           WorkflowItem renamed = controller->workflowItems[4];
           renamed.title = QStringLiteral("Copia renombrada");
           controller->workflowItems = controller->workflowItems.replaced(4, renamed);
         },
         true},
        {"a trashed task", [&] { put(4, [](TaskItem& t) { t.status = QStringLiteral("trash"); }); }, true},
        {"a task moved to the other group", [&] { put(1, [&](TaskItem& t) { t.groupId = second.id; }); }, true},
        {"a subtask done",
         [&] { put(2, [](TaskItem& t) { (*t.subtasks)[0].status = QStringLiteral("completed"); }); }, true},
        {"a selection", [&] { screen->workflowSelection() = {workflowRef(controller->workflowItems[3])}; }, false},
        {"an entry added",
         [&] {
           controller->workflowItems = controller->workflowItems.appended(entry("task", task(5).id));
         },
         false},
        {"an entry removed",
         [&] {
           controller->workflowItems = controller->workflowItems.without(
               [&](const WorkflowItem& e) { return e.id == task(3).id; });
         },
         false},
        {"a rename after them", [&] { put(0, [](TaskItem& t) { t.title = QStringLiteral("Último"); }); }, true},
    };
    for (const Step& step : steps) {
      SCOPED_TRACE(step.name);
      step.change();
      resync();
      const QMap<QString, QStringList> followed = cardsShown(screen.get());
      if (step.few) EXPECT_LT(view()->entriesReadLastSync(), static_cast<int>(controller->workflowItems.size()));
      const QMap<QString, QStringList> built = fresh();
      EXPECT_EQ(followed.keys(), built.keys());
      for (auto it = built.cbegin(); it != built.cend(); ++it) EXPECT_EQ(followed.value(it.key()), it.value()) << it.key().toStdString();
    }
    screen->workflowSelection().clear();
    screen.reset();
    controller->workflowLayout = QStringLiteral("cards");
  }
}

}  // namespace
}  // namespace dravel::test
