// The notes panel and its floating card or sheet, on the offscreen platform,
// against the local workspace server with the real encrypted store.
#include "app/presentation/features/notes/notes_panel.h"

#include <gtest/gtest.h>

#include <QHBoxLayout>
#include <QInputMethodEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include "app/presentation/features/notes/note_row.h"
#include "app/presentation/view_support.h"
#include "app/presentation/workspace/workspace_presenters.h"
#include "app/ui/controls/dv_button.h"
#include "app/ui/controls/dv_label.h"
#include "app/ui/controls/dv_text_field.h"
#include "app/ui/foundation/dv_environment.h"
#include "app/ui/overlays/dv_overlay.h"
#include "app/ui/overlays/dv_sheet.h"
#include "app/ui/overlays/dv_toast.h"
#include "tests/state/notes/notes_fixture.h"

namespace dravel::test {
namespace {

WorkflowNote noteAt(const char* id, std::optional<QString> createdAt) {
  WorkflowNote note;
  note.id = QString::fromUtf8(id);
  note.createdAt = std::move(createdAt);
  return note;
}

QStringList idsOf(const std::vector<WorkflowNote>& notes) {
  QStringList ids;
  for (const auto& note : notes) ids << note.id;
  return ids;
}

TEST(NotesPanelRules, ThePanelRectFollowsTheScreenTheAnchorAndTheInset) {
  struct Case {
    const char* name;
    QSize screen;
    std::optional<QRect> anchor;
    int inset;
    QRect expected;
  };
  const Case cases[] = {
      {"centred without anchor", {1000, 800}, std::nullopt, 0, {320, 180, 360, 440}},
      {"under the anchor", {1000, 800}, QRect(100, 40, 80, 30), 0, {100, 78, 360, 440}},
      {"anchor near the bottom moves up", {1000, 800}, QRect(100, 700, 80, 30), 0, {100, 348, 360, 440}},
      {"anchor near the right edge", {1000, 800}, QRect(900, 40, 80, 30), 0, {628, 78, 360, 440}},
      {"narrower than 384", {300, 800}, QRect(100, 40, 80, 30), 0, {12, 78, 276, 440}},
      {"keyboard inset", {1000, 500}, std::nullopt, 100, {320, 12, 360, 376}},
  };
  for (const auto& c : cases) EXPECT_EQ(notesPanelRect(c.screen, c.anchor, c.inset), c.expected) << c.name;
}

TEST(NotesPanelRules, NewestFirstByInstantUnlessADateDoesNotParse) {
  EXPECT_EQ(idsOf(notesNewestFirst({noteAt("a", "2026-03-01T10:00:00Z"), noteAt("b", "2026-03-01T12:00:00Z"),
                                    noteAt("c", "2026-03-01T05:00:00-05:00")})),
            (QStringList{"b", "c", "a"}));
  EXPECT_EQ(
      idsOf(notesNewestFirst({noteAt("old", "2026-03-01T10:00:00Z"), noteAt("a", "2026-03-02T10:00:00Z"),
                              noteAt("b", "2026-03-02T10:00:00Z")})),
      (QStringList{"b", "a", "old"}));
  EXPECT_EQ(idsOf(notesNewestFirst({noteAt("a", "2026-03-02T10:00:00Z"), noteAt("b", "ayer"),
                                    noteAt("c", "2026-03-01T10:00:00Z")})),
            (QStringList{"c", "b", "a"}));
}

TEST(NotesPanelRules, AuthorsInitialsAndDates) {
  WorkflowNote note;
  note.authorName = QStringLiteral("Beto");
  note.originKind = QStringLiteral("agent");
  EXPECT_EQ(noteAuthorLabel(note), QStringLiteral("IA de Olmar"));
  note.originKind = QStringLiteral("human");
  note.authorName = QStringLiteral("  ");
  note.authorEmail = QStringLiteral("beto@example.com");
  EXPECT_EQ(noteAuthorLabel(note), QStringLiteral("beto@example.com"));
  note.authorEmail.reset();
  EXPECT_EQ(noteAuthorLabel(note), QStringLiteral("Usuario"));
  EXPECT_EQ(noteInitials(QStringLiteral(" ana  maría  ruiz ")), QStringLiteral("AM"));
  EXPECT_EQ(noteDateLabel(QStringLiteral("no")), QString());
  // Local time: built from a local instant so the check holds in any zone.
  const QDateTime local(QDate(2026, 3, 5), QTime(9, 7));
  EXPECT_EQ(noteDateLabel(local.toUTC().toString(Qt::ISODateWithMs)), QStringLiteral("5 de mar, 09:07"));
}

// A store whose reads and writes wait while the test holds its gate.
class GatedStore final : public WorkspaceStore {
 public:
  explicit GatedStore(std::shared_ptr<WorkspaceStore> inner) : _inner(std::move(inner)) {}
  QCoro::Task<std::optional<Json>> read(WorkspaceScope scope, QString record) override {
    auto gate = this->gate;
    auto inner = _inner;
    { auto turn = co_await gate->turn(); }
    co_return co_await inner->read(std::move(scope), std::move(record));
  }
  QCoro::Task<> writeAtomic(WorkspaceScope scope, QString record, Json map) override {
    auto gate = this->gate;
    auto inner = _inner;
    { auto turn = co_await gate->turn(); }
    co_await inner->writeAtomic(std::move(scope), std::move(record), std::move(map));
  }
  void close() {
    SerialChain::Awaiter waiting = gate->turn();
    ASSERT_TRUE(waiting.await_ready());
    held.emplace(waiting.await_resume());
  }
  void open() { held.reset(); }
  std::shared_ptr<SerialChain> gate = std::make_shared<SerialChain>();
  std::optional<SerialChain::Turn> held;

 private:
  std::shared_ptr<WorkspaceStore> _inner;
};

class NotesPanelTest : public NotesFixture {
 protected:
  void SetUp() override {
    NotesFixture::SetUp();
    DvMotion::setClock(&clock);
    gated = std::make_shared<GatedStore>(store);
    DravelControllerOptions options;
    options.workspaceOrigin = origin;
    options.workspaceStore = gated;
    options.clock = &clock;
    controller = std::make_unique<DravelController>(makeRepository(), options);
    await(controller->login(kAnaEmail, kAnaPassword));
    ASSERT_EQ(controller->phase, DravelPhase::ready);
    DvEnvironment::attach(&window).setReducedMotion(true);
    auto* row = new QHBoxLayout(&window);
    anchor = new DvButton(
        QStringLiteral("Notas"), [] {}, DvButtonVariant::secondary);
    row->addWidget(anchor, 0, Qt::AlignTop | Qt::AlignLeft);
  }
  void TearDown() override {
    dvCloseRoutesAboveFirst(&window);
    QCoreApplication::processEvents();
    DvMotion::setClock(nullptr);
    NotesFixture::TearDown();
  }

  // Opens the thread of task 1 in a window `width` wide and waits for its load.
  NotesPanel* open(int width = 1280) {
    window.resize(width, 800);
    window.show();
    QCoreApplication::processEvents();
    startCaught(showNotesThread(anchor, *controller, QStringLiteral("task"), taskId(1), anchor), "test");
    auto* panel = window.findChild<NotesPanel*>(QStringLiteral("notes-panel"));
    EXPECT_TRUE(panel &&
                waitUntil([&] { return panel->controller()->loaded && !panel->controller()->loading; }));
    return panel;
  }
  template <typename T = QWidget>
  T* child(const QString& key) {
    return window.findChild<T*>(key);
  }
  void type(NotesPanel* panel, const QString& text) {
    auto* composer = child<DvTextField>(QStringLiteral("notes-composer"));
    composer->textEdit()->setFocus();
    QTest::keyClicks(composer->textEdit(), text);
  }
  bool saved(NotesPanel* panel) {
    return waitUntil([&] { return panel->savesInFlight() == 0; });
  }

  std::shared_ptr<GatedStore> gated;
  std::unique_ptr<DravelController> controller;
  QWidget window;
  DvButton* anchor = nullptr;
};

TEST_F(NotesPanelTest, ThePresenterOpensTheThreadUnderThePressedControl) {
  WorkspacePresenters presenters;
  installNotesPresenter(presenters, *controller);
  ASSERT_TRUE(presenters.showNotes);
  window.resize(1280, 800);
  window.show();
  QCoreApplication::processEvents();
  presenters.showNotes(anchor, QStringLiteral("task"), taskId(1));
  auto* card = child(QStringLiteral("notes-card"));
  ASSERT_NE(card, nullptr);
  auto* route = DvOverlayStack::routeOf(card);
  ASSERT_NE(route, nullptr);
  EXPECT_EQ(route->accessibleName(), QStringLiteral("Cerrar notas"));
  EXPECT_FALSE(route->options().dismissible);
  EXPECT_FALSE(route->options().dimmed);
  // The card's panel sits under the anchor, 8 below it.
  auto* panel = child<NotesPanel>(QStringLiteral("notes-panel"));
  const QPoint top = panel->parentWidget()->mapTo(&window, QPoint(0, 0));
  EXPECT_EQ(top.y(), anchor->mapTo(&window, QPoint(0, anchor->height())).y() + 8);
}

// A thread closed while its load is out: the answer, or the failure, that
// comes after reaches no one (the thread's controller is gone), and the
// next thread of the task loads as usual.
TEST_F(NotesPanelTest, AThreadClosedWhileItsLoadIsOutLeavesItsAnswerToNoOne) {
  serverNote("n-1", taskId(1), "2026-03-01T10:00:00.000Z");
  struct Case {
    const char* name;
    std::optional<HttpAnswer> answer;
    bool closed;
  };
  const Case cases[] = {
      {"the list", std::nullopt, false},
      {"a refusal", HttpAnswer::error(500, QStringLiteral("Fallo interno")), false},
      {"the connection closed", std::nullopt, true},
  };
  WorkspacePresenters presenters;
  installNotesPresenter(presenters, *controller);
  window.resize(1280, 800);
  window.show();
  QCoreApplication::processEvents();
  for (const Case& c : cases) {
    server.fail(
        "GET", QStringLiteral("/api/notes"),
        Fault{.answer = c.answer, .closeAfterRequest = c.closed, .times = 1, .holdAnswer = !c.closed});
    const int before = loads();
    presenters.showNotes(anchor, QStringLiteral("task"), taskId(1));
    QPointer<NotesPanel> panel = child<NotesPanel>(QStringLiteral("notes-panel"));
    ASSERT_NE(panel, nullptr) << c.name;
    ASSERT_TRUE(waitUntil([&] { return loads() == before + 1; })) << c.name;
    dvCloseRoutesAboveFirst(&window);
    ASSERT_TRUE(waitUntil([&] { return panel.isNull(); })) << c.name;
    server.releaseHeldAnswers();

    auto again = thread(*controller);
    await(again->load());
    EXPECT_TRUE(again->loaded) << c.name;
    EXPECT_EQ(ids(*again), QStringList{QStringLiteral("n-1")}) << c.name;
    EXPECT_FALSE(controller->error.has_value()) << c.name;
  }
}

TEST_F(NotesPanelTest, NarrowerThan768OpensTheBottomSheet) {
  for (const int width : {767, 768}) {
    window.resize(width, 800);
    window.show();
    QCoreApplication::processEvents();
    startCaught(showNotesThread(anchor, *controller, QStringLiteral("task"), taskId(1), anchor), "test");
    auto* panel = child<NotesPanel>(QStringLiteral("notes-panel"));
    ASSERT_NE(panel, nullptr);
    auto* route = DvOverlayStack::routeOf(panel);
    EXPECT_EQ(qobject_cast<DvSheet*>(route->card()) != nullptr, width == 767) << width;
    if (width == 767) {
      EXPECT_GE(route->card()->height(), DvKeyboardSheetFrame::frameHeight(800, 0, 0));
    }
    route->dismiss();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

TEST_F(NotesPanelTest, TheCaptionCountsTheLoadedNotes) {
  serverNote("n-1", taskId(1), "2026-03-01T10:00:00.000Z");
  window.resize(1280, 800);
  window.show();
  startCaught(showNotesThread(anchor, *controller, QStringLiteral("task"), taskId(1), anchor), "test");
  auto* caption = child<DvLabel>(QStringLiteral("notes-caption"));
  ASSERT_NE(caption, nullptr);
  EXPECT_EQ(caption->text(), QStringLiteral("0 comentarios"));
  auto* panel = child<NotesPanel>(QStringLiteral("notes-panel"));
  ASSERT_TRUE(waitUntil([&] { return panel->controller()->loaded; }));
  EXPECT_EQ(caption->text(), QStringLiteral("1 comentario"));
  EXPECT_NE(child(QStringLiteral("note-n-1")), nullptr);
}

TEST_F(NotesPanelTest, EscapeWaitsForADraftSaveAndThenCloses) {
  auto* panel = open();
  gated->close();
  type(panel, QStringLiteral("a"));
  EXPECT_EQ(panel->savesInFlight(), 1);
  EXPECT_TRUE(panel->closeBlocked());
  QTest::keyClick(panel, Qt::Key_Escape);
  QCoreApplication::processEvents();
  EXPECT_NE(child(QStringLiteral("notes-card")), nullptr);
  gated->open();
  ASSERT_TRUE(saved(panel));
  EXPECT_FALSE(panel->closeBlocked());
  QTest::keyClick(panel, Qt::Key_Escape);
  ASSERT_TRUE(waitUntil([&] {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return child(QStringLiteral("notes-card")) == nullptr;
  }));
}

TEST_F(NotesPanelTest, EnterSendsExceptDuringACompositionOrWithShift) {
  auto* panel = open();
  type(panel, QStringLiteral("Hola"));
  ASSERT_TRUE(saved(panel));
  auto* edit = child<DvTextField>(QStringLiteral("notes-composer"))->textEdit();
  QInputMethodEvent composing(QStringLiteral("´"), {});
  QCoreApplication::sendEvent(edit, &composing);
  QTest::keyClick(edit, Qt::Key_Return);
  EXPECT_EQ(posts(), 0);
  QInputMethodEvent committed;
  committed.setCommitString(QStringLiteral("é"));
  QCoreApplication::sendEvent(edit, &committed);
  ASSERT_TRUE(saved(panel));
  QTest::keyClick(edit, Qt::Key_Return, Qt::ShiftModifier);
  ASSERT_TRUE(saved(panel));
  EXPECT_EQ(posts(), 0);
  EXPECT_TRUE(panel->controller()->draft.contains(u'\n'));
  QTest::keyClick(edit, Qt::Key_Return);
  ASSERT_TRUE(waitUntil([&] { return posts() == 1 && !panel->controller()->sending; }));
  // The composed letter and the Shift+Enter line break both went into the note.
  const auto sent = QString::fromStdString(server.requestsTo("POST", QStringLiteral("/api/notes"))
                                               .first()
                                               .json()
                                               ->value("content", std::string()));
  EXPECT_TRUE(sent.contains(QStringLiteral("é")) && sent.contains(u'\n')) << sent.toStdString();
}

TEST_F(NotesPanelTest, SendingScrollsTheListBackToTheTop) {
  for (int i = 0; i < 12; ++i)
    serverNote(QStringLiteral("n-%1").arg(i), taskId(1),
               QStringLiteral("2026-03-01T10:%1:00.000Z").arg(i, 2, 10, QChar(u'0')),
               QStringLiteral("Una nota con bastante texto para ocupar su sitio en la lista %1").arg(i));
  auto* panel = open();
  QCoreApplication::processEvents();
  QScrollBar* bar = panel->scrollArea()->verticalScrollBar();
  ASSERT_GT(bar->maximum(), 0);
  bar->setValue(bar->maximum());
  type(panel, QStringLiteral("Nueva"));
  ASSERT_TRUE(saved(panel));
  panel->submit();
  EXPECT_EQ(bar->value(), 0);
  ASSERT_TRUE(waitUntil([&] { return !panel->controller()->sending; }));
}

TEST_F(NotesPanelTest, DeletingOffersUndoAndClosingSendsTheDeleteAndClosesTheToast) {
  serverNote("n-1", taskId(1), "2026-03-01T10:00:00.000Z");
  serverNote("n-2", taskId(1), "2026-03-01T11:00:00.000Z");
  auto* panel = open();
  auto* remove = child(QStringLiteral("note-n-1"))->findChild<DvIconButton*>(QStringLiteral("note-delete"));
  ASSERT_NE(remove, nullptr);
  QTest::mouseClick(remove, Qt::LeftButton);
  auto* toast = DvToast::current(&window);
  ASSERT_NE(toast, nullptr);
  EXPECT_EQ(toast->message(), QStringLiteral("Nota eliminada"));
  EXPECT_EQ(toast->durationMs(), 6000);
  toast->triggerAction();
  EXPECT_EQ(panel->controller()->notes().size(), 2u);

  panel->deleteNote(panel->controller()->notes().front());
  const QPointer<DvToastCard> shown = DvToast::current(&window);
  ASSERT_TRUE(shown);
  clock.advance(2'000);
  QTest::keyClick(panel, Qt::Key_Escape);
  ASSERT_TRUE(waitUntil([&] {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return server.requestsTo("DELETE", QStringLiteral("/api/notes/n-1")).size() == 1;
  }));
  EXPECT_TRUE(!shown || !shown->isVisible());
  EXPECT_EQ(DvToast::current(&window), nullptr);
}

}  // namespace
}  // namespace dravel::test
