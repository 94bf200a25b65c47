#include "app/platform/windows_self_updater.h"
#include "app/presentation/features/settings/general_settings_panel.h"
#include "app/presentation/features/settings/general_settings_parts.h"
#include "app/presentation/ui_scale.h"
#include "app/ui/controls/dv_button.h"
#include "app/ui/controls/dv_toggles.h"
#include "tests/presentation/features/settings/settings_fixture.h"

namespace dravel::test {
namespace {

// An updater of the test's own, as a direct Windows installation has one.
class TestUpdater final : public WindowsSelfUpdater {
 public:
  [[nodiscard]] bool autoUpdate() const override { return value; }
  QCoro::Task<> setAutoUpdate(bool next) override {
    ++calls;
    if (next != value) {
      value = next;
      emit changed();
    }
    co_return;
  }
  bool value = true;
  int calls = 0;
};

class GeneralSettingsTest : public SettingsFixture {
 protected:
  void SetUp() override {
    SettingsFixture::SetUp();
    ASSERT_TRUE(prefsDir.isValid());
    scale = std::make_unique<UiScale>(folderOf(prefsDir));
    await(scale->load());
  }
  void TearDown() override {
    panel = nullptr;
    SettingsFixture::TearDown();
  }
  // The section by itself at `width` pixels.
  GeneralSettingsPanel* show(WindowsSelfUpdater* updater = nullptr, int width = 700) {
    delete panel;
    panel = new GeneralSettingsPanel(*controller, false, *scale, updater, window.get());
    panel->setGeometry(0, 0, width, panel->heightForWidth(width));
    panel->show();
    layOut();
    return panel;
  }
  void setConfig(const char* key, std::optional<Json> value) {
    if (value) {
      controller->sharedConfig[key] = *value;
    } else {
      controller->sharedConfig.erase(key);
    }
    panel->syncNow();
  }

  QTemporaryDir prefsDir;
  std::unique_ptr<UiScale> scale;
  GeneralSettingsPanel* panel = nullptr;
};

TEST_F(GeneralSettingsTest, TheSummaryTellsTheSessionAndItsSynchronisation) {
  EXPECT_EQ(connectionSummary(*controller, false), QStringLiteral("Sesión activa"));
  // Demo mode wins over everything.
  controller->offline = true;
  controller->settingsSaving = true;
  EXPECT_EQ(connectionSummary(*controller, true), QStringLiteral("Modo demostración · datos ficticios"));
  controller->offline = false;
  EXPECT_EQ(connectionSummary(*controller, false),
            QStringLiteral("Sesión activa · Sincronizando preferencias…"));
  controller->settingsSaving = false;
  controller->settingsError = QStringLiteral("Tema inválido.");
  controller->syncError = QStringLiteral("Sin red.");
  EXPECT_EQ(connectionSummary(*controller, false), QStringLiteral("Sesión activa · Tema inválido."));
  controller->settingsError.reset();
  EXPECT_EQ(connectionSummary(*controller, false), QStringLiteral("Sesión activa · Sin red."));
  controller->syncError.reset();

  // A write queued while offline.
  controller->offline = true;
  Fault refuse;
  refuse.answer = HttpAnswer::error(503, QStringLiteral("Mantenimiento."));
  server.fail("PUT", QStringLiteral("/api/tasks/:id"), refuse);
  ASSERT_NE(controller->queue, nullptr);
  await(controller->queue->enqueueTask(taskId(1), Json{{"title", "Pan"}}, Json{{"title", "Pan viejo"}}));
  ASSERT_TRUE(controller->hasPendingWrites());
  EXPECT_EQ(connectionSummary(*controller, false),
            QStringLiteral("Sin conexión · Hay cambios pendientes de sincronización"));
}

TEST_F(GeneralSettingsTest, ThemeTilesTakeOneTwoOrThreeColumnsByWidth) {
  const std::pair<double, int> cases[] = {{189, 1}, {190, 2}, {499, 2}, {500, 3}, {900, 3}};
  for (const auto& [width, columns] : cases) EXPECT_EQ(ThemeTiles::columnsFor(width), columns) << width;
  show();
  auto* tiles = need<ThemeTiles>(QStringLiteral("theme-tiles"));
  for (const auto& [width, columns] : cases) {
    tiles->resize(int(width), tiles->heightForWidth(int(width)));
    EXPECT_EQ(tiles->columns(), columns) << width;
    // Every tile of a line is as wide as the others, 10 apart.
    auto* first = need(QStringLiteral("theme-tile-light"));
    EXPECT_EQ(first->width(), (int(width) - ThemeTiles::kGap * (columns - 1)) / columns) << width;
  }
}

TEST_F(GeneralSettingsTest, ATileShowsTheStoredThemeAndSendsItsOwn) {
  show();
  EXPECT_TRUE(checked(QStringLiteral("theme-tile-dark")));
  EXPECT_EQ(need<DvPressable>(QStringLiteral("theme-tile-dark-github"))->semanticLabel(),
            QStringLiteral("Tema GitHub Dark"));
  click(QStringLiteral("theme-tile-light-warm"));
  settled();
  EXPECT_EQ(controller->theme, QStringLiteral("light-warm"));
  // The section follows the controller's notifications by itself.
  ASSERT_TRUE(waitUntil([&] { return checked(QStringLiteral("theme-tile-light-warm")); }));
  EXPECT_FALSE(checked(QStringLiteral("theme-tile-dark")));
  ASSERT_EQ(configBodies().size(), 1u);
  EXPECT_EQ(configBodies()[0]["theme"], "light-warm");
}

TEST_F(GeneralSettingsTest, ARefusedSaveLeavesTheSelectionAndShowsTheErrorInSummaryAndFooter) {
  Fault refuse;
  refuse.answer = HttpAnswer::error(400, QStringLiteral("Configuración rechazada."));
  server.fail("PUT", QStringLiteral("/api/config"), refuse);
  SettingsScreen* screen = open();
  click(QStringLiteral("theme-tile-dark-warm"));
  click(QStringLiteral("first-view-archive"));
  settled();
  ASSERT_TRUE(waitUntil([&] { return controller->settingsError.has_value(); }));
  screen->syncNow();
  layOut();
  EXPECT_EQ(controller->theme, QStringLiteral("dark"));
  EXPECT_TRUE(checked(QStringLiteral("theme-tile-dark")));
  EXPECT_FALSE(checked(QStringLiteral("theme-tile-dark-warm")));
  EXPECT_TRUE(need<DvChip>(QStringLiteral("first-view-canvas"))->selected());
  EXPECT_FALSE(need<DvChip>(QStringLiteral("first-view-archive"))->selected());
  const QString error = *controller->settingsError;
  EXPECT_EQ(text(QStringLiteral("settings-summary")), QStringLiteral("Sesión activa · ") + error);
  EXPECT_EQ(text(QStringLiteral("settings-footer-status")), error);
}

TEST_F(GeneralSettingsTest, TheTextScaleIsSegmentedFrom420AndTheInterfaceScaleAlwaysChips) {
  show();
  auto* text = need<ScaleRow>(QStringLiteral("scale-text"));
  auto* interface = need<ScaleRow>(QStringLiteral("scale-interface"));
  for (const auto& [width, segmented] : {std::pair{419, false}, std::pair{420, true}}) {
    text->resize(width, text->heightForWidth(width));
    interface->resize(width, interface->heightForWidth(width));
    EXPECT_EQ(text->segmented(), segmented) << width;
    EXPECT_EQ(text->segments()->isVisible(), segmented) << width;
    EXPECT_FALSE(interface->segmented()) << width;
  }
  EXPECT_EQ(text->valueText(), QStringLiteral("100 %"));
  EXPECT_EQ(text->segments()->count(), 6);

  scale->setText(0.85);
  panel->syncNow();
  EXPECT_EQ(text->valueText(), QStringLiteral("85 %"));
  EXPECT_EQ(text->segments()->value(), QStringLiteral("0"));
  // A segment sets the text factor.
  QTest::mouseClick(text->segments()->segmentAt(5), Qt::LeftButton);
  EXPECT_DOUBLE_EQ(scale->textFactor(), 1.3);
}

TEST_F(GeneralSettingsTest, AnInterfaceFactorBetweenStepsIsAnExtraSelectedChip) {
  scale->setInterface(1.25);
  show();
  auto* interface = need<ScaleRow>(QStringLiteral("scale-interface"));
  QStringList labels;
  DvChip* selected = nullptr;
  for (DvChip* chip : interface->chips()) {
    labels << chip->objectName();
    if (chip->selected()) {
      EXPECT_EQ(selected, nullptr);
      selected = chip;
    }
  }
  ASSERT_EQ(labels.size(), 17);
  const int at = labels.indexOf(QStringLiteral("scale-chip-125"));
  ASSERT_GT(at, 0);
  EXPECT_EQ(labels[at - 1], QStringLiteral("scale-chip-120"));
  EXPECT_EQ(labels[at + 1], QStringLiteral("scale-chip-130"));
  ASSERT_NE(selected, nullptr);
  EXPECT_EQ(selected->objectName(), QStringLiteral("scale-chip-125"));
  EXPECT_EQ(interface->valueText(), QStringLiteral("125 %"));

  click(QStringLiteral("scale-chip-80"));
  EXPECT_DOUBLE_EQ(scale->interfaceFactor(), 0.8);
  layOut();
  EXPECT_EQ(interface->chips().size(), 16u);
}

TEST_F(GeneralSettingsTest, ChoiceChipsShowTheStoredValueTheDefaultsOrNone) {
  show();
  setConfig("defaultView", std::nullopt);
  setConfig("defaultCalendarViewMode", std::nullopt);
  EXPECT_TRUE(need<DvChip>(QStringLiteral("first-view-canvas"))->selected());
  EXPECT_TRUE(need<DvChip>(QStringLiteral("calendar-view-calendar"))->selected());
  EXPECT_TRUE(need<DvChip>(QStringLiteral("workflow-layout-cards"))->selected());
  // A stored value that is no text selects nothing.
  setConfig("defaultView", Json(3));
  for (const char* view : {"canvas", "calendar", "workflow", "blocks", "documents", "archive"})
    EXPECT_FALSE(need<DvChip>(QStringLiteral("first-view-") + view)->selected()) << view;

  click(QStringLiteral("calendar-view-agenda"));
  click(QStringLiteral("workflow-layout-list"));
  settled();
  ASSERT_TRUE(waitUntil([&] { return controller->workflowLayout == QStringLiteral("list"); }));
  panel->syncNow();
  EXPECT_TRUE(need<DvChip>(QStringLiteral("calendar-view-agenda"))->selected());
  EXPECT_TRUE(need<DvChip>(QStringLiteral("workflow-layout-list"))->selected());
  ASSERT_EQ(configBodies().size(), 1u);
  EXPECT_EQ(configBodies()[0]["config"], (Json{{"defaultCalendarViewMode", "agenda"}}));
}

TEST_F(GeneralSettingsTest, TheLeadTimeIsClampedAndItsButtonsStopAtTheEnds) {
  show();
  const struct {
    std::optional<Json> stored;
    const char* shown;
    bool less;
    bool more;
  } cases[] = {
      {std::nullopt, "7 días", true, true}, {Json("10"), "7 días", true, true},
      {Json(10.0), "7 días", true, true},   {Json(0), "1 día", false, true},
      {Json(1), "1 día", false, true},      {Json(2), "2 días", true, true},
      {Json(30), "30 días", true, false},   {Json(45), "30 días", true, false},
  };
  for (const auto& c : cases) {
    setConfig("urgencyDaysThreshold", c.stored);
    const std::string at = c.stored ? c.stored->dump() : "missing";
    EXPECT_EQ(text(QStringLiteral("pace-days")), QString::fromUtf8(c.shown)) << at;
    EXPECT_EQ(need<DvPressable>(QStringLiteral("pace-less"))->interactive(), c.less) << at;
    EXPECT_EQ(need<DvPressable>(QStringLiteral("pace-more"))->interactive(), c.more) << at;
  }
}

TEST_F(GeneralSettingsTest, TheLeadTimeButtonsSendFromTheShownValue) {
  show();
  setConfig("urgencyDaysThreshold", Json(45));
  click(QStringLiteral("pace-less"));
  settled();
  panel->syncNow();
  EXPECT_EQ(text(QStringLiteral("pace-days")), QStringLiteral("29 días"));
  click(QStringLiteral("pace-more"));
  settled();
  click(QStringLiteral("pace-memory"));
  settled();
  const auto bodies = configBodies();
  ASSERT_EQ(bodies.size(), 3u);
  EXPECT_EQ(bodies[0]["config"], (Json{{"urgencyDaysThreshold", 29}}));
  EXPECT_EQ(bodies[1]["config"], (Json{{"urgencyDaysThreshold", 30}}));
  EXPECT_EQ(bodies[2]["config"], (Json{{"personalMemoryBetaEnabled", true}}));
}

TEST_F(GeneralSettingsTest, TheUpdateCardShowsOnlyWithAnUpdaterAndFollowsIt) {
  show(nullptr);
  EXPECT_EQ(find(QStringLiteral("windows-update-card")), nullptr);
  EXPECT_EQ(AppUpdateController::forCurrentPlatform(), nullptr);

  TestUpdater updater;
  show(&updater);
  auto* toggle = need<DvSwitch>(QStringLiteral("windows-auto-update"));
  EXPECT_TRUE(toggle->value());
  click(toggle);
  EXPECT_EQ(updater.calls, 1);
  EXPECT_FALSE(updater.value);
  EXPECT_FALSE(toggle->value());
  await(updater.setAutoUpdate(true));
  EXPECT_TRUE(toggle->value());
}

}  // namespace
}  // namespace dravel::test
