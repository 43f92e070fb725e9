// Parquet's DELTA_BINARY_PACKED encoding of INT32 and INT64 values: the first value, then blocks
// of 128 deltas, each block its least delta and four miniblocks of 32 deltas above it,
// bit-packed at each miniblock's own width. A column that steps evenly (a sample number, a time
// at a fixed rate) takes a few bytes a block.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

// Appends `values` encoded to `out`. Deltas wrap in the values' own width, as readers undo them.
void PutDeltaBinaryPacked(std::vector<std::uint8_t>& out, std::span<const std::int32_t> values);
void PutDeltaBinaryPacked(std::vector<std::uint8_t>& out, std::span<const std::int64_t> values);
