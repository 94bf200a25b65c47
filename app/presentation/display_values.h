// Reading the colours, dates and statuses that records keep as text, for display.
#pragma once

#include <QColor>
#include <QString>
#include <optional>

namespace dravel {

// The colour of a record that has none or an unreadable one.
inline constexpr QRgb kFallbackColor = 0xFF5B4BD6;

// The text without its first "#", read as a hexadecimal number whose low
// 24 bits are red, green and blue (an alpha byte in front is ignored);
// always opaque; `fallback` when there is no text or it does not read.
[[nodiscard]] QColor readColor(const std::optional<QString>& text, QRgb fallback);
// readColor with the fallback of records in general.
[[nodiscard]] QColor parseColor(const std::optional<QString>& text);

// "2025-03-05…" gives "5 mar" ("5 mar 2025" with `year`); a text that does
// not begin with a year-month-day with a month 1 to 12 and a day 1 to 31
// comes back unchanged.
[[nodiscard]] QString dateLabel(const QString& text, bool year = false);

// "Completada", "En progreso" (for "in_progress" and "in-progress"),
// "Bloqueada", and "Pendiente" for any other status.
[[nodiscard]] QString statusLabel(const QString& status);

}  // namespace dravel
