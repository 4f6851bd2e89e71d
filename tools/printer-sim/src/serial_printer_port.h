#pragma once

// The printer on a serial line (a tty, or a pseudo-terminal in tests). A serial line has
// no end of job, so a job ends at a cut or after the line has been idle for a while.
#include <chrono>
#include <string>

#include "job_writer.h"

namespace kovrin::printersim {

class SerialPrinterPort {
 public:
  // Opens the device and puts it in raw mode, so no byte is translated or eaten. Throws
  // with the path and the system's reason when it cannot.
  SerialPrinterPort(std::string path, std::chrono::milliseconds idleGap);
  ~SerialPrinterPort();
  SerialPrinterPort(const SerialPrinterPort&) = delete;
  SerialPrinterPort& operator=(const SerialPrinterPort&) = delete;

  // Reads until a stop signal (returns true) or until the device hangs up (false); what
  // is held then is written as a job.
  bool serve(JobWriter& writer);

 private:
  std::string path_;
  std::chrono::milliseconds idleGap_;
  int fd_ = -1;
};

}  // namespace kovrin::printersim
