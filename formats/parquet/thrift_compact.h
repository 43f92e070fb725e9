// A writer of the Thrift compact protocol, enough for Parquet's file metadata and page headers:
// structs of fields with ids, i8 to i64 as zigzag varints (varint.h), booleans, binary and string,
// lists. It only appends bytes; the caller writes fields in the order of their ids within a struct,
// as the protocol's field-id deltas assume (any order is still correct, only longer).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The compact protocol's type codes of fields and list elements.
enum class ThriftType : std::uint8_t {
  kTrue = 1,  // a boolean field's value is in its type code
  kFalse = 2,
  kByte = 3,
  kI16 = 4,
  kI32 = 5,
  kI64 = 6,
  kDouble = 7,
  kBinary = 8,
  kList = 9,
  kSet = 10,
  kMap = 11,
  kStruct = 12,
};

struct ThriftWriter {
  std::vector<std::uint8_t> bytes;
  // The last field id of each struct being written, innermost last; the outermost is the root.
  std::vector<std::int16_t> lastField{0};
};

// Empties `writer` for the next message, keeping its buffers.
void StartMessage(ThriftWriter& writer);

// Appends the header of field `id` of `type` in the struct being written.
void PutFieldHeader(ThriftWriter& writer, std::int16_t id, ThriftType type);

// Whole fields of the struct being written.
void PutBoolField(ThriftWriter& writer, std::int16_t id, bool value);
void PutI8Field(ThriftWriter& writer, std::int16_t id, std::int8_t value);
void PutI16Field(ThriftWriter& writer, std::int16_t id, std::int16_t value);
void PutI32Field(ThriftWriter& writer, std::int16_t id, std::int32_t value);
void PutI64Field(ThriftWriter& writer, std::int16_t id, std::int64_t value);
void PutBinaryField(ThriftWriter& writer, std::int16_t id, std::span<const std::uint8_t> value);
void PutStringField(ThriftWriter& writer, std::int16_t id, std::string_view value);

// Values without a field header (list elements).
void PutI32(ThriftWriter& writer, std::int32_t value);
void PutBinary(ThriftWriter& writer, std::span<const std::uint8_t> value);
void PutString(ThriftWriter& writer, std::string_view value);

// Starts a struct as field `id`; its fields follow, then EndStruct.
void BeginStructField(ThriftWriter& writer, std::int16_t id);
// Starts a struct that is a list element; its fields follow, then EndStruct.
void BeginStruct(ThriftWriter& writer);
// Ends the innermost struct (or, with no struct begun, the root) with its stop byte.
void EndStruct(ThriftWriter& writer);

// Starts a list as field `id` of `size` elements of `element` type; the elements follow as values
// (PutI32, PutString, BeginStruct...EndStruct), nothing ends the list.
void BeginListField(ThriftWriter& writer, std::int16_t id, ThriftType element, std::size_t size);
