#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/services.h"
#include "catalogue/customer_facts.h"

namespace kovrin::backend::catalogue {

// Which customers a list or an export covers.
struct CustomerSelection {
  std::string segmentId;          // "", "all", a built-in segment or a saved segment's id
  std::string search;             // name, e-mail, phone or tag
  std::vector<std::string> ids;   // only these, when any
  std::vector<std::string> tags;  // carrying any of these, when any
  std::string sortField = "created_at";
  bool descending = true;
};

// The matching customers as list rows (with their order figures), sorted. Throws 404
// for an unknown segment id and 400 for a field that cannot be sorted on.
std::vector<Json> selectCustomers(Services& services, Session& session, const std::string& sellerId,
                                  const CustomerSelection& selection);

// Every live customer of the seller, oldest first.
std::vector<Json> allCustomers(Session& session, const std::string& sellerId);

// The live customer with this e-mail (compared in lower case), or nothing.
std::optional<Json> customerByEmail(Session& session, const std::string& sellerId,
                                    const std::string& email);

// Splits "a,b,,c" into its non-empty trimmed parts.
std::vector<std::string> splitList(const std::string& text, char separator = ',');

}  // namespace kovrin::backend::catalogue
