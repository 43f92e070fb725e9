// The conversion's progress line, "convert <sample> th sample.........\n", printed once per
// sample.
#pragma once

#include <string_view>

// Returns the progress line of `sample` (taken as unsigned), valid until the next call. The line
// of the sample after the previous call's is made by counting the previous one's digits on.
std::string_view ProgressLine(int sample);

// Prints the progress line of `sample` as one console write.
void PrintProgress(int sample);
