// Build-time tool: turns a fixed-cell X11 bitmap font (PCF, gzip-compressed, as Debian's
// xfonts-base ships it) into a C++ source with one row mask per glyph line, so the printer
// simulator draws receipts without reading font files at run time.
//
// Usage: kovrin-embed-pcf-font FONT.pcf.gz OUTPUT.cpp CELL_WIDTH CELL_HEIGHT
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr std::uint32_t kMetricsTable = 1u << 2;
constexpr std::uint32_t kBitmapsTable = 1u << 3;
constexpr std::uint32_t kEncodingsTable = 1u << 5;
constexpr std::uint32_t kBdfAcceleratorsTable = 1u << 8;
constexpr std::uint32_t kAcceleratorsTable = 1u << 1;
constexpr std::uint32_t kCompressedMetrics = 0x100;

std::vector<std::uint8_t> readGzip(const std::string& path) {
  gzFile file = gzopen(path.c_str(), "rb");
  if (file == nullptr) {
    throw std::runtime_error("cannot open font '" + path + "'");
  }
  std::vector<std::uint8_t> bytes;
  std::uint8_t chunk[65536];
  int n = 0;
  while ((n = gzread(file, chunk, sizeof chunk)) > 0) {
    bytes.insert(bytes.end(), chunk, chunk + n);
  }
  gzclose(file);
  if (n < 0) {
    throw std::runtime_error("font '" + path + "' is not a readable gzip file");
  }
  return bytes;
}

// Reads integers of one PCF table, whose format word says which byte order it uses.
class TableReader {
 public:
  TableReader(const std::vector<std::uint8_t>& bytes, std::size_t offset)
      : bytes_(bytes), position_(offset) {
    format_ = littleEndian(4);
  }
  std::uint32_t format() const { return format_; }
  bool bigEndian() const { return (format_ & 4u) != 0; }
  std::uint32_t u32() { return bigEndian() ? bigEndianValue(4) : littleEndian(4); }
  std::int16_t i16() {
    return static_cast<std::int16_t>(bigEndian() ? bigEndianValue(2) : littleEndian(2));
  }
  std::uint8_t u8() { return take(1)[0]; }
  std::size_t position() const { return position_; }
  void skip(std::size_t count) { take(count); }

 private:
  const std::uint8_t* take(std::size_t count) {
    if (position_ + count > bytes_.size()) {
      throw std::runtime_error("font file is cut short");
    }
    const std::uint8_t* start = bytes_.data() + position_;
    position_ += count;
    return start;
  }
  std::uint32_t littleEndian(std::size_t count) {
    const std::uint8_t* p = take(count);
    std::uint32_t value = 0;
    for (std::size_t i = count; i-- > 0;) {
      value = (value << 8) | p[i];
    }
    return value;
  }
  std::uint32_t bigEndianValue(std::size_t count) {
    const std::uint8_t* p = take(count);
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < count; ++i) {
      value = (value << 8) | p[i];
    }
    return value;
  }

  const std::vector<std::uint8_t>& bytes_;
  std::size_t position_;
  std::uint32_t format_ = 0;
};

struct Metrics {
  int leftBearing = 0;
  int rightBearing = 0;
  int ascent = 0;
  int descent = 0;
};

std::uint8_t reverseBits(std::uint8_t value) {
  std::uint8_t result = 0;
  for (int i = 0; i < 8; ++i) {
    result = static_cast<std::uint8_t>((result << 1) | ((value >> i) & 1));
  }
  return result;
}

int run(const std::string& fontPath, const std::string& outputPath, int cellWidth, int cellHeight) {
  const std::vector<std::uint8_t> bytes = readGzip(fontPath);
  if (bytes.size() < 8 || bytes[0] != 1 || bytes[1] != 'f' || bytes[2] != 'c' || bytes[3] != 'p') {
    throw std::runtime_error("'" + fontPath + "' is not a PCF font");
  }
  std::map<std::uint32_t, std::size_t> tables;
  {
    const auto count =
        static_cast<std::size_t>(bytes[4] | (bytes[5] << 8) | (bytes[6] << 16) | (bytes[7] << 24));
    for (std::size_t i = 0; i < count; ++i) {
      const std::size_t entry = 8 + 16 * i;
      if (entry + 16 > bytes.size()) {
        throw std::runtime_error("font table directory is cut short");
      }
      auto word = [&](std::size_t at) {
        return static_cast<std::uint32_t>(bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16) |
                                          (bytes[at + 3] << 24));
      };
      tables[word(entry)] = word(entry + 12);
    }
  }
  for (std::uint32_t needed : {kMetricsTable, kBitmapsTable, kEncodingsTable}) {
    if (!tables.count(needed)) {
      throw std::runtime_error("font lacks table " + std::to_string(needed));
    }
  }

  // The font's ascent places every glyph on a common baseline inside the cell.
  int fontAscent = 0;
  {
    const auto found = tables.count(kBdfAcceleratorsTable) ? tables[kBdfAcceleratorsTable]
                                                           : tables.at(kAcceleratorsTable);
    TableReader accel(bytes, found);
    accel.skip(8);
    fontAscent = static_cast<int>(accel.u32());
    const int fontDescent = static_cast<int>(accel.u32());
    if (fontAscent + fontDescent != cellHeight) {
      throw std::runtime_error("font '" + fontPath + "' is " +
                               std::to_string(fontAscent + fontDescent) + " dots tall, not " +
                               std::to_string(cellHeight));
    }
  }

  std::vector<Metrics> metrics;
  {
    TableReader reader(bytes, tables[kMetricsTable]);
    if (reader.format() & kCompressedMetrics) {
      const int count = reader.i16();
      for (int i = 0; i < count; ++i) {
        Metrics m;
        m.leftBearing = reader.u8() - 0x80;
        m.rightBearing = reader.u8() - 0x80;
        reader.u8();  // advance width: the cell is fixed
        m.ascent = reader.u8() - 0x80;
        m.descent = reader.u8() - 0x80;
        metrics.push_back(m);
      }
    } else {
      const auto count = reader.u32();
      for (std::uint32_t i = 0; i < count; ++i) {
        Metrics m;
        m.leftBearing = reader.i16();
        m.rightBearing = reader.i16();
        reader.i16();
        m.ascent = reader.i16();
        m.descent = reader.i16();
        reader.i16();
        metrics.push_back(m);
      }
    }
  }

  std::vector<std::uint32_t> glyphOffsets;
  std::size_t bitmapStart = 0;
  int rowPad = 1;
  bool lsbFirst = false;
  bool swapUnits = false;
  int scanUnit = 1;
  {
    TableReader reader(bytes, tables[kBitmapsTable]);
    const std::uint32_t format = reader.format();
    const auto count = reader.u32();
    for (std::uint32_t i = 0; i < count; ++i) {
      glyphOffsets.push_back(reader.u32());
    }
    reader.skip(16);  // bitmap sizes for the four paddings
    bitmapStart = reader.position();
    rowPad = 1 << (format & 3u);
    lsbFirst = (format & 8u) == 0;
    scanUnit = 1 << ((format >> 4) & 3u);
    swapUnits = ((format & 4u) != 0) != ((format & 8u) != 0);
  }

  std::map<char32_t, std::size_t> glyphOfCode;
  {
    TableReader reader(bytes, tables[kEncodingsTable]);
    const int minByte2 = reader.i16();
    const int maxByte2 = reader.i16();
    const int minByte1 = reader.i16();
    const int maxByte1 = reader.i16();
    reader.i16();  // default char
    for (int byte1 = minByte1; byte1 <= maxByte1; ++byte1) {
      for (int byte2 = minByte2; byte2 <= maxByte2; ++byte2) {
        const auto index = static_cast<std::uint16_t>(reader.i16());
        if (index != 0xFFFF) {
          glyphOfCode[static_cast<char32_t>((byte1 << 8) | byte2)] = index;
        }
      }
    }
  }

  std::ofstream out(outputPath);
  out << "// Generated at build time by kovrin-embed-pcf-font from " << fontPath
      << ". Do not edit.\n"
      << "#include \"receipt_font_data.h\"\n\n"
      << "namespace kovrin::printersim {\n\n"
      << "static_assert(kReceiptFontCellWidth == " << cellWidth
      << " && kReceiptFontCellHeight == " << cellHeight
      << ", \"the header's cell size must match the embedded font\");\n\n"
      << "const ReceiptFontGlyph kReceiptFontGlyphs[] = {\n";
  std::size_t emitted = 0;
  for (const auto& [code, index] : glyphOfCode) {
    // Printable Latin-1 only: control positions of old X fonts hold box-drawing pictures.
    if (code < 0x20 || (code >= 0x7F && code < 0xA0) || code > 0xFF) {
      continue;
    }
    if (index >= metrics.size() || index >= glyphOffsets.size()) {
      throw std::runtime_error("glyph index out of range for code " + std::to_string(code));
    }
    const Metrics& m = metrics[index];
    const int glyphWidth = m.rightBearing - m.leftBearing;
    const int glyphRows = m.ascent + m.descent;
    const int rowBytes = ((glyphWidth + 7) / 8 + rowPad - 1) / rowPad * rowPad;
    std::vector<std::uint32_t> rows(static_cast<std::size_t>(cellHeight), 0);
    for (int r = 0; r < glyphRows; ++r) {
      const int y = fontAscent - m.ascent + r;
      if (y < 0 || y >= cellHeight) {
        continue;
      }
      std::vector<std::uint8_t> row(static_cast<std::size_t>(rowBytes));
      const std::size_t rowStart =
          bitmapStart + glyphOffsets[index] + static_cast<std::size_t>(r * rowBytes);
      if (rowStart + static_cast<std::size_t>(rowBytes) > bytes.size()) {
        throw std::runtime_error("glyph bitmap is cut short");
      }
      for (int b = 0; b < rowBytes; ++b) {
        row[static_cast<std::size_t>(b)] = bytes[rowStart + static_cast<std::size_t>(b)];
      }
      if (swapUnits && scanUnit > 1) {
        for (int u = 0; u + scanUnit <= rowBytes; u += scanUnit) {
          for (int k = 0; k < scanUnit / 2; ++k) {
            std::swap(row[static_cast<std::size_t>(u + k)],
                      row[static_cast<std::size_t>(u + scanUnit - 1 - k)]);
          }
        }
      }
      for (int x = 0; x < glyphWidth; ++x) {
        std::uint8_t byte = row[static_cast<std::size_t>(x / 8)];
        if (lsbFirst) {
          byte = reverseBits(byte);
        }
        if ((byte >> (7 - x % 8)) & 1) {
          const int cellX = m.leftBearing + x;
          if (cellX >= 0 && cellX < cellWidth) {
            rows[static_cast<std::size_t>(y)] |= 1u << (cellWidth - 1 - cellX);
          }
        }
      }
    }
    out << "    {0x" << std::hex << static_cast<std::uint32_t>(code) << std::dec << ", {";
    for (int y = 0; y < cellHeight; ++y) {
      out << (y ? ", " : "") << "0x" << std::hex << rows[static_cast<std::size_t>(y)] << std::dec;
    }
    out << "}},\n";
    ++emitted;
  }
  out << "};\n\n"
      << "const std::size_t kReceiptFontGlyphCount = " << emitted << ";\n\n"
      << "}  // namespace kovrin::printersim\n";
  if (!out) {
    throw std::runtime_error("cannot write '" + outputPath + "'");
  }
  if (emitted == 0) {
    throw std::runtime_error("font '" + fontPath + "' has no printable Latin-1 glyphs");
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::cerr << "usage: kovrin-embed-pcf-font FONT.pcf.gz OUTPUT.cpp CELL_WIDTH CELL_HEIGHT\n";
    return 2;
  }
  try {
    return run(argv[1], argv[2], std::stoi(argv[3]), std::stoi(argv[4]));
  } catch (const std::exception& error) {
    std::cerr << "kovrin-embed-pcf-font: " << error.what() << "\n";
    return 1;
  }
}
