#include "dialogue/output_files.h"

#include <charconv>

#include "dialogue/run_state.h"
#include "file_access/file_access.h"

namespace {

void AppendDecimal(TezString& text, unsigned value) {
  char digits[10];
  text.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}

void AppendAscii(TezString& text, std::string_view ascii) {
  for (const char c : ascii) {
    text.push_back(static_cast<TezChar>(c));
  }
}

}  // namespace

TezString OutputFileName(std::string_view kind, std::uint16_t id, std::uint16_t channel,
                         const TezString& logName) {
  TezString name;
  AppendAscii(name, "module");
  AppendDecimal(name, id);
  AppendAscii(name, "_ch");
  AppendDecimal(name, channel);
  AppendAscii(name, "_");
  AppendAscii(name, kind);
  AppendAscii(name, "_");
  name += logName;
  return name;
}

TextFileWrite WriteTextFile(const TezString& name, const char* text, std::uint32_t size,
                            std::uint32_t blockBytes) {
  TezFileHandle file = TezFile_Open(name.c_str(), 0, 1);
  if (file == nullptr) {
    return TextFileWrite::kNotCreated;
  }
  bool failed = false;
  for (std::uint32_t offset = 0; offset < size && !failed; offset += blockBytes) {
    failed = TezFile_WriteString(file, static_cast<std::int32_t>(offset), text + offset,
                                 blockBytes) < blockBytes;
  }
  // A close that fails counts as a failed write too.
  failed = TezFile_Close(file) != 0 || failed;
  return failed ? TextFileWrite::kShort : TextFileWrite::kWhole;
}

TextFileWrite WriteEngFile(const RunParameters& run) {
  return WriteTextFile(OutputFileName("eng", run.id, run.channel, run.logName), engText,
                       kEngTextBytes, kEngBlockBytes);
}

TextFileWrite WriteRawFile(const RunParameters& run) {
  return WriteTextFile(OutputFileName("raw", run.id, run.channel, run.logName), rawText,
                       kRawTextBytes, kRawBlockBytes);
}
