/*
 * Opens, reads, identifies and closes files through Win32 calls, and turns system error numbers
 * into text. OpenLogFile fills a LogFile with the handle, kept as an integer, and with the size,
 * identity and time as they stood at opening. ReadLogFile then reads on from the handle's own file
 * position until CloseLogFile ends its use. IdentifyFile gets the same facts from a path and keeps
 * no handle; both convert them with the same helpers, so their identities and times can be
 * compared.
 */
#include <windows.h>

#include "platform/log_file.h"
#include "platform/native_text.h"

std::string SystemReason(int error) {
  wchar_t* text = nullptr;
  // With FORMAT_MESSAGE_ALLOCATE_BUFFER the system stores the address of its own buffer in `text`,
  // hence the cast; LocalFree must release it. FORMAT_MESSAGE_IGNORE_INSERTS leaves a %1 in a text
  // alone, as no arguments are passed for it.
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, static_cast<DWORD>(error), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  // A number without a system text still gives a reason, such as "error 12345".
  if (length == 0 || text == nullptr) {
    return "error " + std::to_string(error);
  }
  std::wstring wide(text, length);
  LocalFree(text);
  // The system's texts end in a full stop and a line end.
  while (!wide.empty() && (wide.back() == L'\n' || wide.back() == L'\r' || wide.back() == L'.' ||
                           wide.back() == L' ')) {
    wide.pop_back();
  }
  return NameBytes(wide);
}

namespace {

FileIdentity IdentityOf(const BY_HANDLE_FILE_INFORMATION& info) {
  // The file index comes in two 32-bit halves; the high one is widened before the shift so that
  // its bits are not lost.
  return {info.dwVolumeSerialNumber,
          static_cast<std::uint64_t>(info.nFileIndexHigh) << 32 | info.nFileIndexLow};
}

// FILETIME counts 100 ns from 1601; 11,644,473,600 s lie between then and 1970.
std::int64_t ModifiedOf(const BY_HANDLE_FILE_INFORMATION& info) {
  const std::uint64_t ticks = static_cast<std::uint64_t>(info.ftLastWriteTime.dwHighDateTime)
                                  << 32 |
                              info.ftLastWriteTime.dwLowDateTime;
  // The offset is 11,644,473,600 s in ticks of 100 ns: 116444736000000001 ticks give 1 * 100 = 100
  // ns after 1970.
  return (static_cast<std::int64_t>(ticks) - 116444736000000000) * 100;
}

}  // namespace

bool OpenLogFile(const TezString& path, LogFile& log, std::string& reason) {
  // Sharing all three ways lets other programs go on writing, renaming or deleting the file while
  // it is open here.
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    // Taken at once, since the attribute queries below can replace the thread's last error.
    const DWORD error = GetLastError();
    // Opening a directory this way fails with "access denied", so the attributes tell it from a
    // real refusal. INVALID_FILE_ATTRIBUTES has every bit set and would pass the directory test,
    // hence the second comparison.
    reason = error == ERROR_ACCESS_DENIED &&
                     (GetFileAttributesW(path.c_str()) & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
                     GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES
                 ? "a directory"
                 : SystemReason(static_cast<int>(error));
    return false;
  }
  BY_HANDLE_FILE_INFORMATION info{};
  // Pipes and devices such as NUL can open without error, so the type is checked on the open
  // handle.
  if (GetFileType(file) != FILE_TYPE_DISK || GetFileInformationByHandle(file, &info) == 0 ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    reason = "not a regular file";
    CloseHandle(file);
    return false;
  }
  log.handle = reinterpret_cast<std::intptr_t>(file);
  log.size = static_cast<std::uint64_t>(info.nFileSizeHigh) << 32 | info.nFileSizeLow;
  log.identity = IdentityOf(info);
  log.modified = ModifiedOf(info);
  return true;
}

bool ReadLogFile(const LogFile& log, std::span<std::uint8_t> into, std::size_t& bytes,
                 std::string& reason) {
  bytes = 0;
  const auto file = reinterpret_cast<HANDLE>(log.handle);
  // ReadFile may give less than asked and takes a 32-bit count, so the loop asks for at most 1 GiB
  // at a time. True with `bytes` below the size of `into` means the file ended.
  while (bytes < into.size()) {
    const std::size_t left = into.size() - bytes;
    DWORD got = 0;
    if (ReadFile(file, into.data() + bytes,
                 left < 0x40000000 ? static_cast<DWORD>(left) : 0x40000000, &got, nullptr) == 0) {
      reason = SystemReason(static_cast<int>(GetLastError()));
      return false;
    }
    if (got == 0) {
      break;
    }
    bytes += got;
  }
  return true;
}

void CloseLogFile(LogFile& log) {
  // -1 marks a closed log, so closing twice does nothing.
  if (log.handle != -1) {
    CloseHandle(reinterpret_cast<HANDLE>(log.handle));
    log.handle = -1;
  }
}

bool IdentifyFile(const TezString& path, FileFacts& facts) {
  // Opened for no access at all: enough to ask which file it is, and it never waits.
  const HANDLE file =
      CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    return false;
  }
  BY_HANDLE_FILE_INFORMATION info{};
  const bool known = GetFileInformationByHandle(file, &info) != 0;
  const bool disk = GetFileType(file) == FILE_TYPE_DISK;
  CloseHandle(file);
  // `facts` stays as it was when the query fails. FILE_FLAG_BACKUP_SEMANTICS lets directories open
  // too; they are identified, with `regular` false.
  if (known) {
    facts.identity = IdentityOf(info);
    facts.size = static_cast<std::uint64_t>(info.nFileSizeHigh) << 32 | info.nFileSizeLow;
    facts.modified = ModifiedOf(info);
    facts.regular = disk && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
  }
  return known;
}
