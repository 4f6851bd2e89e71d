#pragma once

#include <map>
#include <string>

#include "commerce/money.h"
#include "store/documents.h"

namespace kovrin::backend {

// How the figures screens count an order.

// Paid and kept: not cancelled, refunded or a draft.
bool isPaidSale(const Json& order);
bool isRefunded(const Json& order);
// Waiting for its money: not paid, not cancelled, not a draft.
bool isOutstanding(const Json& order);
// "pos", "manual" or "online".
std::string saleChannel(const Json& order);
// "mpesa", "card", "cash" or "other".
std::string saleMethod(const Json& order);
// Where it was sold: the location's name, "Online store" for online orders.
std::string saleLocation(const Json& order);
money::Cents centsField(const Json& object, const char* field);
// A number field; 0 when absent or not a number.
double numberField(const Json& object, const char* field);
std::string textField(const Json& object, const char* field);

// The products of a sale being recorded, by id, as one step read them, for a later step
// of the same recording to take instead of reading them again. A step that changes one
// takes it out.
using SaleProducts = std::map<std::string, Json>;

}  // namespace kovrin::backend
