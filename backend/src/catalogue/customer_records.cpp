/*
 * Small helpers shared by the customer actions and routes: they load a record or throw, shape the
 * answer, and write the timeline with the name of whoever acted.
 */
#include "catalogue/customer_actions.h"

#include "catalogue/customer_facts.h"
#include "catalogue/json_fields.h"

namespace kovrin::backend::catalogue {

// The record appears at the top level and again under two keys. Both nested copies come from the
// untouched argument, so neither contains the other.
Json customerAnswer(const Json& customer) {
  Json answer = customer;
  answer["customer"] = customer;
  answer["buyer"] = customer;
  return answer;
}

Json loadCustomer(Services& services, Session& session, const std::string& sellerId,
                  const std::string& id) {
  auto customer = services.documents.find(session, sellerId, kCustomers, id);
  if (!customer) {
    throw notFound("Customer not found");
  }
  return *customer;
}

std::string authorOf(Services& services, Session& session, const RequestContext& context) {
  const Identity& caller = context.identity();
  // Owners return early because the lookup below dereferences staffId. A staff record that is gone
  // or has no name falls back to a general label.
  if (caller.isOwner()) {
    return "Store owner";
  }
  if (auto staff = services.documents.find(session, caller.sellerId, "staff", *caller.staffId)) {
    std::string name = trim(textOf(*staff, "first_name") + " " + textOf(*staff, "last_name"));
    if (!name.empty()) {
      return name;
    }
  }
  return "Staff member";
}

// Changes only the object in memory, so call it before the upsert that should store the event.
void addEvent(Json& customer, const std::string& message, const std::string& author,
              const std::string& when) {
  if (!customer.contains("timeline") || !customer["timeline"].is_array()) {
    customer["timeline"] = Json::array();
  }
  customer["timeline"].push_back(
      {{"type", "note"}, {"message", message}, {"created_at", when}, {"author", author}});
}

}  // namespace kovrin::backend::catalogue
