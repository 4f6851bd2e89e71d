#pragma once

#include <string>
#include <vector>

#include "commerce/report_period.h"
#include "store/documents.h"

namespace kovrin::backend {

struct ReportInputs {
  std::vector<Json> orders;    // every order of the store but drafts
  std::vector<Json> invoices;  // every invoice of the store
  ReportSelection selection;
  int offsetMinutes = 180;
  std::string currency = "KES";
  std::string now;  // ISO 8601, for ageing the unpaid balances
};

// The finance report: summary, daily totals, breakdowns by location, payment method,
// channel and product, and the unpaid balances. Money in cents.
Json financeReport(const ReportInputs& inputs);

// What customers still owe, all dates: unpaid orders not billed on an invoice and sent
// invoices, with the credit sales (goods already handed over), the period's share, the
// largest items, the awaiting and overdue buckets and the ageing.
Json unpaidBalances(const ReportInputs& inputs);

// The paid sales of the report's range as rows for a spreadsheet, heading first.
std::vector<std::vector<std::string>> reportRows(const ReportInputs& inputs);

}  // namespace kovrin::backend
