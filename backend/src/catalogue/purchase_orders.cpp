/*
 * Turns a purchase order request into the record to store, and renders orders for the supplier's
 * page and for print. normalisePurchaseOrder reads from the body laid over the existing order and
 * writes checked values into a separate copy. It builds each line with normaliseLine, carries
 * received counts over, and ends with computeTotals, which needs the lines and the shipping cost
 * in place. It looks up documents through the caller's session but stores nothing, so saving is
 * left to the caller. The supplier view and the PDF show the totals as they stand in the order and
 * recompute nothing.
 */
#include "catalogue/purchase_orders.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "catalogue/json_fields.h"
#include "catalogue/locations.h"
#include "catalogue/product_record.h"
#include "documents/pdf_writer.h"

namespace kovrin::backend::catalogue {
namespace {

const std::vector<std::string> kStatuses = {"draft",
                                            "pending_supplier_approval",
                                            "supplier_accepted",
                                            "supplier_declined",
                                            "partially_received",
                                            "fulfilled",
                                            "closed_paid",
                                            "cancelled"};
const std::vector<std::string> kPaymentTerms = {"none", "due_on_receipt", "net_15", "net_30",
                                                "net_60"};
const std::vector<std::string> kCurrencies = {"KES", "USD", "EUR", "GBP",
                                              "UGX", "TZS", "ZAR", "NGN"};
const std::vector<std::string> kCarriers = {"",           "DHL", "FedEx",         "UPS",
                                            "Kenya Post", "G4S", "Fargo Courier", "Other"};

// Lists the allowed words for an error message. An empty word is shown as a pair of quotes, since
// otherwise the blank carrier would vanish from the list.
std::string joined(const std::vector<std::string>& words) {
  std::string text;
  for (const auto& word : words) {
    text += (text.empty() ? "" : ", ") + (word.empty() ? std::string("\"\"") : word);
  }
  return text;
}

// An absent field takes the fallback, but a present one must equal an allowed word exactly, case
// included: "usd" is refused as a currency.
std::string oneOf(const Json& body, const std::string& field,
                  const std::vector<std::string>& allowed, const std::string& fallback) {
  auto value = textField(body, field);
  if (!value) {
    return fallback;
  }
  if (std::find(allowed.begin(), allowed.end(), *value) == allowed.end()) {
    throw badRequest(field + " must be one of " + joined(allowed) + " (got \"" + *value + "\")");
  }
  return *value;
}

// Tests the shape 2025-03-04 and the ranges of month and day. The length comes first so that the
// fixed positions exist, and the digits come before std::stoi, which throws on text that holds no
// number.
bool isCalendarDate(const std::string& text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') {
    return false;
  }
  for (std::size_t i : {0u, 1u, 2u, 3u, 5u, 6u, 8u, 9u}) {
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) {
      return false;
    }
  }
  const int month = std::stoi(text.substr(5, 2));
  const int day = std::stoi(text.substr(8, 2));
  return month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

// Reduces a number to its digits, so "+12 (34) 5" becomes "12345". The unsigned char matters
// because std::isdigit is undefined for negative values, which bytes above 127 can be as plain
// char.
std::string digitsOnly(const std::string& text) {
  std::string digits;
  for (unsigned char c : text) {
    if (std::isdigit(c)) {
      digits += static_cast<char>(c);
    }
  }
  return digits;
}

// The line's received counts from the stored order, when the same product (and
// variant) was on it.
void keepReceivedCounts(Json& line, const Json& before, std::set<std::size_t>& used) {
  const Json lines = before.value("line_items", Json::array());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // An index in `used` has already given its counts to an earlier line. When a product stands on
    // two lines, the first new line takes the counts of the first stored one and the second those
    // of the second, so no count is carried over twice.
    if (used.count(i) || textOf(lines[i], "product_id") != textOf(line, "product_id") ||
        textOf(lines[i], "variant_id") != textOf(line, "variant_id")) {
      continue;
    }
    used.insert(i);
    for (const char* field : {"received_quantity", "damaged_quantity", "rejected_quantity"}) {
      // Replaces the zeros set by normaliseLine. A line that matches no stored one keeps them.
      line[field] = stockNumber(lines[i], field);
    }
    return;
  }
}

// Builds the stored line from scratch, so a request field that is not named here is dropped.
// `path` is the line's place in the body and starts each error text, which tells the client which
// line is wrong.
Json normaliseLine(Services& services, Session& session, const std::string& sellerId,
                   const Json& line, const std::string& path) {
  if (!line.is_object()) {
    throw badRequest(path + " must be an object (got " + shownValue(line) + ")");
  }
  const std::string productId = requiredText(line, "product_id", path);
  auto product = services.documents.find(session, sellerId, "products", productId);
  if (!product) {
    throw badRequest(path + ".product_id names no product of this store (got \"" + productId +
                     "\")");
  }
  Json out = {{"product_id", productId}};
  std::string title = trim(textField(line, "title", path).value_or(""));
  if (auto variantId = textField(line, "variant_id", path); variantId && !variantId->empty()) {
    const Json* variant = findVariant(*product, *variantId);
    if (!variant) {
      throw badRequest(path + ".variant_id names no variant of " + textOf(*product, "title") +
                       " (got \"" + *variantId + "\")");
    }
    out["variant_id"] = *variantId;
    out["variant_name"] = textOf(*variant, "name");
    // A typed title wins. Otherwise a variant line joins both names, so product "Shirt" with
    // variant "Red" gives "Shirt — Red", and a line without a variant takes the product title
    // below.
    if (title.empty()) {
      title = textOf(*product, "title") + " — " + textOf(*variant, "name");
    }
  }
  out["title"] = title.empty() ? textOf(*product, "title") : title;
  for (const char* field : {"sku", "supplier_sku", "image_url"}) {
    out[field] = trim(textField(line, field, path).value_or(""));
  }
  // A missing quantity becomes 0 and is then refused by the same test as a typed 0.
  const std::int64_t quantity = quantityField(line, "ordered_quantity", path).value_or(0);
  if (quantity <= 0) {
    throw badRequest(path + ".ordered_quantity must be 1 or more (got " + std::to_string(quantity) +
                     ")");
  }
  const double tax = numberField(line, "tax", path).value_or(0);
  if (tax < 0 || tax > 100) {
    throw badRequest(path + ".tax must be a percentage from 0 to 100 (got " + shownValue(tax) +
                     ")");
  }
  out["ordered_quantity"] = quantity;
  out["cost_price"] = centsField(line, "cost_price", path).value_or(0);
  out["tax"] = tax;
  // Received counts sent in the request are ignored. They start at 0 here, and on an update
  // keepReceivedCounts may fill them from the stored order.
  for (const char* field : {"received_quantity", "damaged_quantity", "rejected_quantity"}) {
    out[field] = 0;
  }
  return out;
}

// Works in whole cents and rounds tax line by line, so tax_amount is exactly the sum of the taxes
// inside the line totals. Three units at 1999 cents with 16 percent tax give a net of 5997, a tax
// of 959.52 rounded to 960, and a line total of 6957.
void computeTotals(Json& order) {
  std::int64_t subtotal = 0, tax = 0, units = 0;
  for (auto& line : order["line_items"]) {
    const std::int64_t quantity = stockNumber(line, "ordered_quantity");
    const std::int64_t net = quantity * stockNumber(line, "cost_price");
    const auto lineTax = static_cast<std::int64_t>(
        std::llround(static_cast<double>(net) * numberOf(line, "tax") / 100.0));
    line["total"] = net + lineTax;
    subtotal += net;
    tax += lineTax;
    units += quantity;
  }
  order["subtotal"] = subtotal;
  order["tax_amount"] = tax;
  // Shipping is added once and carries no tax here. It must already be in the order when this
  // runs.
  order["total"] = subtotal + tax + stockNumber(order, "shipping_cost");
  order["total_items"] = units;
}

}  // namespace

// A partially received order passes both this test and isSpendingPurchaseOrder, so it appears in
// the open count and in the spending at once. Drafts, declined and cancelled orders pass neither.
bool isActivePurchaseOrder(const std::string& status) {
  return status == "pending_supplier_approval" || status == "supplier_accepted" ||
         status == "partially_received";
}

bool isSpendingPurchaseOrder(const std::string& status) {
  return status == "partially_received" || status == "fulfilled" || status == "closed_paid";
}

// Values are read from `merged` and written to `order` field by field after their check. A body
// field that is not handled below therefore never reaches the record, while other stored fields,
// such as po_number, survive an update unchanged.
Json normalisePurchaseOrder(Services& services, Session& session, const std::string& sellerId,
                            const Json& body, const std::optional<Json>& existing) {
  Json order = existing ? *existing : Json::object();
  const Json merged = [&] {
    Json all = order;
    for (const auto& [key, value] : body.items()) {
      // The overlay is shallow: line_items in the body replaces the whole stored list instead of
      // being merged with it line by line.
      all[key] = value;
    }
    return all;
  }();

  const std::string supplierId = trim(textField(merged, "supplier_id").value_or(""));
  order["supplier_id"] = supplierId;
  std::optional<Json> supplier;
  if (!supplierId.empty()) {
    supplier = services.documents.find(session, sellerId, kSuppliers, supplierId);
    // An order may go without a supplier, but an id that is given must exist under this seller.
    if (!supplier) {
      throw badRequest("supplier_id names no supplier of this store (got \"" + supplierId + "\")");
    }
  }
  // Text from the body or the stored order wins, and the supplier's record only fills a blank.
  // Without a supplier the blank stays.
  auto fromSupplier = [&](const char* field, const char* supplierField) {
    std::string value = trim(textField(merged, field).value_or(""));
    if (value.empty() && supplier) {
      value = textOf(*supplier, supplierField);
    }
    order[field] = value;
  };
  fromSupplier("supplier_name", "company");
  fromSupplier("supplier_email", "email");
  fromSupplier("supplier_whatsapp", "whatsapp");
  order["supplier_whatsapp"] = digitsOnly(order["supplier_whatsapp"]);

  const std::string destinationId = trim(textField(merged, "destination_location_id").value_or(""));
  // With a location id, name and address are taken afresh from the location's record at each save,
  // and a typed name is ignored. Without one, the name is free text.
  if (!destinationId.empty()) {
    auto location = findLocation(services, session, sellerId, destinationId);
    if (!location) {
      throw badRequest("destination_location_id names no location of this store (got \"" +
                       destinationId + "\")");
    }
    order["destination_location_id"] = destinationId;
    order["destination_name"] = textOf(*location, "name");
    std::string address = textOf(*location, "address");
    // Address "12 Hill Road" and city "Nairobi" give "12 Hill Road, Nairobi". The comma is left
    // out when the address is empty.
    if (std::string city = textOf(*location, "city"); !city.empty()) {
      address += (address.empty() ? "" : ", ") + city;
    }
    order["destination_address"] = address;
  } else {
    order["destination_location_id"] = "";
    order["destination_name"] = trim(textField(merged, "destination_name").value_or(""));
  }

  order["payment_terms"] = oneOf(merged, "payment_terms", kPaymentTerms, "none");
  order["supplier_currency"] = oneOf(merged, "supplier_currency", kCurrencies, "KES");
  order["shipping_carrier"] = oneOf(merged, "shipping_carrier", kCarriers, "");
  // The status is compared with the list but not with the stored status, so whether an order may
  // go from one to the other is not decided here.
  order["status"] = oneOf(merged, "status", kStatuses, "draft");
  const std::string arrival = trim(textField(merged, "estimated_arrival").value_or(""));
  // A full timestamp passes too, because only its first ten characters are tested and kept:
  // "2025-03-04T08:00:00Z" is stored as "2025-03-04". A shorter text fails the length test in
  // isCalendarDate.
  if (!arrival.empty() && !isCalendarDate(arrival.substr(0, 10))) {
    throw badRequest("estimated_arrival must be a date as year-month-day (got \"" + arrival +
                     "\")");
  }
  order["estimated_arrival"] = arrival.substr(0, std::min<std::size_t>(arrival.size(), 10));
  for (const char* field : {"tracking_number", "reference_number", "tags"}) {
    order[field] = trim(textField(merged, field).value_or(""));
  }
  const std::string note = textField(merged, "note_to_supplier").value_or("");
  if (note.size() > 5000) {
    throw badRequest("note_to_supplier must be at most 5000 characters (got " +
                     std::to_string(note.size()) + ")");
  }
  order["note_to_supplier"] = note;
  order["shipping_cost"] = centsField(merged, "shipping_cost").value_or(0);
  order["tax_inclusive"] = boolField(merged, "tax_inclusive").value_or(true);

  const Json* lines = arrayField(merged, "line_items");
  // The list comes from `merged`, so an update without line_items runs the stored lines through
  // the same checks again, and fails if one of their products can no longer be found.
  if (!lines || lines->empty()) {
    throw badRequest("line_items must list at least one product");
  }
  Json checked = Json::array();
  std::set<std::size_t> used;
  for (std::size_t i = 0; i < lines->size(); ++i) {
    Json line = normaliseLine(services, session, sellerId, (*lines)[i], itemPath("line_items", i));
    if (existing) {
      keepReceivedCounts(line, *existing, used);
    }
    checked.push_back(std::move(line));
  }
  order["line_items"] = checked;
  computeTotals(order);
  // Neither field is copied from the body above, so these two lines matter when the stored order
  // itself carries them.
  order.erase("send_email_to_vendor");
  order.erase("purchase_order");
  return order;
}

// A single query returns at most 1000 orders, so figures built on this list cover no more than
// that.
std::vector<Json> supplierPurchaseOrders(Services& services, Session& session,
                                         const std::string& sellerId,
                                         const std::string& supplierId) {
  ListQuery query;
  query.equals["supplier_id"] = supplierId;
  query.limit = 1000;
  return services.documents.list(session, sellerId, kPurchaseOrders, query).items;
}

// Copies by a list of names, so a field added to orders later stays hidden until it is named here.
// The supplier's email, the tags, the product ids and the damaged and rejected counts are among
// what is held back. A field the order lacks is left out, not shown as null.
Json supplierView(const Json& order) {
  Json view = Json::object();
  for (const char* field : {"po_number",         "status",
                            "created_at",        "supplier_name",
                            "destination_name",  "destination_address",
                            "payment_terms",     "supplier_currency",
                            "estimated_arrival", "shipping_carrier",
                            "tracking_number",   "reference_number",
                            "note_to_supplier",  "shipping_cost",
                            "tax_inclusive",     "subtotal",
                            "tax_amount",        "total",
                            "total_items",       "decline_reason",
                            "accepted_at",       "declined_at"}) {
    if (order.contains(field)) {
      view[field] = order[field];
    }
  }
  Json lines = Json::array();
  for (const auto& line : order.value("line_items", Json::array())) {
    Json shown = Json::object();
    for (const char* field : {"title", "sku", "supplier_sku", "image_url", "ordered_quantity",
                              "cost_price", "tax", "total", "received_quantity"}) {
      if (line.contains(field)) {
        shown[field] = line[field];
      }
    }
    lines.push_back(std::move(shown));
  }
  view["line_items"] = lines;
  return view;
}

// Splits the amount into whole units and cents without floating point, and handles the sign apart
// so that division and remainder work on a positive number. For -1234567805 in KES the result is
// "KES -12,345,678.05", where the added zero keeps 5 cents from reading as 50.
std::string formatCents(std::int64_t cents, const std::string& currency) {
  const bool negative = cents < 0;
  const std::uint64_t magnitude = static_cast<std::uint64_t>(negative ? -cents : cents);
  std::string whole = std::to_string(magnitude / 100);
  // Commas go in from the right, so the positions still to come are not shifted: "12345678" gets
  // one at 5, then one at 2. Stopping at 0 keeps "123" from becoming ",123".
  for (int i = static_cast<int>(whole.size()) - 3; i > 0; i -= 3) {
    whole.insert(static_cast<std::size_t>(i), ",");
  }
  const std::uint64_t fraction = magnitude % 100;
  return currency + " " + (negative ? "-" : "") + whole + "." + (fraction < 10 ? "0" : "") +
         std::to_string(fraction);
}

// Lays out text from the top of the page down. `line` draws at the current height without moving,
// so several calls at different x positions share one row, and `next` then moves down.
std::string purchaseOrderPdf(const Json& order, const std::string& storeName) {
  const std::string currency = textOf(order, "supplier_currency", "KES");
  const std::string number = textOf(order, "po_number", "Purchase order");
  std::vector<std::vector<PdfText>> pages(1);
  double y = 790;
  auto line = [&](double x, const std::string& text, double size = 10, bool bold = false) {
    pages.back().push_back({x, y, size, bold, text});
  };
  auto next = [&](double step) {
    y -= step;
    // Below 60 a new page begins at the top height. `line` writes to pages.back(), so the text
    // that follows lands on it, and `pages` starts with one entry so that back() is valid from the
    // first call.
    if (y < 60) {
      pages.emplace_back();
      y = 790;
    }
  };

  line(50, storeName, 16, true);
  next(24);
  line(50, "Purchase order " + number, 13, true);
  next(18);
  line(50, "Supplier: " + textOf(order, "supplier_name", "-"));
  line(320, "Date: " + textOf(order, "created_at").substr(0, 10));
  next(14);
  line(50, "Ship to: " + textOf(order, "destination_name", "-"));
  line(320, "Status: " + textOf(order, "status", "draft"));
  next(14);
  if (std::string arrival = textOf(order, "estimated_arrival"); !arrival.empty()) {
    line(50, "Estimated arrival: " + arrival);
    next(14);
  }
  next(10);
  line(50, "Item", 10, true);
  line(330, "Qty", 10, true);
  line(380, "Unit cost", 10, true);
  line(470, "Line total", 10, true);
  next(16);
  for (const auto& item : order.value("line_items", Json::array())) {
    std::string title = textOf(item, "title");
    // Keeps the title left of the Qty column: one of 60 is cut to 45 plus three dots, 48 in all,
    // while one of exactly 48 stays whole.
    if (title.size() > 48) {
      title = title.substr(0, 45) + "...";
    }
    line(50, title);
    line(330, std::to_string(stockNumber(item, "ordered_quantity")));
    line(380, formatCents(stockNumber(item, "cost_price"), currency));
    line(470, formatCents(stockNumber(item, "total"), currency));
    next(14);
  }
  next(10);
  const std::pair<const char*, const char*> totals[] = {{"Subtotal", "subtotal"},
                                                        {"Tax", "tax_amount"},
                                                        {"Shipping", "shipping_cost"},
                                                        {"Total", "total"}};
  for (const auto& [label, field] : totals) {
    // `field` is a character pointer, so it is wrapped in std::string to compare the text and not
    // the address. The match puts the final row in bold.
    const bool last = std::string(field) == "total";
    line(380, label, 10, last);
    line(470, formatCents(stockNumber(order, field), currency), 10, last);
    next(14);
  }
  if (std::string note = textOf(order, "note_to_supplier"); !note.empty()) {
    next(10);
    line(50, "Note to supplier:", 10, true);
    next(14);
    // The note is cut every 90 without regard to words, so a length of 200 gives rows of 90, 90
    // and 20. substr stops at the end of the text, so the last row needs no case of its own.
    for (std::size_t start = 0; start < note.size(); start += 90) {
      line(50, note.substr(start, 90));
      next(14);
    }
  }
  return writePdf(pages, number);
}

}  // namespace kovrin::backend::catalogue
