#pragma once
// A transcript line's characters for the row breaking of printed lines (printrows/PrintedRows.h).
#include "printrows/PrintedRows.h"

#include <vector>

class CTessString;

// A line's characters as the row breaking sees them (commands left out).
std::vector<TessRowChar> TessRowChars(const CTessString& line);
