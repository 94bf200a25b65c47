// The Estados section against the local server's status routes, with the
// real controller: the form, the category switch, the rows and their
// arrows, renames, deletion, the narrow layout and a drag of a row.
#include <QLineEdit>

#include "app/presentation/features/settings/settings_blocks.h"
#include "app/presentation/features/settings/status_appearance_picker.h"
#include "app/presentation/features/settings/statuses_settings_panel.h"
#include "app/ui/controls/dv_button.h"
#include "app/ui/controls/dv_reorder_list.h"
#include "app/ui/controls/dv_text_field.h"
#include "app/ui/controls/dv_toggles.h"
#include "app/ui/drag/dv_drag_manager.h"
#include "tests/presentation/features/settings/settings_fixture.h"
#include "tests/ui/drag/drag_driver.h"

namespace dravel::test {
namespace {

CustomStatus status(const char* id, const char* name, std::int64_t order, bool isDefault = false) {
  CustomStatus s;
  s.id = QString::fromUtf8(id);
  s.name = QString::fromUtf8(name);
  s.category = QStringLiteral("pending");
  s.order = order;
  s.isDefault = isDefault;
  return s;
}

TEST(StatusesSettingsRules, ACategoryListsByOrderThenByNameInCodeUnits) {
  CustomStatus other = status("x", "Otro", 0);
  other.category = QStringLiteral("completed");
  const std::vector<CustomStatus> all = {status("b", "b", 1), status("B", "B", 1), other, status("a", "a", 1),
                                         status("z", "Zeta", 0)};
  QStringList ids;
  for (const CustomStatus& s : StatusesSettingsPanel::inCategory(all, QStringLiteral("pending"))) ids << s.id;
  EXPECT_EQ(ids, (QStringList{"z", "B", "a", "b"}));
  const QStringList four = {"a", "b", "c", "d"};
  EXPECT_EQ(StatusesSettingsPanel::moved(four, 3, 0), (QStringList{"d", "a", "b", "c"}));
  EXPECT_EQ(StatusesSettingsPanel::moved(four, 0, 2), (QStringList{"b", "c", "a", "d"}));
  EXPECT_EQ(StatusesSettingsPanel::moved(four, 0, 4), four);
}

class StatusesSettingsTest : public SettingsFixture {
 protected:
  // A pending status of the user on the server, loaded by a refresh.
  void add(const char* id, const char* name, int order, bool isDefault = false,
           const char* category = "pending") {
    server.collection(QStringLiteral("custom-statuses"))[id] = {{"id", id},
                                                                {"userId", userId.toStdString()},
                                                                {"name", name},
                                                                {"category", category},
                                                                {"isDefault", isDefault},
                                                                {"color", "#EF4444"},
                                                                {"icon", "bug"},
                                                                {"order", order}};
  }
  StatusesSettingsPanel* shown() {
    await(controller->refresh());
    open(kSettingsStatuses);
    auto* panel = need<StatusesSettingsPanel>(QStringLiteral("settings-statuses"));
    server.clearRequests();
    layOut();
    return panel;
  }
  // Settles the panel after the controller's notification.
  void synced(StatusesSettingsPanel* panel) {
    QApplication::processEvents();
    panel->syncNow();
    layOut();
  }
  [[nodiscard]] QString pendingId(int n) const {
    return userId + QStringLiteral("-status-") + QString::number(n);
  }
  [[nodiscard]] QList<RecordedRequest> posts() const {
    return server.requestsTo("POST", QStringLiteral("/api/custom-statuses"));
  }
  [[nodiscard]] bool enabled(const QString& name) const {
    auto* found = need<DvPressable>(name);
    return found && found->interactive();
  }
  void type(const QString& field, const QString& text) {
    auto* edit = need<DvTextField>(field)->lineEdit();
    edit->setFocus();
    edit->selectAll();
    edit->insert(text);
    QApplication::processEvents();
  }
  void enter(const QString& field) {
    QTest::keyClick(need<DvTextField>(field)->lineEdit(), Qt::Key_Return);
    QApplication::processEvents();
  }
  [[nodiscard]] QString footer() const { return text(QStringLiteral("settings-footer-status")); }
};

TEST_F(StatusesSettingsTest, BlankNamesCreateNothing) {
  StatusesSettingsPanel* panel = shown();
  for (const QString& name : {QString(), QStringLiteral("   ")}) {
    type(QStringLiteral("status-new-name"), name);
    EXPECT_FALSE(enabled(QStringLiteral("status-new-add"))) << name.toStdString();
    enter(QStringLiteral("status-new-name"));
    EXPECT_FALSE(panel->busy());
  }
  type(QStringLiteral("status-new-name"), QStringLiteral(" Listo "));
  EXPECT_TRUE(enabled(QStringLiteral("status-new-add")));
  EXPECT_TRUE(posts().isEmpty());
}

TEST_F(StatusesSettingsTest, ACreationKeepsTheColourAndResetsNameAndIcon) {
  StatusesSettingsPanel* panel = shown();
  click(QStringLiteral("status-new-appearance"));
  ASSERT_EQ(panel->openPicker(), StatusesSettingsPanel::kNewPicker);
  click(QStringLiteral("status-swatch-EC4899"));
  click(QStringLiteral("status-icon-rocket"));
  EXPECT_EQ(panel->newColor(), QStringLiteral("#EC4899"));
  EXPECT_EQ(need<StatusPreview>(QStringLiteral("status-new-preview"))->icon(), QStringLiteral("rocket"));
  Fault hold;
  hold.holdAnswer = true;
  server.fail("POST", QStringLiteral("/api/custom-statuses"), hold);
  type(QStringLiteral("status-new-name"), QStringLiteral("  Lanzado "));
  enter(QStringLiteral("status-new-name"));
  ASSERT_TRUE(waitUntil([&] { return server.heldAnswerCount() == 1; }));
  EXPECT_TRUE(panel->busy());
  EXPECT_TRUE(need<DvButton>(QStringLiteral("status-new-add"))->loading());
  // Enter and the button do nothing while the creation runs.
  enter(QStringLiteral("status-new-name"));
  click(QStringLiteral("status-new-add"));
  QApplication::processEvents();
  EXPECT_EQ(posts().size(), 1);
  const Json body = posts().front().json().value_or(Json());
  EXPECT_EQ(body["name"], "Lanzado");
  EXPECT_EQ(body["category"], "pending");
  EXPECT_EQ(body["color"], "#EC4899");
  EXPECT_EQ(body["icon"], "rocket");
  server.releaseHeldAnswers();
  ASSERT_TRUE(waitUntil([&] { return !panel->busy(); }));
  synced(panel);
  EXPECT_TRUE(need<DvTextField>(QStringLiteral("status-new-name"))->text().isEmpty());
  EXPECT_EQ(panel->newIcon(), QStringLiteral("circle"));
  EXPECT_EQ(panel->newColor(), QStringLiteral("#EC4899"));
  EXPECT_FALSE(panel->openPicker());
  EXPECT_EQ(panel->list()->keys().size(), 2);
}

TEST_F(StatusesSettingsTest, AFailedCreationKeepsTheForm) {
  StatusesSettingsPanel* panel = shown();
  Fault refuse;
  refuse.answer = HttpAnswer::error(400, QStringLiteral("Nombre repetido."));
  server.fail("POST", QStringLiteral("/api/custom-statuses"), refuse);
  click(QStringLiteral("status-new-appearance"));
  type(QStringLiteral("status-new-name"), QStringLiteral("Repetido"));
  click(QStringLiteral("status-new-add"));
  ASSERT_TRUE(waitUntil([&] { return !panel->busy() && posts().size() == 1; }));
  synced(panel);
  EXPECT_EQ(need<DvTextField>(QStringLiteral("status-new-name"))->text(), QStringLiteral("Repetido"));
  EXPECT_EQ(panel->openPicker(), StatusesSettingsPanel::kNewPicker);
  EXPECT_EQ(footer(), QStringLiteral("Nombre repetido."));
}

TEST_F(StatusesSettingsTest, ACategorySwitchTakesItsColourKeepsTheIconAndClosesThePicker) {
  StatusesSettingsPanel* panel = shown();
  auto* segments = need<DvSegmented>(QStringLiteral("status-categories"));
  ASSERT_EQ(segments->count(), 3);
  EXPECT_EQ(segments->value(), QStringLiteral("pending"));
  click(QStringLiteral("status-new-appearance"));
  click(QStringLiteral("status-icon-star"));
  type(QStringLiteral("status-new-name"), QStringLiteral("Medio"));
  click(segments->segmentAt(1));
  EXPECT_EQ(panel->category(), QStringLiteral("in_progress"));
  EXPECT_EQ(panel->newColor(), QStringLiteral("#60A5FA"));
  EXPECT_EQ(panel->newIcon(), QStringLiteral("star"));
  EXPECT_FALSE(panel->openPicker());
  EXPECT_EQ(need<StatusPreview>(QStringLiteral("status-new-preview"))->color(), QColor(0x60, 0xA5, 0xFA));
  EXPECT_EQ(need<DvTextField>(QStringLiteral("status-new-name"))->text(), QStringLiteral("Medio"));
  auto* listCard = need<SettingsCard>(QStringLiteral("status-list-card"));
  EXPECT_EQ(listCard->title()->text(), QStringLiteral("En progreso"));
  EXPECT_EQ(need<SettingsCard>(QStringLiteral("status-form-card"))->subtitle()->text(),
            QStringLiteral("En progreso"));
}

TEST_F(StatusesSettingsTest, TheCountsFollowEveryCategory) {
  server.collection(QStringLiteral("custom-statuses")).erase(pendingId(2).toStdString());
  add("p1", "Uno", 1);
  add("p2", "Dos", 2);
  StatusesSettingsPanel* panel = shown();
  auto* segments = need<DvSegmented>(QStringLiteral("status-categories"));
  auto* subtitle = need<SettingsCard>(QStringLiteral("status-list-card"))->subtitle();
  const struct {
    int segment;
    const char* label;
    const char* subtitle;
    bool empty;
  } cases[] = {{0, "Pendiente · 3", "3 estados", false},
               {1, "En progreso · 1", "1 estados", false},
               {2, "Completados · 0", "0 estados", true}};
  for (const auto& c : cases) {
    segments = need<DvSegmented>(QStringLiteral("status-categories"));
    click(segments->segmentAt(c.segment));
    segments = need<DvSegmented>(QStringLiteral("status-categories"));
    EXPECT_EQ(segments->segmentAt(c.segment)->semanticLabel(), QString::fromUtf8(c.label));
    EXPECT_EQ(segments->value(), panel->category());
    EXPECT_EQ(subtitle->text(), QString::fromUtf8(c.subtitle)) << c.label;
    EXPECT_EQ(need(QStringLiteral("status-empty"))->isVisible(), c.empty) << c.label;
    if (c.empty)
      EXPECT_EQ(text(QStringLiteral("status-empty")),
                QStringLiteral("Crea tu primer estado en esta categoría."));
  }
}

TEST_F(StatusesSettingsTest, ArrowsAndDefaultRowsFollowTheirPlaces) {
  add("a", "Alfa", 1);
  add("b", "Beta", 2);
  StatusesSettingsPanel* panel = shown();
  const QString def = pendingId(0);
  EXPECT_EQ(panel->list()->keys(), (QStringList{def, "a", "b"}));
  // The default row: its fixed icon, "Por defecto", no grip, no arrows, no delete.
  EXPECT_NE(find(QStringLiteral("status-fixed-") + def), nullptr);
  EXPECT_EQ(find(QStringLiteral("status-grip-") + def), nullptr);
  EXPECT_EQ(find(QStringLiteral("status-delete-") + def), nullptr);
  EXPECT_EQ(find(QStringLiteral("status-name-") + def), nullptr);
  EXPECT_EQ(text(QStringLiteral("status-default-") + def), QStringLiteral("Por defecto"));
  EXPECT_FALSE(enabled(QStringLiteral("status-up-") + def));
  EXPECT_FALSE(enabled(QStringLiteral("status-down-") + def));
  EXPECT_TRUE(enabled(QStringLiteral("status-appearance-") + def));
  EXPECT_EQ(need<DvIconButton>(QStringLiteral("status-appearance-") + def)->toolTip(),
            QStringLiteral("Icono y color de Por hacer"));
  EXPECT_TRUE(enabled(QStringLiteral("status-up-a")));
  EXPECT_TRUE(enabled(QStringLiteral("status-down-a")));
  EXPECT_FALSE(enabled(QStringLiteral("status-down-b")));
  EXPECT_EQ(need<QWidget>(QStringLiteral("status-grip-a"))->toolTip(),
            QStringLiteral("Arrastrar para reordenar"));
  EXPECT_EQ(need<DvIconButton>(QStringLiteral("status-delete-b"))->toolTip(),
            QStringLiteral("Eliminar Beta"));

  // Above the default status: every id of the category goes.
  click(QStringLiteral("status-up-a"));
  ASSERT_TRUE(waitUntil([&] { return posts().size() == 1; }));
  EXPECT_EQ(posts()[0].json().value_or(Json())["ids"], (Json::array({"a", def.toStdString(), "b"})));
  synced(panel);
  EXPECT_EQ(panel->list()->keys(), (QStringList{"a", def, "b"}));
  EXPECT_FALSE(enabled(QStringLiteral("status-up-a")));
  EXPECT_TRUE(enabled(QStringLiteral("status-down-a")));
}

TEST_F(StatusesSettingsTest, RenamesSendOnlyAChangedName) {
  add("a", "Alfa", 1);
  StatusesSettingsPanel* panel = shown();
  const QString field = QStringLiteral("status-name-a");
  const auto puts = [&] { return server.requestsTo("PUT", QStringLiteral("/api/custom-statuses/a")); };
  // Cleared and left: the old name comes back, nothing is sent.
  type(field, QString());
  need<DvTextField>(QStringLiteral("status-new-name"))->lineEdit()->setFocus();
  QApplication::processEvents();
  EXPECT_EQ(need<DvTextField>(field)->text(), QStringLiteral("Alfa"));
  // The same name with blanks and Enter: nothing.
  type(field, QStringLiteral("  Alfa  "));
  enter(field);
  EXPECT_TRUE(puts().isEmpty());
  type(field, QStringLiteral(" Alfa nueva "));
  enter(field);
  ASSERT_TRUE(waitUntil([&] { return puts().size() == 1; }));
  EXPECT_EQ(puts()[0].json().value_or(Json()), (Json{{"name", "Alfa nueva"}}));
  synced(panel);
  EXPECT_EQ(controller->ownStatuses().back().name, QStringLiteral("Alfa nueva"));
}

TEST_F(StatusesSettingsTest, ARefusedRenameKeepsTheStoredNameAndTellsTheFooter) {
  add("a", "Alfa", 1);
  StatusesSettingsPanel* panel = shown();
  Fault refuse;
  refuse.answer = HttpAnswer::error(403, QStringLiteral("No puedes cambiar este estado."));
  server.fail("PUT", QStringLiteral("/api/custom-statuses/a"), refuse);
  const QString field = QStringLiteral("status-name-a");
  type(field, QStringLiteral("Otro nombre"));
  enter(field);
  ASSERT_TRUE(
      waitUntil([&] { return !controller->settingsSaving && controller->settingsError.has_value(); }));
  synced(panel);
  EXPECT_EQ(footer(), QStringLiteral("No puedes cambiar este estado."));
  const auto own = controller->ownStatuses();
  EXPECT_TRUE(std::any_of(own.begin(), own.end(), [](const CustomStatus& s) { return s.name == "Alfa"; }));
  // The typed text stays while the field has the focus, then the stored name returns.
  EXPECT_EQ(need<DvTextField>(field)->text(), QStringLiteral("Otro nombre"));
  // Leaving the field commits it once more; once refused again the stored name shows.
  need<DvTextField>(QStringLiteral("status-new-name"))->lineEdit()->setFocus();
  ASSERT_TRUE(waitUntil([&] {
    synced(panel);
    return server.requestsTo("PUT", QStringLiteral("/api/custom-statuses/a")).size() == 2 &&
           need<DvTextField>(field)->text() == QStringLiteral("Alfa");
  }));
}

TEST_F(StatusesSettingsTest, ARowsPickerChangesItsAppearanceAndOnePickerIsOpenAtATime) {
  add("a", "Alfa", 1);
  StatusesSettingsPanel* panel = shown();
  click(QStringLiteral("status-new-appearance"));
  click(QStringLiteral("status-appearance-a"));
  EXPECT_EQ(panel->openPicker(), QStringLiteral("a"));
  synced(panel);
  int shownPickers = 0;
  for (auto* picker : window->findChildren<StatusAppearancePicker*>())
    shownPickers += picker->isVisible() ? 1 : 0;
  EXPECT_EQ(shownPickers, 1);
  click(QStringLiteral("status-swatch-34D399"));
  ASSERT_TRUE(waitUntil(
      [&] { return !server.requestsTo("PUT", QStringLiteral("/api/custom-statuses/a")).isEmpty(); }));
  EXPECT_EQ(server.requestsTo("PUT", QStringLiteral("/api/custom-statuses/a"))[0].json().value_or(Json()),
            (Json{{"color", "#34D399"}}));
  synced(panel);
  auto* picker = need<StatusRow>(QStringLiteral("status-row-a"))->picker();
  ASSERT_NE(picker, nullptr);
  EXPECT_EQ(picker->color(), QStringLiteral("#34D399"));
  click(QStringLiteral("status-picker-close"));
  EXPECT_FALSE(panel->openPicker());
}

TEST_F(StatusesSettingsTest, DeletingTheRowWhosePickerIsOpenClosesIt) {
  add("a", "Alfa", 1);
  StatusesSettingsPanel* panel = shown();
  click(QStringLiteral("status-appearance-a"));
  ASSERT_EQ(panel->openPicker(), QStringLiteral("a"));
  click(QStringLiteral("status-delete-a"));
  QWidget* confirm = nullptr;
  ASSERT_TRUE(waitUntil([&] {
    DvRoute* top = DvOverlayStack::of(window.get())->top();
    confirm = top && top->card() ? top->card()->findChild<QWidget*>(QStringLiteral("dv-confirm")) : nullptr;
    return confirm != nullptr;
  }));
  EXPECT_NE(DvOverlayStack::of(window.get())->top()->card()->findChild<DvLabel*>(), nullptr);
  click(confirm);
  ASSERT_TRUE(waitUntil(
      [&] { return !server.requestsTo("DELETE", QStringLiteral("/api/custom-statuses/a")).isEmpty(); }));
  EXPECT_FALSE(panel->openPicker());
  synced(panel);
  EXPECT_FALSE(panel->list()->keys().contains(QStringLiteral("a")));
}

TEST_F(StatusesSettingsTest, ARowBelow420PutsItsActionsOnASecondLine) {
  auto* row = new StatusRow(status("a", "Alfa", 1), {}, window.get());
  row->show();
  for (const auto& [width, stacked] : {std::pair{419, true}, std::pair{420, false}, std::pair{300, true}}) {
    row->resize(width, row->heightForWidth(width));
    QApplication::processEvents();
    row->resize(width, row->heightForWidth(width));
    row->layout()->activate();
    EXPECT_EQ(row->stacked(), stacked) << width;
    auto* name = row->findChild<QWidget*>(QStringLiteral("status-name-a"));
    auto* del = row->findChild<QWidget*>(QStringLiteral("status-delete-a"));
    const int nameBottom = name->mapTo(row, QPoint(0, name->height())).y();
    EXPECT_EQ(del->mapTo(row, QPoint()).y() >= nameBottom, stacked) << width;
  }
}

TEST_F(StatusesSettingsTest, DraggingARowByItsGripSendsTheNewOrder) {
  add("a", "Alfa", 1);
  add("b", "Beta", 2);
  StatusesSettingsPanel* panel = shown();
  const QString def = pendingId(0);
  auto* grip = need(QStringLiteral("status-grip-b"));
  auto* first = need(QStringLiteral("status-row-") + def);
  DragDriver pointer(window.get());
  pointer.press(grip, grip->rect().center());
  pointer.moveTo(first, QPoint(first->width() / 2, 2), 8);
  ASSERT_TRUE(panel->list()->dragging());
  EXPECT_EQ(panel->list()->draggedKey(), QStringLiteral("b"));
  EXPECT_EQ(panel->list()->dropIndex(), 0);
  EXPECT_GT(panel->list()->elevation(), 0);
  pointer.releaseHere();
  ASSERT_TRUE(waitUntil([&] { return posts().size() == 1; }));
  EXPECT_EQ(posts()[0].json().value_or(Json())["ids"], (Json::array({"b", def.toStdString(), "a"})));
  EXPECT_FALSE(panel->list()->dragging());
  EXPECT_EQ(panel->list()->keys(), (QStringList{"b", def, "a"}));
  // A press on the row's name field starts no drag.
  auto* name = need(QStringLiteral("status-name-a"));
  pointer.press(name, name->rect().center());
  pointer.moveTo(first, QPoint(10, 2), 8);
  EXPECT_FALSE(panel->list()->dragging());
  pointer.releaseHere();
}

}  // namespace
}  // namespace dravel::test
