// The edge nudge: which pointer positions scroll a list, by how much, and
// where the list's extent stops it.
#include "app/ui/drag/dv_edge_scroll.h"

#include <gtest/gtest.h>

namespace dravel::test {
namespace {

struct NudgeCase {
  const char* name;
  QRect box;
  DvScrollPosition position;
  QPoint pointer;
  bool horizontal;
  std::optional<int> expected;
};

class EdgeNudgeTest : public ::testing::TestWithParam<NudgeCase> {};

TEST_P(EdgeNudgeTest, MovesTheOffsetByOneStepTowardsTheEdgeNear) {
  const NudgeCase& c = GetParam();
  EXPECT_EQ(edgeNudge(c.box, c.position, c.pointer, c.horizontal), c.expected) << c.name;
}

// A box from y 100 to 500 (x 0 to 300), scrolled to 200 of 0..1000.
const QRect kBox(0, 100, 300, 400);
constexpr DvScrollPosition kMid{200, 0, 1000};

INSTANTIATE_TEST_SUITE_P(
    Table, EdgeNudgeTest,
    ::testing::Values(NudgeCase{"start + 56 is outside the band", kBox, kMid, {10, 156}, false, std::nullopt},
                      NudgeCase{"start + 55 scrolls up", kBox, kMid, {10, 155}, false, 186},
                      NudgeCase{"start - 56 still scrolls up", kBox, kMid, {10, 44}, false, 186},
                      NudgeCase{"start - 57 is beyond the band", kBox, kMid, {10, 43}, false, std::nullopt},
                      NudgeCase{"the middle stays", kBox, kMid, {10, 300}, false, std::nullopt},
                      NudgeCase{"end - 56 is outside the band", kBox, kMid, {10, 444}, false, std::nullopt},
                      NudgeCase{"end - 55 scrolls down", kBox, kMid, {10, 445}, false, 214},
                      NudgeCase{"end + 56 still scrolls down", kBox, kMid, {10, 556}, false, 214},
                      NudgeCase{"a short box's overlapping bands scroll down",
                                QRect(0, 100, 300, 80),
                                kMid,
                                {10, 140},
                                false,
                                214},
                      NudgeCase{"clamped at the top", kBox, {5, 0, 1000}, {10, 110}, false, 0},
                      NudgeCase{
                          "at the top nothing moves", kBox, {0, 0, 1000}, {10, 110}, false, std::nullopt},
                      NudgeCase{"clamped at the end", kBox, {995, 0, 1000}, {10, 490}, false, 1000},
                      NudgeCase{"sideways near the right edge", kBox, kMid, {290, 300}, true, 214},
                      NudgeCase{"sideways near the left edge", kBox, kMid, {20, 300}, true, 186}));

}  // namespace
}  // namespace dravel::test
