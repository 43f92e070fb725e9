/*
 * Finds files beside the running executable, reads whole files as bytes and converts wide text to
 * UTF-8.
 */
#include "tests/windows/test_files.h"

#include <windows.h>

#include <fstream>
#include <iterator>

std::wstring Sibling(const wchar_t* name) {
  wchar_t self[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, self, MAX_PATH);
  return (std::filesystem::path(std::wstring(self, length)).parent_path() / name).wstring();
}

std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::string Utf8(const std::wstring& text) {
  // This first call only measures: with an explicit length no terminating zero is counted, and an
  // empty text gives size 0 and an empty result.
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                       nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), size,
                      nullptr, nullptr);
  return bytes;
}
