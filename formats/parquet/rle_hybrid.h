// Parquet's RLE / bit-packing hybrid, the encoding of definition levels and dictionary indices:
// runs of one repeated value as (count << 1, value), everything else bit-packed eight values at a
// time, least significant bit first, under a header of (groups << 1 | 1).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// Returns the bits that the largest of values 0..`largest` needs: 0 for 0, 1 for 1, 12 for 4,095.
int BitWidthOf(std::uint32_t largest);

// Appends `values`, each below 2^`bitWidth` (0-16), to `out`. Repeats of at least eight values go
// as runs, the rest bit-packed; the last group of a packed run is padded with zeros, as readers
// know the count of values from the page.
void PutRleHybrid(std::vector<std::uint8_t>& out, std::span<const std::uint16_t> values,
                  int bitWidth);

// Appends one run of `count` repeats of `value` (below 2^`bitWidth`) to `out`.
void PutRleRun(std::vector<std::uint8_t>& out, std::uint16_t value, std::size_t count,
               int bitWidth);
