// A browser without the desktop shell gets the console from the backend itself: the built
// files from the --console folder, index.html for the console's own routes, and a config
// script naming this server, with nothing outside the folder ever served.
#include <gtest/gtest.h>

#include <fstream>

#include "support/backend_process.h"

namespace kovrin::backend::testing_support {
namespace {

namespace fs = std::filesystem;

// The page is compared byte for byte, so a route that answers with anything but this index is
// noticed.
const std::string kIndex = "<!doctype html><script src=\"/kovrin-config.js\"></script>";
// The text has to stay absent from all the console's own files, because the test below takes its
// presence in an answer as proof of a leak.
const std::string kSecret = "not for browsers";

// A built console in a folder of its own, with a file beside it and a link out of it.
class ConsoleFolder {
 public:
  // The process id keeps test programs running side by side apart, and the counter does the same
  // for folders within one process. The console goes into "dist", so that the secret can lie one
  // level above it, where "/../secret.txt" would lead.
  ConsoleFolder() {
    base_ = fs::temp_directory_path() / ("kovrin-console-test-" + std::to_string(::getpid()) + "-" +
                                         std::to_string(counter()++));
    fs::create_directories(root() / "assets");
    write(root() / "index.html", kIndex);
    write(root() / "assets" / "index-3f2a.js", "console.log('till');");
    write(root() / "assets" / "index-3f2a.css", "body{margin:0}");
    write(root() / "assets" / "icon.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"/>");
    // The length is given because the bytes start with a zero; without it the string would end
    // there and the file would be empty.
    write(root() / "assets" / "reader.wasm", std::string("\0asm\1\0\0\0", 8));
    write(base_ / "secret.txt", kSecret);
    // The link has an ordinary name inside the folder, so checking the path's text for dots is not
    // enough to catch it.
    fs::create_symlink(base_ / "secret.txt", root() / "leak.txt");
  }
  // The overload with an error code keeps a failed clean-up from throwing out of the destructor.
  ~ConsoleFolder() {
    std::error_code ignored;
    fs::remove_all(base_, ignored);
  }
  // A copy would own the same folder, and the first one destroyed would delete it under the other.
  ConsoleFolder(const ConsoleFolder&) = delete;
  ConsoleFolder& operator=(const ConsoleFolder&) = delete;

  fs::path root() const { return base_ / "dist"; }

 private:
  static int& counter() {
    static int value = 0;
    return value;
  }
  // Binary mode keeps the bytes as given. The temporary stream closes at the end of the statement,
  // so each file is complete before a server is started on the folder.
  static void write(const fs::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
  }
  fs::path base_;
};

// The folder must outlive the server started with these arguments. The tests declare it first, so
// it is destroyed last.
std::vector<std::string> servingConsole(const ConsoleFolder& folder) {
  std::vector<std::string> arguments = BackendProcess::testArguments();
  arguments.insert(arguments.end(), {"--console", folder.root().string()});
  return arguments;
}

// Covers three outcomes: a file that exists comes with its own type, a console route without a
// file gets the index, and a missing asset gets 404. Answering the last with the page would hand
// the browser HTML where it expects a script.
TEST(ConsoleFiles, ServesTheBuiltFilesAndIndexForTheConsolesRoutes) {
  ConsoleFolder folder;
  BackendProcess server(servingConsole(folder));
  auto client = server.client();
  struct Case {
    const char* path;
    int status;
    // Empty means not checked, as for the body.
    std::string contentType;
    std::string body;  // empty: not checked
  };
  const std::vector<Case> cases = {
      {"/", 200, "text/html; charset=utf-8", kIndex},
      {"/index.html", 200, "text/html; charset=utf-8", kIndex},
      {"/orders", 200, "text/html; charset=utf-8", kIndex},
      {"/order/65a1b2c3d4e5f60718293a4b", 200, "text/html; charset=utf-8", kIndex},
      {"/tools/order-printer/templates/new?type=receipt", 200, "text/html; charset=utf-8", kIndex},
      {"/assets/index-3f2a.js", 200, "text/javascript; charset=utf-8", "console.log('till');"},
      {"/assets/index-3f2a.css", 200, "text/css; charset=utf-8", "body{margin:0}"},
      {"/assets/icon.svg", 200, "image/svg+xml", ""},
      {"/assets/reader.wasm", 200, "application/wasm", std::string("\0asm\1\0\0\0", 8)},
      // A script of an older build is missing, not the page.
      {"/assets/index-0000.js", 404, "", ""},
      // The server's own paths stay the server's.
      {"/api/v1/no-such-thing", 404, "application/json; charset=utf-8", ""},
      {"/dev/mailbox", 200, "application/json; charset=utf-8", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    // Browsers ask for compressed answers; the files must still arrive whole.
    auto answer = client.Get(c.path, {{"Accept-Encoding", "gzip, deflate, br"}});
    ASSERT_TRUE(answer) << httplib::to_string(answer.error());
    EXPECT_EQ(answer->status, c.status);
    if (!c.contentType.empty()) {
      EXPECT_EQ(answer->get_header_value("Content-Type"), c.contentType);
    }
    if (!c.body.empty()) {
      EXPECT_EQ(answer->body, c.body);
    }
    // Leaves out the paths under /assets, /api and /dev by their first letter, so a new page route
    // beginning with "a" or "d" would skip the check too. For "/" the character read is the
    // string's closing zero, which passes.
    if (c.status == 200 && c.path[1] != 'a' && c.path[1] != 'd') {
      EXPECT_EQ(answer->get_header_value("Cache-Control"), "no-cache");
      // Counting the header catches a second value added elsewhere, which the comparison above
      // would not show.
      EXPECT_EQ(answer->get_header_value_count("Cache-Control"), 1u);
    }
  }
}

TEST(ConsoleFiles, NoPathReachesAFileOutsideTheFolder) {
  ConsoleFolder folder;
  BackendProcess server(servingConsole(folder));
  auto client = server.client();
  // Sent as written: the escapes must reach the server undecoded.
  client.set_url_encode(false);
  // The forms differ in what a simple check could miss: plain dots, escaped dots in both letter
  // cases, an escaped slash or backslash, and the link inside the folder.
  for (const char* path : {
           "/../secret.txt",
           "/assets/../../secret.txt",
           "/%2e%2e/secret.txt",
           "/%2E%2E/secret.txt",
           "/assets/%2e%2e/%2e%2e/secret.txt",
           "/..%2fsecret.txt",
           "/assets/..%2f..%2fsecret.txt",
           "/..%5csecret.txt",
           "/leak.txt",
           "/./leak.txt",
       }) {
    SCOPED_TRACE(path);
    auto answer = client.Get(path);
    ASSERT_TRUE(answer) << httplib::to_string(answer.error());
    // Only the body is checked, not the status, so the server may refuse a path or answer with
    // other content as long as the secret is not in it.
    EXPECT_EQ(answer->body.find(kSecret), std::string::npos) << answer->body;
  }
}

TEST(ConsoleFiles, TheConfigScriptNamesThisServersApi) {
  ConsoleFolder folder;
  BackendProcess server(servingConsole(folder));
  auto client = server.client();
  auto answer = client.Get("/kovrin-config.js");
  ASSERT_TRUE(answer) << httplib::to_string(answer.error());
  EXPECT_EQ(answer->status, 200);
  EXPECT_EQ(answer->get_header_value("Content-Type"), "text/javascript; charset=utf-8");
  // The whole script is compared, including the port this server is listening on, so an address
  // fixed in advance would fail.
  EXPECT_EQ(answer->body,
            "window.kovrinConfig = Object.freeze({\"apiBaseUrl\":\"http://127.0.0.1:" +
                std::to_string(server.port()) + "/api/v1\"});\n");
}

TEST(ConsoleFiles, AFolderWithoutAConsoleStopsTheStartWithItsName) {
  const fs::path empty =
      fs::temp_directory_path() / ("kovrin-no-console-" + std::to_string(::getpid()));
  // The folder exists but is empty, so the start fails for the missing index.html and not for a
  // missing folder.
  fs::create_directories(empty);
  std::vector<std::string> arguments = BackendProcess::testArguments();
  arguments.insert(arguments.end(), {"--console", empty.string()});
  try {
    BackendProcess server(arguments);
    // Reached only if the constructor did not throw. It records a failure without leaving the
    // test, so the folder is still removed below.
    ADD_FAILURE() << "the server started without a console to serve";
  } catch (const std::runtime_error& error) {
    // The message has to name the option and the folder as well as the reason, so whoever starts
    // the server can see which setting to correct.
    EXPECT_NE(
        std::string(error.what()).find("--console " + empty.string() + ": there is no index.html"),
        std::string::npos)
        << error.what();
  }
  fs::remove_all(empty);
}

// The config script belongs to the console, so without the option it must give 404 as well.
TEST(ConsoleFiles, WithoutAFolderNoConsoleIsServed) {
  BackendProcess server;
  auto client = server.client();
  auto answer = client.Get("/kovrin-config.js");
  ASSERT_TRUE(answer) << httplib::to_string(answer.error());
  EXPECT_EQ(answer->status, 404);
}

}  // namespace
}  // namespace kovrin::backend::testing_support
