#pragma once

#include <fcntl.h>
#include <sched.h>

#include <cerrno>
#include <cstring>
#include <exception>
#include <future>
#include <stdexcept>
#include <string>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/linux/unique_fd.h"
#include "platform/result.h"
#include "support/child_process.h"

namespace kovrin::testing_support {

// A named network namespace made with `ip netns add` and deleted when the object goes
// away. Interfaces inside it go with it.
class NetNamespace {
 public:
  // `ip` is the full path of the ip program.
  static Result<NetNamespace> create(std::string ip, std::string name) {
    std::vector<std::string> command = {ip, "netns", "add", name};
    CommandResult added = runCommand(command);
    if (!added.succeeded()) {
      return Result<NetNamespace>::failure(describe(command, added));
    }
    return NetNamespace(std::move(ip), std::move(name));
  }

  NetNamespace(NetNamespace&& other) noexcept
      : ip_(std::move(other.ip_)), name_(std::exchange(other.name_, {})) {}
  NetNamespace& operator=(NetNamespace&&) = delete;
  NetNamespace(const NetNamespace&) = delete;
  NetNamespace& operator=(const NetNamespace&) = delete;
  ~NetNamespace() {
    if (!name_.empty()) {
      (void)runCommand({ip_, "netns", "delete", name_});
    }
  }

  const std::string& name() const { return name_; }

  // `ip -n <name> <arguments>`.
  Status ip(std::vector<std::string> arguments) const {
    std::vector<std::string> command = {ip_, "-n", name_};
    command.insert(command.end(), arguments.begin(), arguments.end());
    CommandResult result = runCommand(command);
    if (!result.succeeded()) {
      return failure(describe(command, result));
    }
    return success();
  }

 private:
  NetNamespace(std::string ip, std::string name) : ip_(std::move(ip)), name_(std::move(name)) {}

  std::string ip_;
  std::string name_;
};

// Moves the calling thread, and only it, into the named network namespace.
inline void enterNetNamespace(const std::string& name) {
  std::string lastError;
  for (const char* directory : {"/run/netns/", "/var/run/netns/"}) {
    std::string path = directory + name;
    platform::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.valid()) {
      lastError = path + ": " + std::strerror(errno);
      continue;
    }
    if (::setns(fd.get(), CLONE_NEWNET) != 0) {
      throw std::runtime_error("setns " + path + ": " + std::strerror(errno));
    }
    return;
  }
  throw std::runtime_error("cannot open network namespace " + lastError);
}

// Runs `work` on a new thread that has entered the named network namespace, and returns
// its result (or rethrows what it threw). Sockets made there stay in that namespace, and
// threads started there inherit it; the calling thread stays where it is. If the thread
// cannot enter the namespace, `work` does not run at all.
template <typename Work>
auto inNetNamespace(const std::string& name, Work&& work) -> std::invoke_result_t<Work&> {
  using Value = std::invoke_result_t<Work&>;
  std::promise<Value> promise;
  std::future<Value> future = promise.get_future();
  std::thread worker([&] {
    try {
      enterNetNamespace(name);
      if constexpr (std::is_void_v<Value>) {
        work();
        promise.set_value();
      } else {
        promise.set_value(work());
      }
    } catch (...) {
      promise.set_exception(std::current_exception());
    }
  });
  worker.join();
  return future.get();
}

}  // namespace kovrin::testing_support
