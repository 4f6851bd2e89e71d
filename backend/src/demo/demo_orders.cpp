/*
 * Fills a store with made-up counter sales: three weeks of them for the demo shop, or a whole
 * benchmark store with its own products and orders. Both paths draw from a fixed-seed generator,
 * build lines with saleLine, wrap them with counterSale and hand the result to recordOrder. The
 * generator is shared by reference, so adding or dropping one draw changes all the random data
 * after it. seedDemoOrders works inside the caller's transaction and needs the products to be
 * stored already, while seedLargeStore opens its own transactions and first creates the account.
 */
#include "demo/demo_orders.h"

#include <chrono>
#include <cmath>
#include <random>

#include "auth/accounts.h"
#include "catalogue/json_fields.h"
#include "catalogue/locations.h"
#include "catalogue/product_query.h"
#include "commerce/sales.h"
#include "demo/ean13.h"

namespace kovrin::backend::demo {
namespace {

using catalogue::textOf;

// Products or orders written per transaction in seedLargeStore; 1000 products take three, of 400,
// 400 and 200.
constexpr int kBatch = 400;

// Rounds to the nearest hundredth, halves away from zero, which also clears the residue of binary
// arithmetic: 0.1 * 3 gives 0.30000000000000004 and comes back as 0.3.
double roundCents(double amount) {
  return std::round(amount * 100.0) / 100.0;
}

// A line of a sale: the product, or one of its active variants at random.
Json saleLine(const Json& product, int quantity, std::mt19937& random) {
  Json line = {{"product_id", product["_id"]},
               {"title", textOf(product, "title")},
               {"sku", textOf(product, "sku")},
               {"quantity", quantity}};
  double price = catalogue::numberOf(product, "price");
  const Json variants = product.value("variants", Json::array());
  // A draw is spent here only when the product has variants, so giving a product variants shifts
  // the random data that follows.
  if (variants.is_array() && !variants.empty()) {
    const Json& variant = variants[random() % variants.size()];
    line["variant_id"] = variant["_id"];
    line["variant_title"] = textOf(variant, "name");
    line["sku"] = textOf(variant, "sku");
    price = catalogue::numberOf(variant, "price", price);
  }
  line["price"] = price;
  line["subtotal"] = roundCents(price * quantity);
  return line;
}

// A paid counter sale at shelf prices, VAT inside them; recording it prices the VAT from
// the store's tax setting, as for a sale from the till.
Json counterSale(Json items, const catalogue::LocationRef& at, const std::string& when, bool paid,
                 const std::string& method) {
  double subtotal = 0;
  for (const auto& item : items) {
    subtotal += item["subtotal"].get<double>();
  }
  subtotal = roundCents(subtotal);
  // With no discount and the tax inside the prices, the total equals the subtotal: lines of 120
  // and 85.50 give 205.50 for both. An unpaid sale is pending in its status and its payment, yet
  // still fulfilled.
  return {{"items", std::move(items)},
          {"subtotal", subtotal},
          {"discount", 0},
          {"tax_inclusive", true},
          {"total", subtotal},
          {"currency", "KES"},
          {"status", paid ? "delivered" : "pending"},
          {"fulfillment_status", "fulfilled"},
          {"platform", "pos"},
          {"source", "pos"},
          {"location_id", at.id},
          {"location_name", at.name},
          {"created_at", when},
          {"payment", {{"status", paid ? "paid" : "pending"}, {"method", method}}}};
}

std::string mpesaReceipt(std::mt19937& random) {
  static const char* kChars = "ABCDEFGHJKLMNPQRSTUVWXYZ0123456789";
  std::string code = "S";
  for (int i = 0; i < 9; ++i) {
    code += kChars[random() % 34];
  }
  return code;
}

// Sales pick products by index, so the order of this list decides which goods a draw lands on.
// Products beyond the first 1000 do not take part.
std::vector<Json> sellerProducts(Session& session, const std::string& sellerId) {
  catalogue::ProductQuery query;
  query.sellerId = sellerId;
  query.sortField = "created_at";
  query.descending = false;
  query.limit = 1000;
  return catalogue::findProducts(session, query).items;
}

}  // namespace

Json demoVatSetting() {
  return {{"enabled", true}, {"rate", 16}, {"name", "VAT"}, {"prices_include", true}};
}

int seedDemoOrders(Services& services, Session& session, const std::string& sellerId) {
  // The seed is fixed and the draws use %, not a distribution class, whose results may differ
  // between standard libraries. Equal lists of products and customers thus lead to equal choices,
  // and the dates move with the clock.
  std::mt19937 random(20260315);
  const auto products = sellerProducts(session, sellerId);
  ListQuery everyone;
  everyone.limit = 1000;
  const auto customers = services.documents.list(session, sellerId, "customers", everyone).items;
  const catalogue::LocationRef shop = catalogue::defaultLocation(services, session, sellerId);
  // Without products there is nothing to sell, and random() % products.size() would divide by
  // zero.
  if (products.empty()) {
    return 0;
  }

  using namespace std::chrono;
  const auto today = floor<days>(services.clock.now());
  int count = 0;
  // Oldest day first, ending yesterday, so no sale lies in the future. With 3 to 6 sales a day,
  // the 21 days give 63 to 126 orders.
  for (int daysAgo = 21; daysAgo >= 1; --daysAgo) {
    const int sales = 3 + static_cast<int>(random() % 4);
    for (int s = 0; s < sales; ++s) {
      // Between 08:00 and 20:00 in Nairobi (UTC+3).
      const auto when = today - days(daysAgo) + hours(5) + minutes(random() % (12 * 60));
      Json items = Json::array();
      std::vector<std::size_t> picked;
      const int lines = 1 + static_cast<int>(random() % 4);
      while (static_cast<int>(picked.size()) < lines) {
        const std::size_t index = random() % products.size();
        // An index already picked is drawn again, so the lines of one sale name different
        // products.
        if (std::find(picked.begin(), picked.end(), index) == picked.end()) {
          picked.push_back(index);
          items.push_back(saleLine(products[index], 1 + static_cast<int>(random() % 3), random));
        }
      }
      const bool mpesa = random() % 100 < 45;
      // A sale on account needs a customer who owes it, so it is drawn only when there are
      // customers, for about one sale in 15. It stays unpaid and gets no receipt below, even when
      // its method is mpesa.
      const bool onAccount = !customers.empty() && random() % 15 == 0;
      Json order =
          counterSale(std::move(items), shop, isoTime(when), !onAccount, mpesa ? "mpesa" : "cash");
      if (mpesa && !onAccount) {
        order["payment"]["mpesa_receipt"] = mpesaReceipt(random);
      }
      // A sale on account gets its customer without a further draw; of the others, about 45 in 100
      // get one.
      if (!customers.empty() && (onAccount || random() % 100 < 45)) {
        const Json& customer = customers[random() % customers.size()];
        order["customer"] = {{"_id", customer["_id"]},
                             {"first_name", textOf(customer, "first_name")},
                             {"last_name", textOf(customer, "last_name")},
                             {"email", textOf(customer, "email")},
                             {"phone", textOf(customer, "phone")}};
      }
      recordOrder(services, session, sellerId, std::move(order), OrderSource::Demo);
      ++count;
    }
  }
  return count;
}

int seedLargeStore(Services& services, int products, const std::string& password) {
  struct Store {
    std::string sellerId;
    catalogue::LocationRef location;
  };
  // The account and its seeded_stores row are written in one transaction, and a later call looks
  // for that row. An empty optional means the store was already there.
  std::optional<Store> store = services.db.write([&](Session& session) -> std::optional<Store> {
    auto existing = session.prepare("SELECT seller_id FROM seeded_stores WHERE kind = 'large'");
    const bool seeded = existing.step();
    existing.reset();
    if (seeded) {
      return std::nullopt;
    }
    NewSeller owner;
    owner.email = "bench.owner@kovrin.test";
    owner.password = password;
    owner.firstName = "Benchmark";
    owner.lastName = "Owner";
    owner.storeName = "Benchmark Duka";
    owner.extra = {{"tax", demoVatSetting()}};
    const std::string sellerId = createSellerAccount(services, session, owner)["_id"];
    auto mark = session.prepare(
        "INSERT INTO seeded_stores (kind, seller_id, owner_email, staff_email, orders_seeded) "
        "VALUES ('large', ?, ?, '', 0)");
    mark.bind(1, sellerId).bind(2, owner.email);
    mark.run();
    return Store{sellerId, catalogue::defaultLocation(services, session, sellerId)};
  });
  if (!store) {
    return 0;
  }

  std::vector<Json> made;
  for (int start = 0; start < products; start += kBatch) {
    services.db.write([&](Session& session) {
      for (int i = start; i < std::min(products, start + kBatch); ++i) {
        char title[48];
        std::snprintf(title, sizeof title, "Benchmark product %06d", i + 1);
        char sku[24];
        std::snprintf(sku, sizeof sku, "BEN-%06d", i + 1);
        // Whole prices from 50 to 999: i = 0 gives 50, and i = 30 gives 1110 % 950 = 160, so 210.
        // As 37 and 950 share no factor, 950 products in a row all differ in price.
        const double price = 50 + (i * 37) % 950;
        Json product = {{"title", title},
                        {"sku", sku},
                        {"barcode", ean13(616, 20000 + i / 10000, i % 10000)},
                        {"barcode_type", "EAN"},
                        {"price", price},
                        {"cost_price", std::round(price * 0.75)},
                        {"currency", "KES"},
                        {"status", i % 10 == 9 ? "draft" : "active"},
                        {"stock", 1000000},
                        {"seller_id", store->sellerId},
                        {"sold_count", 0},
                        {"view_count", 0},
                        {"wishlist_count", 0}};
        // The stored document is kept, drafts included, because saleLine needs its _id.
        made.push_back(*services.documents.insert(session, store->sellerId, "products", product));
      }
    });
  }

  std::mt19937 random(42);
  const int orders = products * 2;
  const auto now = services.clock.now();
  for (int start = 0; start < orders && !made.empty(); start += kBatch) {
    services.db.write([&](Session& session) {
      for (int i = start; i < std::min(orders, start + kBatch); ++i) {
        Json items = Json::array();
        const int lines = 1 + static_cast<int>(random() % 3);
        for (int l = 0; l < lines; ++l) {
          // Unlike in seedDemoOrders, one product may fall on two lines of the same order.
          items.push_back(
              saleLine(made[random() % made.size()], 1 + static_cast<int>(random() % 3), random));
        }
        // Between 1 and 129600 minutes (90 days) before the moment taken ahead of the loop.
        const auto when = now - std::chrono::minutes(1 + random() % (90 * 24 * 60));
        recordOrder(services, session, store->sellerId,
                    counterSale(std::move(items), store->location, isoTime(when), true, "cash"),
                    OrderSource::Demo);
      }
    });
  }
  // Set after the last batch, so the flag stands for a complete set of orders.
  services.db.write([&](Session& session) {
    auto mark = session.prepare("UPDATE seeded_stores SET orders_seeded = 1 WHERE kind = 'large'");
    mark.run();
  });
  return orders;
}

}  // namespace kovrin::backend::demo
