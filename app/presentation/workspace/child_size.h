// The room a hosted child asks for, held within its own minimum and maximum
// size (which its size hint ignores), whether it is shown or not.
#pragma once

#include <QSize>

class QWidget;

namespace dravel {

// `hint` (the child's size hint or minimum size hint) within the child's bounds.
[[nodiscard]] QSize boundedHint(const QWidget* child, QSize hint);
// The child's height at `width`: its height for width when it has one, else its hint's height.
[[nodiscard]] int boundedHeight(const QWidget* child, int width);

}  // namespace dravel
