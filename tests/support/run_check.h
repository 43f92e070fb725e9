// One run of the program checked whole: what it printed, its exit status and every file it left.
#pragma once

#include <filesystem>
#include <map>
#include <string>

// What ExpectDirectoryHolds and CheckRun take a directory's bytes to be.
inline const std::string kDirectoryEntry = "<directory>";

// Checks with a gtest assertion that `got` is `want`; a failure names `what` and shows both from
// their first differing byte.
void ExpectSameText(const std::string& what, const std::string& got, const std::string& want);

// Checks with gtest assertions that `dir` holds exactly `files` (name to bytes, a directory as
// kDirectoryEntry); each failure names the file and its first differing byte.
void ExpectDirectoryHolds(const std::filesystem::path& dir,
                          const std::map<std::string, std::string>& files);

struct RunExpectation {
  std::string input;                         // the operator's answers
  std::string output;                        // all of standard output
  std::map<std::string, std::string> files;  // every file in the directory afterwards, by name
  unsigned long long fileSizeLimit = 0;      // a full disk at this size; 0 for none
};

// Runs the program in a fresh directory that holds `given` (name to bytes) and checks `expected`
// with gtest assertions.
void CheckRun(const std::map<std::string, std::string>& given, const RunExpectation& expected);
