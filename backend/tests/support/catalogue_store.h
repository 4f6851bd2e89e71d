#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>

#include "support/backend_process.h"

namespace kovrin::backend::testing_support {

// One backend per test file; each test signs up its own store so tests never share data.
class CatalogueTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { server_ = std::make_unique<BackendProcess>(); }
  static void TearDownTestSuite() {
    // Uploaded files live beside the database, which the server's fixture removes.
    const std::filesystem::path files = server_->databasePath().string() + ".files";
    server_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(files, ignored);
  }

  static BackendProcess& server() { return *server_; }
  httplib::Client client() const { return server_->client(); }

  // A fresh store; returns the owner's token.
  std::string newStore(const std::string& name = "store") {
    static std::atomic<int> counter = 0;
    auto http = client();
    const std::string email = name + "-" + std::to_string(counter++) + "-" +
                              std::to_string(::getpid()) + "@catalogue.test";
    return registerSeller(http, email).token;
  }

  JsonAnswer call(const std::string& method, const std::string& path, const Json& body,
                  const std::string& token) {
    auto http = client();
    return request(http, method, path, body, token);
  }

  // Creates through the route and insists on 201; gives the stored document.
  Json created(const std::string& path, const Json& body, const std::string& token) {
    JsonAnswer answer = call("POST", path, body, token);
    EXPECT_EQ(answer.status, 201) << "POST " << path << ": " << answer.raw;
    return answer.body;
  }

  std::string defaultLocationId(const std::string& token) {
    JsonAnswer answer = call("GET", "/sellers/me/locations", nullptr, token);
    for (const auto& location : answer.body["locations"]) {
      if (location.value("default", false)) {
        return location["_id"];
      }
    }
    ADD_FAILURE() << "no default location: " << answer.raw;
    return {};
  }

  // A multipart POST of one file field, as the console's uploads send it.
  httplib::Result postFile(const std::string& path, const std::string& token,
                           const std::string& field, const std::string& filename,
                           const std::string& content, const std::string& type) {
    auto http = client();
    httplib::MultipartFormDataItems items = {{field, content, filename, type}};
    httplib::Headers headers = {{"Authorization", "Bearer " + token}};
    return http.Post(("/api/v1" + path).c_str(), headers, items);
  }

 private:
  static inline std::unique_ptr<BackendProcess> server_;
};

// The units available at a location in a product's `inventory_locations`.
inline long availableAt(const Json& product, const std::string& locationId) {
  for (const auto& entry : product.value("inventory_locations", Json::array())) {
    if (entry.value("location_id", "") == locationId) {
      return entry.value("available", 0L);
    }
  }
  return 0;
}

}  // namespace kovrin::backend::testing_support
