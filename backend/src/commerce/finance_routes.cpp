/*
 * Registers the seller's finance endpoints: a summary of today and the last 30 days, the finance
 * report as JSON, CSV or PDF, the finance preferences, and the transaction ledger as pages or CSV.
 * Each route needs the view_analytics permission and works on the store given by
 * context.sellerId(). The report and its export both start from reportInputs, so the same query
 * covers the same range in either. Stored data is loaded inside a db.read or db.write callback;
 * the two exports build their file text after that callback has returned.
 */
#include <map>
#include <set>

#include "commerce/commerce_routes.h"
#include "commerce/daily_sales.h"
#include "commerce/finance_report.h"
#include "commerce/ledger.h"
#include "commerce/order_query.h"
#include "commerce/sale_facts.h"
#include "commerce/seller_settings.h"
#include "commerce/shop_calendar.h"
#include "commerce/text_format.h"
#include "documents/pdf_writer.h"

namespace kovrin::backend {
namespace {

constexpr const char* kPreferencesId = "preferences";

// Gathers what financeReport and reportRows need from one session. The settings come first because
// their timezone gives the offset, and the offset decides which calendar day counts as today.
ReportInputs reportInputs(Services& services, Session& session, const RequestContext& context) {
  const SellerSettings settings = readSellerSettings(services, session, context.sellerId());
  ReportInputs inputs;
  inputs.offsetMinutes = zoneOffsetMinutes(settings.timezone);
  inputs.currency = settings.currency;
  inputs.now = isoTime(services.clock.now());
  // Absent query parameters are passed on as empty strings. The last argument is the shop's own
  // day, so a period such as "today" turns over at the shop's midnight and not at midnight UTC.
  inputs.selection =
      reportSelection(context.query("period").value_or(""), context.query("start").value_or(""),
                      context.query("end").value_or(""), context.query("compare").value_or(""),
                      shopDay(services.clock.now(), inputs.offsetMinutes));
  // Both bounds stay empty to load orders of all dates: the unpaid balances reach back before the
  // selected period, and narrowing the query here would lose old debts from the report.
  inputs.orders = ordersBetween(session, context.sellerId(), "", "");
  inputs.invoices = allDocuments(session, context.sellerId(), "invoices");
  return inputs;
}

// Answers with a download: "attachment" makes a browser save the body instead of showing it. The
// name goes between the quotes as it is, so callers must pass one without quotes or line breaks.
void sendFile(RequestContext& context, const std::string& body, const std::string& type,
              const std::string& name) {
  context.response.set_header("Content-Disposition", "attachment; filename=\"" + name + "\"");
  context.response.set_content(body, type);
}

// Lays out the result of financeReport as text lines and hands them to the PDF writer. The report
// must hold "summary", "by_payment" and "daily", because reading a const Json with [] does not
// create a missing key.
std::string reportPdf(const Json& report) {
  const Json& summary = report["summary"];
  const std::string currency = report.value("currency", "KES");
  // A field absent from the summary prints as zero money instead of stopping the whole document.
  auto amount = [&](const char* field) {
    return money::formatMoney(summary.value(field, Json(0)).get<money::Cents>(), currency);
  };
  // Deductions get their minus sign here as text, so the summary has to hold discounts, refunds
  // and fees as positive cents; a negative value would show two signs.
  std::vector<PdfLine> lines = {
      {"Finance report", 18, true, {}},
      {report.value("range_label", "") + " (" + report.value("start", "") + " to " +
           report.value("end", "") + ")",
       10,
       false,
       {}},
      {"", 10, false, {}},
      {"Gross sales (paid orders)", 10, false, amount("gross_sales_cents")},
      {"Discounts", 10, false, "-" + amount("discounts_cents")},
      {"Refunds", 10, false, "-" + amount("refunds_cents")},
      {"Net sales", 10, true, amount("net_sales_cents")},
      {"Shipping", 10, false, amount("shipping_cents")},
      {"Tax", 10, false, amount("tax_cents")},
      {"Tips", 10, false, amount("tips_cents")},
      {"Payment provider fees", 10, false, "-" + amount("gateway_fees_cents")},
      {"Take-home", 12, true, amount("take_home_cents")},
      {"Orders: " + summary.value("orders", Json(0)).dump() +
           "    Items sold: " + summary.value("items_sold", Json(0)).dump(),
       10,
       false,
       {}},
      {"", 10, false, {}},
      {"Payment methods", 11, true, {}}};
  for (const auto& row : report["by_payment"]) {
    lines.push_back(
        {row.value("method", "") + " (" + row.value("orders", Json(0)).dump() + " orders)", 10,
         false,
         money::formatMoney(row.value("revenue_cents", Json(0)).get<money::Cents>(), currency)});
  }
  lines.push_back({"", 10, false, {}});
  lines.push_back({"Daily sales", 11, true, {}});
  for (const auto& day : report["daily"]) {
    lines.push_back(
        {day.value("date", ""), 9, false,
         money::formatMoney(day.value("total_cents", Json(0)).get<money::Cents>(), currency)});
  }
  return writePdf(flowLines(lines), "Finance report " + report.value("range_label", ""));
}

// Checks the body of a PATCH and returns just the fields it named, so that the others keep their
// stored values. The first unknown key or wrong value throws, and nothing is returned for the
// rest. Refusing unknown keys also keeps a client from setting "_id" through this route.
Json preferenceFields(const Json& body) {
  static const std::set<std::string> kPeriods = {
      "today",     "yesterday", "7d",         "30d",        "90d",
      "this_week", "last_week", "this_month", "last_month", "ytd"};
  static const std::set<std::string> kCompare = {"previous", "year_ago", "none"};
  Json fields = Json::object();
  for (const auto& [key, value] : body.items()) {
    if (key == "default_period") {
      if (!value.is_string() || kPeriods.count(value.get<std::string>()) == 0) {
        throw badRequest("default_period is not a report period (got " + value.dump() + ")");
      }
    } else if (key == "default_compare") {
      if (!value.is_string() || kCompare.count(value.get<std::string>()) == 0) {
        throw badRequest("default_compare must be previous, year_ago or none (got " + value.dump() +
                         ")");
      }
    } else if (key == "weekly_email" || key == "hide_amounts") {
      if (!value.is_boolean()) {
        throw badRequest(key + " must be true or false");
      }
    } else {
      throw badRequest("Unknown finance preference: " + key);
    }
    fields[key] = value;
  }
  return fields;
}

// Lays the stored values over the defaults, so the answer has all four preferences even when
// nothing is stored. Keys without a default, such as "_id", stay out. With only weekly_email
// stored as true, the answer is 30d, previous, true and false. A new preference needs a default
// here as well as a check in preferenceFields, or it would be saved but not shown.
Json publicPreferences(const std::optional<Json>& stored) {
  Json preferences = {{"default_period", "30d"},
                      {"default_compare", "previous"},
                      {"weekly_email", false},
                      {"hide_amounts", false}};
  if (stored) {
    for (const auto& [key, value] : stored->items()) {
      if (preferences.contains(key)) {
        preferences[key] = value;
      }
    }
  }
  return preferences;
}

}  // namespace

// The handlers keep a reference to services, which must therefore live as long as the api that
// calls them.
void registerFinanceRoutes(Api& api, Services& services) {
  const Access figures = Access::needs("view_analytics");

  api.get("/sellers/me/finance/summary", figures, [&services](RequestContext& context) -> Answer {
    return services.db.read([&](Session& session) {
      const SellerSettings settings = readSellerSettings(services, session, context.sellerId());
      const int offset = zoneOffsetMinutes(settings.timezone);
      const auto now = services.clock.now();
      const long today = shopDay(now, offset);
      // Card sales settle in one to two business days; the last two days are still on their
      // way.
      const std::string settling = isoTime(now - std::chrono::hours(48));
      // Today and the 29 days before it make the 30 days that dailySales is asked for below; the
      // two numbers have to change together.
      const std::vector<Json> orders =
          ordersBetween(session, context.sellerId(), dayStartIso(today - 29, offset), "");
      std::map<std::string, money::Cents> todayBy;
      money::Cents pending = 0;
      for (const Json& order : orders) {
        if (!isPaidSale(order)) {
          continue;
        }
        // Today's figures go by the day the order was created, the settlement figure below by the
        // time it was paid. A card order created three days ago and paid yesterday is therefore
        // missing from today's sales but counted as pending.
        if (shopDayOf(textField(order, "created_at"), offset) == today) {
          todayBy[saleMethod(order)] += centsField(order, "total");
        }
        const std::string paidAt = textField(order.value("payment", Json::object()), "paid_at");
        // The times are compared as text, which matches their order in time as long as paid_at has
        // the same ISO format that isoTime writes. An empty paid_at sorts before any time and so
        // does not count as pending.
        if (saleMethod(order) == "card" && paidAt >= settling) {
          // What is on its way is the total less the service fee: 100000 cents with a fee of 3500
          // add 96500.
          pending += centsField(order, "total") - centsField(order, "service_fee");
        }
      }
      const std::vector<money::Cents> daily = dailySales(orders, today, 30, offset);
      // Reading todayBy with [] gives zero for a method without sales today, so each amount is
      // present in the answer. The sparkline is in shillings, unlike the fields ending in _cents.
      return Json{{"currency", settings.currency},
                  {"today_mpesa_cents", todayBy["mpesa"]},
                  {"today_card_cents", todayBy["card"]},
                  {"today_cash_cents", todayBy["cash"]},
                  {"today_total_cents",
                   todayBy["mpesa"] + todayBy["card"] + todayBy["cash"] + todayBy["other"]},
                  {"pending_settlement_cents", pending},
                  {"payout_method_configured", settings.payoutConfigured},
                  {"sparkline", inShillings(daily)}};
    });
  });

  api.get("/sellers/me/finance/reports", figures, [&services](RequestContext& context) -> Answer {
    return services.db.read(
        [&](Session& session) { return financeReport(reportInputs(services, session, context)); });
  });

  api.get("/sellers/me/finance/reports/export", figures,
          [&services](RequestContext& context) -> Answer {
            const std::string format = context.query("format").value_or("csv");
            // Checked before the database is read, so a wrong format costs no loading of orders.
            // From here on the format can also serve as the file extension.
            if (format != "csv" && format != "pdf") {
              throw badRequest("format must be csv or pdf (got \"" + format + "\")");
            }
            // The inputs are returned by value, so the report is computed and rendered after the
            // read has ended.
            ReportInputs inputs = services.db.read(
                [&](Session& session) { return reportInputs(services, session, context); });
            const std::string name = "finance-report-" + inputs.selection.fileStem + "." + format;
            if (format == "pdf") {
              sendFile(context, reportPdf(financeReport(inputs)), "application/pdf", name);
            } else {
              // reportRows puts its heading first, so no heading is added here, unlike in the
              // transactions export.
              std::string csv;
              for (const auto& row : reportRows(inputs)) {
                csv += csvLine(row);
              }
              sendFile(context, csv, "text/csv; charset=utf-8", name);
            }
            // sendFile has already filled context.response, so there is no Json left to answer
            // with.
            return RawResponse{};
          });

  api.get("/sellers/me/finance/preferences", figures,
          [&services](RequestContext& context) -> Answer {
            // Before the first PATCH there is no stored document, and publicPreferences then
            // answers with the defaults.
            return publicPreferences(services.db.read([&](Session& session) {
              return services.documents.find(session, context.sellerId(), "finance_preferences",
                                             kPreferencesId);
            }));
          });

  api.patch("/sellers/me/finance/preferences", figures,
            [&services](RequestContext& context) -> Answer {
              // Runs before the write begins, so a refused body changes nothing.
              Json fields = preferenceFields(context.body());
              return publicPreferences(services.db.write([&](Session& session) {
                auto stored = services.documents.find(session, context.sellerId(),
                                                      "finance_preferences", kPreferencesId);
                // The fixed id keeps one preferences document per store: the first PATCH creates
                // it and later ones update it.
                Json merged = stored ? *stored : Json{{"_id", kPreferencesId}};
                // Only the keys sent are overwritten: with weekly_email stored as true, a body
                // holding just hide_amounts leaves weekly_email true.
                merged.update(fields);
                return std::optional<Json>(services.documents.upsert(
                    session, context.sellerId(), "finance_preferences", merged));
              }));
            });

  api.get("/sellers/me/transactions", figures, [&services](RequestContext& context) -> Answer {
    const int limit = context.queryInt("limit", 20, 1, 200);
    const int page = context.queryInt("page", 1, 1, 1000000);
    const std::string type = context.query("type").value_or("");
    // The whole filtered ledger is built for each page, because total and pages need the full
    // count.
    std::vector<Json> entries = services.db.read([&](Session& session) {
      return ledgerEntries(ordersBetween(session, context.sellerId(), "", ""), type);
    });
    const long total = static_cast<long>(entries.size());
    Json slice = Json::array();
    // Pages count from 1. With 45 entries and a limit of 20, page 3 runs from index 40 to 44 and
    // pages is (45 + 19) / 20 = 3. A page past the end gives an empty list, and an empty ledger
    // gives 0 pages.
    for (long i = static_cast<long>(page - 1) * limit;
         i < total && i < static_cast<long>(page) * limit; ++i) {
      slice.push_back(entries[static_cast<std::size_t>(i)]);
    }
    return Json{{"transactions", slice},
                {"total", total},
                {"page", page},
                {"limit", limit},
                {"pages", (total + limit - 1) / limit}};
  });

  api.get(
      "/sellers/me/transactions/export", figures, [&services](RequestContext& context) -> Answer {
        // Takes the same type filter as the list above but no paging: the file holds every
        // matching entry.
        const std::string type = context.query("type").value_or("");
        std::vector<Json> entries = services.db.read([&](Session& session) {
          return ledgerEntries(ordersBetween(session, context.sellerId(), "", ""), type);
        });
        // The heading and the cells below are matched by position alone, so a new column must be
        // added to both at the same place.
        std::string csv = csvLine({"Date", "Type", "Description", "Amount", "Currency", "Order"});
        for (const Json& entry : entries) {
          csv += csvLine({entry.value("date", ""), entry.value("type", ""),
                          entry.value("description", ""),
                          money::centsToDecimal(entry["amount_cents"].get<money::Cents>()),
                          entry.value("currency", "KES"), entry.value("order_number", "")});
        }
        sendFile(context, csv, "text/csv; charset=utf-8", "transactions.csv");
        return RawResponse{};
      });
}

}  // namespace kovrin::backend
