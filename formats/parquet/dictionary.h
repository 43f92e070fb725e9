// The dictionary of a coded column: the codes present, in code order, each entry the table's
// value of its code; a row's index is its code's rank.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "formats/parquet/parquet_numbers.h"
#include "formats/parquet/parquet_writer.h"
#include "formats/parquet/statistics.h"

struct Dictionary {
  std::uint32_t distinct = 0;
  std::uint32_t largest = 0;  // the largest code present
};

// Ranks the codes present into scratch.ranks and appends each one's value of `table`
// (kCodeCount values) to scratch.page in PLAIN form, widening `range` by it. A byte a code
// marks them (a store, where a bit would be a read and a write), read back eight at a time and
// left all zero for the next column.
template <typename T>
Dictionary CollectDictionary(std::span<const std::uint16_t> codes, std::span<const T> table,
                             ParquetScratch& scratch, ValueRange<T>& range) {
  Dictionary dictionary;
  scratch.seen.resize(kCodeCount);
  std::uint8_t* seen = scratch.seen.data();
  for (const std::uint16_t code : codes) {
    seen[code] = 1;
  }
  scratch.ranks.resize(kCodeCount);
  for (std::size_t word = 0; word < kCodeCount; word += 8) {
    std::uint64_t marks = 0;
    std::memcpy(&marks, seen + word, sizeof marks);
    if (marks == 0) {
      continue;
    }
    for (std::size_t code = word; code < word + 8; ++code) {
      if (seen[code] != 0) {
        seen[code] = 0;
        scratch.ranks[code] = static_cast<std::uint16_t>(dictionary.distinct++);
        dictionary.largest = static_cast<std::uint32_t>(code);
        Widen(range, table[code]);
        const std::size_t at = scratch.page.size();
        scratch.page.resize(at + sizeof(T));
        std::memcpy(scratch.page.data() + at, &table[code], sizeof(T));
      }
    }
  }
  return dictionary;
}

// Returns whether the dictionary's page and `count` indices are smaller than `count` values of
// `valueSize` bytes in PLAIN.
bool DictionaryIsSmaller(const Dictionary& dictionary, std::size_t count, std::size_t valueSize);

// Appends the indices of `codes` to scratch.page: their bit width in a byte, then the RLE /
// bit-packing hybrid. Uses scratch.ranks as CollectDictionary left them.
void PutDictionaryIndices(std::span<const std::uint16_t> codes, const Dictionary& dictionary,
                          ParquetScratch& scratch);
