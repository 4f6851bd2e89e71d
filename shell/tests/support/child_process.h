#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "platform/linux/unique_fd.h"

extern char** environ;

namespace kovrin::testing_support {

// The full path of a program, looked up in PATH and then in the system directories
// (a root shell started by `make` may have a short PATH without the sbin ones); empty
// when there is none.
inline std::string findProgram(const std::string& name) {
  std::string directories = "/usr/sbin:/usr/bin:/sbin:/bin";
  if (const char* path = ::getenv("PATH"); path != nullptr && *path != '\0') {
    directories = std::string(path) + ':' + directories;
  }
  std::istringstream list(directories);
  for (std::string directory; std::getline(list, directory, ':');) {
    if (directory.empty()) {
      continue;
    }
    std::string candidate = directory + '/' + name;
    if (::access(candidate.c_str(), X_OK) == 0) {
      return candidate;
    }
  }
  return {};
}

namespace detail {

// argv / envp arrays for posix_spawn, kept alive as long as the strings.
class CStrings {
 public:
  explicit CStrings(std::vector<std::string> strings) : strings_(std::move(strings)) {
    for (std::string& s : strings_) {
      pointers_.push_back(s.data());
    }
    pointers_.push_back(nullptr);
  }
  char* const* get() { return pointers_.data(); }

 private:
  std::vector<std::string> strings_;
  std::vector<char*> pointers_;
};

// This process's environment with the C locale: the tools' messages are read by the
// tests, so they must not come out translated.
inline std::vector<std::string> childEnvironment() {
  std::vector<std::string> entries;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    std::string_view text(*entry);
    if (text.starts_with("LC_ALL=") || text.starts_with("LANG=") || text.starts_with("LANGUAGE=")) {
      continue;
    }
    entries.emplace_back(text);
  }
  entries.emplace_back("LC_ALL=C");
  return entries;
}

}  // namespace detail

// A child process that leads a process group of its own. Stopping it signals the whole
// group, so whatever it started goes too; the object stops and reaps it on destruction.
class ChildProcess {
 public:
  ChildProcess() = default;

  // Starts `argv` (argv[0] a full path) with stdin from /dev/null and stdout and stderr
  // into `outputFd`, or /dev/null when that is -1. Fills `error` when it cannot start.
  static ChildProcess start(const std::vector<std::string>& argv, int outputFd,
                            std::string& error) {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawnattr_init(&attributes);
    ::posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (outputFd >= 0) {
      ::posix_spawn_file_actions_adddup2(&actions, outputFd, 1);
      ::posix_spawn_file_actions_adddup2(&actions, outputFd, 2);
    } else {
      ::posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
      ::posix_spawn_file_actions_adddup2(&actions, 1, 2);
    }
    // A clean signal state: gtest or the shell that ran it may have blocked or ignored
    // signals the child relies on (SIGTERM to stop it, SIGPIPE for its writes).
    sigset_t none;
    sigset_t defaults;
    ::sigemptyset(&none);
    ::sigemptyset(&defaults);
    for (int signal : {SIGTERM, SIGINT, SIGPIPE, SIGCHLD, SIGHUP}) {
      ::sigaddset(&defaults, signal);
    }
    ::posix_spawnattr_setsigmask(&attributes, &none);
    ::posix_spawnattr_setsigdefault(&attributes, &defaults);
    ::posix_spawnattr_setpgroup(&attributes, 0);
    ::posix_spawnattr_setflags(
        &attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    detail::CStrings arguments(argv);
    detail::CStrings environment(detail::childEnvironment());
    pid_t pid = -1;
    int result = ::posix_spawn(&pid, argv.at(0).c_str(), &actions, &attributes, arguments.get(),
                               environment.get());
    ::posix_spawn_file_actions_destroy(&actions);
    ::posix_spawnattr_destroy(&attributes);
    if (result != 0) {
      error = "could not start " + argv.at(0) + ": " + std::strerror(result);
      return {};
    }
    ChildProcess child;
    child.pid_ = pid;
    return child;
  }

  ChildProcess(ChildProcess&& other) noexcept
      : pid_(std::exchange(other.pid_, -1)), status_(other.status_) {}
  ChildProcess& operator=(ChildProcess&& other) noexcept {
    if (this != &other) {
      stop();
      pid_ = std::exchange(other.pid_, -1);
      status_ = other.status_;
    }
    return *this;
  }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  ~ChildProcess() { stop(); }

  bool started() const { return pid_ > 0 || status_.has_value(); }

  // The running child's id (its process group too), -1 once it has been reaped.
  pid_t pid() const { return pid_; }

  // The wait status once the child has ended (reaped here, without blocking).
  std::optional<int> exited() {
    if (pid_ > 0) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        status_ = status;
      }
    }
    return status_;
  }

  // Waits up to `timeout` for the child to end by itself.
  std::optional<int> waitFor(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!exited() && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return status_;
  }

  // SIGTERM to the group, `grace` to end, then SIGKILL; always reaps the child.
  void stop(std::chrono::milliseconds grace = std::chrono::seconds(5)) noexcept {
    // Never started, moved from, or already reaped: nothing to signal, and a wait here
    // would take any other child of this process.
    if (pid_ <= 0 || exited()) {
      return;
    }
    ::killpg(pid_, SIGTERM);
    if (grace.count() > 0 && waitFor(grace)) {
      return;
    }
    ::killpg(pid_, SIGKILL);
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    status_ = status;
  }

 private:
  pid_t pid_ = -1;
  std::optional<int> status_;
};

struct CommandResult {
  // The exit code, 128 + the signal when killed, -1 when the program did not start.
  int exitCode = -1;
  bool timedOut = false;
  // stdout and stderr together, or the reason it did not start.
  std::string output;

  bool succeeded() const { return exitCode == 0 && !timedOut; }
};

// Runs a command to its end, killed if it has not finished within `timeout`.
inline CommandResult runCommand(const std::vector<std::string>& argv,
                                std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
  CommandResult result;
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) {
    result.output = std::string("pipe: ") + std::strerror(errno);
    return result;
  }
  platform::UniqueFd readEnd(ends[0]);
  platform::UniqueFd writeEnd(ends[1]);
  ChildProcess child = ChildProcess::start(argv, writeEnd.get(), result.output);
  writeEnd.reset();
  if (!child.started()) {
    return result;
  }
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      result.timedOut = true;
      break;
    }
    pollfd waiter{readEnd.get(), POLLIN, 0};
    int ready = ::poll(&waiter, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) {
      continue;
    }
    if (ready <= 0) {
      continue;
    }
    char buffer[4096];
    ssize_t n = ::read(readEnd.get(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n <= 0) {
      break;
    }
    result.output.append(buffer, static_cast<std::size_t>(n));
  }
  // The output is closed, so the program is ending; the wait stays bounded regardless.
  if (!result.timedOut) {
    child.waitFor(std::max(std::chrono::milliseconds(0),
                           std::chrono::duration_cast<std::chrono::milliseconds>(
                               deadline - std::chrono::steady_clock::now())));
  }
  if (!child.exited()) {
    result.timedOut = true;
    child.stop(std::chrono::milliseconds(0));
  }
  const int status = *child.exited();
  if (WIFEXITED(status)) {
    result.exitCode = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    result.exitCode = 128 + WTERMSIG(status);
  }
  return result;
}

// "`a b c` exited with N: output" for failure messages.
inline std::string describe(const std::vector<std::string>& argv, const CommandResult& result) {
  std::string text = "`";
  for (const std::string& part : argv) {
    text += (text.size() > 1 ? " " : "") + part;
  }
  text += result.timedOut ? "` timed out" : "` exited with " + std::to_string(result.exitCode);
  return text + ": " + result.output;
}

}  // namespace kovrin::testing_support
