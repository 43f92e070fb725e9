// The format's own numbers, as its Thrift definitions give them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

constexpr std::int32_t kEncodingPlain = 0;
constexpr std::int32_t kEncodingPlainDictionary = 2;
constexpr std::int32_t kEncodingRle = 3;
constexpr std::int32_t kEncodingDeltaBinaryPacked = 5;
constexpr std::int32_t kPageData = 0;
constexpr std::int32_t kPageDictionary = 2;
constexpr std::int32_t kRepetitionRequired = 0;
constexpr std::int32_t kRepetitionOptional = 1;
constexpr std::int32_t kConvertedUtf8 = 0;
constexpr std::int32_t kConvertedTimestampMicros = 10;
constexpr std::int32_t kConvertedUint16 = 12;
constexpr std::int16_t kLogicalString = 1;
constexpr std::int16_t kLogicalTimestamp = 8;
constexpr std::int16_t kLogicalInteger = 10;
constexpr std::int16_t kTimeUnitMicros = 2;
constexpr std::int16_t kTimeUnitNanos = 3;

constexpr std::array<std::uint8_t, 4> kParquetMagic = {'P', 'A', 'R', '1'};

// The codes of a coded column (ParquetColumn::codes) index a table of this many values.
constexpr std::size_t kCodeCount = 65536;
