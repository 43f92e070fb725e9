/*
 * Builds an output's name from its log's, and the message for an output that failed, keeping paths
 * in the platform's own characters until the message is made.
 */
#include "batch/output_names.h"

#include <filesystem>
#include <string>

#include "platform/native_text.h"
#include "text/message_text.h"

namespace {

void AppendAscii(TezString& text, std::string_view ascii) {
  for (const char c : ascii) {
    // The cast widens each char where paths use wide characters, as on Windows; it suits ASCII
    // only.
    text.push_back(static_cast<TezChar>(c));
  }
}

}  // namespace

TezString NameWithExtension(const TezString& logName, std::string_view extension) {
  // Only the last extension goes: `a.tar.gz` gives `a.tar`.
  TezString name = std::filesystem::path(logName).stem().native();
  AppendAscii(name, ".");
  AppendAscii(name, extension);
  return name;
}

std::string OutputFailure(std::string_view what, const TezString& directory, const TezString& name,
                          std::string_view reason) {
  const bool working = directory.empty() || (directory.size() == 1 && directory[0] == '.');
  const TezString path = working ? name : (std::filesystem::path(directory) / name).native();
  std::string text(what);
  text += ' ';
  text += EscapedName(NameBytes(path));
  text += ": ";
  text += reason;
  return text;
}
