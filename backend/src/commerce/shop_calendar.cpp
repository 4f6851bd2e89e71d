/*
 * Converts between instants, shop day numbers and civil dates. An instant is first shifted by the
 * shop's offset and then split into days, so the arithmetic after that needs no time zone;
 * dayStartIso undoes the shift. Day numbers are plain integers with 1970-01-01 as 0, so callers
 * can add and subtract days directly, and civilDate is the inverse of dayNumber for real dates.
 */
#include "commerce/shop_calendar.h"

#include <cstdio>

#include "store/clock.h"

namespace kovrin::backend {
namespace {

constexpr long long kMillisPerDay = 86400000LL;

long long floorDiv(long long a, long long b) {
  // C++ division rounds towards zero; this rounds down, so one millisecond before 1970 falls on
  // day -1 and not on day 0.
  return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

long long localMillis(std::chrono::system_clock::time_point time, int offsetMinutes) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count() +
         static_cast<long long>(offsetMinutes) * 60000LL;
}

}  // namespace

long shopDay(std::chrono::system_clock::time_point time, int offsetMinutes) {
  return static_cast<long>(floorDiv(localMillis(time, offsetMinutes), kMillisPerDay));
}

std::optional<long> shopDayOf(const std::string& iso, int offsetMinutes) {
  auto time = parseIsoTime(iso);
  if (!time) {
    return std::nullopt;
  }
  return shopDay(*time, offsetMinutes);
}

int shopHourOf(const std::string& iso, int offsetMinutes) {
  auto time = parseIsoTime(iso);
  if (!time) {
    // An unreadable time answers 0, the same as the hour after midnight.
    return 0;
  }
  const long long millis = localMillis(*time, offsetMinutes);
  // Whole days are taken off and the rest is counted in hours: 22:30 UTC with offset 180 is 01:30
  // the next day, so hour 1.
  return static_cast<int>(
      floorDiv(millis - floorDiv(millis, kMillisPerDay) * kMillisPerDay, 3600000LL));
}

std::string dayStartIso(long day, int offsetMinutes) {
  // Day 0 with offset 180 begins at 21:00 UTC on 1969-12-31.
  const long long millis = day * kMillisPerDay - static_cast<long long>(offsetMinutes) * 60000LL;
  return isoTime(std::chrono::system_clock::time_point(std::chrono::milliseconds(millis)));
}

// Days from and to civil dates: the proleptic Gregorian calendar (H. Hinnant's algorithms).
long dayNumber(int year, int month, int day) {
  // Years run from March here, so January and February belong to the year before and a leap day
  // comes last.
  year -= month <= 2 ? 1 : 0;
  const long era = (year >= 0 ? year : year - 399) / 400;
  const long yearOfEra = year - era * 400;
  const long dayOfYear = (153L * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const long dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  // An era of 400 years has 146097 days, and 719468 days lie between 0000-03-01 and 1970-01-01;
  // civilDate adds the same number back.
  return era * 146097 + dayOfEra - 719468;
}

CivilDate civilDate(long day) {
  day += 719468;
  const long era = (day >= 0 ? day : day - 146096) / 146097;
  const long dayOfEra = day - era * 146097;
  const long yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const long monthIndex = (5 * dayOfYear + 2) / 153;
  const int dayOfMonth = static_cast<int>(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
  // Index 0 is March, so 10 and 11 are January and February, for which the year below moves on by
  // one.
  const int month = static_cast<int>(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
  const int year = static_cast<int>(yearOfEra + era * 400 + (month <= 2 ? 1 : 0));
  return {year, month, dayOfMonth};
}

int weekday(long day) {
  // 1970-01-01 was a Thursday.
  return static_cast<int>(((day % 7) + 7 + 3) % 7);
}

std::string dayText(long day) {
  const CivilDate date = civilDate(day);
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year, date.month, date.day);
  return text;
}

std::optional<long> parseDayText(const std::string& text) {
  int year = 0;
  int month = 0;
  int day = 0;
  int used = 0;
  // %n reports how many characters were read, so 2026-3-4 fails on its length and a text with
  // unread characters at the end fails on used.
  if (text.size() != 10 ||
      std::sscanf(text.c_str(), "%4d-%2d-%2d%n", &year, &month, &day, &used) != 3 || used != 10 ||
      month < 1 || month > 12 || day < 1 || day > 31) {
    return std::nullopt;
  }
  const long number = dayNumber(year, month, day);
  const CivilDate back = civilDate(number);
  // dayNumber carries surplus days into the next month, 30 February 2026 becoming 2 March, so a
  // changed month or day shows that the date does not exist.
  if (back.month != month || back.day != day) {
    return std::nullopt;  // 2026-02-30 and the like
  }
  return number;
}

}  // namespace kovrin::backend
