#pragma once

// Writes each received job into the output folder as job-NNNN.bin (the bytes as
// received), .txt, .png and .json (written last, so a reader that sees it finds the
// others complete), and tells the person watching in one line.
#include <cstdint>
#include <filesystem>
#include <ostream>
#include <span>
#include <string>

#include "print_job.h"

namespace kovrin::printersim {

class JobWriter {
 public:
  // Creates the folder if needed; numbering continues after the jobs already in it.
  JobWriter(std::filesystem::path folder, PaperWidth paper, std::ostream& log);

  // Returns the job's number. A job whose files cannot be written is reported on the
  // log and its number is not reused.
  int write(std::span<const std::uint8_t> bytes, const std::string& source);

  const std::filesystem::path& folder() const { return folder_; }

 private:
  std::filesystem::path folder_;
  PaperWidth paper_;
  std::ostream& log_;
  int nextNumber_ = 1;
};

}  // namespace kovrin::printersim
