// Bytes shown the way `hexdump -C` shows them, for examples in the documentation.
#pragma once

#include <cstddef>
#include <string>

// Returns the `hexdump -C -s skip -n length` view of `bytes` (length npos: to the end): lines of
// 16 bytes in hex and as printable ASCII, a "*" line for a run of lines equal to the one above,
// and a last line with the offset after the dump. Empty when there is nothing to show.
std::string HexDump(const std::string& bytes, std::size_t skip = 0,
                    std::size_t length = std::string::npos);
