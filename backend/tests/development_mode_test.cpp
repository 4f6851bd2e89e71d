// Development mode: the mailbox, the simulated services' pages and switches, and codes in
// the log exist only when the server is reachable from this machine alone.
#include <gtest/gtest.h>

#include <regex>

#include "app/config.h"
#include "support/backend_process.h"

namespace kovrin::backend::testing_support {
namespace {

Config parsed(std::vector<std::string> arguments) {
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
    {"GET", "/dev/etims/verify/t1"},
};

TEST(DevelopmentMode, OffItsRoutesAnswer404AndCodesStayOutOfTheLog) {
  std::vector<std::string> arguments = BackendProcess::testArguments();
  arguments.push_back("--no-dev");
  BackendProcess server(arguments);
  auto client = server.client();
  for (const auto& [method, path] : kDevelopmentRoutes) {
    SCOPED_TRACE(method + " " + path);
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
  EXPECT_NE(server.output().find("(code " + code + ")"), std::string::npos) << server.output();
}

}  // namespace
}  // namespace kovrin::backend::testing_support
