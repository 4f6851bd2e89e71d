#pragma once

// One received job carried through every stage: interpreted, rendered as text and as an
// image, and its QR symbols read back from that image.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "print_job.h"
#include "qr_reader.h"
#include "receipt_raster.h"

namespace kovrin::printersim {

struct PrintedReceipt {
  PrintJob job;
  std::string text;
  RasterReceipt raster;
  std::vector<ReadQr> qrReads;
  // The stream's complaints, then what could not be drawn or read back.
  std::vector<Complaint> complaints;
};

PrintedReceipt printReceipt(std::span<const std::uint8_t> bytes, PaperWidth paper);

struct JobFiles {
  std::string text;
  std::string image;
};

// The job's machine-readable report, as written next to its text and image.
nlohmann::ordered_json jobReport(const PrintedReceipt& receipt, int number,
                                 const std::string& source, const JobFiles& files);

// One line for a person watching the console, e.g.
// "job 3: 27 lines, cut after line 27, drawer kicked, QR: https://..."
std::string jobSummary(const PrintedReceipt& receipt, int number);

}  // namespace kovrin::printersim
