/*
 * Holds the fixed category tree shared by all stores and serves it as JSON. The table is flat, and
 * each row names its parent by id; it is turned into a JSON array once, on first use, and both the
 * full list and the lookup by id read that array.
 */
#include "catalogue/categories.h"

namespace kovrin::backend::catalogue {
namespace {

// Plain pointers to string literals let the whole table be a compile-time constant. A parent must
// match the id of a row in the table, as nothing here checks it.
struct CategoryRow {
  const char* id;
  const char* name;
  const char* parent;  // empty for a top-level category
  const char* icon;
};

// Three levels at most: department, aisle, shelf.
constexpr CategoryRow kCategories[] = {
    {"food", "Food & groceries", "", "basket"},
    {"food-staples", "Flour, rice & cereals", "food", ""},
    {"food-staples-flour", "Maize & wheat flour", "food-staples", ""},
    {"food-staples-rice", "Rice", "food-staples", ""},
    {"food-oils", "Cooking oil & fats", "food", ""},
    {"food-sugar", "Sugar & sweeteners", "food", ""},
    {"food-dairy", "Milk & dairy", "food", ""},
    {"food-bakery", "Bread & bakery", "food", ""},
    {"food-spreads", "Spreads & breakfast", "food", ""},
    {"food-fresh", "Fruit & vegetables", "food", ""},
    {"food-snacks", "Snacks & sweets", "food", ""},
    {"drinks", "Drinks", "", "cup"},
    {"drinks-soft", "Soft drinks & juice", "drinks", ""},
    {"drinks-water", "Water", "drinks", ""},
    {"drinks-hot", "Tea & coffee", "drinks", ""},
    {"household", "Household", "", "home"},
    {"household-laundry", "Laundry", "household", ""},
    {"household-cleaning", "Cleaning", "household", ""},
    {"household-kitchen", "Kitchen & disposables", "household", ""},
    {"household-energy", "Matches, candles & batteries", "household", ""},
    {"personal-care", "Toiletries & personal care", "", "sparkles"},
    {"personal-care-bath", "Soap & bath", "personal-care", ""},
    {"personal-care-oral", "Oral care", "personal-care", ""},
    {"personal-care-hair", "Hair & skin", "personal-care", ""},
    {"personal-care-baby", "Baby care", "personal-care", ""},
    {"personal-care-sanitary", "Sanitary", "personal-care", ""},
    {"fashion", "Fashion", "", "shirt"},
    {"fashion-clothing", "Clothing", "fashion", ""},
    {"fashion-shoes", "Shoes", "fashion", ""},
    {"electronics", "Electronics", "", "plug"},
    {"electronics-phones", "Phones & accessories", "electronics", ""},
    {"electronics-airtime", "Airtime & tokens", "electronics", ""},
    {"health", "Health", "", "heart"},
    {"health-pharmacy", "Over-the-counter medicine", "health", ""},
    {"other", "Other", "", "tag"},
};

Json buildCategories() {
  Json list = Json::array();
  for (const auto& row : kCategories) {
    Json category = {{"_id", row.id}, {"name", row.name}, {"icon", row.icon}};
    // Top-level rows get no parent_id key at all: "food" has none, while "food-staples" gets
    // "food". The icon is written for each row, even when it is empty.
    if (row.parent[0] != '\0') {
      category["parent_id"] = row.parent;
    }
    list.push_back(std::move(category));
  }
  return list;
}

}  // namespace

// The list is built on the first call, which C++ makes safe when several threads arrive together.
// The reference stays valid until the program ends, and later calls do no building.
const Json& allCategories() {
  static const Json categories = buildCategories();
  return categories;
}

// Goes through the rows in table order and returns a copy, so changing the result leaves the
// shared list as it was. An unknown or empty id gives nothing.
std::optional<Json> findCategory(const std::string& id) {
  for (const auto& category : allCategories()) {
    if (category["_id"] == id) {
      return category;
    }
  }
  return std::nullopt;
}

}  // namespace kovrin::backend::catalogue
