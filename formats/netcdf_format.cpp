#include "formats/netcdf_format.h"

#include <mutex>
#include <new>

#include "batch/output_names.h"
#include "formats/netcdf/netcdf_log.h"
#include "platform/native_text.h"
#include "text/utf8_text.h"

namespace {

// Deflate's fastest level: by measure, levels 2 and 3 make the sample log's file 3 % smaller in
// about the same time, 4 to 9 at most 11 % for 1.3 to 5 times the time.
constexpr int kDeflateLevel = 1;

struct NetcdfShared : FormatCallState {
  NetcdfLibrary library;
  // libnetcdf is not thread-safe: every worker's calls into it go through this.
  mutable std::mutex lock;
  NetcdfCompression compression;
};

struct NetcdfScratch : FormatWorkerState {
  NetcdfColumns columns;
  NetcdfDataset dataset;
  NetcdfChunkBuffers chunks;
};

}  // namespace

const char* NetcdfUnavailable() {
  NetcdfLibrary library;
  if (!LoadNetcdfLibrary(library).empty()) {
    return "the netcdf format needs libnetcdf (" TEZ_NETCDF_SONAME "), which cannot be loaded";
  }
  return nullptr;
}

std::string NetcdfCompressions() {
  return "zlib|none";
}

std::size_t NetcdfOutputsMax(const FormatSettings&) {
  return 1;
}

void NameNetcdfOutputs(const FormatSettings&, const TezString& logName, std::uint16_t,
                       std::vector<TezString>& names) {
  names.clear();
  names.push_back(NameWithExtension(logName, kNetcdfExtension));
}

bool PrepareNetcdfCall(FormatCall& call) {
  try {
    auto shared = std::make_unique<NetcdfShared>();
    // Found loadable when the command line was checked.
    if (!LoadNetcdfLibrary(shared->library).empty()) {
      return false;
    }
    shared->compression.level = call.settings.compression == "none" ? 0 : kDeflateLevel;
    call.shared = std::move(shared);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

bool PrepareNetcdfScratch(const FormatCall& call, FormatScratch& scratch) {
  try {
    auto own = std::make_unique<NetcdfScratch>();
    if (!PrepareNetcdfColumns(call.settings.raw, call.settings.rate > 0.0, own->columns)) {
      return false;
    }
    scratch.own = std::move(own);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

bool WriteNetcdfOutput(const FormatCall& call, FormatScratch& scratch, const LogToWrite& log,
                       std::size_t, OutputSink& sink, std::string& reason) {
  const auto& shared = SharedOf<NetcdfShared>(call);
  auto& own = OwnOf<NetcdfScratch>(scratch);
  NetcdfLogFacts facts;
  // The description's names and attributes are small strings: a want of memory for them is the
  // log's failure.
  try {
    // Attributes are text that readers decode as UTF-8, as Parquet's metadata is.
    facts.logName = Utf8Replaced(NameBytes(log.name));
    facts.firstModule = log.id;
    facts.start = log.start;
    facts.samples = log.samples;
    facts.complete = log.complete;
    facts.raw = call.settings.raw;
    facts.rate = call.settings.rate;
    facts.names = call.settings.names;
    facts.source = "tezconv " TEZCONV_VERSION;
    facts.compression = shared.compression;
    DescribeNetcdfLog(log.columns, facts, own.columns, own.dataset);
  } catch (const std::bad_alloc&) {
    reason = "no memory for its NetCDF description";
    return false;
  }
  const std::intptr_t output = SinkHandle(sink, reason);
  if (output < 0) {
    return false;
  }
  // libnetcdf writes the output itself.
  return WriteNetcdfFile(
      shared.library, own.dataset, static_cast<int>(output), shared.lock,
      [&](std::size_t variable) {
        FillNetcdfVariable(log.bytes.data(), log.columns, facts, variable, own.columns);
      },
      own.chunks, reason);
}
