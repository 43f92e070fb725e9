/*
 * Appends a message's bytes to one growing buffer. The functions for whole fields first call
 * PutFieldHeader, which writes the id as its distance from the innermost entry of lastField, and
 * then append the value. Starting a struct pushes a fresh 0 there and EndStruct pops it, so each
 * struct begun needs its own EndStruct, innermost first; lists push nothing.
 */
#include "formats/parquet/thrift_compact.h"

#include "formats/parquet/varint.h"

namespace {

void PutByte(ThriftWriter& writer, unsigned value) {
  writer.bytes.push_back(static_cast<std::uint8_t>(value));
}

}  // namespace

void StartMessage(ThriftWriter& writer) {
  writer.bytes.clear();
  // Drops the entries of structs a previous message left open, and keeps the one entry that
  // PutFieldHeader's back() needs.
  writer.lastField.assign(1, 0);
}

void PutFieldHeader(ThriftWriter& writer, std::int16_t id, ThriftType type) {
  std::int16_t& last = writer.lastField.back();
  const int delta = id - last;
  // The delta goes in the high four bits: field 3 as i64 after field 1 gives 2 << 4 | 6 = 0x26. A
  // repeated or lower id, or a jump above 15, leaves those bits zero, and the full id follows.
  if (delta > 0 && delta <= 15) {
    PutByte(writer, static_cast<unsigned>(delta << 4) | static_cast<unsigned>(type));
  } else {
    PutByte(writer, static_cast<unsigned>(type));
    PutZigzag(writer.bytes, id);
  }
  last = id;
}

void PutBoolField(ThriftWriter& writer, std::int16_t id, bool value) {
  PutFieldHeader(writer, id, value ? ThriftType::kTrue : ThriftType::kFalse);
}

void PutI8Field(ThriftWriter& writer, std::int16_t id, std::int8_t value) {
  PutFieldHeader(writer, id, ThriftType::kByte);
  // The raw byte, not zigzag as the wider integers are: -2 goes out as 0xFE.
  PutByte(writer, static_cast<std::uint8_t>(value));
}

void PutI16Field(ThriftWriter& writer, std::int16_t id, std::int16_t value) {
  PutFieldHeader(writer, id, ThriftType::kI16);
  PutZigzag(writer.bytes, value);
}

void PutI32Field(ThriftWriter& writer, std::int16_t id, std::int32_t value) {
  PutFieldHeader(writer, id, ThriftType::kI32);
  PutZigzag(writer.bytes, value);
}

void PutI64Field(ThriftWriter& writer, std::int16_t id, std::int64_t value) {
  PutFieldHeader(writer, id, ThriftType::kI64);
  PutZigzag(writer.bytes, value);
}

void PutI32(ThriftWriter& writer, std::int32_t value) {
  PutZigzag(writer.bytes, value);
}

void PutBinary(ThriftWriter& writer, std::span<const std::uint8_t> value) {
  PutVarint(writer.bytes, value.size());
  writer.bytes.insert(writer.bytes.end(), value.begin(), value.end());
}

void PutString(ThriftWriter& writer, std::string_view value) {
  PutVarint(writer.bytes, value.size());
  writer.bytes.insert(writer.bytes.end(), value.begin(), value.end());
}

void PutBinaryField(ThriftWriter& writer, std::int16_t id, std::span<const std::uint8_t> value) {
  PutFieldHeader(writer, id, ThriftType::kBinary);
  PutBinary(writer, value);
}

void PutStringField(ThriftWriter& writer, std::int16_t id, std::string_view value) {
  PutFieldHeader(writer, id, ThriftType::kBinary);
  PutString(writer, value);
}

void BeginStructField(ThriftWriter& writer, std::int16_t id) {
  PutFieldHeader(writer, id, ThriftType::kStruct);
  // Pushed after the header, whose delta must come from the enclosing struct's last id.
  writer.lastField.push_back(0);
}

void BeginStruct(ThriftWriter& writer) {
  writer.lastField.push_back(0);
}

void EndStruct(ThriftWriter& writer) {
  PutByte(writer, 0);
  // The root's entry is set back to 0 instead of popped, so lastField never becomes empty.
  if (writer.lastField.size() > 1) {
    writer.lastField.pop_back();
  } else {
    writer.lastField.back() = 0;
  }
}

void BeginListField(ThriftWriter& writer, std::int16_t id, ThriftType element, std::size_t size) {
  PutFieldHeader(writer, id, ThriftType::kList);
  // 15 in the high bits marks the long form, so a list of exactly 15 already needs the separate
  // size.
  if (size < 15) {
    PutByte(writer, static_cast<unsigned>(size << 4) | static_cast<unsigned>(element));
  } else {
    PutByte(writer, 0xF0 | static_cast<unsigned>(element));
    PutVarint(writer.bytes, size);
  }
}
