/*
 * Creates a randomly named directory and removes it again with its contents when the object goes
 * away.
 */
#include "tests/support/scratch_directory.h"

#include <cstdio>
#include <random>
#include <system_error>

ScratchDirectory::ScratchDirectory() {
  std::random_device random;
  std::error_code error;
  const std::filesystem::path base = std::filesystem::temp_directory_path(error);
  // A name already in use by a directory returns false without an error and another is tried; a
  // real error ends the loop with `path` still empty.
  for (int attempt = 0; attempt < 100 && !error; ++attempt) {
    char name[40];
    std::snprintf(name, sizeof name, "tezconv-test-%08x%08x", static_cast<unsigned>(random()),
                  static_cast<unsigned>(random()));
    // Made only when no directory has the name: another suite's is never taken over.
    if (std::filesystem::create_directory(base / name, error)) {
      path = base / name;
      return;
    }
  }
}

ScratchDirectory::~ScratchDirectory() {
  if (!path.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
}
