/*
 * Checks the compressed stream against zlib's and zstd's own decompressors. The helpers make
 * repeatable CSV-like text, send it through a compressor in chunks of a given size with a sink
 * that gathers the bytes, and decode the result independently. The tests cover round trips over
 * several outputs of one compressor, the framing bytes of a gzip member and a zstd frame, and
 * recovery after a sink fails. The decoders report bad input as test failures and return what they
 * had decoded, so a broken stream shows up as a failed check and not as an exception.
 */
#include "formats/compressed_stream.h"

#include <gtest/gtest.h>
#include <zlib.h>
#include <zstd.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// Rows as the CSV writer makes them, of values that vary as counts do.
std::string CsvLikeText(std::size_t rows) {
  std::string text = "sample,m0_ch0,m0_ch1\n";
  std::uint32_t noise = 12345;
  for (std::size_t row = 0; row < rows; ++row) {
    // Unsigned arithmetic wraps modulo 2^32, so the sequence is the same in every run. The count
    // comes from the upper half because the low bits of such a generator repeat after few steps.
    noise = noise * 1103515245U + 12345U;
    const unsigned count = (noise >> 16) % 4096;
    // Counts of 0 to 4095 scale to 0 to 500 in integer arithmetic; the digits after the point are
    // just count % 100. A count of 4095 is written as "500.95".
    text += std::to_string(row) + "," + std::to_string(count * 500 / 4095) + "." +
            std::to_string(count % 100) + ",0.00\n";
  }
  return text;
}

std::string Gunzip(const std::string& compressed) {
  z_stream stream{};
  // 15 is the largest window (32 KB), and adding 16 makes zlib accept a gzip wrapper only: a zlib
  // or raw deflate stream fails here instead of passing as gzip.
  EXPECT_EQ(inflateInit2(&stream, 15 + 16), Z_OK);
  std::string out;
  std::vector<char> buffer(1 << 16);
  // zlib declares next_in without const; inflate does not write to its input.
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
  stream.avail_in = static_cast<uInt>(compressed.size());
  int status = Z_OK;
  // Input that is cut short ends the loop too: once no progress is possible inflate returns
  // Z_BUF_ERROR, which the check for Z_STREAM_END then reports.
  while (status == Z_OK) {
    stream.next_out = reinterpret_cast<Bytef*>(buffer.data());
    stream.avail_out = static_cast<uInt>(buffer.size());
    status = inflate(&stream, Z_NO_FLUSH);
    out.append(buffer.data(), buffer.size() - stream.avail_out);
  }
  EXPECT_EQ(status, Z_STREAM_END);
  // inflate stops at the end of the first member, so bytes left over mean a second member or stray
  // data.
  EXPECT_EQ(stream.avail_in, 0U) << "bytes after the gzip member";
  inflateEnd(&stream);
  return out;
}

std::string Unzstd(const std::string& compressed) {
  ZSTD_DCtx* context = ZSTD_createDCtx();
  ZSTD_inBuffer in{compressed.data(), compressed.size(), 0};
  std::string out;
  std::vector<char> buffer(ZSTD_DStreamOutSize());
  // Starts nonzero so that empty input enters the loop and is reported as a cut frame, not taken
  // for an empty output.
  std::size_t left = 1;
  // Zero from ZSTD_decompressStream means a frame is decoded and flushed. Until then the loop runs
  // on even with all input consumed, since decoded bytes may still wait in the context.
  while (in.pos < in.size || left != 0) {
    ZSTD_outBuffer outBuffer{buffer.data(), buffer.size(), 0};
    left = ZSTD_decompressStream(context, &outBuffer, &in);
    if (ZSTD_isError(left) != 0) {
      ADD_FAILURE() << ZSTD_getErrorName(left);
      break;
    }
    out.append(buffer.data(), outBuffer.pos);
    // With no input left, nothing produced and the frame unfinished, another call would change
    // nothing and the loop would not end.
    if (in.pos == in.size && outBuffer.pos == 0 && left != 0) {
      ADD_FAILURE() << "the frame is cut short";
      break;
    }
  }
  ZSTD_freeDCtx(context);
  return out;
}

std::string Decompressed(Compression codec, const std::string& compressed) {
  return codec == Compression::kGzip ? Gunzip(compressed) : Unzstd(compressed);
}

// Compresses `text` in chunks of `chunk` bytes, checking that no handover is larger than the
// stream's buffer, whatever the chunks.
std::string Compressed(Compressor& compressor, const std::string& text, std::size_t chunk) {
  std::string out;
  std::size_t largest = 0;
  const CompressedSink sink = [&](std::string_view bytes, std::string&) {
    largest = std::max(largest, bytes.size());
    out += bytes;
    return true;
  };
  std::string reason;
  // An empty text skips this loop, so FinishCompressedOutput alone must write a valid output of no
  // bytes. substr shortens the last chunk.
  for (std::size_t at = 0; at < text.size(); at += chunk) {
    EXPECT_TRUE(CompressChunk(compressor, std::string_view(text).substr(at, chunk), sink, reason))
        << reason;
  }
  EXPECT_TRUE(FinishCompressedOutput(compressor, sink, reason)) << reason;
  EXPECT_LE(largest, 128U * 1024U);
  return out;
}

const Compression kCodecs[] = {Compression::kGzip, Compression::kZstd};

TEST(CompressedStream, RoundTripsThroughTheCodecsOwnReaders) {
  const std::string large = CsvLikeText(300000);  // some 5 MB, many buffers of output
  const std::string texts[] = {"", "x", CsvLikeText(3), large};
  for (const Compression codec : kCodecs) {
    Compressor compressor;
    ASSERT_TRUE(MakeCompressor(codec, compressor));
    // One compressor, one output after another.
    for (const std::string& text : texts) {
      // 4093 keeps chunk ends off power-of-two boundaries; 1 MiB is larger than the 128 KiB
      // allowed for a handover, so one call must hand over in pieces when much is ready.
      for (const std::size_t chunk : {std::size_t{1}, std::size_t{4093}, std::size_t{1} << 20}) {
        // Byte by byte, the large text would take millions of calls.
        if (chunk == 1 && text.size() > 100000) {
          continue;
        }
        const std::string compressed = Compressed(compressor, text, chunk);
        EXPECT_EQ(Decompressed(codec, compressed), text)
            << CompressionName(codec) << ", " << text.size() << " bytes in chunks of " << chunk;
        // The ratio is checked on the large text alone: for tiny ones the header and trailer
        // outweigh what is saved.
        if (text.size() == large.size()) {
          EXPECT_LT(compressed.size(), text.size() / 2) << CompressionName(codec);
        }
      }
    }
  }
}

TEST(CompressedStream, WritesARealGzipMemberAndZstdFrame) {
  const std::string text = CsvLikeText(1000);
  Compressor gzip;
  ASSERT_TRUE(MakeCompressor(Compression::kGzip, gzip));
  const std::string member = Compressed(gzip, text, 1000);
  // A member has at least a 10-byte header and an 8-byte trailer. This also keeps the reads of the
  // first two and last four bytes in range.
  ASSERT_GE(member.size(), 18U);
  EXPECT_EQ(static_cast<unsigned char>(member[0]), 0x1FU);
  EXPECT_EQ(static_cast<unsigned char>(member[1]), 0x8BU);
  // The trailer's last four bytes are the length modulo 2^32, little-endian.
  std::uint32_t length = 0;
  // Byte i is shifted by 8 * i bits: 0x10, 0x27, 0, 0 give 0x2710, that is 10000.
  for (int i = 0; i < 4; ++i) {
    length |= std::uint32_t{static_cast<unsigned char>(member[member.size() - 4 + i])} << (8 * i);
  }
  EXPECT_EQ(length, text.size());

  Compressor zstd;
  ASSERT_TRUE(MakeCompressor(Compression::kZstd, zstd));
  const std::string frame = Compressed(zstd, text, 1000);
  // The function measures the first frame, so equality with the whole size means that nothing
  // follows it. An error code is a huge number and cannot match.
  EXPECT_EQ(ZSTD_findFrameCompressedSize(frame.data(), frame.size()), frame.size());
  const unsigned long long contentSize = ZSTD_getFrameContentSize(frame.data(), frame.size());
  EXPECT_TRUE(contentSize == ZSTD_CONTENTSIZE_UNKNOWN || contentSize == text.size());
  EXPECT_EQ(CompressionEnding(Compression::kGzip), ".gz");
  EXPECT_EQ(CompressionEnding(Compression::kZstd), ".zst");
}

TEST(CompressedStream, ASinkThatFailsLosesThatOutputOnly) {
  const std::string text = CsvLikeText(200000);
  for (const Compression codec : kCodecs) {
    Compressor compressor;
    ASSERT_TRUE(MakeCompressor(codec, compressor));
    int handovers = 0;
    const CompressedSink failing = [&](std::string_view, std::string& reason) {
      // The first handover succeeds, so the failure comes in the middle of an output that has
      // already given bytes away.
      if (++handovers == 2) {
        reason = "no space left on device";
        return false;
      }
      return true;
    };
    std::string reason;
    bool failed = false;
    for (std::size_t at = 0; at < text.size() && !failed; at += 65536) {
      failed =
          !CompressChunk(compressor, std::string_view(text).substr(at, 65536), failing, reason);
    }
    // After a failed chunk the output is already lost and must not be finished: the call would end
    // a new, empty output. If the chunks drew fewer than two handovers, the finish has to meet the
    // failure.
    failed = failed || !FinishCompressedOutput(compressor, failing, reason);
    EXPECT_TRUE(failed) << CompressionName(codec);
    EXPECT_EQ(reason, "no space left on device");
    // The next output is whole, as if the failed one had never begun.
    EXPECT_EQ(Decompressed(codec, Compressed(compressor, "next\n", 5)), "next\n")
        << CompressionName(codec);
  }
}

}  // namespace
