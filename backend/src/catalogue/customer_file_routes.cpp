/*
 * Moves customers in and out of the system as CSV through an export, an import and a preflight
 * that reports what an import would do. Both upload routes go through readImport, which rejects an
 * unusable file outright but records a bad row's problem on the row itself. The preflight then
 * counts rows inside a read, while the import merges each valid row into the customer with the
 * same e-mail, or a new one, inside a write. Export and import share the "|" separator for tags.
 */
#include <algorithm>
#include <map>
#include <set>

#include "catalogue/catalogue_routes.h"
#include "catalogue/csv.h"
#include "catalogue/customer_rules.h"
#include "catalogue/customers.h"
#include "catalogue/json_fields.h"

namespace kovrin::backend::catalogue {
namespace {

constexpr std::size_t kMaxImportBytes = 10 * 1024 * 1024;
constexpr std::size_t kMaxImportRows = 50000;

// Names as they look after readImport has normalised the header. A column outside this list is
// ignored, not refused.
const std::vector<std::string> kImportColumns = {
    "email",         "first_name", "last_name",      "phone",          "tags", "marketing_email",
    "marketing_sms", "language",   "address_line_1", "address_line_2", "city", "state",
    "postal_code",   "country",    "notes"};

// The sign is split off first because whole-number division would lose it for small amounts: -5
// gives "-0.05" and -1205 gives "-12.05".
std::string money(std::int64_t cents) {
  const std::string sign = cents < 0 ? "-" : "";
  const std::int64_t magnitude = cents < 0 ? -cents : cents;
  const std::int64_t fraction = magnitude % 100;
  return sign + std::to_string(magnitude / 100) + "." + (fraction < 10 ? "0" : "") +
         std::to_string(fraction);
}

// Takes the first address that is either named by default_address or flagged is_default. If none
// matches, the first in the list is used; without addresses the result is empty.
std::string defaultAddressField(const Json& customer, const char* field) {
  const Json addresses = customer.value("addresses", Json::array());
  if (!addresses.is_array() || addresses.empty()) {
    return "";
  }
  const std::string chosen = textOf(customer, "default_address");
  for (const auto& address : addresses) {
    if (textOf(address, "_id") == chosen || address.value("is_default", false) == true) {
      return textOf(address, field);
    }
  }
  return textOf(addresses[0], field);
}

std::string exportCsv(const std::vector<Json>& rows) {
  std::string csv = csvRow({"First Name", "Last Name", "Email", "Phone", "Tags", "Total Orders",
                            "Total Spent (KES)", "Email Subscribed", "SMS Subscribed", "City",
                            "Country", "KRA PIN", "Notes", "Created At"});
  for (const auto& customer : rows) {
    std::string tags;
    // Joins tags with "|", which importedFields splits on again. Entries that are not strings are
    // left out.
    for (const auto& tag : customer.value("customer_tags", Json::array())) {
      if (tag.is_string()) {
        tags += (tags.empty() ? "" : "|") + tag.get<std::string>();
      }
    }
    const Json consent = customer.value("marketing_consent", Json::object());
    // Only a stored true counts; a missing consent reads as "no".
    const bool sms = consent.is_object() && consent.value("sms", false) == true;
    // The values must stay in the order of the header row above, since nothing but position ties
    // them together.
    csv += csvRow(
        {textOf(customer, "first_name"), textOf(customer, "last_name"), textOf(customer, "email"),
         textOf(customer, "phone"), tags, std::to_string(customer.value("total_orders", 0)),
         money(customer.value("total_spent", std::int64_t{0})),
         emailSubscribed(customer) ? "yes" : "no", sms ? "yes" : "no",
         defaultAddressField(customer, "city"), defaultAddressField(customer, "country"),
         textOf(customer, "kra_pin"), textOf(customer, "notes"), textOf(customer, "created_at")});
  }
  return csv;
}

// One row of an import file, checked.
struct ImportRow {
  int line = 0;
  std::map<std::string, std::string> values;  // supported column -> trimmed cell
  // Empty for a valid row. Only the first problem found is kept.
  std::string error;
};

// An empty or unknown text gives no value. readImport uses that to refuse unknown words, and
// importedFields to leave consent untouched for an empty cell.
std::optional<bool> yesNo(const std::string& text) {
  const std::string value = lowerCase(trim(text));
  if (value == "true" || value == "yes" || value == "1") {
    return true;
  }
  if (value == "false" || value == "no" || value == "0") {
    return false;
  }
  return std::nullopt;
}

struct ImportFile {
  // Every header in file order, unsupported ones too, so the preflight can show what was found.
  std::vector<std::string> headers;
  std::vector<ImportRow> rows;
};

ImportFile readImport(const RequestContext& context) {
  const auto& request = context.request;
  if (!request.is_multipart_form_data() || !request.has_file("file")) {
    throw badRequest("file is required (send the CSV as the multipart field file)");
  }
  const std::string content = request.get_file_value("file").content;
  // Checked before parsing, so an oversized file is not split into records first.
  if (content.size() > kMaxImportBytes) {
    throw HttpError(413, "The file is larger than 10 MB", "payload_too_large");
  }
  std::vector<CsvRecord> records;
  // Turns the parser's error into a bad request that keeps the line number of the open quote.
  try {
    records = parseCsv(content);
  } catch (const CsvError& error) {
    throw badRequest(std::string("The file is not valid CSV: ") + error.what());
  }
  // Blank lines are not rows.
  records.erase(std::remove_if(records.begin(), records.end(),
                               [](const CsvRecord& record) {
                                 return std::all_of(
                                     record.cells.begin(), record.cells.end(),
                                     [](const std::string& cell) { return trim(cell).empty(); });
                               }),
                records.end());
  if (records.empty()) {
    throw badRequest("The file is empty");
  }
  // The header is not counted, so 50,001 records pass and 50,002 don't. The empty check above must
  // come first, since 0 - 1 would wrap around to a huge size.
  if (records.size() - 1 > kMaxImportRows) {
    throw HttpError(413, "The file has more than 50,000 rows", "too_many_rows");
  }
  ImportFile file;
  // Maps a cell position to its supported column, so the file's columns may come in any order.
  std::map<std::size_t, std::string> columnOf;
  for (std::size_t i = 0; i < records[0].cells.size(); ++i) {
    // "First Name" becomes first_name and is imported; "Email Subscribed" becomes
    // email_subscribed, which is not a supported column.
    std::string header = lowerCase(trim(records[0].cells[i]));
    std::replace(header.begin(), header.end(), ' ', '_');
    file.headers.push_back(header);
    if (std::find(kImportColumns.begin(), kImportColumns.end(), header) != kImportColumns.end()) {
      columnOf[i] = header;
    }
  }
  if (std::find(file.headers.begin(), file.headers.end(), "email") == file.headers.end()) {
    throw badRequest("The file has no email column");
  }
  for (std::size_t r = 1; r < records.size(); ++r) {
    ImportRow row;
    row.line = records[r].line;
    for (const auto& [index, column] : columnOf) {
      // A row shorter than the header gets empty texts for the missing cells; cells beyond the
      // header are ignored.
      row.values[column] = index < records[r].cells.size() ? trim(records[r].cells[index]) : "";
    }
    const std::string email = lowerCase(row.values["email"]);
    // Stored in lower case so that the preflight's set compares addresses in one form. The key is
    // present for every row, which the at("email") calls later depend on.
    row.values["email"] = email;
    if (email.empty()) {
      row.error = "email is missing";
    } else if (!isEmailAddress(email)) {
      row.error = "email \"" + email + "\" is not a valid e-mail address";
    }
    for (const char* flag : {"marketing_email", "marketing_sms"}) {
      // operator[] adds an empty entry when the file lacks the column, and an empty flag passes
      // the check below.
      const std::string& value = row.values[flag];
      if (row.error.empty() && !value.empty() && !yesNo(value)) {
        row.error =
            std::string(flag) + " must be true, false, yes, no, 1 or 0 (got \"" + value + "\")";
      }
    }
    file.rows.push_back(std::move(row));
  }
  return file;
}

// The customer fields an import row sets; empty cells leave a field alone.
Json importedFields(const ImportRow& row, const std::optional<Json>& existing,
                    const std::string& now) {
  // Starts from the whole stored customer, so fields the file doesn't mention survive the upsert.
  Json customer = existing ? *existing : Json{{"email", row.values.at("email")}};
  auto cell = [&](const char* column) {
    return row.values.count(column) ? row.values.at(column) : "";
  };
  // Pairs of file column and customer field; only language is stored under another name, locale.
  for (const auto& [column, field] :
       std::vector<std::pair<const char*, const char*>>{{"first_name", "first_name"},
                                                        {"last_name", "last_name"},
                                                        {"phone", "phone"},
                                                        {"language", "locale"},
                                                        {"notes", "notes"}}) {
    if (!cell(column).empty()) {
      customer[field] = cell(column);
    }
  }
  // Tags are added to the stored ones, never replaced: ["vip"] and a cell "vip|new" give ["vip",
  // "new"].
  Json tags = customer.value("customer_tags", Json::array());
  for (const auto& tag : splitList(cell("tags"), '|')) {
    if (std::find(tags.begin(), tags.end(), tag) == tags.end()) {
      tags.push_back(tag);
    }
  }
  customer["customer_tags"] = tags;
  Json consent = customer.value("marketing_consent", Json::object());
  for (const auto& [column, channel] : std::vector<std::pair<const char*, const char*>>{
           {"marketing_email", "email"}, {"marketing_sms", "sms"}}) {
    // A flag that is empty or absent leaves the stored consent and its source alone; an explicit
    // "no" is written as false.
    if (auto on = yesNo(cell(column))) {
      consent[channel] = *on;
      consent["source"] = "import";
    }
  }
  if (!consent.empty()) {
    customer["marketing_consent"] = consent;
    // Keeps the plain opt-in flag in step with the e-mail consent, as emailSubscribed falls back
    // to it when the consent has no e-mail value.
    if (consent.contains("email")) {
      customer["marketing_opt_in"] = consent["email"];
    }
  }
  // A state, country or second line alone is not enough to make an address.
  if (!cell("address_line_1").empty() || !cell("city").empty() || !cell("postal_code").empty()) {
    Json address = {{"address_line_1", cell("address_line_1")},
                    {"address_line_2", cell("address_line_2")},
                    {"city", cell("city")},
                    {"state", cell("state")},
                    {"postal_code", cell("postal_code")},
                    {"country", cell("country").empty() ? "Kenya" : cell("country")}};
    Json addresses = customer.value("addresses", Json::array());
    bool known = false;
    for (const auto& stored : addresses) {
      // The same first line and city mean the same address, compared exactly. Importing a file
      // twice therefore adds no copy, but a changed postal code alone doesn't update the stored
      // one either.
      known = known || (textOf(stored, "address_line_1") == cell("address_line_1") &&
                        textOf(stored, "city") == cell("city"));
    }
    if (!known) {
      // Only a customer's first address becomes the default, so an import doesn't replace an
      // existing choice.
      address["is_default"] = addresses.empty();
      addresses.push_back(address);
    }
    customer["addresses"] = addresses;
  }
  // Gets the stored customer as well as the merged one. An HttpError raised here makes the import
  // skip just this row.
  return normaliseCustomer(customer, existing, now);
}

}  // namespace

void registerCustomerFileRoutes(Api& api, Services& services) {
  const Access customers = Access::needs("view_customers");

  // The filters come from the query, and an absent one is passed on as empty. Rows are read inside
  // the session, but the CSV is built after it ends.
  api.post("/buyers/export", customers, [&services](RequestContext& context) {
    CustomerSelection selection;
    selection.segmentId = context.query("segment_id").value_or("");
    selection.search = searchFrom(context);
    selection.ids = splitList(context.query("ids").value_or(""));
    selection.tags = splitList(context.query("tags").value_or(""));
    auto rows = services.db.read([&](Session& session) {
      return selectCustomers(services, session, context.sellerId(), selection);
    });
    // The first ten characters of the ISO time are the date used in the file name.
    const std::string date = isoTime(services.clock.now()).substr(0, 10);
    context.response.status = 200;
    context.response.set_content(exportCsv(rows), "text/csv; charset=utf-8");
    context.response.set_header("Content-Disposition",
                                "attachment; filename=\"customers-" + date + ".csv\"");
    // Status, body and headers are already set on the response, so this answer holds no JSON.
    return Answer(RawResponse{});
  });

  api.post("/buyers/import/preflight", customers, [&services](RequestContext& context) {
    const ImportFile file = readImport(context);
    return Answer(services.db.read([&](Session& session) {
      // Starts with the e-mails already stored and grows as rows are counted, mirroring the
      // customers an import would create.
      std::set<std::string> known;
      for (const auto& customer : allCustomers(session, context.sellerId())) {
        known.insert(lowerCase(textOf(customer, "email")));
      }
      std::int64_t created = 0, updated = 0, invalid = 0;
      Json errors = Json::array();
      Json preview = Json::array();
      for (const auto& row : file.rows) {
        // The first five rows are shown even when invalid, which is why this comes before the
        // error check.
        if (preview.size() < 5) {
          Json shown = Json::object();
          for (const auto& [column, value] : row.values) {
            shown[column] = value;
          }
          preview.push_back(shown);
        }
        if (!row.error.empty()) {
          ++invalid;
          // Caps the messages at 50, while invalid keeps counting beyond that.
          if (errors.size() < 50) {
            errors.push_back({{"line", row.line}, {"message", row.error}});
          }
          continue;
        }
        // A second row with the same address updates the customer the first one made.
        if (known.insert(row.values.at("email")).second) {
          ++created;
        } else {
          ++updated;
        }
      }
      return Json{{"total_rows", file.rows.size()},
                  {"new", created},
                  {"updated", updated},
                  {"invalid", invalid},
                  {"sample_errors", errors},
                  {"preview_rows", preview},
                  {"columns", file.headers}};
    }));
  });

  api.post("/buyers/import", customers, [&services](RequestContext& context) {
    const ImportFile file = readImport(context);
    return Answer(services.db.write([&](Session& session) {
      const std::string seller = context.sellerId();
      const std::string now = isoTime(services.clock.now());
      // skipped covers rows that readImport marked as well as rows that fail while being merged or
      // stored.
      std::int64_t created = 0, updated = 0, skipped = 0;
      Json errors = Json::array();
      for (const auto& row : file.rows) {
        if (!row.error.empty()) {
          ++skipped;
          continue;
        }
        // Looked up again for each row inside the same session, so a repeated e-mail finds the
        // customer an earlier row created.
        auto existing = customerByEmail(session, seller, row.values.at("email"));
        // The catch sits inside the loop, so a refused row is skipped and the rows after it still
        // run. Errors of another type are not caught here and leave the write.
        try {
          Json customer = importedFields(row, existing, now);
          if (existing) {
            services.documents.upsert(session, seller, kCustomers, customer);
            ++updated;
          } else {
            // The id, status and source are set only for new customers; an update keeps the stored
            // ones.
            customer["_id"] = newObjectId();
            customer["status"] = "active";
            customer["source"] = "import";
            services.documents.upsert(session, seller, kCustomers, customer);
            ++created;
          }
        } catch (const HttpError& error) {
          ++skipped;
          if (errors.size() < 50) {
            errors.push_back({{"line", row.line}, {"message", error.error}});
          }
        }
      }
      return Json{
          {"created", created}, {"updated", updated}, {"skipped", skipped}, {"errors", errors}};
    }));
  });
}

}  // namespace kovrin::backend::catalogue
