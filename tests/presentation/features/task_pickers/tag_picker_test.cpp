#include <gtest/gtest.h>

#include <QLineEdit>

#include "app/presentation/features/task_pickers/picker_row_list.h"
#include "app/presentation/features/task_pickers/tag_colors.h"
#include "app/presentation/features/task_pickers/task_tag_picker.h"
#include "app/ui/controls/dv_text_field.h"
#include "tests/presentation/features/task_pickers/task_pickers_fixture.h"

namespace dravel::test {
namespace {

TEST(TagColorsTest, ReadsTheTextAfterTheFirstHashWithEachFallback) {
  struct Case {
    const char* text;
    QRgb picker;
    QRgb manager;
  };
  for (const Case c : {Case{"zzz", 0xFF737373, 0xFF8B5CF6}, Case{"#80ef4444", 0xFFEF4444, 0xFFEF4444},
                       Case{"#ef4444", 0xFFEF4444, 0xFFEF4444}, Case{"ef4444", 0xFFEF4444, 0xFFEF4444},
                       Case{"", 0xFF737373, 0xFF8B5CF6}, Case{"#-12", 0xFF737373, 0xFF8B5CF6}}) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(tagPickerColor(QString::fromLatin1(c.text)).rgba(), c.picker);
    EXPECT_EQ(tagColor(QString::fromLatin1(c.text)).rgba(), c.manager);
  }
}

TEST(TagPickerSizesTest, MenuAndChipSizes) {
  for (const auto [rows, height] : {std::pair{0, 56}, {1, 54}, {3, 162}, {5, 208}, {9, 208}})
    EXPECT_EQ(tag_picker::menuHeight(rows), height) << rows;
  for (const auto [field, name] : {std::pair{40, 12}, {100, 36}, {400, 100}})
    EXPECT_EQ(tag_picker::chipNameWidth(field), name) << field;
}

class TagPickerTest : public PickerFixture {
 protected:
  // Task 2 holds tags 2 and 3 ("Etiqueta 3" and "Etiqueta 4").
  static constexpr int kTask = 2;

  void open(std::vector<QString> extraTagIds = {}) {
    id = taskId(kTask);
    if (!extraTagIds.empty()) {
      Json& row = server.collection(QStringLiteral("tasks"))[id.toStdString()];
      for (const QString& extra : extraTagIds) row["tagIds"].push_back(extra.toStdString());
    }
    signIn();
    picker = new TaskTagPicker(*controller, id, [this](bool dirty) { reports.push_back(dirty); }, true);
    column->addWidget(picker);
    ASSERT_TRUE(waitUntil([&] { return picker->interactive(); }));
  }

  void type(const QString& text) {
    picker->searchField()->setText(text);
    picker->openMenu();
  }

  QString id;
  TaskTagPicker* picker = nullptr;
  std::vector<bool> reports;
};

// The widgets that show as windows of their own while it watches.
class WindowShows final : public QObject {
 public:
  WindowShows() { qApp->installEventFilter(this); }
  ~WindowShows() override { qApp->removeEventFilter(this); }
  QStringList shown;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show && watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow())
      shown << QString::fromUtf8(watched->metaObject()->className()) + QStringLiteral(" ") + watched->objectName();
    return false;
  }
};

TEST_F(TagPickerTest, NoPartOfItEverShowsAsAWindowOfItsOwn) {
  const WindowShows shows;
  open();
  // Emptied, the field holds its search and menu button and no chips.
  await(picker->select({}));
  ASSERT_TRUE(waitUntil([&] { return !picker->busy() && picker->shownSelection().isEmpty(); }));
  EXPECT_TRUE(shows.shown.isEmpty()) << shows.shown.join(QStringLiteral(", ")).toStdString();
}

TEST_F(TagPickerTest, EnterOnASelectedTagsExactNameRemovesItAndTheServerGetsIt) {
  open();
  EXPECT_EQ(picker->shownSelection(), (QStringList{tag(2), tag(3)}));
  picker->searchField()->lineEdit()->setFocus();
  QTest::keyClicks(picker->searchField()->lineEdit(), QStringLiteral("  eTiQuEtA 3  "));
  EXPECT_TRUE(picker->menuOpen());
  QTest::keyClick(picker->searchField()->lineEdit(), Qt::Key_Return);
  EXPECT_TRUE(picker->searchField()->text().isEmpty());
  EXPECT_TRUE(waitUntil([&] { return idsOf(serverTask(id).value("tagIds", Json())) == QStringList{tag(3)}; }));
  EXPECT_TRUE(waitUntil([&] { return !picker->busy() && picker->interactive(); }));
  EXPECT_EQ(picker->shownSelection(), QStringList{tag(3)});
  ASSERT_FALSE(reports.empty());
  EXPECT_TRUE(reports.front());
  EXPECT_FALSE(reports.back());
}

TEST_F(TagPickerTest, CreationIsOfferedOnlyForANewName) {
  open();
  struct Case {
    const char* query;
    bool offered;
  };
  for (const Case c : {Case{"Nueva", true}, Case{"etiqueta 5", false}, Case{"  ETIQUETA 5 ", false},
                       Case{"   ", false}, Case{"etiq", true}}) {
    SCOPED_TRACE(c.query);
    type(QString::fromUtf8(c.query));
    EXPECT_EQ(picker->creationOffered(), c.offered);
    const auto* list = picker->menuList();
    const bool lastIsCreate =
        list->rowCount() > 0 && list->row(list->rowCount() - 1).title.startsWith(QStringLiteral("Crear «"));
    EXPECT_EQ(lastIsCreate, c.offered);
  }
  type(QStringLiteral("  Nueva  "));
  EXPECT_EQ(picker->menuList()->row(picker->menuList()->rowCount() - 1).title, QStringLiteral("Crear «Nueva»"));
  type(QStringLiteral("zzzz-nada"));
  EXPECT_EQ(picker->menuList()->rowCount(), 1);
}

TEST_F(TagPickerTest, UnavailableTagsStayListedForPartsOfTheirText) {
  open({QStringLiteral("tag-gone")});
  EXPECT_EQ(find<QWidget>(QStringLiteral("task-tag-chip-tag-gone")) != nullptr, true);
  struct Case {
    const char* query;
    bool listed;
  };
  for (const Case c : {Case{"", true}, Case{"no disp", true}, Case{"ETIQUETA NO", true}, Case{"xyz", false}}) {
    SCOPED_TRACE(c.query);
    type(QString::fromUtf8(c.query));
    EXPECT_EQ(picker->unavailableInMenu(), c.listed ? QStringList{QStringLiteral("tag-gone")} : QStringList());
  }
  type(QStringLiteral("no disp"));
  ASSERT_GT(picker->menuList()->rowCount(), 0);
  EXPECT_EQ(picker->menuList()->row(0).title, QStringLiteral("Etiqueta no disponible"));
  EXPECT_TRUE(picker->menuList()->row(0).marked);
}

TEST_F(TagPickerTest, AFailingDraftWriteKeepsTheDetailFromClosingUntilADiscard) {
  open();
  counting->failingWrites.insert(QStringLiteral("entity-form-drafts"));
  picker->toggle(tag(7));
  ASSERT_TRUE(waitUntil([&] { return !picker->busy() && !reports.empty(); }));
  EXPECT_TRUE(reports.back());
  EXPECT_TRUE(picker->atRisk());
  EXPECT_TRUE(picker->statusMessage().startsWith(QStringLiteral("No se pudo guardar el borrador local.")));
  EXPECT_TRUE(picker->statusMessage().contains(QStringLiteral("Etiquetas actuales: 2 seleccionadas")));
  EXPECT_EQ(picker->statusTone(), DvTone::warning);
  counting->failingWrites.clear();
  await(picker->discard());
  EXPECT_FALSE(reports.back());
  EXPECT_FALSE(picker->atRisk());
  EXPECT_EQ(picker->shownSelection(), (QStringList{tag(2), tag(3)}));
}

TEST_F(TagPickerTest, AQueuedWriteMakesThePickerReadOnlyUntilItIsAcknowledged) {
  open();
  Fault held;
  held.holdAnswer = true;
  server.fail("PUT", QStringLiteral("/api/tasks/:id"), held);
  picker->toggle(tag(5));
  ASSERT_TRUE(waitUntil([&] { return server.heldAnswerCount() == 1 && !picker->busy(); }));
  EXPECT_TRUE(picker->pending());
  EXPECT_FALSE(picker->interactive());
  QApplication::processEvents();
  EXPECT_FALSE(picker->searchField()->isVisible());
  // The chips follow the pending write on a later turn of the event loop.
  const QString chip = QStringLiteral("task-tag-chip-") + tag(5);
  ASSERT_TRUE(waitUntil([&] { return find<QWidget>(chip) != nullptr; }));
  QWidget* clear = find<QWidget>(QStringLiteral("task-tags-clear"));
  EXPECT_TRUE(clear == nullptr || !clear->isVisible());
  EXPECT_TRUE(find<QWidget>(chip)->findChildren<QWidget*>().isEmpty());
  server.clearFaults();
  server.releaseHeldAnswers();
  EXPECT_TRUE(waitUntil([&] { return picker->interactive(); }));
  EXPECT_TRUE(picker->shownSelection().contains(tag(5)));
}

TEST_F(TagPickerTest, ACreatedTagIsAppliedToTheTask) {
  open();
  picker->setColorIndex([] { return 3; });
  type(QStringLiteral("Cliente"));
  picker->submitSearch();
  ASSERT_TRUE(waitUntil([&] { return !picker->busy() && picker->interactive(); }));
  const auto created = std::find_if(controller->tags.begin(), controller->tags.end(),
                                    [](const FocusTag& t) { return t.name == QStringLiteral("Cliente"); });
  ASSERT_NE(created, controller->tags.end());
  EXPECT_EQ(created->color, QStringLiteral("#22c55e"));
  EXPECT_TRUE(waitUntil([&] { return idsOf(serverTask(id).value("tagIds", Json())).contains(created->id); }));
  EXPECT_FALSE(reports.back());
}

TEST_F(TagPickerTest, WithoutTheRightTheSavedTagsAreShownReadOnly) {
  id = taskId(kTask);
  server.collection(QStringLiteral("tasks"))[id.toStdString()]["userId"] = otherUserId.toStdString();
  signIn();
  picker = new TaskTagPicker(*controller, id, {}, true);
  column->addWidget(picker);
  QApplication::processEvents();
  EXPECT_FALSE(picker->authorized());
  EXPECT_FALSE(picker->interactive());
  EXPECT_TRUE(server.requestsTo("GET", QStringLiteral("/api/tags")).size() <= 1);
  EXPECT_FALSE(picker->searchField()->isVisible());
}

}  // namespace
}  // namespace dravel::test
