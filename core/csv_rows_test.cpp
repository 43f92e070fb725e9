/*
 * Checks the CSV text against rows spelled out in full or built from the log's own bytes. Rows
 * plays the caller: it builds the table of field texts for a format, sizes a buffer with
 * CsvRowBytesMax, and returns what WriteCsvRows put there. Table and rows must get the same
 * format, since the separator and the field texts come from the table but the time's decimal mark
 * from the format. Headers are tested apart, because WriteCsvRows writes none. Other cases reach
 * for limits: the ends of the calendar, more columns than a record has values, and the widest
 * fields.
 */
#include "core/csv_rows.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/log_layout.h"
#include "core/sample_time.h"
#include "tests/support/exact_text.h"
#include "tests/support/log_fixture.h"

namespace {

// The columns follow the record's own order, so field 1 + v of an untimed row is value v; the
// second module gets the number id + 1.
std::vector<CsvColumn> AllColumns(std::uint32_t id) {
  std::vector<CsvColumn> columns;
  for (int position = 0; position < 2; ++position) {
    for (int channel = 0; channel < 12; ++channel) {
      columns.push_back({position, channel, id + static_cast<std::uint32_t>(position)});
    }
  }
  return columns;
}

// The rows of `first` to `end` - 1 written into a buffer of exactly the stated room.
std::string Rows(const std::string& log, int first, int end, const std::vector<CsvColumn>& columns,
                 const CsvFormat& format, const CsvTimes* times = nullptr) {
  // The table takes 65,536 x 8 bytes, half a mebibyte, so it is kept off the stack.
  auto texts = std::make_unique<CsvValueTexts>();
  BuildCsvValueTexts(*texts, format);
  const std::size_t room =
      static_cast<std::size_t>(end - first) * CsvRowBytesMax(columns.size(), format);
  std::vector<char> out(room);
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(log.data());
  const char* stop = WriteCsvRows(out.data(), bytes, first, end, columns, format, *texts, times);
  EXPECT_LE(stop, out.data() + room);
  // The cast gives both pointers one type, which the string's iterator-pair constructor requires.
  return std::string(static_cast<const char*>(out.data()), stop);
}

// An empty field between separators is kept, but one at the very end of the line is dropped, as
// getline finds nothing left to read.
std::vector<std::string> Split(const std::string& line, char separator) {
  std::vector<std::string> fields;
  std::string field;
  std::istringstream in(line);
  while (std::getline(in, field, separator)) {
    fields.push_back(field);
  }
  return fields;
}

// The exact engineering text of a count, worked out once per count.
const std::string& ExactEngineeringText(std::uint16_t count) {
  // An empty string means not worked out yet. The vector never changes size, so the references
  // handed out stay valid.
  static std::vector<std::string> texts(65536);
  if (texts[count].empty()) {
    texts[count] = ExactTwoDecimals(EngineeringValue(count));
  }
  return texts[count];
}

std::string WithComma(std::string text) {
  for (char& c : text) {
    c = c == '.' ? ',' : c;
  }
  return text;
}

TEST(CsvRows, EveryFieldIsTheSlotTextOfItsCount) {
  struct Case {
    bool raw;
    bool decimalComma;
  };
  const std::vector<CsvColumn> columns = AllColumns(0);
  for (const Case c : {Case{false, false}, Case{false, true}, Case{true, false}}) {
    // A rate of 0 leaves out both time fields, so a row has 1 + 24 = 25; the header flag has no
    // effect on rows.
    const CsvFormat format{c.raw, c.decimalComma, true, 0.0};
    const std::string rows = Rows(FullRangeLog(), 0, kLogSamples, columns, format);
    // Short texts are padded with NULs, and each 8-byte store writes that padding too, for the
    // next store to cover. A NUL left in the rows would mean that the writer advanced by more than
    // the field's length.
    ASSERT_EQ(rows.find('\0'), std::string::npos);
    std::istringstream lines(rows);
    std::string line;
    int sample = 0;
    while (std::getline(lines, line)) {
      const std::vector<std::string> fields = Split(line, c.decimalComma ? ';' : ',');
      ASSERT_EQ(fields.size(), 25U) << line;
      ASSERT_EQ(fields[0], std::to_string(sample));
      for (int v = 0; v < 24; ++v) {
        // The byte offset of value v, at two bytes a value with the low byte first: sample 2,
        // value 3 starts at (2 x 24 + 3) x 2 = 102.
        const std::size_t at = (static_cast<std::size_t>(sample) * 24 + v) * 2;
        const auto count =
            static_cast<std::uint16_t>(static_cast<unsigned char>(FullRangeLog()[at]) |
                                       static_cast<unsigned char>(FullRangeLog()[at + 1]) << 8);
        std::string expected = c.raw ? std::to_string(count) : ExactEngineeringText(count);
        if (c.decimalComma) {
          expected = WithComma(expected);
        }
        ASSERT_EQ(fields[1 + static_cast<std::size_t>(v)], expected) << "sample " << sample;
      }
      ++sample;
    }
    EXPECT_EQ(sample, kLogSamples);
    // getline accepts a last line without its line end, so that is checked here.
    EXPECT_EQ(rows.back(), '\n');
  }
}

TEST(CsvRows, ChosenColumnsInTheirOrderAndTheTimeOfEachSample) {
  const std::string log = PositionLog();  // count (24 x sample + value) mod 4,096
  const std::vector<CsvColumn> columns = {{0, 3, 7}, {1, 0, 8}};
  // Sample 1 starts at count 24, so its values 3 and 12 hold 27 and 36. The module numbers 7 and 8
  // do not show in rows.
  EXPECT_EQ(Rows(log, 0, 2, columns, {true, false, true, 0.0}), "0,3,12\n1,27,36\n");
  EXPECT_EQ(Rows(log, 41, 42, columns, {true, false, true, 1000.0}), "41,0.041,987,996\n");
  EXPECT_EQ(Rows(log, 3, 4, columns, {true, true, true, 3.0}), "3;1;75;84\n");
  EXPECT_EQ(Rows(log, 1, 2, columns, {true, true, true, 4.0}), "1;0,25;27;36\n");
  // Every time reads back as sample / rate exactly.
  const std::string timed = Rows(log, 0, kLogSamples, {{0, 0, 0}}, {true, false, true, 7.0});
  std::istringstream lines(timed);
  std::string line;
  for (int sample = 0; std::getline(lines, line); ++sample) {
    const std::vector<std::string> fields = Split(line, ',');
    ASSERT_EQ(fields.size(), 3U);
    // Exact equality holds because to_chars, given no precision, writes digits that read back as
    // the same double.
    ASSERT_EQ(std::strtod(fields[1].c_str(), nullptr), sample / 7.0) << line;
  }
}

// The wall-clock time after time_s: the start plus the sample's offset, its fraction in the digits
// given, the date in the proleptic Gregorian calendar; empty outside the years 0000-9999.
TEST(CsvRows, TheWallClockTimeOfEachSample) {
  const std::string log = PositionLog();
  const std::vector<CsvColumn> columns = {{0, 0, 0}};
  struct Case {
    LogStart start;
    double rate;
    int digits;
    std::int64_t offset;  // of sample 1, in ticks of the digits
    bool comma;
    const char* row;  // of sample 1
  };
  // 2000 is a leap year and 1900 is not. The 1969 start is second -1, which must round down to day
  // -1 to give 23:59:59. The 1677 start lies just before the earliest instant that 64-bit
  // nanoseconds since 1970 can hold, yet is written because seconds and offset stay apart. In the
  // last case one second more leaves the year 9999, so the field is empty.
  const Case cases[] = {
      {{2014, 3, 2, 10, 39, 51}, 1000.0, 3, 1, false, "1,0.001,2014-03-02T10:39:51.001,24\n"},
      {{2014, 3, 2, 10, 39, 51},
       3.0,
       9,
       333333333,
       true,
       "1;0,3333333333333333;2014-03-02T10:39:51,333333333;24\n"},
      {{2014, 3, 2, 10, 39, 51}, 1.0, 0, 1, false, "1,1,2014-03-02T10:39:52,24\n"},
      {{2000, 2, 28, 23, 59, 59}, 1.0, 0, 1, false, "1,1,2000-02-29T00:00:00,24\n"},
      {{1900, 2, 28, 23, 59, 59}, 1.0, 0, 1, false, "1,1,1900-03-01T00:00:00,24\n"},
      {{1969, 12, 31, 23, 59, 59}, 2.0, 1, 5, false, "1,0.5,1969-12-31T23:59:59.5,24\n"},
      {{1677, 9, 21, 0, 12, 42}, 1000.0, 3, 1, false, "1,0.001,1677-09-21T00:12:42.001,24\n"},
      {{0, 1, 1, 0, 0, 0}, 8.0, 3, 125, false, "1,0.125,0000-01-01T00:00:00.125,24\n"},
      {{9999, 12, 31, 23, 59, 58}, 1.0, 0, 1, false, "1,1,9999-12-31T23:59:59,24\n"},
      {{9999, 12, 31, 23, 59, 59}, 1.0, 0, 1, false, "1,1,,24\n"},
  };
  for (const Case& c : cases) {
    // CsvTimes holds only spans, so both vectors must outlive it. They are indexed by sample
    // number, hence an entry for sample 0, which is not written.
    const std::vector<std::int64_t> offsets = {0, c.offset};
    const std::vector<std::uint8_t> present = {1, 1};
    const CsvTimes times{StartSeconds(c.start), c.digits, offsets, present};
    EXPECT_EQ(Rows(log, 1, 2, columns, {true, c.comma, true, c.rate}, &times), c.row)
        << c.start.year;
  }
  // An offset past 64 bits leaves the field empty; without a rate there is no time at all.
  const std::vector<std::int64_t> offsets = {0, 0};
  const std::vector<std::uint8_t> absent = {1, 0};
  const CsvTimes far{0, 0, offsets, absent};
  // The zero in `absent` empties the field although the offset itself is a valid 0; the separators
  // around it remain.
  EXPECT_EQ(Rows(log, 1, 2, columns, {true, false, true, 0.001}, &far), "1,1000,,24\n");
  EXPECT_EQ(Rows(log, 1, 2, columns, {true, false, true, 0.0}, &far), "1,24\n");
}

TEST(CsvRows, MoreColumnsThanARecordHolds) {
  // A column named twice makes 25 fields, more than a record's 24 values.
  std::vector<CsvColumn> columns = AllColumns(0);
  // Beyond 24 columns WriteCsvRows sets `fast` to 0 and looks up every column's place again for
  // each row, so this case runs its second loop. The repeated column gives 2 x 24 + 3 = 51.
  columns.push_back({0, 3, 0});
  std::string expected = "2";
  for (int value = 0; value < 24; ++value) {
    expected += "," + std::to_string(48 + value);
  }
  expected += ",51\n";
  EXPECT_EQ(Rows(PositionLog(), 2, 3, columns, {true, false, true, 0.0}), expected);
}

TEST(CsvRows, HeaderNamesEachColumnByItsModulesOwnNumber) {
  const std::vector<CsvColumn> columns = {{0, 0, 7}, {0, 11, 7}, {1, 2, 8}};
  EXPECT_EQ(CsvHeader(columns, {}), "sample,module7_ch0,module7_ch11,module8_ch2\n");
  EXPECT_EQ(CsvHeader(columns, {false, true, true, 50.0}),
            "sample;time_s;module7_ch0;module7_ch11;module8_ch2\n");
  EXPECT_EQ(CsvHeader(columns, {false, false, false, 0.0}), "");
  EXPECT_EQ(CsvHeader(columns, {false, false, true, 50.0}, true),
            "sample,time_s,time,module7_ch0,module7_ch11,module8_ch2\n");
  // wallClock alone adds nothing: the header names `time` only after time_s, which needs a rate,
  // just as the rows do.
  EXPECT_EQ(CsvHeader(columns, {}, true), "sample,module7_ch0,module7_ch11,module8_ch2\n");
  const std::vector<CsvColumn> second = {{1, 5, 65536}};
  EXPECT_EQ(CsvHeader(second, {}), "sample,module65536_ch5\n");
}

TEST(CsvRows, TheWidestRowsStayWithinTheirRoom) {
  // Counts of 65,535 give the widest texts; a tiny rate gives the widest times.
  const std::string log = MakeLog(kLogSamples, [](int, int) { return std::uint16_t{65535}; });
  // and nine fraction digits the widest wall-clock times.
  const std::vector<std::int64_t> offsets(kLogSamples, 999999999);
  const std::vector<std::uint8_t> present(kLogSamples, 1);
  const CsvTimes times{StartSeconds({2014, 3, 2, 10, 39, 51}), 9, offsets, present};
  // 59,997 / 1e-300 is about 6 x 10^304, which takes 305 digits in fixed notation. The offset of
  // 999,999,999 ticks stays below one second, so the clock still shows second 51.
  const std::string rows =
      Rows(log, kLogSamples - 3, kLogSamples, AllColumns(0), {false, true, true, 1e-300}, &times);
  EXPECT_EQ(rows.substr(0, 6), "59997;");
  EXPECT_NE(rows.find(";2014-03-02T10:39:51,999999999;8001,83;8001,83"), std::string::npos);
}

}  // namespace
