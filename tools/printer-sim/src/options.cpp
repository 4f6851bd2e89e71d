/*
 * Turns the command line into an Options value, starting from its defaults and overwriting what
 * the arguments name. Apart from --help and -h, each option takes the next argument as its value.
 * Numbers go through one range-checked parser, and whatever is not accepted is thrown as
 * std::invalid_argument with a message for the user.
 */
#include "options.h"

#include <charconv>
#include <stdexcept>

namespace kovrin::printersim {
namespace {

int parseNumber(const std::string& option, const std::string& value, int lowest, int highest) {
  int number = 0;
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
  // The whole value must be consumed, so "80x" fails because end stops at the x. An empty value, a
  // leading space or plus sign, and a number too large for int fail as well.
  if (error != std::errc() || end != value.data() + value.size() || number < lowest ||
      number > highest) {
    throw std::invalid_argument(option + " must be a whole number from " + std::to_string(lowest) +
                                " to " + std::to_string(highest) + ", not '" + value + "'");
  }
  return number;
}

}  // namespace

std::string usageText() {
  // The defaults quoted here repeat those in Options and must be changed together with them.
  return "usage: kovrin-printer-sim [--host ADDRESS] [--port N] [--serial PATH | --file PATH]\n"
         "                          [--width 58|80] [--out DIR] [--idle-ms N]\n"
         "\n"
         "A virtual 58 / 80 mm ESC/POS receipt printer. It listens on TCP (127.0.0.1:9100\n"
         "unless told otherwise; port 0 picks a free port), reads a serial device, or reads\n"
         "one file, and writes every job to DIR as job-NNNN.txt, .png, .json and .bin.\n"
         "\n"
         "  --host ADDRESS  address to listen on (default 127.0.0.1)\n"
         "  --port N        TCP port, 0 for any free one (default 9100)\n"
         "  --serial PATH   read a tty or pseudo-terminal instead of listening\n"
         "  --file PATH     print the bytes of one file, then exit\n"
         "  --width 58|80   paper width in mm (default 80)\n"
         "  --out DIR       where jobs are written (default ./printer-jobs)\n"
         "  --idle-ms N     on a serial line, a job also ends after N ms without data\n"
         "                  (default 500)\n";
}

Options parseOptions(const std::vector<std::string>& arguments) {
  Options options;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& option = arguments[i];
    if (option == "--help" || option == "-h") {
      options.help = true;
      continue;
    }
    // Searching backwards from position 0 can match only there, which makes this a test for the
    // prefix.
    if (option.rfind("--", 0) != 0) {
      throw std::invalid_argument("unexpected argument '" + option + "'");
    }
    // Checked before the name is looked at, so an unknown option in last place is reported as
    // lacking a value.
    if (i + 1 >= arguments.size()) {
      throw std::invalid_argument(option + " needs a value");
    }
    // Steps past the value so the loop does not take it for an option. It is not inspected here:
    // "--out --port" names a folder called "--port". When an option is repeated, the last one
    // wins.
    const std::string& value = arguments[++i];
    if (option == "--host") {
      options.host = value;
    } else if (option == "--port") {
      options.port = parseNumber(option, value, 0, 65535);
    } else if (option == "--serial") {
      options.serialPath = value;
    } else if (option == "--file") {
      options.filePath = value;
    } else if (option == "--width") {
      if (value == "58") {
        options.paper = PaperWidth::Mm58;
      } else if (value == "80") {
        options.paper = PaperWidth::Mm80;
      } else {
        throw std::invalid_argument("--width must be 58 or 80, not '" + value + "'");
      }
    } else if (option == "--out") {
      options.outFolder = value;
    } else if (option == "--idle-ms") {
      options.idleGap = std::chrono::milliseconds(parseNumber(option, value, 1, 600000));
    } else {
      throw std::invalid_argument("unknown option '" + option + "'");
    }
  }
  // Tested after the loop so the order of the two options does not matter.
  if (options.serialPath && options.filePath) {
    throw std::invalid_argument("--serial and --file cannot be used together");
  }
  return options;
}

}  // namespace kovrin::printersim
