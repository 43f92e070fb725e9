/*
 * Pins down what the format table tells the user: names, help texts, output names and usage
 * errors, compared word for word. It also holds the table's rows to rules that the code relies on,
 * and reads the man page and the command-line document from the source tree to see that they list
 * the same formats. Some expected texts depend on the codecs of the build, so they hold where zstd
 * and the listed Parquet codecs are present.
 */
#include "formats/format_table.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "formats/compressed_stream.h"

namespace {

// A file that cannot be opened gives "", so the searches in it fail as ordinary checks. Binary
// mode keeps the bytes as they are on disk.
std::string SourceFile(const char* name) {
  std::ifstream in(std::filesystem::path(TEZCONV_SOURCE_DIR) / name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(FormatTable, NamesAndHelpFromTheRows) {
  EXPECT_EQ(FormatNames(), "csv|slots|parquet|netcdf");
  EXPECT_EQ(FormatHelp(),
            "csv: a table of the samples; slots: the dialogue's two files per channel; parquet: "
            "typed, compressed columns; netcdf: NetCDF-4 files with CF conventions");
  EXPECT_STREQ(OutputFormats().front().name, "csv");
  // Compares addresses, not contents: the lookup must return the table's own row and not a copy.
  // This also fixes slots as the second row.
  EXPECT_EQ(FindOutputFormat("slots"), &OutputFormats()[1]);
  EXPECT_EQ(FindOutputFormat("xml"), nullptr);
  // This build's: zstd is there.
  EXPECT_EQ(
      FormatTimeColumnsHelp(),
      "CSV: time_s, and time for a start in the name; Parquet: time_s and time; NetCDF: time");
  // Covers the three kinds of part in this text: the leading format with its compressed endings,
  // the formats named by extension, and the one that describes its outputs itself.
  EXPECT_EQ(FormatOutputsHelp(),
            "DIR/<log name without its extension>.csv (.csv.gz, .csv.zst with --compress; "
            ".parquet for parquet, .nc for netcdf), or for slots module<M>_ch<C>_eng_<log name> "
            "and module<M>_ch<C>_raw_<log name> per channel, M the module's own number");
  EXPECT_EQ(CompressedOutputsHelp(), "<name>.csv.gz or <name>.csv.zst");
  EXPECT_EQ(CompressionNames(), "gzip|zstd");
  EXPECT_EQ(DatasetFormatNames("|"), "parquet|netcdf");
  EXPECT_EQ(DatasetFormatNames(" or "), "parquet or netcdf");
  EXPECT_EQ(DatasetEndingsHelp(), ".parquet (or .nc)");
}

TEST(FormatTable, AFormatOfOneOutputNamesItWithTheExtensionOfItsRow) {
  FormatSettings settings;
  settings.columns = {{0, 3}};
  const TezString log = {'v', 'e', 'm', 'o', '0', '0', '_', 'x', '.', 't', 'x', 't'};
  for (const OutputFormat& format : OutputFormats()) {
    SCOPED_TRACE(format.name);
    // Comparing the two null tests for inequality demands that exactly one of the pointers is set.
    // FormatOutputsHelp depends on this when it appends outputsHelp.
    EXPECT_NE(format.extension == nullptr, format.outputsHelp == nullptr);
    // A dataset holds one file a log, with its time and its values as convert's.
    if (format.dataset) {
      EXPECT_NE(format.extension, nullptr);
      // Masking with both bits and comparing with both requires the two together; a row with
      // kRawOption alone would leave just that bit and fail.
      EXPECT_EQ(format.options & (kRawOption | kRateOption), kRawOption | kRateOption);
    }
    const bool unavailable = UnavailableReason(format) != nullptr;
    // Formats without an extension name their outputs by other rules, and one this build cannot
    // write is not asked for names. The checks on the row itself have run by then.
    if (format.extension == nullptr || unavailable) {
      continue;
    }
    std::vector<TezString> names;
    format.nameOutputs(settings, log, 0, names);
    ASSERT_EQ(names.size(), 1U);
    TezString expected = {'v', 'e', 'm', 'o', '0', '0', '_', 'x', '.'};
    // Adds the extension up to its terminating zero, so for csv the expected name is
    // "vemo00_x.csv": the log's own ".txt" is replaced, not kept.
    for (const char* c = format.extension; *c != 0; ++c) {
      expected += static_cast<TezChar>(*c);
    }
    EXPECT_EQ(names[0], expected);
  }
}

TEST(FormatTable, TheManPageAndTheDocsListEveryFormat) {
  // The man page's -f line and the command-line document's help both list the table's formats.
  std::string manList;
  for (const OutputFormat& format : OutputFormats()) {
    // Builds the list in the man page's markup, where \fB begins bold and \fP returns to the font
    // before: \fBcsv\fP|\fBslots\fP and so on, in table order.
    manList += (manList.empty() ? "" : "|") + std::string("\\fB") + format.name + "\\fP";
  }
  EXPECT_NE(SourceFile("docs/tezconv.1").find(".BR \\-f \", \" \\-\\-format \" " + manList + "\""),
            std::string::npos)
      << manList;
  const std::string docs = SourceFile("docs/command-line.md");
  // The names must stand in the document joined as FormatNames gives them, so a change in row
  // order needs an edit there as well.
  EXPECT_NE(docs.find("-f,--format " + FormatNames()), std::string::npos);
  for (const OutputFormat& format : OutputFormats()) {
    SCOPED_TRACE(format.name);
    // Being in the joined list is not enough: every format must also appear by itself as a quoted
    // -f option.
    EXPECT_NE(docs.find("`-f " + std::string(format.name) + "`"), std::string::npos);
  }
}

TEST(FormatTable, AnOptionOfOtherFormatsIsNamed) {
  const OutputFormat& csv = *FindOutputFormat("csv");
  const OutputFormat& slots = *FindOutputFormat("slots");
  const OutputFormat& parquet = *FindOutputFormat("parquet");
  const OutputFormat& netcdf = *FindOutputFormat("netcdf");
  EXPECT_EQ(FormatOptionProblem(csv, kRawOption | kRateOption | kNoHeaderOption), "");
  // With no options given there is nothing to refuse, even for a format that takes none.
  EXPECT_EQ(FormatOptionProblem(slots, 0), "");
  EXPECT_EQ(FormatOptionProblem(parquet, kRawOption | kRateOption | kCompressionOption), "");
  EXPECT_EQ(FormatOptionProblem(netcdf, kRawOption | kRateOption | kCompressionOption), "");
  const struct {
    const OutputFormat& format;
    unsigned given;
    const char* problem;
  } cases[] = {
      {slots, kRawOption, "--raw applies to the csv, parquet and netcdf formats only"},
      {slots, kRateOption | kNoHeaderOption,
       "--rate applies to the csv, parquet and netcdf formats only"},
      {slots, kDecimalCommaOption, "--decimal-comma applies to the csv format only"},
      {slots, kNoHeaderOption, "--no-header applies to the csv format only"},
      {parquet, kRawOption | kDecimalCommaOption, "--decimal-comma applies to the csv format only"},
      {parquet, kNoHeaderOption, "--no-header applies to the csv format only"},
      {netcdf, kNoHeaderOption, "--no-header applies to the csv format only"},
      {csv, kCompressionOption, "--compression applies to the parquet and netcdf formats only"},
      {slots, kCompressionOption, "--compression applies to the parquet and netcdf formats only"},
  };
  // The cases with two options show which is reported: slots refuses both and names --rate, the
  // earlier in the flag table, while parquet takes --raw and so names --decimal-comma.
  for (const auto& c : cases) {
    EXPECT_EQ(FormatOptionProblem(c.format, c.given), c.problem);
  }
}

TEST(FormatTable, EachFormatItsOwnCodecs) {
  const OutputFormat& netcdf = *FindOutputFormat("netcdf");
  const OutputFormat& parquet = *FindOutputFormat("parquet");
  // The empty text stands for the option not being given.
  for (const char* good : {"", "zlib", "none"}) {
    EXPECT_EQ(CompressionProblem(netcdf, good), "") << good;
  }
  EXPECT_EQ(CompressionProblem(netcdf, "zstd"),
            "--compression: the netcdf format takes zlib or none, not 'zstd'");
  // The joined list is not itself a codec name, so this fails if names are ever matched as parts
  // of the list.
  EXPECT_EQ(CompressionProblem(netcdf, "zlib|none"),
            "--compression: the netcdf format takes zlib or none, not 'zlib|none'");
  // This build's codecs: those of Debian's libraries.
  EXPECT_EQ(CompressionProblem(parquet, "zlib"),
            "--compression: the parquet format takes zstd, snappy, gzip or none, not 'zlib'");
  EXPECT_EQ(CompressionProblem(parquet, ""), "");
  // Slots and csv are missing from this text because their rows have no compressions function;
  // csv's --compress is a separate option.
  EXPECT_EQ(
      FormatCompressionHelp(),
      "parquet: zstd (the default), snappy, gzip or none; netcdf: zlib (the default) or none");
}

}  // namespace
