#include "app/presentation/features/task_pickers/tag_colors.h"

#include "app/presentation/display_values.h"

namespace dravel {

QColor tagColor(const QString& text) { return readColor(text, kTagManagerFallback); }

QColor tagPickerColor(const QString& text) { return readColor(text, kTagPickerFallback); }

}  // namespace dravel
