#pragma once

#include <optional>
#include <string>

namespace kovrin::backend {

// A span of shop days, both ends included.
struct DayRange {
  long first = 0;
  long last = 0;
  std::string label;
  long length() const { return last - first + 1; }
  bool contains(long day) const { return day >= first && day <= last; }
};

// The finance report's selection: a preset `period` ("today", "yesterday", "7d", "30d",
// "90d", "this_week", "last_week", "this_month", "last_month", "ytd") or a custom `start`
// and `end` (YYYY-MM-DD), compared with the period right before ("previous", the default),
// the same dates a year earlier ("year_ago") or nothing ("none"). 400 naming the parameter
// when it is none of these.
struct ReportSelection {
  DayRange range;
  std::optional<DayRange> compare;
  std::string compareKind = "previous";
  std::string fileStem;  // "30d" or "2026-03-01_to_2026-03-31"
};

ReportSelection reportSelection(const std::string& period, const std::string& start,
                                const std::string& end, const std::string& compare, long today);

}  // namespace kovrin::backend
