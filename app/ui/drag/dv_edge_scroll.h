// Scrolling a list while a dragged pointer nears one of its edges: the pure
// nudge rule and its application to a live scroll area (DvTicker runs it
// every frame of the kit clock).
#pragma once

#include <QPoint>
#include <QRect>
#include <functional>
#include <optional>
#include <vector>

class QAbstractScrollArea;
class QWidget;

namespace dravel {

inline constexpr int kEdgeBand = 56;
inline constexpr int kEdgeStep = 14;
inline constexpr int kEdgeTickMs = 16;

// A scroll position: the current offset and its extent.
struct DvScrollPosition {
  int offset = 0;
  int minimum = 0;
  int maximum = 0;
};

// The step towards the edge `v` lies near: -14 within 56 px either side of
// `start` (the band ends before start + 56), +14 within 56 px either side
// of `end` (this wins where the bands overlap), else 0.
[[nodiscard]] int edgeStep(int start, int end, int v);

// The offset one nudge gives for `pointer` over `box` (both global), clamped
// to the extent; none when it stays where it is.
[[nodiscard]] std::optional<int> edgeNudge(const QRect& box, DvScrollPosition position, QPoint pointer,
                                           bool horizontal);

// Applies one nudge to `area`'s bar along the axis; nothing unless the
// area is shown and laid out. True when the offset moved.
bool edgeNudge(QAbstractScrollArea* area, QPoint pointer, bool horizontal);

// Whether `area` scrolls sideways rather than up and down.
[[nodiscard]] bool dvScrollsSideways(const QAbstractScrollArea* area);

// The scroll areas around `widget`, nearest first, at most `limit`.
[[nodiscard]] std::vector<QAbstractScrollArea*> dvEnclosingScrollAreas(const QWidget* widget, int limit);

}  // namespace dravel
