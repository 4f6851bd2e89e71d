// Purchase orders and suppliers over HTTP: the public supplier link, delivery to a
// supplier's own store, field checks and the PDF.

#include <gtest/gtest.h>

#include <regex>
#include <sstream>

#include "support/catalogue_store.h"

namespace kovrin::backend::testing_support {
namespace {

// Exercises the purchase-order and supplier routes from three sides: the buying store, the
// supplier holding a share link, and a supplier that runs a store of its own. A test opens a
// store, and most then let draftOrder lay down a product, a supplier and a draft order. Sending
// that order yields the share token or the network delivery that the later calls build on. Buyer
// calls carry the store's token, while publicCall works from the share link alone. The order of
// the steps matters, because an order must be sent before it is answered and takes a single
// answer.
class PurchaseOrdersTest : public CatalogueTest {
 protected:
  struct Draft {
    std::string id;
    std::string productId;
    std::string supplierId;
  };

  // The product and supplier are created first because the order's body names both by id. The
  // caller supplies the supplier's fields, since they shape how a later send delivers the order.
  // The line's own cost_price of 16000 is what the share test's total is worked from, not the 160
  // on the product.
  Draft draftOrder(const std::string& token, const Json& supplier) {
    Draft draft;
    draft.productId =
        created("/products", {{"title", "Cooking fat 500g"}, {"cost_price", 160}}, token)["_id"];
    // A new supplier comes back nested under "supplier", unlike products and orders, whose _id is
    // at the top level.
    draft.supplierId = created("/suppliers", supplier, token)["supplier"]["_id"];
    // The tag is a marker: the tests search the supplier's views for it to show that the buyer's
    // internal fields stay out. The line has a quantity, a price and a tax so that the total
    // exercises all three.
    draft.id = created("/purchase-orders",
                       {{"supplier_id", draft.supplierId},
                        {"tags", "internal-only-tag"},
                        {"note_to_supplier", "Deliver by Friday"},
                        {"line_items",
                         {{{"product_id", draft.productId},
                           {"supplier_sku", "CF-500"},
                           {"ordered_quantity", 12},
                           {"cost_price", 16000},
                           {"tax", 16}}}}},
                       token)["_id"];
    return draft;
  }

  // Takes no store token, so what the caller may see or do hangs on the share token in the path.
  JsonAnswer publicCall(const std::string& method, const std::string& path,
                        const Json& body = nullptr) {
    return call(method, path, body, "");
  }
};

TEST_F(PurchaseOrdersTest, ShareLinkShowsTheSupplierOnlyItsOrderAndTakesOneAnswer) {
  const std::string token = newStore("share");
  // The supplier has both an e-mail address and a WhatsApp number: the send reports whatsapp as
  // its method, and the mailbox is still expected to hold a message with the link.
  const Draft draft = draftOrder(
      token,
      {{"company", "Acme Traders"}, {"email", "sales@acme.example"}, {"whatsapp", "254712345678"}});

  JsonAnswer sent = call("POST", "/purchase-orders/" + draft.id + "/send", nullptr, token);
  // Stops here on failure, as every later step needs the share token from this answer.
  ASSERT_EQ(sent.status, 200) << sent.raw;
  const std::string shareToken = sent.body["share_token"];
  EXPECT_GE(shareToken.size(), 40u) << "a share token must not be guessable";
  EXPECT_EQ(sent.body["method"], "whatsapp");
  EXPECT_EQ(sent.body["supplier_whatsapp"], "254712345678");
  EXPECT_EQ(sent.body["purchase_order"]["status"], "pending_supplier_approval");
  auto http = client();
  JsonAnswer mail = request(http, "GET", "/dev/mailbox?to=sales@acme.example");
  ASSERT_FALSE(mail.body["messages"].empty()) << mail.raw;
  // Only the path part of the link is matched, so the test does not depend on the host in front of
  // it.
  EXPECT_NE(mail.body["messages"][0]["body"].get<std::string>().find("/po/" + shareToken),
            std::string::npos);

  // The order is already pending here. A new token on resending would break the link the supplier
  // has from the first message.
  JsonAnswer resent = call("POST", "/purchase-orders/" + draft.id + "/send", nullptr, token);
  EXPECT_EQ(resent.body["share_token"], shareToken) << "sending again keeps the link";

  JsonAnswer page = publicCall("GET", "/purchase-orders/share/" + shareToken);
  ASSERT_EQ(page.status, 200) << page.raw;
  EXPECT_EQ(page.body["buyer_name"], "Mama Mboga Fresh");
  const Json& shown = page.body["purchase_order"];
  EXPECT_EQ(shown["status"], "pending_supplier_approval");
  EXPECT_EQ(shown["line_items"][0]["supplier_sku"], "CF-500");
  // The line comes to 12 * 16000 = 192000, and 16 % tax on it is 30720, so the total is 222720.
  // The division by 100 leaves no remainder, so integers compare exactly.
  EXPECT_EQ(shown["total"], 12 * 16000 + 12 * 16000 * 16 / 100);
  // The search runs over the raw answer instead of named fields, so a value that turns up under an
  // unexpected key or deep in a nested object still fails the test.
  for (const std::string& secret : {draft.productId, draft.supplierId, shareToken,
                                    std::string("internal-only-tag"), std::string("sales@acme")}) {
    EXPECT_EQ(page.raw.find(secret), std::string::npos) << "the supplier page leaks " << secret;
  }

  std::string wrong = shareToken;
  // Swaps the last character for one that surely differs: a token ending in A now ends in B, and
  // any other ending becomes A. The length stays right, so only the content is wrong.
  wrong.back() = wrong.back() == 'A' ? 'B' : 'A';
  // A near miss of the right length, a short string and a long one all get the same 404, for
  // reading and for answering alike.
  for (const std::string& bad : {wrong, std::string("abc"), std::string(64, 'x')}) {
    EXPECT_EQ(publicCall("GET", "/purchase-orders/share/" + bad).status, 404) << bad;
    EXPECT_EQ(publicCall("POST", "/purchase-orders/share/" + bad + "/accept").status, 404) << bad;
  }

  // This runs after the accept calls with wrong tokens. Its success shows that none of them
  // answered the order, since an answered order gives 409.
  JsonAnswer accepted = publicCall("POST", "/purchase-orders/share/" + shareToken + "/accept");
  ASSERT_EQ(accepted.status, 200) << accepted.raw;
  EXPECT_EQ(accepted.body["purchase_order"]["status"], "supplier_accepted");
  // The first answer is final: neither repeating it nor reversing it is allowed. The buyer's own
  // view below confirms that the refused decline changed nothing.
  EXPECT_EQ(publicCall("POST", "/purchase-orders/share/" + shareToken + "/accept").status, 409);
  EXPECT_EQ(
      publicCall("POST", "/purchase-orders/share/" + shareToken + "/decline", {{"reason", "late"}})
          .status,
      409);
  EXPECT_EQ(call("GET", "/purchase-orders/" + draft.id, nullptr, token).body["status"],
            "supplier_accepted");

  // An order the supplier has already accepted can still be deleted by the buyer.
  EXPECT_EQ(call("DELETE", "/purchase-orders/" + draft.id, nullptr, token).status, 200);
  EXPECT_EQ(publicCall("GET", "/purchase-orders/share/" + shareToken).status, 404)
      << "a deleted order's link is dead";
}

TEST_F(PurchaseOrdersTest, DeclineKeepsTheReasonForTheBuyer) {
  const std::string token = newStore("decline");
  // This supplier has no e-mail address or WhatsApp number, and sending must still produce a share
  // token for the decline below.
  const Draft draft = draftOrder(token, {{"company", "Slow Supplies"}});
  const std::string shareToken =
      call("POST", "/purchase-orders/" + draft.id + "/send", nullptr, token).body["share_token"];
  // The reason is padded with spaces on both sides; the buyer must read it back trimmed.
  JsonAnswer declined = publicCall("POST", "/purchase-orders/share/" + shareToken + "/decline",
                                   {{"reason", "  Out of stock until March  "}});
  ASSERT_EQ(declined.status, 200) << declined.raw;
  const Json order = call("GET", "/purchase-orders/" + draft.id, nullptr, token).body;
  EXPECT_EQ(order["status"], "supplier_declined");
  EXPECT_EQ(order["decline_reason"], "Out of stock until March");
  // A decline closes the order just as an acceptance does, so the supplier cannot change its mind
  // through the link.
  EXPECT_EQ(publicCall("POST", "/purchase-orders/share/" + shareToken + "/accept").status, 409);
}

TEST_F(PurchaseOrdersTest, SupplierWithItsOwnStoreGetsTheOrderInItsIncomingFeed) {
  const std::string supplierToken = newStore("network-supplier");
  const Json me = call("GET", "/sellers/me", nullptr, supplierToken).body;
  // Reads the id from the top level or, failing that, from a nested "seller" object. The inner
  // default is evaluated in both cases, so it falls back to an empty object and does not throw
  // when "seller" is absent.
  const std::string supplierSeller =
      me.value("_id", me.value("seller", Json::object()).value("_id", ""));
  const std::string buyerToken = newStore("network-buyer");
  const Draft draft = draftOrder(buyerToken, {{"company", "Networked Wholesale"}});
  // The supplier's store issues the code and the buyer's store redeems it, so linking takes an act
  // from each side. It happens before the send, which then goes out over the network.
  const std::string code = created("/suppliers/link-code", nullptr, supplierToken)["code"];
  ASSERT_EQ(
      call("POST", "/suppliers/" + draft.supplierId + "/link", {{"code", code}}, buyerToken).status,
      200);

  JsonAnswer sent = call("POST", "/purchase-orders/" + draft.id + "/send", nullptr, buyerToken);
  EXPECT_EQ(sent.body["method"], "network");
  EXPECT_EQ(sent.body["recipient_merchant_id"], supplierSeller);
  JsonAnswer incoming = call("GET", "/purchase-orders/incoming", nullptr, supplierToken);
  ASSERT_EQ(incoming.status, 200);
  ASSERT_EQ(incoming.body["purchase_orders"].size(), 1u);
  EXPECT_EQ(incoming.body["purchase_orders"][0]["buyer_name"], "Mama Mboga Fresh");
  EXPECT_EQ(incoming.raw.find("internal-only-tag"), std::string::npos);
  // The feed lists orders by recipient, so the buyer's own feed stays empty although it sent one.
  EXPECT_EQ(call("GET", "/purchase-orders/incoming", nullptr, buyerToken).body["total"], 0);
  // Receiving an order does not open the buyer's route to it: to the supplier's token the id is
  // simply not found.
  EXPECT_EQ(call("GET", "/purchase-orders/" + draft.id, nullptr, supplierToken).status, 404);
}

TEST_F(PurchaseOrdersTest, ASupplierLinksToAnotherStoreOnlyWithThatStoresCode) {
  const std::string otherToken = newStore("link-other");
  const Json other = call("GET", "/sellers/me", nullptr, otherToken).body;
  const std::string otherSeller = other.value("_id", "");
  const std::string token = newStore("link-buyer");
  // Reads the link back from the server each time, so the checks see what was stored and not what
  // an answer claimed. A missing field reads the same as a cleared one.
  const auto linkOf = [&](const std::string& supplierId) {
    return call("GET", "/suppliers/" + supplierId, nullptr, token)
        .body["supplier"]
        .value("kovrin_account_id", "");
  };

  // Naming the other store directly would send it orders it never agreed to.
  JsonAnswer direct = call("POST", "/suppliers",
                           {{"company", "Uninvited"}, {"kovrin_account_id", otherSeller}}, token);
  EXPECT_EQ(direct.status, 400) << direct.raw;
  EXPECT_NE(direct.body.value("error", "").find("kovrin_account_id"), std::string::npos);
  const std::string supplier =
      created("/suppliers", {{"company", "Wholesale"}}, token)["supplier"]["_id"];
  // The edit route must refuse what creation refuses, or a supplier could be created plain and
  // linked afterwards without a code.
  JsonAnswer edited =
      call("PUT", "/suppliers/" + supplier, {{"kovrin_account_id", otherSeller}}, token);
  EXPECT_EQ(edited.status, 400) << edited.raw;
  EXPECT_EQ(linkOf(supplier), "");

  struct Refusal {
    const char* what;
    std::string code;
  };
  // This code is genuine, so its refusal below can only come from the store trying to link to
  // itself.
  const std::string ownCode = created("/suppliers/link-code", nullptr, token)["code"];
  for (const Refusal& refusal :
       {Refusal{"made-up code", "not-a-real-code"}, Refusal{"the store's own code", ownCode}}) {
    SCOPED_TRACE(refusal.what);
    JsonAnswer answer =
        call("POST", "/suppliers/" + supplier + "/link", {{"code", refusal.code}}, token);
    EXPECT_EQ(answer.status, 400) << answer.raw;
    EXPECT_NE(answer.body.value("error", "").find(refusal.code), std::string::npos) << answer.raw;
  }
  EXPECT_EQ(linkOf(supplier), "");

  // The other store consents by handing over its code; the code links once.
  const std::string code = created("/suppliers/link-code", nullptr, otherToken)["code"];
  JsonAnswer linked = call("POST", "/suppliers/" + supplier + "/link", {{"code", code}}, token);
  ASSERT_EQ(linked.status, 200) << linked.raw;
  EXPECT_EQ(linked.body["supplier"]["kovrin_account_id"], otherSeller);
  // The edit leaves out kovrin_account_id, and a field that is left out must not be taken as a
  // request to clear it.
  EXPECT_EQ(call("PUT", "/suppliers/" + supplier, {{"city", "Thika"}}, token).status, 200);
  EXPECT_EQ(linkOf(supplier), otherSeller) << "an edit keeps the link";
  // A fresh supplier with no link, so the refusal comes from the used code and not from a link
  // already in place.
  const std::string second =
      created("/suppliers", {{"company", "Second"}}, token)["supplier"]["_id"];
  EXPECT_EQ(call("POST", "/suppliers/" + second + "/link", {{"code", code}}, token).status, 400)
      << "a used code links nothing more";

  // The buying store may drop the link on its own.
  EXPECT_EQ(call("PUT", "/suppliers/" + supplier, {{"kovrin_account_id", ""}}, token).status, 200);
  EXPECT_EQ(linkOf(supplier), "");
}

TEST_F(PurchaseOrdersTest, RefusesBadOrdersAndSuppliersNamingTheField) {
  const std::string token = newStore("po-checks");
  const std::string product = created("/products", {{"title", "Bleach"}}, token)["_id"];
  const Json line = {{"product_id", product}, {"ordered_quantity", 2}, {"cost_price", 100}};
  // Builds an order with one valid line, then lays the given changes over it. For example,
  // withLine({}, {{"tax", 116}}) keeps the product, quantity 2 and price 100 and adds only the bad
  // tax, so the refusal can be pinned on that field.
  auto withLine = [&](Json change, Json lineChange = Json::object()) {
    Json item = line;
    item.update(lineChange);
    change["line_items"] = {item};
    return change;
  };
  struct Case {
    std::string path;
    Json body;
    std::string error;
  };
  // The error is matched as a part of the message, and line errors must include the index, as in
  // line_items[0].tax. The two WhatsApp cases are the number accepted elsewhere, 254712345678,
  // once cut short and once with a plus sign.
  const std::vector<Case> cases = {
      {"/purchase-orders", Json::object(), "line_items must list"},
      {"/purchase-orders", withLine({{"supplier_id", "ghost"}}), "supplier_id"},
      {"/purchase-orders", withLine({{"payment_terms", "net_90"}}), "payment_terms"},
      {"/purchase-orders", withLine({{"supplier_currency", "BTC"}}), "supplier_currency"},
      {"/purchase-orders", withLine({{"note_to_supplier", std::string(5001, 'n')}}),
       "note_to_supplier"},
      {"/purchase-orders", withLine({{"shipping_cost", -1}}), "shipping_cost"},
      {"/purchase-orders", withLine({{"estimated_arrival", "next week"}}), "estimated_arrival"},
      {"/purchase-orders", withLine({}, {{"ordered_quantity", 0}}),
       "line_items[0].ordered_quantity"},
      {"/purchase-orders", withLine({}, {{"tax", 116}}), "line_items[0].tax"},
      {"/purchase-orders", withLine({}, {{"cost_price", 10.5}}), "line_items[0].cost_price"},
      {"/purchase-orders", withLine({}, {{"product_id", "ghost"}}), "line_items[0].product_id"},
      {"/suppliers", {{"company", " "}}, "company is required"},
      {"/suppliers", {{"company", "Acme"}, {"whatsapp", "254712345"}}, "whatsapp"},
      {"/suppliers", {{"company", "Acme"}, {"whatsapp", "+254712345678"}}, "whatsapp"},
  };
  for (const auto& test : cases) {
    JsonAnswer answer = call("POST", test.path, test.body, token);
    // The body is cut to 120 characters because one case carries a note of 5001.
    EXPECT_EQ(answer.status, 400) << test.path << " " << test.body.dump().substr(0, 120);
    EXPECT_NE(answer.body.value("error", "").find(test.error), std::string::npos) << answer.raw;
  }
  // A refused order must leave nothing behind, not even a draft.
  EXPECT_EQ(call("GET", "/purchase-orders", nullptr, token).body["total"], 0);
  // An empty WhatsApp number counts as none given, unlike the malformed ones above.
  EXPECT_EQ(call("POST", "/suppliers", {{"company", "Acme"}, {"whatsapp", ""}}, token).status, 201);
}

TEST_F(PurchaseOrdersTest, PdfIsAWellFormedDocumentOfTheOrder) {
  const std::string token = newStore("pdf");
  // Parentheses delimit strings in a PDF and the backslash escapes, so this name contains each
  // character that would break an unescaped string.
  const Draft draft = draftOrder(token, {{"company", "Acme (Kenya) Ltd \\ Co"}});
  auto http = client();
  // The answer is not JSON, so the request goes straight through the HTTP client, with the full
  // path and the authorization header written out.
  auto pdf = http.Get(("/api/v1/purchase-orders/" + draft.id + "/pdf").c_str(),
                      httplib::Headers{{"Authorization", "Bearer " + token}});
  ASSERT_TRUE(pdf);
  ASSERT_EQ(pdf->status, 200);
  EXPECT_EQ(pdf->get_header_value("Content-Type"), "application/pdf");
  const std::string& body = pdf->body;
  // Searching backwards from position 0 can match only at the very start, which makes this a
  // prefix test.
  EXPECT_EQ(body.rfind("%PDF-1.", 0), 0u);
  EXPECT_EQ(body.substr(body.size() - 6), "%%EOF\n");
  EXPECT_NE(body.find("(Supplier: Acme \\(Kenya\\) Ltd \\\\ Co)"), std::string::npos)
      << "text is escaped inside PDF strings";
  EXPECT_NE(body.find("PO-0001"), std::string::npos);

  // Every cross-reference entry points at the object it names.
  std::smatch start;
  // The number after startxref is the byte offset of the cross-reference table, counted from the
  // start of the file.
  ASSERT_TRUE(std::regex_search(body, start, std::regex("startxref\n([0-9]+)\n")));
  const std::size_t xref = std::stoul(start[1]);
  ASSERT_EQ(body.compare(xref, 4, "xref"), 0);
  std::istringstream table(body.substr(xref));
  std::string word;
  int first = 0, count = 0;
  table >> word >> first >> count;
  // The count includes the free entry for object 0, so real objects run from 1 to count - 1. The
  // lower bound keeps the loop below from passing with hardly anything to check.
  ASSERT_GT(count, 5);
  std::string offset, generation, kind;
  table >> offset >> generation >> kind;  // the free entry
  for (int object = 1; object < count; ++object) {
    table >> offset >> generation >> kind;
    // Compares the object's digits plus the six characters of " 0 obj". For object 12 that is
    // eight characters, "12 0 obj", at the offset its entry gives.
    EXPECT_EQ(body.compare(std::stoul(offset), std::to_string(object).size() + 6,
                           std::to_string(object) + " 0 obj"),
              0)
        << "object " << object;
  }
}

}  // namespace
}  // namespace kovrin::backend::testing_support
