/*
 * Renders a sale's public receipt as one self-contained HTML page, together with the content
 * security policy to serve it under. ReceiptHtml builds the sections from the order and seller
 * JSON, and document wraps them with the inline style sheet. Text from the data is escaped where
 * it enters the markup, since document inserts the body as it is. The policy allows the style
 * sheet by its hash, so kStyle, document and styleHash have to stay in step. isClientUuid tells
 * which ids have a form fit for a receipt link.
 */
#include "commerce/receipt_page.h"

#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <utility>
#include <vector>

#include "commerce/money.h"
#include "commerce/order_lifecycle.h"
#include "commerce/sale_facts.h"
#include "commerce/seller_settings.h"
#include "commerce/text_format.h"
#include "store/clock.h"

namespace kovrin::backend {
namespace {

// A narrow centred column that reads on a phone held in one hand and prints on A4.
constexpr const char* kStyle =
    "*{box-sizing:border-box}"
    "body{margin:0;background:#f3f3f1;color:#1d1d1b;"
    "font:16px/1.45 system-ui,-apple-system,'Segoe UI',Roboto,sans-serif}"
    "main{max-width:30rem;margin:0 auto;padding:1.5rem 1.25rem;background:#fff;min-height:100vh}"
    "header{text-align:center;margin-bottom:1.25rem}"
    "h1{font-size:1.35rem;margin:0 0 .35rem}"
    "h2{font-size:1rem;margin:1.5rem 0 .5rem}"
    "p{margin:.15rem 0}"
    ".muted{color:#5f5f5a;font-size:.9rem}"
    "dl{display:grid;grid-template-columns:auto 1fr;gap:.25rem 1rem;margin:0 0 1rem}"
    "dt{color:#5f5f5a}dd{margin:0;text-align:right;overflow-wrap:anywhere}"
    "h2.items{margin:0;padding-bottom:.35rem;border-bottom:1px solid #d8d8d3}"
    ".lines{list-style:none;margin:0;padding:0}"
    ".lines li{padding:.55rem 0;border-bottom:1px solid #ececea}"
    ".line-title{overflow-wrap:anywhere}"
    ".variant{color:#5f5f5a;font-size:.9rem}"
    ".amounts{display:flex;justify-content:space-between;gap:1rem;white-space:nowrap}"
    "table{width:100%;border-collapse:collapse}"
    "td{text-align:right;white-space:nowrap}td:first-child{text-align:left}"
    ".totals{margin-top:.75rem}.totals td{padding:.2rem 0}"
    ".totals .grand td{font-size:1.2rem;font-weight:700;padding-top:.5rem;"
    "border-top:2px solid #1d1d1b}"
    ".etims{margin-top:1.5rem;padding:1rem;border:1px solid #d8d8d3;border-radius:.5rem}"
    ".etims h2{margin-top:0}"
    ".mono{font-family:ui-monospace,Menlo,Consolas,monospace;overflow-wrap:anywhere}"
    ".notice{font-weight:600}"
    ".cancelled{color:#a3261b;font-weight:700;text-align:center}"
    "a{color:#0b5cad}"
    "footer{text-align:center;margin-top:1.5rem}";

// Fixed English names, so dates don't vary with the server's locale. Indexed from 0, so the month
// number less one.
constexpr std::array<const char*, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Upper case is left out on purpose of the test: each UUID then has a single accepted spelling.
bool isLowerHex(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}

bool isBase36(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z');
}

// Checks the 8-4-4-4-12 layout only; the digits that mark a UUID's version and variant are not
// looked at.
bool isCanonicalUuid(std::string_view text) {
  if (text.size() != 36) {
    return false;
  }
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool hyphenPlace = i == 8 || i == 13 || i == 18 || i == 23;
    if (hyphenPlace ? text[i] != '-' : !isLowerHex(text[i])) {
      return false;
    }
  }
  return true;
}

// Nine digits of time, a hyphen, then two random fragments of up to eight digits each;
// a tail of fewer than twelve random digits would be too easy to guess to serve publicly.
bool isTillMutationId(std::string_view text) {
  constexpr std::size_t kTimeDigits = 9;
  constexpr std::size_t kMinRandom = 12;
  constexpr std::size_t kMaxRandom = 16;
  // That is 22 to 26 characters in all. The length is tested first, so reading the character at
  // index 9 stays within the text.
  if (text.size() < kTimeDigits + 1 + kMinRandom || text.size() > kTimeDigits + 1 + kMaxRandom ||
      text[kTimeDigits] != '-') {
    return false;
  }
  return std::all_of(text.begin(), text.begin() + kTimeDigits, isBase36) &&
         std::all_of(text.begin() + kTimeDigits + 1, text.end(), isBase36);
}

// Standard base64 with padding. The buffer has room for four characters per started group of three
// bytes, plus the closing NUL that EVP_EncodeBlock writes: 32 bytes need 4 x 11 + 1 = 45. The
// returned count leaves the NUL out.
std::string base64(const unsigned char* bytes, int size) {
  std::vector<unsigned char> out(static_cast<std::size_t>(4 * ((size + 2) / 3) + 1));
  const int written = EVP_EncodeBlock(out.data(), bytes, size);
  return std::string(reinterpret_cast<const char*>(out.data()), static_cast<std::size_t>(written));
}

// Gives the quoted source expression that a content security policy expects for an inline style.
// The hash covers the exact bytes of kStyle, and a browser drops the style sheet if the page's
// differ by so much as a space.
std::string styleHash() {
  const std::string style = kStyle;
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int size = 0;
  if (EVP_Digest(style.data(), style.size(), digest.data(), &size, EVP_sha256(), nullptr) != 1) {
    throw std::runtime_error("cannot hash the receipt page's style sheet");
  }
  return "'sha256-" + base64(digest.data(), static_cast<int>(size)) + "'";
}

// Escapes the title but not the body, so callers must pass markup whose data is already escaped.
// kStyle stands directly between its tags, because any added whitespace would change the hash the
// browser computes. The robots tag asks search engines not to list the page.
std::string document(const std::string& title, const std::string& body) {
  return "<!doctype html><html lang=\"en\"><head><meta charset=\"utf-8\">"
         "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
         "<meta name=\"robots\" content=\"noindex\"><title>" +
         htmlEscape(title) + "</title><style>" + kStyle + "</style></head><body><main>" + body +
         "</main></body></html>";
}

std::string trimmedField(const Json& object, const char* field) {
  return trimmed(textField(object, field));
}

// "02 Jan 2027, 16:29" in the shop's time zone; empty for a missing or unreadable time.
std::string shopDateTime(const std::string& iso, int offsetMinutes) {
  using namespace std::chrono;
  auto parsed = parseIsoTime(iso);
  if (!parsed) {
    return {};
  }
  // The offset is added before the date is split off, so the day can change with it: 23:30 UTC at
  // +180 minutes is 02:30 the next day.
  const auto local = floor<minutes>(*parsed) + minutes(offsetMinutes);
  const auto day = floor<days>(local);
  const year_month_day date{day};
  const hh_mm_ss time{local - day};
  char text[32];
  std::snprintf(text, sizeof text, "%02u %s %d, %02d:%02d", static_cast<unsigned>(date.day()),
                kMonths[static_cast<unsigned>(date.month()) - 1], static_cast<int>(date.year()),
                static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()));
  return text;
}

// Falls back to the last eight characters of the id in upper case when the order has no number, so
// an id ending in "4e5f60ab" is shown as "4E5F60AB". A shorter id is used whole.
std::string orderReference(const Json& order) {
  const std::string number = trimmedField(order, "order_number");
  if (!number.empty()) {
    return number;
  }
  std::string id = textField(order, "_id");
  id = id.size() > 8 ? id.substr(id.size() - 8) : id;
  std::transform(id.begin(), id.end(), id.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return id;
}

// At most the first name: the link travels, so the page never shows more of the buyer.
std::string customerFirstName(const Json& order) {
  const Json customer = order.value("customer", Json::object());
  std::string name = trimmedField(customer, "first_name");
  if (name.empty()) {
    name = trimmedField(order.value("shipping_address", Json::object()), "full_name");
    // The placeholder that priceCart stores for a sale without a name; without this test the page
    // would greet a customer called "Walk-in".
    if (name == "Walk-in customer") {
      name.clear();
    }
  }
  // Cuts at the first blank whichever field the name came from, so a `first_name` holding several
  // words is shortened too.
  const std::size_t blank = name.find_first_of(" \t\r\n");
  return blank == std::string::npos ? name : name.substr(0, blank);
}

// A method without a label here is shown as stored; the caller escapes it.
std::string methodLabel(const std::string& method) {
  if (method == "cash") {
    return "Cash";
  }
  if (method == "mpesa") {
    return "M-Pesa";
  }
  if (method == "card") {
    return "Card";
  }
  return method;
}

// Works like methodLabel: an unknown status appears as it stands rather than being hidden.
std::string paymentStatusLabel(const std::string& status) {
  if (status == "paid") {
    return "Paid";
  }
  if (status == "pending") {
    return "Pending";
  }
  if (status == "failed") {
    return "Failed";
  }
  if (status == "refunded") {
    return "Refunded";
  }
  if (status == "partially_refunded") {
    return "Partially refunded";
  }
  return status;
}

// Whole quantities are shown without decimals, 2.0 as "2", and others in short form, 1.25 as
// "1.25". The 1e15 bound keeps the conversion to long long within range; larger values go through
// %g.
std::string quantityText(double quantity) {
  if (std::floor(quantity) == quantity && std::fabs(quantity) < 1e15) {
    return std::to_string(static_cast<long long>(quantity));
  }
  char text[32];
  std::snprintf(text, sizeof text, "%g", quantity);
  return text;
}

// Only a web address becomes a link; any other scheme would be a way to run something.
bool isWebAddress(const std::string& url) {
  const std::string lower = lowerCase(url.substr(0, 8));
  return lower.rfind("https://", 0) == 0 || lower.rfind("http://", 0) == 0;
}

// Holds its own order and seller and builds the page from them. The section methods are const and
// independent of each other; render alone fixes their order on the page.
class ReceiptHtml {
 public:
  ReceiptHtml(Json order, Json seller) : order_(std::move(order)), seller_(std::move(seller)) {
    currency_ = trimmedField(order, "currency");
    if (currency_.empty()) {
      currency_ = trimmedField(seller, "currency");
    }
    if (currency_.empty()) {
      currency_ = "KES";
    }
  }

  // The reference is worked out once, so the page title and the "Order" row agree.
  std::string render() const {
    const std::string reference = orderReference(order_);
    return document("Receipt " + reference,
                    header() + facts(reference) + lines() + totals() + etims() + footer());
  }

 private:
  // Returns text that is already escaped, so callers put it straight into markup. Inside this
  // class the name hides the namespace for plain calls, but `money::` still finds the namespace,
  // because functions are ignored in front of `::`.
  std::string money(money::Cents cents) const {
    return htmlEscape(money::formatMoney(cents, currency_));
  }

  // Shows the shop's name, or "Receipt" when it has none. Phone and PIN lines are left out when
  // empty.
  std::string header() const {
    std::string html = "<header><h1>";
    const std::string store = trimmedField(seller_, "store_name");
    html += htmlEscape(store.empty() ? "Receipt" : store) + "</h1>";
    const std::string phone = trimmedField(seller_, "phone");
    if (!phone.empty()) {
      html += "<p class=\"muted\">" + htmlEscape(phone) + "</p>";
    }
    const std::string pin = trimmedField(seller_, "tax_id");
    if (!pin.empty()) {
      html += "<p class=\"muted\">KRA PIN: " + htmlEscape(pin) + "</p>";
    }
    return html + "</header>";
  }

  std::string facts(const std::string& reference) const {
    std::string html;
    if (isCancelled(order_)) {
      html += "<p class=\"cancelled\">This sale was cancelled.</p>";
    }
    html += "<dl>";
    // Escapes label and value in one place, so the rows below can pass raw data.
    auto fact = [&html](const std::string& label, const std::string& value) {
      html += "<dt>" + htmlEscape(label) + "</dt><dd>" + htmlEscape(value) + "</dd>";
    };
    fact("Order", reference);
    // The stored time is shown in the seller's time zone; a missing or unreadable one drops the
    // row.
    const std::string date = shopDateTime(textField(order_, "created_at"),
                                          zoneOffsetMinutes(trimmedField(seller_, "timezone")));
    if (!date.empty()) {
      fact("Date", date);
    }
    const std::string customer = customerFirstName(order_);
    if (!customer.empty()) {
      fact("Customer", customer);
    }
    const Json payment = order_.value("payment", Json::object());
    const std::string method = trimmedField(payment, "method");
    if (!method.empty()) {
      fact("Payment", methodLabel(method));
    }
    fact("Status", paymentStatusLabel(paymentStatusOf(order_)));
    return html + "</dl>";
  }

  // Renders the items, skipping entries that are not objects rather than failing the whole
  // receipt.
  std::string lines() const {
    const Json items = order_.value("items", Json::array());
    std::string rows;
    if (items.is_array()) {
      for (const Json& item : items) {
        if (!item.is_object()) {
          continue;
        }
        const std::string title = trimmedField(item, "title");
        // Till sales store the name as `variant_name`, so it is the fallback when there is no
        // `variant_title`.
        std::string variant = trimmedField(item, "variant_title");
        if (variant.empty()) {
          variant = trimmedField(item, "variant_name");
        }
        // Only a missing or non-numeric quantity counts as 1; a stored 0 is shown as 0.
        const double quantity = item.contains("quantity") && item["quantity"].is_number()
                                    ? numberField(item, "quantity")
                                    : 1.0;
        const double price = numberField(item, "price");
        rows +=
            "<li><p class=\"line-title\">" + htmlEscape(title.empty() ? "Item" : title) + "</p>";
        if (!variant.empty()) {
          rows += "<p class=\"variant\">" + htmlEscape(variant) + "</p>";
        }
        // The line amount comes from the unrounded price times quantity, as in priceCart, not from
        // the rounded unit price shown beside it. The times sign is added outside htmlEscape,
        // which would otherwise turn its ampersand into text.
        rows += "<p class=\"amounts\"><span>" + htmlEscape(quantityText(quantity)) + " &times; " +
                money(money::toCents(price)) + "</span><span>" +
                money(money::toCents(price * quantity)) + "</span></p></li>";
      }
    }
    // Reached for a missing or empty list and for one with no usable entry.
    if (rows.empty()) {
      rows = "<li>No line items</li>";
    }
    return "<h2 class=\"items\">Items</h2><ul class=\"lines\">" + rows + "</ul>";
  }

  std::string totals() const {
    std::string rows;
    // Escapes the label only: `amount` must come from money(), which has escaped it already.
    auto row = [&rows](const std::string& label, const std::string& amount) {
      rows += "<tr><td>" + htmlEscape(label) + "</td><td>" + amount + "</td></tr>";
    };
    // As on the printed receipt: a zero amount has no row, the total always has one.
    if (const auto subtotal = centsField(order_, "subtotal"); subtotal != 0) {
      row("Subtotal", money(subtotal));
    }
    // The discount is stored as a positive amount, so the minus sign is added here.
    if (const auto discount = centsField(order_, "discount"); discount != 0) {
      row("Discount", "-" + money(discount));
    }
    if (const auto delivery = centsField(order_, "shipping_cost"); delivery != 0) {
      row("Delivery", money(delivery));
    }
    if (const auto tax = centsField(order_, "tax"); tax != 0) {
      row("Tax", money(tax));
    }
    if (const auto fees = centsField(order_, "service_fee"); fees != 0) {
      row("Fees", money(fees));
    }
    // The total is read from the order, not added up from the rows above.
    return "<table class=\"totals\"><tbody>" + rows + "<tr class=\"grand\"><td>TOTAL</td><td>" +
           money(centsField(order_, "total")) + "</td></tr></tbody></table>";
  }

  // Shows the tax details once the order has a CU number or a verification link; either is enough.
  // Until then the section says plainly that the receipt is provisional.
  std::string etims() const {
    const std::string cuNumber = trimmedField(order_, "etims_cu_number");
    const std::string url = trimmedField(order_, "etims_qr_url");
    std::string html = "<section class=\"etims\"><h2>KRA eTIMS</h2>";
    if (cuNumber.empty() && url.empty()) {
      return html +
             "<p class=\"notice\">PROVISIONAL RECEIPT - NOT A FISCAL RECEIPT</p>"
             "<p class=\"mono\">eTIMS: pending</p>"
             "<p class=\"muted\">The official KRA receipt appears on this page once the sale "
             "is fiscalised.</p></section>";
    }
    if (!cuNumber.empty()) {
      html += "<p class=\"mono\">CU Serial: " + htmlEscape(cuNumber) + "</p>";
    }
    const std::string invoice = trimmedField(order_, "etims_invoice_number");
    if (!invoice.empty()) {
      html += "<p class=\"mono\">KRA Invoice #: " + htmlEscape(invoice) + "</p>";
    }
    const std::string fiscalised = shopDateTime(
        textField(order_, "etims_synced_at"), zoneOffsetMinutes(trimmedField(seller_, "timezone")));
    if (!fiscalised.empty()) {
      html += "<p class=\"mono\">Fiscalized: " + htmlEscape(fiscalised) + "</p>";
    }
    // Passing the address test is not enough by itself: the link is escaped too, so a quote in it
    // cannot end the attribute.
    if (isWebAddress(url)) {
      html += "<p><a href=\"" + htmlEscape(url) +
              "\" rel=\"noreferrer noopener\">Verify on KRA portal</a></p>";
    }
    return html + "</section>";
  }

  std::string footer() const { return "<footer><p>Thank you!</p></footer>"; }

  Json order_;
  Json seller_;
  std::string currency_;
};

}  // namespace

// Accepts either form of id, a lower-case UUID or a till's own. It judges the shape alone and says
// nothing about whether such a sale exists.
bool isClientUuid(std::string_view text) {
  return isCanonicalUuid(text) || isTillMutationId(text);
}

// Anything but an object is replaced by an empty one, because the field lookups with defaults need
// an object. The page then shows its fallbacks, such as "Receipt" for the shop's name.
std::string renderReceiptPage(const Json& order, const Json& seller) {
  return ReceiptHtml(order.is_object() ? order : Json::object(),
                     seller.is_object() ? seller : Json::object())
      .render();
}

// Goes through document as well, so it carries the same style sheet and fits the same policy as a
// real receipt.
std::string receiptNotFoundPage() {
  return document("Receipt not found",
                  "<header><h1>Receipt not found</h1></header>"
                  "<p>Check that the link is complete, or ask the shop for a new receipt.</p>");
}

// Built on the first call and kept, since kStyle cannot change while the program runs. C++ makes
// the initialisation of a local static thread-safe, and if styleHash throws, the next call tries
// again. The policy permits just the hashed style sheet: no scripts, images, forms or framing by
// other pages.
const std::string& receiptPagePolicy() {
  static const std::string policy = "default-src 'none'; style-src " + styleHash() +
                                    "; base-uri 'none'; form-action 'none'; frame-ancestors 'none'";
  return policy;
}

}  // namespace kovrin::backend
