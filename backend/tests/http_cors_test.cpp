// Browsers reach the backend from the console's own origins only: the shell's
// kovrin://app and the local development addresses, plus any the operator adds.
#include <gtest/gtest.h>

#include "support/backend_process.h"

namespace kovrin::backend::testing_support {
namespace {

TEST(HttpCors, OnlyTheConsolesOriginsMayReadAnswers) {
  std::vector<std::string> arguments = BackendProcess::testArguments();
  arguments.insert(arguments.end(), {"--cors-origin", "http://127.0.0.1:9999"});
  BackendProcess server(arguments);
  auto client = server.client();
  struct Case {
    const char* origin;
    bool allowed;
  };
  const std::vector<Case> cases = {
      {"kovrin://app", true},
      {"http://127.0.0.1:4173", true},
      {"http://localhost:5173", true},
      {"http://127.0.0.1:9999", true},  // added with --cors-origin
      {"http://127.0.0.1:4174", false},
      {"https://evil.example", false},
      {"kovrin://app.evil", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.origin);
    // The preflight a browser sends before an authorised JSON request.
    auto preflight =
        client.Options("/api/v1/sellers/me", {{"Origin", c.origin},
                                              {"Access-Control-Request-Method", "GET"},
                                              {"Access-Control-Request-Headers", "authorization"}});
    ASSERT_TRUE(preflight) << "no answer";
    EXPECT_EQ(preflight->status, 204);
    EXPECT_EQ(preflight->get_header_value("Access-Control-Allow-Origin"),
              c.allowed ? c.origin : "");
    EXPECT_NE(preflight->get_header_value("Access-Control-Allow-Headers").find("Authorization"),
              std::string::npos);

    // The answer itself, an error here, carries the same permission.
    auto answer = client.Get("/api/v1/sellers/me", {{"Origin", c.origin}});
    ASSERT_TRUE(answer) << "no answer";
    EXPECT_EQ(answer->status, 401);
    EXPECT_EQ(answer->get_header_value("Access-Control-Allow-Origin"), c.allowed ? c.origin : "");
  }
}

}  // namespace
}  // namespace kovrin::backend::testing_support
