#include "formats/parquet/thrift_compact.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Written(const std::function<void(ThriftWriter&)>& write) {
  ThriftWriter writer;
  write(writer);
  return writer.bytes;
}

TEST(ThriftCompact, FieldHeadersCarryDeltasUpTo15AndFullIdsOtherwise) {
  const Bytes bytes = Written([](ThriftWriter& w) {
    PutI32Field(w, 1, 3);         // delta 1, i32 (5): 0x15, zigzag 3 = 6
    PutI64Field(w, 3, -1);        // delta 2, i64 (6): 0x26, 1
    PutStringField(w, 20, "ab");  // delta 17: type 8 alone, zigzag 20 = 40, length, bytes
    PutI16Field(w, 5, 300);       // backwards: type 4, zigzag 5 = 10; zigzag 300 = 600
    PutI8Field(w, 6, -2);         // delta 1, byte (3): the raw byte
    PutBoolField(w, 7, true);     // the value in the type: 1 true
    PutBoolField(w, 8, false);    // 2 false
    EndStruct(w);
  });
  EXPECT_EQ(bytes, (Bytes{0x15, 0x06, 0x26, 0x01, 0x08, 0x28, 0x02, 'a', 'b', 0x04, 0x0A, 0xD8,
                          0x04, 0x13, 0xFE, 0x11, 0x12, 0x00}));
}

TEST(ThriftCompact, NestedStructsKeepTheirOwnFieldIds) {
  const Bytes bytes = Written([](ThriftWriter& w) {
    BeginStructField(w, 1);  // 0x1C
    PutI32Field(w, 4, 5);    // inner ids start again from 0: delta 4
    EndStruct(w);
    PutI32Field(w, 2, 7);  // the outer struct goes on from field 1
    EndStruct(w);
    // The root's ids begin again after its stop, for the next message of the same writer.
    PutI32Field(w, 1, 0);
  });
  EXPECT_EQ(bytes, (Bytes{0x1C, 0x45, 0x0A, 0x00, 0x15, 0x0E, 0x00, 0x15, 0x00}));
}

TEST(ThriftCompact, ListsOfShortAndLongSizes) {
  const Bytes shortList = Written([](ThriftWriter& w) {
    BeginListField(w, 1, ThriftType::kI32, 3);  // 0x19, size 3 << 4 | i32
    for (int v : {1, 2, 3}) {
      PutI32(w, v);
    }
  });
  EXPECT_EQ(shortList, (Bytes{0x19, 0x35, 0x02, 0x04, 0x06}));

  const Bytes longList = Written([](ThriftWriter& w) {
    BeginListField(w, 2, ThriftType::kBinary, 15);  // 15 and more: 0xF0 | type, then the size
  });
  EXPECT_EQ(longList, (Bytes{0x29, 0xF8, 0x0F}));

  const Bytes structs = Written([](ThriftWriter& w) {
    BeginListField(w, 1, ThriftType::kStruct, 2);
    for (int id = 0; id < 2; ++id) {
      BeginStruct(w);
      PutStringField(w, 1, "k");
      EndStruct(w);
    }
    PutI32Field(w, 2, 1);  // after the list, the outer struct's delta from field 1
  });
  EXPECT_EQ(structs, (Bytes{0x19, 0x2C, 0x18, 0x01, 'k', 0x00, 0x18, 0x01, 'k', 0x00, 0x15, 0x02}));
}

}  // namespace
