#include "app/models/base/iso8601.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QTime>

namespace dravel {

namespace {

constexpr std::int64_t kMsPerDay = 86'400'000;

// Year, month and day as days since 1970-01-01 in the proleptic Gregorian calendar.
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// The digits at [from, from + count) as a number, or -1 when one is not a digit.
int digitsAt(const QString& text, qsizetype from, int count) {
  const QChar* chars = text.constData();
  int value = 0;
  for (qsizetype i = from; i < from + count; ++i) {
    const char16_t c = chars[i].unicode();
    if (c < u'0' || c > u'9') return -1;
    value = value * 10 + (c - u'0');
  }
  return value;
}

// The form servers write, "2024-04-01T08:00:00.000Z" (with or without the
// milliseconds), read without the pattern: the same value the pattern
// gives, or none to let the pattern decide.
std::optional<std::int64_t> parseUtcStamp(const QString& text) {
  const qsizetype n = text.size();
  if ((n != 20 && n != 24) || text[4] != u'-' || text[7] != u'-' || text[10] != u'T' || text[13] != u':' ||
      text[16] != u':' || text[n - 1] != u'Z')
    return std::nullopt;
  const int year = digitsAt(text, 0, 4);
  const int month = digitsAt(text, 5, 2);
  const int day = digitsAt(text, 8, 2);
  const int hour = digitsAt(text, 11, 2);
  const int minute = digitsAt(text, 14, 2);
  const int second = digitsAt(text, 17, 2);
  int millis = 0;
  if (n == 24) {
    if (text[19] != u'.') return std::nullopt;
    millis = digitsAt(text, 20, 3);
  }
  if (year < 0 || month < 0 || day < 0 || hour < 0 || minute < 0 || second < 0 || millis < 0)
    return std::nullopt;
  if (!QDate::isValid(year, month, day) || hour > 23 || minute > 59 || second > 59) return std::nullopt;
  const std::int64_t days = daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
  return days * kMsPerDay + ((hour * 60 + minute) * 60 + second) * 1000LL + millis;
}

}  // namespace

std::optional<std::int64_t> parseIso8601Ms(const QString& text) {
  // Most stamps take the short way; whatever it declines goes through the pattern.
  if (const auto quick = parseUtcStamp(text)) return quick;
  static const QRegularExpression pattern(QStringLiteral(
      R"(^([+-]?\d{4,6})-?(\d\d)-?(\d\d))"
      R"((?:[Tt ](\d\d)(?::?(\d\d)(?::?(\d\d)(?:[.,](\d+))?)?)?)"
      R"(( ?[zZ]| ?([-+])(\d\d)(?::?(\d\d))?)?)?\z)"));  // \z: "$" would accept a final line feed
  const auto m = pattern.match(text);
  if (!m.hasMatch()) return std::nullopt;

  const int year = m.captured(1).toInt();
  const int month = m.captured(2).toInt();
  const int day = m.captured(3).toInt();
  const int hour = m.captured(4).isEmpty() ? 0 : m.captured(4).toInt();
  const int minute = m.captured(5).isEmpty() ? 0 : m.captured(5).toInt();
  const int second = m.captured(6).isEmpty() ? 0 : m.captured(6).toInt();
  const int millis = m.captured(7).isEmpty() ? 0 : (m.captured(7) + QStringLiteral("00")).left(3).toInt();

  if (!QDate::isValid(year, month, day)) return std::nullopt;
  if (hour > 23 || minute > 59 || second > 59) return std::nullopt;

  if (m.captured(8).isEmpty()) {
    const QDateTime local(QDate(year, month, day), QTime(hour, minute, second, millis), Qt::LocalTime);
    if (!local.isValid()) return std::nullopt;
    return local.toMSecsSinceEpoch();
  }

  std::int64_t offsetMinutes = 0;
  if (!m.captured(9).isEmpty()) {
    const int oh = m.captured(10).toInt();
    const int om = m.captured(11).isEmpty() ? 0 : m.captured(11).toInt();
    if (oh > 23 || om > 59) return std::nullopt;
    offsetMinutes = (oh * 60 + om) * (m.captured(9) == QLatin1String("-") ? -1 : 1);
  }
  const std::int64_t days = daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
  const std::int64_t ms = days * kMsPerDay + ((hour * 60 + minute) * 60 + second) * 1000LL + millis;
  return ms - offsetMinutes * 60'000;
}

QString formatIso8601UtcMs(std::int64_t ms) {
  return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(Qt::ISODateWithMs);
}

}  // namespace dravel
