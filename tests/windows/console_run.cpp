/*
 * Starts the built program with pipes as its standard streams, gathers its output until the pipe
 * breaks or a limit runs out, and reports how it ended. The input is written whole and closed
 * before the reading starts, so the program meets end of file after its answers. One loop then
 * polls the output pipe without blocking. When the pipe is empty and the output ends with the
 * awaited text, the loop turns to pressing Escape through a helper process.
 */
#include "tests/windows/console_run.h"

#include <windows.h>

#include <chrono>

#include "tests/windows/test_files.h"

namespace {

constexpr auto kRunLimit = std::chrono::seconds(60);
constexpr DWORD kWaitingCheckMilliseconds = 1000;
constexpr DWORD kBetweenPressesMilliseconds = 500;
constexpr int kMostPresses = 20;

// The size test comes first, as the unsigned subtraction would wrap around for a text shorter than
// the end.
bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// On success the caller owns started.hProcess and must close it; the thread handle is closed here.
bool Start(const std::wstring& program, DWORD flags, const STARTUPINFOW* handles,
           const std::wstring& directory, PROCESS_INFORMATION& started) {
  // CreateProcessW may write into the command line, hence a buffer of its own.
  std::wstring command = L"\"" + program + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  if (handles != nullptr) {
    startup = *handles;
  }
  const BOOL ok =
      CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, handles != nullptr, flags,
                     nullptr, directory.empty() ? nullptr : directory.c_str(), &startup, &started);
  if (ok != 0) {
    CloseHandle(started.hThread);
  }
  return ok != 0;
}

// Presses Escape once through the helper; returns false when it could not.
bool PressEscape() {
  PROCESS_INFORMATION helper{};
  if (!Start(Sibling(L"press_escape.exe"), CREATE_NO_WINDOW, nullptr, L"", helper)) {
    return false;
  }
  WaitForSingleObject(helper.hProcess, INFINITE);
  DWORD code = 1;
  GetExitCodeProcess(helper.hProcess, &code);
  CloseHandle(helper.hProcess);
  return code == 0;
}

}  // namespace

ConsoleRunResult RunInConsole(const std::filesystem::path& directory,
                              const ConsoleRunOptions& options) {
  ConsoleRunResult result;
  SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
  HANDLE inputRead = nullptr;
  HANDLE inputWrite = nullptr;
  HANDLE outputRead = nullptr;
  HANDLE outputWrite = nullptr;
  if (CreatePipe(&inputRead, &inputWrite, &inheritable, 1 << 16) == 0 ||
      CreatePipe(&outputRead, &outputWrite, &inheritable, 1 << 16) == 0) {
    result.failure = "CreatePipe failed";
    return result;
  }
  // A copy of inputWrite inherited by the program would keep its own input from reaching end of
  // file.
  SetHandleInformation(inputWrite, HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(outputRead, HANDLE_FLAG_INHERIT, 0);

  STARTUPINFOW handles{};
  handles.cb = sizeof handles;
  handles.dwFlags = STARTF_USESTDHANDLES;
  handles.hStdInput = inputRead;
  handles.hStdOutput = outputWrite;
  handles.hStdError = outputWrite;
  PROCESS_INFORMATION program{};
  const bool started =
      Start(Sibling(L"tezconv.exe"), options.console ? CREATE_NEW_CONSOLE : DETACHED_PROCESS,
            &handles, directory.wstring(), program);
  // With this copy of outputWrite left open the pipe would not break when the program ends, and
  // the loop below would run to its deadline.
  CloseHandle(inputRead);
  CloseHandle(outputWrite);
  if (!started) {
    CloseHandle(inputWrite);
    CloseHandle(outputRead);
    result.failure = "tezconv.exe did not start";
    return result;
  }
  // The answers fit in the pipe, so this write does not wait for the program.
  DWORD written = 0;
  if (!options.input.empty()) {
    WriteFile(inputWrite, options.input.data(), static_cast<DWORD>(options.input.size()), &written,
              nullptr);
  }
  CloseHandle(inputWrite);

  const auto deadline = std::chrono::steady_clock::now() + kRunLimit;
  bool pressed = false;
  for (;;) {
    DWORD available = 0;
    if (PeekNamedPipe(outputRead, nullptr, 0, nullptr, &available, nullptr) == 0) {
      break;  // the program has ended and everything it wrote has been read
    }
    if (available > 0) {
      char buffer[65536];
      DWORD got = 0;
      if (ReadFile(outputRead, buffer, sizeof buffer, &got, nullptr) == 0) {
        break;
      }
      result.output.append(buffer, got);
      continue;
    }
    if (std::chrono::steady_clock::now() > deadline) {
      result.timedOut = true;
      TerminateProcess(program.hProcess, 1);
      break;
    }
    if (!pressed && !options.waitingText.empty() && EndsWith(result.output, options.waitingText)) {
      pressed = true;
      result.stillWaiting =
          WaitForSingleObject(program.hProcess, kWaitingCheckMilliseconds) == WAIT_TIMEOUT;
      // At most 20 presses with up to 500 ms after each; a failed press counts too, so the loop
      // ends even when the helper cannot run.
      while (WaitForSingleObject(program.hProcess, 0) == WAIT_TIMEOUT &&
             result.escapePresses < kMostPresses) {
        if (!PressEscape()) {
          result.failure = "press_escape.exe could not press Escape";
        }
        ++result.escapePresses;
        WaitForSingleObject(program.hProcess, kBetweenPressesMilliseconds);
      }
      continue;
    }
    Sleep(5);
  }
  CloseHandle(outputRead);
  // The pipe can break before the process is gone, so its end is awaited separately.
  if (WaitForSingleObject(program.hProcess, 10000) != WAIT_OBJECT_0) {
    result.timedOut = true;
    TerminateProcess(program.hProcess, 1);
  }
  DWORD code = 0;
  // A killed run keeps -1. The wider type holds a DWORD unchanged: 0xFFFFFFFF becomes 4294967295,
  // not -1.
  if (!result.timedOut && GetExitCodeProcess(program.hProcess, &code) != 0) {
    result.exitCode = code;
  }
  CloseHandle(program.hProcess);
  return result;
}
