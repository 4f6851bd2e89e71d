#include "commerce/receipt_route.h"

#include <optional>
#include <string>

#include "commerce/receipt_page.h"

namespace kovrin::backend {
namespace {

struct ReceiptOrder {
  Json order;
  Json seller;
};

// The sale with this client uuid, whichever store made it. Each store's orders are found
// through its client uuid index; the stores are the few that have an owner account. An id
// that two stores share names no receipt: neither store's page is shown for the other.
std::optional<ReceiptOrder> findReceiptOrder(Services& services, const std::string& clientUuid) {
  return services.db.read([&](Session& session) -> std::optional<ReceiptOrder> {
    std::optional<std::string> sellerId;
    std::optional<Json> order;
    auto sellers = session.prepare("SELECT DISTINCT seller_id FROM auth_accounts");
    while (sellers.step()) {
      const std::string candidate = sellers.text(0);
      auto found = services.documents.findOrderByClientUuid(session, candidate, clientUuid);
      if (!found) {
        continue;
      }
      if (order) {
        return std::nullopt;
      }
      sellerId = candidate;
      order = std::move(found);
    }
    if (!order) {
      return std::nullopt;
    }
    auto seller = services.documents.find(session, *sellerId, "sellers", *sellerId);
    return ReceiptOrder{std::move(*order), seller ? std::move(*seller) : Json::object()};
  });
}

void answerPage(httplib::Response& response, int status, const std::string& html) {
  response.status = status;
  response.set_header("Content-Security-Policy", receiptPagePolicy());
  response.set_header("X-Content-Type-Options", "nosniff");
  response.set_header("Referrer-Policy", "no-referrer");
  response.set_header("Cache-Control", "no-store");
  response.set_content(html, "text/html; charset=utf-8");
}

}  // namespace

void registerReceiptPage(httplib::Server& server, Services& services) {
  // Everything under /r/ lands here, so that a malformed id gets the same page as an
  // unknown one rather than the API's error body.
  server.Get(R"(/r/(.*))",
             [&services](const httplib::Request& request, httplib::Response& response) {
               const std::string id = request.matches[1].str();
               std::optional<ReceiptOrder> found;
               if (isClientUuid(id)) {
                 found = findReceiptOrder(services, id);
               }
               if (!found) {
                 answerPage(response, 404, receiptNotFoundPage());
                 return;
               }
               answerPage(response, 200, renderReceiptPage(found->order, found->seller));
             });
}

}  // namespace kovrin::backend
