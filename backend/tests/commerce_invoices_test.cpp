// Invoices from draft to paid or void, billing unpaid orders, and the pay link a customer
// opens.
#include <gtest/gtest.h>

#include <memory>

#include "support/commerce_shop.h"

namespace kovrin::backend::testing_support {
namespace {

// Follows invoices through the states draft, sent, viewed, paid and void, along with the orders
// they bill. The backend process is shared by the suite, but SetUp opens a new shop for each test,
// so invoice numbers and customer counts start afresh. Each shop begins with the customer Amina
// and one unpaid order of hers. createInvoice bills that order unless told otherwise, and action
// then moves the invoice on.
class CommerceInvoices : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { server_ = std::make_unique<BackendProcess>(); }
  static void TearDownTestSuite() { server_.reset(); }

  void SetUp() override {
    // Static, so it keeps counting from test to test. The server remembers earlier shops, and each
    // sign-up needs an e-mail address of its own.
    static int counter = 0;
    shop_ = openShop(client_, "invoices-" + std::to_string(++counter) + "@invoices.test");
    JsonAnswer customer =
        request(client_, "POST", "/buyers",
                {{"first_name", "Amina"}, {"last_name", "Hassan"}, {"email", "amina@example.com"}},
                shop_.token);
    // A fatal failure in SetUp makes the test framework skip the test body, so no test runs
    // without its customer.
    ASSERT_EQ(customer.status, 201) << customer.raw;
    // Accepts the id at the top level or inside a "buyer" object.
    customerId_ =
        customer.body.value("_id", customer.body.value("buyer", Json::object()).value("_id", ""));
    const std::string rice = addProduct(client_, shop_, {{"title", "Rice 5kg"}, {"price", 800}});
    // An order taken for Amina that she pays later.
    JsonAnswer order = request(client_, "POST", "/sellers/me/pos/checkout",
                               {{"items", {{{"product_id", rice}, {"quantity", 2}}}},
                                {"method", "card"},
                                {"customer", {{"_id", customerId_}, {"name", "Amina Hassan"}}}},
                               shop_.token);
    ASSERT_EQ(order.status, 201) << order.raw;
    // This order of 2 * 800 = 1,600 is the amount that the invoice totals and the outstanding sum
    // below count on.
    orderId_ = order.body["order_id"];
  }

  Json createInvoice(Json extra = Json::object()) {
    Json body = {
        {"buyer_id", customerId_},
        {"customer", {{"name", "Amina Hassan"}, {"email", "amina@example.com"}}},
        {"items", {{{"description", "Event catering"}, {"quantity", 2}, {"unit_price", 1500}}}},
        {"linked_order_ids", {orderId_}},
        {"discount", 100},
        {"tax_rate", 16},
        {"terms", "net_7"}};
    // Replaces whole top-level fields: passing an empty linked_order_ids drops the order but keeps
    // the items, discount and tax.
    body.update(extra);
    JsonAnswer created = request(client_, "POST", "/invoices", body, shop_.token);
    // A non-fatal check, because the fatal kind needs a function that returns nothing and this one
    // returns the invoice.
    EXPECT_EQ(created.status, 201) << created.raw;
    return created.body;
  }

  // Checks no status itself, since tests use it as often for steps that must be refused. Only the
  // invoice's _id is read, so a copy from before a status change still works.
  JsonAnswer action(const Json& invoice, const std::string& name, const Json& body = nullptr) {
    return request(client_, "POST", "/invoices/" + invoice["_id"].get<std::string>() + "/" + name,
                   body, shop_.token);
  }

  httplib::Client client_ = server_->client();
  static std::unique_ptr<BackendProcess> server_;
  Shop shop_;
  std::string customerId_;
  std::string orderId_;
};

std::unique_ptr<BackendProcess> CommerceInvoices::server_;

TEST_F(CommerceInvoices, TotalsBillTheOrdersAndTaxOnlyTheNewItems) {
  const Json unbilled =
      getJson(client_, shop_, "/invoices/customers/" + customerId_ + "/unbilled-orders");
  ASSERT_EQ(unbilled["orders"].size(), 1u);
  EXPECT_EQ(unbilled["orders"][0]["_id"], orderId_);

  const Json invoice = createInvoice();
  EXPECT_EQ(invoice["invoice_number"], "INV-0001");
  EXPECT_EQ(invoice["status"], "draft");
  // Items 3,000 less 100 discount, VAT 16 % of 2,900 = 464; the order's 1,600 carries its own.
  EXPECT_DOUBLE_EQ(invoice["tax_amount"].get<double>(), 464);
  // Comes to 4,964. Taxing the order as well would add 16 % of 1,600, another 256.
  EXPECT_DOUBLE_EQ(invoice["total"].get<double>(), 1600 + 3000 - 100 + 464);
  EXPECT_FALSE(invoice.value("due_date", "").empty());

  EXPECT_TRUE(
      getJson(client_, shop_, "/invoices/customers/" + customerId_ + "/unbilled-orders")["orders"]
          .empty())
      << "an order on an invoice is billed";
  // Bills nothing but the order that is already on the draft, so the conflict is about that order.
  // Even an unsent draft reserves it.
  JsonAnswer twice = request(
      client_, "POST", "/invoices",
      {{"customer", {{"name", "Amina Hassan"}}}, {"linked_order_ids", {orderId_}}}, shop_.token);
  EXPECT_EQ(twice.status, 409) << twice.raw;

  const Json search = getJson(client_, shop_, "/invoices/customers/search?q=amina");
  ASSERT_EQ(search["customers"].size(), 1u);
  EXPECT_EQ(search["customers"][0]["name"], "Amina Hassan");
  // Only the unpaid order counts as outstanding. The draft's remaining 3,364, which is 3,000 - 100
  // + 464, is not owed before it is sent.
  EXPECT_DOUBLE_EQ(search["customers"][0]["outstanding_kes"].get<double>(), 1600);

  // Each body has one thing wrong, and the message must mention it: an empty name, a malformed
  // e-mail, no items at all, and terms that are not offered.
  for (const auto& [body, field] : std::vector<std::pair<Json, std::string>>{
           {{{"customer", {{"name", ""}}}, {"items", {{{"description", "x"}, {"unit_price", 1}}}}},
            "name"},
           {{{"customer", {{"name", "A"}, {"email", "not-an-email"}}},
             {"items", {{{"description", "x"}, {"unit_price", 1}}}}},
            "email"},
           {{{"customer", {{"name", "A"}}}}, "item"},
           {{{"customer", {{"name", "A"}}},
             {"items", {{{"description", "x"}, {"unit_price", 1}}}},
             {"terms", "net_60"}},
            "terms"}}) {
    JsonAnswer refused = request(client_, "POST", "/invoices", body, shop_.token);
    EXPECT_EQ(refused.status, 400) << body.dump();
    EXPECT_NE(refused.body.value("error", "").find(field), std::string::npos) << refused.raw;
  }
}

TEST_F(CommerceInvoices, AManualOrderForAPickedCustomerWaitsOnTheirInvoice) {
  const std::string tea = addProduct(client_, shop_, {{"title", "Tea leaves"}, {"price", 95}});
  Json body = {{"items", {{{"product_id", tea}, {"price", 95}, {"quantity", 2}}}},
               {"customer", {{"_id", customerId_}, {"name", "Amina Hassan"}}},
               {"payment_due_later", true}};
  JsonAnswer created = request(client_, "POST", "/orders/seller", body, shop_.token);
  ASSERT_EQ(created.status, 201) << created.raw;
  EXPECT_EQ(created.body["order"]["user_id"], customerId_);
  EXPECT_EQ(created.body["order"]["customer"]["_id"], customerId_);

  // The list also holds the order from SetUp, so the new one is looked up by id instead of by
  // position or count.
  const Json unbilled =
      getJson(client_, shop_, "/invoices/customers/" + customerId_ + "/unbilled-orders")["orders"];
  bool listed = false;
  for (const auto& order : unbilled) {
    listed = listed || order["_id"] == created.body["_id"];
  }
  EXPECT_TRUE(listed) << unbilled.dump();

  // An id that names no customer of this store is refused, naming it.
  body["customer"]["_id"] = "000000000000000000000000";
  // The rest of the body was accepted a moment ago, so the changed customer id is the only cause
  // for refusal. The message must give the full path, customer._id.
  JsonAnswer unknown = request(client_, "POST", "/orders/seller", body, shop_.token);
  EXPECT_EQ(unknown.status, 400) << unknown.raw;
  EXPECT_NE(unknown.raw.find("customer._id"), std::string::npos) << unknown.raw;
}

TEST_F(CommerceInvoices, AnEditorOpenedForABuyerFindsThemHoweverManyCameAfter) {
  // The plain search lists the newest 50; Amina was the first customer of the store.
  for (int i = 0; i < 50; ++i) {
    // With Amina that makes 51 customers, one more than the plain search returns, so she is the
    // one pushed out.
    JsonAnswer later = request(client_, "POST", "/buyers",
                               {{"first_name", "Later " + std::to_string(i)},
                                {"email", "later" + std::to_string(i) + "@example.com"}},
                               shop_.token);
    ASSERT_EQ(later.status, 201) << later.raw;
  }
  const Json newest = getJson(client_, shop_, "/invoices/customers/search")["customers"];
  // Proves the premise first: if Amina were on the plain list, finding her by id below would show
  // nothing.
  for (const auto& customer : newest) {
    ASSERT_NE(customer["_id"], customerId_) << "the fixture must fall outside the first page";
  }
  // Asking by id has to reach past the newest 50, or an editor opened for an old customer would
  // come up without them.
  const Json found =
      getJson(client_, shop_, "/invoices/customers/search?id=" + customerId_)["customers"];
  ASSERT_EQ(found.size(), 1u) << found.dump();
  EXPECT_EQ(found[0]["_id"], customerId_);
  EXPECT_EQ(found[0]["name"], "Amina Hassan");
}

TEST_F(CommerceInvoices, SendPayByLinkAndTheOrderIsPaid) {
  const Json invoice = createInvoice();
  EXPECT_EQ(action(invoice, "mark-paid").status, 409) << "a draft is sent before it is paid";

  JsonAnswer sent = action(invoice, "send");
  ASSERT_EQ(sent.status, 200) << sent.raw;
  EXPECT_EQ(sent.body["status"], "sent");
  const std::string link = sent.body["pay_url"];
  JsonAnswer mailbox = request(client_, "GET", "/dev/mailbox?to=amina@example.com");
  ASSERT_FALSE(mailbox.body["messages"].empty());
  EXPECT_NE(mailbox.body["messages"][0]["body"].get<std::string>().find(link), std::string::npos);

  // Drops the scheme and host, as the client is already bound to the test server and wants only
  // the path.
  const std::string page = link.substr(link.find("/dev/pay/"));
  auto shown = client_.Get(page.c_str());
  ASSERT_TRUE(shown);
  EXPECT_NE(shown->body.find("INV-0001"), std::string::npos);
  // Opening the page is what moves the invoice from sent to viewed; the GET above has that effect
  // without any store token.
  EXPECT_EQ(getJson(client_, shop_, "/invoices/" + invoice["_id"].get<std::string>())["status"],
            "viewed");
  auto paid = client_.Post((page + "/pay").c_str(), "", "application/x-www-form-urlencoded");
  // Shows only that an answer arrived. Whether the payment took is judged from the invoice read
  // back below.
  ASSERT_TRUE(paid);

  const Json after = getJson(client_, shop_, "/invoices/" + invoice["_id"].get<std::string>());
  EXPECT_EQ(after["status"], "paid");
  std::vector<std::string> history;
  for (const auto& event : after["events"]) {
    history.push_back(event["action"]);
  }
  // The whole history is compared, so the refused mark-paid at the start must not have left an
  // event either.
  EXPECT_EQ(history, (std::vector<std::string>{"created", "sent", "viewed", "paid"}));
  // Paying the invoice settles the orders linked to it; nobody paid this one directly.
  const Json order = getJson(client_, shop_, "/orders/" + orderId_);
  EXPECT_EQ(order["payment"]["status"], "paid");
  // Any state other than empty will do, since the test asks only whether the order entered the
  // process, not how far it got.
  EXPECT_NE(order.value("etims_sync_status", ""), "") << "an invoiced order is fiscalised";

  const Json list = getJson(client_, shop_, "/invoices?status=paid");
  EXPECT_EQ(list["invoices"].size(), 1u);
  EXPECT_EQ(list["summary"]["outstanding_count"], 0);
  EXPECT_EQ(action(after, "void").status, 409) << "a paid invoice cannot be voided";
}

TEST_F(CommerceInvoices, VoidFreesTheOrdersAndDraftsCanBeDeleted) {
  const Json invoice = createInvoice();
  ASSERT_EQ(action(invoice, "send").status, 200);
  EXPECT_EQ(action(invoice, "remind").status, 200);
  JsonAnswer voided = action(invoice, "void", {{"reason", "Customer cancelled the event"}});
  ASSERT_EQ(voided.status, 200) << voided.raw;
  EXPECT_EQ(voided.body["status"], "void");
  EXPECT_EQ(voided.body["void_reason"], "Customer cancelled the event");
  // The order returns to the unbilled list and could go on a new invoice, where a draft or sent
  // invoice would hold it back.
  EXPECT_EQ(
      getJson(client_, shop_, "/invoices/customers/" + customerId_ + "/unbilled-orders")["orders"]
          .size(),
      1u);
  EXPECT_EQ(action(invoice, "remind").status, 409);

  // Without linked orders, so that the total after the edit comes from its items alone.
  const Json draft = createInvoice({{"linked_order_ids", Json::array()}});
  JsonAnswer edited =
      request(client_, "PUT", "/invoices/" + draft["_id"].get<std::string>(),
              {{"customer", {{"name", "Amina Hassan"}}},
               {"items", {{{"description", "Tent hire"}, {"quantity", 1}, {"unit_price", 2500}}}}},
              shop_.token);
  ASSERT_EQ(edited.status, 200) << edited.raw;
  // The edit sends no discount or tax rate, and the old ones must not linger: keeping 100 off and
  // 16 % tax would give 2,400 * 1.16 = 2,784 instead of 2,500.
  EXPECT_DOUBLE_EQ(edited.body["total"].get<double>(), 2500);
  EXPECT_EQ(request(client_, "DELETE", "/invoices/" + draft["_id"].get<std::string>(), nullptr,
                    shop_.token)
                .status,
            200);
  // This invoice was sent and then voided. It must stay on record, as its number has already
  // reached the customer.
  EXPECT_EQ(request(client_, "DELETE", "/invoices/" + invoice["_id"].get<std::string>(), nullptr,
                    shop_.token)
                .status,
            409)
      << "only drafts can be deleted";
}

TEST_F(CommerceInvoices, ABuyerTypedInJoinsTheCustomersOnceAndAKnownOneIsLinked) {
  auto invoiceFor = [&](const Json& customer) {
    JsonAnswer created = request(
        client_, "POST", "/invoices",
        {{"customer", customer},
         {"items", {{{"description", "Tent hire"}, {"quantity", 1}, {"unit_price", 2500}}}}},
        shop_.token);
    EXPECT_EQ(created.status, 201) << created.raw;
    return created.body;
  };
  auto customerCount = [&] { return getJson(client_, shop_, "/buyers")["total"].get<int>(); };
  // Counted before the first invoice, so the later checks measure what the invoices added and do
  // not rely on how many customers SetUp made.
  const int before = customerCount();

  const Json first = invoiceFor({{"name", "Baraka Mbugua Otieno"},
                                 {"email", "Baraka@Example.test"},
                                 {"phone", "0722 111 333"},
                                 {"kra_pin", "P051234567X"},
                                 {"address", "Riruta, Naivasha Road"}});
  const std::string added = first.value("buyer_id", "");
  // The id goes into the path of the next request, so the test cannot go on without it.
  ASSERT_FALSE(added.empty()) << first.dump();
  EXPECT_EQ(customerCount(), before + 1);
  const Json baraka = getJson(client_, shop_, "/buyers/" + added);
  EXPECT_EQ(baraka["first_name"], "Baraka");
  // The name is split at the first space: one word becomes the first name and all the rest the
  // last name.
  EXPECT_EQ(baraka["last_name"], "Mbugua Otieno");
  // The e-mail is stored in lower case, which lets later spellings match it, while the phone below
  // keeps the form it was typed in.
  EXPECT_EQ(baraka["email"], "baraka@example.test");
  EXPECT_EQ(baraka["phone"], "0722 111 333");
  EXPECT_EQ(baraka["kra_pin"], "P051234567X");
  EXPECT_EQ(baraka["addresses"][0]["address_line_1"], "Riruta, Naivasha Road") << baraka.dump();

  struct Case {
    const char* name;
    Json customer;
    std::string buyer;  // the customer the invoice is linked to; empty: none
  };
  // These cases rely on Baraka having been added above. In the second, the e-mail is new and only
  // the phone can match: 0722 111 333 and +254 722 111 333 are one number, with the leading 0
  // standing in for Kenya's country code.
  const std::vector<Case> cases = {
      {"e-mail in another case", {{"name", "B. Mbugua"}, {"email", "BARAKA@example.TEST"}}, added},
      {"the same phone written internationally",
       {{"name", "Baraka"}, {"email", "office@riruta.test"}, {"phone", "+254 722 111 333"}},
       added},
      {"an e-mail of an existing customer",
       {{"name", "Amina"}, {"email", "amina@example.com"}},
       customerId_},
      // The customer list needs an e-mail; this buyer is billed, not added.
      {"a new buyer with a phone only", {{"name", "Juma Bakari"}, {"phone", "0700 000 001"}}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Json invoice = invoiceFor(c.customer);
    // An invoice linked to nobody may hold a null here. Testing for a string first avoids the
    // exception that converting null would throw, and lets it compare equal to the empty
    // expectation.
    EXPECT_EQ(invoice["buyer_id"].is_string() ? invoice["buyer_id"].get<std::string>() : "",
              c.buyer)
        << invoice.dump();
  }
  // The one addition is Baraka: the matched buyers were linked, and the one with only a phone was
  // billed without joining the list.
  EXPECT_EQ(customerCount(), before + 1) << "nobody was added twice";
}

TEST_F(CommerceInvoices, AReminderMailsTheCustomerAndOnlyAnOpenInvoiceGetsOne) {
  const Json invoice = createInvoice();
  JsonAnswer early = action(invoice, "remind");
  EXPECT_EQ(early.status, 409) << "a draft was never sent";
  // The refusal has to name the state that caused it, so that the seller can see why no reminder
  // went out.
  EXPECT_NE(early.body.value("error", "").find("draft"), std::string::npos) << early.raw;

  const Json sent = action(invoice, "send").body;
  JsonAnswer reminded = action(invoice, "remind");
  ASSERT_EQ(reminded.status, 200) << reminded.raw;
  // The first message is the latest one: the send just before mailed the same address, yet the
  // reminder is expected here.
  const Json mail =
      request(client_, "GET", "/dev/mailbox?to=amina@example.com").body["messages"][0];
  EXPECT_NE(mail.value("subject", "").find("Reminder: invoice INV-0001"), std::string::npos)
      << mail.dump();
  // The reminder must repeat the link from the original send, so a customer can pay from either
  // mail.
  EXPECT_NE(mail.value("body", "").find(sent.value("pay_url", "?")), std::string::npos)
      << mail.dump();
  const Json last = reminded.body["events"].back();
  EXPECT_EQ(last["action"], "reminder_sent");
  EXPECT_EQ(last["note"], "amina@example.com");
  EXPECT_FALSE(last.value("timestamp", "").empty());
  // The attempt made on the draft was refused and must not be counted.
  EXPECT_EQ(reminded.body.value("reminders_sent", 0), 1);

  // Paid and void invoices are closed.
  ASSERT_EQ(action(invoice, "mark-paid").status, 200);
  // Created without linked orders because the shop's only order is already on the first invoice,
  // and billing it twice is a conflict.
  const Json other = createInvoice({{"linked_order_ids", Json::array()}});
  ASSERT_EQ(action(other, "send").status, 200);
  ASSERT_EQ(action(other, "void").status, 200);
  // Both copies date from creation and still say draft inside. The expected state comes from the
  // label next to each, and the server judges by its own record.
  for (const auto& [closed, state] : {std::pair{invoice, "paid"}, std::pair{other, "void"}}) {
    JsonAnswer refused = action(closed, "remind");
    EXPECT_EQ(refused.status, 409) << state;
    EXPECT_NE(refused.body.value("error", "").find(state), std::string::npos) << refused.raw;
  }
}

}  // namespace
}  // namespace kovrin::backend::testing_support
