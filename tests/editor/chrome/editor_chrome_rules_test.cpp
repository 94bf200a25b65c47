#include <gtest/gtest.h>

#include "app/editor/bridge/editor_menu_data.h"
#include "app/editor/chrome/editor_chrome_layout.h"
#include "app/editor/chrome/editor_keyboard_box.h"
#include "app/editor/chrome/editor_platform.h"

namespace dravel {
namespace {

struct PlatformCase {
  const char* name;
  EditorPlatformKind kind;
  QSizeF screen;
  bool nativeChrome;
  bool fullscreen;
};

class EditorPlatformTest : public ::testing::TestWithParam<PlatformCase> {
 protected:
  void TearDown() override { EditorPlatformSource::instance().reset(); }
};

TEST_P(EditorPlatformTest, ChromeOnTouchPlatformsAndTheFullScreenPageOnPhones) {
  EditorPlatform value;
  value.kind = GetParam().kind;
  value.screen = GetParam().screen;
  EditorPlatformSource::instance().setValue(value);
  EXPECT_EQ(editorUsesNativeChrome(), GetParam().nativeChrome);
  EXPECT_EQ(editorUsesFullscreen(nullptr), GetParam().fullscreen);
}

INSTANTIATE_TEST_SUITE_P(
    Platforms, EditorPlatformTest,
    ::testing::Values(PlatformCase{"AndroidPhone", EditorPlatformKind::android, {390, 844}, true, true},
                      PlatformCase{"IosPhoneLandscape", EditorPlatformKind::ios, {844, 390}, true, true},
                      PlatformCase{"Tablet", EditorPlatformKind::ios, {820, 1180}, true, false},
                      PlatformCase{"Windows", EditorPlatformKind::windows, {390, 844}, false, false},
                      PlatformCase{"Linux", EditorPlatformKind::linuxDesktop, {1280, 720}, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EditorPlatformBuildTest, TheBuildIsADesktopWithoutKeyboardInset) {
  const EditorPlatform build = EditorPlatform::build();
  EXPECT_NE(build.kind, EditorPlatformKind::android);
  EXPECT_NE(build.kind, EditorPlatformKind::ios);
  EXPECT_EQ(build.bottomInset, 0);
}

TEST(EditorMenuPlacementTest, DesiredHeightCountsAtMostFiveRowsAndTheTabs) {
  EXPECT_EQ(editorMenuDesiredHeight(12, true), 224);
  EXPECT_EQ(editorMenuDesiredHeight(0, false), 46);
  EXPECT_EQ(editorMenuDesiredHeight(3, false), 3 * 36 + 8 + 2);
}

struct PlaceCase {
  const char* name;
  QSizeF area;
  QRectF caret;
  double desired;
  QRectF expected;
};

class EditorMenuPlaceTest : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(EditorMenuPlaceTest, PlacesBesideTheCaret) {
  EXPECT_EQ(placeEditorMenu(GetParam().area, GetParam().caret, GetParam().desired), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EditorMenuPlaceTest,
    ::testing::Values(
        // Fits below: 4 under the caret, left at the caret.
        PlaceCase{"Below", {390, 600}, {40, 100, 0, 20}, 224, {40, 124, 240, 224}},
        // Near the bottom of a short area: above the caret.
        PlaceCase{"Above", {390, 300}, {40, 260, 0, 20}, 224, {40, 32, 240, 224}},
        // Neither side fits: the larger side (above), shortened to its room.
        PlaceCase{"LargerSideAbove", {390, 200}, {40, 120, 0, 20}, 224, {40, 8, 240, 108}},
        // Neither side fits and both are tiny: at least 76 high, overlapping.
        PlaceCase{"AtLeast76", {390, 100}, {40, 40, 0, 20}, 224, {40, 64, 240, 76}},
        // A narrow area: 16 less than its width; left clamped to 8.
        PlaceCase{"Narrow", {200, 600}, {0, 10, 0, 20}, 46, {8, 34, 184, 46}},
        PlaceCase{"RightEdge", {390, 600}, {380, 10, 0, 20}, 46, {142, 34, 240, 46}},
        PlaceCase{"NoWidth", {0, 600}, {30, 10, 0, 20}, 46, {8, 34, 0, 46}},
        // A caret below the area counts as at its bottom edge.
        PlaceCase{"CaretBelowArea", {390, 300}, {40, 500, 0, 20}, 46, {40, 250, 240, 46}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EditorChromeMetricsTest, BandsFollowTheKeyboardOnlyWithTheFlag) {
  // Keyboard flag, no keyboard: the safe bottom below the toolbar.
  auto m = editorChromeMetrics(true, true, 0, 34, 0);
  EXPECT_EQ(m.safeBottom, 34);
  EXPECT_EQ(m.contentBottom, 44 + 34);
  // A keyboard: no safe bottom, the applied height counts.
  m = editorChromeMetrics(true, true, 300, 34, 280);
  EXPECT_EQ(m.inset, 300);
  EXPECT_EQ(m.safeBottom, 0);
  EXPECT_EQ(m.contentBottom, 44 + 280);
  // Without the flag nothing of the screen counts; read-only has no toolbar.
  m = editorChromeMetrics(false, false, 300, 34, 280);
  EXPECT_EQ(m.inset, 0);
  EXPECT_EQ(m.safeBottom, 0);
  EXPECT_EQ(m.contentBottom, 0);
}

TEST(EditorChromeMetricsTest, TheCaretIsScaledFromThePageViewport) {
  EditorMenuData menu;
  menu.items.resize(2);
  menu.viewport = QSizeF(780, 1000);
  menu.caret = QRectF(200, 100, 0, 40);
  const auto m = editorChromeMetrics(false, true, 0, 0, 0);
  // Half scale: caret left 100, bottom 70; the area is 600 - 44 high.
  EXPECT_EQ(editorMenuGeometry({390, 600}, m, menu), QRectF(100, 74, 240, 2 * 36 + 10));
}

struct BoxCase {
  const char* name;
  double inset;
  std::optional<double> viewport;
  double expected;
};

class EditorKeyboardBoxHeightTest : public ::testing::TestWithParam<BoxCase> {};

TEST_P(EditorKeyboardBoxHeightTest, InlineUntilAKeyboardThenTheRoomAboveIt) {
  EXPECT_EQ(editorKeyboardBoxHeight(320, GetParam().inset, 844, 47, GetParam().viewport),
            GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Heights, EditorKeyboardBoxHeightTest,
                         ::testing::Values(BoxCase{"Inline", 0, 500, 320},
                                           BoxCase{"AboveTheKeyboard", 300, std::nullopt, 844 - 300 - 47},
                                           BoxCase{"AtMostTheViewport", 300, 400, 400},
                                           BoxCase{"AtLeast160", 700, std::nullopt, 160}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace dravel
