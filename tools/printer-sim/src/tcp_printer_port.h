#pragma once

// The printer's raw network port: each connection is one job, ended when the sender
// closes it. Several senders may be connected at once.
#include <string>

#include "job_writer.h"
#include "unique_fd.h"

namespace kovrin::printersim {

class TcpPrinterPort {
 public:
  // Binds and listens; port 0 lets the system pick a free port. Throws with the address
  // and the system's reason when it cannot.
  TcpPrinterPort(const std::string& host, int port);

  // "127.0.0.1:9100" or "[::1]:9100", with the port actually bound.
  std::string address() const { return address_; }

  // Serves until a stop signal; connections still open then are written as jobs.
  void serve(JobWriter& writer);

 private:
  UniqueFd listener_;
  std::string address_;
};

}  // namespace kovrin::printersim
