#include "formats/parquet/rle_hybrid.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <utility>

#include "formats/parquet/varint.h"

// The packed words are stored as they lie in memory, least significant byte first.
static_assert(std::endian::native == std::endian::little, "the packers store words as they lie");

namespace {

// Runs shorter than a group go into the packed groups: a run costs a header and a value, and
// breaking a packed run for a short one costs the padding of its group.
constexpr std::size_t kShortestRun = 8;

// Packs `groups` groups of eight values at `values` into `to`, `Width` bytes a group, writing up
// to 8 bytes past the last group. Each half of a group (four values, 4 x Width bits) is made in a
// word and stored whole, the second half from the byte where the first ends; for an odd width
// those share a byte, the first half's top four bits below the second's. The width is a constant
// here, so that the shifts are known when compiled.
template <unsigned Width>
void PackGroups(const std::uint16_t* values, std::size_t groups, std::uint8_t* to) {
  if constexpr (Width == 0) {
    return;
  }
  for (std::size_t group = 0; group < groups; ++group) {
    std::uint64_t low = 0;
    std::uint64_t high = 0;
    for (unsigned k = 0; k < 4; ++k) {
      low |= std::uint64_t{values[k]} << (k * Width);
      high |= std::uint64_t{values[4 + k]} << (k * Width);
    }
    if constexpr (Width % 2 == 1) {
      high = high << 4 | (low >> (4 * Width - 4) & 0xF);
    }
    std::memcpy(to, &low, sizeof low);
    std::memcpy(to + Width / 2, &high, sizeof high);
    values += 8;
    to += Width;
  }
}

template <unsigned... Widths>
constexpr auto PackersOf(std::integer_sequence<unsigned, Widths...>) {
  return std::array<void (*)(const std::uint16_t*, std::size_t, std::uint8_t*), sizeof...(Widths)>{
      PackGroups<Widths>...};
}

// PackGroups of every width 0-16, by width.
constexpr auto kPackers = PackersOf(std::make_integer_sequence<unsigned, 17>());

// Appends values [first, end) bit-packed, in ceil((end - first) / 8) groups.
void PutPacked(std::vector<std::uint8_t>& out, std::span<const std::uint16_t> values,
               std::size_t first, std::size_t end, int bitWidth) {
  if (first == end) {
    return;
  }
  const std::size_t groups = (end - first + 7) / 8;
  PutVarint(out, groups << 1 | 1);
  const auto width = static_cast<std::size_t>(bitWidth);
  const std::size_t at = out.size();
  // Room for the packers' last stores, given back afterwards.
  out.resize(at + groups * width + 8);
  const std::size_t whole = (end - first) / 8;
  kPackers[width](values.data() + first, whole, out.data() + at);
  if (whole < groups) {
    // The last group is padded with zeros, as readers know the count of values from the page.
    std::array<std::uint16_t, 8> last{};
    std::copy(values.begin() + static_cast<std::ptrdiff_t>(first + 8 * whole),
              values.begin() + static_cast<std::ptrdiff_t>(end), last.begin());
    kPackers[width](last.data(), 1, out.data() + at + whole * width);
  }
  out.resize(at + groups * width);
}

}  // namespace

int BitWidthOf(std::uint32_t largest) {
  return static_cast<int>(std::bit_width(largest));
}

void PutRleRun(std::vector<std::uint8_t>& out, std::uint16_t value, std::size_t count,
               int bitWidth) {
  PutVarint(out, static_cast<std::uint64_t>(count) << 1);
  for (int byte = 0; byte < (bitWidth + 7) / 8; ++byte) {
    out.push_back(static_cast<std::uint8_t>(value >> (8 * byte)));
  }
}

void PutRleHybrid(std::vector<std::uint8_t>& out, std::span<const std::uint16_t> values,
                  int bitWidth) {
  // Values [packedFrom, at) wait to be packed, `at` on a group's boundary. A group of eight alike
  // starts a run, which takes every repeat after it; a run that begins within a group leaves its
  // first values to the group, as a run cannot break one.
  std::size_t packedFrom = 0;
  std::size_t at = 0;
  while (at + kShortestRun <= values.size()) {
    const std::uint16_t value = values[at];
    std::size_t end = at + 1;
    while (end < at + kShortestRun && values[end] == value) {
      ++end;
    }
    if (end < at + kShortestRun) {
      at += kShortestRun;
      continue;
    }
    while (end < values.size() && values[end] == value) {
      ++end;
    }
    PutPacked(out, values, packedFrom, at, bitWidth);
    PutRleRun(out, value, end - at, bitWidth);
    packedFrom = end;
    at = end;
  }
  PutPacked(out, values, packedFrom, values.size(), bitWidth);
}
