// A fresh empty directory of a test's own under the system's temporary directory, removed with all
// it holds by the destructor. Its name is new each time, so that two suites run at once (two
// presets' builds) never meet in it.
#pragma once

#include <filesystem>

struct ScratchDirectory {
  ScratchDirectory();
  ~ScratchDirectory();
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;
  std::filesystem::path path;  // empty when no directory could be made
};
