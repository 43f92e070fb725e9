// Where a compressor in steps hands what it has ready.
#pragma once

#include <functional>
#include <string>
#include <string_view>

// Takes compressed bytes. Returns false with a reason (the disk full...).
using CompressedSink = std::function<bool(std::string_view bytes, std::string& reason)>;
