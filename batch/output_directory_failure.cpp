#include "batch/output_directory_failure.h"

#include <filesystem>
#include <system_error>

#include "platform/native_text.h"
#include "text/message_text.h"

namespace fs = std::filesystem;

std::string OutputDirectoryFailure(const TezString& path, const std::string& reason) {
  const std::string start = "cannot be the output directory: ";
  // The directories are made from the first part of the path that is missing: what stands just
  // before it is what failed.
  for (fs::path at = path; !at.empty(); at = at.parent_path()) {
    std::error_code error;
    const fs::file_status link = fs::symlink_status(at, error);
    if (!error && fs::exists(link)) {
      if (!fs::is_symlink(link) || fs::status(at, error).type() != fs::file_type::not_found) {
        break;
      }
      return start +
             (at == fs::path(path) ? std::string("it is")
                                   : EscapedName(NameBytes(at.native())) + " is") +
             " a dangling symbolic link";
    }
    if (at == at.parent_path()) {
      break;
    }
  }
  return start + reason;
}
