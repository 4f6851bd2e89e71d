/*
 * Builds the sample data of a small Nairobi shop as JSON records: products, customers, one
 * supplier and print templates. Nothing is stored here; each function returns its records and
 * leaves saving them to the caller. Products come from the fixed table in goods(), which
 * demoProducts() expands with SKUs, barcodes, cost prices and stock at two locations. The other
 * functions stand alone and share no state with it.
 */
#include "demo/demo_catalogue.h"

#include <cmath>

#include "demo/ean13.h"

namespace kovrin::backend::demo {
namespace {

// GS1 Kenya's prefix and a made-up company number for the shop's own codes.
constexpr int kPrefix = 616;
// Both numbers go unchanged into each ean13() call below, so the item number alone tells one demo
// barcode from another. Changing either one changes the barcode input of the whole catalogue.
constexpr int kCompany = 10077;

// One size of a good, turned into a variant by demoProducts(). It has its own price, SKU and
// barcode.
struct Size {
  const char* name;
  double price;
  // Units in both locations together. Unlike a good without sizes, a size does not say how many
  // lie where; demoProducts() splits the sum over all sizes.
  int stock;
};

// One row of the product table, in one of two forms. With no sizes, price, shopStock and
// storeStock describe the product. With sizes, those three are not read and the rows hold 0 there,
// since price and stock come from the sizes.
struct Good {
  const char* title;
  const char* brand;
  const char* category;  // top-level category id
  const char* shelf;     // sub-category id
  double price;
  int shopStock;
  // A 0 still produces a store room entry with nothing available, so products list both locations
  // either way.
  int storeStock;
  std::vector<Size> sizes;  // empty: a single product
};

// The order of the rows matters, because SKUs and barcodes are numbered by position. A row or size
// inserted in the middle shifts the numbers of everything after it, while a row added at the end
// leaves the existing codes as they are.
const std::vector<Good>& goods() {
  // Built once, on the first call, and kept until the program ends, so the returned reference
  // stays valid and callers can loop over it without a copy.
  static const std::vector<Good> list = {
      // Food
      {"Maize flour (sembe) 2kg", "Mlima Mills", "food", "food-staples-flour", 185, 40, 60, {}},
      {"Home baking wheat flour 2kg", "Mlima Mills", "food", "food-staples-flour", 210, 18, 30, {}},
      {"Pishori rice",
       "Mwea Gold",
       "food",
       "food-staples-rice",
       0,
       0,
       0,
       {{"1 kg", 220, 25}, {"2 kg", 430, 14}, {"5 kg", 1050, 6}}},
      {"Long grain rice 1kg", "Mwea Gold", "food", "food-staples-rice", 160, 20, 24, {}},
      {"White sugar",
       "Nzoia Valley",
       "food",
       "food-sugar",
       0,
       0,
       0,
       {{"1 kg", 185, 36}, {"2 kg", 360, 12}}},
      {"Brown sugar 1kg", "Nzoia Valley", "food", "food-sugar", 170, 12, 20, {}},
      {"Vegetable cooking oil",
       "Golden Fry",
       "food",
       "food-oils",
       0,
       0,
       0,
       {{"1 L", 330, 20}, {"2 L", 640, 10}, {"5 L", 1550, 4}}},
      {"Cooking fat 500g", "Golden Fry", "food", "food-oils", 210, 15, 20, {}},
      {"Fresh milk 500ml", "Limuru Dairies", "food", "food-dairy", 65, 48, 0, {}},
      {"Long-life milk 500ml", "Limuru Dairies", "food", "food-dairy", 75, 24, 48, {}},
      {"Strawberry yoghurt 500ml", "Limuru Dairies", "food", "food-dairy", 150, 12, 0, {}},
      {"White bread 400g", "Kawa Bakers", "food", "food-bakery", 65, 30, 0, {}},
      {"Brown bread 600g", "Kawa Bakers", "food", "food-bakery", 85, 15, 0, {}},
      {"Margarine 250g", "Blue Lake", "food", "food-spreads", 120, 14, 24, {}},
      {"Peanut butter 400g", "Nutty Farm", "food", "food-spreads", 350, 8, 12, {}},
      {"Eggs tray (30)", "Kiambu Layers", "food", "food-fresh", 480, 10, 5, {}},
      {"Tomatoes 1kg", "Wakulima Market", "food", "food-fresh", 120, 20, 0, {}},
      {"Red onions 1kg", "Wakulima Market", "food", "food-fresh", 100, 25, 15, {}},
      {"Sukuma wiki bunch", "Wakulima Market", "food", "food-fresh", 30, 40, 0, {}},
      {"Bananas (dozen)", "Wakulima Market", "food", "food-fresh", 150, 10, 0, {}},
      {"Rosecoco beans 1kg", "Shamba Select", "food", "food-staples", 220, 16, 30, {}},
      {"Green grams (ndengu) 1kg", "Shamba Select", "food", "food-staples", 240, 10, 20, {}},
      {"Table salt 1kg", "Magadi Fine", "food", "food-staples", 45, 30, 50, {}},
      {"Tea leaves 250g", "Kericho Highlands", "drinks", "drinks-hot", 150, 22, 36, {}},
      {"Drinking chocolate 200g", "Cocoa Hill", "drinks", "drinks-hot", 280, 6, 12, {}},
      {"Instant coffee 50g", "Kirinyaga Roast", "drinks", "drinks-hot", 320, 8, 12, {}},
      {"Spaghetti 400g", "Pasta Bella", "food", "food-staples", 120, 18, 24, {}},
      {"Glucose biscuits 200g", "Crispy Bakes", "food", "food-snacks", 60, 40, 60, {}},
      {"Salted crisps 150g", "Crispy Bakes", "food", "food-snacks", 120, 20, 30, {}},
      {"Tomato sauce 400g", "Red Valley", "food", "food-spreads", 180, 10, 14, {}},
      // Drinks
      {"Drinking water",
       "Aberdare Springs",
       "drinks",
       "drinks-water",
       0,
       0,
       0,
       {{"500 ml", 40, 48}, {"1 L", 60, 36}, {"5 L", 200, 10}}},
      {"Mango juice 1L", "Tropical Press", "drinks", "drinks-soft", 180, 12, 24, {}},
      {"Energy drink 250ml", "Volt", "drinks", "drinks-soft", 120, 24, 48, {}},
      {"Orange soda 500ml", "Fizzi", "drinks", "drinks-soft", 70, 36, 72, {}},
      {"Lemon soda 2L", "Fizzi", "drinks", "drinks-soft", 200, 12, 24, {}},
      {"Cola 500ml", "Fizzi", "drinks", "drinks-soft", 70, 48, 96, {}},
      // Household
      {"Washing powder",
       "Sparkle",
       "household",
       "household-laundry",
       0,
       0,
       0,
       {{"500 g", 160, 20}, {"1 kg", 300, 12}}},
      {"Laundry bar soap 800g", "Sparkle", "household", "household-laundry", 210, 20, 30, {}},
      {"Dishwashing liquid 500ml", "Sparkle", "household", "household-cleaning", 150, 12, 18, {}},
      {"Bleach 750ml", "Pure White", "household", "household-cleaning", 130, 10, 12, {}},
      {"Toilet cleaner 500ml", "Pure White", "household", "household-cleaning", 220, 6, 10, {}},
      {"Toilet paper (10 rolls)", "Soft Touch", "household", "household-cleaning", 450, 8, 16, {}},
      {"Matchboxes (10 pack)", "Safari Flame", "household", "household-energy", 50, 20, 40, {}},
      {"Candles (6 pack)", "Safari Flame", "household", "household-energy", 120, 12, 12, {}},
      {"AA batteries (2 pack)", "PowerCell", "household", "household-energy", 100, 15, 20, {}},
      {"Paraffin 1L", "Jiko Fuel", "household", "household-energy", 170, 10, 0, {}},
      {"Serviettes (100)", "Soft Touch", "household", "household-kitchen", 120, 10, 20, {}},
      {"Aluminium foil 10m", "Kitchen Pro", "household", "household-kitchen", 250, 5, 10, {}},
      {"Charcoal 4kg", "Jiko Fuel", "household", "household-energy", 200, 8, 12, {}},
      // Toiletries
      {"Bath soap 175g", "Fresh Bloom", "personal-care", "personal-care-bath", 95, 24, 36, {}},
      {"Toothpaste",
       "Smile Bright",
       "personal-care",
       "personal-care-oral",
       0,
       0,
       0,
       {{"70 g", 120, 20}, {"140 g", 210, 12}}},
      {"Toothbrush (medium)",
       "Smile Bright",
       "personal-care",
       "personal-care-oral",
       60,
       20,
       30,
       {}},
      {"Petroleum jelly 250ml",
       "Skin Guard",
       "personal-care",
       "personal-care-hair",
       180,
       12,
       18,
       {}},
      {"Body lotion 400ml", "Skin Guard", "personal-care", "personal-care-hair", 450, 8, 12, {}},
      {"Hair oil 200ml", "Nywele", "personal-care", "personal-care-hair", 250, 6, 10, {}},
      {"Shampoo 400ml", "Nywele", "personal-care", "personal-care-hair", 420, 6, 8, {}},
      {"Sanitary pads (8)",
       "Comfort Day",
       "personal-care",
       "personal-care-sanitary",
       110,
       20,
       30,
       {}},
      {"Baby diapers size 3 (30)",
       "Little Steps",
       "personal-care",
       "personal-care-baby",
       1250,
       4,
       8,
       {}},
      {"Baby wipes (80)", "Little Steps", "personal-care", "personal-care-baby", 280, 8, 12, {}},
      {"Roll-on deodorant 50ml",
       "Fresh Bloom",
       "personal-care",
       "personal-care-bath",
       350,
       6,
       10,
       {}},
      {"Hand sanitiser 250ml",
       "Pure White",
       "personal-care",
       "personal-care-bath",
       200,
       10,
       10,
       {}},
  };
  return list;
}

// Cost is set at 78 percent of the selling price and rounded to a whole shilling: 185 gives 144.3,
// stored as 144, and 65 gives 50.7, stored as 51.
double costOf(double price) {
  return std::round(price * 0.78);
}

// The stock record of one product at one location. Demo stock starts with no units committed or
// unavailable, so the full quantity is available.
Json locationEntry(const catalogue::LocationRef& location, int available) {
  return {{"location_id", location.id},
          {"name", location.name},
          {"available", available},
          {"committed", 0},
          {"unavailable", 0}};
}

}  // namespace

// Returns one product per table row, in table order. Sizes become variants inside their product,
// not products of their own.
std::vector<Json> demoProducts(const catalogue::LocationRef& shop,
                               const catalogue::LocationRef& storeRoom) {
  std::vector<Json> products;
  // Two counters, because barcodes and SKUs advance differently: item moves on for each sellable
  // unit, number for each row. The third row has three sizes and so takes items 3, 4 and 5 but
  // only SKU KWG-003; the fourth row continues with item 6 and KWG-004.
  int item = 1;
  int number = 1;
  for (const auto& good : goods()) {
    char sku[16];
    // Three digits is the minimum width, not a limit: row 7 gives KWG-007 and row 1000 would give
    // KWG-1000, which still fits the buffer. The JSON value below takes its own copy of the text,
    // so the buffer can be reused for the next row.
    std::snprintf(sku, sizeof sku, "KWG-%03d", number++);
    // Fields that are the same for both forms of a good. Price, cost price, barcode and stock
    // depend on whether there are sizes and are added below.
    Json product = {{"title", good.title},
                    {"brand_name", good.brand},
                    {"category_id", good.category},
                    {"sub_category_id", good.shelf},
                    {"status", "active"},
                    {"currency", "KES"},
                    {"tax_inclusive", true},
                    {"tax_class", "standard"},
                    {"condition", "new"},
                    {"barcode_type", "EAN"},
                    {"sku", sku},
                    {"low_stock_alert", 5},
                    {"allow_backorder", false},
                    {"is_physical_product", true},
                    {"sales_channels", {"online_store", "pos"}},
                    {"tags", Json::array({good.category})}};
    if (good.sizes.empty()) {
      product["price"] = good.price;
      product["cost_price"] = costOf(good.price);
      product["barcode"] = ean13(kPrefix, kCompany, item++);
      // A braced list of two JSON objects becomes an array, not an object, because its elements
      // are not pairs that start with a string.
      product["inventory_locations"] = {locationEntry(shop, good.shopStock),
                                        locationEntry(storeRoom, good.storeStock)};
    } else {
      Json variants = Json::array();
      int total = 0;
      for (std::size_t i = 0; i < good.sizes.size(); ++i) {
        const Size& size = good.sizes[i];
        // The id is given here because the variant is embedded in its product; the product itself
        // carries none at this point. The SKU extends the product's with a position counted from
        // 1, so the second size of KWG-003 is KWG-003-2.
        variants.push_back({{"_id", newObjectId()},
                            {"name", size.name},
                            {"options", {{"Size", size.name}}},
                            {"price", size.price},
                            {"cost_price", costOf(size.price)},
                            {"sku", std::string(sku) + "-" + std::to_string(i + 1)},
                            {"barcode", ean13(kPrefix, kCompany, item++)},
                            {"stock", size.stock},
                            {"is_active", true}});
        total += size.stock;
      }
      // The product shows the price of its first size, so the order of sizes in the table decides
      // it: rice sold at 220, 430 and 1050 is listed at 220. The product gets no barcode of its
      // own; the variants carry them.
      product["price"] = good.sizes.front().price;
      product["cost_price"] = costOf(good.sizes.front().price);
      product["variants"] = variants;
      // The shop keeps about two thirds of the units out front.
      const int front = (total * 2 + 2) / 3;
      // The store room gets the remainder by subtraction, so the two entries add up to the total
      // whatever the rounding. Sizes with 20 and 12 units make 32: (64 + 2) / 3 gives 22 in the
      // shop and leaves 10.
      product["inventory_locations"] = {locationEntry(shop, front),
                                        locationEntry(storeRoom, total - front)};
    }
    // Has to come after the locations and variants are filled in, since it works on the finished
    // product, and before the product is moved into the list.
    catalogue::recomputeStock(product);
    products.push_back(std::move(product));
  }
  return products;
}

// Returns a fixed set of customers, each with one default address in Nairobi. Names, phone and
// estate come from the table; the email and the full name are derived from the first and last
// name.
std::vector<Json> demoCustomers() {
  struct Person {
    const char* first;
    const char* last;
    const char* phone;
    const char* estate;
    const char* tags;  // comma-separated
    // Feeds both marketing_opt_in and the email consent, so the two agree. SMS consent is false
    // for everyone.
    bool subscribed;
  };
  static const Person people[] = {
      {"Wanjiru", "Kamau", "+254 712 408 221", "Kawangware", "vip", true},
      {"Otieno", "Ochieng", "+254 722 915 304", "Kawangware", "", true},
      {"Achieng", "Odhiambo", "+254 733 120 876", "Kangemi", "", false},
      {"Kiprono", "Kirui", "+254 701 554 019", "Riruta", "wholesale", true},
      {"Njeri", "Mwangi", "+254 720 338 645", "Kawangware", "vip", true},
      {"Mutua", "Musyoka", "+254 745 201 937", "Dagoretti", "", false},
      {"Fatuma", "Hassan", "+254 711 760 482", "Kilimani", "", true},
      {"Kamau", "Njoroge", "+254 723 480 115", "Kawangware", "wholesale", false},
      {"Akinyi", "Onyango", "+254 790 612 358", "Kangemi", "", true},
      {"Chebet", "Rotich", "+254 702 947 263", "Lavington", "vip", true},
      {"Baraka", "Mbugua", "+254 757 183 490", "Riruta", "", false},
      {"Zawadi", "Wambui", "+254 714 029 771", "Kawangware", "", true},
      {"Juma", "Bakari", "+254 728 660 514", "Kangemi", "", false},
      {"Nyokabi", "Githinji", "+254 796 377 208", "Dagoretti", "", true},
  };
  std::vector<Json> customers;
  for (const auto& person : people) {
    // The address uses a domain reserved for examples, so mail sent to a demo customer reaches no
    // real mailbox. First and last name together must be unique in the table, or two customers
    // would share an address.
    std::string email = std::string(person.first) + "." + person.last + "@example.com";
    for (auto& c : email) {
      c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    Json tags = Json::array();
    // The text is added as a single tag, just as it stands. The check keeps customers without one
    // at an empty list instead of a list holding an empty tag.
    if (person.tags[0] != '\0') {
      tags.push_back(person.tags);
    }
    // The additional braces around the address make "addresses" a list with one object in it, so
    // further addresses can be added beside it.
    customers.push_back(
        {{"first_name", person.first},
         {"last_name", person.last},
         {"email", email},
         {"phone", person.phone},
         {"locale", "en"},
         {"status", "active"},
         {"customer_tags", tags},
         {"marketing_opt_in", person.subscribed},
         {"marketing_consent", {{"email", person.subscribed}, {"sms", false}, {"source", "till"}}},
         {"tax_exempt", false},
         {"addresses",
          {{{"_id", newObjectId()},
            {"full_name", std::string(person.first) + " " + person.last},
            {"address_line_1", std::string(person.estate) + " estate"},
            {"city", "Nairobi"},
            {"country", "Kenya"},
            {"phone", person.phone},
            {"is_default", true}}}}});
  }
  return customers;
}

// A single record, not a list. The phone number appears twice, the second time for WhatsApp
// without plus sign and spaces, so both have to be changed together.
Json demoSupplier() {
  return {{"company", "Gikomba Wholesale Traders"},
          {"contact_name", "Peter Otieno"},
          {"email", "orders@gikomba-wholesale.example.com"},
          {"phone", "+254 722 000 111"},
          {"whatsapp", "254722000111"},
          {"address", "Gikomba Market, Block C"},
          {"apartment", ""},
          {"city", "Nairobi"},
          {"postal_code", "00100"},
          {"country_region", "Kenya"},
          {"kovrin_account_id", ""}};
}

// Returns one template per document type, named after the store: a store called Duka gets "Duka
// Invoice". As no type occurs twice, each template can be the default of its type.
std::vector<Json> demoPrintTemplates(const std::string& storeName) {
  struct Type {
    const char* type;
    const char* name;
  };
  static const Type types[] = {{"invoice", "Invoice"},
                               {"quotation", "Quotation"},
                               {"packing_slip", "Packing slip"},
                               {"pick_list", "Pick list"},
                               {"receipt", "Receipt"},
                               {"delivery_note", "Delivery note"},
                               {"delivery_manifest", "Delivery manifest"}};
  std::vector<Json> templates;
  for (const auto& type : types) {
    // Stored settings only hold what differs from the built-in layout; the console
    // completes the rest.
    Json settings = {{"header", {{"tagline", "Kawangware, Nairobi"}}}};
    // Converted to std::string because == on two C strings would compare their addresses, not
    // their text. Types other than receipt and invoice keep just the header tagline.
    if (std::string(type.type) == "receipt") {
      settings["branding"] = {{"paper_size", "receipt"}, {"show_logo", false}};
      settings["footer"] = {{"show_thank_you", true},
                            {"thank_you_message", "Asante kwa kununua! Karibu tena."}};
    } else if (std::string(type.type) == "invoice") {
      settings["invoice"] = {{"payment_terms", "Due on receipt"}};
    }
    templates.push_back({{"type", type.type},
                         {"name", storeName + " " + type.name},
                         {"settings", settings},
                         {"is_default", true}});
  }
  return templates;
}

}  // namespace kovrin::backend::demo
