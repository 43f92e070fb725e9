#include "file_access/file_open.h"

#include <stdio.h>

// The wide opener takes every name the file system holds, whatever the code pages say.
std::FILE* OpenStream(const wchar_t* name, TezOpenMode mode) {
  static const wchar_t* const kModes[] = {L"r+b", L"w+b", L"a+t", L"w+t"};
  return _wfopen(name, kModes[static_cast<int>(mode)]);
}
