#include "run_check.h"

#include <gtest/gtest.h>

#include "program_run.h"

void CheckRun(const std::map<std::string, std::string>& given, const RunExpectation& expected) {
  const ScratchDirectory dir;
  for (const auto& [name, bytes] : given) {
    WriteBytes(dir.path / name, bytes);
  }
  const ProgramResult run = RunProgram(dir.path, {expected.input, expected.fileSizeLimit});
  EXPECT_FALSE(run.timedOut);
  EXPECT_EQ(run.exitCode, 0);
  // The whole text is compared, but a mismatch is shown from its first differing byte.
  if (run.output != expected.output) {
    std::size_t at = 0;
    while (at < run.output.size() && at < expected.output.size() &&
           run.output[at] == expected.output[at]) {
      ++at;
    }
    ADD_FAILURE() << "output differs at byte " << at << " of " << run.output.size()
                  << "\n got: " << run.output.substr(at, 80)
                  << "\nwant: " << expected.output.substr(at, 80);
  }
  std::map<std::string, std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path)) {
    left[entry.path().filename().string()] =
        entry.is_regular_file() ? ReadBytes(entry.path()) : "<not a file>";
  }
  for (const auto& [name, bytes] : expected.files) {
    const auto found = left.find(name);
    if (found == left.end()) {
      ADD_FAILURE() << "missing file " << name;
    } else if (found->second != bytes) {
      std::size_t at = 0;
      while (at < bytes.size() && at < found->second.size() && bytes[at] == found->second[at]) {
        ++at;
      }
      ADD_FAILURE() << "file " << name << " differs at byte " << at << ": " << found->second.size()
                    << " bytes, want " << bytes.size();
    }
  }
  for (const auto& entry : left) {
    if (expected.files.count(entry.first) == 0) {
      ADD_FAILURE() << "unexpected file " << entry.first;
    }
  }
}
