// kovrin-printer-sim: a virtual ESC/POS receipt printer for development and tests.
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <stdexcept>
#include <vector>

#include "job_writer.h"
#include "options.h"
#include "serial_printer_port.h"
#include "stop_signal.h"
#include "tcp_printer_port.h"

namespace printersim = kovrin::printersim;

namespace {

std::vector<std::uint8_t> readWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    throw std::runtime_error("cannot read --file '" + path + "': " + std::strerror(errno));
  }
  // The extra parentheses keep this from being parsed as a function declaration. The stream buffer
  // iterators pass bytes through unchanged, without skipping white space.
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
  if (in.bad()) {
    throw std::runtime_error("cannot read --file '" + path + "': read error");
  }
  return bytes;
}

// Picks one source: a file first, then a serial device, and TCP when neither is given. The stop
// handlers go in before the folder or a port is set up.
int run(const printersim::Options& options) {
  printersim::installStopHandlers();
  printersim::JobWriter writer(options.outFolder, options.paper, std::cout);
  const int millimetres = printersim::paperMillimetres(options.paper);
  std::cout << "kovrin-printer-sim: " << millimetres << " mm paper ("
            << printersim::paperDots(options.paper) << " dots, "
            << printersim::paperColumns(options.paper) << " characters per line), jobs in "
            << std::filesystem::absolute(writer.folder()).string() << std::endl;

  if (options.filePath) {
    // The whole file becomes one job, even if it holds several cuts.
    writer.write(readWholeFile(*options.filePath), "file " + *options.filePath);
    return 0;
  }
  if (options.serialPath) {
    printersim::SerialPrinterPort port(*options.serialPath, options.idleGap);
    std::cout << "reading serial " << *options.serialPath << std::endl;
    // A false result means the device hung up, which is reported but still counts as a normal end.
    if (!port.serve(writer)) {
      std::cout << "serial device " << *options.serialPath << " hung up; stopping" << std::endl;
    }
    return 0;
  }
  printersim::TcpPrinterPort port(options.host, options.port);
  // Asks the port for its address instead of repeating the options, as port 0 leaves the number to
  // the system.
  std::cout << "listening on " << port.address() << std::endl;
  port.serve(writer);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  printersim::Options options;
  try {
    options = printersim::parseOptions(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const std::invalid_argument& error) {
    std::cerr << "kovrin-printer-sim: " << error.what() << "\n\n" << printersim::usageText();
    // Status 2 marks a command line that was not accepted, 1 a failure while running.
    return 2;
  }
  // Help is answered before run(), so no output folder is created.
  if (options.help) {
    std::cout << printersim::usageText();
    return 0;
  }
  try {
    return run(options);
  } catch (const std::exception& error) {
    std::cerr << "kovrin-printer-sim: " << error.what() << std::endl;
    return 1;
  }
}
