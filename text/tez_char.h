// File names travel in the platform's own form, as std::filesystem::path carries them: wide
// characters on Windows, and on POSIX the bytes as given, with no conversion, so that every name
// the file system accepts can be opened whatever its encoding.
#pragma once

#include <string>

#if defined(_WIN32)
using TezChar = wchar_t;
#else
using TezChar = char;
#endif

using TezString = std::basic_string<TezChar>;
