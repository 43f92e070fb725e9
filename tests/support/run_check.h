// One run of the program checked whole: what it printed, its exit status and every file it left.
#pragma once

#include <map>
#include <string>

struct RunExpectation {
  std::string input;                         // the operator's answers
  std::string output;                        // all of standard output
  std::map<std::string, std::string> files;  // every file in the directory afterwards, by name
  unsigned long long fileSizeLimit = 0;      // a full disk at this size; 0 for none
};

// Runs the program in a fresh directory that holds `given` (name to bytes) and checks `expected`
// with gtest assertions.
void CheckRun(const std::map<std::string, std::string>& given, const RunExpectation& expected);
