/*
 * Writes each output under a temporary name in the output directory and moves it to its final name
 * when complete. CreateOutput sets an output's handle, name and live place; FinishOutput ends the
 * handle, and CommitOutput or DiscardOutput then clears the other two. A successful CommitOutput
 * closes nothing, so FinishOutput has to come first. The directory is kept as a path, not a
 * handle, so the calls on files in it build a full path with InDirectory.
 */
#include <windows.h>

#include <cwchar>
#include <filesystem>
#include <system_error>

#include "platform/interrupts.h"
#include "platform/safe_output.h"
#include "platform/stale_temporaries.h"

namespace {

// The path of `name` in the directory, whatever separator it ends with: "\" alone is the root of
// the current drive, "C:\" the root of C: and "C:" its current directory.
TezString InDirectory(const OutputDirectory& directory, const TezChar* name) {
  return (std::filesystem::path(directory.path) / name).native();
}

std::string LastReason() {
  return SystemReason(static_cast<int>(GetLastError()));
}

// Only drops the record and the name; the caller has closed, moved or deleted the file before, or
// never made it.
void Forget(OutputFile& output) {
  DropLiveTemporary(output.livePlace);
  output.livePlace = -1;
  output.name[0] = 0;
}

}  // namespace

bool OpenOutputDirectory(const TezString& path, OutputDirectory& directory, std::string& reason) {
  std::error_code error;
  std::filesystem::create_directories(path, error);
  // The attributes decide, not the result of create_directories, whose error serves only as the
  // reason. INVALID_FILE_ATTRIBUTES has every bit set, so it is tested before the directory bit.
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    reason = error ? error.message() : "not a directory";
    return false;
  }
  directory.path = path;
  directory.live.path = directory.path;
  directory.temporaryStart = TemporaryNameStart();
  RemoveStaleTemporaries(directory.live);
  return true;
}

// Nothing to close: the directory is held by path alone.
void CloseOutputDirectory(OutputDirectory&) {}

bool CreateOutput(OutputDirectory& directory, OutputFile& output, std::string& reason) {
  output = OutputFile{};
  // Each attempt takes a new number from the atomic `serial`, so threads sharing the directory
  // never try the same one. Only a name already taken leads to another attempt.
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::swprintf(output.name, kTemporaryNameMax, L"%ls%llu.tmp", directory.temporaryStart.c_str(),
                  static_cast<unsigned long long>(directory.serial.fetch_add(1)));
    // Recorded before the file exists, so that an interrupt between the two steps still finds it.
    // CREATE_NEW below fails on an existing file instead of opening it.
    output.livePlace = AddLiveTemporary(output.name);
    if (output.livePlace < 0) {
      reason = "too many outputs at once";
      return false;
    }
    // FILE_SHARE_DELETE lets the Ctrl+C handler remove it while a worker writes it.
    const HANDLE file =
        CreateFileW(InDirectory(directory, output.name).c_str(), GENERIC_WRITE, FILE_SHARE_DELETE,
                    nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      output.handle = reinterpret_cast<std::intptr_t>(file);
      return true;
    }
    // Read before Forget, whose calls could change the last error.
    const DWORD error = GetLastError();
    Forget(output);
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) {
      reason = SystemReason(static_cast<int>(error));
      return false;
    }
  }
  reason = "no free temporary name";
  return false;
}

bool ExtendOutput(OutputFile& output, std::uint64_t size, std::string& reason) {
  const auto file = reinterpret_cast<HANDLE>(output.handle);
  LARGE_INTEGER end{};
  end.QuadPart = static_cast<LONGLONG>(size);
  // SetEndOfFile puts the end at the file pointer, so the pointer moves first; it stays at `size`
  // afterwards.
  if (SetFilePointerEx(file, end, nullptr, FILE_BEGIN) == 0 || SetEndOfFile(file) == 0) {
    reason = LastReason();
    return false;
  }
  return true;
}

bool NameOutput(OutputDirectory&, OutputFile&, std::string&) {
  // Every output here has its temporary name from the start.
  return true;
}

bool StampOutput(OutputFile& output, std::int64_t modified, std::string& reason) {
  // The reverse of ModifiedOf, in ticks of 100 ns since 1601: 1,500 ns after 1970 is 15 ticks past
  // the offset. Finer digits are dropped.
  const auto ticks = static_cast<std::uint64_t>(modified / 100 + 116444736000000000);
  FILETIME time{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
  // The null pointers leave the creation and last access times as they are.
  if (SetFileTime(reinterpret_cast<HANDLE>(output.handle), nullptr, nullptr, &time) == 0) {
    reason = LastReason();
    return false;
  }
  return true;
}

bool FinishOutput(OutputDirectory& directory, OutputFile& output, std::string& reason) {
  const auto file = reinterpret_cast<HANDLE>(output.handle);
  // Cleared before the close, so that DiscardOutput does not close the same handle again after a
  // failure.
  output.handle = -1;
  if (CloseHandle(file) == 0) {
    reason = LastReason();
    DiscardOutput(directory, output);
    return false;
  }
  return true;
}

bool CommitOutput(OutputDirectory& directory, OutputFile& output, const TezString& finalName,
                  std::string& reason) {
  // Without MOVEFILE_REPLACE_EXISTING a final name already in use would make the move fail.
  if (MoveFileExW(InDirectory(directory, output.name).c_str(),
                  InDirectory(directory, finalName.c_str()).c_str(),
                  MOVEFILE_REPLACE_EXISTING) == 0) {
    AwaitEndWhenEndingAtOnce();
    reason = LastReason();
    DiscardOutput(directory, output);
    return false;
  }
  // The temporary name no longer exists after the move, so only its record has to go.
  Forget(output);
  return true;
}

void DiscardOutput(OutputDirectory& directory, OutputFile& output) {
  // Closed before the delete, which may otherwise take effect only when the last handle closes.
  if (output.handle != -1) {
    CloseHandle(reinterpret_cast<HANDLE>(output.handle));
    output.handle = -1;
  }
  // An empty name means there is no file to delete, as after a commit.
  if (output.name[0] != 0) {
    DeleteFileW(InDirectory(directory, output.name).c_str());
  }
  Forget(output);
}

bool OutputExists(const OutputDirectory& directory, const TezString& name, FileIdentity& identity) {
  // IdentifyFile opens directories as well, so a directory of that name counts as existing.
  FileFacts facts;
  if (!IdentifyFile(InDirectory(directory, name.c_str()), facts)) {
    return false;
  }
  identity = facts.identity;
  return true;
}

bool OutputNameUsable(const OutputDirectory& directory, const TezString& name,
                      std::string& reason) {
  const DWORD attributes = GetFileAttributesW(InDirectory(directory, name.c_str()).c_str());
  // Tested before the single bits, which are all set in this value. A name that is not found is
  // free to use, while another error, such as a refused access, is reported.
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
      return true;
    }
    reason = SystemReason(static_cast<int>(error));
    return false;
  }
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    reason = "a directory has that name";
    return false;
  }
  // A move never replaces a read-only file.
  if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) {
    reason = "a read-only file has that name";
    return false;
  }
  return true;
}
