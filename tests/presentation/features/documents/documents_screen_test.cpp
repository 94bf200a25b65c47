#include <QTest>

#include "app/presentation/view_support.h"
#include "app/ui/controls/dv_text_field.h"
#include "app/ui/controls/dv_toggles.h"
#include "app/ui/overlays/dv_overlay.h"
#include "tests/presentation/features/documents/documents_view_fixture.h"

namespace dravel::test {
namespace {

class DocumentsScreenTest : public DocumentsViewFixture {
 protected:
  std::vector<TaskDocument> many(int n) {
    std::vector<TaskDocument> out;
    for (int i = 0; i < n; ++i) out.push_back(doc(QStringLiteral("d%1").arg(i), QStringLiteral("Documento %1").arg(i)));
    return out;
  }
};

TEST_F(DocumentsScreenTest, TheCountNamesAllDocumentsInSingularOrPlural) {
  open();
  struct Case {
    int documents;
    QString expected;
  };
  for (const Case& c : std::vector<Case>{{0, "0 documentos"}, {1, "1 documento"}, {12, "12 documentos"}}) {
    setDocuments(many(c.documents));
    EXPECT_EQ(text("documents-count"), c.expected);
  }
  // A search that leaves one still counts all three.
  setDocuments(many(3));
  screen->setQuery(QStringLiteral("documento 1"));
  settle();
  EXPECT_EQ(visibleIds(), QStringList{QStringLiteral("d1")});
  EXPECT_EQ(text("documents-count"), QStringLiteral("3 documentos"));
}

TEST_F(DocumentsScreenTest, TheEmptyStatesAndClearingTheFilters) {
  open();
  setDocuments({});
  EXPECT_TRUE(shown("documents-empty"));
  EXPECT_EQ(text("documents-empty-title"), QStringLiteral("No hay documentos aún"));
  EXPECT_EQ(text("documents-empty-text"), QStringLiteral("Crea tu primer documento para empezar"));
  EXPECT_TRUE(shown("documents-empty-create"));
  EXPECT_FALSE(shown("documents-clear-filters"));

  setDocuments(many(2));
  EXPECT_FALSE(shown("documents-empty"));
  // Blanks alone are no filter.
  screen->setQuery(QStringLiteral("   "));
  settle();
  EXPECT_FALSE(screen->filtersActive());
  EXPECT_FALSE(shown("documents-clear-filters"));
  EXPECT_EQ(visibleIds().size(), 2);

  screen->setQuery(QStringLiteral("zzz"));
  settle();
  EXPECT_TRUE(shown("documents-empty"));
  EXPECT_EQ(text("documents-empty-title"), QStringLiteral("No hay documentos con estos filtros."));
  EXPECT_EQ(text("documents-empty-text"), QStringLiteral("Prueba con otros filtros o crea un nuevo documento"));
  EXPECT_FALSE(shown("documents-empty-create"));
  ASSERT_TRUE(shown("documents-clear-filters"));
  find<DvButton>("documents-clear-filters")->activate();
  settle();
  EXPECT_TRUE(find<DvTextField>("documents-search")->text().isEmpty());
  EXPECT_EQ(visibleIds().size(), 2);

  // A load error hides the empty state, not the documents.
  controller->documentsError = QStringLiteral("sin conexión");
  setDocuments({});
  EXPECT_FALSE(shown("documents-empty"));
  EXPECT_EQ(text("documents-load-error"), QStringLiteral("No se pudieron cargar los documentos: sin conexión"));
}

TEST_F(DocumentsScreenTest, ColumnsAndTheCreateButtonFollowTheWidth) {
  open();
  setDocuments(many(7));
  struct Case {
    int width;
    bool list;
    int columns;
  };
  for (const Case& c : std::vector<Case>{{767, false, 1}, {768, false, 2}, {1023, false, 2}, {1024, false, 3},
                                         {1280, true, 1}}) {
    screen->setListLayout(c.list);
    resizeTo(c.width);
    EXPECT_EQ(screen->columns(), c.columns) << c.width;
    // Tiles of one row share its height and sit side by side.
    DocumentTile* first = tile(QStringLiteral("d0"));
    DocumentTile* second = tile(QStringLiteral("d1"));
    ASSERT_TRUE(first && second);
    if (c.columns > 1) {
      EXPECT_EQ(first->y(), second->y());
      EXPECT_EQ(first->height(), second->height());
    } else {
      EXPECT_GT(second->y(), first->y());
    }
  }
  screen->setListLayout(false);
  resizeTo(599);
  EXPECT_FALSE(shown("documents-create"));
  EXPECT_TRUE(shown("documents-create-narrow"));
  resizeTo(600);
  EXPECT_TRUE(shown("documents-create"));
  EXPECT_FALSE(shown("documents-create-narrow"));
}

TEST_F(DocumentsScreenTest, OnlyRowsNearTheViewportGetTiles) {
  open(1280, 700);
  setDocuments(many(300));
  EXPECT_EQ(screen->visible().size(), 300u);
  const auto tiles = window->findChildren<DocumentTile*>();
  EXPECT_LT(tiles.size(), 100) << "far rows are not built";
  EXPECT_TRUE(tile(QStringLiteral("d0")));
}

TEST_F(DocumentsScreenTest, TagChipsAreKeptUntilTheTagsTheyShowChange) {
  open();
  setTags({{QStringLiteral("t1"), QStringLiteral("Urgente"), QStringLiteral("#ef4444"), std::nullopt},
           {QStringLiteral("t2"), QStringLiteral("Legal"), QStringLiteral("#22c55e"), std::nullopt}});
  setDocuments(many(3));
  screen->toggleTag(QStringLiteral("t1"));
  settle();
  const QPointer<DvChip> chip = find<DvChip>("documents-tag-chip-t1");
  ASSERT_TRUE(chip);
  // A change of the documents leaves the filter row as it is laid.
  setDocuments(many(4));
  EXPECT_EQ(find<DvChip>("documents-tag-chip-t1"), chip.data());
  // A tag it does not show neither.
  setTags({{QStringLiteral("t1"), QStringLiteral("Urgente"), QStringLiteral("#ef4444"), std::nullopt},
           {QStringLiteral("t2"), QStringLiteral("Contratos"), QStringLiteral("#22c55e"), std::nullopt}});
  EXPECT_EQ(find<DvChip>("documents-tag-chip-t1"), chip.data());
  // A rename of the shown tag shows at once, still before "Quitar filtros".
  setTags({{QStringLiteral("t1"), QStringLiteral("Muy urgente"), QStringLiteral("#ef4444"), std::nullopt},
           {QStringLiteral("t2"), QStringLiteral("Contratos"), QStringLiteral("#22c55e"), std::nullopt}});
  auto* renamed = find<DvChip>("documents-tag-chip-t1");
  ASSERT_TRUE(renamed);
  EXPECT_NE(renamed, chip.data());
  EXPECT_EQ(renamed->semanticLabel(), QStringLiteral("Muy urgente"));
  auto* clear = find<DvButton>("documents-clear-filters");
  ASSERT_TRUE(clear);
  EXPECT_TRUE(shown("documents-clear-filters"));
  const QPoint chipAt = renamed->mapTo(window.get(), QPoint());
  const QPoint clearAt = clear->mapTo(window.get(), QPoint());
  EXPECT_TRUE(clearAt.y() > chipAt.y() || clearAt.x() > chipAt.x());
}

TEST_F(DocumentsScreenTest, TwoSelectedTagsKeepDocumentsCarryingBoth) {
  open();
  setTags({{QStringLiteral("t1"), QStringLiteral("Urgente"), QStringLiteral("#ef4444"), std::nullopt},
           {QStringLiteral("t2"), QStringLiteral("Legal"), QStringLiteral("nada"), std::nullopt}});
  auto documents = many(3);
  documents[0].tagIds = QStringList{QStringLiteral("t1"), QStringLiteral("t2")};
  documents[1].tagIds = QStringList{QStringLiteral("t1")};
  setDocuments(documents);
  ASSERT_TRUE(shown("documents-filter-tags"));
  EXPECT_EQ(find<DvButton>("documents-filter-tags")->label(), QStringLiteral("Filtrar por etiquetas"));
  screen->toggleTag(QStringLiteral("t1"));
  screen->toggleTag(QStringLiteral("t2"));
  settle();
  EXPECT_EQ(visibleIds(), QStringList{QStringLiteral("d0")});
  EXPECT_EQ(find<DvButton>("documents-filter-tags")->label(), QStringLiteral("Etiquetas (2)"));
  EXPECT_TRUE(shown("documents-tag-chip-t1"));
  ASSERT_TRUE(find<DvChip>("documents-tag-chip-t2"));
  find<DvChip>("documents-tag-chip-t2")->removeControl()->activate();
  settle();
  EXPECT_EQ(visibleIds(), (QStringList{QStringLiteral("d0"), QStringLiteral("d1")}));

  // The dialog works on the view's own set: a tick shows at once.
  startCaught(screen->openTagFilter(), "test tag filter");
  settle();
  auto* box = find<DvCheckbox>("documents-tag-t1");
  ASSERT_TRUE(box);
  box->activate();
  settle();
  EXPECT_TRUE(screen->selectedTagIds().isEmpty());
  EXPECT_EQ(visibleIds().size(), 3);
  find<DvButton>("documents-tag-done")->activate();
  settle();
}

TEST_F(DocumentsScreenTest, TheActionMenuForEachKindOfDocument) {
  open();
  auto documents = many(3);
  documents[1].isFavorite.reset();        // unknown favourite
  documents[2].userId = QStringLiteral("someone-else");  // read-only
  setDocuments(documents);
  EXPECT_EQ(actionLabels(QStringLiteral("d0")),
            (QStringList{"Abrir documento", "Abrir en pestaña", "|", "Marcar como favorito", "Agregar al flujo",
                         "Silenciar alerta de flujo", "|", "Editar metadatos", "Eliminar"}))
      << "the kit's menu sets a danger entry apart itself";
  EXPECT_FALSE(actionLabels(QStringLiteral("d1")).contains(QStringLiteral("Marcar como favorito")));
  EXPECT_FALSE(tile(QStringLiteral("d1"))->findChild<QWidget*>(QStringLiteral("document-favorite")));
  EXPECT_TRUE(tile(QStringLiteral("d0"))->findChild<QWidget*>(QStringLiteral("document-favorite")));
  const QStringList readOnly = actionLabels(QStringLiteral("d2"));
  EXPECT_FALSE(readOnly.contains(QStringLiteral("Eliminar")));
  EXPECT_FALSE(readOnly.contains(QStringLiteral("Silenciar alerta de flujo")));
  EXPECT_FALSE(readOnly.contains(QStringLiteral("Editar metadatos")));
  EXPECT_EQ(screen->actions(documents[0])[1].shortcut, QStringLiteral("Ctrl+Shift+clic"));

  // Without the tab handler the entry is left out.
  window.reset();
  open(1280, 800, false);
  EXPECT_FALSE(actionLabels(QStringLiteral("d0")).contains(QStringLiteral("Abrir en pestaña")));
}

TEST_F(DocumentsScreenTest, ATitleIsShownLiterally) {
  open();
  const QString title = QStringLiteral("<b>x</b> &amp;");
  setDocuments({doc(QStringLiteral("d0"), title)});
  DocumentTile* t = tile(QStringLiteral("d0"));
  ASSERT_TRUE(t);
  EXPECT_EQ(t->findChild<DvLabel*>(QStringLiteral("document-title"))->text(), title);
  EXPECT_EQ(t->findChild<DvIconButton*>(QStringLiteral("document-options"))->toolTip(),
            QStringLiteral("Opciones de ") + title);
  EXPECT_EQ(t->findChild<DvIconButton*>(QStringLiteral("document-notes"))->toolTip(),
            QStringLiteral("Notas de ") + title);
}

TEST_F(DocumentsScreenTest, ATileOpensItsDocument) {
  open();
  setDocuments(many(2));
  tile(QStringLiteral("d1"))->activate();
  settle();
  EXPECT_EQ(opened, QStringList{QStringLiteral("d1")});
}

TEST_F(DocumentsScreenTest, ASecondCreateClickCreatesNothingMore) {
  window = std::make_unique<QWidget>();
  DvEnvironment::attach(window.get()).setReducedMotion(true);
  // A click landing while the first create is still running (its open is its last step).
  screen = new DocumentsScreen(
      *controller,
      [this](const TaskDocument& d) {
        opened << d.id;
        EXPECT_TRUE(screen->creating());
        await(screen->createBlank());
      },
      {}, window.get());
  window->resize(1280, 800);
  window->show();
  await(controller->refresh());
  settle();
  const std::size_t before = controller->documents.size();
  await(screen->createBlank());
  settle();
  EXPECT_FALSE(screen->creating());
  EXPECT_EQ(controller->documents.size(), before + 1);
  EXPECT_EQ(opened.size(), 1);
}

TEST_F(DocumentsScreenTest, ACancelledDeleteChangesNothing) {
  open();
  await(controller->refresh());
  settle();
  ASSERT_FALSE(controller->documents.size() == 0) << "the demo has documents";
  const TaskDocument target = controller->documents[0];
  const std::size_t before = controller->documents.size();
  auto deleting = screen->deleteDocument(target);
  settle();
  DvOverlayStack* stack = DvOverlayStack::of(window.get());
  ASSERT_TRUE(stack && stack->top());
  stack->top()->dismiss();
  await(std::move(deleting));
  settle();
  EXPECT_EQ(controller->documents.size(), before);
}

}  // namespace
}  // namespace dravel::test
