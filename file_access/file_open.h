// The one platform-dependent step of the file layer: opening a stream by name.
#pragma once

#include <cstdio>

#include "text/tez_char.h"

enum class TezOpenMode { kReadWriteBinary, kCreateBinary, kAppendText, kCreateText };

// Opens `name` in `mode` with the C library's stream opener; returns null on failure.
std::FILE* OpenStream(const TezChar* name, TezOpenMode mode);
