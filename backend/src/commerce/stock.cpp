#include "commerce/stock.h"
#include "commerce/sale_facts.h"

#include "catalogue/locations.h"
#include "catalogue/stock_moves.h"

namespace kovrin::backend {
namespace {

std::int64_t quantityOf(const Json& object) {
  return catalogue::stockNumber(object, "quantity");
}

// The seller's default location, and where the sale took place: the order's location, or
// the default one when it names none or one the seller does not have.
struct SalePlaces {
  catalogue::LocationRef at;
  catalogue::LocationRef fallback;
};

SalePlaces salePlaces(Services& services, Session& session, const std::string& sellerId,
                      const Json& order, const catalogue::LocationRef* defaultLocation) {
  const catalogue::LocationRef fallback =
      defaultLocation ? *defaultLocation : catalogue::defaultLocation(services, session, sellerId);
  const std::string id = textField(order, "location_id");
  if (!id.empty()) {
    if (auto location = catalogue::findLocation(services, session, sellerId, id)) {
      return {catalogue::locationRef(*location), fallback};
    }
  }
  return {fallback, fallback};
}

// The product as the sale has read it already, else as stored.
std::optional<Json> saleProduct(Services& services, Session& session, const std::string& sellerId,
                                const std::string& productId, SaleProducts* products) {
  if (products) {
    if (auto read = products->find(productId); read != products->end()) {
      // Taken out: the stored product changes now, and a second line of it reads that.
      Json product = std::move(read->second);
      products->erase(read);
      return product;
    }
  }
  return services.documents.find(session, sellerId, "products", productId);
}

}  // namespace

Json takeStock(Services& services, Session& session, const std::string& sellerId, const Json& order,
               const catalogue::LocationRef* defaultLocation, SaleProducts* products) {
  Json movements = Json::array();
  const Json items = order.value("items", Json::array());
  if (!items.is_array()) {
    return movements;
  }
  std::optional<SalePlaces> places;
  for (const Json& item : items) {
    const std::string productId = textField(item, "product_id");
    const std::int64_t quantity = quantityOf(item);
    if (productId.empty() || quantity <= 0) {
      continue;
    }
    auto product = saleProduct(services, session, sellerId, productId, products);
    if (!product) {
      continue;
    }
    if (!places) {
      places = salePlaces(services, session, sellerId, order, defaultLocation);
    }
    const std::string variantId = textField(item, "variant_id");
    catalogue::adjustLoadedProductStock(services, session, sellerId, std::move(*product),
                                        places->at, places->fallback, variantId, -quantity);
    movements.push_back({{"product_id", productId},
                         {"variant_id", variantId},
                         {"location_id", places->at.id},
                         {"location_name", places->at.name},
                         {"quantity", quantity}});
  }
  return movements;
}

void returnStock(Services& services, Session& session, const std::string& sellerId,
                 const Json& movements) {
  if (!movements.is_array()) {
    return;
  }
  for (const Json& movement : movements) {
    const std::string productId = textField(movement, "product_id");
    const std::int64_t quantity = quantityOf(movement);
    // A product deleted since the sale has no shelf to return to.
    if (productId.empty() || quantity <= 0 ||
        !services.documents.find(session, sellerId, "products", productId)) {
      continue;
    }
    // The location comes from the movement, not from a fresh lookup, so units go back where they
    // left even if the seller's default has changed.
    catalogue::adjustProductStock(
        services, session, sellerId, productId,
        {textField(movement, "location_id"), textField(movement, "location_name")},
        textField(movement, "variant_id"), quantity);
  }
}

}  // namespace kovrin::backend
