/*
 * Saves each job as a set of numbered files and logs a summary. The constructor prepares the
 * folder and finds the next number; write() then stores the raw bytes, interprets them, and stores
 * the text, the picture and finally the report. A failure inside write() is logged and not passed
 * on, so the caller can go on with the next job.
 */
#include "job_writer.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <regex>
#include <stdexcept>
#include <system_error>

#include "png_writer.h"
#include "printed_receipt.h"

namespace kovrin::printersim {
namespace {

// How many complaints the log shows under a job's line; the JSON has them all.
constexpr std::size_t kComplaintsShown = 5;

void writeFile(const std::filesystem::path& path, const std::string& contents) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << contents;
  // Closing writes out what is still buffered, so the test has to come after it to notice a full
  // disk.
  out.close();
  if (!out) {
    throw std::runtime_error("cannot write '" + path.string() + "'");
  }
}

std::string jobStem(int number) {
  char buffer[32];
  // Four digits are a minimum: 7 gives job-0007 and 12345 gives job-12345.
  std::snprintf(buffer, sizeof buffer, "job-%04d", number);
  return buffer;
}

}  // namespace

JobWriter::JobWriter(std::filesystem::path folder, PaperWidth paper, std::ostream& log)
    : folder_(std::move(folder)), paper_(paper), log_(log) {
  std::error_code error;
  std::filesystem::create_directories(folder_, error);
  if (error) {
    throw std::runtime_error("cannot create output folder '" + folder_.string() +
                             "': " + error.message());
  }
  const std::regex jobFile(R"(job-([0-9]+)\..*)");
  for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
    std::smatch match;
    const std::string name = entry.path().filename().string();
    if (std::regex_match(name, match, jobFile)) {
      // Any extension counts, so a job that left nothing but job-0007.bin still moves the next
      // number to 8.
      nextNumber_ = std::max(nextNumber_, std::stoi(match[1]) + 1);
    }
  }
}

int JobWriter::write(std::span<const std::uint8_t> bytes, const std::string& source) {
  // Taken before anything can fail, so a failed job keeps its number.
  const int number = nextNumber_++;
  const std::string stem = jobStem(number);
  try {
    // Stored before interpretation, so the input is kept even if a later step throws.
    writeFile(folder_ / (stem + ".bin"),
              std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    const PrintedReceipt receipt = printReceipt(bytes, paper_);
    const JobFiles files{stem + ".txt", stem + ".png"};
    writeFile(folder_ / files.text, receipt.text);
    writePng(receipt.raster.image, folder_ / files.image);
    const std::filesystem::path report = folder_ / (stem + ".json");
    const std::filesystem::path partial = folder_ / (stem + ".json.partial");
    writeFile(partial, jobReport(receipt, number, source, files).dump(2) + "\n");
    // The report gets its final name once its contents are complete; a reader waiting for .json
    // does not meet a half-written one.
    std::filesystem::rename(partial, report);

    log_ << jobSummary(receipt, number) << "\n";
    for (std::size_t i = 0; i < receipt.complaints.size() && i < kComplaintsShown; ++i) {
      const Complaint& complaint = receipt.complaints[i];
      log_ << "  offset " << complaint.offset;
      if (!complaint.bytes.empty()) {
        log_ << " (" << hexBytes(complaint.bytes) << ")";
      }
      log_ << ": " << complaint.message << "\n";
    }
    if (receipt.complaints.size() > kComplaintsShown) {
      log_ << "  ... see " << (folder_ / (stem + ".json")).string() << "\n";
    }
  } catch (const std::exception& error) {
    // Files written before the failure stay in the folder.
    log_ << "job " << number << ": " << bytes.size() << " bytes from " << source
         << " could not be saved: " << error.what() << "\n";
  }
  log_.flush();
  return number;
}

}  // namespace kovrin::printersim
