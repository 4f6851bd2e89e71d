/*
 * Turns the report's query parameters into day ranges, working on day numbers with both ends
 * included. A custom start and end take priority over a named preset. The chosen range then fixes
 * the comparison range, so it must be settled first. The current day comes from the caller;
 * nothing here reads a clock.
 */
#include "commerce/report_period.h"

#include <algorithm>

#include "commerce/shop_calendar.h"
#include "http/http_error.h"

namespace kovrin::backend {
namespace {

constexpr long kLongestRange = 3 * 366;

long monthStart(long day) {
  const CivilDate date = civilDate(day);
  return dayNumber(date.year, date.month, 1);
}

DayRange preset(const std::string& period, long today) {
  // weekday counts Monday as 0, so on a Wednesday this is today - 2 and on a Monday today itself.
  const long monday = today - weekday(today);
  const CivilDate date = civilDate(today);
  if (period == "today") {
    return {today, today, "Today"};
  }
  if (period == "yesterday") {
    return {today - 1, today - 1, "Yesterday"};
  }
  if (period == "7d") {
    return {today - 6, today, "Last 7 days"};
  }
  if (period == "30d") {
    return {today - 29, today, "Last 30 days"};
  }
  if (period == "90d") {
    return {today - 89, today, "Last 90 days"};
  }
  if (period == "this_week") {
    return {monday, today, "This week"};
  }
  if (period == "last_week") {
    return {monday - 7, monday - 1, "Last week"};
  }
  if (period == "this_month") {
    return {monthStart(today), today, "This month"};
  }
  if (period == "last_month") {
    // The day before this month's first lies in last month: from 15 March 2026 it is 28 February,
    // whose month starts on 1 February.
    const long first = monthStart(monthStart(today) - 1);
    return {first, monthStart(today) - 1, "Last month"};
  }
  if (period == "ytd") {
    return {dayNumber(date.year, 1, 1), today, "Year to date"};
  }
  throw badRequest(
      "period must be today, yesterday, 7d, 30d, 90d, this_week, last_week, "
      "this_month, last_month or ytd (got \"" +
      period + "\")");
}

// The same calendar day a year earlier; 29 February becomes 28 February.
long yearEarlier(long day) {
  CivilDate date = civilDate(day);
  const long candidate = dayNumber(date.year - 1, date.month, date.day);
  // For 29 February 2024 the candidate is day 29 of February 2023, which dayNumber carries on to 1
  // March; the changed month gives it away.
  if (civilDate(candidate).month != date.month) {
    return dayNumber(date.year - 1, date.month, 28);
  }
  return candidate;
}

}  // namespace

ReportSelection reportSelection(const std::string& period, const std::string& start,
                                const std::string& end, const std::string& compare, long today) {
  ReportSelection selection;
  // One of the two is enough to choose a custom range: period is then ignored, and the one left
  // empty fails to parse and is refused.
  if (!start.empty() || !end.empty()) {
    auto first = parseDayText(start);
    auto last = parseDayText(end);
    if (!first) {
      throw badRequest("start must be a date written YYYY-MM-DD (got \"" + start + "\")");
    }
    if (!last) {
      throw badRequest("end must be a date written YYYY-MM-DD (got \"" + end + "\")");
    }
    if (*last < *first) {
      throw badRequest("end (" + end + ") is before start (" + start + ")");
    }
    if (*last - *first + 1 > kLongestRange) {
      throw badRequest("The range from " + start + " to " + end + " is longer than three years");
    }
    selection.range = {*first, *last, start + " – " + end};
    selection.fileStem = start + "_to_" + end;
  } else {
    const std::string chosen = period.empty() ? "30d" : period;
    selection.range = preset(chosen, today);
    selection.fileStem = chosen;
  }

  selection.compareKind = compare.empty() ? "previous" : compare;
  const DayRange& range = selection.range;
  if (selection.compareKind == "previous") {
    // Same length, ending the day before the range: 1 to 31 March 2026 (31 days) is compared with
    // 29 January to 28 February.
    selection.compare = DayRange{range.first - range.length(), range.first - 1, "Previous period"};
  } else if (selection.compareKind == "year_ago") {
    // The ends move separately, so the lengths can differ: 1 to 29 February 2024 is compared with
    // 1 to 28 February 2023.
    selection.compare =
        DayRange{yearEarlier(range.first), yearEarlier(range.last), "Same period last year"};
  } else if (selection.compareKind != "none") {
    throw badRequest("compare must be previous, year_ago or none (got \"" + compare + "\")");
  }
  return selection;
}

}  // namespace kovrin::backend
