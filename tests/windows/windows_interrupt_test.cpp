// Ctrl+C at the console of a running `tezconv.exe convert`, sent by send_ctrl_c.exe once the first
// output has its name: the call ends as Ctrl+C ends a program, every output left is complete and
// no temporary is left. Each case is named on the command line (all of them when none is); the
// program prints one line per case and exits with 1 when any check failed.
#include <windows.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <vector>

#include "tests/support/log_fixture.h"
#include "tests/support/scratch_directory.h"
#include "tests/windows/case_table.h"
#include "tests/windows/test_files.h"

namespace {

namespace fs = std::filesystem;

// Enough logs that the call is still at work when the Ctrl+C comes, some seconds under Wine.
constexpr int kLogs = 1000;
constexpr auto kRunLimit = std::chrono::seconds(60);
constexpr DWORD kHelperMilliseconds = 10000;

std::wstring LogName(int number) {
  std::wstring digits = std::to_wstring(number);
  digits.insert(0, 4 - digits.size(), L'0');
  return L"vemo00_" + digits + L".txt";
}

bool HasCsv(const fs::path& directory) {
  std::error_code error;
  for (fs::directory_iterator entry(directory, error), end; !error && entry != end;
       entry.increment(error)) {
    if (entry->path().extension() == L".csv") {
      return true;
    }
  }
  return false;
}

struct InterruptedRun {
  std::string errors;
  DWORD exitCode = 0xFFFFFFFF;
  bool sent = false;  // the Ctrl+C went while the call was at work
  std::string failure;
};

// Sends `presses` Ctrl+C to the console of `process` through the helper.
bool SendCtrlC(DWORD process, int presses) {
  const std::wstring helper = Sibling(L"send_ctrl_c.exe");
  std::wstring command =
      L"\"" + helper + L"\" " + std::to_wstring(process) + L" " + std::to_wstring(presses);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};
  if (CreateProcessW(helper.c_str(), command.data(), nullptr, nullptr, FALSE, DETACHED_PROCESS,
                     nullptr, nullptr, &startup, &started) == 0) {
    return false;
  }
  CloseHandle(started.hThread);
  DWORD code = 1;
  if (WaitForSingleObject(started.hProcess, kHelperMilliseconds) != WAIT_OBJECT_0) {
    TerminateProcess(started.hProcess, 1);
  }
  GetExitCodeProcess(started.hProcess, &code);
  CloseHandle(started.hProcess);
  return code == 0;
}

// Runs tezconv.exe with `arguments` in `directory` at a console of its own, its standard output
// and error in a file; with `presses`, sends that many Ctrl+C once `outputs` holds an output.
InterruptedRun Run(const fs::path& directory, const std::wstring& arguments, int presses,
                   const fs::path& outputs) {
  InterruptedRun run;
  const std::wstring program = Sibling(L"tezconv.exe");
  std::wstring command = L"\"" + program + L"\" " + arguments;
  const fs::path errorFile = directory / (presses > 0 ? "..errors" : "..errors_first");
  SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
  HANDLE errors = CreateFileW(errorFile.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inheritable,
                              CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = errors;
  startup.hStdError = errors;
  PROCESS_INFORMATION started{};
  const bool ok =
      CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, TRUE, CREATE_NEW_CONSOLE,
                     nullptr, directory.c_str(), &startup, &started) != 0;
  CloseHandle(errors);
  if (!ok) {
    run.failure = "tezconv.exe did not start";
    return run;
  }
  CloseHandle(started.hThread);
  const auto deadline = std::chrono::steady_clock::now() + kRunLimit;
  if (presses > 0) {
    while (WaitForSingleObject(started.hProcess, 10) == WAIT_TIMEOUT && !HasCsv(outputs) &&
           std::chrono::steady_clock::now() < deadline) {
    }
    const bool running = WaitForSingleObject(started.hProcess, 0) == WAIT_TIMEOUT;
    if (running && !SendCtrlC(started.dwProcessId, presses)) {
      run.failure = "send_ctrl_c.exe could not send Ctrl+C";
    }
    run.sent = running;
  }
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
      deadline - std::chrono::steady_clock::now());
  if (WaitForSingleObject(started.hProcess, static_cast<DWORD>(std::max<long long>(
                                                left.count(), 0))) != WAIT_OBJECT_0) {
    TerminateProcess(started.hProcess, 1);
    run.failure = "still running a minute after its start";
  } else {
    GetExitCodeProcess(started.hProcess, &run.exitCode);
  }
  CloseHandle(started.hProcess);
  run.errors = ReadBytes(errorFile);
  return run;
}

struct Case {
  const char* name;
  const wchar_t* jobs;
  int presses;  // a second one ends the call at once, without waiting for the workers
};

const Case kCases[] = {
    {"ctrl_c_one_job", L"1", 1},
    {"ctrl_c_four_jobs", L"4", 1},
    {"ctrl_c_twice", L"4", 2},
};

std::vector<std::string> Check(const Case& c) {
  std::vector<std::string> failures;
  const ScratchDirectory scratch;
  const fs::path& dir = scratch.path;
  fs::create_directories(dir / "logs");
  std::ofstream(dir / "logs" / LogName(0), std::ios::binary) << PositionLog();
  // One log under many names: each name is a log of its own, with its own output.
  for (int i = 1; i < kLogs; ++i) {
    const fs::path link = dir / "logs" / LogName(i);
    if (CreateHardLinkW(link.c_str(), (dir / "logs" / LogName(0)).c_str(), nullptr) == 0) {
      failures.push_back("cannot link the logs");
      return failures;
    }
  }
  const std::wstring options = L" -c 0 -m 0 -j " + std::wstring(c.jobs) + L" -o ";
  const InterruptedRun first =
      Run(dir, L"convert -q" + options + L"first logs\\" + LogName(0), 0, dir / "first");
  const std::string expected = ReadBytes(dir / "first" / "vemo00_0000.csv");
  if (first.exitCode != 0 || expected.empty()) {
    failures.push_back("the uninterrupted run failed: " + first.failure + first.errors);
    return failures;
  }
  const InterruptedRun run = Run(dir, L"convert" + options + L"out logs", c.presses, dir / "out");
  if (!run.failure.empty()) {
    failures.push_back(run.failure);
  }
  if (!run.sent) {
    failures.push_back("the call ended before the Ctrl+C");
  }
  if (run.exitCode != static_cast<DWORD>(STATUS_CONTROL_C_EXIT)) {
    failures.push_back("exit code " + std::to_string(run.exitCode) + ", not Ctrl+C's");
  }
  if (run.errors.find("converted ") != std::string::npos) {
    failures.push_back("a summary, as if the call had ended by itself: " + run.errors);
  }
  int outputs = 0;
  std::error_code error;
  for (fs::directory_iterator entry(dir / "out", error), end; !error && entry != end;
       entry.increment(error)) {
    const std::string name = entry->path().filename().string();
    if (entry->path().extension() != L".csv") {
      failures.push_back("left in the output directory: " + name);
    } else if (ReadBytes(entry->path()) != expected) {
      failures.push_back("not complete: " + name);
    } else {
      ++outputs;
    }
  }
  if (outputs == 0 || outputs == kLogs) {
    failures.push_back(std::to_string(outputs) + " outputs: the Ctrl+C did not come mid-call");
  }
  return failures;
}

}  // namespace

int main(int argc, char** argv) {
  return RunCaseTable(std::span<const Case>(kCases), argc, argv, Check);
}
