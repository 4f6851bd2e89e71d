/*
 * Builds an order's invoice as a flat list of text lines, from the store heading down to the
 * closing thanks, then passes the list through flowLines to writePdf. The order of the push_back
 * calls is the order of the list. No sums are done here: amounts are read from the order's stored
 * fields and only formatted, so the totals must already be right on the order.
 */
#include "commerce/invoice_pdf.h"

#include "commerce/money.h"
#include "commerce/order_lifecycle.h"
#include "commerce/sale_facts.h"
#include "documents/pdf_writer.h"

namespace kovrin::backend {
namespace {

// Joins first and last name with a space only when both exist, so a lone last name gets no leading
// blank. With neither, the shipping address's full_name is used, and "Guest" when that is empty
// too.
std::string customerName(const Json& order) {
  const Json customer = order.value("customer", Json::object());
  std::string name = textField(customer, "first_name");
  if (!textField(customer, "last_name").empty()) {
    name += (name.empty() ? "" : " ") + textField(customer, "last_name");
  }
  if (name.empty()) {
    name = textField(order.value("shipping_address", Json::object()), "full_name");
  }
  return name.empty() ? "Guest" : name;
}

}  // namespace

std::string orderInvoicePdf(const Json& order, const SellerSettings& seller) {
  const std::string currency =
      textField(order, "currency").empty() ? "KES" : textField(order, "currency");
  // Formats every amount on the invoice in one currency: the order's own, or KES when it names
  // none.
  auto money = [&currency](money::Cents cents) { return money::formatMoney(cents, currency); };
  std::vector<PdfLine> lines;
  lines.push_back({seller.storeName.empty() ? "Your store" : seller.storeName, 18, true, {}});
  if (!seller.email.empty()) {
    lines.push_back({seller.email, 10, false, {}});
  }
  if (!seller.kraPin.empty()) {
    lines.push_back({"PIN: " + seller.kraPin, 10, false, {}});
  }
  lines.push_back({"", 10, false, {}});
  lines.push_back({"INVOICE " + textField(order, "order_number"), 16, true, {}});
  // Keeps the date part of the timestamp, so 2024-05-03T09:15:00Z prints as 2024-05-03. An empty
  // created_at stays empty, because substr from position 0 does not throw.
  lines.push_back({"Date: " + textField(order, "created_at").substr(0, 10), 10, false, {}});
  lines.push_back({"Payment: " + paymentStatusOf(order), 10, false, {}});
  lines.push_back({"", 10, false, {}});
  lines.push_back({"Bill to", 11, true, {}});
  lines.push_back({customerName(order), 10, false, {}});
  const Json customer = order.value("customer", Json::object());
  const Json shipping = order.value("shipping_address", Json::object());
  // Email and phone each fall back to the shipping address on their own, so one can come from the
  // customer and the other from the address. Entries that end up empty are skipped in the loop and
  // leave no blank line.
  for (const std::string& contact :
       {textField(customer, "email").empty() ? textField(shipping, "email")
                                             : textField(customer, "email"),
        textField(customer, "phone").empty() ? textField(shipping, "phone")
                                             : textField(customer, "phone"),
        textField(order, "tax_id").empty() ? std::string()
                                           : "PIN: " + textField(order, "tax_id")}) {
    if (!contact.empty()) {
      lines.push_back({contact, 10, false, {}});
    }
  }
  lines.push_back({"", 10, false, {}});
  lines.push_back({"Items", 11, true, "Amount"});
  for (const Json& item : order.value("items", Json::array())) {
    std::string title = textField(item, "title");
    // variant_name wins over variant_title. An item "Shirt" with the variant "Red" becomes "Shirt
    // (Red)".
    const std::string variant = textField(item, "variant_name").empty()
                                    ? textField(item, "variant_title")
                                    : textField(item, "variant_name");
    if (!variant.empty()) {
      title += " (" + variant + ")";
    }
    const long quantity = static_cast<long>(numberField(item, "quantity"));
    // The row's amount is the item's stored subtotal, not quantity times price worked out again.
    lines.push_back(
        {title + "  " + std::to_string(quantity) + " x " + money(centsField(item, "price")), 10,
         false, money(centsField(item, "subtotal"))});
  }
  lines.push_back({"", 10, false, {}});
  lines.push_back({"Subtotal", 10, false, money(centsField(order, "subtotal"))});
  const std::pair<const char*, const char*> optional[] = {{"Discount", "discount"},
                                                          {"Shipping", "shipping_cost"},
                                                          {"Tax", "tax"},
                                                          {"Transaction fee", "service_fee"},
                                                          {"Tip", "tip"}};
  // Rows of zero or less are left out, unlike Subtotal and Total, which are printed even at zero.
  // A discount is stored as a positive figure and gets its minus sign here. The field name is
  // wrapped in std::string so that the text is compared and not two pointers.
  for (const auto& [label, field] : optional) {
    const money::Cents cents = centsField(order, field);
    if (cents > 0) {
      lines.push_back(
          {label, 10, false, std::string(field) == "discount" ? "-" + money(cents) : money(cents)});
    }
  }
  lines.push_back({"Total", 12, true, money(centsField(order, "total"))});
  // The fiscal block appears only once the sync status is "synced"; with another status its three
  // fields are not printed.
  if (textField(order, "etims_sync_status") == "synced") {
    lines.push_back({"", 10, false, {}});
    lines.push_back({"KRA eTIMS Fiscal Data", 11, true, {}});
    lines.push_back({"CU Number: " + textField(order, "etims_cu_number"), 10, false, {}});
    lines.push_back({"Invoice Number: " + textField(order, "etims_invoice_number"), 10, false, {}});
    lines.push_back({"Verify: " + textField(order, "etims_qr_url"), 9, false, {}});
  }
  lines.push_back({"", 10, false, {}});
  lines.push_back({"Thank you for your business.", 10, false, {}});
  return writePdf(flowLines(lines), "Invoice " + textField(order, "order_number"));
}

}  // namespace kovrin::backend
