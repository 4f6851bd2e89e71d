/*
 * Turns a request body and the stored record, if there is one, into the full product, customer or
 * supplier record to store, or throws. Products and customers are normalised first, given their id
 * when new, and only then compared with the store's other records, because those comparisons read
 * the record's own id. Suppliers are checked field by field and need no session. The finished
 * record goes back to the caller, which has to save it.
 */
#include "catalogue/table_checks.h"

#include <algorithm>
#include <cctype>

#include "catalogue/collections.h"
#include "catalogue/customer_facts.h"
#include "catalogue/customer_rules.h"
#include "catalogue/customers.h"
#include "catalogue/json_fields.h"
#include "catalogue/locations.h"
#include "catalogue/product_query.h"
#include "catalogue/product_rules.h"
#include "http/http_error.h"

namespace kovrin::backend::catalogue {
namespace {

// Supplier fields that need no more than trimming in the loop. Company and whatsapp are left out
// because checkedSupplier holds them to rules of their own.
const char* kSupplierTexts[] = {"contact_name", "email", "phone",       "address",
                                "apartment",    "city",  "postal_code", "country_region"};

// Barcodes are unique within a store: a scan at the till must find one product.
void refuseTakenBarcodes(Session& session, const std::string& sellerId, const Json& product) {
  for (const auto& [field, barcode] : productBarcodes(product)) {
    // The lookup is given the product's own id, so `_id` must be set on a new product before this
    // runs.
    if (auto owner = productWithBarcode(session, sellerId, barcode, textOf(product, "_id"))) {
      throw HttpError(409, field + " " + barcode + " is already used by another product",
                      "duplicate_barcode", "Product " + *owner + " has this barcode");
    }
  }
}

// The id comparison lets a customer be saved again with an unchanged email; only a match under a
// different id gives the 409.
void refuseTakenEmail(Session& session, const std::string& sellerId, const Json& customer) {
  if (auto other = customerByEmail(session, sellerId, textOf(customer, "email"));
      other && textOf(*other, "_id") != textOf(customer, "_id")) {
    throw HttpError(409,
                    "A customer with the email " + textOf(customer, "email") + " already exists",
                    "duplicate_email", "Customer " + textOf(*other, "_id"));
  }
}

// The link may stay as it is or be dropped by the buying store; a new one takes the other
// store's consent.
std::string supplierLink(const Json& body, const std::optional<Json>& existing) {
  const std::string stored = existing ? textOf(*existing, "kovrin_account_id") : "";
  auto wanted = textField(body, "kovrin_account_id");
  // When the body yields no text, a key that is present all the same clears the link, while an
  // absent key keeps the stored one.
  if (!wanted) {
    return body.contains("kovrin_account_id") ? "" : stored;
  }
  const std::string account = trim(*wanted);
  if (!account.empty() && account != stored) {
    throw HttpError(400,
                    "kovrin_account_id \"" + account +
                        "\" cannot be set directly: link the supplier with the link code its "
                        "store issued (POST /suppliers/{id}/link)",
                    "supplier_link_needs_consent");
  }
  return account;
}

}  // namespace

Json checkedProduct(Services& services, Session& session, const std::string& sellerId,
                    const Json& body, const std::optional<Json>& existing,
                    const std::string& newId) {
  Json product = normaliseProduct(body, existing, [&](const std::string& locationId) {
    return findLocation(services, session, sellerId, locationId);
  });
  // Written after normalising, so a seller_id in the body cannot decide which store the product
  // belongs to.
  product["seller_id"] = sellerId;
  if (!existing) {
    product["_id"] = newId;
    for (const char* figure : {"sold_count", "view_count", "wishlist_count"}) {
      product[figure] = 0;
    }
  }
  refuseTakenBarcodes(session, sellerId, product);
  // Through REST or a till's push alike, a product picks only its store's manual
  // collections.
  return checkedCollectionIds(services, session, sellerId, std::move(product), existing);
}

Json checkedCustomer(Services& services, Session& session, const std::string& sellerId,
                     const Json& body, const std::optional<Json>& existing,
                     const std::string& newId) {
  Json customer = normaliseCustomer(body, existing, isoTime(services.clock.now()));
  if (!existing) {
    customer["_id"] = newId;
    customer["status"] = textOf(customer, "status", "active");
  }
  refuseTakenEmail(session, sellerId, customer);
  return customer;
}

Json checkedSupplier(const Json& body, const std::optional<Json>& existing,
                     const std::string& newId) {
  const bool creating = !existing;
  // An update starts from the whole stored record, so fields the body leaves out keep their
  // values.
  Json supplier = existing ? *existing : Json{{"_id", newId}};
  if (creating || body.contains("company")) {
    supplier["company"] = requiredTextUpTo(body, "company", 200);
  }
  for (const char* field : kSupplierTexts) {
    if (auto text = textField(body, field)) {
      supplier[field] = trim(*text);
    } else if (creating) {
      supplier[field] = "";
    }
  }
  // Runs after the loop above, so it lowers the text that was already trimmed.
  if (body.contains("email")) {
    supplier["email"] = lowerCase(textOf(supplier, "email"));
  }
  if (auto whatsapp = textField(body, "whatsapp")) {
    const std::string digits = trim(*whatsapp);
    const bool allDigits =
        std::all_of(digits.begin(), digits.end(), [](unsigned char c) { return std::isdigit(c); });
    // Empty text passes and clears the number. Otherwise 9 digits, 13 digits or a leading plus
    // sign are refused.
    if (!digits.empty() && (!allDigits || digits.size() < 10 || digits.size() > 12)) {
      throw badRequest("whatsapp must be 10 to 12 digits, country code first (got \"" + *whatsapp +
                       "\")");
    }
    supplier["whatsapp"] = digits;
  } else if (creating) {
    supplier["whatsapp"] = "";
  }
  supplier["kovrin_account_id"] = supplierLink(body, existing);
  return supplier;
}

}  // namespace kovrin::backend::catalogue
