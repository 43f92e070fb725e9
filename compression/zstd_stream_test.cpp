#include "compression/zstd_stream.h"

#include <gtest/gtest.h>
#include <zstd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "compression/stream_test_support.h"

namespace {

// libzstd's own reading of frames one after another, as zstd -dc reads them.
std::string Unzstd(const std::string& compressed) {
  ZSTD_DCtx* context = ZSTD_createDCtx();
  ZSTD_inBuffer in{compressed.data(), compressed.size(), 0};
  std::string out;
  std::vector<char> buffer(4096);
  std::size_t left = 0;
  do {
    ZSTD_outBuffer to{buffer.data(), buffer.size(), 0};
    left = ZSTD_decompressStream(context, &to, &in);
    if (ZSTD_isError(left) != 0) {
      ADD_FAILURE() << ZSTD_getErrorName(left);
      break;
    }
    out.append(buffer.data(), to.pos);
  } while (in.pos < in.size || left != 0);
  ZSTD_freeDCtx(context);
  return out;
}

std::span<const std::uint8_t> BytesOf(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

TEST(ZstdStream, FramesInStepsAndWholeOnOneContextReadBackByLibzstd) {
  ASSERT_TRUE(ZstdAvailable());
  const ZstdStreamPtr zstd = MakeZstdStream(3, true);
  ASSERT_NE(zstd, nullptr);
  std::string out;
  const CompressedSink sink = AppendingTo(out);
  std::vector<char> buffer(64);
  std::string reason;
  std::string expected;
  for (const std::size_t step : {std::size_t{1}, std::size_t{4093}, std::size_t{1} << 20}) {
    SCOPED_TRACE(step);
    const std::string text = Rows(step == 1 ? 200 : 20000);
    const std::size_t begun = out.size();
    for (std::size_t at = 0; at < text.size(); at += step) {
      const std::string_view piece = std::string_view(text).substr(at, step);
      ASSERT_TRUE(ZstdStep(*zstd, piece, at + step >= text.size(), buffer, sink, reason)) << reason;
    }
    // A stepped frame has its checksum as asked, and its size only when one step held it all.
    ASSERT_GT(out.size(), begun + 4);
    // The frame header's descriptor follows the 4-byte magic number; bit 2 is the checksum's.
    EXPECT_NE(static_cast<unsigned char>(out[begun + 4]) & 0x04U, 0U);
    EXPECT_EQ(ZSTD_getFrameContentSize(out.data() + begun, out.size() - begun),
              step >= text.size() ? text.size() : ZSTD_CONTENTSIZE_UNKNOWN);
    // A whole frame goes after what its output holds, its size in its header.
    std::vector<std::uint8_t> whole = {'x'};
    ASSERT_TRUE(ZstdWhole(*zstd, BytesOf(text), whole));
    ASSERT_EQ(whole.front(), 'x');
    EXPECT_EQ(ZSTD_getFrameContentSize(whole.data() + 1, whole.size() - 1), text.size());
    out.append(whole.begin() + 1, whole.end());
    expected += text + text;
  }
  EXPECT_EQ(Unzstd(out), expected);
}

TEST(ZstdStream, ASinkThatFailsEndsTheFrameAndTheNextIsWhole) {
  const ZstdStreamPtr zstd = MakeZstdStream(1, false);
  ASSERT_NE(zstd, nullptr);
  const std::string text = Rows(20000);
  std::vector<char> buffer(256);
  std::string reason;
  EXPECT_FALSE(ZstdStep(*zstd, text, true, buffer, DiskFull(), reason));
  EXPECT_EQ(reason, "no space left on device");
  std::string out;
  ASSERT_TRUE(ZstdStep(*zstd, "next\n", true, buffer, AppendingTo(out), reason)) << reason;
  EXPECT_EQ(Unzstd(out), "next\n");
}

}  // namespace
