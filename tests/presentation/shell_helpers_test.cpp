// The shell's small helpers: open targets from the keys held, shortcut
// texts, colours and dates read from record text.
#include <gtest/gtest.h>

#include <QStringList>

#include "app/presentation/display_values.h"
#include "app/presentation/entity_open.h"

namespace dravel {
namespace {

using Target = EntityOpenTarget;

TEST(EntityOpen, TargetFollowsTheKeysHeld) {
  const Qt::KeyboardModifiers none = Qt::NoModifier;
  const struct {
    Qt::KeyboardModifiers keys;
    Target withSelect;
    Target withoutSelect;
  } cases[] = {
      {none, Target::Normal, Target::Normal},
      {Qt::ShiftModifier | Qt::AltModifier, Target::Normal, Target::Normal},
      {Qt::ControlModifier, Target::Select, Target::Window},
      {Qt::MetaModifier, Target::Select, Target::Window},
      {Qt::ControlModifier | Qt::ShiftModifier, Target::Tab, Target::Tab},
      {Qt::MetaModifier | Qt::ShiftModifier, Target::Tab, Target::Tab},
      {Qt::ControlModifier | Qt::AltModifier, Target::Window, Target::Window},
      {Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier, Target::Window, Target::Tab},
      {Qt::ControlModifier | Qt::MetaModifier, Target::Select, Target::Window},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys.toInt());
    EXPECT_EQ(entityOpenTarget(c.keys, true), c.withSelect);
    EXPECT_EQ(entityOpenTarget(c.keys, false), c.withoutSelect);
  }
}

TEST(EntityOpen, RunsTheTargetsActionOrFallsBackToOpen) {
  QStringList ran;
  const auto action = [&ran](const char* name) { return [&ran, name] { ran << QString::fromLatin1(name); }; };
  const std::function<void()> missing;
  const struct {
    Target target;
    bool withWindow, withTab, withSelect;
    const char* expected;
  } cases[] = {
      {Target::Normal, true, true, true, "open"},   {Target::Tab, true, true, true, "tab"},
      {Target::Window, true, true, true, "window"}, {Target::Select, true, true, true, "select"},
      {Target::Window, false, true, true, "open"},  {Target::Select, true, true, false, "open"},
      {Target::Tab, true, false, true, "open"},
  };
  for (const auto& c : cases) {
    ran.clear();
    runEntityOpen(c.target, action("open"), c.withWindow ? action("window") : missing,
                  c.withTab ? action("tab") : missing, c.withSelect ? action("select") : missing);
    EXPECT_EQ(ran, QStringList{QString::fromLatin1(c.expected)}) << static_cast<int>(c.target);
  }
}

TEST(EntityOpen, ShortcutTextsPutCtrlAltShiftInThatOrder) {
  EXPECT_EQ(entityShortcut(QStringLiteral("clic")), QStringLiteral("Ctrl+clic"));
  EXPECT_EQ(entityShortcut(QStringLiteral("W"), true), QStringLiteral("Ctrl+Alt+W"));
  EXPECT_EQ(entityShortcut(QStringLiteral("clic"), false, true), QStringLiteral("Ctrl+Shift+clic"));
  EXPECT_EQ(entityShortcut(QStringLiteral("clic"), true, true), QStringLiteral("Ctrl+Alt+Shift+clic"));
}

TEST(DisplayValues, ParseColorReadsHexAndFallsBackWhenUnreadable) {
  const struct {
    std::optional<QString> text;
    QRgb expected;
  } cases[] = {
      {QStringLiteral("#ef4444"), 0xFFEF4444},
      {QStringLiteral("ef4444"), 0xFFEF4444},
      {QStringLiteral("#EF4444"), 0xFFEF4444},
      {QStringLiteral("#80ef4444"), 0xFFEF4444},  // alpha ignored
      {QStringLiteral("#fff"), 0xFF000FFF},       // a number, not shorthand
      {QStringLiteral("##123456"), kFallbackColor},
      {QStringLiteral("12#3456"), 0xFF123456},
      {std::nullopt, kFallbackColor},
      {QStringLiteral(""), kFallbackColor},
      {QStringLiteral("#"), kFallbackColor},
      {QStringLiteral("#zzzzzz"), kFallbackColor},
      {QStringLiteral("# 123456"), kFallbackColor},
      {QStringLiteral("#-123456"), kFallbackColor},
      {QStringLiteral("#0x123456"), kFallbackColor},
      {QStringLiteral("#11223344556677889"), kFallbackColor},  // past 64 bits
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.value_or(QStringLiteral("<none>")).toStdString());
    const QColor color = parseColor(c.text);
    EXPECT_EQ(color.rgba(), c.expected);
  }
}

TEST(DisplayValues, DateLabelShortensLeadingDates) {
  const struct {
    const char* text;
    bool year;
    const char* expected;
  } cases[] = {
      {"2025-03-05", false, "5 mar"},
      {"2025-03-05", true, "5 mar 2025"},
      {"2024-12-31T23:00:00Z", false, "31 dic"},
      {"2024-01-10", true, "10 ene 2024"},
      {"2024-02-31", false, "31 feb"},  // only the ranges are checked
      {"2024-13-01", false, "2024-13-01"},
      {"2024-00-10", false, "2024-00-10"},
      {"2024-05-00", true, "2024-05-00"},
      {"2024-05-32", false, "2024-05-32"},
      {"2024-5-3", false, "2024-5-3"},
      {" 2024-05-03", false, " 2024-05-03"},
      {"", false, ""},
      {"mañana", true, "mañana"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(dateLabel(QString::fromUtf8(c.text), c.year), QString::fromUtf8(c.expected));
  }
}

}  // namespace
}  // namespace dravel
