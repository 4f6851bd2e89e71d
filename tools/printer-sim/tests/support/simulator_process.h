#pragma once

// A real kovrin-printer-sim process for tests: started with its output captured, waited
// on for a line it prints or a file it writes, stopped with SIGTERM when dropped.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace kovrin::printersim::testing {

// Generous: the machine is shared, and a wait that runs out only means a failure message.
inline constexpr auto kPatience = std::chrono::seconds(30);

class SimulatorProcess {
 public:
  explicit SimulatorProcess(std::vector<std::string> arguments) {
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
      throw std::runtime_error("pipe failed");
    }
    arguments.insert(arguments.begin(), KOVRIN_PRINTER_SIM_BINARY);
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(pipeFds[1], STDOUT_FILENO);
      ::dup2(pipeFds[1], STDERR_FILENO);
      std::vector<char*> argv;
      for (auto& argument : arguments) {
        argv.push_back(argument.data());
      }
      argv.push_back(nullptr);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
    ::close(pipeFds[1]);
    outputFd_ = pipeFds[0];
    ::fcntl(outputFd_, F_SETFL, O_NONBLOCK);
  }
  ~SimulatorProcess() {
    stop();
    if (outputFd_ >= 0) {
      ::close(outputFd_);
    }
  }
  SimulatorProcess(const SimulatorProcess&) = delete;
  SimulatorProcess& operator=(const SimulatorProcess&) = delete;

  // Everything printed so far, stdout and stderr together.
  std::string output() {
    drain();
    return output_;
  }

  // The first capture group of the first output line matching `pattern`.
  std::string waitForOutput(const std::string& pattern) {
    const std::regex wanted(pattern);
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (std::chrono::steady_clock::now() < deadline) {
      std::smatch match;
      const std::string text = output();
      if (std::regex_search(text, match, wanted)) {
        return match.size() > 1 ? match[1].str() : match[0].str();
      }
      if (exited()) {
        throw std::runtime_error("the simulator exited before printing /" + pattern + "/:\n" +
                                 output());
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    throw std::runtime_error("the simulator did not print /" + pattern + "/:\n" + output());
  }

  // Waits for the process to end by itself; returns its exit status.
  int waitForExit() {
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (std::chrono::steady_clock::now() < deadline) {
      if (exited()) {
        drain();
        return exitStatus_;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    throw std::runtime_error("the simulator did not exit:\n" + output());
  }

  void stop() {
    if (exited()) {
      return;
    }
    ::kill(pid_, SIGTERM);
    try {
      waitForExit();
    } catch (const std::exception&) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
      pid_ = -1;
    }
  }

 private:
  bool exited() {
    if (pid_ <= 0) {
      return true;
    }
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      exitStatus_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      pid_ = -1;
      return true;
    }
    return false;
  }

  void drain() {
    char buffer[4096];
    for (;;) {
      const ssize_t n = ::read(outputFd_, buffer, sizeof buffer);
      if (n <= 0) {
        break;
      }
      output_.append(buffer, static_cast<std::size_t>(n));
    }
  }

  pid_t pid_ = -1;
  int outputFd_ = -1;
  int exitStatus_ = -1;
  std::string output_;
};

// A fresh output folder per test, removed afterwards.
class TemporaryFolder {
 public:
  TemporaryFolder() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "kovrin-printer-sim-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
      throw std::runtime_error("mkdtemp failed");
    }
    path_ = pattern;
  }
  ~TemporaryFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

inline std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream contents;
  contents << in.rdbuf();
  return contents.str();
}

// Waits until the simulator has written a job's report (it writes the report last).
inline std::filesystem::path waitForJob(SimulatorProcess& simulator,
                                        const std::filesystem::path& folder, int number) {
  char name[32];
  std::snprintf(name, sizeof name, "job-%04d.json", number);
  const std::filesystem::path report = folder / name;
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  while (std::chrono::steady_clock::now() < deadline) {
    if (std::filesystem::exists(report)) {
      return report;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  throw std::runtime_error("no " + report.string() + " was written:\n" + simulator.output());
}

}  // namespace kovrin::printersim::testing
