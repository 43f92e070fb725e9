/*
 * Checks a complete program run: CheckRun fills a scratch directory, runs the program there, then
 * compares its output and the files left behind. Mismatches are reported as non-fatal gtest
 * failures, so one run can show several.
 */
#include "tests/support/run_check.h"

#include <gtest/gtest.h>

#include "tests/support/program_run.h"

namespace {

// When one text is a prefix of the other this is the shorter length: "abc" and "abcd" give 3. It
// never exceeds either size, which the substr calls below rely on.
std::size_t FirstDifference(const std::string& a, const std::string& b) {
  std::size_t at = 0;
  while (at < a.size() && at < b.size() && a[at] == b[at]) {
    ++at;
  }
  return at;
}

}  // namespace

void ExpectSameText(const std::string& what, const std::string& got, const std::string& want) {
  if (got != want) {
    const std::size_t at = FirstDifference(got, want);
    ADD_FAILURE() << what << " differs at byte " << at << " of " << got.size() << " (want "
                  << want.size() << ")\n got: " << got.substr(at, 80)
                  << "\nwant: " << want.substr(at, 80);
  }
}

void ExpectDirectoryHolds(const std::filesystem::path& dir,
                          const std::map<std::string, std::string>& files) {
  std::map<std::string, std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    left[entry.path().filename().string()] =
        entry.is_directory() ? kDirectoryEntry : ReadBytes(entry.path());
  }
  // Two passes: this one finds missing and differing entries, the next finds entries nobody
  // expected.
  for (const auto& [name, bytes] : files) {
    const auto found = left.find(name);
    if (found == left.end()) {
      ADD_FAILURE() << "missing file " << name;
    } else if (found->second != bytes) {
      ADD_FAILURE() << "file " << name << " differs at byte "
                    << FirstDifference(found->second, bytes) << ": " << found->second.size()
                    << " bytes, want " << bytes.size();
    }
  }
  for (const auto& entry : left) {
    if (files.count(entry.first) == 0) {
      ADD_FAILURE() << "unexpected file " << entry.first;
    }
  }
}

void CheckRun(const std::map<std::string, std::string>& given, const RunExpectation& expected) {
  const ScratchDirectory dir;
  for (const auto& [name, bytes] : given) {
    WriteBytes(dir.path / name, bytes);
  }
  // Fills the first two fields of ProgramOptions by position, so their order there matters.
  const ProgramResult run = RunProgram(dir.path, {expected.input, expected.fileSizeLimit});
  EXPECT_FALSE(run.timedOut);
  EXPECT_EQ(run.exitCode, 0);
  ExpectSameText("output", run.output, expected.output);
  ExpectDirectoryHolds(dir.path, expected.files);
}
