// Counts as people read them in the messages, reports and sheets.
#pragma once

#include <string>

// Returns `count` with a comma between groups of three digits ("2,880,000").
std::string GroupedDecimal(unsigned long long count);

// Returns a size in bytes as a message says it: "1 byte", "4,817 bytes".
std::string ByteCount(unsigned long long bytes);
