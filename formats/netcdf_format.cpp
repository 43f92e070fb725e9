#include "formats/netcdf_format.h"

#include <mutex>
#include <new>

#include "batch/output_names.h"
#include "formats/netcdf/netcdf_log.h"
#include "formats/netcdf/scratch_file.h"
#include "platform/native_text.h"

namespace {

// Deflate's fastest level: by measure, levels 2 and 3 make the sample log's file 3 % smaller in
// about the same time, 4 to 9 at most 11 % for 1.3 to 5 times the time, all of it under the lock.
constexpr int kDeflateLevel = 1;

// The file is read back from its scratch this much at a time.
constexpr std::size_t kCopyBytes = 256 << 10;

struct NetcdfShared : FormatCallState {
  NetcdfLibrary library;
  // libnetcdf is not thread-safe: every worker's calls into it go through this.
  mutable std::mutex lock;
  NetcdfCompression compression;
};

struct NetcdfScratch : FormatWorkerState {
  NetcdfColumns columns;
  NetcdfDataset dataset;
  std::string copy;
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
    if (!PrepareNetcdfColumns(call.settings.columns.size(), call.settings.raw,
                              call.settings.rate > 0.0, own->columns)) {
      return false;
    }
    own->copy.resize(kCopyBytes);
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
  // The description's names and attributes are small strings: a want of memory for them is the
  // log's failure.
  try {
    NetcdfLogFacts facts;
    facts.logName = NameBytes(log.name);
    facts.firstModule = log.id;
    facts.start = log.start;
    facts.samples = log.samples;
    facts.complete = log.size == kLogBytes;
    facts.raw = call.settings.raw;
    facts.rate = call.settings.rate;
    facts.names = call.settings.names;
    facts.source = "tezconv " TEZCONV_VERSION;
    facts.compression = shared.compression;
    DescribeNetcdfLog(log.bytes.data(), log.columns, facts, own.columns, own.dataset);
  } catch (const std::bad_alloc&) {
    reason = "no memory for its NetCDF description";
    return false;
  }
  // libnetcdf writes to a path; the file takes its place among the outputs through the sink.
  ScratchFile file;
  if (!OpenScratchFile(file, reason)) {
    return false;
  }
  const bool written =
      WriteNetcdfFile(shared.library, own.dataset, file.path, shared.lock, reason) &&
      ReadScratchFile(
          file, own.copy,
          [&sink](std::string_view bytes, std::string& why) {
            return AppendToSink(sink, bytes, why);
          },
          reason);
  RemoveScratchFile(file);
  return written;
}
