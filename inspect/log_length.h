// A log's length against a full log's, as the index page and info's table say it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Returns "short: 1,000 of 60,000 samples" or, with `used` "drawn", "long: 61,200 samples, 60,000
// drawn" for a log of `bytes` bytes (a part of a sample after the whole ones said too), or "" for a
// full log's size.
std::string LengthFlag(std::uint64_t bytes, std::string_view used);
