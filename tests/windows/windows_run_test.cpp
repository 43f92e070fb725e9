// Runs of tezconv.exe at a console of its own, ended by a real Escape key press where the program
// waits for one. Each case is named on the command line (all of them when none is); the program
// prints one line per case and exits with 1 when any check failed.
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "tests/support/log_fixture.h"
#include "tests/support/scratch_directory.h"
#include "tests/windows/case_table.h"
#include "tests/windows/console_run.h"
#include "tests/windows/test_files.h"

namespace {

namespace fs = std::filesystem;

const std::wstring kLog = L"vemo00_20140302103951.txt";
// Latin-1 letters that the OEM code page of a Western console holds as well.
const std::wstring kLatinLog = L"vemo07_20140302103951_\u00e9t\u00e9_\u00c5ngstr\u00f6m.txt";

// `text` in the code page a new console starts with, as another console program would pipe it;
// empty when the code page cannot hold it.
std::string InConsoleCodePage(const std::wstring& text) {
  const UINT page = GetOEMCP();
  BOOL lost = FALSE;
  const int size = WideCharToMultiByte(page, WC_NO_BEST_FIT_CHARS, text.data(),
                                       static_cast<int>(text.size()), nullptr, 0, nullptr, &lost);
  std::string bytes(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(page, WC_NO_BEST_FIT_CHARS, text.data(), static_cast<int>(text.size()),
                      bytes.data(), size, nullptr, &lost);
  return lost ? std::string() : bytes;
}

std::string CrLf(const std::string& text) {
  std::string lines;
  for (const char c : text) {
    if (c == '\n') {
      lines += '\r';
    }
    lines += c;
  }
  return lines;
}

struct Case {
  const char* name;
  std::wstring logName;  // the one file in the directory before the run, unless empty
  std::string log;
  std::string input;
  bool console;
  std::string output;  // LF line ends; the program's are CR LF
  bool waits;          // the output's last line is followed by a wait for Escape
  // The two files the run makes, when it makes them: their prefix, and the value of each sample
  // they hold (12 x module position + channel).
  std::wstring prefix = {};
  int valueInSample = -1;
};

std::vector<Case> Cases() {
  const std::string fullRun = Prompts() + ProgressLines() + kDoneText;
  const std::string name = Utf8(kLog);
  return {
      {"typical", kLog, FullRangeLog(), name + "\n0\n3\n", true, fullRun, true, L"module0_ch3", 3},
      {"answers_on_one_crlf_line", kLog, FullRangeLog(), name + " 1 11\r\n", true, fullRun, true,
       L"module0_ch11", 23},
      {"latin1_name", kLatinLog, FullRangeLog(), InConsoleCodePage(kLatinLog) + "\n1\n2\n", true,
       fullRun, true, L"module7_ch2", 14},
      {"short_log", kLog, FullRangeLog().substr(0, 100000), name + "\n0\n7\n", true,
       Prompts() + kReadErrorText + ProgressLines() + kDoneText, true, L"module0_ch7", 7},
      {"missing_log", L"", "", name + "\n0\n15\n", true, Prompts() + kOpenFailedText, true},
      // The wait watches the key, not standard input, which has ended here.
      {"no_answers", L"", "", "", true, Prompts() + kOpenFailedText, true},
      {"channel_12", kLog, FullRangeLog(), name + "\n0\n12\n", true, Prompts(), false},
      // Without a console there is no keyboard to wait for: the end of input ends the wait.
      {"no_console", L"", "", name + "\n0\n3\n", false, Prompts() + kOpenFailedText, false},
  };
}

// Returns the first difference between `got` and `want`, empty when they are equal.
std::string Difference(const std::string& got, const std::string& want) {
  if (got == want) {
    return {};
  }
  std::size_t at = 0;
  while (at < got.size() && at < want.size() && got[at] == want[at]) {
    ++at;
  }
  return "differs at byte " + std::to_string(at) + " of " + std::to_string(got.size()) + " (want " +
         std::to_string(want.size()) + "): got \"" + got.substr(at, 40) + "\", want \"" +
         want.substr(at, 40) + "\"";
}

std::vector<std::string> Check(const Case& c) {
  if (c.logName == kLatinLog && InConsoleCodePage(kLatinLog).empty()) {
    return {"the console's code page cannot hold the log name"};
  }
  std::map<std::wstring, std::string> files;  // every file in the directory afterwards
  if (!c.logName.empty()) {
    files[c.logName] = c.log;
  }
  if (c.valueInSample >= 0) {
    const std::vector<std::uint16_t> counts = CountsOf(c.log, c.valueInSample);
    files[c.prefix + L"_eng_" + c.logName] = ExpectedEngFile(counts);
    files[c.prefix + L"_raw_" + c.logName] = ExpectedRawFile(counts);
  }
  std::vector<std::string> failures;
  const ScratchDirectory scratch;
  const fs::path& dir = scratch.path;
  if (!c.logName.empty()) {
    std::ofstream(dir / c.logName, std::ios::binary) << c.log;
  }
  const std::string output = CrLf(c.output);
  const std::string lastLine = output.substr(output.rfind('\n', output.size() - 2) + 1);
  const ConsoleRunResult run = RunInConsole(dir, {c.input, c.waits ? lastLine : "", c.console});
  if (!run.failure.empty()) {
    failures.push_back(run.failure);
  }
  if (run.timedOut) {
    failures.push_back("did not end within a minute");
  }
  if (run.exitCode != 0) {
    failures.push_back("exit status " + std::to_string(run.exitCode));
  }
  if (c.waits && !run.stillWaiting) {
    failures.push_back("did not wait for Escape after its last text");
  }
  if (!c.waits && run.escapePresses != 0) {
    failures.push_back("needed Escape");
  }
  if (const std::string d = Difference(run.output, output); !d.empty()) {
    failures.push_back("standard output " + d);
  }
  std::map<std::wstring, std::string> left;
  for (const auto& entry : fs::directory_iterator(dir)) {
    left[entry.path().filename().wstring()] = ReadBytes(entry.path());
  }
  for (const auto& [name, bytes] : files) {
    const auto found = left.find(name);
    if (found == left.end()) {
      failures.push_back("missing file " + Utf8(name));
    } else if (const std::string d = Difference(found->second, bytes); !d.empty()) {
      failures.push_back("file " + Utf8(name) + " " + d);
    }
  }
  for (const auto& [name, bytes] : left) {
    if (files.count(name) == 0) {
      failures.push_back("unexpected file " + Utf8(name));
    }
  }
  return failures;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<Case> cases = Cases();
  return RunCaseTable(std::span<const Case>(cases), argc, argv, Check);
}
