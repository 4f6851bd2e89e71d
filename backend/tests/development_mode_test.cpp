// Development mode: the mailbox, the simulated services' pages and switches, and codes in
// the log exist only when the server is reachable from this machine alone.
#include <gtest/gtest.h>

#include <regex>

#include "app/config.h"
#include "store/clock.h"
#include "support/commerce_shop.h"

namespace kovrin::backend::testing_support {
namespace {

Config parsed(std::vector<std::string> arguments) {
  // The program's name takes the first place, as in a real argv. It is inserted before any pointer
  // is taken, because the insertion moves the strings and would leave earlier pointers invalid.
  arguments.insert(arguments.begin(), "kovrin-backend");
  std::vector<char*> argv;
  for (auto& argument : arguments) {
    argv.push_back(argument.data());
  }
  return parseConfig(static_cast<int>(argv.size()), argv.data());
}

TEST(DevelopmentMode, IsOnForALoopbackHostOnlyAndRefusedElsewhere) {
  struct Case {
    std::vector<std::string> arguments;
    bool development;
  };
  // Without `--dev`, a host other than loopback just turns the mode off. Asking for the mode on
  // such a host is an error, which the second loop checks.
  const std::vector<Case> cases = {
      {{}, true},
      {{"--host", "127.0.0.1"}, true},
      {{"--host", "localhost"}, true},
      {{"--host", "::1"}, true},
      {{"--no-dev"}, false},
      {{"--host", "0.0.0.0"}, false},
      {{"--host", "192.168.1.20"}, false},
      {{"--host", "192.168.1.20", "--no-dev"}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    EXPECT_EQ(parsed(c.arguments).development, c.development);
  }
  for (const char* host : {"0.0.0.0", "192.168.1.20"}) {
    // Caught by hand rather than with EXPECT_THROW because the message is checked too: it must
    // name the refused host. An exception of another type escapes and fails the test.
    try {
      parsed({"--host", host, "--dev"});
      ADD_FAILURE() << "--dev accepted on " << host;
    } catch (const std::invalid_argument& error) {
      EXPECT_NE(std::string(error.what()).find(host), std::string::npos) << error.what();
    }
  }
}

const std::vector<std::pair<std::string, std::string>> kDevelopmentRoutes = {
    {"GET", "/dev/mailbox"},         {"GET", "/dev/mailbox.html"}, {"GET", "/dev/switches"},
    {"POST", "/dev/switches"},       {"GET", "/dev/pay/ref123"},   {"POST", "/dev/pay/ref123/pay"},
    {"GET", "/dev/etims/verify/t1"}, {"GET", "/dev/clock"},        {"POST", "/dev/clock"},
};

TEST(DevelopmentMode, OffItsRoutesAnswer404AndCodesStayOutOfTheLog) {
  std::vector<std::string> arguments = BackendProcess::testArguments();
  arguments.push_back("--no-dev");
  BackendProcess server(arguments);
  auto client = server.client();
  for (const auto& [method, path] : kDevelopmentRoutes) {
    SCOPED_TRACE(method + " " + path);
    // One empty object serves every route, since with the mode off the answer must not depend on
    // the body.
    JsonAnswer answer = request(client, method, path, Json::object());
    EXPECT_EQ(answer.status, 404) << answer.raw;
    EXPECT_TRUE(answer.body.contains("error")) << answer.raw;
  }

  const std::string email = "no.dev@example.co.ke";
  ASSERT_EQ(request(client, "POST", "/auth/send-verification-code", {{"email", email}}).status,
            200);
  // The mailbox line is there, without the code (its subject starts with it).
  const std::string log = server.output();
  std::smatch line;
  ASSERT_TRUE(std::regex_search(log, line, std::regex(R"(\[mailbox\] email to no\.dev@[^\n]*)")))
      << log;
  // The pattern above stops at the end of the line, so six digits elsewhere in the log do not
  // count. The address has no digits of its own that could match.
  EXPECT_FALSE(std::regex_search(line.str(), std::regex("[0-9]{6}"))) << line.str();
}

TEST(DevelopmentMode, OnALoopbackHostTheMailboxShowsTheCodeTheLogNames) {
  BackendProcess server;
  auto client = server.client();
  const std::string email = "dev.mode@example.co.ke";
  ASSERT_EQ(request(client, "POST", "/auth/send-verification-code", {{"email", email}}).status,
            200);
  const std::string code = latestCode(client, email);
  ASSERT_EQ(code.size(), 6u);
  // Both places must show the same code: the one read from the mailbox is looked for in the log,
  // in its brackets.
  EXPECT_NE(server.output().find("(code " + code + ")"), std::string::npos) << server.output();
}

}  // namespace
}  // namespace kovrin::backend::testing_support

namespace kovrin::backend::testing_support {
namespace {

double clockOffsetHours(httplib::Client& client) {
  // The fallback is -1 and not 0, so an answer without the field cannot pass for a clock that has
  // not moved.
  return request(client, "GET", "/dev/clock").body.value("offset_hours", -1.0);
}

TEST(DevelopmentClock, MovesForwardOnlyAndAnInvoiceDueTomorrowIsOverdueTwoDaysLater) {
  auto arguments = BackendProcess::testArguments();
  // Sessions age with the clock; this one outlives the eight days moved below.
  arguments.insert(arguments.end(), {"--token-ttl", "2592000"});
  BackendProcess server(arguments);
  auto client = server.client();
  EXPECT_DOUBLE_EQ(clockOffsetHours(client), 0);

  // Refused in turn: a step back, no step, a number sent as text, a step too large, no field, and
  // a field of another name. Each answer must name `advance_hours`, so the caller learns which
  // field is wrong.
  for (const Json& body : std::vector<Json>{{{"advance_hours", -1}},
                                            {{"advance_hours", 0}},
                                            {{"advance_hours", "48"}},
                                            {{"advance_hours", 1e9}},
                                            Json::object(),
                                            {{"offset_hours", 2}}}) {
    JsonAnswer refused = request(client, "POST", "/dev/clock", body);
    EXPECT_EQ(refused.status, 400) << body.dump();
    EXPECT_NE(refused.body.value("error", "").find("advance_hours"), std::string::npos)
        << refused.raw;
  }
  EXPECT_DOUBLE_EQ(clockOffsetHours(client), 0) << "a refused move changes nothing";

  const Shop shop = openShop(client, "clock@clock.test");
  JsonAnswer created =
      request(client, "POST", "/invoices",
              {{"customer", {{"name", "Amina Hassan"}, {"email", "amina@example.test"}}},
               {"items", {{{"description", "Catering"}, {"quantity", 1}, {"unit_price", 1000}}}},
               {"terms", "net_7"}},
              shop.token);
  ASSERT_EQ(created.status, 201) << created.raw;
  const std::string path = "/invoices/" + created.body["_id"].get<std::string>();
  ASSERT_EQ(request(client, "POST", path + "/send", nullptr, shop.token).status, 200);
  // Read after sending, so it is the invoice's latest stamp before the clock moves.
  const std::string stampBefore = getJson(client, shop, path)["updated_at"];

  // Whole milliseconds, as the clock's texts carry them.
  const auto realNow =
      std::chrono::floor<std::chrono::milliseconds>(std::chrono::system_clock::now());
  JsonAnswer sixDays = request(client, "POST", "/dev/clock", {{"advance_hours", 144}});
  ASSERT_EQ(sixDays.status, 200) << sixDays.raw;
  EXPECT_DOUBLE_EQ(sixDays.body.value("offset_hours", 0.0), 144);
  // realNow was read before the move and cut to the millisecond. If both sides read the time at
  // 0.1234 s, the server would write 0.123, which an uncut realNow would exceed.
  EXPECT_GE(*parseIsoTime(sixDays.body["now"]), realNow + std::chrono::hours(144));
  // With net_7 the invoice falls due on day 7; 144 hours bring the clock to day 6.
  EXPECT_EQ(getJson(client, shop, path)["status"], "sent") << "due tomorrow";

  ASSERT_EQ(request(client, "POST", "/dev/clock", {{"advance_hours", 48}}).status, 200);
  // Moves add up: 144 + 48 = 192 hours, which is day 8 and one day past due.
  EXPECT_DOUBLE_EQ(clockOffsetHours(client), 192);
  const Json overdue = getJson(client, shop, path);
  EXPECT_EQ(overdue["status"], "overdue");
  EXPECT_EQ(overdue.value("days_overdue", 0), 1);
  EXPECT_EQ(getJson(client, shop, "/invoices")["summary"].value("overdue_count", 0), 1);

  // A change made now is stamped after every earlier one.
  JsonAnswer reminded = request(client, "POST", path + "/remind", nullptr, shop.token);
  ASSERT_EQ(reminded.status, 200) << reminded.raw;
  // The stamps are compared as texts, which follows time because they share one ISO form.
  EXPECT_GT(reminded.body["updated_at"].get<std::string>(), stampBefore);
  EXPECT_GE(*parseIsoTime(reminded.body["updated_at"]), realNow + std::chrono::hours(192));
}

TEST(DevelopmentClock, AStartOptionSetsTheOffsetInDevelopmentModeOnly) {
  EXPECT_EQ(parsed({"--clock-offset-hours", "30"}).clockOffsetHours, 30);
  // The first entry spells out its type because the list's element type is deduced from it; the
  // bare braces after it have none of their own.
  for (const std::vector<std::string>& refused :
       {std::vector<std::string>{"--clock-offset-hours", "30", "--no-dev"},
        {"--clock-offset-hours", "-3"},
        {"--clock-offset-hours", "soon"}}) {
    SCOPED_TRACE(::testing::PrintToString(refused));
    // Refused are an offset with the mode off, a negative one and one that is not a number.
    EXPECT_THROW(parsed(refused), std::invalid_argument);
  }
  auto arguments = BackendProcess::testArguments();
  arguments.insert(arguments.end(), {"--clock-offset-hours", "30"});
  BackendProcess server(arguments);
  auto client = server.client();
  // No move was posted, so the 30 hours can only come from the start option.
  EXPECT_DOUBLE_EQ(clockOffsetHours(client), 30);
}

}  // namespace
}  // namespace kovrin::backend::testing_support
