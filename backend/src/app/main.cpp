/*
 * Starts the backend, runs it until a signal comes and takes it down again. Settings are read
 * first, then come the shared parts that Services hands by reference to the route modules, the
 * tables, the routes, the bound port and the seed data; only then are requests served. The main
 * thread blocks in the listening call while a second thread watches stopRequested and does the
 * shutdown.
 */
#include <atomic>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <thread>

#include "app/config.h"
#include "app/console_files.h"
#include "app/guarded_server.h"
#include "app/routes.h"
#include "app/server.h"
#include "app/services.h"

namespace {

std::atomic<bool> stopRequested = false;

// Little is allowed inside a signal handler, so it only sets the flag; the stopper thread in main
// does the rest.
void stopOnSignal(int) {
  stopRequested = true;
}

// A temporary database file that goes away with the process.
struct TemporaryDatabase {
  std::filesystem::path path;
  ~TemporaryDatabase() {
    if (!path.empty()) {
      std::error_code ignored;
      // SQLite keeps its write-ahead log and shared memory beside the database under these
      // suffixes; a file that is not there is no error.
      for (const char* suffix : {"", "-wal", "-shm"}) {
        std::filesystem::remove(path.string() + suffix, ignored);
      }
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  using namespace kovrin::backend;
  Config config;
  try {
    config = parseConfig(argc, argv);
  } catch (const std::invalid_argument& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 2;
  }

  // Declared outside the try block so that its destructor runs after the one of db, when the
  // database object is gone.
  TemporaryDatabase temporary;
  if (config.databasePath.empty()) {
    temporary.path = std::filesystem::temp_directory_path() /
                     ("kovrin-backend-" + std::to_string(::getpid()) + ".db");
    config.databasePath = temporary.path.string();
  }

  try {
    Database db(config.databasePath);
    ChangeClock clock;
    clock.advance(std::chrono::hours(config.clockOffsetHours));
    EventHub hub;
    DocumentStore documents(db, clock, hub);
    Mailbox mailbox(config.development);
    Scheduler scheduler;
    StreamSlots streams;
    Services services{config, db, clock, hub, documents, mailbox, scheduler, streams};

    db.write([&](Session& session) {
      DocumentStore::createTables(session);
      createAuthTables(session);
      createSyncTables(session);
      createCommerceTables(session);
      createCatalogueTables(session);
      // A reopened database may hold stamps ahead of this clock, for example from a run with a
      // larger offset; new stamps have to come after them.
      if (auto latest = documents.latestStamp(session)) {
        clock.advancePast(*latest);
      }
    });

    GuardedServer server;
    configureServer(server, config);
    Api api(server);
    registerAuthRoutes(api, services);
    if (config.development) {
      registerDevRoutes(api, services);
    }
    registerSyncRoutes(api, services);
    registerCommerceRoutes(api, services);
    registerCatalogueRoutes(api, services);
    registerCollectionRoutes(api, services);
    registerConsoleFiles(api, services);

    int port = config.port;
    if (port == 0) {
      port = server.bind_to_any_port(config.host.c_str());
    } else if (!server.bind_to_port(config.host.c_str(), port)) {
      port = -1;
    }
    if (port < 0) {
      std::fprintf(stderr, "cannot listen on %s:%d (is another server using it?)\n",
                   config.host.c_str(), config.port);
      return 1;
    }
    // The port is known only now, as 0 lets the system choose one. Services refers to this same
    // config, so seeding sees the URL filled in here.
    if (config.publicUrl.empty()) {
      config.publicUrl = "http://" + config.host + ":" + std::to_string(port);
    }
    if (!config.consoleDir.empty() && !config.consoleUrlGiven) {
      config.consoleUrl = config.publicUrl;
    }

    if (config.demo) {
      std::cout << seedDemo(services);
    }
    if (config.seedLarge > 0) {
      seedLarge(services, config.seedLarge);
    }

    std::signal(SIGINT, stopOnSignal);
    std::signal(SIGTERM, stopOnSignal);
    // Writing to a connection the client has closed would otherwise end the process.
    std::signal(SIGPIPE, SIG_IGN);
    // Open change streams hold their threads; they are woken before the server waits
    // for its threads to end.
    std::thread stopper([&] {
      while (!stopRequested) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
      }
      hub.closeAll();
      scheduler.stop();
      server.stop();
    });
    // Tests and scripts wait for this line.
    std::cout << "kovrin-backend listening on " << config.publicUrl << "/api/v1 (database "
              << config.databasePath << ")" << std::endl;
    server.listen_after_bind();
    // When listening ends without a signal, this lets the stopper's loop finish; join would wait
    // for ever without it.
    stopRequested = true;
    stopper.join();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "kovrin-backend: %s\n", error.what());
    return 1;
  }
  return 0;
}
