#pragma once

// SIGINT and SIGTERM ask the listeners to finish what they hold and return, so a job in
// progress is still written when the simulator is stopped.
namespace kovrin::printersim {

void installStopHandlers();
bool stopRequested();

}  // namespace kovrin::printersim
