/*
 * Writes small files into memory and reads them back with a little Thrift compact parser of its
 * own, so that the writer is checked against the format's bytes and not against its own code.
 * Footer and PageAt turn bytes into Node trees, which the tests index by Thrift field number.
 * SmallFile is the common input, which the tests write as it is, alter, or spoil one property at a
 * time. Other tests cover the build's codecs, a scratch used for several files, and a sink that
 * refuses.
 */
#include "formats/parquet/parquet_writer.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// A Thrift compact value read back generically, enough to walk a footer or a page header.
struct Node {
  // Holds integers and booleans alike; which member of a Node is filled depends on the type read,
  // and the others keep their defaults.
  std::int64_t integer = 0;
  std::string binary;
  std::map<int, Node> fields;
  std::vector<Node> elements;

  // Throws for an absent field instead of giving a zero, so a field the writer left out cannot
  // pass for one written as 0. Optional fields are asked for with fields.contains first.
  const Node& operator[](int id) const { return fields.at(id); }
};

// A cursor that the Read functions move along; it refers to the bytes, which must outlive it.
struct Reader {
  const Bytes& bytes;
  std::size_t at = 0;
};

// Seven bits a byte, lowest first, the top bit set while more follow: AC 02 gives 0x2C + (2 << 7)
// = 300. Running off the end throws, through at().
std::uint64_t ReadVarint(Reader& r) {
  std::uint64_t value = 0;
  for (int shift = 0;; shift += 7) {
    const std::uint8_t byte = r.bytes.at(r.at++);
    value |= std::uint64_t{byte & 0x7FU} << shift;
    if ((byte & 0x80) == 0) {
      return value;
    }
  }
}

std::int64_t ReadZigzag(Reader& r) {
  const std::uint64_t value = ReadVarint(r);
  // The low bit is the sign: 9 gives 4 ^ -1 = -5, and 10 gives 5 ^ 0 = 5.
  return static_cast<std::int64_t>(value >> 1) ^ -static_cast<std::int64_t>(value & 1);
}

// Declared ahead because structs and values hold one another.
Node ReadValue(Reader& r, int type);

Node ReadStruct(Reader& r) {
  Node node;
  int last = 0;
  for (;;) {
    const std::uint8_t header = r.bytes.at(r.at++);
    // A zero byte ends the struct; it is consumed, which leaves the cursor just past the struct.
    if (header == 0) {
      return node;
    }
    const int type = header & 0x0F;
    const int delta = header >> 4;
    // The high four bits are the step from the last field's number: 0x15 first in a struct is
    // field 1 of type 5, and a second 0x15 is field 2. A step of 0 means that the number itself
    // follows as a zigzag varint.
    last = delta != 0 ? last + delta : static_cast<int>(ReadZigzag(r));
    node.fields[last] = ReadValue(r, type);
  }
}

Node ReadValue(Reader& r, int type) {
  Node node;
  switch (type) {
    case 1:
    case 2:
      // A boolean field has no byte of its own: the type in its header is the value, 1 for true
      // and 2 for false.
      node.integer = type == 1 ? 1 : 0;
      break;
    case 3:
      // The byte as the signed value it stands for.
      node.integer = static_cast<unsigned char>(r.bytes.at(r.at++));
      node.integer -= node.integer >= 0x80 ? 0x100 : 0;
      break;
    case 4:
    case 5:
    case 6:
      // The 16, 32 and 64-bit integers are all zigzag varints, so one reading serves the three.
      node.integer = ReadZigzag(r);
      break;
    case 8: {
      const std::size_t size = ReadVarint(r);
      node.binary.assign(r.bytes.begin() + static_cast<std::ptrdiff_t>(r.at),
                         r.bytes.begin() + static_cast<std::ptrdiff_t>(r.at + size));
      r.at += size;
      break;
    }
    case 9: {
      const std::uint8_t header = r.bytes.at(r.at++);
      // Size and element type share a byte: 0x5C is five structs (type 12). A size nibble of 15
      // says that the real size follows as a varint.
      std::size_t size = header >> 4;
      if (size == 15) {
        size = ReadVarint(r);
      }
      for (std::size_t k = 0; k < size; ++k) {
        node.elements.push_back(ReadValue(r, header & 0x0F));
      }
      break;
    }
    case 12:
      node = ReadStruct(r);
      break;
    default:
      // The failure is recorded but the parse goes on without consuming anything, so later
      // mismatches may only be its consequences.
      ADD_FAILURE() << "unexpected type " << type;
  }
  return node;
}

// The value's bytes as they lie in memory, which is PLAIN on a little-endian machine. T sets the
// width, hence the explicit std::int64_t and F suffixes where it is called.
template <typename T>
std::string PlainOf(T value) {
  std::string bytes(sizeof value, '\0');
  std::memcpy(bytes.data(), &value, sizeof value);
  return bytes;
}

// A file of five rows: a required INT32 0-4, an optional timestamp with nulls in rows 1 and 3,
// and a coded FLOAT column whose table gives code c the value c / 4.
struct SmallFile {
  std::vector<std::int32_t> samples{0, 1, 2, 3, 4};
  // Three values for five rows: nulls take no place here, and the ones in `present` tell which
  // rows these belong to.
  std::vector<std::int64_t> times{-5, 7, 1000000000000000000};
  std::vector<std::uint8_t> present{1, 0, 1, 0, 1};
  std::vector<float> table = [] {
    std::vector<float> t(65536);
    for (std::size_t c = 0; c < t.size(); ++c) {
      t[c] = static_cast<float>(c) / 4;
    }
    return t;
  }();
  // Code 9 repeats, so a dictionary pays: three floats and four bytes of ranks make 16 bytes,
  // against 20 for five PLAIN floats. 65535 reaches the table's last entry.
  std::vector<std::uint16_t> codes{9, 0, 9, 9, 65535};
  // Its columns hold spans into the vectors above, so it is good only while this SmallFile lives,
  // and a copied SmallFile would still point into the first one's vectors.
  ParquetFile file;

  explicit SmallFile(const ParquetCodec* codec) {
    file.rows = 5;
    file.codec = codec;
    file.createdBy = "tezconv test";
    file.metadata = {{"tezconv.log", "vemo00_20140302103951.txt"}, {"tezconv.samples", "5"}};
    file.columns.push_back(
        MakeColumn("sample", ParquetType::kInt32, std::span<const std::int32_t>(samples)));
    ParquetColumn time =
        MakeColumn("time", ParquetType::kInt64, std::span<const std::int64_t>(times));
    time.annotation = ParquetAnnotation::kTimestampNanosLocal;
    time.optional = true;
    time.present = present;
    file.columns.push_back(time);
    ParquetColumn channel =
        MakeColumn("module0_ch3", ParquetType::kFloat, std::span<const float>(table));
    channel.codes = codes;
    file.columns.push_back(channel);
  }
};

ParquetWriteResult Write(const ParquetFile& file, Bytes& out) {
  // A new scratch for every call, so that nothing carries over from an earlier file.
  ParquetScratch scratch;
  return WriteParquetFile(file, scratch, [&](const void* data, std::size_t size) {
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    out.insert(out.end(), bytes, bytes + size);
    return true;
  });
}

Node Footer(const Bytes& bytes) {
  // The least a file can be without its footer: two magics of 4 bytes and the 4-byte length.
  EXPECT_GE(bytes.size(), 12U);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "PAR1");
  EXPECT_EQ(std::string(bytes.end() - 4, bytes.end()), "PAR1");
  std::uint32_t length = 0;
  std::memcpy(&length, bytes.data() + bytes.size() - 8, 4);
  // The length lies 8 bytes from the end, before the last magic, and the footer ends where the
  // length begins.
  Reader reader{bytes, bytes.size() - 8 - length};
  Node footer = ReadStruct(reader);
  EXPECT_EQ(reader.at, bytes.size() - 8) << "the footer's length is its bytes'";
  return footer;
}

// The page at `offset`: its header, and its body as it lies in the file.
std::pair<Node, std::string> PageAt(const Bytes& bytes, std::int64_t offset) {
  Reader reader{bytes, static_cast<std::size_t>(offset)};
  Node header = ReadStruct(reader);
  // Field 3 is the compressed size, the one that counts in the file; with a codec other than
  // "none" the body returned is still compressed.
  const auto size = static_cast<std::size_t>(header[3].integer);
  return {header, std::string(bytes.begin() + static_cast<std::ptrdiff_t>(reader.at),
                              bytes.begin() + static_cast<std::ptrdiff_t>(reader.at + size))};
}

TEST(ParquetWriter, FooterSchemaStatisticsAndPagesOfASmallFile) {
  // Without compression, page bodies can be compared byte for byte.
  const SmallFile small(FindParquetCodec("none"));
  Bytes bytes;
  ASSERT_EQ(Write(small.file, bytes), ParquetWriteResult::kWritten);
  const Node footer = Footer(bytes);

  EXPECT_EQ(footer[1].integer, 1);  // version
  EXPECT_EQ(footer[3].integer, 5);  // rows
  EXPECT_EQ(footer[6].binary, "tezconv test");
  const std::vector<Node>& schema = footer[2].elements;
  // The schema is a flat list, the root first and then the three columns, so column k is element k
  // + 1.
  ASSERT_EQ(schema.size(), 4U);
  EXPECT_EQ(schema[0][5].integer, 3);  // the root's children
  EXPECT_EQ(schema[1][4].binary, "sample");
  EXPECT_EQ(schema[1][1].integer, 1);                   // INT32
  EXPECT_EQ(schema[1][3].integer, 0);                   // required
  EXPECT_EQ(schema[2][1].integer, 2);                   // INT64
  EXPECT_EQ(schema[2][3].integer, 1);                   // optional
  EXPECT_EQ(schema[2][10][8][1].integer, 0);            // TIMESTAMP, not adjusted to UTC
  // The unit is a union whose chosen member is an empty struct, so only its presence can be
  // tested.
  EXPECT_TRUE(schema[2][10][8][2].fields.contains(3));  // in NANOS
  EXPECT_EQ(schema[3][1].integer, 4);                   // FLOAT
  const std::vector<Node>& pairs = footer[5].elements;
  ASSERT_EQ(pairs.size(), 2U);
  EXPECT_EQ(pairs[0][1].binary, "tezconv.log");
  EXPECT_EQ(pairs[0][2].binary, "vemo00_20140302103951.txt");
  EXPECT_EQ(footer[7].elements.size(), 3U);  // a column order a column

  const Node& group = footer[4].elements.at(0);
  EXPECT_EQ(group[3].integer, 5);
  const std::vector<Node>& chunks = group[1].elements;
  ASSERT_EQ(chunks.size(), 3U);
  // The first chunk begins right after the 4-byte magic.
  std::int64_t end = 4;
  std::int64_t compressed = 0;
  for (const Node& chunk : chunks) {
    const Node& meta = chunk[3];
    EXPECT_EQ(meta[4].integer, 0);  // uncompressed
    EXPECT_EQ(meta[5].integer, 5);  // values, nulls included
    // A chunk starts at its dictionary page (field 11) where it has one, otherwise at its data
    // page (field 9).
    const std::int64_t first = meta.fields.contains(11) ? meta[11].integer : meta[9].integer;
    EXPECT_EQ(first, end) << "chunks follow one another from the magic on";
    EXPECT_EQ(chunk[2].integer, first);
    // Field 7 must count page headers as well as bodies, or the next chunk's offset would not
    // match.
    end = first + meta[7].integer;
    compressed += meta[7].integer;
  }
  EXPECT_EQ(group[6].integer, compressed);
  std::uint32_t footerLength = 0;
  std::memcpy(&footerLength, bytes.data() + bytes.size() - 8, 4);
  // The 8 are the footer's length and the last magic: nothing else lies between the last chunk and
  // the end.
  EXPECT_EQ(static_cast<std::size_t>(end) + footerLength + 8, bytes.size());

  // sample: PLAIN little-endian values after a data page header, no levels.
  const auto [samplePage, sampleBody] = PageAt(bytes, chunks[0][3][9].integer);
  EXPECT_EQ(samplePage[1].integer, 0);     // data page
  EXPECT_EQ(samplePage[5][1].integer, 5);  // values
  EXPECT_EQ(samplePage[5][2].integer, 0);  // PLAIN
  EXPECT_EQ(sampleBody, PlainOf(0) + PlainOf(1) + PlainOf(2) + PlainOf(3) + PlainOf(4));
  const Node& sampleStatistics = chunks[0][3][12];
  // The bounds are written twice, as fields 6 and 5 (least, greatest) and again as the older
  // fields 2 and 1.
  EXPECT_EQ(sampleStatistics[6].binary, PlainOf(0));
  EXPECT_EQ(sampleStatistics[5].binary, PlainOf(4));
  EXPECT_EQ(sampleStatistics[2].binary, PlainOf(0));
  EXPECT_EQ(sampleStatistics[1].binary, PlainOf(4));
  EXPECT_EQ(sampleStatistics[3].integer, 0);

  // time: levels 1 0 1 0 1 bit-packed (one group: 0b10101 = 0x15) under their length, then the
  // three values.
  const auto [timePage, timeBody] = PageAt(bytes, chunks[1][3][9].integer);
  // The length 2 counts the two bytes after it: the header 3, which is one group shifted left with
  // the packed bit set, and the levels.
  EXPECT_EQ(timeBody, std::string("\x02\x00\x00\x00\x03\x15", 6) + PlainOf(std::int64_t{-5}) +
                          PlainOf(std::int64_t{7}) + PlainOf(std::int64_t{1000000000000000000}));
  const Node& timeStatistics = chunks[1][3][12];
  // Rows 1 and 3 are null.
  EXPECT_EQ(timeStatistics[3].integer, 2);
  EXPECT_EQ(timeStatistics[6].binary, PlainOf(std::int64_t{-5}));
  EXPECT_EQ(timeStatistics[5].binary, PlainOf(std::int64_t{1000000000000000000}));

  // module0_ch3: three codes (0, 9, 65535) make a dictionary of their values in code order, and
  // the rows are their ranks 1 0 1 1 2 in 2 bits, one packed group: 01 00 01 01 10 -> 0x51 0x02.
  const Node& floatMeta = chunks[2][3];
  ASSERT_TRUE(floatMeta.fields.contains(11));
  const auto [dictionaryPage, dictionaryBody] = PageAt(bytes, floatMeta[11].integer);
  EXPECT_EQ(dictionaryPage[1].integer, 2);     // dictionary page
  EXPECT_EQ(dictionaryPage[7][1].integer, 3);  // entries
  // Codes 0, 9 and 65535 divided by 4.
  EXPECT_EQ(dictionaryBody, PlainOf(0.0F) + PlainOf(2.25F) + PlainOf(16383.75F));
  const auto [floatPage, floatBody] = PageAt(bytes, floatMeta[9].integer);
  EXPECT_EQ(floatPage[5][2].integer, 2);  // PLAIN_DICTIONARY
  // The first byte is the width of a rank in bits, the second the header of one packed group;
  // unlike the levels, the ranks have no length before them.
  EXPECT_EQ(floatBody, std::string("\x02\x03\x51\x02", 4));
  // A zero least value is written as -0.0, which covers both zeros.
  EXPECT_EQ(floatMeta[12][6].binary, PlainOf(-0.0F));
  EXPECT_EQ(floatMeta[12][5].binary, PlainOf(16383.75F));
}

TEST(ParquetWriter, CodedColumnsArePlainWhereADictionaryIsNoSmaller) {
  SmallFile small(FindParquetCodec("none"));
  // Turned off for the whole file, so the coded column has to be written as values looked up in
  // row order, whatever the sizes.
  small.file.dictionary = false;
  Bytes bytes;
  ASSERT_EQ(Write(small.file, bytes), ParquetWriteResult::kWritten);
  const Node footer = Footer(bytes);
  const Node& meta = footer[4].elements.at(0)[1].elements.at(2)[3];
  EXPECT_FALSE(meta.fields.contains(11));
  const auto [page, body] = PageAt(bytes, meta[9].integer);
  EXPECT_EQ(page[5][2].integer, 0);
  EXPECT_EQ(body,
            PlainOf(2.25F) + PlainOf(0.0F) + PlainOf(2.25F) + PlainOf(2.25F) + PlainOf(16383.75F));
}

TEST(ParquetWriter, EveryCodecOfTheBuildNamesItselfInTheChunksByTheFormatsNumber) {
  // The CompressionCodec numbers of the format's Thrift definition, under this program's names
  // where it has the codec.
  const std::map<std::string, std::int64_t> formatNumbers = {
      {"none", 0},   {"snappy", 1}, {"gzip", 2}, {"lzo", 3},
      {"brotli", 4}, {"lz4", 5},    {"zstd", 6}, {"lz4_raw", 7},
  };
  // With an empty list the loop below would check nothing and pass.
  ASSERT_FALSE(ParquetCodecs().empty());
  for (const ParquetCodec* codec : ParquetCodecs()) {
    const std::string name(codec->name);
    ASSERT_TRUE(formatNumbers.contains(name)) << name;
    // Compares addresses: the lookup has to give the listed object itself.
    EXPECT_EQ(FindParquetCodec(codec->name), codec);
    const SmallFile small(codec);
    Bytes bytes;
    ASSERT_EQ(Write(small.file, bytes), ParquetWriteResult::kWritten) << name;
    const Node footer = Footer(bytes);
    for (const Node& chunk : footer[4].elements.at(0)[1].elements) {
      EXPECT_EQ(chunk[3][4].integer, formatNumbers.at(name)) << name;
    }
    if (name == "gzip") {
      // A gzip member whose header names no time and no system, the same from every build.
      const std::string body = PageAt(bytes, 4).second;
      // The first page's body, at offset 4: the gzip signature, method 8 (deflate), no flags and
      // four zero bytes of time. Byte 8, the extra flags, is left unchecked; byte 9 is the system,
      // 255 for unknown.
      EXPECT_EQ(body.substr(0, 8), std::string("\x1F\x8B\x08\x00\x00\x00\x00\x00", 8));
      EXPECT_EQ(static_cast<unsigned char>(body.at(9)), 255);
    }
  }
  // A name the format knows but no build here offers.
  EXPECT_EQ(FindParquetCodec("lz4"), nullptr);
}

TEST(ParquetWriter, AScratchKeptFromFileToFileWritesWhatAFreshOneWould) {
  // Another file first, of other columns and encodings, leaves its pages, chunks, dictionary marks
  // and codec state in the scratch.
  SmallFile other(nullptr);
  // 300 rows against SmallFile's five, so that the small file is later written into buffers that
  // have held more.
  std::vector<std::int64_t> steps(300);
  for (std::size_t k = 0; k < steps.size(); ++k) {
    steps[k] = static_cast<std::int64_t>(k) * 7;
  }
  other.file.rows = static_cast<std::int64_t>(steps.size());
  other.file.columns.clear();
  ParquetColumn stepping =
      MakeColumn("steps", ParquetType::kInt64, std::span<const std::int64_t>(steps));
  // An even step of 7 suits the delta encoding, which SmallFile does not use.
  stepping.delta = true;
  other.file.columns.push_back(stepping);
  std::vector<std::uint16_t> manyCodes(steps.size());
  for (std::size_t k = 0; k < manyCodes.size(); ++k) {
    // Five distinct codes, 0 to 4000 in thousands, over 300 rows.
    manyCodes[k] = static_cast<std::uint16_t>(k % 5 * 1000);
  }
  ParquetColumn coded =
      MakeColumn("coded", ParquetType::kFloat, std::span<const float>(other.table));
  coded.codes = manyCodes;
  other.file.columns.push_back(coded);
  // The same column twice: marks left in `seen` by the first would show in the second's
  // dictionary.
  other.file.columns.push_back(coded);
  for (const ParquetCodec* codec : ParquetCodecs()) {
    const SmallFile small(codec);
    // Set here because `other` was made without a codec.
    other.file.codec = codec;
    Bytes freshSmall;
    Bytes freshOther;
    ASSERT_EQ(Write(small.file, freshSmall), ParquetWriteResult::kWritten) << codec->name;
    ASSERT_EQ(Write(other.file, freshOther), ParquetWriteResult::kWritten) << codec->name;
    struct Turn {
      const ParquetFile* file;
      const Bytes* fresh;
    };
    // One scratch for each codec, kept through the three files below.
    ParquetScratch scratch;
    // The small file comes between two writings of the larger, so each kind follows the other.
    for (const auto& [file, fresh] :
         {Turn{&other.file, &freshOther}, Turn{&small.file, &freshSmall},
          Turn{&other.file, &freshOther}}) {
      Bytes kept;
      ASSERT_EQ(WriteParquetFile(*file, scratch,
                                 [&](const void* data, std::size_t size) {
                                   const auto* bytes = static_cast<const std::uint8_t*>(data);
                                   kept.insert(kept.end(), bytes, bytes + size);
                                   return true;
                                 }),
                ParquetWriteResult::kWritten);
      EXPECT_EQ(kept, *fresh) << codec->name << ", " << file->columns.size() << " columns";
    }
  }
}

TEST(ParquetWriter, DescriptionsThatDoNotHoldTogetherWriteNothing) {
  struct Case {
    const char* what;
    // A plain function pointer, so the lambdas capture nothing, and arrays they point a column at
    // are static to outlive the call.
    void (*spoil)(ParquetFile&);
  };
  const Case cases[] = {
      {"no codec", [](ParquetFile& f) { f.codec = nullptr; }},
      {"more rows than values", [](ParquetFile& f) { f.rows = 6; }},
      {"values of another type", [](ParquetFile& f) { f.columns[0].type = ParquetType::kDouble; }},
      {"nulls in a required column", [](ParquetFile& f) { f.columns[1].optional = false; }},
      {"a timestamp of 32 bits",
       [](ParquetFile& f) { f.columns[0].annotation = ParquetAnnotation::kTimestampNanosLocal; }},
      {"unsigned 16 bits of 64",
       [](ParquetFile& f) { f.columns[1].annotation = ParquetAnnotation::kUint16; }},
      {"deltas of coded floats", [](ParquetFile& f) { f.columns[2].delta = true; }},
      {"a table short of 65,536",
       [](ParquetFile& f) {
         const auto table = std::get<std::span<const float>>(f.columns[2].values);
         // The codes stay as they were, and the table no longer has the 65,536 values that a coded
         // FLOAT column needs.
         f.columns[2].values = table.first(100);
       }},
      {"a code past a byte array's table",
       [](ParquetFile& f) {
         static const std::string_view names[] = {"a", "b"};
         // Five codes for five rows, so only the 2 is wrong: the table has entries 0 and 1.
         static const std::uint16_t codes[] = {0, 1, 2, 1, 0};
         ParquetColumn column = MakeColumn("names", ParquetType::kByteArray, names);
         column.codes = codes;
         f.columns.push_back(column);
       }},
      {"booleans short of the rows",
       [](ParquetFile& f) {
         // Four flags for five rows.
         static const std::uint8_t flags[] = {1, 0, 1, 1};
         f.columns.push_back(
             MakeColumn("flags", ParquetType::kBoolean, std::span<const std::uint8_t>(flags)));
       }},
      {"a string of numbers",
       [](ParquetFile& f) { f.columns[1].annotation = ParquetAnnotation::kString; }},
  };
  for (const Case& c : cases) {
    // Made anew for each case, so that every description has only its own defect.
    SmallFile small(FindParquetCodec("none"));
    c.spoil(small.file);
    Bytes bytes;
    EXPECT_EQ(Write(small.file, bytes), ParquetWriteResult::kInvalid) << c.what;
    // Not even the magic may go out, which holds only while every column is checked before the
    // first write.
    EXPECT_TRUE(bytes.empty()) << c.what;
  }
}

TEST(ParquetWriter, AFailingSinkStopsTheWriting) {
  const SmallFile small(FindParquetCodec("none"));
  // At 0 the magic is refused, and higher counts fail further into the file; each stays short of
  // the writes that the whole file takes.
  for (int allowed = 0; allowed < 4; ++allowed) {
    int calls = 0;
    ParquetScratch scratch;
    const ParquetWriteResult result = WriteParquetFile(
        small.file, scratch, [&](const void*, std::size_t) { return calls++ < allowed; });
    EXPECT_EQ(result, ParquetWriteResult::kSinkFailed);
    // The count includes the refused call itself.
    EXPECT_EQ(calls, allowed + 1) << "no write after the one refused";
  }
}

}  // namespace
