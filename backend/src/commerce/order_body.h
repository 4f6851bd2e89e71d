#pragma once

#include <string>

#include "app/services.h"

namespace kovrin::backend {

// The order record for the body the create-order screen sends (POST /orders/seller and
// PUT /orders/{id}/draft): lines with the seller's own prices and discounts, the customer
// as name, e-mail and phone, the address, buyer KRA PIN, discount and shipping objects,
// notes, tags, location, `client_uuid`, and `payment_due_later` or `status` "draft".
// `draft_id` (the draft a create completes) is checked to be a text and left to the route.
// A field the screen never sends, at the top or in a line, is refused by name. Amounts
// are left for checkOrderAmounts to total. 400 naming the first wrong field.
Json orderFromCreateBody(Services& services, Session& session, const std::string& sellerId,
                         const Json& body);

// Splits "Wanjiku Kamau Njeri" into first name "Wanjiku" and last name "Kamau Njeri".
Json customerFromName(const std::string& name, const std::string& email, const std::string& phone);

// A text field of a body: absent or null gives `fallback`; another type answers 400.
std::string optionalText(const Json& body, const std::string& field, const std::string& name,
                         const std::string& fallback = {});

}  // namespace kovrin::backend
