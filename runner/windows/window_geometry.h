// Logical window geometry and its physical pixels on a monitor.
#pragma once

#include <cstdint>

namespace dravel::runner {

struct Point {
  int32_t x = 0;
  int32_t y = 0;
};

struct Size {
  int32_t width = 0;
  int32_t height = 0;
};

struct PhysicalRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool operator==(const PhysicalRect&) const = default;
};

constexpr double kBaseDpi = 96.0;

// Each product truncated toward zero.
[[nodiscard]] constexpr PhysicalRect ScaleToMonitor(Point origin, Size size, unsigned dpi) {
  const double scale = dpi / kBaseDpi;
  return PhysicalRect{static_cast<int>(origin.x * scale), static_cast<int>(origin.y * scale),
                      static_cast<int>(size.width * scale), static_cast<int>(size.height * scale)};
}

}  // namespace dravel::runner
