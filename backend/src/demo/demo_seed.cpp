/*
 * Sets up the demo shop and returns the sign-in text for it, or seeds the benchmark store.
 * seedDemo runs three write transactions in turn: the shop itself, its counter sales, then the
 * back office. Rows in seeded_stores record which steps are done, so a repeated call adds only
 * what is still missing, and each step writes its row in the same transaction as its data. A
 * failure in the first step ends the seeding, while one in a later step is caught and becomes part
 * of the note that signInLines puts under the accounts.
 */
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <random>

#include "app/routes.h"
#include "auth/accounts.h"
#include "catalogue/counters.h"
#include "catalogue/customer_facts.h"
#include "catalogue/json_fields.h"
#include "catalogue/locations.h"
#include "catalogue/purchase_orders.h"
#include "commerce/sales.h"
#include "demo/demo_back_office.h"
#include "demo/demo_catalogue.h"
#include "demo/demo_orders.h"

namespace kovrin::backend {
namespace {

constexpr const char* kStoreName = "Mama Mboga Fresh";
// Both e-mails are used for the accounts, the seeded_stores row and the sign-in text, so the three
// agree.
constexpr const char* kOwnerEmail = "demo.owner@kovrin.test";
constexpr const char* kStaffEmail = "demo.staff@kovrin.test";
// The documented default of the local demo shop; KOVRIN_DEMO_PASSWORD replaces it.
constexpr const char* kDefaultDemoPassword = "Kovrin-Demo-2026!";

// An empty variable counts as unset. The owner of the benchmark store gets this password too.
std::string demoPassword() {
  const char* given = std::getenv("KOVRIN_DEMO_PASSWORD");
  return given && *given ? given : kDefaultDemoPassword;
}

// What a seeded_stores row says. ordersSeeded is false while the shop exists but its counter sales
// are still to be made.
struct SeededStore {
  std::string sellerId;
  bool ordersSeeded = false;
};

// Empty when there is no row of this kind, which callers take as not seeded yet.
std::optional<SeededStore> seededStore(Session& session, const std::string& kind) {
  auto statement =
      session.prepare("SELECT seller_id, orders_seeded FROM seeded_stores WHERE kind = ?");
  statement.bind(1, kind);
  std::optional<SeededStore> found;
  if (statement.step()) {
    // The columns are copied out before the reset, which gives up the current row.
    found = SeededStore{statement.text(0), statement.integer(1) != 0};
  }
  statement.reset();
  return found;
}

// Inserts the row or, when the kind is there already, changes its orders_seeded and nothing else,
// so the seller id and e-mails of the first call stay. For the demo kind it runs twice: with false
// when the shop is made, then with true once the orders are in. Other kinds get empty e-mails.
void markSeeded(Session& session, const std::string& kind, const std::string& sellerId,
                bool ordersSeeded) {
  auto statement = session.prepare(
      "INSERT INTO seeded_stores (kind, seller_id, owner_email, staff_email, orders_seeded) "
      "VALUES (?, ?, ?, ?, ?) ON CONFLICT (kind) DO UPDATE SET orders_seeded = "
      "excluded.orders_seeded");
  statement.bind(1, kind)
      .bind(2, sellerId)
      .bind(3, kind == "demo" ? kOwnerEmail : "")
      .bind(4, kind == "demo" ? kStaffEmail : "")
      .bind(5, ordersSeeded ? 1 : 0);
  statement.run();
}

// The accounts, locations, goods, customers, supplier and templates of the demo shop.
std::string seedShop(Services& services, Session& session, const std::string& password) {
  NewSeller owner;
  owner.email = kOwnerEmail;
  owner.password = password;
  owner.firstName = "Wanjiku";
  owner.lastName = "Kamau";
  owner.storeName = kStoreName;
  owner.extra = {{"category", "food"},
                 {"sales_channels", {"inperson", "online"}},
                 {"experience_level", "selling"},
                 {"phone", "+254 712 000 321"},
                 {"tagline", "Fresh groceries and household goods in Kawangware"},
                 {"tax", demo::demoVatSetting()}};
  // The account comes first because everything below is stored under its seller id.
  const std::string sellerId = createSellerAccount(services, session, owner)["_id"];

  NewStaff staff;
  staff.sellerId = sellerId;
  staff.email = kStaffEmail;
  staff.password = password;
  staff.firstName = "Brian";
  staff.lastName = "Mutua";
  staff.role = "staff";
  staff.permissions = {"manage_orders", "manage_inventory", "view_customers"};
  createStaffAccount(services, session, staff);

  auto& documents = services.documents;
  // Both locations are inserted before the goods, because demoProducts takes references built from
  // the stored documents.
  const Json shop = *documents.insert(session, sellerId, catalogue::kLocations,
                                      {{"name", "Main shop - Kawangware"},
                                       {"address", "Naivasha Road, near the stage"},
                                       {"city", "Nairobi"},
                                       {"country", "KE"},
                                       {"default", true},
                                       {"active", true},
                                       {"latitude", -1.2833},
                                       {"longitude", 36.7500}});
  const Json storeRoom = *documents.insert(session, sellerId, catalogue::kLocations,
                                           {{"name", "Store room"},
                                            {"address", "Behind the main shop"},
                                            {"city", "Nairobi"},
                                            {"country", "KE"},
                                            {"default", false},
                                            {"active", true},
                                            {"latitude", 0},
                                            {"longitude", 0}});
  std::vector<std::string> productIds;
  for (auto& product :
       demo::demoProducts(catalogue::locationRef(shop), catalogue::locationRef(storeRoom))) {
    // demoProducts is not given a seller, so the owner and the zeroed counters are added here. The
    // ids are kept in list order for the restocking order below.
    product["seller_id"] = sellerId;
    product["sold_count"] = 0;
    product["view_count"] = 0;
    product["wishlist_count"] = 0;
    productIds.push_back(documents.insert(session, sellerId, "products", product)->at("_id"));
  }
  for (const auto& customer : demo::demoCustomers()) {
    documents.insert(session, sellerId, catalogue::kCustomers, customer);
  }
  const Json supplier =
      *documents.insert(session, sellerId, catalogue::kSuppliers, demo::demoSupplier());
  for (const auto& print : demo::demoPrintTemplates(kStoreName)) {
    documents.insert(session, sellerId, "print_templates", print);
  }

  // A restocking order waiting for the supplier's answer.
  Json lines = Json::array();
  // Positions in the list from demoProducts: its first, fifth and seventh product. The list must
  // keep at least seven entries, and reordering it changes what is restocked.
  for (std::size_t i : {0u, 4u, 6u}) {
    Json product = *documents.find(session, sellerId, "products", productIds[i]);
    // The cost goes through toCents, as 0 when the product has none. The tax of 16 matches the
    // rate in demoVatSetting.
    Json line = {{"product_id", productIds[i]},
                 {"ordered_quantity", 24},
                 {"cost_price", catalogue::toCents(product.value("cost_price", 0.0))},
                 {"tax", 16}};
    // A product with variants is ordered by its first one; other lines carry no variant_id.
    if (product.contains("variants") && !product["variants"].empty()) {
      line["variant_id"] = product["variants"][0]["_id"];
    }
    lines.push_back(line);
  }
  Json order = catalogue::normalisePurchaseOrder(
      services, session, sellerId,
      {{"supplier_id", supplier["_id"]},
       {"destination_location_id", storeRoom["_id"]},
       {"payment_terms", "net_15"},
       {"note_to_supplier", "Please deliver before Friday. Call Brian on arrival."},
       {"line_items", lines}},
      std::nullopt);
  // The number is put on the normalised order just before the insert, drawn from the seller's
  // counter in the same session.
  order["po_number"] =
      catalogue::displayNumber("PO-", catalogue::nextNumber(session, sellerId, "purchase_order"));
  documents.insert(session, sellerId, catalogue::kPurchaseOrders, order);
  return sellerId;
}

std::string signInLines(const std::string& password, const std::string& note) {
  std::string text = "Kovrin demo shop \"" + std::string(kStoreName) +
                     "\" (for the local demo only; these passwords are demo values)\n";
  text += "  Owner: " + std::string(kOwnerEmail) + "  password: " + password + "\n";
  text += "  Staff: " + std::string(kStaffEmail) + "  password: " + password +
          "  (role staff: orders, inventory, customers)\n";
  text += "  Sign-in codes arrive in the development mailbox (/dev/mailbox).\n";
  // Only the start of the note is indented here, so a caller that joins several sentences adds the
  // line break and two spaces itself. An empty note adds no line.
  if (!note.empty()) {
    text += "  " + note + "\n";
  }
  return text + "\n";
}

}  // namespace

std::string seedDemo(Services& services) {
  const std::string password = demoPassword();
  try {
    // Whether the shop is found or made, this yields the seller id that the later steps work on.
    const std::string sellerId = services.db.write([&](Session& session) {
      if (auto seeded = seededStore(session, "demo")) {
        // A demo shop seeded before it was VAT-registered becomes so, unless its owner has
        // chosen a tax setting since.
        auto profile =
            services.documents.find(session, seeded->sellerId, "sellers", seeded->sellerId);
        // A missing profile is left alone, and a tax setting that is there stays as it is, even
        // one that is switched off.
        if (profile && !profile->contains("tax")) {
          services.documents.patch(session, seeded->sellerId, "sellers", seeded->sellerId,
                                   {{"tax", demo::demoVatSetting()}});
        }
        return seeded->sellerId;
      }
      const std::string id = seedShop(services, session, password);
      // Marked with false together with the shop, so that the next step knows the orders are still
      // to come and a failure there does not lead to a second shop.
      markSeeded(session, "demo", id, false);
      return id;
    });
    // Orders come through the sales path; a failure there leaves the shop usable and is
    // tried again at the next start.
    std::string note;
    try {
      services.db.write([&](Session& session) {
        // The row can be read without a check, because the transaction before this one either
        // found it or wrote it.
        if (seededStore(session, "demo")->ordersSeeded) {
          return;
        }
        const int count = demo::seedDemoOrders(services, session, sellerId);
        // Setting the flag in the transaction that adds the orders keeps a later start from adding
        // them twice.
        markSeeded(session, "demo", sellerId, true);
        note = std::to_string(count) + " orders of the last three weeks were added.";
      });
    } catch (const std::exception& error) {
      note = std::string("The demo orders could not be created: ") + error.what();
    }
    // The back office's states come once, after the counter sales, also to a demo shop
    // seeded before they existed.
    try {
      services.db.write([&](Session& session) {
        // If the sales failed above, their flag is still false and the back office waits for a
        // later start, when they are in. Its own row keeps it from being seeded a second time.
        if (seededStore(session, "demo_back_office") ||
            !seededStore(session, "demo")->ordersSeeded) {
          return;
        }
        demo::seedBackOffice(services, session, sellerId);
        markSeeded(session, "demo_back_office", sellerId, true);
        // The separator is added only after an earlier sentence: a first start gives two lines,
        // while a shop whose orders came at an earlier start gets this sentence alone.
        note += std::string(note.empty() ? "" : "\n  ") +
                "Abandoned checkouts, an order awaiting a shipping quote and invoices were added.";
      });
    } catch (const std::exception& error) {
      note += std::string(note.empty() ? "" : "\n  ") +
              "The demo back office could not be created: " + error.what();
    }
    return signInLines(password, note);
  } catch (const std::exception& error) {
    // Reached when the shop itself cannot be made. The error is returned as text in place of the
    // sign-in lines, so the caller sees no std::exception from the seeding.
    return std::string("The Kovrin demo shop could not be created: ") + error.what() + "\n\n";
  }
}

// A failure is written to the error stream and not passed on, so the caller carries on either way.
void seedLarge(Services& services, int products) {
  try {
    const int orders = demo::seedLargeStore(services, products, demoPassword());
    std::cout << "Seeded " << products << " products and " << orders
              << " orders for benchmarks (account bench.owner@kovrin.test)" << std::endl;
  } catch (const std::exception& error) {
    std::cerr << "seed-large failed: " << error.what() << std::endl;
  }
}

}  // namespace kovrin::backend
