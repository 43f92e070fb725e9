/*
 * Integers are stored as differences from their predecessors, so a steady series shrinks to almost
 * nothing. Both public overloads hand over to one template, which writes a header and then, block
 * by block, the least delta, the miniblock widths and the packed remainders. Everything is
 * appended to the caller's vector, and no state outlives a call.
 */
#include "formats/parquet/delta_binary_packed.h"

#include <algorithm>
#include <array>
#include <bit>
#include <type_traits>

#include "formats/parquet/varint.h"

namespace {

constexpr std::size_t kBlockValues = 128;
constexpr std::size_t kMiniblocks = 4;
constexpr std::size_t kMiniblockValues = kBlockValues / kMiniblocks;

// Appends `values` bit-packed at `width` bits each, least significant bit first.
void PutBits(std::vector<std::uint8_t>& out, std::span<const std::uint64_t> values, int width) {
  std::uint64_t held = 0;
  int bits = 0;
  for (const std::uint64_t value : values) {
    for (int done = 0; done < width;) {
      // A value may straddle two 64-bit words: at width 33 the second value gives 31 bits to the
      // first word and 2 to the next.
      const int take = std::min(width - done, 64 - bits);
      const std::uint64_t part = value >> done;
      // A shift by 64 is undefined, so a whole-word take skips the mask.
      held |= (take == 64 ? part : part & ((std::uint64_t{1} << take) - 1)) << bits;
      bits += take;
      done += take;
      if (bits == 64) {
        for (int byte = 0; byte < 8; ++byte) {
          out.push_back(static_cast<std::uint8_t>(held >> (8 * byte)));
        }
        held = 0;
        bits = 0;
      }
    }
  }
  // A miniblock of 32 values fills 4 x width bytes, so an odd width leaves 4 bytes here.
  for (; bits > 0; bits -= 8) {
    out.push_back(static_cast<std::uint8_t>(held));
    held >>= 8;
  }
}

template <typename T>
void PutDeltas(std::vector<std::uint8_t>& out, std::span<const T> values) {
  using Unsigned = std::make_unsigned_t<T>;
  PutVarint(out, kBlockValues);
  PutVarint(out, kMiniblocks);
  PutVarint(out, values.size());
  // An empty column still gets a first value, 0, to complete its header.
  PutZigzag(out, values.empty() ? 0 : values[0]);
  std::array<T, kBlockValues> deltas{};
  std::array<std::uint64_t, kMiniblockValues> above{};
  for (std::size_t first = 1; first < values.size(); first += kBlockValues) {
    const std::size_t count = std::min(kBlockValues, values.size() - first);
    for (std::size_t k = 0; k < count; ++k) {
      // Unsigned subtraction wraps where signed would overflow: from the INT32 maximum to its
      // minimum is a delta of 1.
      deltas[k] = static_cast<T>(static_cast<Unsigned>(values[first + k]) -
                                 static_cast<Unsigned>(values[first + k - 1]));
    }
    // Only `count` entries belong to this block; the rest may be left from the one before.
    const T least = *std::min_element(deltas.begin(), deltas.begin() + count);
    PutZigzag(out, least);
    // The widths of all four miniblocks come first; those the last block does not need are 0.
    std::array<int, kMiniblocks> widths{};
    for (std::size_t mini = 0; mini * kMiniblockValues < count; ++mini) {
      Unsigned largest = 0;
      for (std::size_t k = mini * kMiniblockValues;
           k < std::min(count, (mini + 1) * kMiniblockValues); ++k) {
        // The spread between two signed deltas can exceed T's maximum but always fits Unsigned.
        largest = std::max(largest, static_cast<Unsigned>(static_cast<Unsigned>(deltas[k]) -
                                                          static_cast<Unsigned>(least)));
      }
      widths[mini] = std::bit_width(largest);
    }
    for (const int width : widths) {
      out.push_back(static_cast<std::uint8_t>(width));
    }
    for (std::size_t mini = 0; mini * kMiniblockValues < count; ++mini) {
      // A short last miniblock is padded with zeros to its full 32 values.
      above.fill(0);
      for (std::size_t k = mini * kMiniblockValues;
           k < std::min(count, (mini + 1) * kMiniblockValues); ++k) {
        above[k - mini * kMiniblockValues] =
            static_cast<Unsigned>(static_cast<Unsigned>(deltas[k]) - static_cast<Unsigned>(least));
      }
      PutBits(out, above, widths[mini]);
    }
  }
}

}  // namespace

void PutDeltaBinaryPacked(std::vector<std::uint8_t>& out, std::span<const std::int32_t> values) {
  PutDeltas(out, values);
}

void PutDeltaBinaryPacked(std::vector<std::uint8_t>& out, std::span<const std::int64_t> values) {
  PutDeltas(out, values);
}
