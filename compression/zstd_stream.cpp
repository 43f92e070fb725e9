#include "compression/zstd_stream.h"

#include <zstd.h>

#include <new>

struct ZstdStream {
  ZSTD_CCtx* context = nullptr;
  int level = 0;
};

void ZstdStreamFree::operator()(ZstdStream* stream) const {
  ZSTD_freeCCtx(stream->context);
  delete stream;
}

bool ZstdAvailable() {
  return true;
}

ZstdStreamPtr MakeZstdStream(int level, bool checksum) {
  ZSTD_CCtx* context = ZSTD_createCCtx();
  if (context == nullptr) {
    return nullptr;
  }
  if (ZSTD_isError(ZSTD_CCtx_setParameter(context, ZSTD_c_compressionLevel, level)) != 0 ||
      ZSTD_isError(ZSTD_CCtx_setParameter(context, ZSTD_c_checksumFlag, checksum ? 1 : 0)) != 0) {
    ZSTD_freeCCtx(context);
    return nullptr;
  }
  auto* made = new (std::nothrow) ZstdStream{context, level};
  if (made == nullptr) {
    ZSTD_freeCCtx(context);
  }
  return ZstdStreamPtr(made);
}

bool ZstdStep(ZstdStream& stream, std::string_view input, bool finish, std::span<char> buffer,
              const CompressedSink& sink, std::string& reason) {
  ZSTD_inBuffer in{input.data(), input.size(), 0};
  for (;;) {
    ZSTD_outBuffer out{buffer.data(), buffer.size(), 0};
    const std::size_t left =
        ZSTD_compressStream2(stream.context, &out, &in, finish ? ZSTD_e_end : ZSTD_e_continue);
    if (ZSTD_isError(left) != 0) {
      ZSTD_CCtx_reset(stream.context, ZSTD_reset_session_only);
      reason = std::string("zstd: ") + ZSTD_getErrorName(left);
      return false;
    }
    if (out.pos != 0 && !sink(std::string_view(buffer.data(), out.pos), reason)) {
      ZSTD_CCtx_reset(stream.context, ZSTD_reset_session_only);
      return false;
    }
    // Without finish, all input taken is enough; with it, the frame must be flushed whole.
    if (finish ? left == 0 : in.pos == in.size) {
      return true;
    }
  }
}

bool ZstdWhole(ZstdStream& stream, std::span<const std::uint8_t> input,
               std::vector<std::uint8_t>& out) {
  const std::size_t at = out.size();
  out.resize(at + ZSTD_compressBound(input.size()));
  // The simple call takes its level alone and leaves the stepped frames' parameters as they are.
  const std::size_t size = ZSTD_compressCCtx(stream.context, out.data() + at, out.size() - at,
                                             input.data(), input.size(), stream.level);
  // It leaves its input's size pledged, which a stepped frame after it would be held to.
  ZSTD_CCtx_reset(stream.context, ZSTD_reset_session_only);
  if (ZSTD_isError(size) != 0) {
    out.resize(at);
    return false;
  }
  out.resize(at + size);
  return true;
}
