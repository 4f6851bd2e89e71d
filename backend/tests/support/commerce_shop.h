#pragma once

#include <chrono>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>

#include "support/backend_process.h"
#include "support/sync_feed.h"

namespace kovrin::backend::testing_support {

// A registered store with the owner signed in; each test makes its own so that order
// numbers and stock start fresh.
struct Shop {
  std::string token;
  std::string sellerId;
};

inline Shop openShop(httplib::Client& client, const std::string& email) {
  SignedIn owner = registerSeller(client, email);
  return {owner.token, owner.seller.value("_id", "")};
}

// Creates a product through the catalogue's own route; returns its `_id`.
inline std::string addProduct(httplib::Client& client, const Shop& shop, Json product) {
  product.emplace("status", "active");
  JsonAnswer created = request(client, "POST", "/products", product, shop.token);
  if (created.status != 201 && created.status != 200) {
    throw std::runtime_error("creating a product failed: " + std::to_string(created.status) + " " +
                             created.raw);
  }
  return created.body.value("_id", created.body.value("product", Json::object()).value("_id", ""));
}

inline std::string addLocation(httplib::Client& client, const Shop& shop, const std::string& name) {
  JsonAnswer created =
      request(client, "POST", "/sellers/me/locations", {{"name", name}}, shop.token);
  if (created.status != 201 && created.status != 200) {
    throw std::runtime_error("creating a location failed: " + created.raw);
  }
  return created.body["location"].value("_id", "");
}

inline Json getJson(httplib::Client& client, const Shop& shop, const std::string& path) {
  JsonAnswer answer = request(client, "GET", path, nullptr, shop.token);
  if (answer.status != 200) {
    throw std::runtime_error("GET " + path + " answered " + std::to_string(answer.status) + " " +
                             answer.raw);
  }
  return answer.body;
}

// A cash sale rung up at the till and recorded by the backend directly.
inline JsonAnswer sellAtTill(httplib::Client& client, const Shop& shop, const Json& items,
                             Json extra = Json::object()) {
  extra["items"] = items;
  extra.emplace("payment_method", "cash");
  return request(client, "POST", "/sellers/me/pos/sale", extra, shop.token);
}

// Polls until `done` holds for the answer of GET `path`, for events the server schedules
// itself (eTIMS answers, M-Pesa prompts); gives the last answer either way.
inline Json waitForJson(httplib::Client& client, const Shop& shop, const std::string& path,
                        const std::function<bool(const Json&)>& done,
                        std::chrono::seconds patience = std::chrono::seconds(15)) {
  const auto deadline = std::chrono::steady_clock::now() + patience;
  Json last;
  while (std::chrono::steady_clock::now() < deadline) {
    JsonAnswer answer = request(client, "GET", path, nullptr, shop.token);
    last = answer.body;
    if (answer.status == 200 && done(last)) {
      return last;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return last;
}

inline void setSwitches(httplib::Client& client, const Json& switches) {
  JsonAnswer answer = request(client, "POST", "/dev/switches", switches);
  if (answer.status != 200) {
    throw std::runtime_error("switching the simulated services failed: " + answer.raw);
  }
}

// Finds the stock entry of a location in a product.
inline Json stockAt(const Json& product, const std::string& locationId) {
  for (const auto& entry : product.value("inventory_locations", Json::array())) {
    if (entry.value("location_id", "") == locationId) {
      return entry;
    }
  }
  return Json();
}

}  // namespace kovrin::backend::testing_support
