/*
 * Takes one byte stream through interpretation, text rendering, drawing and QR read-back, then
 * describes the outcome. printReceipt runs the stages in order, since each rendering needs the
 * interpreted job and the read-back needs the finished image. It also gathers the complaints of
 * the stages into one list. jobReport and jobSummary work only from that finished receipt, the
 * first as JSON and the second as one console line.
 */
#include "printed_receipt.h"

#include <algorithm>

#include "escpos_interpreter.h"
#include "text_rendering.h"
#include "utf8.h"

namespace kovrin::printersim {
namespace {

using Json = nlohmann::ordered_json;

// A null read means that no read-back belongs to this line, which is the normal case for text.
Json lineJson(const PrintedLine& line, const ReadQr* read) {
  Json json;
  if (line.qr) {
    json["text"] = "";
    // QR data is raw bytes and may not be UTF-8, while nlohmann's dump throws by default on a
    // string that is not.
    json["qr"] = validUtf8(line.qr->data);
    json["align"] = alignmentName(line.alignment);
    json["module_size"] = line.qr->moduleSize;
    // Wrapped in a string because a bare char would be stored as a number, 76 instead of "L".
    json["error_correction"] = std::string(1, line.qr->errorCorrection);
    json["decoded"] = read && read->content ? Json(validUtf8(*read->content)) : Json(nullptr);
    // What a scanner reports, which shows whether the requested level reached the symbol.
    json["decoded_error_correction"] =
        read && read->content ? Json(read->errorCorrection) : Json(nullptr);
  } else {
    json["text"] = lineText(line);
    json["align"] = alignmentName(line.alignment);
    // A line that mixes bold and plain runs reports false here; the runs array below then tells
    // which part was bold.
    json["bold"] = lineAllBold(line);
    json["double"] = lineAllDouble(line);
    // Written only when true, so a reader of the report must take a missing key as false.
    if (line.wrapped) {
      json["wrapped"] = true;
    }
    if (line.runs.size() > 1) {
      Json runs = Json::array();
      for (const TextRun& run : line.runs) {
        // Each inner pair begins with a string, so nlohmann builds an object with three keys
        // rather than nested arrays.
        runs.push_back({{"text", run.text}, {"bold", run.bold}, {"double", run.doubleSize}});
      }
      json["runs"] = runs;
    }
  }
  json["offset"] = line.offset;
  return json;
}

}  // namespace

PrintedReceipt printReceipt(std::span<const std::uint8_t> bytes, PaperWidth paper) {
  PrintedReceipt receipt;
  receipt.job = interpretStream(bytes, paper);
  receipt.text = renderText(receipt.job);
  receipt.raster = renderRaster(receipt.job);
  receipt.qrReads = readQrSymbols(receipt.raster, receipt.job);
  // Copied, not moved: job keeps the interpreter's own complaints, while this list grows with
  // those of the later stages.
  receipt.complaints = receipt.job.complaints;
  receipt.complaints.insert(receipt.complaints.end(), receipt.raster.problems.begin(),
                            receipt.raster.problems.end());
  for (std::size_t i = 0; i < receipt.qrReads.size(); ++i) {
    const ReadQr& read = receipt.qrReads[i];
    const PrintedLine& line = receipt.job.lines[read.lineIndex];
    const bool drawn = std::any_of(
        receipt.raster.qrSymbols.begin(), receipt.raster.qrSymbols.end(),
        [&](const PlacedQr& placed) { return placed.lineIndex == read.lineIndex && placed.drawn; });
    if (!read.content && drawn) {
      receipt.complaints.push_back({line.offset,
                                    {},
                                    "QR symbol " + std::to_string(i + 1) + " (line " +
                                        std::to_string(read.lineIndex + 1) +
                                        ") could not be read back from the image"});
    } else if (*read.content != line.qr->data) {
      receipt.complaints.push_back({line.offset,
                                    {},
                                    "QR symbol " + std::to_string(i + 1) + " reads back as \"" +
                                        validUtf8(*read.content) + "\", not as the data sent"});
    }
  }
  return receipt;
}

// The JSON type keeps insertion order, so the order of the assignments below is the order of the
// keys in the written report.
Json jobReport(const PrintedReceipt& receipt, int number, const std::string& source,
               const JobFiles& files) {
  const PrintJob& job = receipt.job;
  Json report;
  report["job"] = number;
  report["source"] = source;
  report["width"] = paperMillimetres(job.paper);
  report["dots"] = paperDots(job.paper);
  report["columns"] = paperColumns(job.paper);
  report["byte_count"] = job.byteCount;

  Json lines = Json::array();
  for (std::size_t i = 0; i < job.lines.size(); ++i) {
    const ReadQr* read = nullptr;
    for (const ReadQr& candidate : receipt.qrReads) {
      if (candidate.lineIndex == i) {
        read = &candidate;
      }
    }
    lines.push_back(lineJson(job.lines[i], read));
  }
  report["lines"] = lines;

  // The same results as in the lines, gathered in read order. A symbol that gave no content stays
  // as null, so positions still match the symbols.
  Json decoded = Json::array();
  for (const ReadQr& read : receipt.qrReads) {
    decoded.push_back(read.content ? Json(validUtf8(*read.content)) : Json(nullptr));
  }
  report["qr_decoded"] = decoded;

  report["drawer_kicked"] = !job.drawerKicks.empty();
  Json kicks = Json::array();
  for (const DrawerKick& kick : job.drawerKicks) {
    kicks.push_back({{"after_line", kick.afterLine},
                     {"pin", kick.pin},
                     {"on_ms", kick.onMs},
                     {"off_ms", kick.offMs},
                     {"offset", kick.offset}});
  }
  report["drawer_kicks"] = kicks;

  Json cuts = Json::array();
  Json cutDetails = Json::array();
  for (const Cut& cut : job.cuts) {
    // A count of lines printed before the cut, so 27 means the cut follows the 27th line, whose
    // index in the lines array is 26.
    cuts.push_back(cut.afterLine);
    cutDetails.push_back({{"after_line", cut.afterLine},
                          {"partial", cut.partial},
                          {"feed", cut.feed},
                          {"offset", cut.offset}});
  }
  report["cuts"] = cuts;
  report["cut_details"] = cutDetails;

  Json complaints = Json::array();
  for (const Complaint& complaint : receipt.complaints) {
    // The bytes string is empty for complaints raised while drawing or reading back, which carry
    // an offset but no bytes.
    complaints.push_back({{"offset", complaint.offset},
                          {"bytes", hexBytes(complaint.bytes)},
                          {"message", validUtf8(complaint.message)}});
  }
  report["complaints"] = complaints;
  report["files"] = {{"text", files.text}, {"image", files.image}};
  return report;
}

std::string jobSummary(const PrintedReceipt& receipt, int number) {
  const PrintJob& job = receipt.job;
  std::string summary = "job " + std::to_string(number) + ": " + std::to_string(job.lines.size()) +
                        (job.lines.size() == 1 ? " line" : " lines");
  if (job.cuts.empty()) {
    summary += ", not cut";
  } else {
    summary += job.cuts.size() == 1 ? ", cut after line " : ", cut after lines ";
    for (std::size_t i = 0; i < job.cuts.size(); ++i) {
      summary += (i ? ", " : "") + std::to_string(job.cuts[i].afterLine);
    }
  }
  if (!job.drawerKicks.empty()) {
    summary += ", drawer kicked";
  }
  for (const ReadQr& read : receipt.qrReads) {
    summary += ", QR: " + (read.content ? validUtf8(*read.content) : std::string("UNREADABLE"));
  }
  if (!receipt.complaints.empty()) {
    summary += ", " + std::to_string(receipt.complaints.size()) +
               (receipt.complaints.size() == 1 ? " complaint" : " complaints");
  }
  return summary;
}

}  // namespace kovrin::printersim
