// The /24 printer probe, timed. Two modes, each run inside a network namespace by
// lan_probe.sh:
//   lan_probe_bench listen ADDRESS...   accepts and drops connections on port 9100 of
//                                       each address until killed (the printers)
//   lan_probe_bench probe RUNS          runs the full probe RUNS times, prints each time
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/lan_probe.h"

namespace {

// Takes a numeric IPv4 address, since inet_pton resolves no names. A failure ends the process, so
// a returned descriptor is always bound and listening.
int listenOn(const char* address) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  int yes = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_port = htons(9100);
  if (::inet_pton(AF_INET, address, &local.sin_addr) != 1 ||
      ::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 || ::listen(fd, 64) != 0) {
    std::fprintf(stderr, "cannot listen on %s:9100: %s\n", address, std::strerror(errno));
    std::exit(1);
  }
  return fd;
}

int runPrinters(int count, char** addresses) {
  std::vector<pollfd> fds;
  for (int i = 0; i < count; ++i) {
    fds.push_back({listenOn(addresses[i]), POLLIN, 0});
  }
  std::printf("listening\n");
  // Output to a pipe is buffered, and this process never exits by itself, so without the flush a
  // waiting reader might never see the line.
  std::fflush(stdout);
  for (;;) {
    // Waits without a timeout; an interrupted call returns -1 and is simply repeated.
    if (::poll(fds.data(), fds.size(), -1) <= 0) {
      continue;
    }
    for (auto& entry : fds) {
      if (entry.revents & POLLIN) {
        // Takes one connection per address and round. Others still queued make the next poll
        // return at once.
        int peer = ::accept(entry.fd, nullptr, nullptr);
        if (peer >= 0) {
          ::close(peer);
        }
      }
    }
  }
}

// Needs at least one run, which main ensures, as the median and front() read from the list. The
// printer count is that of the last run.
int runProbe(int runs) {
  std::vector<double> seconds;
  std::size_t found = 0;
  for (int i = 0; i < runs; ++i) {
    const auto started = std::chrono::steady_clock::now();
    found = kovrin::probeLan().size();
    seconds.push_back(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
  }
  std::sort(seconds.begin(), seconds.end());
  // The upper middle for an even count: of 4 sorted times it takes index 2, the third smallest.
  const double median = seconds[seconds.size() / 2];
  std::printf(
      "  full /24 probe: median %.3f s over %d scans (min %.3f, max %.3f), %zu printers found\n",
      median, runs, seconds.front(), seconds.back(), found);
  std::printf("    against the 1.000 s floor of four 250 ms batches: ratio %.2f\n", median / 1.0);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && std::strcmp(argv[1], "listen") == 0) {
    return runPrinters(argc - 2, argv + 2);
  }
  if (argc == 3 && std::strcmp(argv[1], "probe") == 0) {
    // atoi gives 0 for text that is no number, which becomes one run.
    return runProbe(std::max(1, std::atoi(argv[2])));
  }
  std::fprintf(stderr, "usage: %s listen ADDRESS... | probe RUNS\n", argv[0]);
  return 2;
}
