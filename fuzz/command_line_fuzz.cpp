// Feeds arbitrary bytes to the command line's parser, as arguments split at zero bytes, and to the
// reader of --files-from lists, in chunks whose sizes the bytes choose. The parser must say either
// what to run or what to print with its exit status, and a usage message must stay three lines
// whatever an argument holds; the list's lines must be those a plain split here finds, also when
// only the start of a long line is held.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "batch/list_lines.h"
#include "cli/command_line.h"
#include "fuzz/fuzz_check.h"

namespace {

void CheckParse(std::string_view bytes) {
  std::vector<std::string> arguments;
  std::size_t at = 0;
  while (at <= bytes.size()) {
    const std::size_t end = std::min(bytes.find('\0', at), bytes.size());
    arguments.emplace_back(bytes.substr(at, end - at));
    at = end + 1;
  }
  const ParsedCommandLine parsed = ParseCommandLine(arguments);
  if (parsed.run) {
    FUZZ_CHECK(parsed.standardOutput.empty() && parsed.standardError.empty());
    return;
  }
  FUZZ_CHECK(parsed.exitStatus == 0 || parsed.exitStatus == 2);
  if (parsed.exitStatus == 0) {
    FUZZ_CHECK(!parsed.standardOutput.empty() && parsed.standardError.empty());
    return;
  }
  FUZZ_CHECK(parsed.standardOutput.empty());
  FUZZ_CHECK(parsed.standardError.rfind("tezconv: ", 0) == 0);
  std::size_t lines = 0;
  for (const char c : parsed.standardError) {
    FUZZ_CHECK(c == '\n' || static_cast<unsigned char>(c) >= 0x20);
    lines += c == '\n' ? 1 : 0;
  }
  FUZZ_CHECK(lines == 3 && parsed.standardError.back() == '\n');
}

// The lines of a list as a plain split at line feeds finds them, each held to `holdMax` bytes with
// its length after a line cut short.
std::vector<std::string> PlainLines(std::string_view bytes, std::size_t holdMax) {
  std::vector<std::string> lines;
  std::size_t number = 0;
  std::size_t at = 0;
  while (at < bytes.size()) {
    const std::size_t end = std::min(bytes.find('\n', at), bytes.size());
    std::string line(bytes.substr(at, end - at));
    at = end + 1;
    ++number;
    if (!line.empty() && line.back() == '\r') {
      line.pop_back();
    }
    if (number == 1 && line.rfind("\xEF\xBB\xBF", 0) == 0) {
      line.erase(0, 3);
    }
    if (line.size() > holdMax) {
      lines.push_back(std::to_string(number) + ":" + line.substr(0, holdMax) + "/" +
                      std::to_string(line.size()));
    } else if (!line.empty()) {
      lines.push_back(std::to_string(number) + ":" + line);
    }
  }
  return lines;
}

void CheckListLines(std::string_view bytes, std::size_t holdMax) {
  std::vector<std::string> lines;
  const auto onLine = [&lines](const ListLine& line) {
    lines.push_back(std::to_string(line.number) + ":" + std::string(line.text) +
                    (line.text.size() == line.length ? "" : "/" + std::to_string(line.length)));
  };
  ListLines state;
  state.holdMax = holdMax;
  std::size_t at = 0;
  for (std::size_t i = 0; at < bytes.size(); ++i) {
    // Chunk sizes 1-16 from the bytes themselves, so the fuzzer explores the seams.
    const std::size_t chunk = 1 + static_cast<unsigned char>(bytes[i % bytes.size()]) % 16;
    SplitListChunk(state, bytes.substr(at, chunk), onLine);
    at += chunk;
  }
  FinishListLines(state, onLine);
  FUZZ_CHECK(lines == PlainLines(bytes, holdMax));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  CheckParse(bytes);
  CheckListLines(bytes, SIZE_MAX);
  // A hold of 0-7 bytes, so that lines longer than it are common.
  CheckListLines(bytes, size % 8);
  return 0;
}
