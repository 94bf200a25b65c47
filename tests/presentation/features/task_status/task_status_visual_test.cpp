#include "app/presentation/features/task_status/task_status_visual.h"

#include <gtest/gtest.h>

#include "tests/state/controller/demo_controller.h"

namespace dravel {
namespace {

CustomStatus custom(const char* id, const char* name, std::optional<QString> color,
                    std::optional<QString> icon, bool isDefault = false) {
  CustomStatus status;
  status.id = QString::fromLatin1(id);
  status.name = QString::fromUtf8(name);
  status.category = QStringLiteral("in_progress");
  status.isDefault = isDefault;
  status.color = std::move(color);
  status.icon = std::move(icon);
  return status;
}

const std::vector<CustomStatus> kStatuses{
    custom("s-review", "En revisión", QStringLiteral("#1A2B3C"), QStringLiteral("eye")),
    custom("s-plain", "Sin color", std::nullopt, std::nullopt),
    custom("s-bad", "Color roto", QStringLiteral("#zz"), QStringLiteral("star")),
    custom("s-empty", "Color vacío", QStringLiteral(""), std::nullopt),
    custom("s-default", "Haciendo", QStringLiteral("#FF0000"), QStringLiteral("star"), true),
};

enum class Expected { accent, faint, completed, custom };

struct VisualCase {
  const char* name;
  const char* status;
  std::optional<const char*> customId;
  const char* icon;
  const char* label;
  Expected color;
  QRgb customColor = 0;
  bool reportsCustom = false;
};

void PrintTo(const VisualCase& c, std::ostream* os) { *os << c.name; }

class StatusVisuals : public ::testing::TestWithParam<VisualCase> {};

TEST_P(StatusVisuals, ComeFromTheBuiltInsOrTheCustomStatus) {
  const DravelPalette& palette = DravelPalette::named(QStringLiteral("light"));
  const VisualCase& c = GetParam();
  std::optional<QString> customId;
  if (c.customId) customId = QString::fromLatin1(*c.customId);
  const StatusVisual visual = statusVisualFor(palette, kStatuses, QString::fromLatin1(c.status), customId);
  EXPECT_EQ(visual.icon, QString::fromLatin1(c.icon));
  EXPECT_EQ(visual.label, QString::fromUtf8(c.label));
  EXPECT_EQ(visual.customStatus.has_value(), c.reportsCustom);
  QColor expected;
  switch (c.color) {
    case Expected::accent:
      expected = palette.accent;
      break;
    case Expected::faint:
      expected = palette.textFaint;
      break;
    case Expected::completed:
      expected = QColor(0x2F, 0x8F, 0x5B);
      break;
    case Expected::custom:
      expected = QColor::fromRgb(c.customColor);
      break;
  }
  EXPECT_EQ(visual.color, expected);

  TaskItem task;
  task.status = QString::fromLatin1(c.status);
  task.customStatusId = customId;
  EXPECT_EQ(taskStatusVisualIn(palette, kStatuses, task), (StatusIconColor{visual.icon, visual.color}));
}

INSTANTIATE_TEST_SUITE_P(
    Table, StatusVisuals,
    ::testing::Values(
        VisualCase{"completed", "completed", std::nullopt, "check-circle", "Completada", Expected::completed},
        VisualCase{"in_progress", "in_progress", std::nullopt, "rotate-cw", "En progreso", Expected::accent},
        VisualCase{"pending", "pending", std::nullopt, "circle", "Pendiente", Expected::faint},
        VisualCase{"unknown_status", "blocked", std::nullopt, "circle", "Pendiente", Expected::faint},
        VisualCase{"missing_custom_id", "in_progress", "s-gone", "rotate-cw", "En progreso",
                   Expected::accent},
        VisualCase{"custom_colour_and_icon", "in_progress", "s-review", "eye", "En revisión",
                   Expected::custom, 0xFF1A2B3C, true},
        VisualCase{"custom_without_colour_or_icon", "completed", "s-plain", "check-circle", "Sin color",
                   Expected::completed, 0, true},
        VisualCase{"unparsable_colour", "pending", "s-bad", "star", "Color roto", Expected::faint, 0, true},
        VisualCase{"empty_colour", "in_progress", "s-empty", "rotate-cw", "Color vacío", Expected::accent, 0,
                   true},
        VisualCase{"default_custom_keeps_only_its_name", "pending", "s-default", "circle", "Haciendo",
                   Expected::faint}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StatusHexColor, IgnoresBitsAboveTheColourAndFailsOnNonHex) {
  EXPECT_EQ(statusHexColor(QStringLiteral("#2f9e75")), QColor(0x2F, 0x9E, 0x75));
  EXPECT_EQ(statusHexColor(QStringLiteral("AB2F9E75")), QColor(0x2F, 0x9E, 0x75));
  EXPECT_EQ(statusHexColor(QStringLiteral("#GG0000")), std::nullopt);
  EXPECT_EQ(statusHexColor(std::nullopt), std::nullopt);
}

TEST(ReadableStatusColor, MovesTowardTheTargetOnlyAsFarAsNeeded) {
  const QColor white(Qt::white);
  const QColor black(Qt::black);
  // Already readable: unchanged.
  EXPECT_EQ(readableStatusColor(QColor(0x20, 0x20, 0x20), white, black), QColor(0x20, 0x20, 0x20));
  // Pale yellow on white needs a good part of the way to black, not all of it.
  const QColor moved = readableStatusColor(QColor(0xFF, 0xF0, 0x80), white, black);
  EXPECT_NE(moved, QColor(0xFF, 0xF0, 0x80));
  EXPECT_NE(moved, black);
  // A target that never reaches the contrast ends at the target itself.
  EXPECT_EQ(readableStatusColor(QColor(0xF8, 0xF8, 0xF8), white, QColor(0xF0, 0xF0, 0xF0)),
            QColor(0xF0, 0xF0, 0xF0));
}

// The status submenu over a controller holding one owner's catalogue.
class StatusMenuItems : public ::testing::Test {
 protected:
  void SetUp() override {
    controller = test::demoController(clock, QStringLiteral("ana"));
    TaskGroup own;
    own.id = QStringLiteral("g-own");
    own.userId = QStringLiteral("ana");
    TaskGroup shared = own;
    shared.id = QStringLiteral("g-shared");
    shared.userId = QStringLiteral("beto");
    shared.sharedWithMe = true;
    controller->groups = RowList<TaskGroup>::of({own, shared});
    CustomStatus review = custom("s-review", "En revisión", QStringLiteral("#1A2B3C"), QStringLiteral("eye"));
    review.userId = QStringLiteral("ana");
    review.order = 2;
    CustomStatus doing = custom("s-doing", "Haciendo", std::nullopt, std::nullopt, true);
    doing.userId = QStringLiteral("ana");
    doing.order = 1;
    CustomStatus done = custom("s-done", "Hecho", std::nullopt, std::nullopt);
    done.userId = QStringLiteral("ana");
    done.category = QStringLiteral("completed");
    CustomStatus foreign = custom("s-beto", "De Beto", std::nullopt, std::nullopt);
    foreign.userId = QStringLiteral("beto");
    controller->statuses = RowList<CustomStatus>::of({review, doing, done, foreign});
    controller->sharedConfig["focusSubcategoriesEnabled"] = true;
  }

  [[nodiscard]] static TaskItem taskIn(const char* group) {
    TaskItem task;
    task.id = QStringLiteral("t1");
    task.userId = QStringLiteral("ana");
    task.groupId = QString::fromLatin1(group);
    return task;
  }

  // Each entry as "label" or "[heading]", with "-" after a disabled one.
  [[nodiscard]] QStringList shown(const TaskItem& task, StatusAllowed allowed = {}) const {
    QStringList out;
    for (const DvMenuItem& item : taskStatusMenuItems(DravelPalette{}, *controller, task, std::move(allowed)))
      out << (item.kind == DvMenuKind::heading
                  ? QStringLiteral("[") + item.label + QStringLiteral("]")
                  : item.label + (item.enabled ? QString() : QStringLiteral("-")));
    return out;
  }

  ManualClock clock;
  std::unique_ptr<DravelController> controller;
};

TEST_F(StatusMenuItems, OffersTheOwnersStatusesUnderHeadingsWhenTheyApply) {
  const QStringList withCustom{QStringLiteral("[Pendiente]"),   QStringLiteral("Pendiente"),
                               QStringLiteral("[En progreso]"), QStringLiteral("Haciendo"),
                               QStringLiteral("En revisión"),   QStringLiteral("[Completada]"),
                               QStringLiteral("Hecho")};
  const QStringList builtIns{QStringLiteral("Pendiente"), QStringLiteral("En progreso"),
                             QStringLiteral("Completada")};
  // The owner's setting on: headings, and a category without a status keeps its built-in entry.
  EXPECT_EQ(shown(taskIn("g-own")), withCustom);
  // A shared group that leaves the setting unset offers only the built-ins.
  EXPECT_EQ(shown(taskIn("g-shared")), builtIns);
  // ... unless the task already carries a custom status (the owner is Beto then).
  TaskItem carrying = taskIn("g-shared");
  carrying.customStatusId = QStringLiteral("s-beto");
  EXPECT_EQ(shown(carrying), (QStringList{QStringLiteral("[Pendiente]"), QStringLiteral("Pendiente"),
                                          QStringLiteral("[En progreso]"), QStringLiteral("De Beto"),
                                          QStringLiteral("[Completada]"), QStringLiteral("Completada")}));
  // The group's own choice wins over the account's.
  TaskGroup off = controller->groups[0];
  off.focusSubcategoriesEnabled = false;
  controller->groups = RowList<TaskGroup>::of({off});
  EXPECT_EQ(shown(taskIn("g-own")), builtIns);
  // No group and no custom status: the built-ins.
  TaskItem loose = taskIn("g-own");
  loose.groupId.reset();
  EXPECT_EQ(shown(loose), builtIns);
}

TEST_F(StatusMenuItems, EntriesCarryTheirValueAndFollowTheAllowedTest) {
  const auto items = taskStatusMenuItems(DravelPalette{}, *controller, taskIn("g-own"));
  std::vector<StatusMenuValue> values;
  for (const DvMenuItem& item : items)
    if (auto value = statusMenuValue(item.id)) values.push_back(*value);
  // A default custom status is reported without its id.
  const std::vector<StatusMenuValue> expected{{QStringLiteral("pending"), std::nullopt},
                                              {QStringLiteral("in_progress"), std::nullopt},
                                              {QStringLiteral("in_progress"), QStringLiteral("s-review")},
                                              {QStringLiteral("completed"), QStringLiteral("s-done")}};
  EXPECT_EQ(values, expected);
  EXPECT_FALSE(statusMenuValue(QStringLiteral("urgency:low")));
  // The task's state rules forbid the review status.
  TaskItem ruled = taskIn("g-own");
  ruled.stateCapabilitiesEnabled = true;
  ruled.stateCapabilitiesAllowed =
      QStringList{QStringLiteral("pending"), QStringLiteral("in_progress"), QStringLiteral("s-done")};
  EXPECT_EQ(shown(ruled), (QStringList{QStringLiteral("[Pendiente]"), QStringLiteral("Pendiente"),
                                       QStringLiteral("[En progreso]"), QStringLiteral("Haciendo"),
                                       QStringLiteral("En revisión-"), QStringLiteral("[Completada]"),
                                       QStringLiteral("Hecho")}));
  // A caller's own test replaces the task's.
  const auto none = [](const QString&, const std::optional<QString>&) { return false; };
  for (const QString& entry : shown(taskIn("g-own"), none))
    EXPECT_TRUE(entry.startsWith(u'[') || entry.endsWith(u'-')) << entry.toStdString();
}

}  // namespace
}  // namespace dravel
