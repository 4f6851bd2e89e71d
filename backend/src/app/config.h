#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

namespace kovrin::backend {

// How the simulated outside services answer; switchable at run time for demos and tests.
enum class SimulatedOutcome { Succeed, Fail, Timeout };

struct Config {
  std::string host = "127.0.0.1";
  // Development mode opens the development mailbox (every sign-in and reset code), the
  // payment and eTIMS pages and the switches of the simulated services, none of them
  // signed in, and writes the codes to the log. On by default on a loopback host only;
  // refused on any other (anyone on that network could read the codes).
  bool development = true;
  int port = 8787;           // 0: any free port (printed at start)
  std::string databasePath;  // empty: a temporary file removed at exit
  bool demo = false;
  // Development only: the server's clock starts this many hours ahead of the real time.
  int clockOffsetHours = 0;
  int seedLarge = 0;  // N products and 2N orders for benchmarks

  // Signing key of the session tokens. Empty: read from KOVRIN_JWT_SECRET, else made once
  // and kept in the database.
  std::string jwtSecret;
  std::chrono::seconds tokenLifetime{7 * 24 * 3600};
  // PBKDF2 rounds for stored passwords; tests lower it to stay quick.
  int passwordIterations = 210000;

  std::vector<std::string> corsOrigins = {"kovrin://app", "http://127.0.0.1:4173",
                                          "http://localhost:4173", "http://127.0.0.1:5173",
                                          "http://localhost:5173"};
  std::size_t bodyLimit = 16 * 1024 * 1024;

  // Where links in e-mails and answers point: the console (invitations) and this
  // server (card payment page, receipt links).
  // Unless given, this server's own address once it serves the console itself.
  std::string consoleUrl = "http://127.0.0.1:4173";
  bool consoleUrlGiven = false;
  std::string publicUrl;  // default http://<host>:<port>
  // A built console (its index.html and assets) to serve at / to browsers; empty: none.
  std::string consoleDir;

  std::chrono::milliseconds etimsDelay{1500};
  std::chrono::milliseconds mpesaDelay{4000};
  SimulatedOutcome etimsOutcome = SimulatedOutcome::Succeed;
  SimulatedOutcome mpesaOutcome = SimulatedOutcome::Succeed;
};

// Whether `host` is reachable from this machine only (127.0.0.0/8, ::1, localhost).
bool isLoopbackHost(const std::string& host);

// Parses the command line; throws std::invalid_argument with a message naming the
// option and the value that is wrong.
Config parseConfig(int argc, char** argv);
std::string usage();

}  // namespace kovrin::backend
