#pragma once

#include "app/services.h"

namespace kovrin::backend {

// How the simulated eTIMS and M-Pesa answer, read and switched at run time (the switches
// are changed by requests while the scheduler thread reads them).
enum class SimulatedService { Etims, Mpesa };

SimulatedOutcome simulatedOutcome(Services& services, SimulatedService service);
void setSimulatedOutcome(Services& services, SimulatedService service, SimulatedOutcome outcome);

}  // namespace kovrin::backend
