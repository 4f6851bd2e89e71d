#include "stop_signal.h"

#include <signal.h>

#include <csignal>

namespace kovrin::printersim {
namespace {

volatile std::sig_atomic_t stopFlag = 0;

void onStopSignal(int) {
  stopFlag = 1;
}

}  // namespace

void installStopHandlers() {
  struct sigaction action {};
  action.sa_handler = onStopSignal;
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: a blocking poll returns at once with EINTR.
  action.sa_flags = 0;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  // A client that hangs up is a normal end of a job, not a reason to die.
  signal(SIGPIPE, SIG_IGN);
}

bool stopRequested() {
  return stopFlag != 0;
}

}  // namespace kovrin::printersim
