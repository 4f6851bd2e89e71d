#pragma once

// The receipt as reviewable text: one row per printed line, with a flag column that
// marks alignment, bold and double size, and rows for cuts, drawer kicks and complaints.
// The convention is described in the tool's README.
#include <string>

#include "print_job.h"

namespace kovrin::printersim {

std::string renderText(const PrintJob& job);

// Where a line's first character stands, in character columns from the left edge.
int lineStartColumn(const PrintedLine& line, int paperColumns);
// The columns a line's characters take: double-size characters take two.
int lineColumns(const PrintedLine& line);

}  // namespace kovrin::printersim
