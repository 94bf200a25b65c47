#include "app/presentation/features/task_status/task_status_visual.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace dravel
