/*
 * Classifies orders for the figures screens: whether one counts as paid, refunded or still owed,
 * and under which channel, method and location. The field readers at the top turn a missing or
 * wrongly typed field into an empty text or 0 instead of failing, and the classifying functions
 * build on them and on the order lifecycle helpers.
 */
#include "commerce/sale_facts.h"

#include "commerce/order_lifecycle.h"

namespace kovrin::backend {

std::string textField(const Json& object, const char* field) {
  if (!object.is_object()) {
    return {};
  }
  auto found = object.find(field);
  return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

money::Cents centsField(const Json& object, const char* field) {
  if (!object.is_object()) {
    return 0;
  }
  auto found = object.find(field);
  return found != object.end() && found->is_number() ? money::toCents(found->get<double>()) : 0;
}

double numberField(const Json& object, const char* field) {
  if (!object.is_object()) {
    return 0;
  }
  auto found = object.find(field);
  return found != object.end() && found->is_number() ? found->get<double>() : 0;
}

bool isRefunded(const Json& order) {
  // Either mark is enough, so an order whose payment still says paid counts as refunded once its
  // own status does.
  return paymentStatusOf(order) == "refunded" || textField(order, "status") == "refunded";
}

bool isPaidSale(const Json& order) {
  return paymentStatusOf(order) == "paid" && !isCancelled(order) && !isRefunded(order) &&
         textField(order, "status") != "draft";
}

bool isOutstanding(const Json& order) {
  const std::string status = paymentStatusOf(order);
  // Any payment status except paid and refunded counts, even an unknown one. As isPaidSale demands
  // paid, no order can be both.
  return status != "paid" && status != "refunded" && !isCancelled(order) &&
         textField(order, "status") != "draft";
}

std::string saleChannel(const Json& order) {
  // Tied to the exact texts of channelLabel: any other label counts as online.
  const std::string label = channelLabel(order);
  if (label == "Point of Sale") {
    return "pos";
  }
  if (label == "Manual") {
    return "manual";
  }
  return "online";
}

std::string saleMethod(const Json& order) {
  const std::string method = textField(order.value("payment", Json::object()), "method");
  if (method == "mpesa" || method == "card" || method == "cash") {
    return method;
  }
  return "other";
}

std::string saleLocation(const Json& order) {
  const std::string name = textField(order, "location_name");
  if (!name.empty()) {
    return name;
  }
  const Json movements = order.value("stock_movements", Json::array());
  // Only the first movement is read, so an order with several is counted at one location.
  if (movements.is_array() && !movements.empty()) {
    const std::string moved = textField(movements.front(), "location_name");
    if (!moved.empty()) {
      return moved;
    }
  }
  return saleChannel(order) == "online" ? "Online store" : "Main location";
}

}  // namespace kovrin::backend
