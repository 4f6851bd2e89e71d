/*
 * Runs the real server binary as a child process and talks to it over HTTP. The child's output
 * pipe serves as log and as the source of the port: start() returns only once the listening line
 * has been read, so a client made afterwards can connect at once. The collected output survives
 * restarts, while the port may change, so clients have to be made anew after each one. The session
 * helpers all go through request(), and each asks the server to send a code before reading it from
 * the development mailbox.
 */
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace kovrin::backend::testing_support {

using Json = nlohmann::json;

// A real kovrin-backend process on a free loopback port with its own database file,
// stopped (and its database removed) when the object goes away.
class BackendProcess {
 public:
  // Quick settings for tests: cheap password hashing, short simulated delays.
  static std::vector<std::string> testArguments() {
    return {"--password-iterations", "1000", "--etims-delay-ms", "150", "--mpesa-delay-ms", "200"};
  }

  explicit BackendProcess(std::vector<std::string> arguments = testArguments())
      : arguments_(std::move(arguments)) {
    // The process id keeps test programs running side by side apart, the counter keeps servers
    // within one program apart.
    databasePath_ = std::filesystem::temp_directory_path() /
                    ("kovrin-backend-test-" + std::to_string(::getpid()) + "-" +
                     std::to_string(counter()++) + ".db");
    start();
  }
  ~BackendProcess() {
    // The server must be gone before its files are removed. SQLite may leave -wal and -shm files
    // beside the database; the error_code overload keeps a missing one from throwing in the
    // destructor.
    stop();
    std::error_code ignored;
    for (const char* suffix : {"", "-wal", "-shm"}) {
      std::filesystem::remove(databasePath_.string() + suffix, ignored);
    }
  }
  // A copy would stop the same child and delete the same database a second time.
  BackendProcess(const BackendProcess&) = delete;
  BackendProcess& operator=(const BackendProcess&) = delete;

  int port() const { return port_; }
  std::string baseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }
  const std::filesystem::path& databasePath() const { return databasePath_; }
  pid_t pid() const { return pid_; }
  // Everything the server printed so far (start-up lines, mailbox log).
  std::string output() {
    // The pipe is non-blocking, so this takes what has arrived and never waits for more.
    drainOutput();
    return output_;
  }

  httplib::Client client() const {
    // Bound to the port of the current start; a later restart() does not redirect it.
    httplib::Client client("127.0.0.1", port_);
    client.set_connection_timeout(5);
    client.set_read_timeout(30);
    return client;
  }

  // Stops the server as a crash would: no chance to answer or clean up.
  void kill9() {
    // The guard matters: kill() with -1 would signal every process this user may signal. The
    // waitpid() after it blocks until the child is reaped, so its files are closed when this
    // returns.
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
      pid_ = -1;
      closeOutput();
    }
  }

  void stop() {
    // Makes a second stop() harmless, as when the destructor or restart() follows kill9().
    if (pid_ <= 0) {
      return;
    }
    ::kill(pid_, SIGTERM);
    // Allows 100 * 50 ms = 5 s for an orderly exit before falling back to SIGKILL. waitpid() with
    // WNOHANG gives 0 while the child still runs.
    for (int i = 0; i < 100; ++i) {
      if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
        pid_ = -1;
        closeOutput();
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    kill9();
  }

  // Starts the server again on the same database, e.g. after kill9().
  void restart(std::vector<std::string> extra = {}) {
    stop();
    start(std::move(extra));
  }

 private:
  static int& counter() {
    // One value for the whole test program, even when several source files include this header.
    static int value = 0;
    return value;
  }

  void start(std::vector<std::string> extra = {}) {
    int pipeFds[2];
    // O_CLOEXEC closes both pipe ends at exec, so no server inherits the pipe of another. The
    // dup2() copies in the child don't carry the flag, so its stdout and stderr stay open.
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
      throw std::runtime_error("pipe failed");
    }
    // Port 0 lets the system pick a free port, which is why the real one is read from the output.
    // Stored arguments follow these defaults and the extra ones of a single start come last.
    std::vector<std::string> args = {KOVRIN_BACKEND_BINARY, "--port", "0", "--db",
                                     databasePath_.string()};
    args.insert(args.end(), arguments_.begin(), arguments_.end());
    args.insert(args.end(), extra.begin(), extra.end());
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(pipeFds[1], STDOUT_FILENO);
      ::dup2(pipeFds[1], STDERR_FILENO);
      // The pointers refer to the strings in args, which stay alive until execv() replaces the
      // process, and the list must end in a null pointer. If execv() fails, _exit() leaves without
      // running the test program's own exit handlers.
      std::vector<char*> argv;
      for (auto& arg : args) {
        argv.push_back(arg.data());
      }
      argv.push_back(nullptr);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
    ::close(pipeFds[1]);
    outputFd_ = pipeFds[0];
    // A restart waits for its own "listening" line, not the last start's.
    const std::size_t startOfThisRun = output_.size();
    ::fcntl(outputFd_, F_SETFL, O_NONBLOCK);
    const std::regex listening(R"(listening on http://[0-9.]+:([0-9]+)/api/v1)");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
      drainOutput();
      std::smatch match;
      // A named copy, because match keeps iterators into the string it searched.
      const std::string thisRun = output_.substr(startOfThisRun);
      if (std::regex_search(thisRun, match, listening)) {
        port_ = std::stoi(match[1]);
        return;
      }
      // Reports a server that dies early at once, not after the full 30 s. The child is reaped
      // here, so its id must be forgotten before anyone signals it.
      if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
        pid_ = -1;
        throw std::runtime_error("kovrin-backend exited at start:\n" + output_);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    throw std::runtime_error("kovrin-backend did not start in 30 s:\n" + output_);
  }

  void drainOutput() {
    // After closeOutput() there is nothing to read, yet output() still returns the text collected
    // so far.
    if (outputFd_ < 0) {
      return;
    }
    char buffer[4096];
    for (;;) {
      const ssize_t n = ::read(outputFd_, buffer, sizeof buffer);
      // Zero means the writers have closed the pipe, a negative value usually that it is empty for
      // now; both end this round.
      if (n <= 0) {
        break;
      }
      output_.append(buffer, static_cast<std::size_t>(n));
    }
  }

  void closeOutput() {
    // Reads the last lines before the descriptor goes, so shutdown messages are kept.
    drainOutput();
    if (outputFd_ >= 0) {
      ::close(outputFd_);
      outputFd_ = -1;
    }
  }

  std::vector<std::string> arguments_;
  std::filesystem::path databasePath_;
  // -1 whenever no child is running; stop() and kill9() depend on it.
  pid_t pid_ = -1;
  int port_ = 0;
  int outputFd_ = -1;
  // Grows over all starts and is never cleared.
  std::string output_;
};

// JSON over HTTP with a bearer token, for the tests' readability.
struct JsonAnswer {
  // The HTTP status, or -1 if no answer came, in which case raw holds the name of the error.
  int status = 0;
  Json body;
  std::string raw;
};

inline JsonAnswer request(httplib::Client& client, const std::string& method,
                          const std::string& path, const Json& body = nullptr,
                          const std::string& token = {}) {
  httplib::Headers headers;
  if (!token.empty()) {
    headers.emplace("Authorization", "Bearer " + token);
  }
  // Paths under /api/v1 or /dev stay as they are and others get the prefix: /orders?limit=1
  // becomes /api/v1/orders?limit=1.
  const std::string full =
      path.rfind("/api/v1", 0) == 0 || path.rfind("/dev", 0) == 0 ? path : "/api/v1" + path;
  // A null body is sent as an empty payload, not as the JSON text null.
  const std::string payload = body.is_null() ? std::string() : body.dump();
  // Starts out as an error, so a method not listed below ends as status -1.
  httplib::Result result(nullptr, httplib::Error::Unknown);
  if (method == "GET") {
    result = client.Get(full.c_str(), headers);
  } else if (method == "DELETE") {
    result = client.Delete(full.c_str(), headers, payload, "application/json");
  } else if (method == "POST") {
    result = client.Post(full.c_str(), headers, payload, "application/json");
  } else if (method == "PUT") {
    result = client.Put(full.c_str(), headers, payload, "application/json");
  } else if (method == "PATCH") {
    result = client.Patch(full.c_str(), headers, payload, "application/json");
  }
  JsonAnswer answer;
  if (!result) {
    answer.status = -1;
    answer.raw = httplib::to_string(result.error());
    return answer;
  }
  answer.status = result->status;
  answer.raw = result->body;
  // With exceptions off, a body that isn't JSON gives a discarded value instead of throwing; raw
  // still holds the text.
  answer.body = Json::parse(result->body, nullptr, false);
  return answer;
}

// The last one-time code the development mailbox holds for an address.
inline std::string latestCode(httplib::Client& client, const std::string& email) {
  JsonAnswer mailbox = request(client, "GET", "/dev/mailbox?to=" + email);
  if (mailbox.status != 200) {
    return {};
  }
  for (const auto& message : mailbox.body["messages"]) {
    // Takes the first message that carries a code, so the result is the latest one only as long as
    // the mailbox lists the newest first.
    if (!message.value("code", "").empty()) {
      return message["code"];
    }
  }
  return {};
}

struct SignedIn {
  std::string token;
  Json seller;
  Json staff;
};

// Registers a store owner the way the console's wizard does: code to the e-mail, code
// verified, account created. Returns the session.
inline SignedIn registerSeller(httplib::Client& client, const std::string& email,
                               const std::string& password = "Till-pass-2026!",
                               const std::string& storeName = "Mama Mboga Fresh") {
  // The code must be sent before latestCode() can find it. The answers of these two steps are not
  // checked, so only the registration's status is reported.
  request(client, "POST", "/auth/send-verification-code", {{"email", email}});
  request(client, "POST", "/auth/verify-email",
          {{"email", email}, {"code", latestCode(client, email)}});
  // The nested braces build a JSON object, while {"inperson"} becomes an array with one element.
  JsonAnswer answer = request(client, "POST", "/auth/register",
                              {{"email", email},
                               {"password", password},
                               {"first_name", "Wanjiku"},
                               {"last_name", "Kamau"},
                               {"store_name", storeName},
                               {"country", "Kenya"},
                               {"category", "food"},
                               {"sales_channels", {"inperson"}},
                               {"experience_level", "selling"}});
  if (answer.status != 200 && answer.status != 201) {
    throw std::runtime_error("registration failed: " + std::to_string(answer.status) + " " +
                             answer.raw);
  }
  return {answer.body.value("token", ""), answer.body.value("seller", Json()),
          answer.body.value("staff", Json())};
}

// Signs in with password and e-mailed code, as the console's sign-in screen does.
inline SignedIn signIn(httplib::Client& client, const std::string& email,
                       const std::string& password) {
  JsonAnswer login =
      request(client, "POST", "/auth/login", {{"email", email}, {"password", password}});
  if (login.status != 200) {
    throw std::runtime_error("login failed: " + std::to_string(login.status) + " " + login.raw);
  }
  request(client, "POST", "/auth/send-login-code", {{"email", email}});
  JsonAnswer verified = request(client, "POST", "/auth/verify-login-code",
                                {{"email", email}, {"code", latestCode(client, email)}});
  if (verified.status != 200) {
    throw std::runtime_error("login code failed: " + std::to_string(verified.status) + " " +
                             verified.raw);
  }
  // The session comes from the password step; the code step only has to succeed, and its answer
  // isn't used further.
  return {login.body.value("token", ""), login.body.value("seller", Json()),
          login.body.value("staff", Json())};
}

}  // namespace kovrin::backend::testing_support
