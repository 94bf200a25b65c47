#include "app/presentation/display_values.h"

#include <QRegularExpression>
#include <array>

namespace dravel {

namespace {

// A 64-bit number holds at most this many hexadecimal digits.
constexpr qsizetype kMaxHexDigits = 16;

constexpr std::array<const char*, 12> kShortMonths = {"ene", "feb", "mar", "abr", "may", "jun",
                                                      "jul", "ago", "sep", "oct", "nov", "dic"};

bool isHexDigits(const QString& text) {
  if (text.isEmpty() || text.size() > kMaxHexDigits) return false;
  for (const QChar c : text) {
    if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'))) return false;
  }
  return true;
}

}  // namespace

QColor parseColor(const std::optional<QString>& text) { return readColor(text, kFallbackColor); }

QColor readColor(const std::optional<QString>& text, QRgb fallback) {
  if (!text) return QColor::fromRgba(fallback);
  QString digits = *text;
  const qsizetype hash = digits.indexOf(u'#');
  if (hash >= 0) digits.remove(hash, 1);
  // Only bare digits: no sign, "0x" or blanks, which a number parser would let through.
  if (!isHexDigits(digits)) return QColor::fromRgba(fallback);
  const quint64 value = digits.toULongLong(nullptr, 16);
  return QColor::fromRgba(0xFF000000u | static_cast<QRgb>(value & 0xFFFFFFu));
}

QString dateLabel(const QString& text, bool year) {
  static const QRegularExpression leadingDate(QStringLiteral("^([0-9]{4})-([0-9]{2})-([0-9]{2})"));
  const QRegularExpressionMatch match = leadingDate.match(text);
  if (!match.hasMatch()) return text;
  const int month = match.captured(2).toInt();
  const int day = match.captured(3).toInt();
  if (month < 1 || month > 12 || day < 1 || day > 31) return text;
  QString label = QString::number(day) + u' ' + QString::fromLatin1(kShortMonths[month - 1]);
  if (year) label += u' ' + match.captured(1);
  return label;
}

QString statusLabel(const QString& status) {
  if (status == QLatin1String("completed")) return QStringLiteral("Completada");
  if (status == QLatin1String("in_progress") || status == QLatin1String("in-progress"))
    return QStringLiteral("En progreso");
  if (status == QLatin1String("blocked")) return QStringLiteral("Bloqueada");
  return QStringLiteral("Pendiente");
}

}  // namespace dravel
