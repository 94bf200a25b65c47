#include "app/presentation/features/settings/focus_settings_panel.h"
#include "app/ui/controls/dv_toggles.h"
#include "tests/presentation/features/settings/settings_fixture.h"

namespace dravel::test {
namespace {

const QStringList kCanonicalLabels = {"Estado", "Prioridad", "Etiquetas", "Fecha límite", "Responsable",
                                      "Tiempo", "Sprint",    "Subtareas", "Notas"};

QStringList labelsOf(const QStringList& ids) {
  QStringList out;
  for (const QString& id : ids) out << FocusSettingsPanel::fieldLabel(id);
  return out;
}

TEST(FocusSettingsRules, TheStoredOrderIsCleanedAndCompleted) {
  const struct {
    Json config;
    QStringList labels;
  } cases[] = {
      {Json::object(), kCanonicalLabels},
      {Json{{"focusCardFieldOrder", "status"}}, kCanonicalLabels},
      {Json{{"focusCardFieldOrder", Json::array({"notes", "bogus", "notes", "status"})}},
       {"Notas", "Estado", "Prioridad", "Etiquetas", "Fecha límite", "Responsable", "Tiempo", "Sprint",
        "Subtareas"}},
      {Json{{"focusCardFieldOrder", Json::array({1, nullptr, "timer"})}},
       {"Tiempo", "Estado", "Prioridad", "Etiquetas", "Fecha límite", "Responsable", "Sprint", "Subtareas",
        "Notas"}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(labelsOf(FocusSettingsPanel::normalisedOrder(c.config)), c.labels) << c.config.dump();

  EXPECT_EQ(FocusSettingsPanel::hiddenFields(
                Json{{"focusCardHiddenFields", Json::array({"tags", 2, "x", "tags"})}}),
            QSet<QString>{QStringLiteral("tags")});
  EXPECT_TRUE(FocusSettingsPanel::hiddenFields(Json{{"focusCardHiddenFields", "tags"}}).isEmpty());
}

TEST(FocusSettingsRules, TheHiddenListFollowsTheDisplayOrder) {
  const QStringList order = {"notes", "status",   "urgency", "tags",    "dueDate",
                             "timer", "assignee", "sprint",  "subtasks"};
  const QSet<QString> hidden = {QStringLiteral("notes"), QStringLiteral("sprint")};
  EXPECT_EQ(FocusSettingsPanel::hiddenAfter(order, hidden, QStringLiteral("timer"), false),
            (QStringList{"notes", "timer", "sprint"}));
  EXPECT_EQ(FocusSettingsPanel::hiddenAfter(order, hidden, QStringLiteral("notes"), true),
            QStringList{"sprint"});
}

class FocusSettingsTest : public SettingsFixture {
 protected:
  FocusSettingsPanel* shown() {
    open(kSettingsFocus);
    auto* panel = need<FocusSettingsPanel>(QStringLiteral("settings-focus"));
    layOut();
    return panel;
  }
  [[nodiscard]] Json lastConfig() const {
    const auto bodies = configBodies();
    return bodies.empty() ? Json() : bodies.back()["config"];
  }
};

TEST_F(FocusSettingsTest, MovingAFieldSendsTheWholeOrder) {
  FocusSettingsPanel* panel = shown();
  EXPECT_EQ(panel->shownLabels(), kCanonicalLabels);
  EXPECT_FALSE(need<DvPressable>(QStringLiteral("focus-up-status"))->interactive());
  EXPECT_TRUE(need<DvPressable>(QStringLiteral("focus-down-status"))->interactive());
  EXPECT_FALSE(need<DvPressable>(QStringLiteral("focus-down-notes"))->interactive());
  EXPECT_EQ(need<DvPressable>(QStringLiteral("focus-down-status"))->semanticLabel(),
            QStringLiteral("Bajar Estado"));

  click(QStringLiteral("focus-down-status"));
  settled();
  EXPECT_EQ(lastConfig(),
            (Json{{"focusCardFieldOrder", Json::array({"urgency", "status", "tags", "dueDate", "assignee",
                                                       "timer", "sprint", "subtasks", "notes"})}}));
  panel->syncNow();
  layOut();
  EXPECT_EQ(panel->shownLabels().mid(0, 2), (QStringList{"Prioridad", "Estado"}));
  // The lines move with the order.
  EXPECT_LT(need(QStringLiteral("focus-line-urgency"))->y(), need(QStringLiteral("focus-line-status"))->y());
  EXPECT_FALSE(need<DvPressable>(QStringLiteral("focus-up-urgency"))->interactive());

  click(QStringLiteral("focus-up-notes"));
  settled();
  EXPECT_EQ(lastConfig()["focusCardFieldOrder"].back(), "subtasks");
}

TEST_F(FocusSettingsTest, HidingAFieldSendsTheHiddenOnesInDisplayOrder) {
  ASSERT_TRUE(await(controller->updateSharedConfig(
      Json{{"focusCardFieldOrder", Json::array({"notes", "status", "urgency", "tags", "dueDate", "timer",
                                                "assignee", "sprint", "subtasks"})},
           {"focusCardHiddenFields", Json::array({"notes"})}})));
  shown();
  EXPECT_FALSE(need<DvSwitch>(QStringLiteral("focus-show-notes"))->value());
  EXPECT_EQ(need<DvLabel>(QStringLiteral("focus-label-notes"))->style().color,
            DravelPalette::of(window.get()).textFaint);
  server.clearRequests();
  click(QStringLiteral("focus-show-timer"));
  settled();
  EXPECT_EQ(lastConfig(), (Json{{"focusCardHiddenFields", Json::array({"notes", "timer"})}}));
}

TEST_F(FocusSettingsTest, TheSubcategoriesSwitchIsOnOnlyForTrue) {
  FocusSettingsPanel* panel = shown();
  auto* toggle = need<DvSwitch>(QStringLiteral("focus-subcategories"));
  for (const auto& [stored, on] : {std::pair{Json("true"), false}, std::pair{Json(1), false},
                                   std::pair{Json(true), true}, std::pair{Json(false), false}}) {
    controller->sharedConfig["focusSubcategoriesEnabled"] = stored;
    panel->syncNow();
    EXPECT_EQ(toggle->value(), on) << stored.dump();
  }
  controller->sharedConfig["focusSubcategoriesEnabled"] = false;
  panel->syncNow();
  click(toggle);
  settled();
  EXPECT_EQ(lastConfig(), (Json{{"focusSubcategoriesEnabled", true}}));
}

}  // namespace
}  // namespace dravel::test
