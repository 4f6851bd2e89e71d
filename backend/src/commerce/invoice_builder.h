#pragma once

#include <optional>
#include <string>

#include "app/services.h"
#include "commerce/money.h"
#include "commerce/text_format.h"
#include "http/api.h"

namespace kovrin::backend {

// The stored invoice for a create or edit body (POST and PUT /invoices): customer,
// lines, billed orders, discount, VAT, terms and store credit, totalled. `existing` is the
// draft being edited. 400 naming the first wrong field; 409 for an order that is paid,
// cancelled or on another invoice.
Json invoiceFrom(Services& services, Session& session, const RequestContext& context,
                 const Json& body, const std::optional<Json>& existing);

// The store's customer with this e-mail (any case) or, failing that, this phone number
// (compared by its digits, "07..." as "2547..."), or nothing.
std::optional<std::string> matchingCustomer(Session& session, const std::string& sellerId,
                                            const std::string& email, const std::string& phone);
// Adds the buyer of an invoice (its `customer`: name, email, phone, kra_pin, address) to the
// store's customers; returns the new customer's `_id`. 400 as for a customer made by hand.
std::string addInvoiceBuyer(Services& services, Session& session, const std::string& sellerId,
                            const Json& customer);

// Orders on an invoice point back at it (`invoice_id`), so that no second invoice bills
// them; null sets them free again.
void linkOrders(Services& services, Session& session, const std::string& sellerId,
                const Json& orderIds, const Json& invoiceId);

// A customer's store credit in cents (KES), and a move of it, kept in the customer's own
// credit history.
money::Cents creditOf(const Json& customer);
void moveCredit(Services& services, Session& session, const std::string& sellerId,
                const std::string& customerId, money::Cents cents, const std::string& reason,
                const std::string& author);

}  // namespace kovrin::backend
