#pragma once

#include <string>

namespace kovrin::platform {

// "<system message> (os error N)": how every operating-system failure reads in the
// shell's display strings. The message is the system's own text for the code.
std::string formatOsError(const std::string& systemMessage, long code);

// The system's message for an error number of this OS (errno on Linux, GetLastError
// codes on Windows), already formatted with formatOsError.
std::string osErrorText(long code);

// osErrorText for the calling thread's last error (errno / GetLastError()).
std::string lastOsErrorText();

}  // namespace kovrin::platform
