#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace kovrin::backend {

// Calendar days in the shop's time zone, numbered from 1970-01-01, so that "today" and a
// sale's day are the shop's, not UTC's (a sale at 01:30 in Nairobi belongs to that day).

long shopDay(std::chrono::system_clock::time_point time, int offsetMinutes);
// The shop day of an ISO 8601 time; nothing when the text is not one.
std::optional<long> shopDayOf(const std::string& iso, int offsetMinutes);
// The hour (0-23) of an ISO 8601 time in the shop's zone.
int shopHourOf(const std::string& iso, int offsetMinutes);
// The UTC instant at which a shop day begins, as stored times are written.
std::string dayStartIso(long day, int offsetMinutes);
// "2026-03-04"; and back (nothing unless the text is such a date).
std::string dayText(long day);
std::optional<long> parseDayText(const std::string& text);

struct CivilDate {
  int year;
  int month;  // 1-12
  int day;    // 1-31
};
CivilDate civilDate(long day);
long dayNumber(int year, int month, int day);
// 0 for Monday through 6 for Sunday.
int weekday(long day);

}  // namespace kovrin::backend
