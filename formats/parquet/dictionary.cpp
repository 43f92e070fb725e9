#include "formats/parquet/dictionary.h"

#include "formats/parquet/rle_hybrid.h"

namespace {

int IndexWidth(const Dictionary& dictionary) {
  return dictionary.distinct > 1 ? BitWidthOf(dictionary.distinct - 1) : 0;
}

}  // namespace

bool DictionaryIsSmaller(const Dictionary& dictionary, std::size_t count, std::size_t valueSize) {
  const auto width = static_cast<std::size_t>(IndexWidth(dictionary));
  const std::size_t dictionaryBytes = dictionary.distinct * valueSize + 1 + (count * width + 7) / 8;
  return dictionaryBytes < count * valueSize;
}

void PutDictionaryIndices(std::span<const std::uint16_t> codes, const Dictionary& dictionary,
                          ParquetScratch& scratch) {
  const int width = IndexWidth(dictionary);
  scratch.page.push_back(static_cast<std::uint8_t>(width));
  // When the codes present are 0 to distinct - 1, as every count of a busy 12-bit channel, each
  // code is its own index.
  if (dictionary.largest + 1 == dictionary.distinct) {
    PutRleHybrid(scratch.page, codes, width);
    return;
  }
  scratch.indices.resize(codes.size());
  for (std::size_t k = 0; k < codes.size(); ++k) {
    scratch.indices[k] = scratch.ranks[codes[k]];
  }
  PutRleHybrid(scratch.page, scratch.indices, width);
}
