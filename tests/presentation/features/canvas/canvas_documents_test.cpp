// A group card's documents panel with its tag picker, and the cards' last
// notes loading one group at a time, against the local workspace server.
#include <QDateTime>
#include <QLineEdit>

#include "app/presentation/features/canvas/card_sections/canvas_group_documents.h"
#include "app/presentation/features/canvas/card_sections/group_document_tags_picker.h"
#include "app/presentation/features/canvas/card_sections/group_last_note.h"
#include "app/ui/controls/dv_button.h"
#include "app/ui/controls/dv_label.h"
#include "app/ui/controls/dv_text_field.h"
#include "tests/presentation/features/canvas/canvas_fixture.h"

namespace dravel::test {
namespace {

TaskDocument titled(const char* title) {
  TaskDocument document;
  document.id = QString::fromUtf8(title);
  document.title = QString::fromUtf8(title);
  return document;
}

FocusTag tag(const char* id, const char* name) {
  FocusTag made;
  made.id = QString::fromLatin1(id);
  made.name = QString::fromUtf8(name);
  made.color = QStringLiteral("#3B82F6");
  made.userId = QStringLiteral("u1");
  return made;
}

TEST(GroupDocumentsPanel, TheGridFitsColumnsOf228UpToThree) {
  EXPECT_EQ(documentGrid(220), (DocumentGrid{1, 220}));
  EXPECT_EQ(documentGrid(464), (DocumentGrid{2, 228}));
  EXPECT_EQ(documentGrid(1000), (DocumentGrid{3, (1000.0 - 16) / 3}));
  EXPECT_EQ(documentGrid(100), (DocumentGrid{1, 100}));
}

TEST(GroupDocumentsPanel, TheSearchMatchesTitlesAsOnePiece) {
  const std::vector<TaskDocument> documents = {titled("Plan de obra"), titled("Plan anual de obra"),
                                               titled("plan DE costes")};
  const auto titles = [](const std::vector<TaskDocument>& found) {
    QStringList out;
    for (const auto& d : found) out << d.title;
    return out;
  };
  EXPECT_EQ(titles(documentsMatching(documents, QStringLiteral("  plan de "))),
            (QStringList{"Plan de obra", "plan DE costes"}));
  EXPECT_EQ(titles(documentsMatching(documents, QStringLiteral("PLAN DE"))),
            (QStringList{"Plan de obra", "plan DE costes"}));
  EXPECT_EQ(documentsMatching(documents, QStringLiteral("   ")).size(), 3u);
}

TEST(GroupDocumentsPanel, TheTileDateTakesUpdatedAtThenCreatedAtInLocalTime) {
  // Late in the local day: the UTC text may already name the next day.
  const auto instant = [](int y, int m, int d) {
    return QDateTime(QDate(y, m, d), QTime(23, 30)).toUTC().toString(Qt::ISODateWithMs);
  };
  TaskDocument document;
  EXPECT_FALSE(documentTileDate(document));
  document.createdAt = instant(2025, 3, 5);
  EXPECT_EQ(documentTileDate(document), QStringLiteral("5 mar 2025"));
  document.updatedAt = instant(2026, 1, 20);
  EXPECT_EQ(documentTileDate(document), QStringLiteral("20 ene 2026"));
  document.updatedAt = QStringLiteral("ayer");
  EXPECT_FALSE(documentTileDate(document));
}

TEST(GroupDocumentTagsPicker, TheLabelFollowsTheTagOrderAndTheMenuSearches) {
  QWidget window;
  DvEnvironment::attach(&window);
  window.resize(200, 500);
  auto* picker = new GroupDocumentTagsPicker(&window);
  picker->setGeometry(8, 8, 184, 44);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  QSet<QString> selected;
  QStringList toggled;
  DocumentTagsChoice choice;
  choice.tags = {tag("a", "Arquitectura"), tag("b", "Bocetos"), tag("c", "Cálculos")};
  choice.isSelected = [&](const FocusTag& t) { return selected.contains(t.id); };
  choice.onToggle = [&](const FocusTag& t) {
    toggled << t.id;
    if (!selected.remove(t.id)) selected.insert(t.id);
  };
  picker->setChoice(choice);
  EXPECT_EQ(picker->shownLabel(), QStringLiteral("Filtrar por etiquetas…"));

  picker->toggleMenu();
  QCoreApplication::processEvents();
  auto* menu = window.findChild<GroupDocumentTagsMenu*>(QStringLiteral("group-document-tags-menu"));
  ASSERT_TRUE(menu);
  EXPECT_EQ(menu->width(), 184) << "the window's width less 16";
  const auto rows = [&] {
    QStringList ids;
    for (auto* row : menu->findChildren<DvPressable*>())
      if (row->isVisible() && row->objectName().startsWith(QStringLiteral("group-document-tag-")))
        ids << row->objectName().mid(19);
    return ids;
  };
  QTest::keyClicks(menu->search()->lineEdit(), QStringLiteral("  BOC "));
  QCoreApplication::processEvents();
  EXPECT_EQ(rows(), QStringList{"b"});
  menu->search()->lineEdit()->clear();
  QTest::keyClicks(menu->search()->lineEdit(), QStringLiteral("zz"));
  QCoreApplication::processEvents();
  EXPECT_TRUE(rows().isEmpty());
  EXPECT_TRUE(menu->findChild<DvLabel*>(QStringLiteral("group-document-tags-none"))->isVisible());

  // Tick "Cálculos", then "Arquitectura": the search empties, the menu stays.
  menu->search()->lineEdit()->clear();
  QTest::keyClicks(menu->search()->lineEdit(), QStringLiteral("LCUL"));
  QCoreApplication::processEvents();
  menu->findChild<DvPressable*>(QStringLiteral("group-document-tag-c"))->activate();
  QCoreApplication::processEvents();
  EXPECT_TRUE(menu->search()->text().isEmpty());
  EXPECT_EQ(rows(), (QStringList{"a", "b", "c"}));
  menu->findChild<DvPressable*>(QStringLiteral("group-document-tag-a"))->activate();
  QCoreApplication::processEvents();
  EXPECT_EQ(toggled, (QStringList{"c", "a"}));
  EXPECT_EQ(picker->shownLabel(), QStringLiteral("Arquitectura, Cálculos"));
  ASSERT_TRUE(picker->menuRoute() && !picker->menuRoute()->closed());

  picker->toggleMenu();
  ASSERT_TRUE(waitUntil([&] { return picker->hasFocus(); })) << "the focus comes back to the field";
}

class CanvasDocumentsTest : public CanvasFixture {
 protected:
  void openDocuments(const QString& groupId) {
    auto* chip = screen->findChild<DvPressable*>(QStringLiteral("canvas-documents-") + groupId);
    ASSERT_TRUE(chip);
    chip->activate();
    settle();
  }
  [[nodiscard]] CanvasGroupDocuments* panel(const QString& groupId) const {
    return screen->findChild<CanvasGroupDocuments*>(QStringLiteral("canvas-documents-panel-") + groupId);
  }
  template <typename T>
  [[nodiscard]] T* in(const QString& groupId, const QString& name) const {
    CanvasGroupDocuments* shown = panel(groupId);
    return shown ? shown->findChild<T*>(name) : nullptr;
  }
  [[nodiscard]] QString documentId(int n) const {
    return userId + QStringLiteral("-doc-") + QString::number(n);
  }
  void type(const QString& groupId, const QString& text) {
    auto* field = in<DvTextField>(groupId, QStringLiteral("canvas-document-search-") + groupId);
    ASSERT_TRUE(field);
    field->lineEdit()->clear();
    QTest::keyClicks(field->lineEdit(), text);
    settle();
  }
  [[nodiscard]] bool visible(const QString& groupId, const QString& name) const {
    QWidget* found = in<QWidget>(groupId, name);
    return found && found->isVisibleTo(panel(groupId));
  }
};

TEST_F(CanvasDocumentsTest, ThePanelSearchesItsDocumentsAndOpensThem) {
  open();
  const QString g = groupId(0);
  EXPECT_FALSE(panel(g));
  openDocuments(g);
  ASSERT_TRUE(panel(g));
  EXPECT_TRUE(panel(g)->isVisibleTo(screen.get())) << "the section is made and shown at the first open";
  ASSERT_TRUE(visible(g, QStringLiteral("canvas-document-") + documentId(0)));
  EXPECT_FALSE(visible(g, QStringLiteral("canvas-document-clear-filters")));

  type(g, QStringLiteral("   "));
  EXPECT_FALSE(visible(g, QStringLiteral("canvas-document-clear-filters")))
      << "a blank search filters nothing";
  type(g, QStringLiteral("zzz"));
  EXPECT_FALSE(visible(g, QStringLiteral("canvas-document-") + documentId(0)));
  EXPECT_TRUE(visible(g, QStringLiteral("canvas-document-clear-filters")));
  EXPECT_EQ(screen->canvasHost().groupDocumentQuery().value(g), QStringLiteral("zzz"));
  in<DvButton>(g, QStringLiteral("canvas-document-clear-filters"))->activate();
  settle();
  EXPECT_TRUE(in<DvTextField>(g, QStringLiteral("canvas-document-search-") + g)->text().isEmpty());
  EXPECT_FALSE(screen->canvasHost().groupDocumentQuery().contains(g));

  // The cards view is remembered by the screen; a tile opens its document.
  in<DvPressable>(g, QStringLiteral("canvas-document-view-") + g + QStringLiteral("-cards"))->activate();
  settle();
  EXPECT_TRUE(screen->canvasHost().fields().groupDocumentCards.contains(g));
  in<DvPressable>(g, QStringLiteral("canvas-document-") + documentId(0))->activate();
  settle();
  EXPECT_TRUE(recorded.opened.contains(QStringLiteral("document:") + documentId(0)));
  // The favourite shows its star.
  EXPECT_TRUE(visible(g, QStringLiteral("canvas-document-favorite")));

  // Closing and opening again keeps the choice.
  openDocuments(g);
  EXPECT_FALSE(panel(g) && panel(g)->isVisibleTo(screen.get()));
  openDocuments(g);
  EXPECT_TRUE(panel(g)->isVisibleTo(screen.get()));
  EXPECT_TRUE(screen->canvasHost().fields().groupDocumentCards.contains(g));
}

TEST_F(CanvasDocumentsTest, ATileShowsItsPreviewOrSaysThereIsNone) {
  Json& documents = server.collection(QStringLiteral("documents"));
  documents[documentId(1).toStdString()]["content"] = "<iframe src=\"https://example.com\">marco</iframe>";
  documents[documentId(2).toStdString()]["content"] = "<p>uno</p><p>dos</p><script>x()</script>";
  documents[documentId(2).toStdString()]["title"] = "";
  await(controller->refresh());
  open();
  const auto previewOf = [&](int g, int d) {
    openDocuments(groupId(g));
    auto* tile = in<DvPressable>(groupId(g), QStringLiteral("canvas-document-") + documentId(d));
    auto* preview = tile ? tile->findChild<DvLabel*>(QStringLiteral("canvas-document-preview")) : nullptr;
    auto* title = tile ? tile->findChild<DvLabel*>(QStringLiteral("canvas-document-title")) : nullptr;
    return preview && title ? title->text() + QStringLiteral(" | ") + preview->text() : QString();
  };
  EXPECT_EQ(previewOf(1, 1), QStringLiteral("Documento 2 | Sin descripción"));
  EXPECT_EQ(previewOf(2, 2), QStringLiteral("Sin título | uno dos"));
}

TEST_F(CanvasDocumentsTest, AGroupWithoutDocumentsSaysSo) {
  open();
  const QString g = groupId(5);
  openDocuments(g);
  ASSERT_TRUE(panel(g));
  QStringList texts;
  for (auto* label : panel(g)->findChildren<DvLabel*>())
    if (label->isVisibleTo(panel(g))) texts << label->text();
  EXPECT_TRUE(texts.contains(QStringLiteral("0 documentos relacionados")));
  EXPECT_TRUE(texts.contains(QStringLiteral("Todavía no hay documentos vinculados a este grupo.")));
}

// ---- Last notes ----

class CanvasLastNoteTest : public CanvasFixture {
 protected:
  // The screen as open() makes it, with the requests of its first build kept.
  void openKeeping() {
    screen = std::make_unique<WorkspaceScreen>(*controller, false, externalActions, recorded.presenters(),
                                               deviceFiles.services());
    DvEnvironment::of(screen.get()).setReducedMotion(true);
    screen->resize(1280, 800);
    screen->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(screen.get()));
    settle();
  }
  void seedNote(int g, const char* content, std::optional<Json> author = std::nullopt) {
    const std::string id = "note-" + std::to_string(g);
    Json row = Json{{"id", id},
                    {"ownerId", userId.toStdString()},
                    {"authorUserId", userId.toStdString()},
                    {"resourceType", "group"},
                    {"resourceId", groupId(g).toStdString()},
                    {"content", content},
                    {"createdAt", "2026-01-0" + std::to_string(g + 1) + "T10:00:00.000Z"}};
    if (author) row["author"] = *author;
    server.collection(QStringLiteral("notes"))[id] = row;
  }
  [[nodiscard]] QStringList noteRequests() const {
    QStringList groups;
    for (const auto& request : server.requests())
      if (request.queryValue(QStringLiteral("resourceType")) == QStringLiteral("group"))
        groups << request.queryValue(QStringLiteral("resourceId")).value_or(QString());
    return groups;
  }
  [[nodiscard]] GroupLastNote* line(int g) const {
    return screen->findChild<GroupLastNote*>(QStringLiteral("canvas-last-note-") + groupId(g));
  }
  [[nodiscard]] QStringList expectedOrder() const {
    QStringList ids;
    for (int column = 0; column < 3; ++column)
      for (const QString& id : idsIn(column)) ids << id;
    return ids;
  }
};

TEST_F(CanvasLastNoteTest, TheCardsLoadOneAfterAnotherAndShowTheAuthor) {
  seedNote(0, "Primera nota", Json{{"name", ""}, {"email", "ana@example.com"}});
  seedNote(1, "Segunda nota");
  Fault hold;
  hold.holdAnswer = true;
  server.fail("GET", QStringLiteral("/api/notes"), hold);
  openKeeping();
  const int groups = static_cast<int>(controller->groups.size());
  ASSERT_GE(groups, 3);
  for (int i = 0; i < groups; ++i) {
    ASSERT_TRUE(waitUntil([&] { return noteRequests().size() == i + 1; })) << i;
    // Rebuilds while a load is held enqueue nothing more.
    screen->sync();
    settle();
    EXPECT_EQ(noteRequests().size(), i + 1) << "one request at a time";
    server.releaseHeldAnswers();
  }
  ASSERT_TRUE(waitUntil([&] { return line(1) && line(1)->isVisibleTo(screen.get()); }));
  EXPECT_EQ(noteRequests().mid(0, 3), expectedOrder().mid(0, 3));
  EXPECT_EQ(line(0)->findChild<DvLabel*>(QStringLiteral("canvas-last-note-author"))->text(),
            QStringLiteral("ana@example.com"));
  EXPECT_EQ(line(1)->findChild<DvLabel*>(QStringLiteral("canvas-last-note-author"))->text(),
            QStringLiteral("Nota"));
  EXPECT_FALSE(line(2)->isVisibleTo(screen.get())) << "a group without notes takes no room";
  EXPECT_EQ(line(2)->findChild<DvLabel*>(), nullptr) << "nor builds the note's box";
  server.clearFaults();
  screen->sync();
  settle();
  EXPECT_EQ(noteRequests().size(), groups) << "loaded groups cost no request";
}

TEST_F(CanvasLastNoteTest, AFailedGroupDoesNotStopTheNextAndIsNotAskedAgain) {
  seedNote(1, "Segunda nota");
  Fault broken;
  broken.answer = HttpAnswer::error(500, QStringLiteral("Error interno."));
  broken.times = 1;
  server.fail("GET", QStringLiteral("/api/notes"), broken);
  openKeeping();
  const int groups = static_cast<int>(controller->groups.size());
  ASSERT_TRUE(waitUntil([&] { return noteRequests().size() == groups; }))
      << noteRequests().join(",").toStdString();
  const QString failed = noteRequests().first();
  EXPECT_FALSE(controller->groupLastNoteLoaded(failed));
  ASSERT_TRUE(waitUntil([&] { return line(1)->isVisibleTo(screen.get()); }));
  screen->sync();
  settle();
  EXPECT_EQ(noteRequests().count(failed), 1);
}

TEST_F(CanvasLastNoteTest, AfterALiveNoteEventTheOtherLinesLoadAgain) {
  seedNote(0, "Primera nota");
  seedNote(1, "Segunda nota");
  openKeeping();
  const int groups = static_cast<int>(controller->groups.size());
  ASSERT_TRUE(waitUntil([&] { return noteRequests().size() == groups; }));
  ASSERT_TRUE(waitUntil([&] {
    for (const TaskGroup& g : controller->groups)
      if (!controller->groupLastNoteLoaded(g.id)) return false;
    return true;
  }));
  settle();
  // A note event arrived; the next load (another window's line, say) empties the stored notes.
  ++controller->noteEventCount;
  server.collection(QStringLiteral("notes"))["note-1"]["content"] = "Nota cambiada";
  await(controller->loadGroupLastNote(groupId(0)));
  settle();
  // Every other line that had its note asks once more, on the same chain.
  ASSERT_TRUE(waitUntil([&] { return noteRequests().size() == 2 * groups; }))
      << noteRequests().join(",").toStdString();
  ASSERT_TRUE(waitUntil([&] {
    return line(1)->isVisibleTo(screen.get()) &&
           line(1)->findChild<DvLabel*>(QStringLiteral("canvas-last-note-content"))->text() ==
               QStringLiteral("Nota cambiada");
  }));
  EXPECT_TRUE(line(0)->isVisibleTo(screen.get()));
  settle();
  EXPECT_EQ(noteRequests().size(), 2 * groups) << "once per change";
}

}  // namespace
}  // namespace dravel::test
