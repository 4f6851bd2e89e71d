/*
 * Builds the server's Config from the command line. parseConfig starts from the defaults in Config
 * and walks the arguments once, with wholeNumber and outcome checking values as they are met.
 * Rules that depend on more than one option wait until the walk is over, so the order of options
 * doesn't affect them. Bad input leaves as std::invalid_argument, and so does a request for help,
 * with the usage text as its message.
 */
#include "app/config.h"

#include <optional>
#include <stdexcept>

namespace kovrin::backend {
namespace {

long wholeNumber(const std::string& option, const std::string& value, long min, long max) {
  // stol stops at the first character it can't use, so the count of characters read must equal the
  // whole length: "80x" reads 2 of 3 and is refused. Both exceptions stol throws, for no number
  // and for overflow, derive from logic_error and end in the same message below as a value out of
  // range.
  try {
    std::size_t used = 0;
    const long parsed = std::stol(value, &used);
    if (used == value.size() && parsed >= min && parsed <= max) {
      return parsed;
    }
  } catch (const std::logic_error&) {
  }
  throw std::invalid_argument(option + " needs a whole number from " + std::to_string(min) +
                              " to " + std::to_string(max) + ", got \"" + value + "\"");
}

// The match is exact and case-sensitive: "Fail" is refused.
SimulatedOutcome outcome(const std::string& option, const std::string& value) {
  if (value == "succeed")
    return SimulatedOutcome::Succeed;
  if (value == "fail")
    return SimulatedOutcome::Fail;
  if (value == "timeout")
    return SimulatedOutcome::Timeout;
  throw std::invalid_argument(option + " is succeed, fail or timeout, got \"" + value + "\"");
}

}  // namespace

// Compares the text as given, without a name lookup, so "LOCALHOST" does not count as loopback.
bool isLoopbackHost(const std::string& host) {
  return host == "localhost" || host == "::1" || host == "[::1]" || host.rfind("127.", 0) == 0;
}

// The defaults in this text are typed by hand and must change together with the initialisers in
// Config; 604800, for example, is its 7 * 24 * 3600 seconds.
std::string usage() {
  return "usage: kovrin-backend [options]\n"
         "  --host ADDRESS            address to listen on (default 127.0.0.1)\n"
         "  --dev / --no-dev          development mode: the mailbox, payment and eTIMS pages,\n"
         "                            switches and codes in the log (default on for a loopback\n"
         "                            host; refused on any other)\n"
         "  --port N                  port (default 8787; 0 picks a free one)\n"
         "  --db PATH                 SQLite database file (default: a temporary one)\n"
         "  --demo                    seed a demo shop and print how to sign in\n"
         "  --seed-large N            seed N products and 2N orders (benchmarks)\n"
         "  --clock-offset-hours N    development: start the clock N hours ahead (see /dev/clock)\n"
         "  --token-ttl SECONDS       session token lifetime (default 604800)\n"
         "  --jwt-secret TEXT         token signing key (default: KOVRIN_JWT_SECRET or a stored "
         "one)\n"
         "  --password-iterations N   PBKDF2 rounds for passwords (default 210000)\n"
         "  --cors-origin ORIGIN      allow one more browser origin (repeatable)\n"
         "  --console-url URL         the console's address, for invitation links\n"
         "  --public-url URL          this server's address as others reach it\n"
         "  --console DIR             serve the built console in DIR at / (for a browser)\n"
         "  --etims-delay-ms N        delay before a sale is fiscalised (default 1500)\n"
         "  --etims MODE              succeed | fail (default succeed)\n"
         "  --mpesa-delay-ms N        delay before an M-Pesa prompt is answered (default 4000)\n"
         "  --mpesa MODE              succeed | fail | timeout (default succeed)\n";
}

Config parseConfig(int argc, char** argv) {
  Config config;
  // Stays empty unless --dev or --no-dev is given, so that "not said" can later follow the host.
  // If both appear, the last one wins.
  std::optional<bool> development;
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    // Takes the next argument and moves i onto it, so the loop's own step then passes over it.
    // Each call uses up one argument, so a branch must call it just once.
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) {
        throw std::invalid_argument(option + " needs a value");
      }
      return argv[++i];
    };
    if (option == "--host") {
      config.host = value();
    } else if (option == "--dev" || option == "--no-dev") {
      development = option == "--dev";
    } else if (option == "--port") {
      // The range is checked while the number is still a long, so the narrowing to int can't
      // change it.
      config.port = static_cast<int>(wholeNumber(option, value(), 0, 65535));
    } else if (option == "--db") {
      config.databasePath = value();
    } else if (option == "--demo") {
      config.demo = true;
    } else if (option == "--clock-offset-hours") {
      config.clockOffsetHours = static_cast<int>(wholeNumber(option, value(), 0, 87840));
    } else if (option == "--seed-large") {
      config.seedLarge = static_cast<int>(wholeNumber(option, value(), 1, 1000000));
    } else if (option == "--token-ttl") {
      // From one second to 365 days, 31536000 seconds.
      config.tokenLifetime =
          std::chrono::seconds(wholeNumber(option, value(), 1, 365L * 24 * 3600));
    } else if (option == "--jwt-secret") {
      config.jwtSecret = value();
    } else if (option == "--password-iterations") {
      config.passwordIterations = static_cast<int>(wholeNumber(option, value(), 1000, 10000000));
    } else if (option == "--cors-origin") {
      // Adds to the default origins instead of replacing them.
      config.corsOrigins.push_back(value());
    } else if (option == "--console-url") {
      config.consoleUrl = value();
      // Kept apart from the address because a given URL may equal the default and could not be
      // told from it afterwards.
      config.consoleUrlGiven = true;
    } else if (option == "--public-url") {
      config.publicUrl = value();
    } else if (option == "--console") {
      config.consoleDir = value();
    } else if (option == "--etims-delay-ms") {
      config.etimsDelay = std::chrono::milliseconds(wholeNumber(option, value(), 0, 600000));
    } else if (option == "--etims") {
      config.etimsOutcome = outcome(option, value());
    } else if (option == "--mpesa-delay-ms") {
      config.mpesaDelay = std::chrono::milliseconds(wholeNumber(option, value(), 0, 600000));
    } else if (option == "--mpesa") {
      config.mpesaOutcome = outcome(option, value());
    } else if (option == "--help" || option == "-h") {
      // Parsing ends here, so later arguments go unchecked and the caller gets no Config.
      throw std::invalid_argument(usage());
    } else {
      throw std::invalid_argument("unknown option \"" + option + "\"\n" + usage());
    }
  }
  // Decided only now because --host may follow --dev on the command line.
  const bool loopback = isLoopbackHost(config.host);
  if (development.value_or(false) && !loopback) {
    throw std::invalid_argument("--dev needs a loopback --host (127.0.0.1, ::1): on \"" +
                                config.host +
                                "\" anyone on the network could read every sign-in and reset "
                                "code in the development mailbox");
  }
  config.development = development.value_or(loopback);
  // Needs the final development value, so it must stay below that assignment. An offset of 0
  // passes in either mode, while 5 together with --no-dev throws.
  if (config.clockOffsetHours > 0 && !config.development) {
    throw std::invalid_argument("--clock-offset-hours is for development mode only");
  }
  return config;
}

}  // namespace kovrin::backend
