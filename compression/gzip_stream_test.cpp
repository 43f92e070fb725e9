/*
 * Checks that one stream yields members zlib itself reads back, whether fed in steps, given whole,
 * or used again after a sink refused. Gunzip inflates the joined members and the tests compare its
 * text with what went in; the last test looks at the header bytes instead.
 */
#include "compression/gzip_stream.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "compression/stream_test_support.h"

namespace {

// zlib's own reading of gzip members one after another, as zcat reads them.
std::string Gunzip(const std::string& compressed) {
  z_stream stream{};
  EXPECT_EQ(inflateInit2(&stream, 15 + 16), Z_OK);
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
  stream.avail_in = static_cast<uInt>(compressed.size());
  std::string out;
  std::vector<char> buffer(4096);
  int status = Z_OK;
  // Z_STREAM_END with input left means another member follows, and inflateReset keeps next_in
  // where it stands. Truncated input ends the loop with another status, which the check below
  // reports.
  while (status == Z_OK || (status == Z_STREAM_END && stream.avail_in != 0)) {
    if (status == Z_STREAM_END) {
      inflateReset(&stream);
    }
    stream.next_out = reinterpret_cast<Bytef*>(buffer.data());
    stream.avail_out = static_cast<uInt>(buffer.size());
    status = inflate(&stream, Z_NO_FLUSH);
    out.append(buffer.data(), buffer.size() - stream.avail_out);
  }
  EXPECT_EQ(status, Z_STREAM_END);
  inflateEnd(&stream);
  return out;
}

TEST(GzipStream, MembersInStepsAndWholeOnOneStreamReadBackByZlib) {
  const GzipStreamPtr gzip = MakeGzipStream(6, GzipHeader::kNoSystem);
  ASSERT_NE(gzip, nullptr);
  std::string out;
  const CompressedSink sink = AppendingTo(out);
  // Far smaller than the output, so that a step must empty the buffer through the sink many times.
  std::vector<char> buffer(64);
  std::string reason;
  std::string expected;
  // Members in steps of every size, each after a whole one, whose bytes go after what `out` holds.
  for (const std::size_t step : {std::size_t{1}, std::size_t{4093}, std::size_t{1} << 20}) {
    SCOPED_TRACE(step);
    // One call a byte is slow, hence fewer rows. At 20000 rows of at most 16 bytes the text stays
    // under 320000 bytes, so the step of 1048576 gives it all in one finishing call.
    const std::string text = Rows(step == 1 ? 200 : 20000);
    for (std::size_t at = 0; at < text.size(); at += step) {
      const std::string_view piece = std::string_view(text).substr(at, step);
      ASSERT_TRUE(GzipStep(*gzip, piece, at + step >= text.size(), buffer, sink, reason)) << reason;
    }
    // The 'x' shows that GzipWhole appends; it is skipped below, so that `out` holds nothing but
    // members.
    std::vector<std::uint8_t> whole = {'x'};
    ASSERT_TRUE(GzipWhole(
        *gzip, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), whole));
    ASSERT_EQ(whole.front(), 'x');
    out.append(whole.begin() + 1, whole.end());
    expected += text + text;
  }
  EXPECT_EQ(Gunzip(out), expected);
}

TEST(GzipStream, ASinkThatFailsEndsTheMemberAndTheNextIsWhole) {
  const GzipStreamPtr gzip = MakeGzipStream(1, GzipHeader::kThisSystem);
  ASSERT_NE(gzip, nullptr);
  const std::string text = Rows(20000);
  std::vector<char> buffer(256);
  std::string reason;
  // The compressed rows far exceed 256 bytes, so the sink refuses while the member is still under
  // way.
  EXPECT_FALSE(GzipStep(*gzip, text, true, buffer, DiskFull(), reason));
  EXPECT_EQ(reason, "no space left on device");
  // Bytes left over from the abandoned member would land here and spoil what Gunzip reads.
  std::string out;
  ASSERT_TRUE(GzipStep(*gzip, "next\n", true, buffer, AppendingTo(out), reason)) << reason;
  EXPECT_EQ(Gunzip(out), "next\n");
}

TEST(GzipStream, AHeaderOfNoSystemIsTheSameFromEveryBuild) {
  const std::uint8_t input[] = {1, 2, 3};
  for (const GzipHeader header : {GzipHeader::kNoSystem, GzipHeader::kThisSystem}) {
    const GzipStreamPtr gzip = MakeGzipStream(6, header);
    ASSERT_NE(gzip, nullptr);
    std::vector<std::uint8_t> member;
    ASSERT_TRUE(GzipWhole(*gzip, input, member));
    ASSERT_GE(member.size(), 10U);
    // Magic, deflate, no flags and no time; the system is the header's tenth byte.
    EXPECT_EQ(std::vector<std::uint8_t>(member.begin(), member.begin() + 8),
              (std::vector<std::uint8_t>{0x1F, 0x8B, 8, 0, 0, 0, 0, 0}));
    // Checked both ways, so zlib's own header must name a system other than 255.
    EXPECT_EQ(member[9] == 255, header == GzipHeader::kNoSystem);
  }
}

}  // namespace
