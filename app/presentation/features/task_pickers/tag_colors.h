// How tags show their colour text, and the colours offered for new tags.
#pragma once

#include <QColor>
#include <QString>
#include <array>

namespace dravel {

// The tag manager's and the document filter's reading: violet when unreadable.
inline constexpr QRgb kTagManagerFallback = 0xFF8B5CF6;
// The tag picker's reading: grey when unreadable.
inline constexpr QRgb kTagPickerFallback = 0xFF737373;

[[nodiscard]] QColor tagColor(const QString& text);
[[nodiscard]] QColor tagPickerColor(const QString& text);

// The manager's palette, in its order.
inline const std::array<QString, 8> kTagManagerColors = {
    QStringLiteral("#ef4444"), QStringLiteral("#f97316"), QStringLiteral("#eab308"), QStringLiteral("#22c55e"),
    QStringLiteral("#06b6d4"), QStringLiteral("#3b82f6"), QStringLiteral("#8b5cf6"), QStringLiteral("#ec4899")};

// The colours a tag created from the picker takes one of at random.
inline const std::array<QString, 16> kInlineTagColors = {
    QStringLiteral("#ef4444"), QStringLiteral("#f97316"), QStringLiteral("#eab308"), QStringLiteral("#22c55e"),
    QStringLiteral("#06b6d4"), QStringLiteral("#3b82f6"), QStringLiteral("#8b5cf6"), QStringLiteral("#ec4899"),
    QStringLiteral("#f43f5e"), QStringLiteral("#d946ef"), QStringLiteral("#14b8a6"), QStringLiteral("#84cc16"),
    QStringLiteral("#a855f7"), QStringLiteral("#0ea5e9"), QStringLiteral("#f59e0b"), QStringLiteral("#6366f1")};

}  // namespace dravel
