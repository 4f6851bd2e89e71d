// The simulator as the till and the tests meet it: a real process, fed over a loopback
// TCP connection, a pseudo-terminal and a file, judged by the files it writes.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <png.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <ZXing/DecodeHints.h>
#include <ZXing/ImageView.h>
#include <ZXing/ReadBarcode.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "support/escpos_bytes.h"
#include "support/simulator_process.h"

namespace kovrin::printersim {
namespace {

using Json = nlohmann::json;
using testing::EscPos;
using testing::readFile;
using testing::SimulatorProcess;
using testing::TemporaryFolder;
using testing::waitForJob;

// Sixteen characters, which at double size take 32 columns and fill the 58 mm paper exactly.
const std::string kStoreName = "Mama Mboga Fresh";
const std::string kVerifyUrl = "https://etims.example.test/verify?cu=KRA00123&inv=1042";

// Pushes the two texts to the edges of a line of the given width. The gap is at least one space,
// so texts that are too long give a line wider than asked for. Lengths are in bytes, so the
// columns come out right only for ASCII text. "TOTAL" and "KES 100.00" at width 16 take 15 and get
// a gap of 1.
std::string pair(const std::string& left, const std::string& right, int width) {
  const int gap = std::max(1, width - static_cast<int>(left.size() + right.size()));
  return left + std::string(static_cast<std::size_t>(gap), ' ') + right;
}

// A customer receipt shaped like the till's: store header, order lines, a double-size
// total, the verification QR, the drawer kick and the cut.
EscPos customerReceipt(int columns, int moduleSize) {
  const std::string rule(static_cast<std::size_t>(columns), '-');
  EscPos receipt;
  // Modes stay on until they are changed, so each bold or double-size stretch is switched off
  // again before the next ordinary line. The total is laid out to half the columns because its
  // characters take two each: 16 characters fill 32 columns. The cut comes last, which is why the
  // test can expect it after the final line.
  receipt.initialise()
      .alignCentre()
      .doubleSize(true)
      .bold(true)
      .line(kStoreName)
      .bold(false)
      .doubleSize(false)
      .line("0712 345 678")
      .line("")
      .alignLeft()
      .bold(true)
      .line(pair("Order", "1042", columns))
      .bold(false)
      .line(rule)
      // The check mark is outside the receipt font: '?' on paper, kept in the text.
      .line("Chai \xE2\x9C\x93 Caf\xC3\xA9")
      .line(pair("  2 x KES 50.00", "KES 100.00", columns))
      .line(rule)
      .bold(true)
      .doubleSize(true)
      .line(pair("TOTAL", "KES 100.00", columns / 2))
      .doubleSize(false)
      .bold(false)
      .line("")
      .alignCentre()
      .qr(kVerifyUrl, moduleSize)
      .line("")
      .line("eTIMS: KRA00123")
      .line("")
      .line("Thank you!")
      .drawerKick()
      .cut();
  return receipt;
}

// Returns the first line whose text starts with the prefix, or null. The pointer leads into the
// report, so the report must outlive it. A line without a text key reads as empty and fails the
// prefix test, so with a non-empty prefix the second lookup is not reached for it.
const Json* findLine(const Json& report, const std::string& prefix) {
  for (const Json& line : report["lines"]) {
    if (line.value("text", "").rfind(prefix, 0) == 0 && !line["text"].get<std::string>().empty()) {
      return &line;
    }
  }
  return nullptr;
}

// One byte of brightness per pixel, row after row with no padding between rows.
struct PngPicture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> grey;
};

PngPicture readPng(const std::filesystem::path& path) {
  png_image image{};
  // libpng's simplified reader requires the version to be set before the first call.
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) {
    throw std::runtime_error("cannot read " + path.string() + ": " + image.message);
  }
  // The format has to be chosen between the two read calls: libpng converts to it, and
  // PNG_IMAGE_SIZE below is computed from it. One grey channel makes the buffer width times height
  // bytes.
  image.format = PNG_FORMAT_GRAY;
  PngPicture picture;
  picture.width = static_cast<int>(image.width);
  picture.height = static_cast<int>(image.height);
  picture.grey.resize(PNG_IMAGE_SIZE(image));
  // A row stride of 0 means tightly packed rows, which is the layout the QR reader is given later.
  if (!png_image_finish_read(&image, nullptr, picture.grey.data(), 0, nullptr)) {
    throw std::runtime_error("cannot decode " + path.string() + ": " + image.message);
  }
  return picture;
}

// The QR read straight from the PNG file, as a phone would from the printed paper.
std::string qrFromPng(const PngPicture& picture) {
  ZXing::DecodeHints hints;
  hints.setFormats(ZXing::BarcodeFormat::QRCode).setTryHarder(true);
  // The view only points at the pixels, so the picture has to stay alive during the call.
  const ZXing::Result result = ZXing::ReadBarcode(
      ZXing::ImageView(picture.grey.data(), picture.width, picture.height, ZXing::ImageFormat::Lum),
      hints);
  // A readable placeholder makes a failed comparison say what went wrong.
  return result.isValid() ? result.text() : "(no QR code found)";
}

// Sends one job: closing the connection is what ends it, and an empty vector simply connects and
// closes. The function returns void because the ASSERT macros need that; a failure in here leaves
// this function but does not stop the calling test.
void sendOverTcp(int port, const std::vector<std::uint8_t>& bytes) {
  const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(socket, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address), 0)
      << std::strerror(errno);
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    // send may accept only part of the data, hence the loop. MSG_NOSIGNAL turns a connection
    // closed by the simulator into an error the assertion can report, where SIGPIPE would end the
    // test process.
    const ssize_t n = ::send(socket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    ASSERT_GT(n, 0) << std::strerror(errno);
    sent += static_cast<std::size_t>(n);
  }
  ::close(socket);
}

// The facts that change with the paper. Both widths work out at 12 dots per column: 384 / 32 and
// 576 / 48.
struct PaperCase {
  int millimetres;
  int dots;
  int columns;
  int moduleSize;  // what the till asks for on this paper
};

void PrintTo(const PaperCase& paper, std::ostream* out) {
  *out << paper.millimetres << " mm";
}

class TcpReceipt : public ::testing::TestWithParam<PaperCase> {};

// Follows one receipt from the socket to all its outputs: the JSON report, the PNG, the text
// rendering and the summary on the console.
TEST_P(TcpReceipt, PrintsTheReceiptTheTillSends) {
  const PaperCase paper = GetParam();
  TemporaryFolder out;
  SimulatorProcess simulator(
      {"--port", "0", "--width", std::to_string(paper.millimetres), "--out", out.path().string()});
  // Port 0 avoids clashes with other programs, so the real port has to be read from the output.
  // The pattern's group holds just the number, which is what stoi needs.
  const int port = std::stoi(simulator.waitForOutput(R"(listening on 127\.0\.0\.1:([0-9]+))"));
  ASSERT_GT(port, 0);

  // A printer search only knocks on the port; that must not become a job.
  sendOverTcp(port, {});
  const EscPos receipt = customerReceipt(paper.columns, paper.moduleSize);
  sendOverTcp(port, receipt.bytes());

  // Asking for job 1 also checks the empty connection above: had it been counted, it would have
  // taken this number and the byte count below would not match.
  const Json report = Json::parse(readFile(waitForJob(simulator, out.path(), 1)));
  SCOPED_TRACE(report.dump(2));
  EXPECT_EQ(report["width"], paper.millimetres);
  EXPECT_EQ(report["byte_count"], receipt.bytes().size());
  EXPECT_EQ(report["complaints"], Json::array());

  const Json& lines = report["lines"];
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0]["text"], kStoreName);
  EXPECT_EQ(lines[0]["align"], "centre");
  EXPECT_EQ(lines[0]["bold"], true);
  EXPECT_EQ(lines[0]["double"], true);

  const Json* order = findLine(report, "Order");
  ASSERT_NE(order, nullptr);
  EXPECT_EQ((*order)["align"], "left");
  EXPECT_EQ((*order)["bold"], true);
  EXPECT_EQ((*order)["double"], false);

  const Json* total = findLine(report, "TOTAL");
  ASSERT_NE(total, nullptr);
  EXPECT_EQ((*total)["text"], pair("TOTAL", "KES 100.00", paper.columns / 2));
  EXPECT_EQ((*total)["double"], true);
  EXPECT_EQ((*total)["align"], "left");
  EXPECT_FALSE(total->contains("wrapped")) << "a double-size total of half the width fits";

  ASSERT_NE(findLine(report, "Chai"), nullptr);
  EXPECT_EQ((*findLine(report, "Chai"))["text"], "Chai \xE2\x9C\x93 Caf\xC3\xA9");

  const auto qrLine = std::find_if(lines.begin(), lines.end(),
                                   [](const Json& line) { return line.contains("qr"); });
  ASSERT_NE(qrLine, lines.end());
  EXPECT_EQ((*qrLine)["qr"], kVerifyUrl);
  EXPECT_EQ((*qrLine)["module_size"], paper.moduleSize);
  EXPECT_EQ((*qrLine)["align"], "centre");
  EXPECT_EQ((*qrLine)["error_correction"], "M");
  EXPECT_EQ((*qrLine)["decoded_error_correction"], "M");
  EXPECT_EQ(report["qr_decoded"], Json::array({kVerifyUrl}));

  // Cuts are given as the number of lines printed before them, so a cut at the end equals the line
  // count.
  EXPECT_EQ(report["cuts"], Json::array({lines.size()}));
  EXPECT_EQ(report["drawer_kicked"], true);
  ASSERT_EQ(report["drawer_kicks"].size(), 1u);
  EXPECT_EQ(report["drawer_kicks"][0]["pin"], 2);
  EXPECT_EQ(report["drawer_kicks"][0]["on_ms"], 50);
  EXPECT_EQ(report["drawer_kicks"][0]["off_ms"], 510);

  // The PNG file itself: paper width in dots, and a QR that scans to the URL.
  const PngPicture picture = readPng(out.path() / "job-0001.png");
  EXPECT_EQ(picture.width, paper.dots);
  EXPECT_EQ(qrFromPng(picture), kVerifyUrl);

  // The text rendering: a double-size line of 16 characters takes 32 columns.
  const std::string text = readFile(out.path() / "job-0001.txt");
  // The padding is (32 - 32) / 2 = 0 on 58 mm and (48 - 32) / 2 = 8 on 80 mm.
  const std::string header = "CB2|" +
                             std::string(static_cast<std::size_t>((paper.columns - 32) / 2), ' ') +
                             kStoreName + "\n";
  EXPECT_EQ(text.rfind(header, 0), 0u) << text;
  EXPECT_NE(text.find("CQR|" + kVerifyUrl + "\n"), std::string::npos) << text;

  const std::string count = std::to_string(lines.size());
  // The expected output is a regular expression, so the '?' and '.' in the URL are escaped.
  // Unescaped, the '?' would make the letter before it optional and the real URL would not match.
  simulator.waitForOutput(
      "job 1: " + count + " lines, cut after line " + count +
      ", drawer kicked, QR: " + std::regex_replace(kVerifyUrl, std::regex(R"([?.])"), R"(\$&)"));
}

INSTANTIATE_TEST_SUITE_P(PaperWidths, TcpReceipt,
                         ::testing::Values(PaperCase{58, 384, 32, 4}, PaperCase{80, 576, 48, 6}),
                         [](const auto& testCase) {
                           return std::to_string(testCase.param.millimetres) + "mm";
                         });

// The test holds the master side of a pseudo-terminal and plays the till, while the simulator
// opens the other side as its serial device. One burst must become three jobs: two ended by cuts
// and one by silence.
TEST(SerialPrinter, SplitsAPseudoTerminalStreamAtCutsAndIdleGaps) {
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(master, 0) << std::strerror(errno);
  // The other side cannot be opened until access is granted and the lock is released, so both
  // calls come before the simulator starts.
  ASSERT_EQ(::grantpt(master), 0);
  ASSERT_EQ(::unlockpt(master), 0);
  // ptsname returns a buffer that a later call may overwrite, so the name is copied at once.
  const std::string device = ::ptsname(master);

  TemporaryFolder out;
  SimulatorProcess simulator(
      {"--serial", device, "--idle-ms", "300", "--width", "58", "--out", out.path().string()});
  // Nothing is written until the simulator reports that it is reading, so the burst cannot arrive
  // while it is still starting up.
  simulator.waitForOutput("reading serial");

  // Two receipts and a fragment with no cut, in one burst. GS ! 17 carries 0x11, which a
  // terminal not in raw mode would swallow as flow control.
  EscPos burst;
  burst.initialise().doubleSize(true).line("TOTAL KES 100").doubleSize(false).cut();
  burst.initialise().line("second receipt").cut();
  burst.line("tail without a cut");
  ASSERT_EQ(::write(master, burst.bytes().data(), burst.bytes().size()),
            static_cast<ssize_t>(burst.bytes().size()));

  const Json first = Json::parse(readFile(waitForJob(simulator, out.path(), 1)));
  EXPECT_EQ(first["lines"][0]["text"], "TOTAL KES 100");
  EXPECT_EQ(first["lines"][0]["double"], true);
  EXPECT_EQ(first["cuts"], Json::array({1}));
  EXPECT_EQ(first["complaints"], Json::array());
  EXPECT_EQ(first["width"], 58);

  const Json second = Json::parse(readFile(waitForJob(simulator, out.path(), 2)));
  EXPECT_EQ(second["lines"][0]["text"], "second receipt");
  EXPECT_EQ(second["cuts"], Json::array({1}));

  // The fragment ends as a job only after the line has been quiet.
  const Json third = Json::parse(readFile(waitForJob(simulator, out.path(), 3)));
  EXPECT_EQ(third["lines"][0]["text"], "tail without a cut");
  // No cut is recorded, so the 300 ms of quiet ended this job. The master stays open until here
  // because closing it earlier could end the job by hang-up instead.
  EXPECT_EQ(third["cuts"], Json::array());

  ::close(master);
  // Closing the master hangs up the simulator's side, which it treats as a normal end with status
  // 0.
  simulator.waitForOutput("hung up");
  EXPECT_EQ(simulator.waitForExit(), 0);
}

TEST(FilePrinter, PrintsAFileOnceAndNamesTheBytesItDidNotUnderstand) {
  TemporaryFolder out;
  EscPos stream;
  // ESC t 16 (a code page command the till never sends) and a CR.
  stream.initialise().line("Receipt").raw({27, 116, 16}).text("x\r").raw({10}).cut();
  const std::filesystem::path input = out.path() / "input.bin";
  {
    // The inner block closes the file, so all bytes are written out before the simulator opens it.
    std::ofstream file(input, std::ios::binary);
    file << stream.asString();
  }
  SimulatorProcess simulator({"--file", input.string(), "--out", (out.path() / "jobs").string()});
  // The process has exited before its files are read, so there is no need to wait for the job to
  // appear.
  EXPECT_EQ(simulator.waitForExit(), 0) << simulator.output();

  const Json report = Json::parse(readFile(out.path() / "jobs" / "job-0001.json"));
  EXPECT_EQ(report["lines"].size(), 2u);
  EXPECT_EQ(report["cuts"], Json::array({2}));
  EXPECT_EQ(report["drawer_kicked"], false);
  const Json& complaints = report["complaints"];
  ASSERT_EQ(complaints.size(), 3u) << complaints.dump(2);
  // Initialise takes bytes 0 and 1, "Receipt" and its LF take 2 to 9, so ESC t stands at 10 and
  // its argument at 12. After "x" at 13 the CR is at 14.
  EXPECT_EQ(complaints[0]["offset"], 10);
  EXPECT_EQ(complaints[0]["bytes"], "1B 74");
  EXPECT_EQ(complaints[1]["offset"], 12);
  EXPECT_EQ(complaints[1]["bytes"], "10");
  EXPECT_EQ(complaints[2]["offset"], 14);
  EXPECT_EQ(complaints[2]["bytes"], "0D");
  // The bytes themselves are kept, for whoever has to find out what sent them.
  EXPECT_EQ(readFile(out.path() / "jobs" / "job-0001.bin"), stream.asString());

  const std::string output = simulator.output();
  EXPECT_NE(output.find("job 1: 2 lines, cut after line 2, 3 complaints"), std::string::npos)
      << output;
  EXPECT_NE(output.find("offset 10 (1B 74): unknown command ESC t"), std::string::npos) << output;
}

// Command lines that must fail. The status is 2 for a value that is not allowed and 1 for an
// accepted argument whose file or device cannot be opened.
struct BadInvocation {
  std::string name;
  std::vector<std::string> arguments;
  int exitStatus;
  // Only searched for within the output, so other text may surround it.
  std::string message;
};

void PrintTo(const BadInvocation& invocation, std::ostream* out) {
  *out << invocation.name;
}

class RefusedInvocation : public ::testing::TestWithParam<BadInvocation> {};

TEST_P(RefusedInvocation, ExitsNamingTheValue) {
  const BadInvocation& invocation = GetParam();
  TemporaryFolder out;
  std::vector<std::string> arguments = invocation.arguments;
  // The output folder is added to every case, so anything written would land in the temporary
  // folder.
  arguments.insert(arguments.end(), {"--out", out.path().string()});
  SimulatorProcess simulator(arguments);
  // Waiting for the exit first means the output searched below is from a process that has
  // finished.
  EXPECT_EQ(simulator.waitForExit(), invocation.exitStatus);
  EXPECT_NE(simulator.output().find(invocation.message), std::string::npos) << simulator.output();
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, RefusedInvocation,
    ::testing::Values(
        BadInvocation{"paper_width", {"--width", "62"}, 2, "--width must be 58 or 80, not '62'"},
        BadInvocation{"port_range",
                      {"--port", "70000"},
                      2,
                      "--port must be a whole number from 0 to 65535, not '70000'"},
        BadInvocation{"missing_file",
                      {"--file", "/nonexistent/receipt.bin"},
                      1,
                      "cannot read --file '/nonexistent/receipt.bin': No such file or directory"},
        BadInvocation{"missing_serial_device",
                      {"--serial", "/nonexistent/ttyUSB9"},
                      1,
                      "cannot open serial device '/nonexistent/ttyUSB9': No such file or "
                      "directory"}),
    [](const auto& testCase) { return testCase.param.name; });

}  // namespace
}  // namespace kovrin::printersim
