#include "qr_reader.h"

#include <ZXing/DecodeHints.h>
#include <ZXing/ImageView.h>
#include <ZXing/ReadBarcode.h>

#include <algorithm>
#include <cstdint>

namespace kovrin::printersim {
namespace {

// A scanner needs a quiet margin around a symbol; four modules is what the QR standard asks.
constexpr int kQuietModules = 4;

ReadQr readOne(const Bitmap& image, const PlacedQr& placed, int moduleSize) {
  ReadQr read;
  read.lineIndex = placed.lineIndex;
  if (!placed.drawn) {
    return read;
  }
  // The paper around the symbol, as far as it goes; beyond its edge counts as blank.
  const int margin = kQuietModules * moduleSize;
  const int left = placed.area.x - margin;
  const int top = placed.area.y - margin;
  const int width = placed.area.width + 2 * margin;
  const int height = placed.area.height + 2 * margin;
  std::vector<std::uint8_t> luminance(static_cast<std::size_t>(width * height), 255);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      if (image.ink(left + x, top + y)) {
        luminance[static_cast<std::size_t>(y * width + x)] = 0;
      }
    }
  }
  ZXing::DecodeHints hints;
  hints.setFormats(ZXing::BarcodeFormat::QRCode).setTryHarder(true);
  const ZXing::Result result = ZXing::ReadBarcode(
      ZXing::ImageView(luminance.data(), width, height, ZXing::ImageFormat::Lum), hints);
  if (result.isValid()) {
    const auto& bytes = result.bytes();
    read.content = std::string(bytes.begin(), bytes.end());
    read.errorCorrection = result.ecLevel();
  }
  return read;
}

}  // namespace

std::vector<ReadQr> readQrSymbols(const RasterReceipt& receipt, const PrintJob& job) {
  std::vector<ReadQr> reads;
  for (const PlacedQr& placed : receipt.qrSymbols) {
    const auto& line = job.lines.at(placed.lineIndex);
    reads.push_back(readOne(receipt.image, placed, line.qr ? line.qr->moduleSize : 1));
  }
  return reads;
}

}  // namespace kovrin::printersim
