#pragma once

// The simulator's command line.
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "print_job.h"

namespace kovrin::printersim {

struct Options {
  std::string host = "127.0.0.1";
  int port = 9100;
  std::optional<std::string> serialPath;
  std::optional<std::string> filePath;
  PaperWidth paper = PaperWidth::Mm80;
  std::string outFolder = "printer-jobs";
  std::chrono::milliseconds idleGap{500};
  bool help = false;
};

// Throws std::invalid_argument naming the option and the value it did not accept.
Options parseOptions(const std::vector<std::string>& arguments);

std::string usageText();

}  // namespace kovrin::printersim
