#pragma once

#include <string>

#include "bridge/command_call.h"
#include "core/printer_discovery.h"
#include "platform/result.h"

namespace kovrin {

// Runs one checked command to its end on the calling thread (it blocks for the
// command's system calls). Success carries the result as JSON text: "null" for the
// print commands, the discovery result for discover_printers.
Result<std::string> runCommand(const CommandCall& call);

// {"lan":[...],"system":[...],"serial":[...]}, keys in that order.
std::string discoveryResultJson(const DiscoveryResult& result);

}  // namespace kovrin
