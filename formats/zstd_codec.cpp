#include <zstd.h>

#include <new>

#include "formats/codec_steps.h"

namespace {

// Level 1, measured on this program's CSV files: gzip -6's size in a tenth of its time; the
// levels above it are slower for a percent or two less, the negative ones no faster here.
constexpr int kZstdLevel = 1;

}  // namespace

struct ZstdCodec {
  ZSTD_CCtx* context = nullptr;
};

bool ZstdAvailable() {
  return true;
}

ZstdCodec* MakeZstdCodec() {
  ZSTD_CCtx* context = ZSTD_createCCtx();
  if (context == nullptr) {
    return nullptr;
  }
  // The checksum is what the zstd program writes too: a frame cut short or damaged is told.
  if (ZSTD_isError(ZSTD_CCtx_setParameter(context, ZSTD_c_compressionLevel, kZstdLevel)) != 0 ||
      ZSTD_isError(ZSTD_CCtx_setParameter(context, ZSTD_c_checksumFlag, 1)) != 0) {
    ZSTD_freeCCtx(context);
    return nullptr;
  }
  auto* codec = new (std::nothrow) ZstdCodec{context};
  if (codec == nullptr) {
    ZSTD_freeCCtx(context);
  }
  return codec;
}

void FreeZstdCodec(ZstdCodec* codec) {
  if (codec != nullptr) {
    ZSTD_freeCCtx(codec->context);
    delete codec;
  }
}

bool ZstdStep(ZstdCodec& codec, std::string_view input, bool finish, std::span<char> buffer,
              const CompressedSink& sink, std::string& reason) {
  ZSTD_inBuffer in{input.data(), input.size(), 0};
  for (;;) {
    ZSTD_outBuffer out{buffer.data(), buffer.size(), 0};
    const std::size_t left =
        ZSTD_compressStream2(codec.context, &out, &in, finish ? ZSTD_e_end : ZSTD_e_continue);
    if (ZSTD_isError(left) != 0) {
      ZSTD_CCtx_reset(codec.context, ZSTD_reset_session_only);
      reason = std::string("zstd: ") + ZSTD_getErrorName(left);
      return false;
    }
    if (out.pos != 0 && !sink(std::string_view(buffer.data(), out.pos), reason)) {
      ZSTD_CCtx_reset(codec.context, ZSTD_reset_session_only);
      return false;
    }
    // Without finish, all input taken is enough; with it, the frame must be flushed whole.
    if (finish ? left == 0 : in.pos == in.size) {
      return true;
    }
  }
}
