/*
 * Reads and writes the two simulated outcomes kept in the shared configuration, both under one
 * mutex, so a request can change an outcome while the scheduler thread reads it. Code that touches
 * these fields directly bypasses that lock.
 */
#include "sim/payments_switches.h"

#include <mutex>

namespace kovrin::backend {
namespace {

std::mutex& switchesMutex() {
  static std::mutex mutex;
  return mutex;
}

}  // namespace

SimulatedOutcome simulatedOutcome(Services& services, SimulatedService service) {
  std::lock_guard lock(switchesMutex());
  return service == SimulatedService::Etims ? services.config.etimsOutcome
                                            : services.config.mpesaOutcome;
}

void setSimulatedOutcome(Services& services, SimulatedService service, SimulatedOutcome outcome) {
  std::lock_guard lock(switchesMutex());
  (service == SimulatedService::Etims ? services.config.etimsOutcome
                                      : services.config.mpesaOutcome) = outcome;
}

}  // namespace kovrin::backend
